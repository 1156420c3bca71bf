// The scene renderer: a small scene composed into the work buffer and the
// target, compared with an image built here from the drawing rules; dirty
// frames, clean frames, background and view rules.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "tests/engine/render_test_util.h"

namespace {

using render_test::DibTarget;
using render_test::MakeSprite;
using render_test::PictureStore;

// The view is 64 x 48. The fixture builds the target DIB, the renderer's screen and every Expected
// image at this size, so work and target pixels can be compared index for index.
constexpr int kW = 64, kH = 48;
constexpr COLORREF kFill = RGB(10, 20, 30);
// kFill is RGB(10, 20, 30). In the work buffer's 0xAARRGGBB form that is 0x0A, 0x14, 0x1E with
// alpha 0xFF, which is the value every pixel no item covers should hold.
constexpr uint32_t kFillPixel = 0xFF0A141E;

// Picture ids 1 to 5, used both as PictureStore keys and as the pictureId passed to MakeSprite.
enum { kPicA = 1, kPicB, kPicC, kPicD, kPicE };

// The expected image, drawn by the rules of the blitters written out here.
class Expected {
public:
    // Row-major kW x kH pixels, all starting as the fill pixel, so anything not drawn below is
    // expected to show the fill.
    Expected() : px(kW * kH, kFillPixel) {}
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < kW && y < kH; }
    // At does no bounds check; every drawing helper calls In before writing through it.
    uint32_t& At(int x, int y) { return px[static_cast<size_t>(y) * kW + x]; }
    // Masked, full alpha: pixels of alpha 0 skipped, others copied whole.
    void Masked(const PictureStore& s, int id, int w, int h, int cx, int cy) {
        // The top-left comes from the centre minus the rounded-up half size. For A, w 16 centred
        // at x 4 gives left -4; an odd width of 5 would give a half of 3.
        const int left = cx - (w + 1) / 2, top = cy - (h + 1) / 2;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                const uint32_t p = s.At(id, u, v);
                // Only the alpha byte is tested. Picture A's colour-keyed hole is stored with
                // alpha 0, so it is skipped here as well.
                if ((p >> 24) != 0 && In(left + u, top + v)) At(left + u, top + v) = p;
            }
    }
    // Masked, partial alpha a: (s.c x a8 + d.c x (255 - a8)) >> 8, alpha 255.
    void MaskedPartial(const PictureStore& s, int id, int w, int h, int cx, int cy, double a) {
        // The alpha is truncated, so 0.5 gives a8 = 127. One channel of 0xFF over the fill's 0x1E
        // then gives (255 x 127 + 30 x 128) >> 8 = 141.
        const uint32_t a8 = static_cast<uint32_t>(a * 255);
        const int left = cx - (w + 1) / 2, top = cy - (h + 1) / 2;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                const uint32_t p = s.At(id, u, v);
                if ((p >> 24) == 0 || !In(left + u, top + v)) continue;
                uint32_t& d = At(left + u, top + v);
                // Whatever the source alpha, the result is opaque; only the three colour channels
                // are blended.
                uint32_t out = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8)
                    out |= ((((p >> sh) & 0xFF) * a8 + ((d >> sh) & 0xFF) * (255 - a8)) >> 8) << sh;
                d = out;
            }
    }
    // Turned, 10-bit nearest neighbour over the square of side 2r, masked.
    void MaskedTurned(const PictureStore& s, int id, int w, int h, int cx, int cy, double deg) {
        // C and S are cos and sin scaled by 1024 and truncated toward zero. With this value of pi,
        // 90 degrees gives C = 0 and S = 1023, not 1024.
        const double a = deg * 3.14159 / 180;
        const int C = static_cast<int>(std::cos(a) * 1024), S = static_cast<int>(std::sin(a) * 1024);
        const int hw = (w + 1) / 2, hh = (h + 1) / 2;
        // Halves are rounded up, and r is the rounded half diagonal. For D (10 x 6) that is hw 5,
        // hh 3 and r = round(5.83) = 6, so a 12 x 12 square around (60, 30) is swept.
        const int r = static_cast<int>(std::sqrt(static_cast<double>(hw * hw + hh * hh)) + 0.5);
        for (int j = 0; j < 2 * r; ++j)
            for (int i = 0; i < 2 * r; ++i) {
                // dx grows to the right and ey grows upward from the centre, so the screen's
                // downward y is flipped before the inverse turn.
                const int dx = i - r, ey = r - j;
                const int u = ((dx * C + ey * S) >> 10) + hw;
                // Each destination point is mapped back into the picture. With C 0 and S 1023, the
                // point i 8, j 6 (dx 2, ey 0) reads u = 5 and v = 3 - (-2046 >> 10) = 5.
                const int v = hh - ((ey * C - dx * S) >> 10);
                const int x = cx - r + i, y = cy - r + j;
                // Both ends are checked. For D the square runs to x 65, so columns 64 and 65 fall
                // outside the view and are dropped.
                if (u < 0 || u >= w || v < 0 || v >= h || !In(x, y)) continue;
                const uint32_t p = s.At(id, u, v);
                // D's masked-out pixel (0, 0) has alpha 0 and so leaves the destination as it is.
                if ((p >> 24) != 0) At(x, y) = p;
            }
    }
    std::vector<uint32_t> px;
};

