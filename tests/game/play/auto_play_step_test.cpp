// Auto-play's decisions on the turn clock's ticks: the pace, the order in
// which offered actions are taken, the 吃 pair search and the discard. The
// clock is ticked by calling OnTimer; the actions are recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/core/control.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "tests/fixtures/engine/fake_app_services.h"

namespace {

int Wan(int r, int c = 0) { return 9 * c + (r - 1); }
int Tong(int r, int c = 0) { return 72 + 9 * c + (r - 1); }
const int kOneBamboo = 36;  // 一条, the flower tile

class ClockPane : public TableHostPane {
public:
    void KillTimers() override {}
    void StartClockTimer() override {}
    void RestartClockTimer() override {}
    UINT_PTR GetClockTimerId() const override { return 10000; }
};

class StepApp : public FakeAppServices {
public:
    ClockPane pane;
    StepApp() { tableView = &pane; }
    int IsStandAloneMode() override { return 0; }
};

// Records every action auto-play takes; the buttons are controls whose click
// slot says whether they are offered.
class StepScene : public GameTableScene {
public:
    std::vector<std::string> acts;
    Control* buttons[kClaimOptionCount] = {};
    int choosing = 0;
    std::vector<int> raisedAtChi;

    StepScene() {
        SetPlayerCount(3);
        m_autoPlayWait = 2;
        m_timeoutCount = 3;
        for (int n = 1; n <= kClaimTan; ++n) buttons[n] = NewControl();
    }
    void Offer(std::vector<int> numbers) {
        for (int n = 1; n <= kClaimTan; ++n) SetControlEvent(buttons[n], kMouseSlotClick, 0);
        for (int n : numbers) SetControlEvent(buttons[n], kMouseSlotClick, 210000 + n);
    }
    void Stand(int index, int tile, int meldMark = 0) {
        TileRecord& p = m_hands[kViewOwn][index];
        p.Face = tile;
        p.InUse = 1;
        p.Standing = meldMark == 0 ? 1 : 0;
        p.MeldMark = meldMark;
    }
    void PointAt(int position) { m_clock.nPointTo = position; }
    void SetChiTile(int tile) { m_claims[kClaimChi].tile = tile; }

    Control* GetOperationButton(int number) override {
        return number > 0 && number < kClaimOptionCount ? buttons[number] : nullptr;
    }
    int IsButtonChoosing(int number) override { return number == kClaimChi ? choosing : 0; }
    void OnHuButton() override { acts.push_back("hu"); }
    void OnTanButton() override { acts.push_back("tan"); }
    void OnShaoButton() override { acts.push_back("shao"); }
    void OnGangButton() override { acts.push_back("gang"); }
    void OnPengButton() override { acts.push_back("peng"); }
    void OnChiButton() override { acts.push_back("chi"); }
    void OnPassButton() override { acts.push_back("pass"); }
    int DeclareTan(int place) override {
        acts.push_back("declare tan " + std::to_string(place));
        return 1;
    }
    int DeclareShao(int place) override {
        acts.push_back("declare shao " + std::to_string(place));
        return 1;
    }
    void ConcealedKong(int tile) override { acts.push_back("concealed kong " + std::to_string(tile)); }
    int AddedKong(int tile) override {
        acts.push_back("added kong " + std::to_string(tile));
        return 1;
    }
    void OtherCopiesOfFace(int tile, int* out) override {
        int copies[4];
        GetFaceTileIds(tile, copies);
        int n = 0;
        for (int t : copies)
            if (t != tile) out[n++] = t;
    }
    int ChiClaim() override {
        for (int i = 0; i < kHandRecords; ++i)
            if (m_hands[kViewOwn][i].Raised) raisedAtChi.push_back(i);
        acts.push_back("chi claim");
        return 1;
    }
    int DiscardTile(int place) override {
        acts.push_back("discard " + std::to_string(place));
        return 1;
    }
    int DiscardFlowerTile(int place) override {
        acts.push_back("discard flower " + std::to_string(place));
        return 1;
    }
};

class AutoPlayStepTest : public ::testing::Test {
protected:
    // Two ticks: auto-play acts on the second.
    std::vector<std::string> TwoTicks() {
        scene.OnTimer(10000);
        EXPECT_TRUE(scene.acts.empty()) << "acted on the first tick";
        scene.OnTimer(10000);
        std::vector<std::string> acts = scene.acts;
        scene.acts.clear();
        return acts;
    }

