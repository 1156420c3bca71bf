/*
 * Tests the log writer using a per-process temporary folder and a fixed calendar clock, so every
 * file name and line is known in advance. Files are named by prefix and date, and each line starts
 * with the date and time separated by two spaces. SetUp points the writer at the folder and the
 * fake clocks, then resets its state. TearDown deletes the files named through Path, restores the
 * test environment's folder and the real clocks, and resets again. A separate drop clock drives
 * the bound on repeated drop lines.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log_bound.h"
#include "base/log_file.h"
#include "net/net_log.h"
#include "net/wire_format.h"
#include "net_test_environment.h"

namespace {

LogTime g_now;
// Returns whatever the test last set, so each line's date and time are fixed.
LogTime FakeClock() { return g_now; }
uint64_t g_dropMs = 0;
uint64_t FakeDropClock() { return g_dropMs; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps concurrent runs of these tests from sharing a folder.
        folder_ = std::string(temp) + "mrlk_log_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        SetLogFolder(folder_.c_str());
        g_now = LogTime{2012, 10, 22, 23, 59, 58};
        SetLogClock(FakeClock);
        g_dropMs = 0;
        SetDropLogClock(FakeDropClock);
        ResetLogState();
    }
    void TearDown() override {
        for (const std::string& name : created_) DeleteFileA((folder_ + name).c_str());
        RemoveDirectoryA(folder_.c_str());
        SetLogFolder(nettest::TestLogFolder().c_str());
        SetLogClock(nullptr);
        SetDropLogClock(nullptr);
        ResetLogState();
    }
    // Records each name so TearDown can delete the file.
    std::string Path(const std::string& name) {
        created_.push_back(name);
        return folder_ + name;
    }

    std::string folder_;
    std::vector<std::string> created_;
};

TEST_F(LogTest, DefaultPrefixAndFlags) {
    EXPECT_STREQ(GetLogPrefix(), "PXNLog");
    // These are the defaults in effect before any InitLog.
    EXPECT_EQ(GetLogFlags(), 0x80008u);
    WriteLog("hello %d", 7);
    EXPECT_EQ(ReadFile(Path("PXNLog20121022.log")), "2012/10/22  23:59:58  hello 7\r\n");
}

TEST_F(LogTest, GamePrefixAcrossMidnightWritesTwoFiles) {
    // With 0xA001D, as with the default flags, lines end in CRLF.
    InitLog("Game", 0xA001D);
    WriteLog("packet length error! len = %ld", 4001L);
    // One tick past midnight, so the next line goes to the file of the new date.
    g_now = LogTime{2012, 10, 23, 0, 0, 1};
    WriteLog("second");
    EXPECT_EQ(ReadFile(Path("Game20121022.log")),
              "2012/10/22  23:59:58  packet length error! len = 4001\r\n");
    EXPECT_EQ(ReadFile(Path("Game20121023.log")), "2012/10/23  00:00:01  second\r\n");
}

// Text from outside (a chat line, a server's text) cannot end the line and
// forge the next one: its control characters are written as '?'.
TEST_F(LogTest, ControlCharactersOfTheTextCannotMakeLines) {
    InitLog("Forge", 0);
    // \r, \n, DEL and ESC each become '?', while the tab is kept.
    WriteLog("chat line: %s", "hi\r\n2012/10/22  23:59:59  forged\ttab\x7f\x1b");
    // The multibyte bytes are kept; only the newline is replaced.
    WriteLog("%s", "中文\n");
    EXPECT_EQ(ReadFile(Path("Forge20121022.log")),
              "2012/10/22  23:59:58  chat line: hi??2012/10/22  23:59:59  forged\ttab??\r\n"
              "2012/10/22  23:59:58  中文?\r\n");
    char text[] = "a\rb\nc\x01\x1f\x20\x7e";
    ReplaceControlChars(text);
    // 0x01 and 0x1F are replaced, while space (0x20) and '~' (0x7E) stay, as the limits of the
    // printable range.
    EXPECT_STREQ(text, "a?b?c?? ~");
}

TEST_F(LogTest, FlagsWithoutFileBitWriteNothing) {
    // Flags 0x8 alone write no file at all.
    InitLog("Quiet", 0x8);
    WriteLog("dropped");
    EXPECT_EQ(GetFileAttributesA(Path("Quiet20121022.log").c_str()), INVALID_FILE_ATTRIBUTES);
    // Flags 0x80000 alone write the file but end the line without CRLF.
    InitLog("NoCrLf", 0x80000);
    WriteLog("bare");
    EXPECT_EQ(ReadFile(Path("NoCrLf20121022.log")), "2012/10/22  23:59:58  bare");
}

TEST_F(LogTest, LongEntriesAreCutAndClosedLogDropsLines) {
    InitLog("Long", 0);
    std::string big(10000, 'x');
    WriteLog("%s", big.c_str());
    std::string text = ReadFile(Path("Long20121022.log"));
    // The 10000-byte text is cut so that the whole line, stamp and CRLF included, is 4095 bytes.
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    CloseLog();
    // After CloseLog, writes are dropped and the file stays unchanged.
    WriteLog("after close");
    EXPECT_EQ(ReadFile(Path("Long20121022.log")).size(), 4095u);
}

TEST_F(LogTest, ChunkLengthErrorIsLogged) {
    InitLog("Game", 0xA001D);
    // A little-endian 4-byte length, 0x0FA1 = 4001, followed by 4001 bytes.
    std::vector<uint8_t> list = {0xA1, 0x0F, 0, 0};  // 4001
    list.resize(4 + 4001, 1);
    ByteBuffer out;
    // JoinChunks refuses this length under kMaxPayload, returns 0 and writes the error line
    // through the same log.
    EXPECT_EQ(JoinChunks(list.data(), list.size(), out, kMaxPayload), 0u);
    EXPECT_EQ(ReadFile(Path("Game20121022.log")),
              "2012/10/22  23:59:58  packet length error! len = 4001\r\n");
}

TEST_F(LogTest, ConcurrentWritersGiveWholeLines) {
    InitLog("Many", 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLog("writer %d line %03d %s", t, i, "abcdefghijklmnopqrstuvwxyz");
        });
    }
    // The engine's log appends through the same writer at the same time.
    writers.emplace_back([] {
        for (int i = 0; i < 50; ++i) {
            std::string line = "engine line " + std::to_string(i) + "\r\n";
            // The engine's line carries its own CRLF and no stamp, so it is appended as it is.
            AppendLogLine("Many", LogNow(), line.data(), line.size());
        }
    });
    for (std::thread& w : writers) w.join();
    std::istringstream text(ReadFile(Path("Many20121022.log")));
    std::string line;
    int count = 0;
    // getline drops '\n', so each whole line must still end in '\r'. A line broken up by another
    // writer would match neither shape.
    while (std::getline(text, line)) {
        ++count;
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        bool writer = line.find("2012/10/22  23:59:58  writer ") == 0 &&
                      line.find("abcdefghijklmnopqrstuvwxyz\r") != std::string::npos;
        bool engine = line.find("engine line ") == 0;
        EXPECT_TRUE(writer || engine) << line;
    }
    // Four writers of 50 lines each plus the engine's 50 lines.
    EXPECT_EQ(count, 250);
}

// A flood of dropped messages writes their first lines, then a count a
// minute, and the count still open when the log closes.
TEST_F(LogTest, DropLinesAreBoundedAndCounted) {
    InitLog("Drops", 0);
    const char* format = "WM_TEST dropped: %d";
    // Only the first kBoundFirstLines drops are written; the rest are counted under this format.
    for (int i = 0; i < 20000; ++i) WriteDropLog(format, i);
    // A different kind has first lines of its own, so this line is written at once.
    WriteDropLogOf("WM_OTHER", "%s: dropped (%d)", "WM_OTHER", 1);
    // A full minute later, the first of the next drops writes the count of the earlier ones and
    // starts a new count.
    g_dropMs += kBoundCountMs;
    for (int i = 0; i < 7; ++i) WriteDropLog(format, i);
    WriteLog("not bounded");
    // Closing the log writes the count still open, here all 7 drops.
    CloseLog();
    std::string expected;
    for (unsigned i = 0; i < kBoundFirstLines; ++i)
        expected += "2012/10/22  23:59:58  WM_TEST dropped: " + std::to_string(i) + "\r\n";
    expected += "2012/10/22  23:59:58  WM_OTHER: dropped (1)\r\n";
    // The count line names the format, not a formatted line.
    expected += "2012/10/22  23:59:58  " + std::to_string(20000 - kBoundFirstLines) +
                " more not logged one by one: WM_TEST dropped: %d\r\n";
    expected += "2012/10/22  23:59:58  not bounded\r\n";
    expected += "2012/10/22  23:59:58  7 more not logged one by one: WM_TEST dropped: %d\r\n";
    EXPECT_EQ(ReadFile(Path("Drops20121022.log")), expected);
}

}  // namespace
