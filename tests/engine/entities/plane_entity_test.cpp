// Plane surfaces: fills, pixels, borders, colour swaps, resizing, pictures
// and text in the key colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/core_manager.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "engine/text/text_renderer.h"

namespace {

// Magenta in COLORREF order. Create uses it as both colour key and draw back colour, and pixels of
// this colour are stored with alpha 0.
constexpr COLORREF kKey = 0xff00ff;

// 0x00BBGGRR -> 0xAARRGGBB, built here from the layout.
uint32_t Pixel(uint32_t alpha, COLORREF c) {
    // Example: Pixel(0xff, 0x563412) moves red 0x12 to bits 16-23, keeps green 0x34 in place and
    // moves blue 0x56 to the low byte, giving 0xff123456, the last ClearTable row.
    return alpha << 24 | (c & 0xff) << 16 | (c & 0xff00) | ((c >> 16) & 0xff);
}

// Owns a CoreManager directly; planes are made through it and read back through
// PlaneEntity::Surface.
class PlaneTest : public ::testing::Test {
protected:
    // The entity starts at 7 x 7, and Create then sizes both the surface and the entity to w x h,
    // as the first test checks.
    Entity* Plane(int w, int h, COLORREF back) {
        Entity* e = core.CreateEntity(ENTITY_PLANE, "", 50, 50, 7, 7, 0.0, 1, 1, 1.0);
        PlaneEntity::Create(e, w, h, back);
        return e;
    }
    // Copies width x height pixels out of the surface, so a test can keep a snapshot and compare
    // it after later drawing. The element count is computed in size_t before the multiply.
    static std::vector<uint32_t> Pixels(Entity* e) {
        const PlaneSurface* s = PlaneEntity::Surface(e);
        std::vector<uint32_t> copy(static_cast<size_t>(s->head.width) * s->head.height);
        std::memcpy(copy.data(), s->head.pixels, copy.size() * sizeof(uint32_t));
        return copy;
    }
    CoreManager core;
};

// The surface header sits at the start of the kind block's data, and pixelBytes is 30 x 16 x 4 =
// 1920. The default text style is also checked, with no text renderer attached.
TEST_F(PlaneTest, CreateSetsSurfaceStyleAndSize) {
    Entity* e = Plane(30, 16, 0x0000ff);
    const PlaneSurface* s = PlaneEntity::Surface(e);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<const void*>(&s->head), e->GetKindBlock()->data);
    EXPECT_EQ(s->head.width, 30);
    EXPECT_EQ(s->head.height, 16);
    EXPECT_EQ(s->head.pixelBytes, 30 * 16 * 4);
    EXPECT_EQ(s->head.colorKey, kKey);
    EXPECT_EQ(s->head.drawBackColor, kKey);
    EXPECT_EQ(s->textRenderer, nullptr);
    EXPECT_STREQ(s->textStyle.face, "宋体");
    EXPECT_EQ(s->textStyle.size, 8);
    EXPECT_EQ(s->textStyle.weight, 400);
    EXPECT_EQ(s->textStyle.wrap, 1);
    EXPECT_EQ(s->textStyle.colour, 0u);
    EXPECT_EQ(e->GetWidth(), 30);
    EXPECT_EQ(e->GetHeight(), 16);
    // AddToLayer returns nonzero here because a kind block exists; the refused-sizes test shows it
    // returns 0 without one.
    EXPECT_NE(e->AddToLayer(core.GetRenderer(), 2), 0u);

    // A second Create keeps the block record the layer points at.
    const EntityKindBlock* block = e->GetKindBlock();
    // A second Create returns 1 and reuses the same block record, so a layer that already points
    // at it sees the new 10 x 12 surface; the entity's width follows the new size.
    ASSERT_EQ(PlaneEntity::Create(e, 10, 12, kKey), 1);
    EXPECT_EQ(e->GetKindBlock(), block);
    EXPECT_EQ(PlaneEntity::Surface(e)->head.width, 10);
    EXPECT_EQ(e->GetWidth(), 10);
}

// Zero, negative and oversized dimensions, including 70000 x 1 and 5000 x 5000, leave the entity
// without a kind block, and AddToLayer then returns 0.
TEST_F(PlaneTest, RefusedSizesLeaveNoKindBlock) {
    const int sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {70000, 1}, {5000, 5000}};
    for (const auto& size : sizes) {
        Entity* e = Plane(size[0], size[1], kKey);
        EXPECT_EQ(e->GetKindBlock(), nullptr) << size[0] << "x" << size[1];
        EXPECT_EQ(e->AddToLayer(core.GetRenderer(), 2), 0u);
    }
}