    StepApp app;
    StepScene scene;
};

using Acts = std::vector<std::string>;

TEST_F(AutoPlayStepTest, TheFirstOfferedActionIsTakenOnEverySecondTick) {
    scene.PointAt(kClockAtOwnSeat);
    for (int i = 0; i < 4; ++i) scene.Stand(i, Wan(i + 1));
    scene.Stand(0, Wan(9));  // place 0: the drawn tile
    struct Case {
        std::vector<int> offered;
        Acts acts;
    };
    const Case cases[] = {
        {{kClaimHu, kClaimPeng, kClaimPass}, {"hu"}},
        {{kClaimTan, kClaimShao, kClaimPeng}, {"tan", "declare tan 3"}},
        {{kClaimShao, kClaimPeng}, {"shao", "declare shao 3"}},
        {{kClaimKong, kClaimPeng, kClaimPass}, {"gang"}},
        {{kClaimPeng, kClaimChi, kClaimPass}, {"peng"}},
        {{kClaimPass}, {"pass"}},
        // Nothing offered: the drawn tile's turn discards (place 0 breaks no group).
        {{}, {"discard 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acts.front());
        scene.Offer(c.offered);
        EXPECT_EQ(TwoTicks(), c.acts);
    }
    // The 一条 flower goes as a flower.
    scene.Offer({});
    scene.Stand(0, kOneBamboo);
    scene.Stand(1, Wan(1));
    scene.Stand(2, Wan(1, 1));
    scene.Stand(3, Wan(1, 2));
    EXPECT_EQ(TwoTicks(), (Acts{"discard flower 0"}));
}

// The pace counts every call, whatever wait of the clock it falls in: a tick
// of the wait before brings the next decision forward. A call on another
// seat's turn with no 过 offered looks at nothing and counts nothing.
TEST_F(AutoPlayStepTest, ThePaceCountsEveryCallAcrossTheClocksWaits) {
    scene.Stand(1, Wan(1));
    scene.PointAt(0);
    scene.Offer({});
    scene.OnTimer(10000);
    scene.PointAt(kClockAtOwnSeat);
    scene.Offer({kClaimPass});
    scene.OnTimer(10000);
    EXPECT_TRUE(scene.acts.empty());
    scene.SetCountdown(5);
    scene.OnTimer(10000);
    EXPECT_EQ(scene.acts, (Acts{"pass"}));
    scene.acts.clear();
    // From the decision on, every second call again.
    EXPECT_EQ(TwoTicks(), (Acts{"pass"}));
}

TEST_F(AutoPlayStepTest, AnOwnKongIsSentAndTheTurnGoesOn) {
    scene.PointAt(kClockAtOwnSeat);
    // The last free tile is 5筒; its other copies lie in a 碰 meld at place 10.
    scene.Stand(0, Wan(9));
    scene.Stand(1, Tong(5, 3));
    scene.Stand(10, Tong(5, 0), 1);
    scene.Stand(11, Tong(5, 1), 1);
    scene.Offer({kClaimKong});
    const Acts added = TwoTicks();
    ASSERT_GE(added.size(), 2u);
    EXPECT_EQ(Acts(added.begin(), added.begin() + 2),
              (Acts{"gang", "added kong " + std::to_string(Tong(5, 3))}));
    // A declared set (韶) of the face takes a concealed kong.
    scene.Stand(10, Tong(5, 0), 6);
    scene.Stand(11, Tong(5, 1), 6);
    const Acts concealed = TwoTicks();
    ASSERT_GE(concealed.size(), 2u);
    EXPECT_EQ(concealed[1], "concealed kong " + std::to_string(Tong(5, 3)));
}

TEST_F(AutoPlayStepTest, ChiTriesThePairsInOrderWithAFreshListEachTime) {
    // Another seat's 1万 can be claimed: places 0 (9筒) and 3 (5筒) make no
    // run with it; the first pair that does is 2万 and 3万 at places 1 and 2.
    scene.PointAt(4);
    scene.Stand(0, Tong(9));
    scene.Stand(1, Wan(2));
    scene.Stand(2, Wan(3));
    scene.Stand(3, Tong(5));
    scene.SetChiTile(Wan(1, 1));
    scene.Offer({kClaimChi, kClaimPass});
    EXPECT_EQ(TwoTicks(), (Acts{"chi", "chi claim"}));
    EXPECT_EQ(scene.raisedAtChi, (std::vector<int>{1, 2}));

    // While the 吃 choice runs, its button only is pressed (to finish it).
    scene.choosing = 1;
    EXPECT_EQ(TwoTicks(), (Acts{"chi"}));
}

TEST_F(AutoPlayStepTest, NothingOnAnotherSeatsTurnWithoutAClaimNorForALookerOn) {
    scene.PointAt(0);
    scene.Stand(0, Wan(9));
    scene.Offer({kClaimPeng});
    scene.OnTimer(10000);
    scene.OnTimer(10000);
    scene.OnTimer(10000);
    EXPECT_TRUE(scene.acts.empty());

    app.lookingOn = 1;
    scene.PointAt(kClockAtOwnSeat);
    scene.Offer({kClaimHu});
    scene.OnTimer(10000);
    scene.OnTimer(10000);
    EXPECT_TRUE(scene.acts.empty());
}

}  // namespace
