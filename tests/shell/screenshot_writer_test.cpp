// The screenshot writer: pixel conversions, the JPEG round trip (top row
// first), a path that cannot be written, and a capture of the real screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/image_decoder.h"
#include "shell/controls/screenshot_writer.h"
#include "tests/fixtures/temp_folder.h"

namespace {

std::vector<std::string> g_boxes;
void RecordBox(const char* text) { g_boxes.push_back(text); }

struct Rgb {
    int r, g, b;
};

// The file decoded; the colour at (x, y) counted from the top.
bool Decode(const std::string& path, imaging::DecodedImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && imaging::DecodeImage(bytes.data(), bytes.size(), imaging::ImageFormat::kJpeg,
                                                  image) == imaging::DecodeResult::kOk;
}

Rgb TopDownPixel(const imaging::DecodedImage& image, int x, int yFromTop) {
    imaging::RgbaColor c = image.PixelColor(x, image.Height() - 1 - yFromTop);
    return {c.r, c.g, c.b};
}

bool Near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        SetScreenshotMessageBox(&RecordBox);
        dir = FreshTempFolder("shot");
    }
    void TearDown() override {
        SetScreenshotMessageBox(nullptr);
        RemoveFolderTree(dir);
    }
    std::string dir;
};

TEST(ScreenshotConvertTest, FiveBitChannelsFollowTheTable) {
    struct Case {
        uint16_t word;
        uint8_t r, g, b;
    };
    // table[0] = 0, table[v] = 8v + 8 for 1..30, table[31] = 255
    const Case cases[] = {
        {0x7FFF, 255, 255, 255}, {0x0421, 16, 16, 16}, {0x0000, 0, 0, 0},
        {0x7C00, 255, 0, 0},     {0x03E0, 0, 255, 0},  {0x001E, 0, 0, 8 * 30 + 8},
    };
    for (const Case& c : cases) {
        const uint8_t dib[4] = {static_cast<uint8_t>(c.word), static_cast<uint8_t>(c.word >> 8), 0, 0};
        uint8_t rgb[3] = {};
        Convert555ToRgb(dib, 4, 1, 1, rgb);
        EXPECT_EQ(rgb[0], c.r) << std::hex << c.word;
        EXPECT_EQ(rgb[1], c.g) << std::hex << c.word;
        EXPECT_EQ(rgb[2], c.b) << std::hex << c.word;
    }
}

TEST(ScreenshotConvertTest, RowsAreReadAtTheirStride) {
    // Three 16-bit pixels a row take 6 bytes; the DIB row is 8.
    const uint8_t dib16[16] = {0xFF, 0x7F, 0x21, 0x04, 0x00, 0x00, 0xAA, 0xAA,
                               0x00, 0x7C, 0xFF, 0x7F, 0x21, 0x04, 0xAA, 0xAA};
    uint8_t rgb[18] = {};
    Convert555ToRgb(dib16, 8, 3, 2, rgb);
    const uint8_t expected16[18] = {255, 255, 255, 16, 16, 16, 0, 0, 0, 255, 0, 0, 255, 255, 255, 16, 16, 16};
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 18), std::vector<uint8_t>(expected16, expected16 + 18));

    // 32 bits: blue, green, red and a byte that is not read.
    const uint8_t dib32[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    uint8_t rgb32[6] = {};
    ConvertBgrxToRgb(dib32, 8, 2, 1, rgb32);
    const uint8_t expected32[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::vector<uint8_t>(rgb32, rgb32 + 6), std::vector<uint8_t>(expected32, expected32 + 6));
}

TEST_F(ScreenshotTest, BottomUpPixelsBecomeATopDownJpeg) {
    // 16 x 16, given bottom row first: the lower half red, the upper half blue.
    const int w = 16, h = 16;
    std::vector<uint8_t> rgb(w * h * 3);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(row * w + x) * 3];
            p[0] = row < h / 2 ? 255 : 0;
            p[2] = row < h / 2 ? 0 : 255;
        }
    const std::string path = dir + "pattern.jpg";
    ASSERT_TRUE(SaveRgbAsJpeg(path.c_str(), rgb.data(), w, h, 90));
    imaging::DecodedImage image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_EQ(image.Width(), w);
    EXPECT_EQ(image.Height(), h);
    EXPECT_TRUE(Near(TopDownPixel(image, 4, 2), {0, 0, 255}));  // the file's first line: the top
    EXPECT_TRUE(Near(TopDownPixel(image, 4, 13), {255, 0, 0}));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ScreenshotTest, UnwritablePathShowsTheBoxAndFails) {
    const uint8_t rgb[12] = {};
    const std::string path = dir + "missing\\shot.jpg";
    EXPECT_FALSE(SaveRgbAsJpeg(path.c_str(), rgb, 2, 2, 75));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "JpegFile :\nCan't open " + path + "\n");
    EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(SaveRgbAsJpeg((dir + "none.jpg").c_str(), nullptr, 2, 2, 75));
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(ScreenshotTest, DesktopCaptureIsTheWholeScreenTopFirst) {
    // A green topmost square below and right of the pane tests' window
    // (800 x 600 at the origin). The program has its screen to itself, but
    // Wine hands a window's pixels to the X server on its own time, so the
    // capture is taken again (a bounded number of times) until they are there.
    const int kGreenX = ::GetSystemMetrics(SM_CXSCREEN) - 100;
    const int kGreenY = ::GetSystemMetrics(SM_CYSCREEN) - 90;
    HBRUSH green = ::CreateSolidBrush(RGB(0, 200, 0));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hbrBackground = green;
    wc.lpszClassName = "MrlkGreenSquare";
    ::RegisterClassA(&wc);
    HWND square =
        ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, "", WS_POPUP,
                          kGreenX, kGreenY, 64, 64, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(square, nullptr);
    ::ShowWindow(square, SW_SHOWNOACTIVATE);
    ::UpdateWindow(square);
    const std::string path = dir + "desktop.jpg";
    imaging::DecodedImage image;
    bool written = false, decoded = false, seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        ::RedrawWindow(square, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        ::GdiFlush();
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        if (attempt > 0) ::Sleep(40);
        written = SaveDesktopScreenshot(path.c_str(), kScreenshotQuality);
        decoded = written && Decode(path, image);
        seen = decoded && Near(TopDownPixel(image, kGreenX + 30, kGreenY + 30), {0, 200, 0});
    }
    EXPECT_TRUE(written);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(image.Width(), ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(image.Height(), ::GetSystemMetrics(SM_CYSCREEN));
    // The square where it was painted, not at its mirror place near the top.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Near(TopDownPixel(image, kGreenX + 30, image.Height() - 1 - (kGreenY + 30)), {0, 200, 0}));
    ::DestroyWindow(square);
    ::UnregisterClassA(wc.lpszClassName, wc.hInstance);
    ::DeleteObject(green);
}

}  // namespace
