// The engine system's built-in reactions driven through the mouse and the
// command pump: press feedback, the fired slot, dragging, the cursor
// refresh, edge scrolling, and that every command's data is freed once.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/builtin_commands.h"
#include "engine/render/render_layer.h"
#include "tests/engine/button_test_fixture.h"

namespace {

constexpr int kSlotCode = 777;   // what slot 25 sends (an untargeted scene code)
constexpr int kEnterCode = 600;  // what the enter slot sends

// Adds helpers that build a shown target with a bound control and the mouse-state blocks that the
// built-in commands take as data.
class BuiltinTest : public ButtonTest {
protected:
    // A shown 40 x 40 plane on layer 1 at (x, y) with a control that takes it.
    Control* Target(int x, int y) {
        Entity* e = scene.CreatePlane(1, x, y, 40, 40, RGB(10, 20, 30), "");
        EXPECT_NE(e, nullptr);
        scene.ShowEntity(e, 1);
        // The control is bound to the new plane's entity id, so commands naming the control act on
        // that plane.
        return scene.CreateControl(static_cast<uint32_t>(e->GetId()), CONTROL_BIND_BOTH);
    }
    Entity* EntityOf(Control* c) { return core->FindEntity(static_cast<uint32_t>(c->GetEntityId())); }
    // Each block made here is counted as live until the command pump frees it; the live-count
    // checks at the end of each test rely on that.
    void* State(int controlId, int x, int y, int dx, int dy) {
        MouseState s = {};
        s.controlId = controlId;
        s.x = x;
        s.y = y;
        s.dx = dx;
        s.dy = dy;
        return CopyCommandData(&s, sizeof s);
    }
};

TEST_F(BuiltinTest, PressFeedbackLooksAndFiredSlotThroughTheMouse) {
    Control* c = Target(100, 100);
    const int id = c->GetId();
    // Alpha is committed at 0.8 first, so the test can see feedback raise it to 1.0 and restore
    // 0.8 when feedback is switched off.
    EntityOf(c)->SetAlpha(0.8);
    EntityOf(c)->Commit();
    scene.EnableControlFeedback(c, 1);
    EXPECT_DOUBLE_EQ(EntityOf(c)->GetAlpha(), 1.0);
    c->SetEvent(kBuiltinFireSlot, kSlotCode, 0, nullptr);
    Frame();

    // Moving first puts the cursor over the plane, so the press lands on it; after one pump it
    // shows the pressed alpha 0.3.
    mouse->OnMouseMove(100, 100, 0);
    mouse->OnLButtonDown(0, 0, 0);
    Pump();
    EXPECT_DOUBLE_EQ(EntityOf(core->GetControl(id))->GetAlpha(), 0.3);
    mouse->OnLButtonUp(0, 0, 0);  // release (40) and click (43)
    Pump();
    // A second pump is needed before the scene's events hold the slot code.
    Pump();
    EXPECT_DOUBLE_EQ(EntityOf(core->GetControl(id))->GetAlpha(), 1.0);
    EXPECT_EQ(scene.events, std::vector<int>{kSlotCode});

    // Disabled, or with slot 25 empty, a click fires nothing.
    core->GetControl(id)->SetEnabled(0);
    // Posting the fire-slot command directly skips the mouse; the expectation below shows that
    // neither a disabled control nor a slot reset to 0 adds an event.
    core->PostCommand(BUILTIN_FIRE_SLOT, State(id, 100, 100, 0, 0));
    Pump();
    core->GetControl(id)->SetEnabled(1);
    core->GetControl(id)->SetEvent(kBuiltinFireSlot, 0, 0, nullptr);
    core->PostCommand(BUILTIN_FIRE_SLOT, State(id, 100, 100, 0, 0));
    Pump();
    EXPECT_EQ(scene.events, std::vector<int>{kSlotCode});

    scene.EnableControlFeedback(core->GetControl(id), 0);
    EXPECT_DOUBLE_EQ(EntityOf(core->GetControl(id))->GetAlpha(), 0.8);
    // Switching feedback off also clears the left-down slot that switching it on had set.
    EXPECT_EQ(core->GetControl(id)->GetEvent(MOUSE_EVENT_LDOWN), nullptr);
    Frame();
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(BuiltinTest, DragMovesTheEntityByEachStep) {
    Control* c = Target(100, 100);
    const int id = c->GetId();
    // The drag event is pointed into the built-in slot range, so each drag step moves the entity
    // by its own dx and dy.
    scene.SetControlEventOffset(c, MOUSE_EVENT_LDRAG, kBuiltinSlotBase);
    Frame();
    mouse->OnMouseMove(100, 100, 0);
    mouse->OnLButtonDown(0, 0, 0);
    // Steps of (+7, +3) and then (+3, -8) from (100, 100) add up to (110, 95), which the checks
    // below expect.
    mouse->OnMouseMove(107, 103, 0);
    Pump();
    mouse->OnMouseMove(110, 95, 0);
    Pump();
    mouse->OnLButtonUp(0, 0, 0);
    Pump();
    EXPECT_EQ(EntityOf(core->GetControl(id))->GetX(), 110);
    EXPECT_EQ(EntityOf(core->GetControl(id))->GetY(), 95);
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(BuiltinTest, CursorRefreshEntersAnEntityMovedUnderTheRestingCursor) {
    Control* c = Target(250, 200);
    const int id = c->GetId();
    c->SetEvent(MOUSE_EVENT_ENTER, kEnterCode, 0, nullptr);
    Frame();
    mouse->OnMouseMove(60, 60, 0);
    Entity* e = EntityOf(core->GetControl(id));
    e->MoveTo(60, 60);  // no refresh of its own
    e->Commit();
    Frame();
    Pump();
    // A frame and a pump after moving the entity under the resting cursor still give no enter
    // event.
    EXPECT_TRUE(scene.events.empty());
    // The refresh command makes the enter code reach the scene after two pumps.
    core->PostCommand(BUILTIN_REFRESH_MOUSE, nullptr);
    Pump();
    Pump();
    EXPECT_EQ(scene.events, std::vector<int>{kEnterCode});
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

TEST_F(BuiltinTest, EdgeScrollingScrollsTowardTheEdgeAndPutsTheCursorBack) {
    const int id = Target(100, 100)->GetId();
    scene.GetRenderer()->SetWorldSize(1000, 1000);
    // Centring at (500, 500) in a 1000 x 1000 world leaves room to scroll in every direction.
    scene.ScrollTo(500, 500);
    const int vw = scene.GetViewWidth(), vh = scene.GetViewHeight();
    const int s = scene.GetEdgeScrollStep();
    const POINT o = scene.GetWindowOrigin();
    // Each edge case puts the cursor 5 px inside one edge and expects the centre to move one step
    // toward that edge and the cursor to land 10 px inside it in screen terms. The middle case
    // expects no move, and its -1 cursor skips the cursor check.
    struct Case {
        int x, y;
        int dx, dy;
        POINT cursor;
    } cases[] = {
        {vw - 5, 50, s, 0, {o.x + vw - 10, o.y + 50}},
        {5, 60, -s, 0, {o.x + 10, o.y + 60}},
        {70, 5, 0, -s, {o.x + 70, o.y + 10}},
        {80, vh - 5, 0, s, {o.x + 80, o.y + vh - 10}},
        {vw / 2, vh / 2, 0, 0, {-1, -1}},
    };
    for (const Case& k : cases) {
        Viewport before = {}, after = {};
        scene.GetViewport(&before);
        // Parking the cursor at (0, 0) first means a matching position afterwards can only come
        // from the command itself.
        SetCursorPos(0, 0);
        core->PostCommand(BUILTIN_EDGE_SCROLL, State(id, k.x, k.y, 0, 0));
        Pump();
        scene.GetViewport(&after);
        EXPECT_EQ(after.centreX - before.centreX, k.dx) << k.x << "," << k.y;
        EXPECT_EQ(after.centreY - before.centreY, k.dy) << k.x << "," << k.y;
        POINT p = {};
        GetCursorPos(&p);
        if (k.cursor.x >= 0) {
            EXPECT_EQ(p.x, k.cursor.x);
            EXPECT_EQ(p.y, k.cursor.y);
        }
    }
    // Without its control nothing scrolls.
    Viewport before = {}, after = {};
    scene.GetViewport(&before);
    // id + 1000 names no control, so the command must leave the viewport alone.
    core->PostCommand(BUILTIN_EDGE_SCROLL, State(id + 1000, vw - 5, 50, 0, 0));
    Pump();
    scene.GetViewport(&after);
    EXPECT_EQ(after.centreX, before.centreX);
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

// Each command's data is freed exactly once: with its control present, with
// its control gone, and for every kind of code.
TEST_F(BuiltinTest, EveryCommandsDataIsFreedOnceAlsoWhenItsTargetIsGone) {
    // The code matching BUILTIN_SET_CURSOR gets a cursor-name text; every other code gets a mouse
    // state at (100, 100) moving by (1, 1).
    const int codes[] = {31, 35, 37, 38, 39, 40, 41, 43, 45, 50, 66, 68,
                         69, 81, 82, 83, 84, 85, 86, 87, 89, 92, 96};
    std::vector<int> chatIds;
    for (bool present : {true, false}) {
        Control* c = Target(100, 100);
        const int id = c->GetId();
        // The slot also gets an allocated block, so freeing it with the control is counted too.
        c->SetEvent(kBuiltinFireSlot, kSlotCode, 0, AllocCommandData(8));
        // In the second round the control is deleted before anything is posted, so every command
        // finds its target gone.
        if (!present) core->DeleteControl(id);
        for (int code : codes) {
            void* data =
                code == BUILTIN_SET_CURSOR ? CopyCommandText("IDC_ARROW") : State(id, 100, 100, 1, 1);
            core->PostCommand(code, data);
        }
        core->PostCommand(BUILTIN_FLOAT_TEXT, CopyCommandText("x"));
        chatIds.push_back(id);
        Pump();
        Pump();
        // A control that is still there is deleted so its slot block is freed before the count is
        // compared.
        if (Control* left = core->GetControl(id)) core->DeleteControl(left->GetId());
        EXPECT_EQ(CommandDataLiveCount(), liveAtStart) << "control present: " << present;
    }
    // Two lines come from each round, whether or not the control exists; the first shows the mouse
    // point and the second and fourth carry each round's control id.
    ASSERT_EQ(services.chatLines.size(), 4u);  // the print needs no control
    EXPECT_EQ(services.chatLines[0], "MousePoint:(100,100)\r\n");
    EXPECT_EQ(services.chatLines[1], "GetObject:" + std::to_string(chatIds[0]) + "\r\n");
    EXPECT_EQ(services.chatLines[3], "GetObject:" + std::to_string(chatIds[1]) + "\r\n");
}

// Objects named by pointer are acted on only while they live.
TEST_F(BuiltinTest, ObjectCommandsActOnLiveObjectsAndIgnoreGoneOnes) {
    Control* c = Target(100, 100);
    const int controlId = c->GetId();
    const uint32_t entityId = static_cast<uint32_t>(c->GetEntityId());
    Entity* entity = EntityOf(c);
    // The data is the entity pointer itself; deleting the entity also removes the control bound to
    // it.
    core->PostCommand(BUILTIN_DELETE_ENTITY, entity);
    Pump();
    EXPECT_EQ(core->FindEntity(entityId), nullptr);
    EXPECT_EQ(core->GetControl(controlId), nullptr);
    // Both commands name objects already gone, and the pump must skip them without touching them.
    core->PostCommand(BUILTIN_DELETE_ENTITY, entity);  // gone: ignored
    core->PostCommand(BUILTIN_DELETE_CONTROL, c);
    Pump();

    int destroyed = 0;
    // destroyed counts destructor runs, so a second release of the same pointer would show up as
    // 2.
    auto* owner = new RecordingOwner(1, &destroyed);
    core->RegisterObject(owner);
    owner->SetCore(core);
    core->PostCommand(BUILTIN_RELEASE_OBJECT, owner);
    Pump();
    EXPECT_EQ(destroyed, 1);
    core->PostCommand(BUILTIN_RELEASE_OBJECT, owner);  // gone: ignored
    Pump();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

}  // namespace
