/*
 * Lays out mark-up text into a 32-bit pixel target. Run walks the bytes: a '<' that closes into a
 * tag goes through ParseTag and ApplyTag, which change style_, and any other byte starts a one- or
 * two-byte character that Glyph places. When drawing, each line is walked twice. The first pass
 * (drawing_ 0) finds the tallest size on the line. EndLine then rewinds to the line's start
 * position, pen and style, and the second pass blends glyphs onto that common bottom before
 * NewLine moves down. MeasureText sets measureOnly_, which skips the second pass. startStyle_
 * keeps the style from the start of DrawText so that closing tags and early stops can go back to
 * it.
 */
#include "engine/text/text_layout.h"

#include <cstring>

const char kTextDefaultFace[] = "宋体";

namespace {

// Offsets a tag may set (pitch, row space, margins), so that pen arithmetic
// stays far inside 64 bits for any text length.
constexpr int kTextOffsetLimit = 1000000;

// Copies at most `max` bytes and lower-cases 'A'-'Z'; the byte after a
// double-byte lead (0x80 or above) is kept as it is.
size_t CopyLowerGbk(char* out, const char* in, size_t length, size_t max) {
    // The copy is cut at max bytes. A lead byte is copied together with the byte after it, so that
    // byte is never lower-cased; a lead byte in the last place is copied alone.
    size_t n = length < max ? length : max;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b >= 0x80 && i + 1 < n) {
            out[i] = in[i];
            out[i + 1] = in[i + 1];
            ++i;
        } else {
            out[i] = (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : in[i];
        }
    }
    out[n] = '\0';
    return n;
}

// Decimal as atoi reads it, saturated to the int range.
int TagNumber(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        // Digits stop adding once v passes 2^31, so v stays well inside 64 bits. "99999999999"
        // gives 2147483647, and "-2147483648" still gives its exact value.
        if (v <= 0x80000000LL) v = v * 10 + (*s - '0');
        ++s;
    }
    if (negative) v = -v;
    if (v > 0x7fffffffLL) v = 0x7fffffffLL;
    if (v < -0x80000000LL) v = -0x80000000LL;
    return static_cast<int>(v);
}

int TagOffset(const char* s) {
    const int v = TagNumber(s);
    // Keeps offsets between -1000000 and 1000000.
    return v > kTextOffsetLimit ? kTextOffsetLimit : v < -kTextOffsetLimit ? -kTextOffsetLimit : v;
}

// "r,g,b": exactly three parts (an empty last part does not count).
bool ParseRgb(const char* value, uint32_t* colour) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    const char* start = value;
    for (const char* p = value;; ++p) {
        if (*p != ',' && *p != '\0') continue;
        const bool last = *p == '\0';
        // An empty part in the middle counts as 0. Only an empty final part is skipped, so
        // "1,2,3," is accepted, while "1,2" and "1,2,3,4" are not.
        if (!(last && p == start)) {
            if (count == 3) return false;
            parts[count++] = TagNumber(start);
        }
        if (last) break;
        start = p + 1;
    }
    if (count != 3) return false;
    *colour = (static_cast<uint32_t>(parts[0]) & 0xff) | (static_cast<uint32_t>(parts[1]) & 0xff) << 8 |
              (static_cast<uint32_t>(parts[2]) & 0xff) << 16;
    return true;
}

// The text between the first and the last '"' when there are two, else all.
std::string FaceOfValue(const char* value) {
    const char* first = std::strchr(value, '"');
    const char* last = std::strrchr(value, '"');
    if (first && last && first != last) return std::string(first + 1, last);
    return value;
}

int ClampToInt(int64_t v) {
    return v > 0x7fffffffLL    ? 0x7fffffff
           : v < -0x80000000LL ? static_cast<int>(-0x80000000LL)
                               : static_cast<int>(v);
}

}  // namespace

void CopyTextFace(char* out, const char* face) {
    // A null face gives an empty name. The rest of the buffer is zeroed, so two copies of one name
    // compare equal as whole buffers too.
    size_t n = face ? std::strlen(face) : 0;
    if (n > kTextFaceBytes - 1) n = kTextFaceBytes - 1;
    if (n) std::memcpy(out, face, n);
    std::memset(out + n, 0, kTextFaceBytes - n);
}

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

