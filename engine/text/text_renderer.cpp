/*
 * Manages the GDI objects behind glyph rendering: a memory DC holding a top-down 32-bit DIB
 * section and a font made per text style. Init builds the DC and bitmap, CreateFontFor swaps in a
 * font, RenderGlyph draws at the origin and exposes the pixels, and ClearGlyph zeroes them. The
 * objects each selection displaced are kept so they can be selected back before the owned font,
 * bitmap or DC is deleted.
 */
#include "engine/text/text_renderer.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/core/file_utils.h"

namespace {

// Byte size of the glyph buffer: kTextMaxSize squared pixels at 4 bytes each, matching the bitmap
// Init creates; a size of 300 gives 300*300*4 = 360,000 bytes.
constexpr size_t kGlyphBytes = static_cast<size_t>(kTextMaxSize) * kTextMaxSize * 4;

}  // namespace

RichTextRenderer::RichTextRenderer() { Init(); }

RichTextRenderer::~RichTextRenderer() {
    // The font goes first so its displaced font is selected back while the DC still exists.
    ReleaseFont();
    ReleaseBitmap();
}

void RichTextRenderer::ReleaseFont() {
    if (font_) {
        if (dc_ && displacedFont_) SelectObject(dc_, displacedFont_);
        DeleteObject(font_);
    }
    font_ = nullptr;
    displacedFont_ = nullptr;
}

void RichTextRenderer::ReleaseBitmap() {
    if (dc_) {
        // The font is put back before the DC goes, and displacedFont_ is cleared so a later
        // ReleaseFont never selects into a deleted DC; font_ itself survives for the next Init.
        if (font_ && displacedFont_) SelectObject(dc_, displacedFont_);
        displacedFont_ = nullptr;
        if (displacedBitmap_) SelectObject(dc_, displacedBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    displacedBitmap_ = nullptr;
    bits_ = nullptr;
}

void RichTextRenderer::Init() {
    // Init may run again: the old DC and bitmap are released, but the font is kept and reselected
    // below.
    ReleaseBitmap();
    dc_ = CreateCompatibleDC(nullptr);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[1];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = kTextMaxSize;
    // A negative height makes row 0 the top, so pixel (x, y) is bits_[y * kTextMaxSize + x].
    info.header.biHeight = -kTextMaxSize;  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    info.colours[0] = RGBQUAD{0xff, 0xff, 0xff, 0};
    void* bits = nullptr;
    bitmap_ =
        dc_ ? CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0)
            : nullptr;
    bits_ = static_cast<uint32_t*>(bits);
    // On failure the DC is kept but bits_ stays null, which turns RenderGlyph and ClearGlyph into
    // no-ops and makes HasBitmap false.
    if (!bitmap_ || !bits_) {
        WriteGameLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastErrorBox("字体创建");
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = nullptr;
        bits_ = nullptr;
    } else {
        displacedBitmap_ = SelectObject(dc_, bitmap_);
        std::memset(bits_, 0, kGlyphBytes);
    }
    if (dc_) {
        // White text on black, so each pixel's brightness gives the glyph's coverage.
        SetBkColor(dc_, RGB(0, 0, 0));
        SetTextColor(dc_, RGB(255, 255, 255));
        if (font_) displacedFont_ = SelectObject(dc_, font_);
    }
    ResetLayoutState();
}

bool RichTextRenderer::CreateFontFor(const TextStyle& style) {
    ReleaseFont();
    font_ = CreateFontA(-style.size, 0, 0, 0, style.weight, style.italic ? TRUE : FALSE,
                        style.underline ? TRUE : FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, style.face);
    if (font_ && dc_) displacedFont_ = SelectObject(dc_, font_);
    return font_ != nullptr;
}

const uint32_t* RichTextRenderer::RenderGlyph(const char* bytes, int count) {
    if (!dc_ || !bits_ || !font_) return nullptr;
    TextOutA(dc_, 0, 0, bytes, count);
    // Drawing is not cleared first; GdiFlush makes batched GDI output reach the DIB memory before
    // the caller reads bits_.
    GdiFlush();
    return bits_;
}

void RichTextRenderer::ClearGlyph() {
    if (bits_) std::memset(bits_, 0, kGlyphBytes);
}
