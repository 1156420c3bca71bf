// The engine's message box, floating text and debug console: the box's
// buttons and result command, the floating text rising and ending, the
// console's exact commands and switches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/builtin_commands.h"
#include "engine/ui/engine_message_box.h"
#include "engine/entities/plane_entity.h"
#include "tests/engine/button_test_fixture.h"

namespace {

// Two distinct result codes: the cancel test expects scene.events to hold exactly kCancelCode
// after clicking the right button, which only proves the right code was sent if the two differ.
constexpr int kOkCode = 1201;
constexpr int kCancelCode = 1202;

// Two helpers on top of ButtonTest: Click drives the mouse controller through a full click, and
// Buttons lists a box's linked children.
class MessageBoxTest : public ButtonTest {
protected:
    // The press and release carry zero coordinates, so the hit test uses the cursor left by the
    // move; without the move first, the click would land wherever the cursor last rested.
    void Click(int x, int y) {
        mouse->OnMouseMove(x, y, 0);
        mouse->OnLButtonDown(0, 0, 0);
        mouse->OnLButtonUp(0, 0, 0);
    }
    // Children come back in link order; for a two-button box the x checks below show index 0 is
    // the left button and index 1 the right.
    std::vector<Entity*> Buttons(Entity* plane) {
        std::vector<Entity*> out;
        for (uint32_t i = 0; i < plane->GetLinkCount(); ++i) out.push_back(plane->GetChild(i));
        return out;
    }
};

TEST_F(MessageBoxTest, OkCancelBoxStaysUntilAButtonSendsItsCodeAndDeletesIt) {
    // All three counts are taken before the box exists and compared after the cancel click, so the
    // box, its buttons, their controls and their objects must all be deleted by that click.
    const size_t entities = core->GetEntityCount();
    const size_t controls = core->GetControlCount();
    const int objects = core->GetObjectCount();
    // Wide enough that the two buttons do not overlap.
    const uint32_t id =
        scene.ShowFloatText("请选择一个答案然后再继续", kMessageBoxButtons | kMessageBoxOkCancel, 2000,
                            kFloatTextCentre, kFloatTextCentre, 100, 80, kOkCode, kCancelCode, 0);
    Entity* plane = core->FindEntity(id);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetLayer(), kMessageBoxLayer);
    EXPECT_EQ(plane->GetX(), scene.GetViewWidth() / 2);
    EXPECT_GE(plane->GetZ(), 10000);
    EXPECT_LT(plane->GetZ(), 20000);
    const int line = scene.GetFontSize();
    const PlaneSurface* surface = PlaneEntity::Surface(plane);
    // The plane is one font line taller than its surface: with a surface 60 high and font size 12
    // it is 72 high.
    EXPECT_EQ(plane->GetHeight(), surface->head.height + line);
    // Below the text: the box's green (0xAARRGGBB).
    const int below = (surface->head.height - 2) * surface->head.width + 1;
    EXPECT_EQ(PlaneEntity::GetPixels(plane)[below] & 0xffffff, 0x69C03Fu);

    const std::vector<Entity*> buttons = Buttons(plane);
    ASSERT_EQ(buttons.size(), 2u);
    const int w = surface->head.width;
    // The buttons sit at one and two thirds of the surface width from the plane's left edge; width
    // 210 puts them at left + 70 and left + 140.
    EXPECT_EQ(buttons[0]->GetX(), plane->GetLeft() + w / 3);
    EXPECT_EQ(buttons[1]->GetX(), plane->GetLeft() + 2 * w / 3);
    for (Entity* b : buttons) {
        EXPECT_EQ(b->GetY(), plane->GetBottom() - line);
        EXPECT_EQ(b->GetWidth(), 3 * line);
        EXPECT_EQ(b->GetZ(), plane->GetZ() + 1);
        EXPECT_EQ(plane->GetLink(0)->flags & kMessageBoxButtonLinks, kMessageBoxButtonLinks);
    }
    Frame(40);  // faded in; the fade-out is paused
    ASSERT_NE(core->FindEntity(id), nullptr);
    EXPECT_NEAR(plane->GetAlpha(), 1.0, 1e-9);
    EXPECT_TRUE(buttons[1]->IsVisible());

