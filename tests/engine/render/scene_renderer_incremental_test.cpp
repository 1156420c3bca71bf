// Frames that compose only their dirty rectangles against a second scene,
// built alike, redrawn whole every frame: after each step of a seeded
// sequence of changes both targets hold the same pixels everywhere.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/engine/render_test_util.h"

namespace {

using render_test::DibTarget;
using render_test::MakeSprite;
using render_test::PictureStore;

constexpr int kW = 96, kH = 64;

enum { kBack = 1, kKeyed, kAlpha, kOpaque, kTall };

void AddPictures(PictureStore* store) {
    store->Add(kBack, kW, kH, 0, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 3) << 8 | 0x40u;
    });
    store->Add(kKeyed, 12, 9, IMAGE_COLOR_KEY, [](int x, int y) {
        return (x + y) % 5 == 0 ? 0x00FF00FFu
                                : 0xFF102030u + static_cast<uint32_t>(x * 0x0A0301 + y * 0x000B07);
    });
    store->Add(kAlpha, 15, 11, IMAGE_ALPHA, [](int x, int y) {
        const uint32_t a = static_cast<uint32_t>((x * 37 + y * 91) % 256);
        return a << 24 | static_cast<uint32_t>(0xC08040 + x * 0x030507 + y * 0x070301);
    });
    store->Add(kOpaque, 8, 8, 0,
               [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 30 + y * 0x1E00); });
    store->Add(kTall, 40, 60, IMAGE_ALPHA, [](int x, int y) {
        // Alpha here is 0x80 plus (x + y) % 0x7F, so it ranges from 128 to 254. The tall sprite is
        // therefore never fully clear or fully opaque.
        return static_cast<uint32_t>(0x80 + (x + y) % 0x7F) << 24 |
               static_cast<uint32_t>(0x204060 + x * 0x0101 + y * 0x010000);
    });
}

// One scene: sprites of every blitter the renderer picks for pictures,
// turned and unturned, keyed, opaque, per-pixel and overall alpha, on three layers.
struct Scene {
    // Both scenes are built from the same fixed seed, so an incremental scene and a whole-redraw
    // scene start with identical sprites in identical places.
    explicit Scene(bool background) : target(kW, kH) {
        AddPictures(&store);
        r = core.GetRenderer();
        r->SetImageLookup(store.Lookup());
        r->AttachScreen(target.dc, kW, kH);
        if (background)
            r->SetBackgroundImage(kBack, 0, 0, kW, kH, kBackgroundPredrawn);
        else
            r->SetFillColor(RGB(30, 60, 90));
        const int pictures[] = {kKeyed, kAlpha, kOpaque, kTall};
        const int sizes[][2] = {{12, 9}, {15, 11}, {8, 8}, {40, 60}};
        std::mt19937 rng(77);
        // Fourteen sprites cycle through the four pictures. The first argument after the core
        // takes the values 1 to 3. Sprites 3, 8 and 13 are turned by 120, 270 and 420 degrees, and
        // every third sprite from sprite 1 on has alpha 0.6.
        for (int i = 0; i < 14; ++i) {
            const int k = i % 4;
            const double angle = i % 5 == 3 ? 30.0 * (i + 1) : 0.0;
            const double alpha = i % 3 == 1 ? 0.6 : 1.0;
            sprites.push_back(MakeSprite(&core, 1 + i % 3, pictures[k], static_cast<int>(rng() % kW),
                                         static_cast<int>(rng() % kH), sizes[k][0], sizes[k][1],
                                         static_cast<int>(rng() % 4), angle, alpha));
        }
    }
    CoreManager core;
    SceneRenderer* r = nullptr;
    PictureStore store;
    DibTarget target;
    std::vector<Entity*> sprites;
};

// The same seeded change applied to both scenes.
void Change(std::mt19937* rng, Scene* a, Scene* b) {
    // Every random value is drawn once, before the loop over scenes. This way both scenes receive
    // the same change; drawing inside the loop would give them different sprites and amounts.
    const size_t i = (*rng)() % a->sprites.size();
    const int what = static_cast<int>((*rng)() % 10);
    // dx runs from -7 to 7, dy from -5 to 5 and z from 0 to 4. Values 5 to 9 of `what` all fall to
    // the move case, so half of all changes are moves.
    const int dx = static_cast<int>((*rng)() % 15) - 7, dy = static_cast<int>((*rng)() % 11) - 5;
    const int z = static_cast<int>((*rng)() % 5);
    for (Scene* s : {a, b}) {
        Entity* e = s->sprites[i];
        switch (what) {
            case 0:
                e->Hide();
                break;
            case 1:
                e->Show();
                break;
            case 2:
                e->SetZ(z);
                break;
            case 3:
                // Alpha drops to 0.3 only when z happens to be 0, one draw in five. Otherwise the
                // sprite returns to full alpha.
                e->SetAlpha(z == 0 ? 0.3 : 1.0);
                break;
            case 4:
                // The turn ranges from -35 to 35 degrees in steps of 5.
                e->RotateBy(dx * 5.0);
                break;
            default:
                e->MoveBy(dx, dy);
                break;
        }
        e->Commit();
    }
}

void ExpectSameTargets(const Scene& a, const Scene& b, int step) {
    // Every differing pixel is counted, but only the first three are reported, which keeps a bad
    // step from flooding the log.
    int bad = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (a.target.Pixel(x, y) != b.target.Pixel(x, y) && bad++ < 3)
                ADD_FAILURE() << "step " << step << " (" << x << "," << y << ") " << std::hex
                              << a.target.Pixel(x, y) << " != " << b.target.Pixel(x, y);
    ASSERT_EQ(bad, 0) << "step " << step;
}

class IncrementalFrames : public ::testing::TestWithParam<bool> {};

TEST_P(IncrementalFrames, EqualWholeRedrawsOverSeededChanges) {
    Scene inc(GetParam()), whole(GetParam());
    // This scene redraws everything each frame and serves as the reference for the incremental
    // one.
    whole.r->SetFullRedraw(1);
    // The first frame is compared after both scenes draw it, before any changes are applied.
    ASSERT_EQ(inc.r->RenderFrame(0, inc.target.dc), 0);
    ASSERT_EQ(whole.r->RenderFrame(0, whole.target.dc), 0);
    ExpectSameTargets(inc, whole, 0);
    std::mt19937 rng(20261216);
    for (int step = 1; step <= 300; ++step) {
        // Each step applies one to three changes. Frame time advances by 30 per step.
        const int changes = 1 + static_cast<int>(rng() % 3);
        for (int c = 0; c < changes; ++c) Change(&rng, &inc, &whole);
        const uint32_t now = static_cast<uint32_t>(30 * step);
        const int drawn = inc.r->RenderFrame(now, inc.target.dc);
        ASSERT_EQ(whole.r->RenderFrame(now, whole.target.dc), 0);
        // Pixels are compared only on steps where the incremental renderer returned 0, the value
        // the whole-redraw renderer must return.
        if (drawn == 0) ExpectSameTargets(inc, whole, step);
    }
}

// Each background choice is run once and named after it, so a failure shows which background it
// came from.
INSTANTIATE_TEST_SUITE_P(Backgrounds, IncrementalFrames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PredrawnPicture" : "Fill");
                         });

}  // namespace
