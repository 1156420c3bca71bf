// The own hand: its sort order, the drawn tile sorted in, the column under a
// point, the drag that reorders it and the refresh of a seat's sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/control.h"
#include "engine/ui/mouse_controller.h"
#include "game/scene/scene_event_ids.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

// TileIds by face, from the id encoding: suit * 36 + copy * 9 + rank - 1
// for the suits, 108 + copy * 7 + rank - 1 for the honours.
int Suit(int suit, int rank, int copy = 0) { return suit * 36 + copy * 9 + rank - 1; }
// Honours fill ids 108 to 135, seven ranks per copy: Honour(1) is 108 and Honour(7) is 114, the
// first copy of the tile whose faces are 114, 121, 128 and 135.
int Honour(int rank, int copy = 0) { return 108 + copy * 7 + rank - 1; }
// The scene's sort key of such a tile: suit * 10 + rank.
int Key(int tile) {
    // This mirrors the scene's key, so stable_sort on it gives the order SortHand must produce.
    // Ids from 152 up get -10 and sink below every real tile; for example, 200 sorts last.
    if (tile >= 152) return -10;
    // tile % 9 recovers the rank because 36 is a multiple of 9, so the copy term drops out.
    // Suit(1, 2) is 37, giving 10 + 1 + 1 = 12.
    if (tile < 108) return (tile / 36) * 10 + tile % 9 + 1;
    // Honour(7) = 114 gives 30 + 6 + 1 = 37, above every suit key, which stays below 30.
    if (tile < 136) return 30 + (tile - 108) % 7 + 1;
    // Flowers 136..143 get keys 41..48 and 144..151 get 51..58, so the second series outranks the
    // first. Tile 140 gets 45 and 147 gets 54.
    return tile < 144 ? 40 + tile - 135 : 50 + tile - 143;
}

// Reads places from..to inclusive of the own hand, as a vector to compare against whole expected
// orders.
std::vector<int> Faces(TestScene& scene, int from, int to) {
    std::vector<int> faces;
    for (int i = from; i <= to; ++i) faces.push_back(scene.Hand(kViewOwn, i)->Face);
    return faces;
}

// first defaults to 1 because place 0 holds the drawn tile. Passing first = 0 puts a single tile
// there.
void PutStanding(TestScene& scene, const std::vector<int>& tiles, int first = 1) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        TileRecord* r = scene.Hand(kViewOwn, first + static_cast<int>(i));
        r->Face = tiles[i];
        r->InUse = 1;
        r->Standing = 1;
    }
}

TEST(HandOrder, SortIsStableAndDescendingByKey) {
    SceneTestApp app;
    TestScene scene;
    struct Case {
        std::vector<int> tiles;
    };
    const Case cases[] = {
        // 五万, 白板, 二条, 三洞: 白板 37, 三洞 23, 二条 12, 五万 5.
        {{Suit(0, 5), Honour(7), Suit(1, 2), Suit(2, 3)}},
        // Equal faces keep their order; flowers of both series lead.
        {{Suit(0, 5, 0), Suit(1, 1), Suit(0, 5, 3), 140, 147, Honour(1, 2), Suit(1, 1, 2)}},
        // Five face-down tiles share one key and all stay.
        {{200, Suit(2, 9), 200, 200, Suit(0, 1), 200, 200}},
    };
    for (const Case& c : cases) {
        // Each case lays the hands out again before writing its tiles.
        scene.LayoutHands();
        PutStanding(scene, c.tiles);
        std::vector<int> expected = c.tiles;
        std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return Key(a) > Key(b); });
        // The hand's place-0 record is the base, and the range 1..n is inclusive.
        scene.SortHand(scene.Hand(kViewOwn, 0), 1, static_cast<int>(c.tiles.size()));
        EXPECT_EQ(expected, Faces(scene, 1, static_cast<int>(c.tiles.size())));
    }
    // A range of one place changes nothing.
    scene.Hand(kViewOwn, 2)->Face = 7;
    // A one-place range must leave the face alone, even a face the key table would place
    // elsewhere.
    scene.SortHand(scene.Hand(kViewOwn, 0), 2, 2);
    EXPECT_EQ(7, scene.Hand(kViewOwn, 2)->Face);
}