    Click(buttons[1]->GetX(), buttons[1]->GetY());
    // The click only queues its command; the event list and the deletion are checked after Pump
    // has run it.
    Pump();
    EXPECT_EQ(scene.events, std::vector<int>{kCancelCode});
    EXPECT_EQ(core->FindEntity(id), nullptr);
    EXPECT_EQ(core->GetEntityCount(), entities);
    EXPECT_EQ(core->GetControlCount(), controls);
    EXPECT_EQ(core->GetObjectCount(), objects);
    // One more frame before the live count, so a command record released at frame end is counted
    // back in.
    Frame();
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(MessageBoxTest, BoxIsDraggedByTheMouse) {
    const uint32_t id = scene.ShowFloatText("拖", kMessageBoxButtons, 1000, 100, 100, 100, 80, kOkCode, 0, 0);
    Frame(12);
    Entity* plane = core->FindEntity(id);
    ASSERT_NE(plane, nullptr);
    const int x = plane->GetX(), y = plane->GetY();
    // Press two pixels inside the top-left corner, then move 10 right and 5 down; the plane and
    // its single button must shift by that same offset.
    mouse->OnMouseMove(plane->GetLeft() + 2, plane->GetTop() + 2, 0);
    mouse->OnLButtonDown(0, 0, 0);
    mouse->OnMouseMove(plane->GetLeft() + 12, plane->GetTop() + 7, 0);
    // Pumping between the drag move and the release delivers the drag step while the button is
    // still down.
    Pump();
    mouse->OnLButtonUp(0, 0, 0);
    Pump();
    EXPECT_EQ(plane->GetX(), x + 10);
    EXPECT_EQ(plane->GetY(), y + 5);
    EXPECT_EQ(Buttons(plane)[0]->GetX(), x + 10);  // the button follows
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(MessageBoxTest, FloatingTextRisesFadesByItsDurationStepAndEnds) {
    struct Case {
        int duration;
        double step;
    } cases[] = {{500, 0.1}, {2000, 0.05}, {20000, 0.01}};
    // Each case pairs a duration with the expected alpha drop per frame: longer durations fade
    // more slowly, from 0.1 at 500 down to 0.01 at 20000.
    for (const Case& k : cases) {
        const size_t entities = core->GetEntityCount();
        const uint32_t id = scene.ShowFloatText("飘", 0, k.duration, 50, 50, 100, 80, 0, 0, 0);
        Entity* plane = core->FindEntity(id);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->GetLinkCount(), 0u);
        double last = plane->GetAlpha();
        double peak = last;
        std::vector<double> falls;
        int frames = 0;
        // At most 400 frames; the loop ends as soon as the entity is gone, recording the highest
        // alpha reached and every decrease.
        while (core->FindEntity(id) && frames++ < 400) {
            Frame();
            if (!core->FindEntity(id)) break;
            const double a = plane->GetAlpha();
            // The 1e-9 margin keeps floating noise from counting as a fall.
            if (a < last - 1e-9) falls.push_back(last - a);
            peak = std::max(peak, a);
            last = a;
        }
        EXPECT_EQ(core->FindEntity(id), nullptr) << k.duration;
        EXPECT_NEAR(peak, 1.0, 1e-9) << k.duration;
        ASSERT_GT(falls.size(), 2u) << k.duration;
        EXPECT_NEAR(falls[1], k.step, 1e-6) << k.duration;
        EXPECT_EQ(core->GetEntityCount(), entities);
    }
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(MessageBoxTest, OkCancelFlagAloneGrowsTheBoxButShowsNoButton) {
    const uint32_t plain = scene.ShowFloatText("同", 0, 20000, 50, 50, 100, 80, 0, 0, 0);
    // Same text, one with only the OK-cancel flag; it is given the shorter duration yet must still
    // exist after 150 frames.
    const uint32_t grown = scene.ShowFloatText("同", kMessageBoxOkCancel, 1000, 150, 50, 100, 80, 0, 0, 0);
    Entity* a = core->FindEntity(plain);
    Entity* b = core->FindEntity(grown);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(PlaneEntity::Surface(b)->head.height,
              PlaneEntity::Surface(a)->head.height + 2 * scene.GetFontSize());
    EXPECT_EQ(b->GetLinkCount(), 0u);
    Frame(150);
    EXPECT_NE(core->FindEntity(grown), nullptr);
}

// 1100 ASCII bytes stop at 1023. A double-byte character starting at 1022 would need bytes 1022
// and 1023 and is dropped whole, giving 1022; starting at 1021 it fits in 1021 and 1022, giving
// 1023.
TEST(MessageBoxText, CutToItsBufferWithoutSplittingACharacter) {
    std::string ascii(1100, 'a');
    char out[kMessageBoxTextBytes];
    CopyMessageBoxText(out, ascii.c_str());
    EXPECT_EQ(std::strlen(out), 1023u);
    // A double-byte character at bytes 1022-1023 does not fit.
    std::string gbk(1022, 'a');
    gbk += "\xD6\xD0zz";
    CopyMessageBoxText(out, gbk.c_str());
    EXPECT_EQ(std::strlen(out), 1022u);
    gbk = std::string(1021, 'a') + "\xD6\xD0zz";
    CopyMessageBoxText(out, gbk.c_str());
    EXPECT_EQ(std::strlen(out), 1023u);
}

TEST_F(MessageBoxTest, ConsoleTakesOnlyItsExactCommands) {
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"/logon", 1},
        {"/showfps", 1},
        {"/show invalidatearea", 1},
        {"/invalidate fullscreen", 1},
        {"/log", 0},
        {"/LOGON", 0},
        {"/showfps ", 0},
        {"showfps", 0},
        {"", 0},
    };
    // Only exact matches return 1: a prefix, upper case, a trailing space, a missing slash or an
    // empty string all return 0, and the four accepted cases turn on the four switches read below.
    for (const Case& k : cases) EXPECT_EQ(scene.OnConsoleCommand(k.text), k.result) << k.text;
    EXPECT_EQ(scene.GetLogSwitch(), 1);
    EXPECT_EQ(scene.GetShowFrameTime(), 1);
    EXPECT_EQ(scene.GetShowDirtyRects(), 1);
    EXPECT_EQ(scene.GetRenderer()->GetFullRedraw(), 1);
    EXPECT_EQ(scene.OnConsoleCommand("/logoff"), 1);
    EXPECT_EQ(scene.OnConsoleCommand("/hidefps"), 1);
    EXPECT_EQ(scene.OnConsoleCommand("/hide invalidatearea"), 1);
    EXPECT_EQ(scene.OnConsoleCommand("/invalidate need"), 1);
    EXPECT_EQ(scene.GetLogSwitch(), 0);
    EXPECT_EQ(scene.GetShowFrameTime(), 0);
    EXPECT_EQ(scene.GetShowDirtyRects(), 0);
    EXPECT_EQ(scene.GetRenderer()->GetFullRedraw(), 0);

    const size_t entities = core->GetEntityCount();
    // Each of these two commands opens a box with one OK button, so the entity count rises by
    // four: two planes and two buttons.
    EXPECT_EQ(scene.OnConsoleCommand("/showsystem"), 1);
    EXPECT_EQ(scene.OnConsoleCommand("/showgameset"), 1);
    EXPECT_EQ(core->GetEntityCount(), entities + 4);  // two boxes with an OK button each
}

}  // namespace
