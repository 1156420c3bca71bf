/*
 * Captures the primary screen with GDI into a bottom-up DIB, converts it to packed RGB and writes
 * it as a JPEG through imaging::WriteJpegFile. SaveDesktopScreenshot picks the DIB depth from the
 * screen's colour depth and CaptureScreen fills the DIB. One of the two converters turns it into
 * RGB, and SaveRgbAsJpeg writes the file. A failure to open the file is reported through
 * g_messageBox, which SetScreenshotMessageBox can replace.
 */
#include "shell/controls/screenshot_writer.h"

#include <cstdio>
#include <vector>

#include "platform/imaging/jpeg_writer.h"

const char kJpegOpenFailedFormat[] = "JpegFile :\nCan't open %s\n";

namespace {

constexpr int kBitsBgrx = 32;
constexpr int kBits555 = 16;
constexpr size_t kMessageChars = 600;

void SystemMessageBox(const char* text) { ::MessageBoxA(nullptr, text, nullptr, MB_OK); }

// Every open failure goes through this pointer; it is never null, since SetScreenshotMessageBox
// maps null back to SystemMessageBox.
ScreenshotMessageBoxFn g_messageBox = &SystemMessageBox;

// The primary screen as a bottom-up DIB of the given depth; empty on failure.
std::vector<uint8_t> CaptureScreen(int bits, int* width, int* height, size_t* stride) {
    std::vector<uint8_t> dib;
    HWND desktop = ::GetDesktopWindow();
    HDC screen = ::GetDC(desktop);
    if (!screen) return dib;
    *width = ::GetDeviceCaps(screen, HORZRES);
    *height = ::GetDeviceCaps(screen, VERTRES);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, *width, *height);
    if (memory && bitmap && *width > 0 && *height > 0) {
        // The copy is made while the bitmap is selected, and the bitmap is deselected again before
        // GetDIBits reads it.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, *width, *height, screen, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = *width;
        info.bmiHeader.biHeight = *height;  // positive: bottom row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bits);
        info.bmiHeader.biCompression = BI_RGB;
        // DIB rows are padded to 4 bytes.
        *stride = ((static_cast<size_t>(*width) * bits + 31) / 32) * 4;
        // For example, 1365 pixels at 16 bits need 2730 bytes and get a stride of 2732; at 32 bits
        // the stride is always width * 4.
        info.bmiHeader.biSizeImage = static_cast<DWORD>(*stride * *height);
        dib.resize(*stride * *height);
        // GetDIBits reports the rows it copied; anything short of the full height empties the
        // buffer, which the caller treats as failure.
        if (::GetDIBits(memory, bitmap, 0, static_cast<UINT>(*height), dib.data(), &info, DIB_RGB_COLORS) !=
            *height)
            dib.clear();
    }
    // Cleanup runs on every path past GetDC, whichever objects were made.
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    ::ReleaseDC(desktop, screen);
    return dib;
}

}  // namespace

void SetScreenshotMessageBox(ScreenshotMessageBoxFn show) { g_messageBox = show ? show : &SystemMessageBox; }

uint8_t Expand5BitChannel(unsigned value) {
    // Only the low five bits count, so callers can pass shifted words without masking them.
    value &= 31;
    if (value == 0) return 0;
    if (value == 31) return 255;
    // The ends are pinned to 0 and 255; between them 16 becomes 136 and 30 becomes 248.
    return static_cast<uint8_t>(8 * value + 8);
}

void ConvertBgrxToRgb(const uint8_t* dib, size_t stride, int width, int height, uint8_t* rgb) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = dib + static_cast<size_t>(row) * stride;
        uint8_t* dst = rgb + static_cast<size_t>(row) * width * 3;
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            // DIB pixels are stored blue, green, red, unused, so bytes 2 and 0 change places;
            // output rows carry no padding.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
}

void Convert555ToRgb(const uint8_t* dib, size_t stride, int width, int height, uint8_t* rgb) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = dib + static_cast<size_t>(row) * stride;
        uint8_t* dst = rgb + static_cast<size_t>(row) * width * 3;
        for (int x = 0; x < width; ++x, src += 2, dst += 3) {
            // Pixels are little-endian words with red in bits 10 to 14, green in 5 to 9 and blue
            // in 0 to 4; Expand5BitChannel's mask drops the top bit.
            unsigned word = static_cast<unsigned>(src[0]) | (static_cast<unsigned>(src[1]) << 8);
            dst[0] = Expand5BitChannel(word >> 10);
            dst[1] = Expand5BitChannel(word >> 5);
            dst[2] = Expand5BitChannel(word);
        }
    }
}

BOOL SaveRgbAsJpeg(const char* path, const uint8_t* rgb, int width, int height, int quality) {
    if (!rgb || !path) return FALSE;
    std::string reason;
    imaging::JpegWriteResult result =
        imaging::WriteJpegFile(path, rgb, width, height, quality, true, &reason);
    // Only an open failure shows a message; any other failure returns FALSE silently.
    if (result == imaging::JpegWriteResult::kOpenFailed) {
        char text[kMessageChars];
        // snprintf cuts a long path to fit kMessageChars.
        std::snprintf(text, sizeof text, kJpegOpenFailedFormat, path);
        g_messageBox(text);
    }
    return result == imaging::JpegWriteResult::kOk;
}

BOOL SaveDesktopScreenshot(const char* path, int quality) {
    HDC screen = ::GetDC(nullptr);
    if (!screen) return FALSE;
    // This screen DC only reads the depth and is released before the capture takes its own.
    int depth = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    // A 16-bit screen is read as 5-5-5 words; every other depth as 32-bit
    // pixels, which the system converts to, so that each depth gives a file.
    int bits = depth == kBits555 ? kBits555 : kBitsBgrx;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    std::vector<uint8_t> dib = CaptureScreen(bits, &width, &height, &stride);
    if (dib.empty()) return FALSE;
    // Packed RGB needs width * height * 3 bytes, for example 5,760,000 for 1600 x 1200.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    if (bits == kBits555)
        Convert555ToRgb(dib.data(), stride, width, height, rgb.data());
    else
        ConvertBgrxToRgb(dib.data(), stride, width, height, rgb.data());
    // The DIB is freed before the JPEG is written, so both buffers are not held while the file is
    // written.
    dib.clear();
    dib.shrink_to_fit();
    return SaveRgbAsJpeg(path, rgb.data(), width, height, quality);
}
