// Mark-up text drawn into a small canvas and measured, with block glyphs;
// the first bytes choose the style and the position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/text_layout.h"

namespace {

// Every glyph a full square of coverage 255, made once.
class BlockGlyphs : public TextLayout {
protected:
    const uint32_t* RenderGlyph(const char*, int) override {
        static const std::vector<uint32_t> bitmap(size_t(kTextMaxSize) * kTextMaxSize, 0xffffff);
        return bitmap.data();
    }
};

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr size_t kStyleBytes = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kStyleBytes) return 0;
    BlockGlyphs layout;
    layout.SelectFont(data[0] % 40, 400, kTextDefaultFace, 0, 0);
    TextStyle s;
    layout.GetStyle(&s);
    s.wrap = data[1] & 1;
    s.leftMargin = int(data[1] >> 1) % 20 - 5;
    s.rightMargin = int(data[2]) % 20 - 5;
    s.pitch = int(data[3]) % 7 - 3;
    s.rowSpace = int(data[4]) % 41 - 20;
    layout.SetStyle(s);
    const int x = int(data[5]) % 80 - 20;
    const int y = int(data[6]) % 60 - 20;
    std::string text(reinterpret_cast<const char*>(data + kStyleBytes), size - kStyleBytes);

    std::vector<uint32_t> canvas(size_t(kWidth) * kHeight);
    layout.DrawText(canvas.data(), kWidth, kHeight, x, y, text.c_str());
    int w = 0, h = 0;
    layout.MeasureText(0, 0, text.c_str(), &w, &h);
    return 0;
}