class SceneTest : public ::testing::Test {
protected:
    // The target is built in the initializer so its DC exists when SetUp attaches the screen.
    SceneTest() : target(kW, kH) {}
    void SetUp() override {
        // The renderer belongs to the core manager; entities made through core are added to this
        // same renderer.
        r = core.GetRenderer();
        r->SetImageLookup(store.Lookup());
        // A: colour-keyed, with a transparent 4 x 4 hole.
        store.Add(kPicA, 16, 12, IMAGE_COLOR_KEY, [](int x, int y) {
            // The 4 x 4 hole covers x 6 to 9 and y 4 to 7, and has alpha 0.
            if (x >= 6 && x < 10 && y >= 4 && y < 8) return 0x00FF00FFu;
            // x * 15 stays at or below 225 and y * 20 at or below 220, so no channel spills into
            // the next byte.
            return 0xFF000040u | (x * 15u) << 16 | (y * 20u) << 8;
        });
        // The products x * 12 and y * 25 also stay below 256 for a 20 x 10 picture.
        store.Add(kPicB, 20, 10, 0, [](int x, int y) { return 0xFF00C000u | (x * 12u) << 16 | y * 25u; });
        // C is plain opaque white, so any pixel it reaches is easy to spot.
        store.Add(kPicC, 20, 20, 0, [](int, int) { return 0xFFFFFFFFu; });
        store.Add(kPicD, 10, 6, 0, [](int x, int y) {
            if (x == 0 && y == 0) return 0u;  // one masked-out pixel
            return 0xFF800000u | (x * 20u) << 8 | y * 40u;
        });
        // The channels are (x + y) * 8, at most 112, so E is a grey ramp.
        store.Add(kPicE, 8, 8, 0,
                  [](int x, int y) { return 0xFF101010u * 0 + 0xFF000000u + (x + y) * 0x080808u; });
        r->AttachScreen(target.dc, kW, kH);
        r->SetFillColor(kFill);
    }
    void BuildScene() {
        // The arguments are layer, picture, centre x and y, width, height and z, then optional
        // angle, alpha and visible. A covers x -4 to 11 and y -3 to 8.
        a = MakeSprite(&core, 1, kPicA, 4, 3, 16, 12, 0);               // off the top-left corner
        // B covers x 4 to 23 and y 5 to 14. It sits in layer 2 above A's layer 1 and is drawn at
        // alpha 0.5.
        b = MakeSprite(&core, 2, kPicB, 14, 10, 20, 10, 5, 0, 0.5);     // half transparent, over A
        c = MakeSprite(&core, 2, kPicC, 30, 20, 20, 20, 9, 0, 1.0, 0);  // hidden
        d = MakeSprite(&core, 2, kPicD, 60, 30, 10, 6, 1, 90);          // turned, over the right edge
        // E spans rows 40 to 47, so it reaches the last row of the view.
        e = MakeSprite(&core, 3, kPicE, 30, 44, 8, 8, 0);               // over the bottom edge
        f = MakeSprite(&core, 1, kPicA, 200, 200, 16, 12, 0);           // wholly outside
    }
    // The order follows layers from low to high, then z from low to high within a layer. D (z 1)
    // comes before B (z 5) in layer 2, so B's blend covers whatever D left.
    Expected Draw(int ax, int ay) {
        Expected x;
        x.Masked(store, kPicA, 16, 12, ax, ay);
        x.MaskedTurned(store, kPicD, 10, 6, 60, 30, 90);
        x.MaskedPartial(store, kPicB, 20, 10, 14, 10, 0.5);
        x.Masked(store, kPicE, 8, 8, 30, 44);
        return x;
    }
    // The work buffer is compared in full 32 bits, alpha included.
    void ExpectWork(const Expected& x) {
        const PixelBuffer& w = r->GetWorkBuffer();
        ASSERT_EQ(w.width, kW);
        ASSERT_EQ(w.height, kH);
        int bad = 0;
        for (int y = 0; y < kH; ++y)
            for (int i = 0; i < kW; ++i) {
                const uint32_t got = w.Pixels32()[y * kW + i];
                const uint32_t want = x.px[y * kW + i];
                // Only the first five mismatches are reported, but bad keeps counting every one
                // for the final check.
                if (got != want && bad++ < 5)
                    ADD_FAILURE() << "work (" << i << "," << y << ") " << std::hex << got << " != " << want;
            }
        EXPECT_EQ(bad, 0);
    }
    void ExpectTarget(const Expected& x) {
        int bad = 0;
        for (int y = 0; y < kH; ++y)
            for (int i = 0; i < kW; ++i) {
                const uint32_t got = target.Pixel(i, y);
                // The target read drops the top byte, so the expected alpha is masked off too.
                const uint32_t want = x.px[y * kW + i] & 0xFFFFFF;
                if (got != want && bad++ < 5)
                    ADD_FAILURE() << "target (" << i << "," << y << ") " << std::hex << got << " != " << want;
            }
        EXPECT_EQ(bad, 0);
    }
    CoreManager core;
    SceneRenderer* r = nullptr;
    PictureStore store;
    DibTarget target;
    // These are set only by BuildScene; tests that never call it leave them null.
    Entity *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
};

