// Planes on screen through the engine test host: fills, borders, text, the
// plane writers and the default font of the resource manager's text renderer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/entities/plane_entity.h"
#include "engine/text/text_renderer.h"
#include "tests/engine/engine_test_util.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

// Used as the plane fill in the text test and as the key argument of DrawPlane.
constexpr COLORREF kKey = 0xff00ff;
// Only this id makes the picture lookup installed by DrawPlaneCullsWhatLiesOutside return its
// image. Any other id gets nullptr.
constexpr int kPicture = 91;

// The blend of an opaque source channel over the destination: the plane's
// alpha 255 weighs (s x 255 + d x 0) >> 8.
uint32_t OpaqueOver(uint32_t rgb) {
    // Each channel is scaled by 255 / 256, rounding down. A full 0xff channel becomes 65025 >> 8 =
    // 0xfe, so opaque red reads back as 0xfe0000.
    const uint32_t r = (((rgb >> 16) & 0xff) * 255) >> 8, g = (((rgb >> 8) & 0xff) * 255) >> 8,
                   b = ((rgb & 0xff) * 255) >> 8;
    return r << 16 | g << 8 | b;
}

class PlaneRenderTest : public ::testing::Test {
protected:
    // One frame after entering the game gives the reference background at (5, 5). Later checks use
    // it to tell untouched pixels apart.
    void SetUp() override {
        services.tableView = &host;
        scene.GetCoreManager()->SetClock(&clock);
        ASSERT_TRUE(host.Attach(&scene));
        host.FirstUpdate();
        host.EnterGame();
        Frame();
        background = host.BackBufferPixel(5, 5);
    }
    void TearDown() override {
        // Removes the clock and the picture lookup, so no later test inherits this fixture's
        // objects.
        scene.GetCoreManager()->SetClock(nullptr);
        SetPictureLookup(nullptr, nullptr);
    }
    void Frame() {
        // 40 ms is more than the 30 ms frame interval, so every Frame() call draws.
        clock.Advance(40);
        host.Tick();
    }

    FakeAppServices services;
    LogCapture log;
    ManualClock clock{1000};
    EngineSystem scene;
    EngineTestHost host{320, 240};
    uint32_t background = 0;
};

// The engine's text renderer is the resource manager's: the default font and
// a font chosen through the engine are the ones the resource manager holds.
TEST_F(PlaneRenderTest, DefaultFontOfTheResourceManagersRenderer) {
    // The renderer is the resource manager's single instance, so font changes made here would
    // carry into other tests.
    RichTextRenderer* r = ResourceManager::GetInstance()->GetTextRenderer();
    ASSERT_EQ(scene.GetTextRenderer(), r);
    EXPECT_STREQ(r->Style().face, "宋体");
    EXPECT_EQ(r->Style().size, 20);
    EXPECT_EQ(r->Style().weight, 400);
    EXPECT_EQ(r->Style().wrap, 1);
    EXPECT_EQ(scene.GetFontSize(), 20);
    EXPECT_NE(r->GetFont(), nullptr);
    EXPECT_TRUE(r->HasBitmap());
    scene.SetFont(24, 700, "宋体");
    EXPECT_EQ(r->Style().size, 24);
    EXPECT_EQ(r->Style().weight, 700);
    // Puts back the 20-point, weight-400 font that later tests expect from the shared renderer.
    scene.SetFont(20, 400, "宋体");
}

TEST_F(PlaneRenderTest, FilledPlaneAndItsBorderOnScreen) {
    // The 0x0000ff COLORREF is red. Planes start hidden at z 1, so the next frame still shows
    // background at the centre.
    Entity* e = scene.CreatePlane(2, 100, 80, 40, 20, 0x0000ff, "panel");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(PlaneEntity::GetTextRenderer(e), scene.GetTextRenderer());
    EXPECT_EQ(e->IsVisible(), 0);
    EXPECT_EQ(e->GetZ(), 1);
    Frame();
    EXPECT_EQ(host.BackBufferPixel(100, 80), background);

    scene.ShowEntity(e, 1);
    Frame();
    // Centre (100, 80), 40 x 20: x 80-119, y 70-89.
    const uint32_t red = OpaqueOver(0xff0000);
    // Checks the plane's inside corners and one pixel past each of its edges.
    EXPECT_EQ(host.BackBufferPixel(80, 70), red);
    EXPECT_EQ(host.BackBufferPixel(119, 89), red);
    EXPECT_EQ(host.BackBufferPixel(79, 70), background);
    EXPECT_EQ(host.BackBufferPixel(120, 89), background);
    EXPECT_EQ(host.BackBufferPixel(100, 90), background);

    // The border takes only the outermost ring. The corners turn green while (81, 71), one pixel
    // in, stays red.
    PlaneEntity::DrawBorder(e, 0x00ff00);
    e->Commit();
    Frame();
    const uint32_t green = OpaqueOver(0x00ff00);
    EXPECT_EQ(host.BackBufferPixel(80, 70), green);
    EXPECT_EQ(host.BackBufferPixel(119, 89), green);
    EXPECT_EQ(host.BackBufferPixel(81, 71), red);
}