// Clearing to the key colour gives 0, transparent black, rather than the key's colour bits. Any
// other back colour fills with alpha 0xff and its channels reordered to ARGB. ToPixel(kKey, kKey),
// by contrast, keeps the key's bits with alpha 0.
TEST_F(PlaneTest, ClearTable) {
    const struct {
        COLORREF back;
        uint32_t pixel;
    } cases[] = {
        {kKey, 0u},               // the key clears to transparent black
        {0x0000ff, 0xffff0000u},  // red
        {0x00ff00, 0xff00ff00u},  // green
        {0x563412, 0xff123456u},
    };
    for (const auto& c : cases) {
        Entity* e = Plane(5, 3, c.back);
        for (uint32_t p : Pixels(e)) ASSERT_EQ(p, c.pixel) << std::hex << c.back;
    }
    // SetBackColour refills the whole existing surface with the new colour.
    Entity* e = Plane(5, 3, kKey);
    PlaneEntity::SetBackColour(e, 0x0000ff);
    for (uint32_t p : Pixels(e)) EXPECT_EQ(p, 0xffff0000u);
    EXPECT_EQ(PlaneEntity::ToPixel(kKey, kKey), 0x00ff00ffu);
}

TEST_F(PlaneTest, PixelsBorderAndColourSwap) {
    Entity* e = Plane(4, 3, 0x000000);
    const std::vector<uint32_t> before = Pixels(e);
    // Points one step past each edge; SetPixel must ignore all of them, so the snapshot stays
    // unchanged.
    const int outside[][2] = {{-1, 0}, {4, 0}, {0, 3}, {0, -1}};
    for (const auto& xy : outside) PlaneEntity::SetPixel(e, xy[0], xy[1], 0x0000ff);
    EXPECT_EQ(Pixels(e), before);

    // DrawBorder paints only the outer ring. On a 4 x 3 surface that leaves just the two middle
    // pixels of row 1 at the back colour.
    PlaneEntity::DrawBorder(e, 0x00ff00);
    const uint32_t g = Pixel(0xff, 0x00ff00), k = Pixel(0xff, 0);
    EXPECT_EQ(Pixels(e), (std::vector<uint32_t>{g, g, g, g,  //
                                                g, k, k, g,  //
                                                g, g, g, g}));
    // ReplaceColour turns every green pixel into the key, stored as alpha 0 with the key's bits,
    // and returns that stored value. Inner pixel 5 keeps its opaque black.
    EXPECT_EQ(PlaneEntity::ReplaceColour(e, 0x00ff00, kKey), Pixel(0, kKey));
    EXPECT_EQ(Pixels(e)[0], 0x00ff00ffu);
    EXPECT_EQ(Pixels(e)[5], k);
}

