/*
 * Checks how the seat map turns game chairs into screen views around the own chair, which the map
 * reads from app_.header.chair, for three and four players. The fixture starts each map at three
 * players. Tests then change the own chair or the player count and compare against tables.
 * Out-of-range chairs and views answer -1, and a missing application gives empty values.
 */
#include "game/rules/seat_map.h"

#include <gtest/gtest.h>

#include "tests/fixtures/engine/fake_app_services.h"

namespace {

class SeatMapTest : public ::testing::Test {
protected:
    SeatMapTest() { map_.SetPlayerCount(3); }
    FakeAppServices app_;
    FakeTablePane pane_;
    CMJSeatMap map_;
};

struct OwnChairCase {
    // In every row the own chair lands on view 3, the next chair on view 0 and the previous chair
    // on view 2.
    int own;
    int viewOfChair[3];  // chairs 0, 1, 2
    int chairOfView[4];  // views 0, 1, 2, 3
};

TEST_F(SeatMapTest, ChairsAndViewsForEachOwnChair) {
    const OwnChairCase cases[] = {
        // View 1 maps to the opposite chair (own + 2) mod 4, which no seated chair returns.
        {0, {3, 0, 2}, {1, 2, 2, 0}},
        {1, {2, 3, 0}, {2, 3, 0, 1}},
        {2, {0, 2, 3}, {0, 0, 1, 2}},
    };
    for (const OwnChairCase& c : cases) {
        app_.header.chair = c.own;
        for (int chair = 0; chair < 3; ++chair) {
            EXPECT_EQ(c.viewOfChair[chair], map_.ViewOfChair(chair)) << "own " << c.own << " chair " << chair;
            EXPECT_NE(kViewOpposite, map_.ViewOfChair(chair));
            // Round trip, e.g. own 2: chair 1 → view 2 → chair 1.
            EXPECT_EQ(chair, map_.ChairOfView(map_.ViewOfChair(chair)));
        }
        // View 1 is outside the round trip: for own 2 it answers chair 0, as view 0 does.
        for (int view = 0; view < 4; ++view)
            EXPECT_EQ(c.chairOfView[view], map_.ChairOfView(view)) << "own " << c.own << " view " << view;
        EXPECT_EQ(-1, map_.ChairOfView(4));
        EXPECT_EQ(-1, map_.ChairOfView(-1));
        EXPECT_EQ(-1, map_.ViewOfChair(5));
    }
}

TEST_F(SeatMapTest, FourPlayersUseTheOppositeView) {
    map_.SetPlayerCount(4);
    app_.header.chair = 0;
    // Four players: view = (chair - own + 3) mod 4, so own 0 puts chair 1 on view 0.
    EXPECT_EQ(3, map_.ViewOfChair(0));
    EXPECT_EQ(0, map_.ViewOfChair(1));
    EXPECT_EQ(1, map_.ViewOfChair(2));
    EXPECT_EQ(2, map_.ViewOfChair(3));
    app_.header.chair = 3;
    // Inverse: chair = (own + 1 + view) mod 4, here (3 + 1 + 0) mod 4 = 0.
    EXPECT_EQ(0, map_.ChairOfView(0));
    EXPECT_EQ(1, map_.ChairOfView(1));
    EXPECT_EQ(2, map_.ChairOfView(2));
}

TEST_F(SeatMapTest, ChairWalks) {
    const int next[3] = {1, 2, 0};
    const int prev[3] = {2, 0, 1};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(next[c], map_.NextChair(c));
        EXPECT_EQ(prev[c], map_.PrevChair(c));
    }
    // The opposite chair counts four chairs whatever the player count.
    EXPECT_EQ(3, map_.OppositeChair(1));
    EXPECT_EQ(0, map_.OppositeChair(2));
    map_.SetPlayerCount(4);
    EXPECT_EQ(3, map_.NextChair(2));
    EXPECT_EQ(3, map_.PrevChair(0));
}

TEST_F(SeatMapTest, ViewWalks) {
    struct Walk {
        int players;
        bool next;
        int steps[5];
    };
    // Three players skip view 1 and cycle 3, 0, 2; four step by (v ± 1) mod 4.
    const Walk walks[] = {
        {3, true, {3, 0, 2, 3, 0}},
        {3, false, {3, 2, 0, 3, 2}},
        {4, true, {0, 1, 2, 3, 0}},
        {4, false, {0, 3, 2, 1, 0}},
    };
    for (const Walk& w : walks) {
        map_.SetPlayerCount(w.players);
        for (int i = 0; i + 1 < 5; ++i) {
            const int got = w.next ? map_.NextView(w.steps[i]) : map_.PrevView(w.steps[i]);
            EXPECT_EQ(w.steps[i + 1], got) << w.players << " players, step " << i;
        }
    }
    // The last walk left four players; opposite is (v + 2) mod 4.
    EXPECT_EQ(1, map_.OppositeView(3));
    EXPECT_EQ(2, map_.OppositeView(0));
}