TEST(HandOrder, DrawnTileIsSortedIntoItsPlace) {
    SceneTestApp app;
    TestScene scene;
    // Already in descending key order: 37, 23, 12, 12, 5.
    const std::vector<int> hand = {Honour(7), Suit(2, 3), Suit(1, 2), Suit(1, 2, 1), Suit(0, 5)};
    struct Case {
        int drawn;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {Honour(5), {Honour(7), Honour(5), Suit(2, 3), Suit(1, 2), Suit(1, 2, 1), Suit(0, 5)}},
        {140, {140, Honour(7), Suit(2, 3), Suit(1, 2), Suit(1, 2, 1), Suit(0, 5)}},
        {Suit(0, 1), {Honour(7), Suit(2, 3), Suit(1, 2), Suit(1, 2, 1), Suit(0, 5), Suit(0, 1)}},
        // A key some tiles share goes right after the last of them.
        {Suit(1, 2, 3), {Honour(7), Suit(2, 3), Suit(1, 2), Suit(1, 2, 1), Suit(1, 2, 3), Suit(0, 5)}},
    };
    for (const Case& c : cases) {
        scene.LayoutHands();
        PutStanding(scene, hand);
        PutStanding(scene, {c.drawn}, 0);
        // The tile at place 0 moves into the sorted run: place 0 ends unused and the hand grows to
        // place 6. Honour(5) = 112 has key 35, so it lands between 37 and 23.
        scene.SortDrawnTileIn(kViewOwn);
        EXPECT_EQ(c.expected, Faces(scene, 1, 6)) << c.drawn;
        EXPECT_EQ(0, scene.Hand(kViewOwn, 0)->InUse);
        EXPECT_EQ(1, scene.Hand(kViewOwn, 6)->InUse);
        EXPECT_EQ(6, scene.LastStandingIndex(kViewOwn));
    }
}

TEST(HandOrder, ColumnUnderAPointAtTheColumnEdges) {
    SceneTestApp app;
    TestScene scene;
    for (int small = 0; small <= 1; ++small) {
        scene.FillLayout(small);
        scene.LayoutHands();
        // Own tile sizes from the large (0) and small (1) layout tables.
        const int w = small ? 42 : 54;  // own tile width
        const int h = small ? 60 : 77;
        // For the large screen this is 17 * 54 + 12 = 930, the width the fixture gives the own
        // hand rectangle.
        const int length = 17 * w + 12;  // hand length of the own seat
        const int thickness = h + 10;
        PutStanding(scene, {1, 2, 3, 4, 5, 6}, 1);
        PutStanding(scene, {7}, 0);
        for (int i = 1; i <= 6; ++i) {
            // Large screen, place 1: 930 - 12 - 2 * 54 = 810, so it spans 810..863. Place 0 spans
            // 876..929, leaving the 12-pixel gap 864..875.
            const int left = length - 12 - (i + 1) * w;  // place i's X
            EXPECT_EQ(i, scene.HandColumnAt(left, 0)) << small;
            EXPECT_EQ(i, scene.HandColumnAt(left + w - 1, thickness - 1)) << small;
            EXPECT_EQ(-1, scene.HandColumnAt(left, -1));
            EXPECT_EQ(-1, scene.HandColumnAt(left, thickness));
        }
        // The drawn place lies 12 pixels beyond place 1.
        EXPECT_EQ(0, scene.HandColumnAt(length - w, 5));
        EXPECT_EQ(0, scene.HandColumnAt(length - 1, 5));
        // 875 falls in that gap, so no column is hit.
        EXPECT_EQ(-1, scene.HandColumnAt(length - w - 1, 5));
        EXPECT_EQ(-1, scene.HandColumnAt(length, 5));
        // Past the last standing tile nothing is hit.
        EXPECT_EQ(-1, scene.HandColumnAt(length - 12 - 8 * w, 5));
    }
}

class OwnHandTest : public ::testing::Test {
protected:
    // createPoolsAtEntry makes InitGameData create the tile sprites and controls when the host
    // enters the game. The own hand rectangle is 930 wide and 77 + 10 = 87 high.
    OwnHandTest() : host_(1024, 768) {
        app_.header.chair = 0;
        app_.tableView = &host_;
        scene_.SetPlayerCount(3);
        scene_.createPoolsAtEntry = true;
        host_.Attach(&scene_);
        host_.FirstUpdate();
        host_.EnterGame();
        scene_.FillLayout(0);
        scene_.LayoutHands();
        scene_.handRects[kViewOwn] = RECT{47, 600, 47 + 930, 600 + 87};
    }
    ~OwnHandTest() override {
        scene_.Cleanup();
        app_.tableView = nullptr;
    }

