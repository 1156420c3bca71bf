// Mouse controller: hover, press, release, drag, double click, wheel, keys,
// in a real host so the renderer's hit test sees the entities.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "tests/engine/engine_test_util.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

// Event codes are receiver base + slot.
constexpr int kOwn = 1000;
// A recorded code minus its base gives the slot, so kA + 4 is slot 4 heard by A.
constexpr int kA = 2000;
constexpr int kB = 3000;
constexpr int kFocus = 4000;

// A real host and scene with a manual clock; a RecordingOwner is the target of every wired slot on
// the mouse's own control, on two 40 by 40 targets A and B, and on any focus control a test wires.
class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.tableView = &host;
        scene.GetCoreManager()->SetClock(&clock);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(host.Attach(&scene));
        host.FirstUpdate();
        host.EnterGame();
        core = scene.GetCoreManager();
        mouse = scene.GetMouseController();
        ASSERT_NE(mouse, nullptr);
        // The recorder is registered and given its own control; that control's id is the target
        // each Wire call aims events at.
        recorder = new RecordingOwner(1);
        core->RegisterObject(recorder);
        Control* rc = core->NewControl();
        rc->SetOwner(recorder);
        recorder->SetOwnControlId(rc->GetId());
        recorderId = rc->GetId();
        Wire(core->GetControl(mouse->GetControlId()), kOwn);
        a = MakeTarget(50, 50, kA);
        b = MakeTarget(150, 50, kB);
        Frame();
    }
    void TearDown() override { core->SetClock(nullptr); }

    // Wires slots 1 through 23 on a control, each to code base + slot aimed at the recorder,
    // leaving out any slot listed in skip.
    void Wire(Control* c, int base, std::vector<int> skip = {}) {
        for (int slot = 1; slot <= 23; ++slot) {
            bool skipped = false;
            for (int s : skip) skipped |= s == slot;
            if (!skipped) c->SetEvent(slot, base + slot, recorderId, nullptr);
        }
    }
    // A plain 40 by 40 entity on layer 2 with a control bound to it, made clickable and committed
    // so the renderer's hit test can find it.
    Entity* MakeTarget(int x, int y, int base) {
        Entity* e = core->CreateEntity(ENTITY_PLAIN, "", x, y, 40, 40, 0.0, 10, 1, 1.0);
        e->AddToLayer(core->GetRenderer(), 2);
        Control* c = core->CreateControl(e->GetId(), 0);
        Wire(c, base);
        core->BindControl(c, e, 0);
        e->SetClickable(1);
        e->Commit();
        return e;
    }
    // Advances the manual clock by 40 ms and ticks the host, so a frame is rendered and committed
    // entities become hittable.
    void Frame() {
        clock.Advance(40);
        host.Tick();
    }
    // Returns and clears the recorded codes, so each expectation sees only the events since the
    // previous Take.
    std::vector<int> Take() {
        std::vector<int> codes = recorder->codes;
        recorder->codes.clear();
        return codes;
    }
    // Calls the controller's tick directly, without advancing the clock or the host; the hover,
    // double-click and key-repeat counts below are measured in these ticks.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) mouse->OnTick(0);
    }

    FakeAppServices services;
    ManualClock clock{1000};
    EngineSystem scene;
    EngineTestHost host{320, 240};
    CoreManager* core = nullptr;
    MouseController* mouse = nullptr;
    RecordingOwner* recorder = nullptr;
    int recorderId = 0;
    Entity* a = nullptr;
    Entity* b = nullptr;
};

TEST_F(MouseTest, EnterMoveAndLeave) {
    mouse->OnMouseMove(5, 5, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1}));
    mouse->OnMouseMove(50, 50, 0);
    // The own control hears each move (slot 1) but not the enter; the target hears enter (slot 2)
    // before the move.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kA + 2, kA + 1}));
    EXPECT_EQ(mouse->GetState().hoveredId, a->GetId());
    mouse->OnMouseMove(52, 50, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kA + 1}));
    mouse->OnMouseMove(150, 50, 0);
    // Moving from A onto B: the own control also hears the leave (slot 3), A hears its leave
    // before B hears enter and move.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 3, kA + 3, kB + 2, kB + 1}));
}