// Resets the colour, pitch, row space, script tags and line-start style; the other style fields
// are left as they are.
void TextLayout::ResetLayoutState() {
    SetColour(kTextInitColour);
    style_.pitch = 0;
    style_.rowSpace = 0;
    scriptTags_.clear();
    lineStartStyle_ = TextStyle{};
}

// --- style -------------------------------------------------------------------

void TextLayout::SelectFont(int size, int weight, const char* face, int italic, int underline) {
    char wanted[kTextFaceBytes];
    CopyTextFace(wanted, face);
    // A font exists and all five attributes match, so nothing is recreated.
    if (fontReady_ && size == style_.size && weight == style_.weight && italic == style_.italic &&
        underline == style_.underline && std::strcmp(wanted, style_.face) == 0)
        return;
    if (size > kTextMaxSize) size = kTextMaxSize;
    if (size < 0) size = 0;
    style_.size = size;
    style_.advance = size;
    style_.weight = weight;
    style_.italic = italic;
    style_.underline = underline;
    std::memcpy(style_.face, wanted, sizeof wanted);
    fontReady_ = CreateFontFor(style_) ? 1 : 0;
    // Half advance rounds up, so size 15 gives 8 pixels for a single byte.
    halfAdvance_ = (size + 1) / 2;
}

void TextLayout::SetStyle(const TextStyle& style) {
    // The argument may be style_ itself or one of the saved styles. SelectFont rewrites style_, so
    // the copy is taken first.
    const TextStyle s = style;  // may be one of our own copies
    SelectFont(s.size, s.weight, s.face, s.italic, s.underline);
    SetColour(s.colour);
    // The whole style, including advance, pitch and margins, replaces the current one after the
    // font was selected.
    style_ = s;
    style_.face[kTextFaceBytes - 1] = '\0';
    if (style_.size > kTextMaxSize) style_.size = kTextMaxSize;
    if (style_.size < 0) style_.size = 0;
}

void TextLayout::GetStyle(TextStyle* out) const {
    if (out) *out = style_;
}

void TextLayout::SetColour(uint32_t colour) { style_.colour = colour; }

// Italic and underline are reset to 0 by a size change.
void TextLayout::SetFontSize(int size) { SelectFont(size, style_.weight, style_.face, 0, 0); }

// --- layout ------------------------------------------------------------------

void TextLayout::DrawText(uint32_t* pixels, int width, int height, int x, int y, const char* text) {
    // Both results are reset even when nothing is drawn. A size of kTextMaxSize or more draws
    // nothing.
    widest_ = 0;
    reached_ = 0;
    if (!text || style_.size >= kTextMaxSize) return;
    target_ = pixels;
    targetWidth_ = width;
    targetHeight_ = height;
    penX_ = x;
    pos_ = 0;
    style_.advance = style_.size;
    halfAdvance_ = (style_.size + 1) / 2;
    startStyle_ = style_;
    lineTop_ = y;
    // If the first line cannot fit, nothing is drawn.
    if (lineTop_ + style_.size > height) {
        Restore();
        return;
    }
    if (style_.leftMargin > 0 && penX_ < style_.leftMargin) penX_ = style_.leftMargin;
    lineStartStyle_ = style_;
    lineStartX_ = penX_;
    // A line starts 1 pixel high; Glyph raises it to the tallest character placed on it.
    lineHeight_ = 1;
    lineBottom_ = lineTop_ + 1;
    lineStartPos_ = 0;
    drawing_ = 0;
    // The largest size_t marks that no empty line has been ended yet.
    emptyLineAt_ = static_cast<size_t>(-1);
    Run(text, std::strlen(text));
    // The last line's bottom is clamped into int.
    reached_ = ClampToInt(lineBottom_);
    target_ = nullptr;
}

void TextLayout::MeasureText(int x, int y, const char* text, int* width, int* height) {
    measureOnly_ = 1;
    // There is no target, and the bounds are very large, so nearly every text fits.
    DrawText(nullptr, kTextMeasureWidth, kTextMeasureHeight, x, y, text);
    measureOnly_ = 0;
    if (width) *width = ClampToInt(widest_);
    if (height) *height = reached_;
}