    // Places 1..n hold 10, 11, ...; drawn and bound.
    void Deal(int n) {
        std::vector<int> tiles;
        for (int i = 0; i < n; ++i) tiles.push_back(10 + i);
        PutStanding(scene_, tiles);
        scene_.RefreshSeatHand(kViewOwn);
    }
    // Uses the large layout (width 54, length 930) that the fixture fills.
    int PlaceX(int i) { return 930 - 12 - (i + 1) * 54; }
    // Targets the control bound to the place's sprite slot, so the place must already have been
    // given a sprite by RefreshSeatHand.
    MouseState Mouse(int place, int x, int y) {
        MouseState m = {};
        const EntitySlot* slot = scene_.GetEntitySlot(scene_.Hand(kViewOwn, place)->nObject);
        m.controlId = scene_.GetPoolControl(slot->control)->GetId();
        m.x = x;
        m.y = y;
        return m;
    }
    void Event(int code, MouseState* m) { scene_.OnEvent(EngineCommand{code, m, 0}); }

    SceneTestApp app_;
    TestScene scene_;
    EngineTestHost host_;
};

TEST_F(OwnHandTest, RefreshPlacesEverySpriteByTheLayout) {
    ASSERT_TRUE(host_.ok());
    Deal(5);
    scene_.Hand(kViewOwn, 3)->Locked = 1;
    scene_.RefreshSeatHand(kViewOwn);
    for (int i = 1; i <= 5; ++i) {
        const TileRecord* r = scene_.Hand(kViewOwn, i);
        ASSERT_NE(0, r->nObject) << i;
        const EntitySlot* slot = scene_.GetEntitySlot(r->nObject);
        EXPECT_EQ(kRecordStanding, slot->kind);
        EXPECT_NE(0, slot->control) << "own standing tiles get a control";
        Entity* sprite = scene_.GetSlotSprite(r->nObject);
        EXPECT_TRUE(sprite->IsVisible());
        // Sprites are placed by their centre: X adds half of 54 to the place's left edge. Y is 600
        // + 10 + 38.
        EXPECT_EQ(47 + PlaceX(i) + 27, sprite->GetX()) << i;
        EXPECT_EQ(600 + 10 + 77 / 2, sprite->GetY()) << i;
        EXPECT_EQ(54, sprite->GetWidth());
        EXPECT_EQ(77, sprite->GetHeight());
        // Higher places lie further left and get lower Z: place 1 at 2799, place 5 at 2795.
        EXPECT_EQ(2800 - i, sprite->GetZ());
        // A locked tile is drawn at alpha 0.6.
        EXPECT_DOUBLE_EQ(i == 3 ? 0.6 : 1.0, sprite->GetAlpha()) << i;
    }
    // Place 6 is empty: no sprite.
    EXPECT_EQ(0, scene_.Hand(kViewOwn, 6)->nObject);
}

TEST_F(OwnHandTest, DragReordersTheHand) {
    Deal(7);
    const int y = 600 + 40;
    // Grabbed 10 pixels into place 5, so GrabDx is 10. The dragged sprite is lifted to Z 2900,
    // above every hand sprite.
    MouseState start = Mouse(5, 47 + PlaceX(5) + 10, y);
    Event(kEventTileDragStart, &start);
    EXPECT_EQ(1, scene_.GetDragState().Dragging);
    EXPECT_EQ(5, scene_.GetDragState().Index);
    EXPECT_EQ(10, scene_.GetDragState().GrabDx);
    EXPECT_EQ(2900, scene_.GetSlotSprite(scene_.Hand(kViewOwn, 5)->nObject)->GetZ());
    MouseState move = Mouse(5, 47 + PlaceX(2) + 20, y);
    Event(kEventTileDragMove, &move);
    MouseState drop = Mouse(5, 47 + PlaceX(2) + 20, y);
    // Dropping over place 2 inserts tile 14 there, and places 2..4 shift right by one.
    Event(kEventTileDragDrop, &drop);
    EXPECT_EQ((std::vector<int>{10, 14, 11, 12, 13, 15, 16}), Faces(scene_, 1, 7));
    EXPECT_EQ(0, scene_.GetDragState().Dragging);
    ASSERT_FALSE(app_.sounds.empty());
    EXPECT_EQ(29100, app_.sounds.back().first);
    // The sprites follow the new faces.
    for (int i = 1; i <= 7; ++i) {
        const EntitySlot* slot = scene_.GetEntitySlot(scene_.Hand(kViewOwn, i)->nObject);
        EXPECT_EQ(scene_.Hand(kViewOwn, i)->Face, slot->tile) << i;
        EXPECT_EQ(47 + PlaceX(i) + 27, scene_.GetSlotSprite(scene_.Hand(kViewOwn, i)->nObject)->GetX());
    }
}

