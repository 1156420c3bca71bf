// Auto-play's evaluation: the [AI] weights, the score of a hand (pairs,
// triplets, runs, partial runs, the shape bonus) and the discard it picks
// from the tiles seen on the table. Expected scores are worked out from the
// weights by hand beside each case.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "engine/core/control.h"
#include "engine/entities/entity.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// TileIds: suit s (0 万, 1 条, 2 筒), rank r, copy c; honours 31..37 by key.
int Suited(int s, int r, int c = 0) { return 36 * s + 9 * c + (r - 1); }
int Honour(int key, int c = 0) { return 108 + 7 * c + (key - 31); }
int Wan(int r, int c = 0) { return Suited(0, r, c); }

class AiApp : public FakeAppServices {
public:
    std::string ini = FreshTempFolder("mrlk-ai-") + "Mrlk.ini";
    void GetGameIniPath(std::string& out) override { out = ini; }
};

class AiScene : public GameTableScene {
public:
    AiScene() { SetPlayerCount(3); }
    TileRecord* Place(int view, int index) { return &m_hands[view][index]; }
    TileRecord* Discard(int view, int index) { return &m_discards[view][index]; }
    void Stand(int index, int tile) {
        TileRecord* p = Place(kViewOwn, index);
        p->Face = tile;
        p->InUse = 1;
        p->Standing = 1;
    }
};

class AutoPlayTest : public ::testing::Test {
protected:
    AutoPlayTest() { scene.LoadAiWeights(); }
    AiApp app;
    AiScene scene;
};

TEST_F(AutoPlayTest, WeightsFromTheIniWithTheirDefaults) {
    const AiWeights& d = scene.GetAiWeights();
    const int defaults[] = {d.shape,     d.Jiang, d.PnPn, d.Shun,  d.w258,
                            d.w258Jiang, d.Feng,  d.Gang, d.w7dui, d.use};
    EXPECT_EQ(std::vector<int>(defaults, defaults + 10),
              (std::vector<int>{1, 100, 200, 50, 100, 20, 100, 205, 200, 5}));

    const char* keys[] = {"weight_shape",    "weight_Jiang", "weight_PnPn", "weight_Shun", "weight_258",
                          "weight_258Jiang", "weight_Feng",  "weight_Gang", "weight_7dui", "weight_use"};
    for (int i = 0; i < 10; ++i)
        WritePrivateProfileStringA("AI", keys[i], std::to_string(11 + i).c_str(), app.ini.c_str());
    scene.LoadAiWeights();
    const AiWeights& w = scene.GetAiWeights();
    const int read[] = {w.shape,     w.Jiang, w.PnPn, w.Shun,  w.w258,
                        w.w258Jiang, w.Feng,  w.Gang, w.w7dui, w.use};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read[i], 11 + i) << keys[i];
}

