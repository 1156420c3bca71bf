// The time text of the "sound at=hh:mm:ss.mmm" log line.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/sound_resource.h"

namespace {

bool SameMillisecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
           a.wMilliseconds == b.wMilliseconds;
}

// Taken whenever the clock reads the same millisecond before and after it,
// the text is that time with two digits each of hour, minute and second and
// three of the milliseconds: seen with milliseconds of one, two and three
// digits.
TEST(SoundTimeTest, TwoDigitsEachAndThreeOfTheMilliseconds) {
    bool seen[3] = {false, false, false};  // milliseconds below 10, below 100, from 100
    const DWORD start = GetTickCount();
    while (!(seen[0] && seen[1] && seen[2])) {
        ASSERT_LT(GetTickCount() - start, 20000u) << seen[0] << seen[1] << seen[2];
        SYSTEMTIME before, after;
        char text[kSoundTimeChars];
        std::memset(text, 'Z', sizeof text);
        GetLocalTime(&before);
        FormatSoundTime(text);
        GetLocalTime(&after);
        if (!SameMillisecond(before, after)) continue;
        char want[32];
        std::snprintf(want, sizeof want, "%02u:%02u:%02u.%03u", unsigned(before.wHour),
                      unsigned(before.wMinute), unsigned(before.wSecond), unsigned(before.wMilliseconds));
        ASSERT_EQ(std::string(text, strnlen(text, sizeof text)), want);
        seen[before.wMilliseconds < 10 ? 0 : before.wMilliseconds < 100 ? 1 : 2] = true;
    }
}

}  // namespace