TEST_F(SceneTest, GoldenPixelsOfASmallScene) {
    BuildScene();
    // Culling is already known before any frame is drawn, because f lies wholly outside the view.
    EXPECT_FALSE(f->IsCulledVisible());
    EXPECT_TRUE(a->IsCulledVisible());
    // RenderFrame returns 0 when it drew and -1 when nothing needed drawing.
    ASSERT_EQ(r->RenderFrame(100, target.dc), 0);
    EXPECT_EQ(r->GetFrameTime(), 100u);
    EXPECT_EQ(r->GetDrawnItemCount(), 4u);  // A, D, B, E: hidden and culled items are not drawn
    Expected x = Draw(4, 3);
    ExpectWork(x);
    ExpectTarget(x);
}

TEST_F(SceneTest, MovedSpriteRedrawsOnlyOldAndNewRectangles) {
    BuildScene();
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    ExpectTarget(Draw(4, 3));
    // Everything outside the frame's dirty rectangles must stay as it is.
    const uint32_t sentinel = 0x00123456;
    target.Fill32(sentinel);
    a->MoveTo(9, 5);
    // The move takes effect in the renderer only through Commit, which marks the areas to redraw.
    a->Commit();
    ASSERT_EQ(r->RenderFrame(30, target.dc), 0);

    // A's half size is 8 x 6. The rectangles keep their unclipped coordinates, so before is {-4,
    // -3, 12, 9}, with the right and bottom edges exclusive.
    const RECT before = {4 - 8, 3 - 6, 4 + 8, 3 + 6}, after = {9 - 8, 5 - 6, 9 + 8, 5 + 6};
    const std::vector<RECT>& rects = r->GetDirtyRects();
    ASSERT_EQ(rects.size(), 2u);
    // The old area comes first and the new area second.
    EXPECT_TRUE(EqualRect(&rects[0], &before));
    EXPECT_TRUE(EqualRect(&rects[1], &after));
    EXPECT_EQ(r->GetDrawnItemCount(), 2u);  // A and B, which it overlaps

    // Inside the dirty rectangles the frame equals a full redraw of the moved
    // scene; outside them the target is untouched.
    Expected moved = Draw(9, 5);
    const uint32_t* work = r->GetWorkBuffer().Pixels32();
    int bad = 0;
    for (int y = 0; y < kH; ++y)
        for (int i = 0; i < kW; ++i) {
            POINT p = {i, y};
            // PtInRect leaves out the right and bottom edges, which matches the exclusive
            // rectangles.
            const bool dirty = PtInRect(&before, p) || PtInRect(&after, p);
            const uint32_t want = dirty ? moved.px[y * kW + i] & 0xFFFFFF : sentinel;
            if (target.Pixel(i, y) != want && bad++ < 5) ADD_FAILURE() << "target " << i << "," << y;
            if (dirty && work[y * kW + i] != moved.px[y * kW + i] && bad++ < 5)
                ADD_FAILURE() << "work " << i << "," << y;
        }
    EXPECT_EQ(bad, 0);
}