TEST_F(PlaneRenderTest, WrittenTextShowsInsideItsBox) {
    Entity* e = scene.CreatePlane(2, 160, 120, 100, 40, kKey, "");
    ASSERT_NE(e, nullptr);
    scene.ShowEntity(e, 1);
    // Saved because the colour belongs to the shared renderer and is restored at the end.
    const uint32_t oldColour = scene.GetTextRenderer()->Style().colour;
    scene.SetTextColour(0xffffff);
    // Top-left of the plane is (110, 100); the text at (10, 10) in it, size 20.
    EXPECT_EQ(scene.WritePlane(e->GetId(), 10, 10, "中<c=255>A", nullptr), kPlaneDrawn);
    e->Commit();
    Frame();
    int white = 0, red = 0, strays = 0;
    for (int y = 95; y < 145; ++y)
        for (int x = 105; x < 215; ++x) {
            const uint32_t p = host.BackBufferPixel(x, y);
            if (p == background) continue;
            // At size 20 the Han character fills x 120 to 139 from the text origin (120, 110). The
            // half-width 'A' takes the next 10 columns.
            const bool inHan = x >= 120 && x < 140 && y >= 110 && y < 130;
            const bool inA = x >= 140 && x < 150 && y >= 110 && y < 130;
            // White has both red and blue bits. The <c=255> tag gives red, which has no green or
            // blue.
            if (inHan && (p & 0xff0000) && (p & 0xff))
                ++white;
            else if (inA && (p & 0xff0000) && !(p & 0xffff))
                ++red;
            else
                ++strays;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(red, 5);
    // Any other changed pixel counts as a stray, including the rest of the plane. So the kKey fill
    // must leave the background showing.
    EXPECT_EQ(strays, 0);
    // The colour tag was never closed: the shared renderer keeps it.
    EXPECT_EQ(scene.GetTextRenderer()->Style().colour, 255u);
    scene.SetTextColour(oldColour);

    // An unknown plane id draws nothing and returns 0.
    EXPECT_EQ(scene.WritePlane(999, 0, 0, "x", nullptr), 0);
}

TEST_F(PlaneRenderTest, DrawPlaneCullsWhatLiesOutside) {
    // Static, so the capture-less lambda below can reach them and still convert to a plain
    // function pointer. They outlive the test as well.
    static uint32_t pixels[4] = {0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff00ff00u};
    static EngineImage image = {};
    image.width = 2;
    image.height = 2;
    image.frame_count = 1;
    image.pixels = reinterpret_cast<uint8_t*>(pixels);
    image.data_size = sizeof pixels;
    SetPictureLookup([](int id, void*) -> const EngineImage* { return id == kPicture ? &image : nullptr; },
                     nullptr);
    // The 10 x 10 plane is filled with the red COLORREF, which its pixels hold as 0xffff0000.
    Entity* e = scene.CreatePlane(2, 50, 50, 10, 10, 0x0000ff, "");
    ASSERT_NE(e, nullptr);
    uint32_t* p = PlaneEntity::GetPixels(e);
    // Snapshots all 10 * 10 plane pixels, to show the culled draw changes none of them.
    const std::vector<uint32_t> before(p, p + 100);
    // Centre (-2, 5), 2 x 2: right edge -1 < 0.
    EXPECT_EQ(scene.DrawPlane(e->GetId(), -2, 5, 0, 0, kPicture, 0, 0, 2, 2, 0, 0.0, 1.0, kKey, 0), 0);
    EXPECT_EQ(std::vector<uint32_t>(p, p + 100), before);
    // Top-left (4, 6) scaled to 4 x 2: x 4-7, y 6-7.
    EXPECT_EQ(scene.DrawPlaneAt(e->GetId(), 4, 6, 4, 2, kPicture, 0, 0, 2, 2, 0, 0.0, 1.0, kKey, 0),
              kPlaneDrawn);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool drawn = x >= 4 && x < 8 && y >= 6 && y < 8;
            ASSERT_EQ(p[y * 10 + x], drawn ? 0xff00ff00u : 0xffff0000u) << x << "," << y;
        }
    EXPECT_EQ(scene.DrawPlane(12345, 0, 0, 0, 0, kPicture, 0, 0, 2, 2, 0, 0.0, 1.0, kKey, 0), 0);
    // A missing target also writes one log line.
    EXPECT_EQ(log.Count("画平面错误,目标不存在!"), 1);
}

}  // namespace