size_t TextLayout::TagEnd(const char* text, size_t length, size_t at) const {
    // The scan looks at most kTextTagMax bytes ahead. "<>" and a '<' with no '>' in reach give 0.
    // For example, "<size=12>" at 0 closes at 8, and ParseTag gets 7 bytes.
    for (size_t j = at + 1; j < length && j - at <= static_cast<size_t>(kTextTagMax); ++j)
        if (text[j] == '>') return j > at + 1 ? j : 0;
    return 0;
}

void TextLayout::Run(const char* text, size_t length) {
    while (pos_ < length) {
        const unsigned char b = static_cast<unsigned char>(text[pos_]);
        if (b == '<') {
            const size_t end = TagEnd(text, length, pos_);
            // A rejected tag falls through, and its '<' is placed as an ordinary character.
            if (end != 0 && ParseTag(text + pos_ + 1, static_cast<int>(end - pos_ - 1))) {
                pos_ = end + 1;
                // A pen at or past the right edge (as after a break tag) ends the line. In the
                // first pass, a tag that ends the text also ends the line so that the drawing pass
                // starts.
                if (penX_ >= static_cast<int64_t>(targetWidth_) - style_.rightMargin)
                    EndLine();
                else if (!measureOnly_ && pos_ >= length && drawing_ == 0)
                    EndLine();
                continue;
            }
        }
        // A lead byte with nothing after it is drawn alone.
        const int count = (b > 0x80 && pos_ + 1 < length) ? 2 : 1;
        const int advance = count == 2 ? style_.advance : halfAdvance_;
        const int64_t gap = static_cast<int64_t>(count) * style_.pitch;
        // The check includes the gap. With pitch 2 and size 16, a two-byte character needs 4 + 16
        // pixels, so at pen 90 it fits a width of 110, but at pen 91 it goes to FullLine.
        if (penX_ + gap + advance > static_cast<int64_t>(targetWidth_) - style_.rightMargin) {
            if (FullLine(advance) == Step::Stop) return;
            continue;
        }
        // The first character of a line gets no gap.
        if (penX_ != lineStartX_) penX_ += gap;
        Glyph(text + pos_, count);
        pos_ += static_cast<size_t>(count);
        if (penX_ + style_.rightMargin > widest_) widest_ = penX_ + style_.rightMargin;
        if (pos_ >= length && !measureOnly_ && drawing_ == 0) EndLine();
    }
}

TextLayout::Step TextLayout::FullLine(int advance) {
    // lastPass is true when this walk draws or measures, so no later pass over the line follows.
    const bool lastPass = drawing_ || measureOnly_;
    // Without wrap, the first pass still ends the line to start drawing. In the drawing pass the
    // same character is reached again and stops the text.
    if (!style_.wrap) {
        // What fits is drawn; the rest is cut.
        if (lastPass) {
            Restore();
            return Step::Stop;
        }
        EndLine();
        return Step::Go;
    }
    if (drawing_ &&
        lineTop_ + lineHeight_ + style_.rowSpace + style_.size > static_cast<int64_t>(targetHeight_)) {
        Restore();
        return Step::Stop;
    }
    // An empty line: a new one helps only when it starts further left, and
    // only once at this position (so every text ends).
    if (lastPass && pos_ == lineStartPos_) {
        if (lineStartX_ == style_.leftMargin || emptyLineAt_ == pos_) {
            Restore();
            return Step::Stop;
        }
        emptyLineAt_ = pos_;
    }
    EndLine();
    // A character that cannot fit even at the start of the new line stops the text.
    if (penX_ + advance > static_cast<int64_t>(targetWidth_)) {
        Restore();
        return Step::Stop;
    }
    return Step::Go;
}

void TextLayout::EndLine() {
    if (!measureOnly_ && drawing_ == 0) {
        // The line has been measured: draw it again on its final bottom.
        drawing_ = 1;
        // The pass is rewound to the line's start so that the same bytes and tags run again with
        // drawing_ 1.
        pos_ = lineStartPos_;
        penX_ = lineStartX_;
        SetStyle(lineStartStyle_);
        return;
    }
    NewLine();
}

