// The screenshot writer: the primary screen captured and saved as a JPEG.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kScreenshotQuality = 75;
extern const char kJpegOpenFailedFormat[];  // "JpegFile :\nCan't open %s\n"

// Captures the screen into path as a JPEG of the quality. TRUE when the file
// was written.
BOOL SaveDesktopScreenshot(const char* path, int quality);
// Writes width x height RGB pixels, bottom row first, as a baseline JPEG
// (top row first in the file). FALSE without pixels or when the file cannot
// be written (the open failure is shown in a message box).
BOOL SaveRgbAsJpeg(const char* path, const uint8_t* rgb, int width, int height, int quality);

// Pixel conversions of a bottom-up DIB with rows of stride bytes into packed
// RGB rows in the same order (width x height x 3 bytes at rgb).
void ConvertBgrxToRgb(const uint8_t* dib, size_t stride, int width, int height, uint8_t* rgb);
void Convert555ToRgb(const uint8_t* dib, size_t stride, int width, int height, uint8_t* rgb);
// A 5-bit channel as 8 bits: 0 -> 0, v -> 8v + 8, 31 -> 255.
uint8_t Expand5BitChannel(unsigned value);

// The message box of a failed open; tests replace it (null: the system's).
using ScreenshotMessageBoxFn = void (*)(const char* text);
void SetScreenshotMessageBox(ScreenshotMessageBoxFn show);
