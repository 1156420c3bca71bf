// Decoding pictures from memory. The format comes from the file's extension,
// as the resource manager passes it; no sniffing of the bytes.
//
// Decoded: BMP (1, 4, 8, 16, 24, 32 bits; RLE4, RLE8, bit fields), GIF (all
// frames, composed onto the logical screen, with delays), JPEG, PNG, ICO,
// TIFF, TGA and WBMP. MNG, PCX and WMF are known by name only and give an
// empty picture. JPEG 2000 is not supported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"

namespace imaging {

enum class ImageFormat {
    kUnknown,
    kGif,
    kBmp,
    kPng,
    kJpeg,
    kIco,
    kTiff,
    kTga,
    kMng,
    kPcx,
    kWbmp,
    kWmf,
};

// ".gif", ".bmp", ".png", ".jpg", ".ico", ".tif", ".tga", ".mng", ".pcx",
// ".wbmp", ".wmf" (ASCII case ignored, the dot required); anything else,
// ".jpeg" and ".tiff" included, is kUnknown.
ImageFormat FormatFromExtension(const char* ext);

enum class DecodeResult {
    kOk,           // picture decoded
    kEmpty,        // a format known by name only (MNG, PCX, WMF): empty picture
    kUnsupported,  // kUnknown format
    kCorrupt,      // bytes that are not a valid picture of the format (truncated, damaged)
    kTooLarge,     // dimensions or memory over the limits of decoded_image.h
};

// Decodes size bytes at data into out (always cleared first; left empty on
// any result but kOk). A reason for a failure goes to *reason when given.
DecodeResult DecodeImage(const uint8_t* data, size_t size, ImageFormat format, DecodedImage& out,
                         std::string* reason = nullptr);

const char* DecodeResultName(DecodeResult r);

}  // namespace imaging
