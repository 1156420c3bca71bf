// Advanced buttons driven through the mouse controller in a manual-tick
// host: states, alphas and the drawn frames; hidden redraws; sounds and the
// hot key; click commands in order; buttons deleted by their own click.
#include <cmath>
#include <cstring>
#include <string>

#include "tests/engine/button_test_fixture.h"

namespace {

// COLORREF red. The back buffer shows it in bits 16 to 23, which DrawnRed reads.
constexpr COLORREF kRed = 0x0000ff;
constexpr int kSoundId = 29001;  // a "sound" resource of the test program

// Set by CountPlaySound, and reset before each counted case.
int g_playCount = 0;
// Installed as the play-sound hook so sounds are counted instead of played.
BOOL CountPlaySound(const char*, HMODULE, DWORD) {
    ++g_playCount;
    return TRUE;
}

// GET_STATE copies the button's record into the caller's block and returns 0.
ButtonStateRecord ReadRecord(AdvancedButton* b) {
    ButtonStateRecord r = {};
    EngineCommand get{BUTTON_NOTIFY_GET_STATE, &r, 0};
    EXPECT_EQ(b->OnCommand(&get), 0);  // the caller keeps its block
    return r;
}

// r is a by-value copy, and the SET_STATE command points at that copy.
void WriteRecord(AdvancedButton* b, ButtonStateRecord r) {
    EngineCommand set{BUTTON_NOTIFY_SET_STATE, &r, 0};
    EXPECT_EQ(b->OnCommand(&set), 0);
}

class AdvancedButtonTest : public ButtonTest {
protected:
    // The move sets the pointer position, so press and release pass zeros.
    void Click(int x, int y) {
        mouse->OnMouseMove(x, y, 0);
        mouse->OnLButtonDown(0, 0, 0);
        mouse->OnLButtonUp(0, 0, 0);
    }
    // Red of the back buffer where the button lies, after a frame.
    int DrawnRed(int x, int y) {
        // Invalidating everything makes the frame redraw the button even when nothing changed.
        core->GetRenderer()->InvalidateAll();
        Frame();
        return static_cast<int>((host.BackBufferPixel(x, y) >> 16) & 0xff);
    }
};

struct Step {
    const char* what;
    double alpha;
    uint32_t state;
    int clicks;  // untargeted click commands the scene got so far
};

TEST_F(AdvancedButtonTest, StatesAlphasAndFramesThroughTheMouse) {
    AdvancedButton* b = Plain(new AdvancedButton, 700, 100, 100, 40, 20);
    EXPECT_DOUBLE_EQ(Alpha(b), 0.8);
    b->SetBackColour(kRed, 1);
    // Read at (5, 5), outside the button, as the colour under it.
    const int background = DrawnRed(5, 5);

    const Step steps[] = {
        // Made (0.8), then redrawn with the construction state 3: the hovered bit wins.
        {"made", 1.0, 0x3, 0},           {"enter", 1.0, 0x1, 0},          {"press", 0.3, 0x5, 0},
        {"release", 1.0, 0x2, 1},        {"leave", 0.8, 0x2, 1},          {"disable", 0.3, 0x6, 1},
        {"enter disabled", 0.3, 0x6, 1}, {"click disabled", 0.3, 0x6, 1}, {"leave", 0.3, 0x6, 1},
        {"enable", 0.8, 0x2, 1},
    };
    for (const Step& s : steps) {
        const std::string what = s.what;
        if (what == "enter" || what == "enter disabled") mouse->OnMouseMove(100, 100, 0);
        if (what == "press") mouse->OnLButtonDown(0, 0, 0);
        if (what == "release") mouse->OnLButtonUp(0, 0, 0);
        if (what == "leave") mouse->OnMouseMove(5, 5, 0);
        if (what == "disable") b->SetEnabled(0);
        if (what == "enable") b->SetEnabled(1);
        if (what == "click disabled") {
            mouse->OnLButtonDown(0, 0, 0);
            mouse->OnLButtonUp(0, 0, 0);
        }
        Pump();
        EXPECT_DOUBLE_EQ(Alpha(b), s.alpha) << what;
        EXPECT_EQ(Low(b), s.state) << what;
        // Only the enabled release adds a click. Clicks on the disabled button add none.
        EXPECT_EQ(static_cast<int>(scene.events.size()), s.clicks) << what;
        // The frame shows the plane's red over the background at that alpha.
        const int expected = static_cast<int>(std::lround(255 * s.alpha + background * (1 - s.alpha)));
        EXPECT_NEAR(DrawnRed(100, 100), expected, 3) << what;
    }
    EXPECT_EQ(scene.events, (std::vector<int>{700}));
    // Every command data block made during the test has been freed.
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

struct HiddenCase {
    bool clickSlot;
    bool enabled;
    double alpha;
};

// A button entered by a direct MOUSE_EVENT_ENTER command is hovered (0x1). After Hide and Redraw,
// the hovered bit gives way to idle. Alpha is 0.8 only when the click slot is kept and the control
// is enabled, and 0.3 otherwise.
TEST_F(AdvancedButtonTest, HiddenRedrawShowsWhetherItCanBeClicked) {
    const HiddenCase cases[] = {{true, true, 0.8}, {true, false, 0.3}, {false, true, 0.3}};
    for (const HiddenCase& c : cases) {
        AdvancedButton* b = Plain(new AdvancedButton, 700, 100, 100, 40, 20);
        EngineCommand enter{MOUSE_EVENT_ENTER, nullptr, 0};
        b->OnCommand(&enter);
        ASSERT_EQ(Low(b), 0x1u);
        b->Hide();
        Control* control = b->GetOwnControl();
        if (!c.clickSlot) control->SetEvent(MOUSE_EVENT_CLICK, 0, 0, nullptr);
        if (!c.enabled) control->SetEnabled(0);
        b->Redraw();
        EXPECT_DOUBLE_EQ(Alpha(b), c.alpha) << c.clickSlot << c.enabled;
        EXPECT_EQ(Low(b) & (BUTTON_HOVERED | BUTTON_IDLE), static_cast<uint32_t>(BUTTON_IDLE));
        b->Release();
    }
}

struct SoundCase {
    // Pointer to the one sound field set in the record, so each case tests one sound on its own.
    int ButtonStateRecord::*field;
    int playsAfter[4];  // after enter, press, release, leave
};

TEST_F(AdvancedButtonTest, EachStateSoundPlaysOnItsEvent) {
    SetPlaySoundHook(CountPlaySound);
    // Each sound plays exactly once, on its own event, and later events never replay it.
    const SoundCase cases[] = {
        {&ButtonStateRecord::enterSound, {1, 1, 1, 1}},
        {&ButtonStateRecord::pressSound, {0, 1, 1, 1}},
        {&ButtonStateRecord::leaveSound, {0, 0, 0, 1}},
    };
    for (const SoundCase& c : cases) {
        g_playCount = 0;
        AdvancedButton* b = Plain(new AdvancedButton, 700, 100, 100, 40, 20);
        ButtonStateRecord r = ReadRecord(b);
        r.*c.field = kSoundId;
        WriteRecord(b, r);
        mouse->OnMouseMove(100, 100, 0);
        EXPECT_EQ(g_playCount, c.playsAfter[0]);
        mouse->OnLButtonDown(0, 0, 0);
        EXPECT_EQ(g_playCount, c.playsAfter[1]);
        mouse->OnLButtonUp(0, 0, 0);
        EXPECT_EQ(g_playCount, c.playsAfter[2]);
        mouse->OnMouseMove(5, 5, 0);
        EXPECT_EQ(g_playCount, c.playsAfter[3]);
        b->Release();
    }
    SetPlaySoundHook(nullptr);
}

// 'J' is ignored. 'K' clicks once and plays the press sound. After that, a hidden button, a
// disabled one, and a hot key of 0 met with key 0 each add no click and no sound.
TEST_F(AdvancedButtonTest, HotKeyClicksOnlyAVisibleClickableButton) {
    SetPlaySoundHook(CountPlaySound);
    g_playCount = 0;
    AdvancedButton* b = Plain(new AdvancedButton, 700, 100, 100, 40, 20);
    b->SetFocus();  // key events reach the focus control's slot 22
    b->SetEvent(MOUSE_EVENT_KEY_DOWN, 0, nullptr);
    ButtonStateRecord r = ReadRecord(b);
    r.hotKey = 'K';
    r.pressSound = kSoundId;
    WriteRecord(b, r);

    mouse->OnKeyDown('J', 1, 0);
    mouse->OnKeyDown('K', 1, 0);
    Pump();
    EXPECT_EQ(scene.events, (std::vector<int>{700}));
    EXPECT_EQ(g_playCount, 1);

    b->Hide();
    mouse->OnKeyDown('K', 1, 0);
    b->Show();
    b->SetEnabled(0);
    mouse->OnKeyDown('K', 1, 0);
    b->SetEnabled(1);
    r = ReadRecord(b);
    r.hotKey = 0;
    WriteRecord(b, r);
    mouse->OnKeyDown(0, 1, 0);
    Pump();
    EXPECT_EQ(scene.events, (std::vector<int>{700}));
    EXPECT_EQ(g_playCount, 1);
    SetPlaySoundHook(nullptr);
}

// Scene-made buttons lose their controls at once when clicked, but their click commands arrive
// only on Pump, in click order. Object and entity counts go back to where they started.
TEST_F(AdvancedButtonTest, EngineButtonsFireInOrderAndGoWithTheirClick) {
    const int objects = core->GetObjectCount();
    const size_t entities = core->GetEntityCount();
    AdvancedButton* a = scene.CreateAdvancedButton(501, 0, 60, 60, 40, 20, 1);
    AdvancedButton* b = scene.CreateAdvancedButton(502, 0, 160, 60, 40, 20, 1);
    ASSERT_NE(a->GetPlane(), nullptr);
    EXPECT_EQ(a->GetRecord().style, BUTTON_STYLE_PICTURE);
    EXPECT_EQ(a->GetPlane()->GetLayer(), kButtonLayer);
    EXPECT_TRUE(a->GetPlane()->IsVisible());
    const int aControl = a->GetControlId();
    const int bControl = b->GetControlId();
    Frame();

    Click(60, 60);
    Click(160, 60);
    EXPECT_EQ(core->GetControl(aControl), nullptr);
    EXPECT_EQ(core->GetControl(bControl), nullptr);
    Pump();
    EXPECT_EQ(scene.events, (std::vector<int>{501, 502}));
    EXPECT_EQ(core->GetObjectCount(), objects);
    EXPECT_EQ(core->GetEntityCount(), entities);
    mouse->OnMouseMove(61, 61, 0);  // the hovered entity is gone
    mouse->OnTick(0);
    Frame();
    EXPECT_EQ(CommandDataLiveCount(), liveAtStart);
}

// Released from inside its own click command (delivered at once).
AdvancedButton* g_release = nullptr;
// Clearing g_release keeps a second delivery from releasing the same button again.
void ReleaseButton(RecordingOwner*, EngineCommand*) {
    if (g_release) g_release->Release();
    g_release = nullptr;
}

// One way a button can be destroyed by its own click, with the source of the command that does it.
struct DeleteCase {
    const char* what;
    bool oneShot;
    bool targetReleases;  // the click command's target releases the button
    bool deleteParent;
};

TEST_F(AdvancedButtonTest, ButtonDeletedFromItsOwnClickIsNotTouchedAgain) {
    const DeleteCase cases[] = {
        {"one-shot, queued command", true, false, false},
        {"one-shot, released by the command's target", true, true, false},
        {"plain, released by the command's target", false, true, false},
        {"one-shot deleting its parent", true, false, true},
    };
    // A registered owner with its own control that serves as a click-command target, whose handler
    // releases g_release.
    auto* recorder = new RecordingOwner(1);
    core->RegisterObject(recorder);
    Control* rc = core->NewControl();
    rc->SetOwner(recorder);
    recorder->SetOwnControlId(rc->GetId());
    recorder->onCommand = ReleaseButton;

    for (const DeleteCase& c : cases) {
        int destroyed = 0;
        AdvancedButton* b = nullptr;
        if (c.oneShot) {
            // Poisoned reports its destruction through destroyed. The test expects 1 right after
            // the click and still 1 after later input over the same spot.
            b = new Poisoned<OneShotButton>(&destroyed, BUTTON_STYLE_PICTURE);
            core->RegisterObject(b);
            b->SetCore(core);
            b->SetEngine(&scene);
            Control* control = core->NewControl();
            control->SetOwner(b);
            b->SetOwnControlId(control->GetId());
            b->OnRegister();
            // The command text is copied data, so CommandDataLiveCount must return to its start
            // once the button has gone.
            b->Init(0, 800, CopyCommandText("click data"), 100, 100, 40, 20, 1);
        } else {
            b = Plain(new Poisoned<AdvancedButton>(&destroyed), 800, 100, 100, 40, 20);
        }
        if (c.targetReleases) {
            ButtonStateRecord r = ReadRecord(b);
            // Points the click command at the recorder's control, so the recorder receives it and
            // releases the button.
            r.clickCommand.target = rc->GetId();
            WriteRecord(b, r);
            g_release = b;
        }
        Entity* parent = nullptr;
        if (c.deleteParent) {
            parent = core->CreateEntity(ENTITY_PLAIN, "", 100, 100, 200, 100, 0.0, 1, 1, 1.0);
            parent->AddToLayer(core->GetRenderer(), 2);
            // The plane is linked with LINK_DELETE and the button is told to delete its parent on
            // click, so the parent entity must be gone right after the click.
            core->LinkChild(parent, b->GetPlane(), LINK_DELETE);
            b->SetDeleteParentOnClick(1);
        }
        const uint32_t parentId = parent ? static_cast<uint32_t>(parent->GetId()) : 0;
        const int controlId = b->GetControlId();
        const uint32_t planeId = static_cast<uint32_t>(b->GetPlane()->GetId());
        Frame();
        // Cleared so that only this case's click is counted.
        recorder->codes.clear();
        scene.events.clear();

        Click(100, 100);
        EXPECT_EQ(destroyed, 1) << c.what;
        EXPECT_EQ(core->GetControl(controlId), nullptr) << c.what;
        EXPECT_EQ(core->FindEntity(planeId), nullptr) << c.what;
        if (parentId) {
            EXPECT_EQ(core->FindEntity(parentId), nullptr) << c.what;
        }
        Pump();
        // A targeted click reaches the recorder, and an untargeted one reaches the scene.
        if (c.targetReleases)
            EXPECT_EQ(recorder->codes, (std::vector<int>{800})) << c.what;
        else
            EXPECT_EQ(scene.events, (std::vector<int>{800})) << c.what;
        // Moving and ticking over where the button was checks that nothing reaches the destroyed
        // button. destroyed must stay at 1.
        mouse->OnMouseMove(101, 100, 0);
        mouse->OnTick(0);
        Frame();
        EXPECT_EQ(destroyed, 1) << c.what;
        EXPECT_EQ(CommandDataLiveCount(), liveAtStart) << c.what;
    }
}

}  // namespace