TEST_F(OwnHandTest, MoveTargetsAndRefusals) {
    struct Case {
        int from;
        int target;
        std::vector<int> expected;
    };
    // Target -1 means outside every column, so the tile goes after the last place. Target 0 with
    // no drawn tile goes to place 1.
    const Case cases[] = {
        {5, 2, {10, 14, 11, 12, 13, 15, 16}},
        {2, 5, {10, 12, 13, 14, 11, 15, 16}},
        {3, -1, {10, 11, 13, 14, 15, 16, 12}},  // outside every column: after the last
        {4, 0, {13, 10, 11, 12, 14, 15, 16}},   // no drawn tile: place 1
    };
    for (const Case& c : cases) {
        scene_.ResetTableDisplay();
        scene_.LayoutHands();
        Deal(7);
        // Clears the lock on the place the tile is moved to; for targets of 0 or below that is
        // place 1.
        scene_.Hand(kViewOwn, c.target <= 0 ? 1 : c.target)->Locked = 0;
        MouseState start = Mouse(c.from, 47 + PlaceX(c.from) + 1, 640);
        Event(kEventTileDragStart, &start);
        ASSERT_EQ(1, scene_.GetDragState().Dragging);
        scene_.MoveDraggedTile(c.target);
        EXPECT_EQ(c.expected, Faces(scene_, 1, 7)) << c.from << "->" << c.target;
        // After a move the dragged index returns to -1.
        EXPECT_EQ(-1, scene_.GetDragState().Index);
    }
    // A locked tile in the hand refuses every drag; so does a looker-on.
    scene_.ResetTableDisplay();
    scene_.LayoutHands();
    Deal(3);
    // The lock is on place 2, yet dragging place 1 is still refused: any locked tile in the hand
    // blocks a drag.
    scene_.Hand(kViewOwn, 2)->Locked = 1;
    scene_.RefreshSeatHand(kViewOwn);
    MouseState start = Mouse(1, 47 + PlaceX(1) + 1, 640);
    Event(kEventTileDragStart, &start);
    EXPECT_EQ(0, scene_.GetDragState().Dragging);
}

TEST_F(OwnHandTest, ServerCountsAreClamped) {
    CGameProfile profile;
    app_.profile = &profile;
    uint8_t* snapshot = profile.GetRoundStart();
    ASSERT_NE(nullptr, snapshot);
    // My chair 0 claims 99 tiles; the standing places take 16 (place 0 empty).
    const int32_t many = 99;
    // Offset 4852 holds chair 0's tile count and the tiles follow from 4864. Of the 99 claimed,
    // only standing places 1..16 are filled.
    std::memcpy(snapshot + 4852, &many, 4);
    for (int i = 0; i < 32; ++i) {
        const int32_t tile = i;
        std::memcpy(snapshot + 4864 + 4 * i, &tile, 4);
    }
    scene_.FillHandsFromProfile();
    EXPECT_EQ(16, scene_.LastStandingIndex(kViewOwn));
    EXPECT_EQ(0, scene_.Hand(kViewOwn, 17)->InUse);
    // A discard count of 99 fills one row of 36 and stops there.
    uint8_t* state = profile.GetRoundState();
    // The discard count at 4016 is read past its 36-tile row. Rows are 36 ints (144 bytes), so
    // chair 1's row starts at 3440 + 144.
    std::memcpy(state + 4016, &many, 4);
    for (int i = 0; i < 36; ++i) {
        const int32_t tile = 50 + i;
        std::memcpy(state + 3440 + 4 * i, &tile, 4);
    }
    const int32_t next = 7;
    // A distinct value at chair 1's first discard shows whether reading spills past chair 0's row.
    // Index 35 must still hold 50 + 35 = 85.
    std::memcpy(state + 3440 + 144, &next, 4);  // chair 1's first discard
    scene_.RestoreDiscardRows();
    EXPECT_EQ(35, scene_.LastDiscardIndex(scene_.ViewOfChair(0)));
    EXPECT_EQ(85, scene_.GetTileRecord(kRecordDiscard, scene_.ViewOfChair(0), 35)->Face);
    // The profile is a local of this test, while app_ lives on in the fixture until its destructor
    // runs Cleanup.
    app_.profile = nullptr;
}

}  // namespace
