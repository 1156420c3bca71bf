// Drawing a discard row with pool sprites: the picture cell, size, z and
// centre of each new sprite, and places already drawn left alone.
#include <gtest/gtest.h>

#include "engine/entities/picture_entity.h"
#include "engine/render/render_layer_kind_data.h"
#include "game/rules/tile_layout.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

class SpriteScene : public TestScene {
public:
    void FillLayout() { FillTileLayoutTable(m_tileLayout, 0); }
};

TEST(TileSprites, DiscardRowGetsItsCells) {
    SceneTestApp app;
    app.header.chair = 0;
    SpriteScene scene;
    EngineTestHost host(744, 600);
    app.tableView = &host;
    scene.SetPlayerCount(3);
    scene.createPoolsAtEntry = true;
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    host.EnterGame();
    scene.FillLayout();

    // Places 0 and 12 of the left seat: faces 5 (cell 5) and 110 (西, cell 29).
    const int places[2] = {0, 12};
    const int faces[2] = {5, 110};
    for (int i = 0; i < 2; ++i) {
        TileRecord* r = scene.GetTileRecord(kRecordDiscard, 0, places[i]);
        ASSERT_NE(nullptr, r);
        r->View = 0;
        r->nFace = 1;
        r->InUse = 1;
        r->Face = faces[i];
        r->X = i == 0 ? 33 : 0;
        r->Y = 21 * (places[i] % 10);
        r->Z = 100 + i;
    }
    scene.RefreshDiscards(0);
    RECT area;
    scene.GetDiscardRect(0, &area);
    const int cells[2] = {5, 29};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TileRecord* r = scene.GetTileRecord(kRecordDiscard, 0, places[i]);
        ASSERT_NE(0, r->nObject);
        Entity* sprite = scene.GetSlotSprite(r->nObject);
        ASSERT_NE(nullptr, sprite);
        const SinglePictureData* d = BitSingle::Data(sprite);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(cells[i] * 33, d->sourceX);
        EXPECT_EQ(0, d->sourceY);
        EXPECT_EQ(33, d->width);
        EXPECT_EQ(32, d->height);
        EXPECT_EQ(100 + i, sprite->GetZ());
        EXPECT_EQ(area.left + r->X + 16 + 1, sprite->GetX());
        EXPECT_EQ(area.top + r->Y + 16 + 1, sprite->GetY());
    }
    // Drawn again: the places keep their sprites.
    const int slot = scene.GetTileRecord(kRecordDiscard, 0, 12)->nObject;
    scene.RefreshDiscards(0);
    EXPECT_EQ(slot, scene.GetTileRecord(kRecordDiscard, 0, 12)->nObject);
    scene.Cleanup();
    app.tableView = nullptr;
}

}  // namespace