TEST_F(SceneTest, FramesOfMovesEqualAFullRedraw) {
    BuildScene();
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    // The last point (-7, 50) leaves A with only column 0 of rows 44 to 47 inside the view.
    const POINT path[] = {{9, 5}, {20, 12}, {21, 30}, {40, 30}, {-7, 50}};
    for (const POINT& p : path) {
        a->MoveTo(p.x, p.y);
        a->Commit();
        ASSERT_EQ(r->RenderFrame(30, target.dc), 0);
        // Each frame builds on what earlier frames left behind, so a single wrong dirty rectangle
        // would show up as stale pixels against the fresh full drawing.
        ExpectTarget(Draw(p.x, p.y));
    }
}

TEST_F(SceneTest, UnchangedSceneDrawsNothing) {
    BuildScene();
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    // With the flag cleared and nothing marked, the next frame draws nothing and leaves the flag
    // at 0.
    r->SetRedrawFlag(0);
    target.Fill32(0x00ABCDEF);
    EXPECT_EQ(r->RenderFrame(30, target.dc), -1);
    EXPECT_EQ(r->GetRedrawFlag(), 0);
    EXPECT_EQ(target.Pixel(10, 10), 0x00ABCDEFu);
    // Committing an entity that did not change marks its area again; a
    // hidden entity's commit marks nothing.
    c->Commit();
    // C is hidden, so its commit leaves no dirty area and the frame again returns -1.
    EXPECT_EQ(r->RenderFrame(60, target.dc), -1);
    a->Commit();
    EXPECT_EQ(r->RenderFrame(90, target.dc), 0);
    // A frame that draws sets the redraw flag back to 1.
    EXPECT_EQ(r->GetRedrawFlag(), 1);
}

TEST_F(SceneTest, ShowingAndHidingRedrawsTheArea) {
    BuildScene();
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    c->Show();
    c->Commit();
    ASSERT_EQ(r->RenderFrame(30, target.dc), 0);
    // (30, 20) is C's centre. No later item in the draw order covers it, so it shows white.
    EXPECT_EQ(target.Pixel(30, 20), 0xFFFFFFu);
    c->Hide();
    c->Commit();
    ASSERT_EQ(r->RenderFrame(60, target.dc), 0);
    // Once C is hidden again, its area is redrawn back to the original scene.
    ExpectTarget(Draw(4, 3));
}

TEST_F(SceneTest, PlacementsFarOutOrOfNoSizeDrawNothing) {
    struct Case {
        int x, y, w, h;
        double angle;
    } cases[] = {
        {INT_MAX / 2, 10, 10, 10, 0}, {-INT_MAX / 2, -INT_MAX / 2, 10, 10, 30},
        {10, 10, 0, 10, 0},           {10, 10, -8, -8, 0},
        {10, 10, -8, 6, 45},          {-40, -40, 30, 30, 0},
        {kW + 15, 20, 30, 30, 0},     {20, kH + 100, 30, 30, 10},
    };
    // Every case uses the white picture C, so any stray pixel would break the comparison with the
    // plain fill.
    for (const Case& k : cases) MakeSprite(&core, 2, kPicC, k.x, k.y, k.w, k.h, 1, k.angle);
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    ExpectWork(Expected());
    ExpectTarget(Expected());
}