TEST_F(AutoPlayTest, EvaluateHandGoldenTable) {
    // Default weights: shape 1, Jiang 100, PnPn 200, Shun 50, use 5.
    struct Case {
        const char* name;
        std::vector<int> hand;
        std::vector<std::pair<int, int>> remaining;  // key, copies left (others: 4)
        std::vector<int> suits;  // the five counters; {0,0,0,0,1} switches the shape bonus off
        int skip;
        int score;
    };
    const std::vector<int> noShape = {0, 0, 0, 0, 1};
    const std::vector<int> none = {0, 0, 0, 0, 0};
    const Case cases[] = {
        // one pair: Jiang
        {"one live pair", {Wan(1), Wan(1, 1)}, {{1, 2}}, noShape, -1, 100},
        // two live pairs: Q = P = 2 -> 1: 100 + 1 x 105
        {"two live pairs", {Wan(1), Wan(1, 1), Wan(9), Wan(9, 1)}, {{1, 2}, {9, 2}}, noShape, -1, 205},
        // two dead pairs: Q = 0: 100
        {"two dead pairs", {Wan(1), Wan(1, 1), Wan(9), Wan(9, 1)}, {{1, 0}, {9, 0}}, noShape, -1, 100},
        // one live, one dead: Q = 1 < P: 100 + 105
        {"a live and a dead pair",
         {Wan(1), Wan(1, 1), Wan(9), Wan(9, 1)},
         {{1, 2}, {9, 0}},
         noShape,
         -1,
         205},
        // triplet with its fourth copy unseen: PnPn + use; seen: PnPn
        {"live triplet", {Wan(5), Wan(5, 1), Wan(5, 2)}, {{5, 1}}, noShape, -1, 205},
        {"dead triplet", {Wan(5), Wan(5, 1), Wan(5, 2)}, {{5, 0}}, noShape, -1, 200},
        // a run: 2 x Shun
        {"run", {Wan(1), Wan(2), Wan(3)}, {}, noShape, -1, 100},
        // partial runs: Shun while the third tile has copies left
        {"partial run, live", {Wan(1), Wan(2)}, {{3, 1}}, noShape, -1, 50},
        {"partial run, dead", {Wan(1), Wan(2)}, {{3, 0}}, noShape, -1, 0},
        // honour keys start no run or partial run (runs start at keys 0..30)
        {"winds 31-32-33", {Honour(31), Honour(32), Honour(33)}, {}, noShape, -1, 0},
        // the skipped entry is left out
        {"pair without its skipped tile", {Wan(1), Wan(1, 1)}, {{1, 2}}, noShape, 1, 0},
        // no laid set: each tile gets the number of tiles of its suit
        {"shape, no laid sets", {Wan(1), Wan(5), Wan(9)}, {}, none, -1, 9},
        {"shape without the skipped tile", {Wan(1), Wan(5), Wan(9)}, {}, none, 2, 4},
        // one laid suit (条): only its tiles get the bonus
        {"shape, one laid suit", {Wan(1), Suited(1, 1), Suited(1, 5)}, {}, {0, 1, 0, 0, 0}, -1, 4},
        // two laid suits: none
        {"shape, two laid suits", {Wan(1), Suited(1, 1), Suited(1, 5)}, {}, {1, 1, 0, 0, 0}, -1, 0},
        // a pair, a run and the shape bonus of five 万: 100 + 100 + 25
        {"pair and run", {Wan(1), Wan(1, 1), Wan(2), Wan(3), Wan(4)}, {{1, 2}}, none, -1, 100 + 100 + 25},
        // faces without a key and empty entries count for nothing
        {"no faces", {-1, 200, -1}, {}, none, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int hand[kTileListSize];
        for (int& t : hand) t = -1;
        for (size_t i = 0; i < c.hand.size(); ++i) hand[i] = c.hand[i];
        int remaining[kTileKeyCount];
        for (int& r : remaining) r = 4;
        for (const auto& kr : c.remaining) remaining[kr.first] = kr.second;
        int suits[kSuitSlots] = {};
        for (size_t i = 0; i < c.suits.size(); ++i) suits[i] = c.suits[i];
        EXPECT_EQ(scene.EvaluateHand(hand, remaining, suits, c.skip), c.score);
    }
}

TEST_F(AutoPlayTest, ChooseDiscardBreaksTheWeakestGroup) {
    // 1万 1万 2万 3万 4万 9筒, no laid sets. Without 9筒: pair 100 + run 100 +
    // shape 5 x 5 = 225; every other discard scores less (without 4万 217,
    // without 2万 or 3万 167, without a 1万 117).
    const int tiles[] = {Wan(1), Wan(1, 1), Wan(2), Wan(3), Wan(4), Suited(2, 9)};
    for (int i = 0; i < 6; ++i) scene.Stand(i, tiles[i]);
    EXPECT_EQ(scene.ChooseDiscard(), 5);
}

TEST_F(AutoPlayTest, ChooseDiscardCountsTheTilesSeenOnTheTable) {
    // 1万 x3 and 9万 x3: without a 1万, a pair and the 9万 triplet; without a
    // 9万, a pair and the 1万 triplet. While both fourth copies are unseen the
    // scores tie (330) and place 0 wins; once the fourth 9万 is seen, keeping
    // the 9万 triplet is worth 5 less, so a 9万 goes (place 3).
    struct Case {
        const char* name;
        int kind;   // where the fourth 9万 lies: 0 nowhere, 5 a discard row, 3 a laid meld, 2 a hidden hand
        int nFace;  // its face mode
        int expected;
    };
    const Case cases[] = {
        {"unseen", 0, 1, 0},
        {"in a discard row, face up", 5, 1, 3},
        {"in a discard row, face down", 5, 0, 0},
        {"in another seat's laid meld", 3, 1, 3},
        {"in another seat's standing hand", 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AiScene s;
        s.LoadAiWeights();
        const int tiles[] = {Wan(1), Wan(1, 1), Wan(1, 2), Wan(9), Wan(9, 1), Wan(9, 2)};
        for (int i = 0; i < 6; ++i) s.Stand(i, tiles[i]);
        TileRecord* fourth = nullptr;
        if (c.kind == 5) fourth = s.Discard(kViewNext, 4);
        if (c.kind == 3 || c.kind == 2) fourth = s.Place(kViewPrev, 6);
        if (fourth) {
            fourth->Face = Wan(9, 3);
            fourth->InUse = 1;
            fourth->nFace = c.nFace;
            fourth->Standing = c.kind == 2 ? 1 : 0;
        }
        EXPECT_EQ(s.ChooseDiscard(), c.expected);
    }
}

TEST_F(AutoPlayTest, ChooseDiscardTiesGoToTheLowestPlace) {
    // Places 1 and 2 hold 1万 and 5万 (place 0 is empty): each discard leaves
    // one 万 with a shape bonus of 1; the first of the equal scores wins.
    scene.Stand(1, Wan(1));
    scene.Stand(2, Wan(5));
    EXPECT_EQ(scene.ChooseDiscard(), 1);
    // A laid set of the own seat counts as a suit: with a laid 条 set the 万
    // tiles lose the bonus, and a 条 tile is kept.
    TileRecord* laid = scene.Place(kViewOwn, 10);
    laid->Face = Suited(1, 7);
    laid->InUse = 1;
    scene.Stand(3, Suited(1, 2));
    // Without place 1 or 2 the 条 keeps its bonus of 1; without the 条 nothing.
    EXPECT_EQ(scene.ChooseDiscard(), 1);
}

}  // namespace

namespace {

// A scene on the engine test host with an overlay plane and a 托管 button.
class ToggleScene : public GameTableScene {
public:
    Control* button = nullptr;
    void LoadResources() override {}
    void InitGameData() override {}
    void OnGameStart() override {}
    Control* GetAutoPlayButton() override { return button; }
    void MakeOverlayAndButton() {
        Entity* overlay = CreatePlane(2, 0, 0, 20, 20, kSceneNoColour, "");
        ASSERT_NE(overlay, nullptr);
        m_overlayId = static_cast<uint32_t>(overlay->GetId());
        button = NewControl();
        ASSERT_NE(button, nullptr);
        SetControlEvent(button, kMouseSlotClick, 210033);
    }
    int OverlayShown() { return FindEntity(m_overlayId)->IsVisible(); }
    int Counter() const { return m_timeoutCount; }
    void SetCounter(int n) { m_timeoutCount = n; }
};

int ButtonClickCode(Control* button) {
    const EngineCommand* event = button->GetEvent(kMouseSlotClick);
    return event ? event->code : 0;
}

TEST(AutoPlayToggleTest, OnAndOffWithTheOverlayTheCounterAndTheButton) {
    AiApp app;
    app.header.chair = 0;
    ToggleScene scene;
    EngineTestHost host(744, 600);
    ASSERT_TRUE(host.ok());
    app.tableView = &host;
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    scene.MakeOverlayAndButton();
    ASSERT_EQ(scene.IsAutoPlayOn(), 0);

    scene.ToggleAutoPlay();
    EXPECT_EQ(scene.IsAutoPlayOn(), 1);
    EXPECT_EQ(scene.OverlayShown(), 1);
    EXPECT_EQ(scene.Counter(), 3);
    EXPECT_EQ(ButtonClickCode(scene.button), 0);  // the table-wide click switches it off
    ASSERT_EQ(app.chatLines.size(), 1u);
    EXPECT_EQ(app.chatLines[0], "<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n");

    scene.ToggleAutoPlay();
    EXPECT_EQ(scene.IsAutoPlayOn(), 0);
    EXPECT_EQ(scene.Counter(), 0);
    EXPECT_EQ(ButtonClickCode(scene.button), 210033);
    ASSERT_EQ(app.chatLines.size(), 2u);
    EXPECT_EQ(app.chatLines[1], "<c=255>[系统]<c=4953725>系统托管终止!\r\n");

    // A looker-on has no auto-play.
    app.lookingOn = 1;
    scene.ToggleAutoPlay();
    EXPECT_EQ(scene.IsAutoPlayOn(), 0);
    EXPECT_EQ(app.chatLines.size(), 2u);
    app.tableView = nullptr;
}

}  // namespace