void TextLayout::NewLine() {
    // The next top is the old top plus the line height and row space. When measuring, a line
    // starts at height 1, so only placed glyphs add height.
    lineTop_ += lineHeight_ + style_.rowSpace;
    penX_ = lineStartX_ = style_.leftMargin;
    lineHeight_ = measureOnly_ ? 1 : style_.size;
    lineBottom_ = lineTop_ + lineHeight_;
    lineStartPos_ = pos_;
    drawing_ = 0;
    lineStartStyle_ = style_;
}

// Goes back to the style as it was when DrawText began.
void TextLayout::Restore() { SetStyle(startStyle_); }

void TextLayout::Glyph(const char* bytes, int count) {
    int64_t a = count == 2 ? style_.advance : halfAdvance_;
    // The advance is clipped to the target width. If nothing is left, the pen does not move.
    if (penX_ + a >= targetWidth_) a = targetWidth_ - penX_;
    if (a <= 0) return;
    if (style_.size > lineHeight_) {
        lineHeight_ = style_.size;
        lineBottom_ = lineTop_ + style_.size;
    }
    if (drawing_) {
        // Every glyph shares the bottom found in the first pass; a smaller one starts lower.
        const int64_t top = lineBottom_ - style_.size;
        if (penX_ < style_.leftMargin || top < 0) {
            // When the pen is left of the margin or the top is above the target, the glyph is
            // skipped but the pen still moves.
            penX_ += static_cast<int64_t>(count) * style_.pitch + a;
            return;
        }
        if (target_ && !measureOnly_) {
            if (const uint32_t* glyph = RenderGlyph(bytes, count)) {
                Blend(glyph, static_cast<int>(a), static_cast<int>(top));
                ClearGlyph();
            }
        }
    }
    penX_ += a;
}

void TextLayout::Blend(const uint32_t* glyph, int advance, int top) {
    const uint32_t colour = style_.colour;
    // The colour is 0x00BBGGRR, so red is the low byte and goes to bits 16 to 23 of the target
    // pixel.
    const uint32_t gr = colour & 0xff, gg = (colour >> 8) & 0xff, gb = (colour >> 16) & 0xff;
    const int rows = style_.size < kTextMaxSize ? style_.size : kTextMaxSize;
    const int columns = advance < kTextMaxSize ? advance : kTextMaxSize;
    for (int i = 0; i < rows; ++i) {
        const int64_t ty = static_cast<int64_t>(top) + i;
        if (ty >= targetHeight_) break;
        for (int j = 0; j < columns; ++j) {
            const int64_t tx = penX_ + j;
            if (tx < 0) continue;
            if (tx >= targetWidth_) break;
            // The glyph bitmap has rows kTextMaxSize pixels wide.
            const uint32_t g = glyph[i * kTextMaxSize + j];
            if (g == 0) continue;
            const uint32_t c = (g >> 16) & 0xff;  // red channel: the coverage
            uint32_t& p = target_[ty * targetWidth_ + tx];
            const uint32_t oldA = p >> 24;
            // On a pixel with alpha 0, the text colour is written with the coverage as its alpha.
            if (oldA == 0) {
                p = c << 24 | gr << 16 | gg << 8 | gb;
                continue;
            }
            // (glyph * c + old * (255 - c)) >> 8 per channel
            const uint32_t r = (gr * c + ((p >> 16) & 0xff) * (255 - c)) >> 8;
            const uint32_t gn = (gg * c + ((p >> 8) & 0xff) * (255 - c)) >> 8;
            const uint32_t bl = (gb * c + (p & 0xff) * (255 - c)) >> 8;
            p = (oldA > c ? oldA : c) << 24 | r << 16 | gn << 8 | bl;
        }
    }
}

// --- tags --------------------------------------------------------------------