TEST_F(SceneTest, OversizeSpritesAreClippedOnAllSides) {
    // One picture scaled to cover the view and beyond on every side.
    store.Add(9, 4, 4, 0, [](int, int) { return 0xFF336699u; });
    // The entity is 104 x 78, centred on the view, so it passes every edge.
    Entity* big = MakeSprite(&core, 2, 9, kW / 2, kH / 2, kW + 40, kH + 30, 1);
    auto* data = static_cast<SinglePictureData*>(big->GetKindBlock()->data);
    data->width = 4;  // the whole 4 x 4 picture, scaled to the entity's size
    data->height = 4;
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    Expected x;
    // The picture is one flat colour, so the check does not depend on which source pixel the
    // scaler picks.
    for (uint32_t& p : x.px) p = 0xFF336699u;
    ExpectWork(x);
}

TEST_F(SceneTest, InvalidateRectUsesCentreAndSize) {
    r->RenderFrame(0, target.dc);
    r->InvalidateRect(0, 0, 5, 5);
    ASSERT_EQ(r->RenderFrame(30, target.dc), 0);
    ASSERT_EQ(r->GetDirtyRects().size(), 1u);
    // A 5 x 5 request at (0, 0) yields {-1, -1, 4, 4}. The size is kept and the rectangle is not
    // clipped to the view.
    const RECT want = {-1, -1, 4, 4};
    EXPECT_TRUE(EqualRect(&r->GetDirtyRects()[0], &want));
    r->InvalidateRect(0, 0, kW, kH);
    ASSERT_EQ(r->RenderFrame(60, target.dc), 0);
    const RECT all = {0, 0, kW, kH};
    // A request of the whole view's size at (0, 0) gives exactly the view rectangle.
    EXPECT_TRUE(EqualRect(&r->GetDirtyRects()[0], &all));
}

TEST_F(SceneTest, FillModeDefaultsToOpaqueBlack) {
    SceneRenderer fresh;
    fresh.AttachScreen(target.dc, 8, 8);
    // The fresh renderer has no items, so the frame draws only because everything is marked.
    fresh.InvalidateAll();
    ASSERT_EQ(fresh.RenderFrame(0, target.dc), -1 + 1);
    // No fill colour was set, so the fill is opaque black.
    EXPECT_EQ(fresh.GetWorkBuffer().Pixels32()[0], 0xFF000000u);
}

TEST_F(SceneTest, FullRedrawDrawsEveryFrame) {
    BuildScene();
    r->SetFullRedraw(1);
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    ExpectTarget(Draw(4, 3));
    // The target is cleared, so the second frame must paint everything again without any new
    // commit.
    target.Fill32(0);
    ASSERT_EQ(r->RenderFrame(30, target.dc), 0);  // the dirty marks stay
    EXPECT_EQ(r->GetDrawnItemCount(), 4u);
    ExpectTarget(Draw(4, 3));
}

TEST_F(SceneTest, BackgroundPictureIsPredrawnAndCut) {
    // The channels are x (below 80), y (below 60) and 7, so each source pixel can be told apart.
    store.Add(20, 80, 60, 0, [](int x, int y) { return 0xFF000000u | x << 16 | y << 8 | 7; });
    EXPECT_EQ(r->SetBackgroundImage(20, 81, 0, 64, 48, 1), 0);  // starts beyond the picture
    EXPECT_EQ(r->GetBackgroundMode(), 4);
    EXPECT_EQ(r->GetTileCount(), 0);
    EXPECT_EQ(r->SetBackgroundImage(20, 30, 20, 64, 48, 1), kRenderSuccess);
    EXPECT_EQ(r->GetBackgroundMode(), 2);
    EXPECT_EQ(r->GetTile(0).width, 50);   // cut to 80 - 30
    EXPECT_EQ(r->GetTile(0).height, 40);  // cut to 60 - 20
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    // The 50 x 40 rectangle is scaled to the 64 x 48 view: nearest neighbour, 10-bit steps.
    const int sx = (50 << 10) / 64, sy = (40 << 10) / 48;
    for (int y : {0, 17, 47})
        for (int x : {0, 33, 63}) {
            // The min keeps the sample inside the cut 50 x 40 rectangle.
            const int u = std::min((x * sx) >> 10, 49), v = std::min((y * sy) >> 10, 39);
            EXPECT_EQ(target.Pixel(x, y), (store.At(20, 30 + u, 20 + v) & 0xFFFFFF)) << x << "," << y;
        }
    // The world now equals the view: nothing scrolls.
    r->ScrollBy(50, 0);
    Viewport v;
    r->GetViewport(&v);
    EXPECT_EQ(v.centreX, kW / 2);
    EXPECT_EQ(v.centreY, kH / 2);
}

