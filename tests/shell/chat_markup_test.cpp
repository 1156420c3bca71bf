// The chat mark-up as pure text work: ParseTag as a table of tags and the
// formats they give, the cutting into pieces, and the escaping of names and
// chat texts from the server, which can begin neither a tag nor a link.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "shell/controls/chat_markup.h"
#include "shell/framework/chat_lines.h"

namespace {

struct TagCase {
    const char* tag;
    bool links;
    LONG ceiling;
    LONG height;
    COLORREF colour;
    const char* face;
    const char* target;
    DWORD effects;  // of CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK
    int sign;
    int picture;
};

ChatCharFormat Parse(const char* tag, bool links, LONG ceiling, int* picture) {
    CHARFORMATA controlDefault = {};
    controlDefault.cbSize = sizeof controlDefault;
    controlDefault.yHeight = 240;
    std::strcpy(controlDefault.szFaceName, "Arial");
    ChatCharFormat format;
    StartChatFormat(&format, controlDefault);
    ChatTagOptions options;
    options.linksEnabled = links;
    options.sizeCeiling = ceiling;
    *picture = ParseChatTag(tag, std::strlen(tag), options, &format);
    return format;
}

const DWORD kStyleBits = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK;

TEST(ChatMarkup, ParseTagTable) {
    const std::string longTarget(300, 'x');
    const std::string longTag = "<l=" + longTarget + ">";
    const TagCase cases[] = {
        // the empty tag: 9 points, black, 宋体, no effects, no link
        {"<>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        // colours are decimal 0x00BBGGRR
        {"<c=255>", false, 300, 180, 255, "宋体", "", 0, 0, 0},
        {"<c=8421440>", false, 300, 180, 0x808040, "宋体", "", 0, 0, 0},
        {"<c=10715996>", false, 300, 180, 0xA3835C, "宋体", "", 0, 0, 0},
        // the size ceiling: 300 in a chat line, 3000 with links
        {"<s=5000>", false, 300, 300, 0, "宋体", "", 0, 0, 0},
        {"<s=5000>", true, 3000, 3000, 0, "宋体", "", 0, 0, 0},
        {"<s=240>", false, 300, 240, 0, "宋体", "", 0, 0, 0},
        // no height of 0 or below: the default
        {"<s=0>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        {"<s=-40>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        // a key counts only after '<', ',' or ' ': "cs=5" has neither "s=" nor "c="
        {"<cs=5>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        {"<xc=255>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        {"< c=255>", false, 300, 180, 255, "宋体", "", 0, 0, 0},
        // the only "c=" sits inside the link value after '&': the colour stays 0
        {"<l=page?x=1&c=9,e=l>", true, 3000, 180, 0, "宋体", "page?x=1&c=9", CFE_LINK, 0, 0},
        // the link letter counts only while links are on; the target is kept either way
        {"<l=page?x=1&c=9,e=l>", false, 300, 180, 0, "宋体", "page?x=1&c=9", 0, 0, 0},
        {"<e=l>", true, 3000, 180, 0, "宋体", "", CFE_LINK, 0, 0},
        {"<e=lp,l=http://127.0.0.1/a>", true, 3000, 180, 0, "宋体", "http://127.0.0.1/a", CFE_LINK, 1, 0},
        // effects in any order, repeats and other letters ignored
        {"<s=200,c=16711680,f=黑体,e=biuxb>", false, 300, 200, 0xFF0000, "黑体", "",
         CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE, 0, 0},
        {"<s=180,c=10715996,e=b>", false, 300, 180, 10715996, "宋体", "", CFE_BOLD, 0, 0},
        // faces: three characters are read; none past the tag
        {"<z=7>", false, 300, 180, 0, "宋体", "", 0, 0, 7},
        {"<z=1234>", false, 300, 180, 0, "宋体", "", 0, 0, 123},
        {"<z=>", false, 300, 180, 0, "宋体", "", 0, 0, 0},
        {"<c=8421440,z=12>", false, 300, 180, 8421440, "宋体", "", 0, 0, 12},
        // at most 31 bytes of a face name
        {"<f=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789>", false, 300, 180, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
         "", 0, 0, 0},
    };
    for (const TagCase& c : cases) {
        int picture = -1;
        ChatCharFormat f = Parse(c.tag, c.links, c.ceiling, &picture);
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(f.cf.yHeight, c.height);
        EXPECT_EQ(f.cf.crTextColor, c.colour);
        EXPECT_STREQ(f.cf.szFaceName, c.face);
        EXPECT_STREQ(f.linkTarget, c.target);
        EXPECT_EQ(f.cf.dwEffects & kStyleBits, c.effects);
        EXPECT_EQ(f.signFlag, c.sign);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(f.cf.dwMask, kChatFormatMask);
        EXPECT_EQ(f.cf.bCharSet, kChatCharSet);
        EXPECT_EQ(f.cf.dwEffects & CFE_AUTOCOLOR, 0u);
    }
    // at most 255 bytes of a link target
    int picture = 0;
    ChatCharFormat f = Parse(longTag.c_str(), true, 3000, &picture);
    EXPECT_EQ(std::strlen(f.linkTarget), 255u);
    // a cut never ends inside a double-byte character
    f = Parse("<f=ABCDEFGHIJKLMNOPQRSTUVWXYZ01黑体>", false, 300, &picture);
    EXPECT_STREQ(f.cf.szFaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01黑");
    f = Parse("<f=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123黑>", false, 300, &picture);
    EXPECT_STREQ(f.cf.szFaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

TEST(ChatMarkup, StartFormatTakesTheControlsDefault) {
    CHARFORMATA controlDefault = {};
    controlDefault.yHeight = 222;
    controlDefault.crTextColor = 0x123456;
    std::strcpy(controlDefault.szFaceName, "Arial");
    ChatCharFormat f;
    StartChatFormat(&f, controlDefault);
    EXPECT_EQ(f.cf.cbSize, sizeof(CHARFORMATA));
    EXPECT_EQ(f.cf.dwMask, 0xE8000027u);
    EXPECT_EQ(f.cf.dwEffects, 0xBFFFFFD8u);
    EXPECT_EQ(f.cf.yHeight, 222);
    EXPECT_EQ(f.cf.crTextColor, 0x123456u);
    EXPECT_STREQ(f.cf.szFaceName, "Arial");
    EXPECT_EQ(f.linkTarget[0], 0);
    EXPECT_EQ(f.signFlag, 0);
}

TEST(ChatMarkup, TextIsCutAtEveryOpeningBracket) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitChatPieces(""), V{""});
    EXPECT_EQ(SplitChatPieces("plain"), V{"plain"});
    EXPECT_EQ(SplitChatPieces(" 欢迎<c=255>red<>black"), (V{" 欢迎", "<c=255>red", "<>black"}));
    EXPECT_EQ(SplitChatPieces("<>"), (V{"", "<>"}));
    EXPECT_EQ(SplitChatPieces("a<b<c>d"), (V{"a", "<b", "<c>d"}));
    EXPECT_EQ(ChatTagLength("<b"), 0u);  // no '>': shown as text, '<' included
    EXPECT_EQ(ChatTagLength("<>x"), 2u);
    EXPECT_EQ(ChatTagLength("<c=1>a>b"), 5u);
    EXPECT_EQ(ChatTagLength("text"), 0u);
}

// The runs a text is appended as, against a control default of 240 twips in
// Arial, so that an untagged piece (240) and one after "<>" (180) differ.
ChatRunList Runs(const std::string& text) {
    CHARFORMATA controlDefault = {};
    controlDefault.cbSize = sizeof controlDefault;
    controlDefault.yHeight = 240;
    std::strcpy(controlDefault.szFaceName, "Arial");
    return CutChatRuns(text.c_str(), controlDefault, ChatTagOptions{});
}

struct RunCase {
    int face;
    std::string text;
    LONG height;
    COLORREF colour;
};

void ExpectRuns(const ChatRunList& list, const std::vector<RunCase>& expected) {
    ASSERT_EQ(list.runs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.runs[i].face, expected[i].face);
        EXPECT_EQ(list.runs[i].text, expected[i].text);
        EXPECT_EQ(list.runs[i].format.cf.yHeight, expected[i].height);
        EXPECT_EQ(list.runs[i].format.cf.crTextColor, expected[i].colour);
    }
}

TEST(ChatMarkup, NeighbouringPiecesOfOneFormatAreOneRun) {
    const struct {
        const char* text;
        std::vector<RunCase> runs;
    } cases[] = {
        {" 欢迎<c=255>红色<>黑色\r\n",
         {{0, " 欢迎", 240, 0}, {0, "红色", 180, 255}, {0, "黑色\r\n", 180, 0}}},
        // a '<' without '>' in its piece is text in the control's format, as the text before it
        {"a<b<c>d", {{0, "a<b", 240, 0}, {0, "d", 180, 0}}},
        {"<c=255>x<c=255>y<c=1>z", {{0, "xy", 180, 255}, {0, "z", 180, 1}}},
        // a face starts a run; text of the face's format joins it
        {"<c=255>x<c=255,z=7>y<z=8><>t", {{0, "x", 180, 255}, {7, "y", 180, 255}, {8, "t", 180, 0}}},
        {"<z=7>", {{7, "", 180, 0}}},
        {"<z=7><z=7>", {{7, "", 180, 0}, {7, "", 180, 0}}},
        // tags without text or face add nothing
        {"<c=1><c=2><>", {}},
        {"", {}},
        {"<c=1><c=2>x", {{0, "x", 180, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ChatRunList list = Runs(c.text);
        ExpectRuns(list, c.runs);
        EXPECT_FALSE(list.bytesCut);
        EXPECT_FALSE(list.runsCut);
        EXPECT_EQ(list.textBytes, std::strlen(c.text));
    }
    // formats differ by any attribute, the link target and the sign flag included
    ChatTagOptions links;
    links.linksEnabled = true;
    CHARFORMATA controlDefault = {};
    ChatRunList list = CutChatRuns("<e=l,l=a>x<e=l,l=b>y<e=lp,l=b>z<e=lp,l=b>w", controlDefault, links);
    ASSERT_EQ(list.runs.size(), 3u);
    EXPECT_EQ(list.runs[2].text, "zw");
}

TEST(ChatMarkup, ATextIsHeldToItsBytesAndRuns) {
    const std::string head = " 阿强说：<c=8421440>";
    const std::string name = " 阿强说：";
    // a received line of '<' only: one run of the line's first kChatTextBytes bytes, then its line end
    std::string line = head + std::string(16384, '<') + "\r\n";
    ChatRunList list = Runs(line);
    EXPECT_TRUE(list.bytesCut);
    EXPECT_FALSE(list.runsCut);
    EXPECT_EQ(list.textBytes, line.size());
    ExpectRuns(list,
               {{0, name + std::string(kChatTextBytes - head.size(), '<'), 240, 0}, {0, "\r\n", 180, 0}});

    // a colour at every character: kChatTextRuns runs, then the line end in the plain format
    std::string unit = "<c=1>a<c=2>b";
    std::string colours;
    while (colours.size() < 16384) colours += unit;
    list = Runs(colours + "\r\n");
    EXPECT_TRUE(list.runsCut);
    ASSERT_EQ(list.runs.size(), kChatTextRuns + 1);
    for (size_t i = 0; i < kChatTextRuns; ++i) {
        EXPECT_EQ(list.runs[i].text, i % 2 ? "b" : "a");
        EXPECT_EQ(list.runs[i].format.cf.crTextColor, i % 2 ? 2u : 1u);
    }
    EXPECT_EQ(list.runs.back().text, "\r\n");
    EXPECT_EQ(list.runs.back().format.cf.yHeight, 180);
    // without a line end at the end, none is added
    list = Runs(colours.substr(0, 50 * unit.size()));
    EXPECT_TRUE(list.runsCut);
    EXPECT_FALSE(list.bytesCut);
    EXPECT_EQ(list.runs.size(), kChatTextRuns);

    // faces: kChatTextFaces of them; the text after further face tags stays
    std::string faces;
    for (int i = 0; i < 40; ++i) faces += "<z=7>";
    list = Runs(faces + "<z=7>x<z=7>y");
    EXPECT_TRUE(list.facesCut);
    EXPECT_FALSE(list.runsCut);
    ASSERT_EQ(list.runs.size(), kChatTextFaces);
    for (size_t i = 0; i < kChatTextFaces; ++i) EXPECT_EQ(list.runs[i].face, 7);
    EXPECT_EQ(list.runs.back().text, "xy");  // in the faces' format: it joins the last face's run

    // the bytes: exactly kChatTextBytes stay whole; a cut never ends inside a double-byte character
    EXPECT_FALSE(Runs(std::string(kChatTextBytes, 'x')).bytesCut);
    list = Runs(std::string(kChatTextBytes + 1, 'x'));
    EXPECT_TRUE(list.bytesCut);
    ExpectRuns(list, {{0, std::string(kChatTextBytes, 'x'), 240, 0}});
    std::string wide;
    while (wide.size() < 2 * kChatTextBytes) wide += "中";
    list = Runs("a" + wide);
    ASSERT_EQ(list.runs.size(), 1u);
    EXPECT_EQ(list.runs[0].text, "a" + wide.substr(0, kChatTextBytes - 2));
    list = Runs(wide);
    ASSERT_EQ(list.runs.size(), 1u);
    EXPECT_EQ(list.runs[0].text, wide.substr(0, kChatTextBytes));

    // a text appended with links carries kChatLinkTextBytes
    ChatTagOptions links;
    links.linksEnabled = true;
    CHARFORMATA controlDefault = {};
    const std::string notice(2 * kChatLinkTextBytes, 'n');
    list = CutChatRuns(notice.c_str(), controlDefault, links);
    EXPECT_TRUE(list.bytesCut);
    ASSERT_EQ(list.runs.size(), 1u);
    EXPECT_EQ(list.runs[0].text.size(), kChatLinkTextBytes);
}

// Every tag in a line that holds escaped text must be one the caller wrote.
void ExpectOnlyTags(const CString& line, const std::vector<std::string>& allowed,
                    const char* faceTagPattern) {
    std::regex face(faceTagPattern ? faceTagPattern : "$^");
    for (const std::string& piece : SplitChatPieces(line)) {
        size_t tag = ChatTagLength(piece);
        if (!tag) continue;
        std::string t = piece.substr(0, tag);
        bool ok = std::find(allowed.begin(), allowed.end(), t) != allowed.end() || std::regex_match(t, face);
        EXPECT_TRUE(ok) << "unexpected tag " << t << " in " << line.GetString();
    }
}

TEST(ChatMarkup, EscapedTextBeginsNoTagAndNoLink) {
    const char* resume = "<c=8421440>";
    // The '<' and what follows it up to its '>' are text; the format in force goes on.
    EXPECT_STREQ(EscapeChatText("a<c=255>b", resume), "a<c=255<c=8421440>>b");
    EXPECT_STREQ(EscapeChatText("x<y", "<>"), "x<y<>");
    EXPECT_STREQ(EscapeChatText("no tags", "<>"), "no tags");
    EXPECT_STREQ(EscapeChatText("", "<>"), "");
    // the client's own face tags are kept, with the format in force
    EXPECT_STREQ(EscapeChatText("<><z=7>", resume, true), "<c=8421440><c=8421440,z=7>");
    EXPECT_STREQ(EscapeChatText("<z=12>hi", "<>", true), "<,z=12>hi");
    // ... but not in a name, nor in any other form, nor face 0
    EXPECT_STREQ(EscapeChatText("<z=7>", "<>", false), "<z=7<>>");
    EXPECT_STREQ(EscapeChatText("<z=1234>", "<>", true), "<z=1234<>>");
    EXPECT_STREQ(EscapeChatText("<z=7,e=l>", "<>", true), "<z=7,e=l<>>");
    EXPECT_STREQ(EscapeChatText("<z=0>", "<>", true), "<z=0<>>");
    EXPECT_STREQ(EscapeChatText("a<z=00>b", "<>", true), "a<z=00<>>b");

    const char* hostile[] = {
        "<e=l,l=file:///C:/windows/system32/calc.exe>点我",
        "<s=3000,c=255>大字",
        "<<<>>>",
        "<",
        ">",
        "a<b>c<d>e<>f",
        "<l=http://evil/,e=lp>x",
        "<><z=3><e=l>y",
        "<z=9999>",
        "中文<c=255>字",
    };
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        ExpectOnlyTags(ChatLines::PlayerChat(text, "hi"), {"<c=8421440>", "<>"}, nullptr);
        ExpectOnlyTags(ChatLines::SystemSpeech(text, "hi"), {"<>"}, nullptr);
        ExpectOnlyTags(ChatLines::Call(text, text), {"<>", "<c=32768>"}, nullptr);
        ExpectOnlyTags(ChatLines::PlayerSeated(text, 2), {"<c=255>"}, nullptr);
        ExpectOnlyTags(ChatLines::LookCardAnswer(text, true, text), {"<c=2906200>"}, nullptr);
        ExpectOnlyTags(ChatLines::Welcome(text, text, 0), {"<s=180,c=10715996,e=b>", "<>"}, nullptr);
        // the speech itself is mark-up, whole
        EXPECT_STREQ(ChatLines::SystemSpeech("n", text), CString(" n说：") + text);
    }
}

// What a player says is read as mark-up by every receiver, on one line:
// its tags stay, its control characters go; the speaker's name stays text.
TEST(ChatMarkup, SpokenTextIsMarkupOnOneLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"<c=255>红字", " 阿强说：<c=8421440><c=255>红字\r\n"},
        {"<><z=3>", " 阿强说：<c=8421440><><z=3>\r\n"},
        {"<e=l,l=http://127.0.0.1/x>点我", " 阿强说：<c=8421440><e=l,l=http://127.0.0.1/x>点我\r\n"},
        {"第一行\r\n 系统：假的\r\n", " 阿强说：<c=8421440>第一行 系统：假的\r\n"},
        {"a\tb\x01"
         "c\x1f"
         "\x7f"
         "d",
         " 阿强说：<c=8421440>abcd\r\n"},
        {"中文<b", " 阿强说：<c=8421440>中文<b\r\n"},
        {"", " 阿强说：<c=8421440>\r\n"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ChatLines::PlayerChat("阿强", c.text), c.line) << c.text;
    EXPECT_STREQ(ChatLines::OwnChat("<c=255>x\n"), " 我说：<c=8421440><c=255>x<>\r\n");
    EXPECT_STREQ(ChatLines::PlayerChat("<c=255>坏人", "hi"), " <c=255<>>坏人说：<c=8421440>hi\r\n");
}

// A player's speech in a system message is read the same way; the line ends
// where the server's text ended it.
TEST(ChatMarkup, SpeechInASystemMessageIsMarkupOnOneLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"<c=255>红字\r\n", " 阿强说：<c=255>红字\r\n"},
        {"<><z=3>", " 阿强说：<><z=3>"},
        {"<e=l,l=http://127.0.0.1/x>点我\n", " 阿强说：<e=l,l=http://127.0.0.1/x>点我\r\n"},
        {"第一行\r\n 系统：假的\r\n", " 阿强说：第一行 系统：假的\r\n"},
        {"第一行\r\n 系统：假的", " 阿强说：第一行 系统：假的"},
        {"a\tb\x01"
         "c\r\n\x7f",
         " 阿强说：abc\r\n"},
        {"a\x01", " 阿强说：a"},
        {"\r\n", " 阿强说：\r\n"},
        {"", " 阿强说："},
    };
    for (const auto& c : cases) EXPECT_STREQ(ChatLines::SystemSpeech("阿强", c.text), c.line) << c.text;
    EXPECT_STREQ(ChatLines::SystemSpeech("<c=255>坏人", "hi"), " <c=255<>>坏人说：hi");
}

TEST(ChatMarkup, LinesOfThePaneAndTheDispatcher) {
    EXPECT_STREQ(ChatLines::PlayerChat("alpha", "hello"), " alpha说：<c=8421440>hello\r\n");
    EXPECT_STREQ(ChatLines::OwnChat("hi"), " 我说：<c=8421440>hi<>\r\n");
    EXPECT_STREQ(ChatLines::FaceText(7), "<><z=7>");
    EXPECT_STREQ(ChatLines::OwnFace(7), " 我说：<><z=7>\r\n");
    EXPECT_STREQ(ChatLines::SystemSpeech("我", "text"), " 我说：text");
    EXPECT_STREQ(ChatLines::Call("a", "b"), " a呼叫 <c=32768>b\r\n");
    EXPECT_STREQ(ChatLines::LookerJoined("l"), " <c=2906200>l进入旁观 \r\n");
    EXPECT_STREQ(ChatLines::LookerLeft("l"), " <c=2906200>l退出旁观 \r\n");
    EXPECT_STREQ(ChatLines::PlayerSeated("s", 5), " <c=255>s进入第6桌 \r\n");
    EXPECT_STREQ(ChatLines::PlayerLeft("s", 5), " <c=255>s离开第6桌 \r\n");
    EXPECT_STREQ(ChatLines::RandomTable(11), " <c=255>您已经被随机分配到第12桌\r\n");
    EXPECT_STREQ(ChatLines::PlayerStarted("p[q]"), "<c=8421504> p[q] 已经开始\r\n");
    EXPECT_STREQ(ChatLines::LookCardAnswer("a", true, "b"), " <c=2906200>a允许b看牌 \r\n");
    EXPECT_STREQ(ChatLines::LookCardAnswer("a", false, "b"), " <c=2906200>a禁止b看牌 \r\n");
    EXPECT_STREQ(ChatLines::LookCardAsk("李四"), " <c=2906200>请求李四给我看牌\r\n");
    EXPECT_STREQ(ChatLines::QuitRequest("q"), " <c=2906200>q请求退出 \r\n");
    EXPECT_STREQ(ChatLines::QuitAnswer("a", true, "b"), " <c=2906200>a答应b的退出请求 \r\n");
    EXPECT_STREQ(ChatLines::QuitAnswer("a", false, "b"), " <c=2906200>a拒绝b的退出请求 \r\n");
    EXPECT_STREQ(ChatLines::Welcome("三人麻将", "测试房间", 5),
                 " 欢迎来到<s=180,c=10715996,e=b>三人麻将\r\n<> 您的位置：测试房间 第6桌\r\n");
}

}  // namespace
