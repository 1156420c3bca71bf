// Tile records bound to the scene's sprite and control pools.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/control.h"
#include "engine/core/core_manager.h"
#include "game/scene/scene_event_ids.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

// The fixture uses three players, 47x54 tiles and pools made at game entry. The constructor sets
// the own chair and the table view before Attach, and enters the game, so each test starts with
// made, unbound pools.
class ScenePoolTest : public ::testing::Test {
protected:
    ScenePoolTest() : host_(744, 600) {
        app_.header.chair = 0;
        app_.tableView = &host_;
        scene_.SetPlayerCount(3);
        scene_.SetTileSize(47, 54);
        scene_.createPoolsAtEntry = true;
        host_.Attach(&scene_);
        host_.FirstUpdate();
        host_.EnterGame();
    }
    // Cleanup runs here while the host still exists, and the table view is cleared before the host
    // is destroyed.
    ~ScenePoolTest() override {
        scene_.Cleanup();
        app_.tableView = nullptr;
    }

    // Puts a tile into a place and binds it; the slot, 0 when unbound.
    int Place(int kind, int view, int index, int standing = 0) {
        // Fills the place as an in-use tile with one face (face 10) before binding, since a record
        // not in use does not bind (see the check test).
        TileRecord* r = scene_.GetTileRecord(kind, view, index);
        r->InUse = 1;
        r->Face = 10;
        r->nFace = 1;
        r->View = view;
        r->Standing = standing;
        return scene_.BindTileRecord(kind, view, index);
    }
    // A slot with no event reads as code 0, the same as a cleared one.
    int EventCode(int controlNumber, int slot) {
        const EngineCommand* e = scene_.GetPoolControl(controlNumber)->GetEvent(slot);
        return e ? e->code : 0;
    }

    SceneTestApp app_;
    TestScene scene_;  // outlives the host, which cleans it up once more
    // Declared last, the host is constructed after app_ and scene_ and destroyed before them.
    EngineTestHost host_;
};

