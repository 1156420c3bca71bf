// A 碰 offered by another seat's discard and clicked on its lit button with
// the mouse, through the host window, at delays from the offer to the end of
// the claim window: every such click sends the claim, never the own draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/action_scene.h"
#include "tests/game/table_fixture.h"

namespace {

const int kClaimSeconds = 4;
const int kDiscardSeconds = 15;
const int kDiscarder = 1;  // the seat before the own (view 0): its discard is the own to draw after
const int kPengTile = 22;  // 五万; the own pair is 4 and 13
const int kOptionsPengPass = 0x1 | 0x20;
const size_t kDiscardBody = 88;
const size_t kDiscardTileAt = 84;
const size_t kDiscardOptionsAt = 24;  // one options word per chair
const uint32_t kFrameMs = 10;

class ClaimClickTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        if (IsSkipped()) return;
        scene.realButtons = true;
        app.requester = &requester;
        Enter();
        PutProfileInt(profile, kProfileStateWord, kStateRoundRunning);
        PutProfileInt(profile, kProfileClaimSeconds, kClaimSeconds);
        PutProfileInt(profile, kProfileDiscardSeconds, kDiscardSeconds);
        PutProfileInt(profile, kProfileCurrentChair, kDiscarder);
        host->StartClockTimer();
        scene.LayoutButtons();
        scene.DisableAllButtons();
        scene.ShowButtonBars(1);
        const int own[] = {4, 13, 5, 6, 30, 40, 50, 60};
        for (int place = 0; place < 22; ++place) {
            TileRecord* r = scene.GetTileRecord(kRecordStanding, kViewOwn, place);
            r->InUse = r->Standing = r->Locked = r->Raised = 0;
        }
        for (int i = 0; i < 8; ++i) {
            TileRecord* r = scene.GetTileRecord(kRecordStanding, kViewOwn, i + 1);
            r->Face = own[i];
            r->InUse = r->Standing = r->nFace = 1;
        }
        // The mouse rests on the table before the offer.
        Mouse(WM_MOUSEMOVE, 300, 300);
        Run(100);
    }
    void TearDown() override {
        app.requester = nullptr;
        TableTest::TearDown();
    }

    // The discard notification that offers the 碰; the view restarts its
    // clock timer with it.
    void Offer() {
        BodyBytes body(kDiscardBody);
        body.Int(4, kDiscarder).Int(kDiscardTileAt, kPengTile).Int(kDiscardOptionsAt, kOptionsPengPass);
        scene.OnDiscardNotify(body.bytes().data(), body.bytes().size());
        sinceTick_ = 0;
    }
    // Advances the manual clock frame by frame; the clock timer ticks each second.
    void RunWithClock(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kFrameMs) {
            Run(kFrameMs);
            sinceTick_ += kFrameMs;
            if (sinceTick_ >= 1000) {
                sinceTick_ = 0;
                scene.OnTimer(host->GetClockTimerId());
            }
        }
    }
    void Mouse(UINT message, int x, int y) {
        host->Send(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    // A click at the 碰 button's centre, the mouse moved there first.
    void ClickPeng(bool moveFirst) { ClickButton(kClaimPeng, moveFirst); }
    void ClickButton(int number, bool moveFirst) {
        Entity* button = EntityOf(scene.GetButtonControl(number));
        ASSERT_NE(nullptr, button) << number;
        if (moveFirst) Mouse(WM_MOUSEMOVE, button->GetX(), button->GetY());
        Mouse(WM_LBUTTONDOWN, button->GetX(), button->GetY());
        Mouse(WM_LBUTTONUP, button->GetX(), button->GetY());
    }
    bool Sent(int id) const {
        std::vector<int> ids = requester.Ids();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    RecordingRequester requester;
    uint32_t sinceTick_ = 0;
};

TEST_F(ClaimClickTest, AClickOnTheLitButtonInsideTheWindowClaims) {
    const uint32_t windowMs = kClaimSeconds * 1000;
    const uint32_t delays[] = {
        0, kFrameMs, 500, 990, 1000, 1010, windowMs / 2, windowMs - 1000, windowMs - 20, windowMs - kFrameMs};
    Entity* button = EntityOf(scene.GetButtonControl(kClaimPeng));
    ASSERT_NE(nullptr, button);
    // Where the mouse is before the offer: away (it moves onto the button to
    // click), resting on the button, or moved on the button while it was off.
    for (int before : {0, 1, 2, 3}) {
        for (uint32_t delay : delays) {
            requester.sent.clear();
            scene.DisableAllButtons();
            Mouse(WM_MOUSEMOVE, 300, 300);
            Run(100);
            if (before >= 1) Mouse(WM_MOUSEMOVE, button->GetX(), button->GetY());
            if (before >= 2) Run(700);
            if (before == 3) Mouse(WM_MOUSEMOVE, button->GetX() + 1, button->GetY());
            Offer();
            RunWithClock(delay);
            Control* peng = scene.GetButtonControl(kClaimPeng);
            ASSERT_NE(nullptr, peng);
            ASSERT_NE(nullptr, peng->GetEvent(kMouseSlotClick)) << delay << " ms: the button is lit";
            ClickPeng(before == 0);
            RunWithClock(kFrameMs * 3);
            EXPECT_TRUE(Sent(229025)) << "the 碰 after " << delay << " ms, mouse " << before;
            EXPECT_FALSE(Sent(229000)) << "a draw after " << delay << " ms, mouse " << before;
        }
    }
}

// Clicks taken together, before the next frame: the first claims and turns
// the buttons off, the ones queued behind it claim nothing again.
TEST_F(ClaimClickTest, ClicksQueuedBehindTheClaimClaimOnce) {
    for (int clicks : {2, 3}) {
        requester.sent.clear();
        scene.DisableAllButtons();
        Offer();
        RunWithClock(500);
        for (int i = 0; i < clicks; ++i) ClickPeng(i == 0);
        RunWithClock(kFrameMs * 3);
        std::vector<int> ids = requester.Ids();
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 229025)) << clicks << " clicks";
        EXPECT_FALSE(Sent(229000)) << clicks << " clicks";
    }
}

