/*
 * Checks the small text, path and system helpers: strncpy-style copying, cutting a path into parts
 * chosen by a bit mask, appending hex, mapping version numbers to flag bits, random ids and the
 * program's own folder. Table tests compare exact output for fixed inputs, while the last three
 * tests run against the live system.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/system_utils.h"
#include "net/text_utils.h"

namespace {

// Filling with 'x' shows each byte written: a short source is NUL-padded to the count, a long one
// stops at the count unterminated, and -1 copies the whole text. A null destination or source
// writes nothing, so t keeps "hello".
TEST(CopyStringTest, FollowsStrncpyRules) {
    char t[8];
    std::memset(t, 'x', sizeof t);
    CopyString(t, "ab", 5);
    EXPECT_EQ(0, std::memcmp(t, "ab\0\0\0xxx", 8));
    std::memset(t, 'x', sizeof t);
    CopyString(t, "abcdef", 3);
    EXPECT_EQ(0, std::memcmp(t, "abcxxxxx", 8));  // not terminated
    CopyString(t, "hello", -1);
    EXPECT_STREQ(t, "hello");
    CopyString(nullptr, "a", 1);
    CopyString(t, nullptr, 1);
    EXPECT_STREQ(t, "hello");
}

// Per the cases, mask bit 1 is the drive, 2 the folder, 4 the name without extension and 8 the
// extension; only the file name's last dot starts an extension, so "name.tar.gz" gives "name.tar"
// and the dot in "X.d" is ignored.
TEST(GetPathPartsTest, MaskTable) {
    struct Case {
        const char* path;
        unsigned mask;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Games\\X\\game.exe", 3, "C:\\Games\\X\\"},
        {"C:\\Games\\X\\game.exe", 12, "game.exe"},
        {"C:\\Games\\X\\game.exe", 1, "C:"},
        {"C:\\Games\\X\\game.exe", 8, ".exe"},
        {"C:\\Games\\X\\game.exe", 15, "C:\\Games\\X\\game.exe"},
        {"C:\\Games\\X.d\\game", 12, "game"},
        {"name.tar.gz", 4, "name.tar"},
        {"dir/sub/", 2, "dir/sub/"},
        {"", 15, ""},
    };
    for (const Case& c : cases) {
        char out[kMaxPathChars + 1];
        ASSERT_TRUE(GetPathParts(c.path, c.mask, out)) << c.path;
        EXPECT_STREQ(out, c.expected) << c.path << " mask " << c.mask;
    }
}

// The output may be the input buffer itself. A path of kMaxPathChars + 1 characters fails and
// empties the output, while exactly kMaxPathChars succeeds.
TEST(GetPathPartsTest, WorksInPlaceAndRefusesLongPaths) {
    char path[kMaxPathChars + 1] = "C:\\Games\\X\\game.exe";
    ASSERT_TRUE(GetPathParts(path, 12, path));
    EXPECT_STREQ(path, "game.exe");

    std::string longPath(kMaxPathChars + 1, 'a');
    char out[kMaxPathChars + 1] = "unchanged";
    EXPECT_FALSE(GetPathParts(longPath.c_str(), 15, out));
    EXPECT_STREQ(out, "");
    std::string longest(kMaxPathChars, 'a');
    EXPECT_TRUE(GetPathParts(longest.c_str(), 4, out));
    EXPECT_EQ(std::strlen(out), kMaxPathChars);
}

TEST(BytesToHexTest, AppendsLowercasePairs) {
    std::string text = "id:";
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    BytesToHex(bytes, sizeof bytes, text);
    EXPECT_EQ(text, "id:000fa5ff");
}

// Without extended data the registry text adds a bit ("WINNT" 0x10000, "SERVERNT" 0x40000,
// "LANMANNT" none); with it, product type 1 adds 0x20000, 2 adds 0x80000 and 3 adds 0x40000.
TEST(OsVersionFlagsTest, BitTable) {
    struct Case {
        bool extended;
        uint32_t platform, major, minor, product;
        const char* registry;
        uint32_t bits;
    };
    const Case cases[] = {
        {false, 0, 3, 1, 0, nullptr, 0x1},
        {false, 1, 4, 0, 0, nullptr, 0x2},
        {false, 1, 3, 95, 0, nullptr, 0x2},
        {false, 1, 4, 10, 0, nullptr, 0x4},
        {false, 1, 4, 90, 0, nullptr, 0x8},
        {false, 2, 4, 0, 0, "WINNT", 0x10 | 0x10000},
        {false, 2, 5, 0, 0, "SERVERNT", 0x20 | 0x40000},
        {false, 2, 5, 0, 0, "LANMANNT", 0x20},
        {true, 2, 5, 1, 1, nullptr, 0x40 | 0x20000},
        {true, 2, 5, 2, 3, nullptr, 0x40000},
        {true, 2, 6, 0, 2, nullptr, 0x80 | 0x80000},
        {true, 2, 6, 1, 1, nullptr, 0x100 | 0x20000},
        {true, 2, 6, 2, 1, nullptr, 0x200 | 0x20000},
        {true, 2, 6, 3, 1, nullptr, 0x20000},
        {true, 2, 10, 0, 1, nullptr, 0x10000000 | 0x20000},
    };
    for (const Case& c : cases) {
        OsVersionInfo info;
        info.haveExtended = c.extended;
        info.platformId = c.platform;
        info.major = c.major;
        info.minor = c.minor;
        info.productType = c.product;
        info.registryProduct = c.registry;
        EXPECT_EQ(OsVersionFlagsFrom(info), c.bits) << c.platform << " " << c.major << "." << c.minor;
    }
}

TEST(OsVersionFlagsTest, SystemAnswersWithAnNtFamilyValue) {
    uint32_t bits = 0;
    ASSERT_TRUE(GetOsVersionFlags(&bits));
    EXPECT_GE(bits, 0x10u);
}

// A second id differs from the first, and a destination that is not empty is refused and left as
// it was.
TEST(RandomIdTest, ThirtyLowercaseHexDigitsOnlyIntoAnEmptyText) {
    char a[kRandomIdDigits + 1] = "";
    char b[kRandomIdDigits + 1] = "";
    ASSERT_TRUE(MakeRandomId(a));
    ASSERT_TRUE(MakeRandomId(b));
    EXPECT_EQ(std::strlen(a), kRandomIdDigits);
    EXPECT_EQ(std::strspn(a, "0123456789abcdef"), kRandomIdDigits);
    EXPECT_STRNE(a, b);
    char kept[kRandomIdDigits + 1] = "keep";
    EXPECT_FALSE(MakeRandomId(kept));
    EXPECT_STREQ(kept, "keep");
}

// The same folder passes with a second argument of 1 and fails with 0.
TEST(SystemUtilsTest, ExeDirectoryExistsAndEndsInASeparator) {
    char folder[kMaxPathChars + 1];
    ASSERT_TRUE(GetExeDirectory(folder));
    size_t n = std::strlen(folder);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(folder[n - 1], '\\');
    EXPECT_TRUE(PathExists(folder, 1));
    EXPECT_FALSE(PathExists(folder, 0));
    EXPECT_FALSE(PathExists("C:\\no\\such\\entry.bin", 0));
}

}  // namespace