TEST_F(ScenePoolTest, PoolsAreMadeOnceAndRecycled) {
    ASSERT_TRUE(host_.ok());
    std::set<uint32_t> sprites;
    // Every slot starts unbound: kind 0, tile kNeverBoundTile, and a hidden sprite parked at x
    // -100 with the 47-pixel tile width.
    for (int i = 0; i < kEntityPoolSize; ++i) {
        const EntitySlot* slot = scene_.GetEntitySlot(i);
        EXPECT_EQ(0, slot->kind);
        EXPECT_EQ(kNeverBoundTile, slot->tile);
        Entity* sprite = scene_.GetSlotSprite(i);
        ASSERT_NE(nullptr, sprite) << i;
        EXPECT_FALSE(sprite->IsVisible());
        EXPECT_EQ(-100, sprite->GetX());
        EXPECT_EQ(47, sprite->GetWidth());
        sprites.insert(slot->spriteId);
    }
    // The set holds one id per slot only if no two slots share a sprite.
    EXPECT_EQ(static_cast<size_t>(kEntityPoolSize), sprites.size());
    for (int c = 1; c <= kControlPoolSize; ++c) {
        ASSERT_NE(nullptr, scene_.GetPoolControl(c));
        EXPECT_EQ(nullptr, scene_.GetPoolControl(c)->GetEntity());
    }
    // Control numbers run from 1 to kControlPoolSize; 0 and one past the end find nothing.
    EXPECT_EQ(nullptr, scene_.GetPoolControl(0));
    EXPECT_EQ(nullptr, scene_.GetPoolControl(kControlPoolSize + 1));

    // The engine's counts are taken before any binding, to show at the end that binding only
    // reuses pooled objects.
    CoreManager* core = scene_.GetCoreManager();
    const size_t entities = core->GetEntityCount();
    const size_t controls = core->GetControlCount();
    // 336 places in use take slots 1..336 in order, and the own standing
    // tiles the 31 controls; place 337 finds no slot.
    int expected = 1;
    // Each place takes the next slot, so the slot numbers equal a running count. The 40 discards
    // span view 0, indexes 0..35, then view 1, indexes 0..3.
    for (int i = 0; i < kWallRecords; ++i) ASSERT_EQ(expected++, Place(kRecordWall, 0, i));
    for (int v = 0; v < kSceneViews; ++v)
        for (int i = 0; i < kHandRecords; ++i) ASSERT_EQ(expected++, Place(kRecordStanding, v, i, 1));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(expected++, Place(kRecordDiscard, i / 36, i % 36));
    ASSERT_EQ(kEntityPoolSize, expected);
    // With every slot taken, binding returns 0 and leaves the record's nObject at 0.
    EXPECT_EQ(0, Place(kRecordShown, 0, 0));
    EXPECT_EQ(0, scene_.GetTileRecord(kRecordShown, 0, 0)->nObject);

    int withControl = 0;
    // Only own-view standing tiles get a control, and only as many as the pool holds, so exactly
    // kControlPoolSize of them have one. The control points back at the slot's sprite and holds
    // the slot as user data.
    for (int i = 0; i < kHandRecords; ++i) {
        const TileRecord* r = scene_.GetTileRecord(kRecordStanding, kViewOwn, i);
        const EntitySlot* slot = scene_.GetEntitySlot(r->nObject);
        EXPECT_EQ(kRecordStanding, slot->kind);
        if (slot->control) {
            ++withControl;
            Control* control = scene_.GetPoolControl(slot->control);
            EXPECT_EQ(scene_.GetSlotSprite(r->nObject), control->GetEntity());
            EXPECT_EQ(slot, control->GetUserData());
        }
    }
    EXPECT_EQ(kControlPoolSize, withControl);
    // Standing tiles of view 1 get no control even though they are standing.
    for (int i = 0; i < kHandRecords; ++i)
        EXPECT_EQ(0, scene_.GetEntitySlot(scene_.GetTileRecord(kRecordStanding, 1, i)->nObject)->control);

    // Releasing a place frees the lowest slot and its control for the next one.
    TileRecord* own5 = scene_.GetTileRecord(kRecordStanding, kViewOwn, 5);
    // The slot, its control and its sprite are noted so the rebind below can be checked against
    // them.
    const int slot5 = own5->nObject;
    const int control5 = scene_.GetEntitySlot(slot5)->control;
    const uint32_t sprite5 = scene_.GetEntitySlot(slot5)->spriteId;
    ASSERT_NE(0, control5);
    scene_.UnbindRecord(own5);
    EXPECT_EQ(0, own5->nObject);
    // A released slot is marked kUnboundTile, which differs from the kNeverBoundTile of a slot
    // never used.
    EXPECT_EQ(kUnboundTile, scene_.GetEntitySlot(slot5)->tile);
    // Release detaches the control from both the sprite and the slot.
    EXPECT_EQ(nullptr, scene_.GetPoolControl(control5)->GetEntity());
    EXPECT_EQ(nullptr, scene_.GetPoolControl(control5)->GetUserData());
    // Slot 5's place is the only free one, so rebinding takes it back with the same sprite and
    // control.
    EXPECT_EQ(slot5, scene_.BindTileRecord(kRecordStanding, kViewOwn, 5));
    EXPECT_EQ(sprite5, scene_.GetEntitySlot(slot5)->spriteId);
    EXPECT_EQ(control5, scene_.GetEntitySlot(slot5)->control);

    // UnbindAllTiles clears kind and control and hides the sprite in every slot. The loop starts
    // at 1 because binding never hands out slot 0.
    scene_.UnbindAllTiles();
    for (int i = 1; i < kEntityPoolSize; ++i) {
        EXPECT_EQ(0, scene_.GetEntitySlot(i)->kind);
        EXPECT_EQ(0, scene_.GetEntitySlot(i)->control);
        EXPECT_FALSE(scene_.GetSlotSprite(i)->IsVisible());
    }
    for (int c = 1; c <= kControlPoolSize; ++c) EXPECT_EQ(nullptr, scene_.GetPoolControl(c)->GetEntity());
    // Binding never made or deleted an engine object.
    EXPECT_EQ(entities, core->GetEntityCount());
    EXPECT_EQ(controls, core->GetControlCount());
}

