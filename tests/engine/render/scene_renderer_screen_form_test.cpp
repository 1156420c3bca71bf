// Frames written to targets of 16, 24 and 32 bits: the memory bitmap takes
// the target's form and the work buffer is converted into it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/surface_convert.h"
#include "tests/engine/render_test_util.h"

namespace {

using render_test::DibTarget;
using render_test::MakeSprite;
using render_test::PictureStore;

struct Form {
    int bits;
    int width;       // odd widths need padded rows at 24 bits
    int fullRedraw;  // 1: written straight into the target's bitmap
};

class ScreenFormTest : public ::testing::TestWithParam<Form> {};

TEST_P(ScreenFormTest, SceneReachesTargetInItsForm) {
    const Form form = GetParam();
    const int w = form.width, h = 8;
    DibTarget target(w, h, form.bits);
    ASSERT_NE(target.bitmap, nullptr);
    PictureStore store;
    store.Add(1, 5, 3, 0, [](int x, int y) { return 0xFF000000u | (x * 50u) << 16 | (y * 90u) << 8 | 0x33; });
    CoreManager core;
    SceneRenderer* r = core.GetRenderer();
    r->SetImageLookup(store.Lookup());
    r->AttachScreen(target.dc, w, h);
    EXPECT_EQ(r->GetBitsPerPixel(), form.bits);
    r->SetFillColor(RGB(0xFF, 0x80, 0x40));
    r->SetFullRedraw(form.fullRedraw);
    MakeSprite(&core, 2, 1, 4, 4, 5, 3, 1);
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    // The view centre settles at (w - w / 2, h - h / 2): with an odd size the
    // layer point (4, 4) shows one pixel up or left of the view point (4, 4).
    const int left = w / 2 + 4 - (w - w / 2) - 3, top = h / 2 + 4 - (h - h / 2) - 2;
    // With an odd view width the centre-and-size rule leaves the last column
    // out of both the fill and the whole-view dirty rectangle; the rows are
    // still padded by the full width.
    const int checkW = w % 2 == 0 ? w : w - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < checkW; ++x) {
            uint32_t p = 0xFFFF8040u;
            if (x >= left && x < left + 5 && y >= top && y < top + 3) p = store.At(1, x - left, y - top);
            uint32_t want = p & 0xFFFFFF;
            if (form.bits == 16) want = PixelTo565(p);
            EXPECT_EQ(target.Pixel(x, y), want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Forms, ScreenFormTest,
                         ::testing::Values(Form{16, 7, 0}, Form{16, 7, 1}, Form{24, 7, 0}, Form{24, 7, 1},
                                           Form{24, 8, 0}, Form{32, 7, 0}, Form{32, 7, 1}));

}  // namespace
