// RichTextRenderer: draws mark-up text (text_layout.h) into 32-bit pixel
// buffers, one glyph at a time rendered by GDI white on black into a private
// 300 x 300 bitmap whose coverage is blended in the current colour. One
// renderer is shared by the planes that are given it; a plane without one
// makes a temporary renderer per call.
#pragma once

#include <windows.h>

#include "engine/text/text_layout.h"

class RichTextRenderer : public TextLayout {
public:
    // Runs Init.
    RichTextRenderer();
    ~RichTextRenderer() override;

    // (Re)creates the memory DC and the glyph bitmap; colour 0xff7d327d,
    // pitch and row space 0, no script tags.
    void Init();
    bool HasBitmap() const { return bitmap_ != nullptr && bits_ != nullptr; }
    HFONT GetFont() const { return font_; }

protected:
    bool CreateFontFor(const TextStyle& style) override;
    const uint32_t* RenderGlyph(const char* bytes, int count) override;
    void ClearGlyph() override;

private:
    void ReleaseFont();
    void ReleaseBitmap();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ displacedBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ displacedFont_ = nullptr;
};
