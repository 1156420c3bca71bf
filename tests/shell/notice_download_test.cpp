// Notice downloads: the body is capped, the timer period is held within its
// bounds (interval * 1000 no longer wraps).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/player_records.h"
#include "tests/fixtures/net/one_reply_http_server.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// A path counts as existing whenever its attributes can be read, whether it is a file or a folder.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// FileSize returns 0 when the attributes cannot be read, and reports only the low 32 bits of the
// size.
size_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

}  // namespace

// The cases sit on both sides of the cap: a body of exactly kMaxNoticeBytes is kept, and one byte
// more is refused. A kept body sets done to 1 and is written out at its full size.
TEST(NoticeDownloadTest, BodiesUpToTheCapAreKeptLongerOnesAreNot) {
    std::string dir = FreshTempFolder("mrlk-notice-");
    struct Case {
        size_t bytes;
        bool kept;
    } cases[] = {
        {100, true}, {kMaxNoticeBytes, true}, {kMaxNoticeBytes + 1, false}, {4 * kMaxNoticeBytes, false}};
    for (const Case& c : cases) {
        // Each body starts with kNoticeMarker and is padded with 'x' to exactly c.bytes, so it
        // must be at least as long as the marker.
        std::string body =
            std::string(kNoticeMarker) + std::string(c.bytes - std::strlen(kNoticeMarker), 'x');
        // A fresh server per case answers this case's single request.
        OneReplyHttpServer server(body);
        NotifyDownloadRequest request;
        std::memset(&request, 0, sizeof request);
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        SetFieldText(request.host, sizeof request.host, host.c_str());
        std::strcpy(request.remotePath, "/notify/game/7.txt");
        std::string local = dir + "7_7.txt";
        std::strcpy(request.localFile, local.c_str());
        DownloadNotice(&request);
        EXPECT_EQ(request.done, c.kept ? 1 : 0) << c.bytes;
        EXPECT_EQ(Exists(local), c.kept) << c.bytes;
        if (c.kept) {
            EXPECT_EQ(FileSize(local), c.bytes);
        }
        // The file is deleted so the next case starts with no file on disk.
        DeleteFileA(local.c_str());
    }
    RemoveFolderTree(dir);
}

// Zero or negative seconds give 0. Values below the minimum are raised to it, and values above the
// maximum are capped before being multiplied by 1000.
TEST(NoticeDownloadTest, TimerPeriodsStayWithinTheirBounds) {
    struct Case {
        int seconds;
        UINT ms;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {1, kMinNoticeIntervalSeconds * 1000u},
        {30, 30000},
        {kMaxNoticeIntervalSeconds, kMaxNoticeIntervalSeconds * 1000u},
        {4294968, kMaxNoticeIntervalSeconds * 1000u},  // would wrap: 4294968000 > 2^32
        {0x7FFFFFFF, kMaxNoticeIntervalSeconds * 1000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerPeriodMs(c.seconds, kMinNoticeIntervalSeconds, kMaxNoticeIntervalSeconds), c.ms)
            << c.seconds;
    // With its own bounds passed in, the same helper returns 60 s as 60000 ms.
    EXPECT_EQ(TimerPeriodMs(60, 1, kMaxKeepAliveSeconds), 60000u);
}