TEST_F(SeatMapTest, SideViews) {
    struct Row {
        int players, view, a, b;
    };
    // Four players give the neighbours v ± 1. Three give the other two of views 0, 2 and 3, and
    // view 1 answers 0 and 2. Two players or a view outside 0..3 give -1 twice.
    const Row rows[] = {
        {4, 0, 1, 3}, {4, 1, 0, 2}, {4, 2, 1, 3},   {4, 3, 0, 2},    {3, 0, 2, 3},   {3, 1, 0, 2},
        {3, 2, 0, 3}, {3, 3, 0, 2}, {2, 0, -1, -1}, {3, -1, -1, -1}, {3, 4, -1, -1}, {4, 9, -1, -1},
    };
    for (const Row& r : rows) {
        map_.SetPlayerCount(r.players);
        // Starting at 77 proves both outputs are written even when the answer is -1.
        int a = 77, b = 77;
        map_.GetSideViews(r.view, &a, &b);
        EXPECT_EQ(r.a, a) << r.players << " players, view " << r.view;
        EXPECT_EQ(r.b, b) << r.players << " players, view " << r.view;
    }
}

TEST_F(SeatMapTest, OtherViews) {
    struct Row {
        int players, view, a, b;
    };
    const Row rows[] = {
        {3, 0, 2, 1},    {3, 1, 0, 2}, {3, 2, 0, 1}, {3, 3, -1, -1},
        {3, -1, -1, -1}, {4, 0, 2, 1}, {4, 2, 0, 1}, {4, 5, -1, -1},
    };
    for (const Row& r : rows) {
        map_.SetPlayerCount(r.players);
        int a = 77, b = 77;
        map_.GetOtherViews(r.view, &a, &b);
        EXPECT_EQ(r.a, a) << r.players << " players, view " << r.view;
        EXPECT_EQ(r.b, b) << r.players << " players, view " << r.view;
    }
}

TEST_F(SeatMapTest, FieldsAtConstructionAndBadPlayerCounts) {
    CMJSeatMap fresh;
    EXPECT_EQ(4, fresh.GetPlayerCount());
    EXPECT_EQ(4, fresh.GetSecondCount());
    EXPECT_EQ(1, fresh.GetMode());
    // Counts 0, -3 and 5 are ignored, keeping the previous count.
    fresh.SetPlayerCount(0);
    EXPECT_EQ(4, fresh.GetPlayerCount());
    fresh.SetPlayerCount(-3);
    fresh.SetPlayerCount(5);
    EXPECT_EQ(4, fresh.GetPlayerCount());
    fresh.SetPlayerCount(3);
    EXPECT_EQ(3, fresh.GetPlayerCount());
}

TEST_F(SeatMapTest, PaneSizeSoundAndWindowComeFromTheApplication) {
    app_.tableViewWidth = 910;
    app_.tableViewHeight = 700;
    app_.tableView = &pane_;
    // map_ was built before these were set, so the size is read at each call.
    EXPECT_EQ(910, map_.GetTableViewWidth());
    EXPECT_EQ(700, map_.GetTableViewHeight());
    map_.PlayResourceSound(29003, 17);
    ASSERT_EQ(1u, app_.sounds.size());
    EXPECT_EQ(29003, app_.sounds[0].first);
    EXPECT_EQ(17u, app_.sounds[0].second);
    EXPECT_EQ(&pane_, GetTableViewWnd());
}

TEST(SeatMapWithoutApplication, AnswersEmpty) {
    // With no application services every answer falls back to null, 0 or -1, and the sound is
    // dropped.
    SetAppServices(nullptr);
    CMJSeatMap map;
    map.SetPlayerCount(3);
    EXPECT_EQ(nullptr, GetTableViewWnd());
    EXPECT_EQ(0, map.GetTableViewWidth());
    EXPECT_EQ(-1, map.ChairOfView(kViewOwn));
    map.PlayResourceSound(29000, 0);  // nothing to reach; must not crash
}

}  // namespace