// Each claim button lit alone takes its click: the guard against queued
// clicks looks at the clicked button's own state, whatever the others' is.
TEST_F(ClaimClickTest, EachClaimButtonLitAloneTakesItsClick) {
    struct Case {
        int number;
        const char* action;
    };
    const Case cases[] = {
        {kClaimChi, "chi"}, {kClaimPeng, "peng"}, {kClaimKong, "gang"},
        {kClaimHu, "hu"},   {kClaimPass, "pass"},
    };
    for (const Case& c : cases) {
        scene.DisableAllButtons();
        scene.EnableButton(c.number, 1);
        Run(100);
        scene.actions.clear();
        ClickButton(c.number, true);
        RunWithClock(kFrameMs * 3);
        EXPECT_EQ(scene.actions, std::vector<std::string>{c.action}) << "button " << c.number;
    }
}

// The same path on the system's clock and the view's real timers: a click at
// once, and one just after the clock's first real tick.
TEST_F(ClaimClickTest, AClickOnTheRealClock) {
    scene.GetCoreManager()->SetClock(DefaultClock());
    host->StartClockTimer();
    for (int ticksBefore : {0, 1}) {
        requester.sent.clear();
        scene.DisableAllButtons();
        Offer();
        host->RestartClockTimer();
        const DWORD start = GetTickCount();
        while (scene.GetClockState().countdown > kClaimSeconds - ticksBefore &&
               GetTickCount() - start < 5000) {
            host->PumpMessages();
            host->Tick();
            Sleep(1);
        }
        ASSERT_EQ(kClaimSeconds - ticksBefore, scene.GetClockState().countdown);
        ClickPeng(true);
        for (int frame = 0; frame < 5; ++frame) {
            host->PumpMessages();
            host->Tick();
        }
        EXPECT_TRUE(Sent(229025)) << "the 碰 after " << ticksBefore << " ticks";
        EXPECT_FALSE(Sent(229000)) << "a draw after " << ticksBefore << " ticks";
    }
}

// The offer reaches the table while its own deal still runs: the deal's end
// (the first turn's set-up) must leave the open claim's buttons lit.
TEST_F(ClaimClickTest, AnOfferDuringTheDealSurvivesItsEnd) {
    scene.DisableAllButtons();
    Offer();
    RunWithClock(500);
    scene.StartTanFengPhase();
    RunWithClock(500);
    // Lit again: the offered 碰 and 过, no other claim.
    struct Lit {
        int number;
        bool lit;
    };
    const Lit buttons[] = {
        {kClaimPeng, true}, {kClaimKong, false}, {kClaimChi, false}, {kClaimHu, false}, {kClaimPass, true},
    };
    for (const Lit& b : buttons) {
        Control* control = scene.GetButtonControl(b.number);
        ASSERT_NE(nullptr, control) << b.number;
        EXPECT_EQ(b.lit, control->GetEvent(kMouseSlotClick) != nullptr) << "button " << b.number;
    }
    ClickPeng(true);
    RunWithClock(kFrameMs * 3);
    EXPECT_TRUE(Sent(229025));
    EXPECT_FALSE(Sent(229000));
}

}  // namespace
