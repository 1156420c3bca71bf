// The engine's daily log file: name, line layout and the message bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/engine_log.h"
#include "base/log_file.h"
#include "tests/engine/resource_test_dir.h"

namespace {

// Fixed clock value, so the daily file name and every line stamp are known in advance; the
// expected stamps below are this time as formatted.
LogTime Fixed20120305() {
    LogTime t;
    t.year = 2012;
    t.month = 3;
    t.day = 5;
    t.hour = 14;
    t.minute = 7;
    t.second = 9;
    return t;
}

// Binary read so the written \r\n endings compare as they are. A missing file yields an empty
// string, which fails the checks.
std::string ReadAll(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Points logging at a fresh test directory and the fixed clock; TearDown removes the file and puts
// folder and clock back to their defaults.
class GameLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any sink so the output goes to the file under test.
        SetEngineLogSink(nullptr);
        SetLogClock(Fixed20120305);
        SetLogFolder(dir_.Path().c_str());
        file_ = dir_.Path() + "Game20120305.log";
    }
    void TearDown() override {
        DeleteFileA(file_.c_str());
        SetLogFolder(nullptr);
        SetLogClock(nullptr);
    }
    ResourceTestDir dir_;
    std::string file_;
};

TEST_F(GameLogFile, AppendsOneStampedLinePerCall) {
    WriteGameLog("first");
    WriteGameLogF("n=%d %s", 7, "second");
    const std::string stamp = "2012/03/05     14:07:09      ";
    EXPECT_EQ(ReadAll(file_), stamp + "first\r\n" + stamp + "n=7 second\r\n");
}

// Percent signs in plain text must be written literally, not used as a format.
TEST_F(GameLogFile, TextIsNeverAFormat) {
    WriteGameLog("100%s %d");
    EXPECT_EQ(ReadAll(file_), "2012/03/05     14:07:09      100%s %d\r\n");
}

// 3000 characters exceed kEngineLogMessageMax; the line keeps exactly that many x's, then the line
// end.
TEST_F(GameLogFile, LongMessageIsCutAtTheBound) {
    const std::string longText(3000, 'x');
    WriteGameLogF("%s", longText.c_str());
    const std::string expected =
        "2012/03/05     14:07:09      " + std::string(kEngineLogMessageMax, 'x') + "\r\n";
    EXPECT_EQ(ReadAll(file_), expected);
}

}  // namespace
