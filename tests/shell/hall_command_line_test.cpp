/*
 * Checks how a bar-separated hall command line is parsed into a HallCommandLine, the integer and
 * bounded-text helpers the parser uses, and that FormatRelaunchCommandLine writes a line that
 * parses back to the same fields. Test lines come from Fields, so each field's expected value
 * follows from its index. Every case also checks a struct whose gameId starts at -7, to show that
 * a refused line leaves it unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/framework/hall_command_line.h"

namespace {

std::string Fields(int count, const std::string& title = "Title", const std::string& port = "8000") {
    // Field i holds 100 + i unless named.
    std::string text;
    for (int i = 0; i < count; ++i) {
        // There is no bar before the first field, so count fields give count - 1 bars.
        if (i) text += '|';
        if (i == 1)
            text += "127.0.0.1";
        else if (i == 10)
            text += title;
        else if (i == 11)
            text += port;
        else
            text += std::to_string(100 + i);
    }
    return text;
}

}  // namespace

TEST(HallCommandLine, TableOfLines) {
    // A line is refused at 8 fields and taken from 9 on. The port stays kDefaultGamePort until
    // field 11 is present, and port text 0 falls back to it. Restart stays 0 until field 9 is
    // present. A 31-field line counts as 30, and a quoted line parses like the bare one.
    struct Case {
        std::string line;
        bool ok;
        int fields;
        int port;
        int restart;
        std::string title;
    } cases[] = {
        {Fields(8), false, 0, 0, 0, ""},
        {Fields(9), true, 9, kDefaultGamePort, 0, ""},
        // Each optional field the first one of its line.
        {Fields(10), true, 10, kDefaultGamePort, 109, ""},
        {Fields(11), true, 11, kDefaultGamePort, 109, "Title"},
        {Fields(12), true, 12, 8000, 109, "Title"},
        {Fields(13), true, 13, 8000, 109, "Title"},
        {Fields(14), true, 14, 8000, 109, "Title"},
        {Fields(15), true, 15, 8000, 109, "Title"},
        {"\"" + Fields(15) + "\"", true, 15, 8000, 109, "Title"},
        {Fields(15, "Title", "0"), true, 15, kDefaultGamePort, 109, "Title"},
        {Fields(15, "三人 麻将 大厅"), true, 15, 8000, 109, "三人 麻将 大厅"},
        {Fields(31), true, 30, 8000, 109, "Title"},
        {"\"" + Fields(31) + "\"", true, 30, 8000, 109, "Title"},
        {"", false, 0, 0, 0, ""},
        {"\"", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        HallCommandLine line;
        // -7 marks the struct as not yet written, so a refused line is shown to leave it as it
        // was.
        line.gameId = -7;
        ASSERT_EQ(ParseHallCommandLine(c.line.c_str(), &line), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_EQ(line.gameId, -7) << "untouched";
            continue;
        }
        EXPECT_EQ(line.fieldCount, c.fields) << c.line;
        EXPECT_EQ(line.gameId, 100);
        EXPECT_STREQ(line.serverAddress, "127.0.0.1");
        EXPECT_EQ(line.roomId, 102);
        EXPECT_EQ(line.hallWindow, 103);
        EXPECT_EQ(line.field4, 104);
        EXPECT_EQ(line.myUserId, 105);
        EXPECT_EQ(line.myTable, 106);
        EXPECT_EQ(line.myChair, 107);
        EXPECT_EQ(line.lookerFlag, 108);
        EXPECT_EQ(line.restartFlag, c.restart);
        EXPECT_EQ(std::string(line.title), c.title);
        EXPECT_EQ(line.port, c.port) << c.line;
        // Fields 12 to 14 are read only when present and are 0 otherwise. For example, Fields(13)
        // sets roomOptionsA to 112 and leaves roomOptionsB and roomWord308 at 0.
        EXPECT_EQ(line.roomOptionsA, c.fields > 12 ? 112 : 0);
        EXPECT_EQ(line.roomOptionsB, c.fields > 13 ? 113 : 0);
        EXPECT_EQ(line.roomWord308, c.fields > 14 ? 114 : 0);
    }
}

TEST(HallCommandLine, IntegersAndBoundedTexts) {
    const std::pair<const char*, int> ints[] = {{"42", 42},
                                                {"  -17x", -17},
                                                {"+5", 5},
                                                {"", 0},
                                                {"abc", 0},
                                                {"12ab3", 12},
                                                {"99999999999", 2147483647},
                                                {"-99999999999", -2147483647 - 1}};
    // ParseHallInteger skips leading spaces, takes one sign and stops at the first non-digit. No
    // digits give 0, and values beyond 32 bits clamp to the int limits, as the last two pairs
    // show.
    for (const auto& c : ints) EXPECT_EQ(ParseHallInteger(c.first), c.second) << c.first;

    std::string longHost(40, 'h'), longTitle(200, 't');
    // The 40-character host and the 200-character title overrun their fields, so both are cut. The
    // line has 12 fields with port text 0.
    std::string text = "1|" + longHost + "|2|3|4|5|6|7|0|0|" + longTitle + "|0";
    HallCommandLine line;
    ASSERT_TRUE(ParseHallCommandLine(text.c_str(), &line));
    EXPECT_EQ(std::string(line.serverAddress), longHost.substr(0, kServerAddressChars));
    EXPECT_EQ(std::string(line.title), longTitle.substr(0, kHallTitleChars));
}

TEST(HallCommandLine, RelaunchLineReadsBackAsTheSameFields) {
    HallCommandLine line;
    ASSERT_TRUE(ParseHallCommandLine("7|srv.example|3|65604|9|12345|4|2|1|0|我的 标题|8000|1|2|3", &line));
    // For this input the relaunch line writes looker flag 0 and restart flag 1 where the input had
    // 1 and 0. Fields 12 to 14 become the three arguments in decimal: 0x4004 as 16388, 0x42 as 66,
    // then 77. The whole line is wrapped in quotes, which the parser accepts.
    CString relaunch = FormatRelaunchCommandLine(line, 0x4004, 0x42, 77);
    EXPECT_EQ(relaunch, CString("\"7|srv.example|3|65604|9|12345|4|2|0|1|我的 标题|8000|16388|66|77\""));
    HallCommandLine again;
    ASSERT_TRUE(ParseHallCommandLine(relaunch, &again));
    EXPECT_EQ(again.fieldCount, 15);
    EXPECT_EQ(again.restartFlag, 1);
    EXPECT_EQ(again.lookerFlag, 0);
    EXPECT_EQ(again.hallWindow, 65604);
    EXPECT_EQ(again.roomOptionsA, 0x4004);
    EXPECT_STREQ(again.title, "我的 标题");
}