TEST_F(MouseTest, PressedEntityWithADragSlotKeepsTheCursor) {
    mouse->OnMouseMove(50, 50, 0);
    Take();
    mouse->OnLButtonDown(0, 0, 0);
    // Press is slot 4. Because A has a drag slot (10) wired, it captures the cursor and later
    // moves go to it as drag steps instead of being hit-tested.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 4, kA + 4}));
    EXPECT_EQ(mouse->GetState().capturedId, a->GetId());
    mouse->OnMouseMove(150, 50, 0);  // A takes each drag step; no hit test
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 10, kA + 10}));
    mouse->OnMouseMove(151, 50, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 10, kA + 10}));
    EXPECT_EQ(mouse->GetState().dx, 1);
    mouse->OnLButtonUp(0, 0, 0);
    // Release is slot 5 followed by slot 8, on both controls, and the capture is cleared.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 5, kOwn + 8, kA + 5, kA + 8}));
    EXPECT_EQ(mouse->GetState().capturedId, 0);
}

// Press on A, release on B: the events in order.
TEST_F(MouseTest, PressOnOneReleaseOnAnother) {
    // Slot 10 is cleared on A, so A has no drag slot and does not keep the cursor while pressed.
    core->GetControl(a->GetControlId())->SetEvent(10, 0, 0, nullptr);
    mouse->OnMouseMove(50, 50, 0);
    mouse->OnLButtonDown(0, 0, 0);
    Take();
    mouse->OnMouseMove(150, 50, 0);
    // A is left (captured, so it hears it); B is hovered but gets nothing.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 10, kOwn + 3, kA + 3}));
    mouse->OnLButtonUp(0, 0, 0);
    // Releasing over B: A hears neither 5 nor 8; the own control hears them, then a move, and B
    // only hears its enter.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 5, kOwn + 8, kOwn + 1, kB + 2}));
}

TEST_F(MouseTest, ClickOnTheSameEntity) {
    mouse->OnMouseMove(50, 50, 0);
    mouse->OnLButtonDown(0, 0, 0);
    Take();
    mouse->OnLButtonUp(0, 0, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 5, kOwn + 8, kA + 5, kA + 8}));
}

// ticksBetween counts ticks from the first release to the second press; moveBetween adds a
// one-pixel move in that gap; second lists the events the second press must produce.
struct DoubleCase {
    int ticksBetween;
    bool moveBetween;
    std::vector<int> second;
};

// Three still ticks make the second press a double click (slot 9); six ticks, or any move in
// between, make it a plain press again.
TEST_F(MouseTest, DoubleClickTable) {
    const DoubleCase cases[] = {
        {3, false, {kOwn + 9, kA + 9}},
        {6, false, {kOwn + 4, kA + 4}},
        {3, true, {kOwn + 4, kA + 4}},
    };
    for (const DoubleCase& c : cases) {
        mouse->OnMouseMove(50, 50, 0);
        mouse->OnLButtonDown(0, 0, 0);
        mouse->OnLButtonUp(0, 0, 0);
        Ticks(c.ticksBetween);
        if (c.moveBetween) mouse->OnMouseMove(51, 50, 0);
        Take();
        mouse->OnLButtonDown(0, 0, 0);
        EXPECT_EQ(Take(), c.second) << c.ticksBetween << " " << c.moveBetween;
        mouse->OnLButtonUp(0, 0, 0);
        // Sixty ticks and a move off both targets bring the controller back to rest before the
        // next case.
        Ticks(60);
        mouse->OnMouseMove(5, 5, 0);
        Take();
    }
}

TEST_F(MouseTest, HoverAtTheSixteenthTickOnceThenHoverEnd) {
    mouse->OnMouseMove(50, 50, 0);
    Take();
    Ticks(15);
    EXPECT_TRUE(Take().empty());
    Ticks(1);
    // The hover (slot 12) fires on the sixteenth still tick and only once; twenty more ticks send
    // nothing.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 12, kA + 12}));
    Ticks(20);
    EXPECT_TRUE(Take().empty());
    mouse->OnMouseMove(51, 50, 0);
    // The first move after a hover sends its end (slot 13) to the own control only; A hears the
    // end only once it is left, after its leave.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 13, kA + 1}));
    mouse->OnMouseMove(150, 50, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 13, kOwn + 3, kA + 3, kA + 13, kB + 2, kB + 1}));
}