// Resize rescales the pixel buffer and the kind block's width but leaves the entity's own 2 x 2
// size alone. pixelBytes becomes 4 x 4 x 4 = 64.
TEST_F(PlaneTest, ResizeScalesPixelsButNotTheEntity) {
    Entity* e = Plane(2, 2, kKey);
    // d carries alpha 0x80, so the expected result shows that alpha is copied through the scaling
    // unchanged.
    const uint32_t a = 0xff010203, b = 0xff040506, c = 0xff070809, d = 0x800a0b0c;
    std::memcpy(PlaneEntity::GetPixels(e), std::vector<uint32_t>{a, b, c, d}.data(), 16);
    PlaneEntity::Resize(e, 4, 4);
    // Nearest neighbour: each source pixel becomes a 2 x 2 block.
    EXPECT_EQ(Pixels(e), (std::vector<uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
    EXPECT_EQ(PlaneEntity::Surface(e)->head.pixelBytes, 64);
    EXPECT_EQ(e->GetKindBlock()->width, 4);
    EXPECT_EQ(e->GetWidth(), 2);
    EXPECT_EQ(e->GetHeight(), 2);
    // A zero width is refused, and the 4 x 4 surface stays as it was.
    PlaneEntity::Resize(e, 0, 4);
    EXPECT_EQ(PlaneEntity::Surface(e)->head.width, 4);
}

// A 4 x 4 32-bit picture without alpha or key: copied as it is.
class PictureSource {
public:
    // Builds a grey ramp in which pixel i repeats i in all three channels, and puts the key at
    // index 5 (x 1, y 1). The lookup it registers answers only id 77; the destructor unregisters
    // it, so the object must outlive every draw in its test.
    PictureSource() {
        for (int i = 0; i < 16; ++i) pixels_[i] = 0xff000000u | static_cast<uint32_t>(i * 0x10101);
        pixels_[5] = 0xffff00ffu;  // the key colour
        image_ = EngineImage{};
        image_.width = 4;
        image_.height = 4;
        image_.frame_count = 1;
        image_.pixels = reinterpret_cast<uint8_t*>(pixels_);
        image_.data_size = sizeof pixels_;
        SetPictureLookup(
            [](int id, void* self) -> const EngineImage* {
                return id == 77 ? &static_cast<PictureSource*>(self)->image_ : nullptr;
            },
            this);
    }
    ~PictureSource() { SetPictureLookup(nullptr, nullptr); }
    // Row-major read with a stride of 4, matching how pixels_ is filled.
    uint32_t At(int x, int y) const { return pixels_[y * 4 + x]; }

private:
    uint32_t pixels_[16];
    EngineImage image_;
};

// The 4 x 4 source lands at 2,1 on a red 8 x 6 plane. Its key pixel at source 1,1, which is plane
// 3,2, becomes 0x00ff00ff, every other source pixel is copied as it is, and the rest of the plane
// stays red.
TEST_F(PlaneTest, DrawImageCopiesTheRectangleAndKeysIt) {
    PictureSource picture;
    Entity* e = Plane(8, 6, 0x0000ff);
    PlaneEntity::DrawImage(e, 2, 1, 77, 0, 0, 4, 4, 4, 4, 0.0, 1.0, kKey);
    const std::vector<uint32_t> p = Pixels(e);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t expected = 0xffff0000u;
            if (x >= 2 && x < 6 && y >= 1 && y < 5) expected = picture.At(x - 2, y - 1);
            if (expected == 0xffff00ffu) expected = 0x00ff00ffu;  // key -> transparent
            ASSERT_EQ(p[static_cast<size_t>(y) * 8 + x], expected) << x << "," << y;
        }
    // An unknown picture draws nothing.
    PlaneEntity::DrawImage(e, 0, 0, 78, 0, 0, 4, 4, 0, 0, 0.0, 1.0, kKey);
    EXPECT_EQ(Pixels(e), p);
}

// With a real font: text in the key colour ends transparent; other text
// covers pixels only inside its advance box.
TEST_F(PlaneTest, TextInTheKeyColourBecomesTransparent) {
    // One pass draws with the plane's own renderer; the other first attaches the shared renderer
    // from ResourceManager.
    for (bool shared : {false, true}) {
        Entity* e = Plane(80, 40, kKey);  // style size 20
        RichTextRenderer* sharedRenderer = ResourceManager::GetInstance()->GetTextRenderer();
        if (shared) PlaneEntity::SetTextRenderer(e, sharedRenderer, 0);
        // The shared renderer's colour is saved before SetTextColour, so the end of each pass can
        // check that drawing handed the style back unchanged.
        const uint32_t sharedColour = sharedRenderer->Style().colour;
        PlaneEntity::SetTextColour(e, kKey);
        PlaneEntity::DrawText(e, 4, 10, "中文");
        int inked = 0;
        const std::vector<uint32_t> keyed = Pixels(e);
        // Every pixel must keep alpha 0 while some are nonzero. That shows the glyphs were drawn
        // and then stored as transparent key pixels, not skipped.
        for (uint32_t p : keyed) {
            ASSERT_EQ(p >> 24, 0u);
            if (p != 0) ++inked;
        }
        EXPECT_GT(inked, 0) << "nothing was drawn";

        // Clear returns the plane to the key background, so the alpha check that follows sees only
        // the second text.
        PlaneEntity::Clear(e);
        PlaneEntity::SetTextColour(e, 0x0000ff);
        PlaneEntity::DrawText(e, 4, 10, "中文");
        const std::vector<uint32_t> p = Pixels(e);
        int inside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x) {
                const uint32_t a = p[static_cast<size_t>(y) * 80 + x] >> 24;
                // Two glyphs of 20 pixels drawn from 4,10 span x 4 to 43, and one line spans y 10
                // to 29. No pixel outside that box may gain alpha.
                const bool inBox = x >= 4 && x < 44 && y >= 10 && y < 30;
                if (!inBox) {
                    ASSERT_EQ(a, 0u) << x << "," << y;
                }
                if (inBox && a) ++inside;
            }
        EXPECT_GT(inside, 20);
        // The shared renderer has its own style back.
        EXPECT_EQ(sharedRenderer->Style().colour, sharedColour);
    }
}

// The break markup splits the text into two lines. The surface takes the widest line, 40, and the
// height of both lines, 2 x 20.
TEST_F(PlaneTest, ResizeToTextTakesTheMeasuredSize) {
    Entity* e = Plane(10, 40, kKey);  // size 20
    PlaneEntity::ResizeToText(e, "ab<break>中文");
    // "ab" is 20 wide, "中文" 40; two lines of 20.
    EXPECT_EQ(PlaneEntity::Surface(e)->head.width, 40);
    EXPECT_EQ(PlaneEntity::Surface(e)->head.height, 40);
}

}  // namespace
