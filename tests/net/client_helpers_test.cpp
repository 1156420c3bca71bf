/*
 * Checks the client's text helpers, machine identity, platform paths, GDI drawing helpers, DPI
 * scaling and sound loading. Identity tests replace the adapter list with FakeMacs and the
 * configuration file with a per-process temporary file. SetUp installs both seams and TearDown
 * removes them, so GetMachineUniqueId reads only what each test places in g_macs, g_macCount and
 * the file. Drawing tests draw into an 8x8 32-bit DIB section and read its memory back directly.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/client_helpers.h"
#include "net/client_text.h"
#include "net/machine_identity.h"

namespace {

TEST(TrimSpacesTest, Table) {
    // Only spaces are trimmed: the tab in "\tx " survives, and a string of only spaces becomes
    // empty.
    const char* cases[][2] = {{"  ab c  ", "ab c"}, {"abc", "abc"}, {"    ", ""}, {"", ""}, {"\tx ", "\tx"}};
    for (auto& c : cases) {
        char text[32];
        std::strcpy(text, c[0]);
        EXPECT_STREQ(TrimSpaces(text), c[1]) << "[" << c[0] << "]";
    }
}

TEST(SplitByBarTest, Table) {
    struct Case {
        const char* text;
        int maximum;
        std::vector<std::string> parts;
        const char* rest;  // null when none
    };
    // At most maximum fields are split off, and rest points at what follows the last of them.
    // "a|b|" yields a trailing empty field, and "" yields one empty field.
    const Case cases[] = {
        {"a|b|c", 2, {"a", "b"}, "c"},        {"a|b|c", 5, {"a", "b", "c"}, nullptr},
        {"a|b|", 5, {"a", "b", ""}, nullptr}, {"", 5, {""}, nullptr},
        {"a|b", 2, {"a", "b"}, nullptr},      {"x|y", 1, {"x"}, "y"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        char* parts[8] = {nullptr};
        // A non-null sentinel, so the test can tell that SplitByBar itself wrote null into rest
        // instead of leaving it untouched.
        char* rest = reinterpret_cast<char*>(1);
        int n = SplitByBar(text, parts, c.maximum, &rest);
        ASSERT_EQ(n, int(c.parts.size())) << c.text << " max " << c.maximum;
        for (int i = 0; i < n; ++i) EXPECT_EQ(parts[i], c.parts[size_t(i)]) << c.text;
        if (c.rest) {
            ASSERT_NE(rest, nullptr);
            EXPECT_STREQ(rest, c.rest);
        } else {
            EXPECT_EQ(rest, nullptr) << c.text;
        }
    }
    char* parts[2];
    char* rest = nullptr;
    // A null text gives zero fields.
    EXPECT_EQ(SplitByBar(nullptr, parts, 2, &rest), 0);
}

TEST(SplitByBarTest, ThirtyOneFieldsWithMaximumThirty) {
    std::string line;
    // Builds "0|1|...|30", which has 31 fields, so exactly one is left over for rest.
    for (int i = 0; i < 31; ++i) line += (i ? "|" : "") + std::to_string(i);
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char* parts[30];
    char* rest = nullptr;
    EXPECT_EQ(SplitByBar(text.data(), parts, 30, &rest), 30);
    EXPECT_STREQ(parts[29], "29");
    EXPECT_STREQ(rest, "30");
}

TEST(WealthTitleTest, Boundaries) {
    struct Case {
        int64_t amount;
        const char* title;
    };
    // The cases sit on both sides of each boundary, for example 99 and 100, and 26214399 and
    // 26214400, so an off-by-one in any threshold shows up. Negative amounts have their own title.
    const Case cases[] = {{-1, "负债"},           {0, "待业"},
                          {99, "待业"},           {100, "临时工"},
                          {199, "临时工"},        {200, "合同工"},
                          {409600, "副董事长"},   {26214399, "超级大富豪"},
                          {26214400, "世界首富"}, {2000000000, "世界首富"}};
    for (const Case& c : cases) {
        std::string text;
        GetWealthTitle(c.amount, text);
        EXPECT_EQ(text, c.title) << c.amount;
    }
}

TEST(ParseColorTextTest, Table) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // Values pack red, green and blue into the low, middle and high bytes. A missing component
    // repeats the last one given, and each value keeps only its low byte: 256 gives 0, 511 and -1
    // give 255. A leading space shifts the fields, so 5 appears twice and 7 is dropped. Empty text
    // returns the default.
    const Case cases[] = {{"255 0 0", 0x0000FF},
                          {"10 20", 10 + 20 * 256 + 20 * 65536},
                          {"128", 0x808080},
                          {"1 2 3", 0x030201},
                          {"10   20  30 ", 10 + 20 * 256 + 30 * 65536},
                          {"256 511 -1", 0x00 + 0xFF * 256 + 0xFF * 65536},
                          {" 5 6 7", 5 + 5 * 256 + 6 * 65536},
                          {"", 0x123456}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorText(c.text, 0x123456), c.expected) << "[" << c.text << "]";
}

TEST(SmallTextHelpersTest, IntAndHttpPrefix) {
    EXPECT_EQ(IntToString(-42), "-42");
    const char* cases[][2] = {
        {"HTTP://x", "HTTP://x"}, {"x", "http://x"}, {"http:/", "http://http:/"}, {"", "http://"}};
    for (auto& c : cases) {
        std::string text = c[0];
        EnsureHttpPrefix(text);
        EXPECT_EQ(text, c[1]);
    }
}

// Identity with the adapter list and the configuration file behind seams.
int g_macCount = 0;
uint8_t g_macs[kMacAddressBytes];
// Copies the whole fake list into the caller's buffer and reports g_macCount adapters. A negative
// count stands for a list that could not be read.
int FakeMacs(uint8_t* target) {
    std::memcpy(target, g_macs, sizeof g_macs);
    return g_macCount;
}

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps concurrent test runs apart, and the file is deleted first so every
        // test starts without a stored identity.
        ini_ = std::string(temp) + "mrlk_identity_" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(ini_.c_str());
        SetPlatformIniPath(ini_.c_str());
        SetMacAddressSource(FakeMacs);
        std::memset(g_macs, 0, sizeof g_macs);
        g_macCount = 0;
    }
    void TearDown() override {
        SetMacAddressSource(nullptr);
        SetPlatformIniPath(nullptr);
        DeleteFileA(ini_.c_str());
    }
    std::string Stored() {
        char value[128] = {0};
        // Reads the SYSTEM/UniqueID entry straight from the file, independently of the code under
        // test.
        GetPrivateProfileStringA("SYSTEM", "UniqueID", "", value, sizeof value, ini_.c_str());
        return value;
    }
    std::string ini_;
};

TEST_F(IdentityTest, OneAdapterGivesItsDigitsAndZeros) {
    const uint8_t mac[6] = {0x02, 0xFC, 0x00, 0xAB, 0x10, 0x01};
    std::memcpy(g_macs, mac, 6);
    g_macCount = 1;
    char id[48];
    // Filling id with 'z' first makes sure the result is really terminated at its length.
    std::memset(id, 'z', sizeof id);
    GetMachineUniqueId(id);
    // Six bytes give twelve lowercase hex digits, which are padded with zeros up to
    // kMachineIdMaxChars, 31 characters here.
    EXPECT_STREQ(id,
                 "02fc00ab1001"
                 "0000000000000000000");
    EXPECT_EQ(std::strlen(id), kMachineIdMaxChars);
    // With an adapter present, no configuration file is written.
    EXPECT_EQ(GetFileAttributesA(ini_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(IdentityTest, ManyAdaptersAreCutTo31Digits) {
    // Three adapters give 36 digits, cut to 31. The first bytes are 0x11, 0x22 and 0x33, hence
    // "112233".
    for (size_t i = 0; i < 18; ++i) g_macs[i] = uint8_t(0x11 * (i % 15 + 1));
    g_macCount = 3;
    char id[48];
    GetMachineUniqueId(id);
    EXPECT_EQ(std::strlen(id), 31u);
    EXPECT_EQ(std::string(id).substr(0, 6), "112233");
}

TEST_F(IdentityTest, NoAdapterWritesTheIniOnceAndReadsItBack) {
    char first[48], second[48];
    GetMachineUniqueId(first);
    // With no adapter, a 30-digit hex value is made, stored in the file, and returned unchanged on
    // later calls, including when the list can't be read.
    EXPECT_EQ(std::strlen(first), 30u);
    EXPECT_EQ(std::strspn(first, "0123456789abcdef"), 30u);
    EXPECT_EQ(Stored(), first);
    GetMachineUniqueId(second);
    EXPECT_STREQ(second, first);
    g_macCount = -1;  // list unreadable: same road
    GetMachineUniqueId(second);
    EXPECT_STREQ(second, first);
}

TEST_F(IdentityTest, StoredValueIsTrimmedAndBounded) {
    // A stored value is trimmed of spaces, and one longer than kMachineIdMaxChars is cut to that
    // length, so it fits the 48-byte buffer with its terminator.
    WritePrivateProfileStringA("SYSTEM", "UniqueID", "   abc   ", ini_.c_str());
    char id[48];
    GetMachineUniqueId(id);
    EXPECT_STREQ(id, "abc");
    std::string longValue(100, 'q');
    WritePrivateProfileStringA("SYSTEM", "UniqueID", longValue.c_str(), ini_.c_str());
    std::memset(id, 'z', sizeof id);
    GetMachineUniqueId(id);
    EXPECT_EQ(std::strlen(id), kMachineIdMaxChars);
    EXPECT_LT(std::strlen(id) + 1, 48u);
}

TEST_F(IdentityTest, PlatformPaths) {
    WritePrivateProfileStringA("SYSTEM", "ExePath", "C:\\Qivara\\hall.exe", ini_.c_str());
    EXPECT_EQ(GetPlatformExePath(), "C:\\Qivara\\hall.exe");
    // The folder is the exe path up to and including its last backslash, and the advert file sits
    // under that folder's Share\advert.
    EXPECT_EQ(GetPlatformFolder(), "C:\\Qivara\\");
    EXPECT_EQ(GetAdvertDomainFile(), "C:\\Qivara\\Share\\advert\\domain.dat");
}

TEST(MacAddressTest, SystemListIsReadable) {
    uint8_t target[kMacAddressBytes] = {0};
    int n = GetEthernetMacAddresses(target);
    EXPECT_GE(n, 0);
    // Uses the real adapter list, so only the range is checked: from zero to as many six-byte
    // addresses as the buffer holds.
    EXPECT_LE(n, int(kMacAddressBytes / 6));
}

// 4x1 bitmaps read back as 0x00RRGGBB words.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_ = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen_);
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 8;
        // A negative height makes the DIB top-down, so row y starts at pixels_[y * 8].
        info.bmiHeader.biHeight = -8;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        ReleaseDC(nullptr, screen_);
    }
    uint32_t At(int x, int y) {
        // Pending GDI drawing is flushed so the DIB memory holds it before being read. The top
        // byte is masked off because GDI need not set it.
        GdiFlush();
        return pixels_[y * 8 + x] & 0xFFFFFF;
    }
    HDC screen_ = nullptr;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

TEST_F(DrawTest, BlitTransparentKeepsTheTargetUnderTheKeyColour) {
    for (int i = 0; i < 64; ++i) pixels_[i] = 0x00112233;  // target
    // Source: a 2x1 strip in another DC: key colour magenta, then blue.
    HDC source = CreateCompatibleDC(screen_);
    HBITMAP strip = CreateCompatibleBitmap(screen_, 2, 1);
    HGDIOBJ old = SelectObject(source, strip);
    SetPixel(source, 0, 0, RGB(255, 0, 255));
    SetPixel(source, 1, 0, RGB(0, 0, 255));
    // The 2x1 strip goes to (3,4) and (4,4). The magenta pixel leaves the target as it was, blue
    // arrives as 0x0000FF (DIB words hold blue in the low byte), and (5,4) lies outside the strip.
    BlitTransparent(dc_, 3, 4, 2, 1, source, 0, 0, RGB(255, 0, 255));
    EXPECT_EQ(At(3, 4), 0x112233u);
    EXPECT_EQ(At(4, 4), 0x0000FFu);
    EXPECT_EQ(At(5, 4), 0x112233u);
    // After the blit the target DC is expected to have a white background colour and a black text
    // colour.
    EXPECT_EQ(GetBkColor(dc_), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc_), RGB(0, 0, 0));
    SelectObject(source, old);
    DeleteObject(strip);
    DeleteDC(source);
}

TEST_F(DrawTest, TileBitmapIsAnchoredAtTheOrigin) {
    HDC source = CreateCompatibleDC(screen_);
    HBITMAP tile = CreateCompatibleBitmap(screen_, 3, 2);
    HGDIOBJ old = SelectObject(source, tile);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) SetPixel(source, x, y, RGB(x * 50, y * 50, 7));
    // The tile is selected out and its DC deleted before use, because a GDI bitmap can be selected
    // into only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
    RECT r = {1, 1, 7, 6};
    TileBitmap(dc_, r, tile, RGB(0, 0, 0));
    for (int y = 1; y < 6; ++y) {
        for (int x = 1; x < 7; ++x) {
            // The tile is anchored at the DC origin rather than at the rectangle's corner, so
            // pixel (x,y) takes tile pixel (x%3, y%2). For example, (4,3) takes (1,1), which is
            // 50,50,7.
            uint32_t expected = uint32_t((x % 3) * 50) << 16 | uint32_t((y % 2) * 50) << 8 | 7;
            EXPECT_EQ(At(x, y), expected) << x << "," << y;
        }
    }
    DeleteObject(tile);
    for (int i = 0; i < 64; ++i) pixels_[i] = 0;
    // With no bitmap, the rectangle is filled with the colour, and (0,0) outside it stays 0.
    TileBitmap(dc_, r, nullptr, RGB(9, 8, 7));
    EXPECT_EQ(At(1, 1), 0x090807u);
    EXPECT_EQ(At(0, 0), 0u);
}

TEST(DpiTest, ScalesByTheScreenFactor) {
    HDC screen = GetDC(nullptr);
    int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ScaleByDpiX(96), dpiX);
    // The result is v * dpi / 96 with integer division, so -7 truncates the same way the expected
    // value does.
    EXPECT_EQ(ScaleByDpiX(-7), -7 * dpiX / 96);
}

TEST(SoundResourceTest, MissingResourceFails) {
    // No resource with this id is expected to exist, so both the wave and the sound path must
    // report failure.
    EXPECT_FALSE(PlayWaveResource(54321));
    EXPECT_FALSE(PlaySoundResource(54321, SND_SYNC));
}

}  // namespace
