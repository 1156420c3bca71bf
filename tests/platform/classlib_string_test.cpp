#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "platform/classlib/cstring.h"

namespace {

std::string Bytes(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(ClasslibString, CopySharesUntilWritten) {
    CString a("牌局");
    CString b = a;
    EXPECT_EQ(a.GetString(), b.GetString());  // one buffer
    EXPECT_EQ(2, a.GetRefCount());
    b += "x";
    EXPECT_NE(a.GetString(), b.GetString());
    EXPECT_EQ("牌局", Bytes(a));
    EXPECT_EQ("牌局x", Bytes(b));
    EXPECT_EQ(1, a.GetRefCount());

    CString c = a;
    c.SetAt(0, 'Z');  // writing through one copy leaves the other alone
    EXPECT_EQ("牌局", Bytes(a));
    EXPECT_EQ('Z', c[0]);

    CString d = a;
    char* p = d.GetBuffer(10);
    EXPECT_NE(a.GetString(), p);
    strcpy(p, "ok");
    d.ReleaseBuffer();
    EXPECT_EQ("ok", Bytes(d));
    EXPECT_EQ("牌局", Bytes(a));
}

TEST(ClasslibString, GbkLiteralIsGbkBytes) {
    CString s("中");
    ASSERT_EQ(2, s.GetLength());
    EXPECT_EQ(0xD6, (unsigned char)s[0]);
    EXPECT_EQ(0xD0, (unsigned char)s[1]);
}

TEST(ClasslibString, FormatWithGbkText) {
    CString s;
    s.Format("%s坐在%d号桌，积分%+d", "张三", 12, -5);
    std::string expected = std::string("张三") + "坐在" + "12" + "号桌，积分" + "-5";
    EXPECT_EQ(expected, Bytes(s));

    std::string longText(5000, 'a');
    s.Format("[%s]", longText.c_str());
    EXPECT_EQ(5002, s.GetLength());

    s.AppendFormat("%02d", 7);
    EXPECT_EQ("07", Bytes(s.Right(2)));
}

// "嘰" is 0x87 0x5C (its trail byte is a backslash) and "淺" 0x9C 0x5C;
// "@" trails many GBK lead bytes too (e.g. "丂" = 0x81 0x40).
const char kBackslashTrail[] = "嘰淺";

TEST(ClasslibString, TrailBytesAreNotCharacters) {
    ASSERT_EQ(0x5C, (unsigned char)kBackslashTrail[1]);
    ASSERT_EQ(0x5C, (unsigned char)kBackslashTrail[3]);
    CString s = CString("a") + kBackslashTrail + "\\b";
    // bytes: a 87 5C 9C 5C 5C b
    EXPECT_EQ(5, s.Find('\\'));
    EXPECT_EQ(5, s.ReverseFind('\\'));
    // trail bytes equal to the character after the last real one (a 5C b 87 5C 9C 5C)
    EXPECT_EQ(1, (CString("a\\b") + kBackslashTrail).ReverseFind('\\'));
    EXPECT_EQ(-1, CString(kBackslashTrail).ReverseFind('\\'));
    EXPECT_EQ(5, s.FindOneOf("\\"));
    EXPECT_EQ(-1, s.Find("\\\\"));  // 5C 5C spans a trail byte and a backslash

    CString r = s;
    EXPECT_EQ(1, r.Replace('\\', '/'));
    EXPECT_EQ(std::string("a") + kBackslashTrail + "/b", Bytes(r));

    CString t = s;
    EXPECT_EQ(1, t.Replace("\\", "\\\\"));
    EXPECT_EQ(std::string("a") + kBackslashTrail + "\\\\b", Bytes(t));

    CString u = CString(kBackslashTrail) + "\\\\";
    u.TrimRight('\\');
    EXPECT_EQ(kBackslashTrail, Bytes(u));

    CString v = s;
    EXPECT_EQ(1, v.Remove('\\'));
    EXPECT_EQ(std::string("a") + kBackslashTrail + "b", Bytes(v));
}

TEST(ClasslibString, FindNeverMatchesInsideACharacter) {
    // "丂" (81 40) followed by "@": only the real '@' at byte 2 is found.
    CString s("丂@");
    ASSERT_EQ(3, s.GetLength());
    ASSERT_EQ(0x40, (unsigned char)s[1]);
    EXPECT_EQ(2, s.Find('@'));
    EXPECT_EQ(2, s.Find("@"));
    // a start offset inside a character moves on to the next character
    CString t("中@中@");
    EXPECT_EQ(2, t.Find('@', 0));
    EXPECT_EQ(5, t.Find('@', 3));
    EXPECT_EQ(5, t.Find('@', 4));
    // the position found cuts cleanly
    EXPECT_EQ("中", Bytes(t.Left(t.Find('@'))));
    EXPECT_EQ("中@", Bytes(t.Mid(t.Find('@') + 1)));
}

TEST(ClasslibString, CaseMappingSkipsTrailBytes) {
    // "乗" is 0x81 0x5C ... use a trail byte in 'A'..'Z': "丄" = 0x81 0x41 ('A')
    CString s("丄Ab");
    ASSERT_EQ(0x41, (unsigned char)s[1]);
    s.MakeLower();
    EXPECT_EQ(0x41, (unsigned char)s[1]);
    EXPECT_EQ("ab", Bytes(s.Mid(2)));
    s.MakeUpper();
    EXPECT_EQ("AB", Bytes(s.Mid(2)));
    EXPECT_EQ(0, CString("Abc中").CompareNoCase("aBC中"));
    EXPECT_NE(0, CString("丄").CompareNoCase("丄"
                                             "x"));
}

TEST(ClasslibString, MidLeftRightClampTheirArguments) {
    CString s("abcdef");
    struct Case {
        int first, count;
        const char* expected;
    } cases[] = {{0, 3, "abc"}, {2, 100, "cdef"}, {-3, 2, "ab"}, {10, 2, ""}, {3, -1, ""}, {0, 6, "abcdef"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Bytes(s.Mid(c.first, c.count))) << c.first << "," << c.count;
    EXPECT_EQ("ef", Bytes(s.Right(2)));
    EXPECT_EQ("abcdef", Bytes(s.Right(99)));
    EXPECT_EQ("", Bytes(s.Left(-1)));
}

TEST(ClasslibString, TrimInsertDelete) {
    CString s(" \t 中文 \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ("中文", Bytes(s));
    s.Insert(2, "-");
    EXPECT_EQ("中-文", Bytes(s));
    s.Delete(0, 2);
    EXPECT_EQ("-文", Bytes(s));
    s.Delete(1, 100);
    EXPECT_EQ("-", Bytes(s));
    s.Insert(100, "x");
    EXPECT_EQ("-x", Bytes(s));
    CString t("xx中xx");
    t.TrimLeft('x');
    t.TrimRight("x");
    EXPECT_EQ("中", Bytes(t));
}

TEST(ClasslibString, ComparisonAndConcatenation) {
    CString a("abc"), b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != b);
    EXPECT_EQ("abc-abd", Bytes(a + "-" + b));
    CString self("ab");
    self += self;
    EXPECT_EQ("abab", Bytes(self));
    self += self.GetString() + 1;  // a pointer into its own buffer
    EXPECT_EQ(
        "abab"
        "bab",
        Bytes(self));
}

TEST(ClasslibString, BufferRoundTrip) {
    CString s;
    char* p = s.GetBuffer(100);
    strcpy(p, "十三幺");
    s.ReleaseBuffer();
    EXPECT_EQ(6, s.GetLength());
    p = s.GetBufferSetLength(2);
    EXPECT_EQ(2, s.GetLength());
    s.ReleaseBuffer(1000);  // clamps to what the buffer holds
    EXPECT_LE(s.GetLength(), 100);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(0, s.GetRefCount());
    s.ReleaseBuffer();  // harmless on the empty string
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ClasslibString, WideTextConvertsToGbk) {
    CString s(L"\x4E2D\x6587");  // 中文
    EXPECT_EQ("中文", Bytes(s));
}

}  // namespace
