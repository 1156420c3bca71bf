// The variant's wall steps when a running round is restored, and the faces
// of a tile.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/game/scene_fixture.h"

namespace {

void PutInt(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

TEST(VariantStart, WallTailSteps) {
    // Upper tile of each stack before the lower one, wrapping at the wall's start.
    int counter = 0;
    int skip = 1;
    const int expected[] = {101, 0, 99, 100, 97, 98};
    for (int want : expected) {
        EXPECT_EQ(want, StepWallTail(1, 102, &counter, &skip));
        EXPECT_EQ(0, skip);
    }
    EXPECT_EQ(6, counter);
}

TEST(VariantStart, TakenWallTilesAreCleared) {
    SceneTestApp app;
    CGameProfile profile;
    app.profile = &profile;
    TestScene scene;
    scene.SetPlayerCount(3);
    struct Case {
        int head, tailTaken, drawPos;
        std::set<int> cleared;
    };
    const Case cases[] = {
        // Two from the tail of head 10, then 10..13 drawn from the head.
        {10, 2, 14, {8, 9, 10, 11, 12, 13}},
        // Positions outside the wall wrap into it; a tail count past the wall is bounded.
        {-1, 0, 103, {101, 0}},
        {0, 5000, 0, {}},
    };
    for (const Case& c : cases) {
        uint8_t* header = profile.GetRoundStart();
        PutInt(header + 128, c.head);
        PutInt(header + 148, c.tailTaken);
        PutInt(header + 152, c.drawPos);
        scene.LayoutWall();
        scene.SetWallInUse(1);
        scene.ClearTakenWallTiles();
        std::set<int> cleared;
        for (int i = 0; i < 102; ++i)
            if (!scene.GetTileRecord(kRecordWall, 0, i)->InUse) cleared.insert(i);
        if (c.tailTaken > 102)
            EXPECT_EQ(102u, cleared.size());  // every place once, and the loop ends
        else
            EXPECT_EQ(c.cleared, cleared) << c.head;
    }
    app.profile = nullptr;
}

TEST(VariantStart, FacesOfATile) {
    SceneTestApp app;
    TestScene scene;
    struct Case {
        int tile;
        int faces[4];
    };
    const Case cases[] = {
        {37, {37, 46, 55, 64}},       // 二条
        {108, {108, 115, 122, 129}},  // 东风
        {136, {136, 137, 138, 139}},  // the flowers of both series
        {141, {136, 137, 138, 139}}, {143, {136, 137, 138, 139}},
        {144, {136, 137, 138, 139}}, {147, {136, 137, 138, 139}},
        {151, {136, 137, 138, 139}}, {135, {114, 121, 128, 135}},  // 白板, the last honour
        {200, {-1, -1, -1, -1}},                                   // face down: no tile
    };
    for (const Case& c : cases) {
        int out[4] = {};
        scene.GetFaceTileIds(c.tile, out);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.faces[i], out[i]) << c.tile;
    }
    EXPECT_EQ(1, scene.IsFlowerTile(36));  // 一条 is this variant's flower
    EXPECT_EQ(0, scene.IsFlowerTile(140));
    EXPECT_EQ(kVariantRuleFlags, scene.GetRuleFlags());
}

}  // namespace