TEST_F(ScenePoolTest, TheCheckReleasesStaleBindings) {
    // Columns: kindAfterRebind gives the slot kind once the place is bound again, and -1 means the
    // place no longer binds at all.
    struct Case {
        const char* change;
        int kindAfterRebind;  // 0: the binding stays valid
        int controlAfter;     // the rebound slot holds a control
    } cases[] = {
        {"none", 0, 1},        {"standing->meld", kRecordLaid, 0}, {"raised", kRecordStanding, 1},
        {"not in use", -1, 0}, {"face", kRecordStanding, 1},       {"meld mark", kRecordLaid, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from empty pools and a zeroed record, so every case binds the same
        // fresh slot.
        scene_.UnbindAllTiles();
        TileRecord* r = scene_.GetTileRecord(kRecordStanding, kViewOwn, 2);
        *r = TileRecord{};
        const int slot = Place(kRecordStanding, kViewOwn, 2, 1);
        ASSERT_NE(0, slot);
        const std::string change = c.change;
        // Clearing Standing makes the place a laid tile, the same record as kind kRecordLaid; a
        // meld mark is tested with Standing cleared as well.
        if (change == "standing->meld") r->Standing = 0;
        if (change == "raised") r->Raised = 1;
        if (change == "not in use") r->InUse = 0;
        if (change == "face") r->Face = 11;
        if (change == "meld mark") {
            r->MeldMark = 1;
            r->Standing = 0;
        }
        // The check releases a binding when its record no longer matches what the slot was bound
        // as. Example: the face going from 10 to 11 releases slot 1, which is then bound again as
        // a standing tile with a control.
        scene_.CheckTileBindings();
        if (c.kindAfterRebind == 0) {
            EXPECT_EQ(slot, r->nObject) << change;
            continue;
        }
        EXPECT_EQ(0, r->nObject) << change;
        EXPECT_EQ(0, scene_.GetEntitySlot(slot)->kind) << change;
        const int again = scene_.BindTileRecord(kRecordStanding, kViewOwn, 2);
        // A record no longer in use is released and then refuses to bind, giving 0.
        if (c.kindAfterRebind < 0) {
            EXPECT_EQ(0, again) << change;
            continue;
        }
        ASSERT_NE(0, again) << change;
        EXPECT_EQ(c.kindAfterRebind, scene_.GetEntitySlot(again)->kind) << change;
        // Laid tiles come back without a control; standing own tiles come back with one.
        EXPECT_EQ(c.controlAfter, scene_.GetEntitySlot(again)->control != 0) << change;
    }
}

TEST_F(ScenePoolTest, OwnTileEventsFollowTheClockAndTheWaitState) {
    const int slot = Place(kRecordStanding, kViewOwn, 1, 1);
    const int control = scene_.GetEntitySlot(slot)->control;
    ASSERT_NE(0, control);
    // The hover and right-button drag events are set when the own standing tile is bound, whatever
    // the clock or wait state.
    EXPECT_EQ(kEventTileEnter, EventCode(control, kMouseSlotEnter));
    EXPECT_EQ(kEventTileLeave, EventCode(control, kMouseSlotLeave));
    EXPECT_EQ(kEventTileDragStart, EventCode(control, kMouseSlotRightDown));
    EXPECT_EQ(kEventTileDragDrop, EventCode(control, kMouseSlotRightUp));
    EXPECT_EQ(kEventTileDragMove, EventCode(control, kMouseSlotRightDrag));

    // pointTo is passed to SetPointTo; drawn sets whether own standing place 0 is in use; click is
    // the code the click slot must hold afterwards.
    struct Case {
        int pointTo, wait, drawn;
        int click;  // -1: whatever it was before
    } cases[] = {
        {6, kWaitNone, 1, kEventTileClickDiscard},
        {4, kWaitNone, 1, 0},
        {6, kWaitChi, 0, kEventTileClickChi},
        {6, kWaitPeng, 0, kEventTileClickPengWait},
        {6, kWaitKong, 0, kEventTileClickKong},
        {6, kWaitShao, 0, kEventTileClickShao},
        {6, kWaitTan, 0, kEventTileClickTan},
        {6, kWaitHu, 0, -1},
        {6, kWaitNone, 0, -1},
        {2, kWaitTan, 0, 0},
    };
    for (const Case& c : cases) {
        scene_.SetPointTo(c.pointTo);
        // Place 0, not the bound place 1, carries the drawn flag.
        scene_.GetTileRecord(kRecordStanding, kViewOwn, 0)->InUse = c.drawn;
        // Seed the click with a marker, then let a wait-state change rebind.
        scene_.GetPoolControl(control)->SetEvent(kMouseSlotClick, 1, 0, nullptr);
        // The middle state is 5 when the target is 0, and 0 otherwise, so the final SetWaitState
        // is always a change. A click still reading the marker 1 means that change rebound
        // nothing.
        scene_.SetWaitState(c.wait == 0 ? 5 : 0);
        scene_.GetPoolControl(control)->SetEvent(kMouseSlotClick, 1, 0, nullptr);
        scene_.SetWaitState(c.wait);
        // Example: pointTo 6, no wait and place 0 in use rebinds the click to the discard event;
        // pointTo 4 under the same states rebinds it to 0. Under kWaitHu, or with no wait and
        // place 0 unused, the marker 1 stays.
        EXPECT_EQ(c.click < 0 ? 1 : c.click, EventCode(control, kMouseSlotClick))
            << c.pointTo << " " << c.wait << " " << c.drawn;
    }
    // The same value again rebinds nothing.
    scene_.GetPoolControl(control)->SetEvent(kMouseSlotClick, 1, 0, nullptr);
    // Setting the wait state it already has leaves the click with the marker 1.
    scene_.SetWaitState(scene_.GetWaitState());
    EXPECT_EQ(1, EventCode(control, kMouseSlotClick));

    // A looker-on's tiles only answer hovering.
    app_.lookingOn = 1;
    scene_.UnbindAllTiles();
    const int looked = Place(kRecordStanding, kViewOwn, 1, 1);
    const int lookedControl = scene_.GetEntitySlot(looked)->control;
    ASSERT_NE(0, lookedControl);
    // All six slots are cleared first, so any code read afterwards was set by BindTileControl.
    for (int s : {kMouseSlotEnter, kMouseSlotLeave, kMouseSlotRightDown, kMouseSlotRightUp, kMouseSlotClick,
                  kMouseSlotRightDrag})
        scene_.GetPoolControl(lookedControl)->SetEvent(s, 0, 0, nullptr);
    scene_.BindTileControl(const_cast<EntitySlot*>(scene_.GetEntitySlot(looked)));
    // Under lookingOn only hover gets events, with the looker-on codes; the click and right-button
    // slots stay 0.
    EXPECT_EQ(kEventLookerTileEnter, EventCode(lookedControl, kMouseSlotEnter));
    EXPECT_EQ(kEventLookerTileLeave, EventCode(lookedControl, kMouseSlotLeave));
    for (int s : {kMouseSlotRightDown, kMouseSlotRightUp, kMouseSlotClick, kMouseSlotRightDrag})
        EXPECT_EQ(0, EventCode(lookedControl, s)) << s;
}

TEST_F(ScenePoolTest, PlateIconsAndWindMarkers) {
    // Ten icons: the tenth place is replaced; gaps are packed to the front.
    for (int place = 0; place < kPlateIcons; ++place)
        scene_.SetPlateIconSprite(
            2, place,
            static_cast<uint32_t>(
                scene_.CreateSprite(2, 0, 0, 0, 0, 0, 30, 30, "", kSceneNoColour)->GetId()));
    // Entry 1 of the icon table gets a 30x30 rectangle; the loop sets ids 1, 2, 3 in turn until
    // all ten places are filled.
    scene_.SetIconEntry(1, PlateIconEntry{0, 0, 0, 30, 30});
    for (int i = 0; i < kPlateIcons; ++i) scene_.SetPlateIcon(2, 1 + i % 3);
    EXPECT_EQ(kPlateIcons, scene_.DrawPlateIcons(2));
    // With all ten places full, a new id replaces the last one, leaving 7 at index 9.
    scene_.SetPlateIcon(2, 7);
    EXPECT_EQ(7, scene_.Plate(2).iconIds[kPlateIcons - 1]);
    // kPlateIconTableSize is one past the table, so the call changes nothing.
    scene_.SetPlateIcon(2, kPlateIconTableSize);  // outside the icon table
    EXPECT_EQ(7, scene_.Plate(2).iconIds[kPlateIcons - 1]);
    scene_.ClearPlateIcons();
    for (int id : scene_.Plate(2).iconIds) EXPECT_EQ(0, id);
    // After clearing, the first id goes to place 0, and only that place's sprite is visible.
    scene_.SetPlateIcon(2, 1);
    EXPECT_EQ(1, scene_.Plate(2).iconIds[0]);
    EXPECT_EQ(0, scene_.Plate(2).iconIds[kPlateIcons - 1]);
    EXPECT_TRUE(scene_.FindEntity(scene_.Plate(2).iconSpriteIds[0])->IsVisible());
    EXPECT_FALSE(scene_.FindEntity(scene_.Plate(2).iconSpriteIds[1])->IsVisible());

    // Dealer chair 2 is view 2 for own chair 0: markers 0..3 go to views 2, 1, 0, 3.
    CGameProfile profile;
    std::vector<uint8_t> start(kRoundStartBodySize, 0);
    start[44] = 2;
    ASSERT_TRUE(profile.SetRoundStart(start.data(), start.size()));
    // The profile is a local, so app_.profile is reset to null before the test returns.
    app_.profile = &profile;
    const RECT rects[kSceneViews] = {
        {10, 100, 50, 300}, {200, 10, 500, 60}, {690, 100, 730, 300}, {200, 540, 500, 590}};
    // Each marker sits 35 pixels inward from its hand rectangle's inner edge, centred along it.
    // Example: view 0's rectangle ends at x 50, giving x 85 and y (100+300)/2 = 200; view 3's
    // starts at y 540, giving y 505 and x 350.
    const POINT expected[kSceneViews] = {{50 + 35, 200}, {350, 60 + 35}, {690 - 35, 200}, {350, 540 - 35}};
    for (int v = 0; v < kSceneViews; ++v) scene_.handRects[v] = rects[v];
    uint32_t markers[kSceneViews];
    for (int i = 0; i < kSceneViews; ++i) {
        markers[i] = static_cast<uint32_t>(
            scene_.CreateSprite(2, -100, -100, 0, 0, 0, 59, 61, "", kSceneNoColour)->GetId());
        scene_.SetWindMarker(i, markers[i]);
    }
    scene_.PlaceWindMarkers();
    // Starting from the dealer's view 2, the markers go to views with falling numbers, wrapping
    // from 0 to 3.
    const int views[kSceneViews] = {2, 1, 0, 3};
    for (int i = 0; i < kSceneViews; ++i) {
        Entity* m = scene_.FindEntity(markers[i]);
        EXPECT_EQ(expected[views[i]].x, m->GetX()) << i;
        EXPECT_EQ(expected[views[i]].y, m->GetY()) << i;
        EXPECT_TRUE(m->IsVisible());
    }
    app_.profile = nullptr;
}

}  // namespace