int TextLayout::ParseTag(const char* tag, int length) {
    if (!tag || length <= 0) return 0;
    char text[kTextTagMax + 1];
    // The tag is copied lower-cased and cut at kTextTagMax bytes.
    CopyLowerGbk(text, tag, static_cast<size_t>(length), kTextTagMax);

    const char* head = text;
    while (*head == ' ') ++head;
    const char* colon = std::strchr(head, ':');
    const size_t headLength = colon ? static_cast<size_t>(colon - head) : std::strlen(head);
    if (headLength == 6 && std::memcmp(head, "script", 6) == 0) {
        // The whole lower-cased tag is stored. The drawing pass would see it a second time, so it
        // is stored only in the first pass. When the store is full, the oldest entry is dropped.
        if (drawing_ == 0) {  // once per line, not again in its drawing pass
            if (scriptTags_.size() >= kTextScriptTagMax) scriptTags_.erase(scriptTags_.begin());
            scriptTags_.emplace_back(text);
        }
        return 1;
    }
    // A tag whose head is "//" is a comment: it is accepted and changes nothing.
    if (headLength == 2 && head[0] == '/' && head[1] == '/') return 1;

    int applied = 0;
    const char* s = text;
    // Pairs are separated by ';' and take the form name=value. The first name ApplyTag rejects
    // ends the tag, and the tag counts as accepted if any earlier pair was applied.
    for (;;) {
        while (*s == ' ' || *s == ';') ++s;
        const char* nameStart = s;
        while (*s && *s != '=' && *s != '>' && *s != ';') ++s;
        const std::string name(nameStart, s);
        if (*s == '\0') ApplyTag(name.c_str(), "");
        while (*s == ' ' || *s == '=') ++s;
        const char* valueStart = s;
        while (*s && *s != ';' && *s != '>') ++s;
        const std::string value(valueStart, s);
        if (!ApplyTag(name.c_str(), value.c_str())) break;
        applied = 1;
        if (*s == '\0') break;
    }
    return applied;
}

int TextLayout::ApplyTag(const char* name, const char* value) {
    if (!name || !value) return 0;
    auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
    if (is("color") || is("c")) {
        // The current colour is kept in startStyle_ so that "/color" returns to the colour in use
        // before the last colour tag.
        startStyle_.colour = style_.colour;
        // The number is taken as is, as a 0x00BBGGRR value.
        SetColour(static_cast<uint32_t>(TagNumber(value)));
    } else if (is("rgb")) {
        uint32_t colour = 0;
        if (!ParseRgb(value, &colour)) return 0;
        startStyle_.colour = style_.colour;
        SetColour(colour);
    } else if (is("/color")) {
        SetColour(startStyle_.colour);
    } else if (is("size")) {
        SetFontSize(TagNumber(value));
    } else if (is("/size")) {
        SetFontSize(startStyle_.size);
    } else if (is("fontname")) {
        const std::string face = FaceOfValue(value);
        SelectFont(style_.size, style_.weight, face.c_str(), 0, 0);
    } else if (is("/fontname")) {
        SelectFont(style_.size, style_.weight, startStyle_.face, 0, 0);
    } else if (is("bold")) {
        // "bold" with no value means weight 700.
        SelectFont(style_.size, *value ? TagNumber(value) : 700, style_.face, 0, 0);
    } else if (is("/bold")) {
        SelectFont(style_.size, startStyle_.weight, style_.face, 0, 0);
    } else if (is("underline") || is("/underline")) {
        SelectFont(style_.size, style_.weight, style_.face, style_.italic, is("underline") ? 1 : 0);
    } else if (is("italic") || is("/italic")) {
        SelectFont(style_.size, style_.weight, style_.face, is("italic") ? 1 : 0, style_.underline);
    } else if (is("rowspace")) {
        style_.rowSpace = TagOffset(value);
    } else if (is("/rowspace")) {
        style_.rowSpace = startStyle_.rowSpace;
    } else if (is("pitch")) {
        style_.pitch = TagOffset(value);
    } else if (is("/pitch")) {
        style_.pitch = startStyle_.pitch;
    } else if (is("rightmargin")) {
        style_.rightMargin = TagOffset(value);
    } else if (is("/rightmargin")) {
        style_.rightMargin = startStyle_.rightMargin;
    } else if (is("leftmargin")) {
        style_.leftMargin = TagOffset(value);
        // A larger left margin also moves the line's start, so a rewound line starts at the
        // margin.
        if (style_.leftMargin > lineStartX_) lineStartX_ = style_.leftMargin;
    } else if (is("/leftmargin")) {
        style_.leftMargin = startStyle_.leftMargin;
    } else if (is("break")) {
        // The pen is put on the right margin, so Run ends the line after this tag.
        penX_ = static_cast<int64_t>(targetWidth_) - style_.rightMargin;
    } else {
        return 0;
    }
    return 1;
}