TEST_F(SceneTest, ScrollClampsToTheWorld) {
    r->SetWorldSize(200, 100);
    // The centre is clamped so the view stays inside the world: x to 200 - 32 = 168, and y to the
    // half height of 24.
    r->ScrollTo(1000, -50, 1);
    Viewport v;
    r->GetViewport(&v);
    EXPECT_EQ(v.centreX, 200 - kW / 2);
    EXPECT_EQ(v.centreY, kH / 2);
    r->SetWorldSize(40, 100);  // narrower than the view
    r->ScrollTo(100, 30, 1);
    r->GetViewport(&v);
    EXPECT_EQ(v.centreX, kW / 2);
    // Layers 3 and 4 stay fixed to the screen.
    POINT p;
    r->SetWorldSize(200, 100);
    r->ScrollTo(100, 24, 1);
    r->ToLayerPoint(&p, 1, 0, 0);
    // In a scrolling layer, a screen point maps to the layer by adding the view's left edge. With
    // the centre at 100 that edge is 100 - 32 = 68.
    EXPECT_EQ(p.x, 100 - kW / 2);
    r->ToLayerPoint(&p, 3, 0, 0);
    EXPECT_EQ(p.x, 0);
}

TEST_F(SceneTest, HitTestAsksTopLayersFirst) {
    // low is in layer 1 with z 50, and top is in layer 4 with z 1. The layer decides the order
    // before z does.
    Entity* low = MakeSprite(&core, 1, kPicC, 20, 20, 20, 20, 50);
    Entity* top = MakeSprite(&core, 4, kPicC, 22, 20, 20, 20, 1);
    Entity* floor = MakeSprite(&core, 0, kPicC, 40, 20, 20, 20, 5);
    low->SetClickable(1);
    top->SetClickable(1);
    floor->SetClickable(1);
    EXPECT_EQ(r->HitTest(20, 20), top->GetId());
    top->SetClickable(0);
    EXPECT_EQ(r->HitTest(20, 20), low->GetId());
    // floor covers x 30 to 49, while low and top end at x 29 and 31.
    EXPECT_EQ(r->HitTest(45, 20), 0);  // layer 0 is never asked
}

TEST_F(SceneTest, LayerZeroIsNeverDrawn) {
    MakeSprite(&core, 0, kPicC, 20, 20, 20, 20, 1);
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);
    EXPECT_EQ(r->GetDrawnItemCount(), 0u);
    ExpectTarget(Expected());
}

}  // namespace

namespace {

using render_test::DibTarget;
using render_test::PictureStore;

TEST(SceneBackground, ReadBackKeepsWhatTheTargetShows) {
    DibTarget target(16, 8);
    // The target is filled directly through its stride before the renderer is attached.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.bits_ptr) + y * target.stride)[x] =
                0xFF000000u | x << 16 | y << 8 | 0x55;
    SceneRenderer r;
    r.AttachScreen(target.dc, 16, 8);
    r.SetBackgroundMode(kBackgroundReadBack);
    r.InvalidateAll();
    ASSERT_EQ(r.RenderFrame(0, target.dc), 0);
    const uint32_t* work = r.GetWorkBuffer().Pixels32();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(work[y * 16 + x] & 0xFFFFFF, static_cast<uint32_t>(x << 16 | y << 8 | 0x55));
}

TEST(SceneBackground, TileGridCellsWithoutPictureStayClear) {
    DibTarget target(40, 20);
    PictureStore store;
    store.Add(5, 16, 16, 0, [](int x, int y) { return 0xFF000000u | x << 16 | y << 8 | 1; });
    SceneRenderer r;
    r.SetImageLookup(store.Lookup());
    r.AttachScreen(target.dc, 40, 20);
    ASSERT_EQ(r.SetBackgroundImage(5, 0, 0, 16, 16, 0), kRenderSuccess);
    // The grid has one tile, so only cell (0, 0), 16 x 16, has a picture.
    r.SetBackgroundMode(3);  // the grid: one tile, so only cell (0, 0) has a picture
    r.InvalidateAll();
    ASSERT_EQ(r.RenderFrame(0, target.dc), 0);
    const uint32_t* work = r.GetWorkBuffer().Pixels32();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Cells without a picture stay 0, alpha included, rather than taking a fill colour.
            const uint32_t want = x < 16 && y < 16 ? store.At(5, x, y) : 0;
            EXPECT_EQ(work[y * 40 + x], want) << x << "," << y;
        }
}