TEST_F(MouseTest, DeletedHoveredEntityCountsAsLeft) {
    mouse->OnMouseMove(50, 50, 0);
    Take();
    core->DeleteEntityById(a->GetId());
    Ticks(1);
    // Its control was only unbound, so it hears the leave too.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 3, kA + 3}));
    EXPECT_EQ(mouse->GetState().hoveredId, 0);
    Ticks(20);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MouseTest, KeyHeldFor700Ms) {
    Control* focus = core->NewControl();
    Wire(focus, kFocus);
    core->SetFocusControl(focus->GetId());
    mouse->OnKeyDown('A', 1, 0);
    // Key down is slot 22 to the own control and to the focus control.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 22, kFocus + 22}));
    Ticks(5);
    EXPECT_TRUE(Take().empty());
    Ticks(2);
    // No repeat through five ticks; by the seventh, two repeats (slot 21) have gone to both
    // controls and the held flag is set.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 21, kFocus + 21, kOwn + 21, kFocus + 21}));
    EXPECT_NE(mouse->GetState().keyFlags & kKeyHeldFlag, 0u);
    mouse->OnKeyUp('A', 1, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 23, kFocus + 23}));
    EXPECT_EQ(mouse->GetState().keyDown, 0);
}

TEST_F(MouseTest, WheelAndDisabledControls) {
    // A zero delta sends nothing; 120 sends slot 17 and the 16-bit value read as -120 sends slot
    // 18.
    mouse->OnMouseWheel(0, 0, 0, 0);
    EXPECT_TRUE(Take().empty());
    mouse->OnMouseWheel(0, 0, 120, 0);
    mouse->OnMouseWheel(0, 0, 0xff88, 0);  // -120 as 16 bits
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 17, kOwn + 18}));
    // With A's control disabled, only the own control hears move, press and release, and nothing
    // is queued for A.
    core->GetControl(a->GetControlId())->SetEnabled(0);
    mouse->OnMouseMove(50, 50, 0);
    mouse->OnLButtonDown(0, 0, 0);
    mouse->OnLButtonUp(0, 0, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kOwn + 4, kOwn + 5, kOwn + 8}));
    EXPECT_EQ(core->GetQueuedCommandCount(), 0);
}

TEST_F(MouseTest, StartsWithTheArrowCursor) {
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    // ApplyCursor returns 1 and sets the arrow even when another cursor is current.
    EXPECT_EQ(mouse->ApplyCursor(), 1);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

// The own control's binding is reset (its user data freed, its slots kept)
// and the resting cursor is tested again: an entity moved under it is entered.
TEST_F(MouseTest, ResetControlResetsTheBindingAndRetestsTheCursor) {
    mouse->OnMouseMove(50, 120, 0);  // below A
    Take();
    Control* own = core->GetControl(mouse->GetControlId());
    // The user data is flagged as owned by the binding, so the reset must free it and the live
    // count must return to this value.
    const long before = CommandDataLiveCount();
    own->SetBindingFlags(CONTROL_OWNS_USER_DATA);
    own->SetUserData(AllocCommandData(8));
    // A moved under the resting cursor and rendered: no event follows, since nothing hit-tests
    // until the controller is told.
    a->MoveTo(50, 120);
    a->Commit();
    Frame();
    EXPECT_TRUE(Take().empty());
    mouse->ResetControl();
    // The move that found nothing is still pending: A hears it after the enter.
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kA + 2, kA + 1}));
    EXPECT_EQ(mouse->GetState().hoveredId, a->GetId());
    EXPECT_EQ(CommandDataLiveCount(), before);
    EXPECT_EQ(own->GetBindingFlags(), 0u);
    mouse->OnMouseMove(52, 120, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kOwn + 1, kA + 1}));
    // Destroying the host takes every control with it, the reset's record included.
    host.Destroy();  // the reset record still goes with the engine
    EXPECT_EQ(core->GetControlCount(), 0u);
}

TEST_F(MouseTest, UnwiredSlotsCarryAFreedStateCopy) {
    long before = CommandDataLiveCount();
    mouse->OnMouseMove(50, 50, 0);
    mouse->OnLButtonDown(0, 0, 0);
    mouse->OnLButtonUp(0, 0, 0);
    ASSERT_NE(recorder->lastData, nullptr);
    // Every event carries a copy of the state; the live count back at its start shows each copy
    // was freed after the recorder returned.
    EXPECT_EQ(CommandDataLiveCount(), before);  // the recorder's result 1 frees each copy
}

}  // namespace
