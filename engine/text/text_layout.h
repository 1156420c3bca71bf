// Mark-up text layout: the engine's tags (colour, size, font, margins, pitch,
// breaks, script notes, comments) and the placement of GBK text line by line
// with fixed advances, each line measured first and then drawn on its final
// bottom. Glyph pixels come from a subclass (GDI in RichTextRenderer), so
// this part holds no Windows header and can be built and fuzzed natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Side of the glyph bitmap (one glyph is drawn into it and blended from it);
// a size of this or more draws nothing.
constexpr int kTextMaxSize = 300;
constexpr int kTextFaceBytes = 32;  // face name with its NUL
// Most bytes between '<' and '>' that make a tag.
constexpr int kTextTagMax = 256;
// Script tags kept from the texts drawn (older ones are dropped).
constexpr size_t kTextScriptTagMax = 64;
// Colour of a renderer after Init (0x00BBGGRR in the low bytes).
constexpr uint32_t kTextInitColour = 0xff7d327d;
// Bounds used by MeasureText.
constexpr int kTextMeasureWidth = 9999999;
constexpr int kTextMeasureHeight = 999999;
// The face every text starts in unless told otherwise.
extern const char kTextDefaultFace[];

struct TextStyle {
    char face[kTextFaceBytes];
    uint32_t colour;  // COLORREF 0x00BBGGRR; the high byte is ignored
    int size;         // character height in pixels
    int advance;      // of a double-byte character; a single byte advances (size + 1) / 2
    int weight;       // 400 normal, 700 bold
    int pitch;        // extra pixels before a character (twice before a double-byte one)
    int rowSpace;     // extra pixels between lines
    int leftMargin;
    int rightMargin;
    int wrap;  // 1: continue on the next line; 0: cut at the right margin
    int underline;
    int italic;
};

// Copies at most kTextFaceBytes - 1 bytes of the face and terminates it.
void CopyTextFace(char* out, const char* face);

// <windows.h> renames DrawText; the member keeps its name here, and code that
// sees the macro reaches it through DrawTextA.
#pragma push_macro("DrawText")
#undef DrawText

class TextLayout {
public:
    TextLayout();
    virtual ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Font attributes; nothing when a font exists and all five are current.
    void SelectFont(int size, int weight, const char* face, int italic, int underline);
    void SetStyle(const TextStyle& style);
    void GetStyle(TextStyle* out) const;
    const TextStyle& Style() const { return style_; }
    void SetColour(uint32_t colour);
    void SetFontSize(int size);

    // Draws the mark-up text into width x height pixels (0xAARRGGBB) with
    // the top-left of the first line at (x, y).
    void DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text);
    void DrawTextA(uint32_t* pixels, int width, int height, int x, int y, const char* text) {
        DrawText(pixels, width, height, x, y, text);
    }
    // Widest x reached (right margin included) and the last line's bottom.
    void MeasureText(int x, int y, const char* text, int* width, int* height);

    // The text between '<' and '>' (length bytes); non-zero when accepted.
    int ParseTag(const char* tag, int length);
    int ApplyTag(const char* name, const char* value);

    const std::vector<std::string>& GetScriptTags() const { return scriptTags_; }
    int GetPenX() const { return static_cast<int>(penX_); }
    int GetReachedHeight() const { return reached_; }

protected:
    // Makes and selects the font for the style's face, size, weight, italic
    // and underline; false when none could be made.
    virtual bool CreateFontFor(const TextStyle& style) {
        (void)style;
        return true;
    }
    // Renders one glyph (1 or 2 bytes) at the top-left of a kTextMaxSize
    // square bitmap of 32-bit pixels whose red channel is the coverage;
    // null when there is nothing to blend.
    virtual const uint32_t* RenderGlyph(const char* bytes, int count) {
        (void)bytes;
        (void)count;
        return nullptr;
    }
    // Clears the glyph bitmap after a glyph was blended.
    virtual void ClearGlyph() {}
    // Back to the state after Init: colour, pitch and row space, no script
    // tags, the line-start style zeroed.
    void ResetLayoutState();

    int halfAdvance_ = 0;
    TextStyle style_ = {};

private:
    enum class Step { Go, Stop };
    void Run(const char* text, size_t length);
    // A character that does not fit before the right margin.
    Step FullLine(int advance);
    void EndLine();
    void NewLine();
    void Glyph(const char* bytes, int count);
    void Blend(const uint32_t* glyph, int advance, int top);
    void Restore();
    // Where the tag that opens at `at` closes, or 0 when it is no tag.
    size_t TagEnd(const char* text, size_t length, size_t at) const;

    TextStyle startStyle_ = {};  // restore copy; its colour is also the previous colour
    int fontReady_ = 0;
    uint32_t* target_ = nullptr;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    // Pen and line positions in 64 bits: tags and long texts cannot overflow them.
    int64_t penX_ = 0;
    int64_t lineTop_ = 0;
    int64_t lineHeight_ = 0;
    int64_t lineBottom_ = 0;
    size_t pos_ = 0;
    size_t lineStartPos_ = 0;
    int64_t lineStartX_ = 0;
    size_t emptyLineAt_ = 0;  // where a line was last ended with nothing on it
    TextStyle lineStartStyle_ = {};
    int drawing_ = 0;  // 0 while a line is measured, 1 while it is drawn
    int measureOnly_ = 0;
    int64_t widest_ = 0;
    int reached_ = 0;
    std::vector<std::string> scriptTags_;
};

#pragma pop_macro("DrawText")

// Chooses size, pitch, row space and left margin in `style` so that the
// text sits centred in a width x height box; may shorten the text in place
// (the buffer must be writable). *x and *y get the text's top-left; they
// keep what they held when the text is emptied for want of room.
void FitTextToBox(int width, int height, char* text, TextStyle* style, int marginX, int marginY, int size,
                  int* x, int* y);