TEST(SceneBackground, ScreenAttachedWithoutTargetGetsItsBitmapAtTheFirstFrame) {
    DibTarget target(8, 4);
    SceneRenderer r;
    // The screen is attached with a null DC and only a size; the target DC is passed first to
    // RenderFrame.
    r.AttachScreen(nullptr, 8, 4);
    r.SetFillColor(RGB(1, 2, 3));
    ASSERT_EQ(r.RenderFrame(0, target.dc), 0);
    // The 32-bit target stores RGB(1, 2, 3) as 0x010203.
    EXPECT_EQ(target.Pixel(5, 2), 0x010203u);
}

}  // namespace

namespace {

TEST_F(SceneTest, MirrorAndPlaneItems) {
    Entity* src = MakeSprite(&core, 1, kPicA, 10, 8, 16, 12, 0);
    // The mirror draws A's picture at its own place.
    Entity* mirror = core.CreateEntity(ENTITY_MIRROR, "", 40, 30, 16, 12, 0, 0, 1, 1.0);
    // The block is zeroed, then points at A's item in layer 1 as the picture to repeat.
    auto* md = new uint8_t[sizeof(MirrorData)]();
    reinterpret_cast<MirrorData*>(md)->sourceItem = static_cast<int>(src->GetItem());
    reinterpret_cast<MirrorData*>(md)->sourceLayer = 1;
    mirror->SetKindBlock(
        new EntityKindBlock{ENTITY_MIRROR, 0, static_cast<int>(sizeof(MirrorData)), 16, 12, md, 0});
    mirror->AddToLayer(r, 2);
    // A 4 x 4 plane with per-pixel alpha (pixels not owned by the surface):
    // one clear pixel, one half pixel.
    static uint32_t surface[16];
    for (int i = 0; i < 16; ++i) surface[i] = 0xFF204080u;
    surface[0] = 0x00FFFFFF;
    // Alpha 0x80 is 128, which gives a half blend below.
    surface[5] = 0x80FF0000;
    auto* head = new uint8_t[sizeof(PlaneSurfaceHead)]();
    auto* s = reinterpret_cast<PlaneSurfaceHead*>(head);
    s->width = 4;
    s->height = 4;
    s->pixels = surface;
    s->colorKey = 0xff00ff;
    s->drawBackColor = 0xff00ff;
    // With a half size of 2, the 4 x 4 plane at (50, 10) covers x 48 to 51 and y 8 to 11.
    Entity* plane = core.CreateEntity(ENTITY_PLANE, "", 50, 10, 4, 4, 0, 0, 1, 1.0);
    plane->SetKindBlock(
        new EntityKindBlock{ENTITY_PLANE, 0, static_cast<int>(sizeof(PlaneSurfaceHead)), 4, 4, head, 0});
    plane->AddToLayer(r, 3);
    ASSERT_EQ(r->RenderFrame(0, target.dc), 0);

    Expected x;
    x.Masked(store, kPicA, 16, 12, 10, 8);
    // The mirror draws A's picture centred on its own place, (40, 30).
    x.Masked(store, kPicA, 16, 12, 40, 30);
    // Per-pixel alpha onto an opaque pixel: (s.c x s.a + d.c x (255 - s.a)) >> 8.
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) {
            // The full alpha byte is used. Pixel 5 over the fill gives red (255 x 128 + 10 x 127)
            // >> 8 = 132. Opaque pixels also lose a step: 0x20 x 255 >> 8 = 31.
            const uint32_t p = surface[v * 4 + u], sa = p >> 24;
            if (sa == 0) continue;
            uint32_t& d = x.At(48 + u, 8 + v);
            uint32_t out = 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8)
                out |= ((((p >> sh) & 0xFF) * sa + ((d >> sh) & 0xFF) * (255 - sa)) >> 8) << sh;
            d = out;
        }
    ExpectWork(x);
}

}  // namespace
