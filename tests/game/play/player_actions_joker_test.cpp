// The joker highlight of the own drawn tile: its end comes back after the
// delay and the place shows its own face again; a table closed before the
// end frees nothing of the scene's.
#include <gtest/gtest.h>

#include "engine/entities/picture_entity.h"
#include "tests/game/table_fixture.h"

namespace {

const int kHighlightMs = 1000;
// Well past the highlight, in 10 ms frames.
const int kDeadlineMs = 5 * kHighlightMs;
const int kJokerFace = 5;

class JokerHighlight : public TableTest {
protected:
    // Place 0 of the own hand (the drawn tile) in use with a bound sprite,
    // then highlighted.
    Entity* HighlightDrawnTile() {
        Enter();
        TileRecord* drawn = scene.GetTileRecord(kRecordStanding, kViewOwn, 0);
        drawn->InUse = drawn->Standing = drawn->nFace = 1;
        drawn->Face = kJokerFace;
        scene.RefreshSeatHand(kViewOwn);
        Entity* sprite = scene.GetSlotSprite(drawn->nObject);
        if (!sprite) return nullptr;
        scene.StartJokerHighlight();
        return sprite;
    }
    bool ShowsJoker(Entity* sprite) {
        return BitSingle::Data(sprite)->pictureId == scene.GetImageFrameByName("财神", 0).pictureId;
    }
};

TEST_F(JokerHighlight, TheEndRestoresTheFace) {
    Entity* sprite = HighlightDrawnTile();
    ASSERT_NE(nullptr, sprite);
    ASSERT_TRUE(ShowsJoker(sprite));
    const long foreign = CommandDataForeignFreeCount();
    TileRecord* drawn = scene.GetTileRecord(kRecordStanding, kViewOwn, 0);
    int waited = 0;
    for (; waited < kDeadlineMs; waited += 10) {
        Run(10);
        Entity* now = scene.GetSlotSprite(drawn->nObject);
        if (now && !ShowsJoker(now)) break;
    }
    EXPECT_LT(waited, kDeadlineMs);
    EXPECT_GE(waited, kHighlightMs - 100);  // not before its delay
    EXPECT_EQ(foreign, CommandDataForeignFreeCount());
}

TEST_F(JokerHighlight, ATableClosedDuringTheHighlightFreesNothingOfTheScene) {
    const long liveAtStart = CommandDataLiveCount();
    const long foreign = CommandDataForeignFreeCount();
    ASSERT_NE(nullptr, HighlightDrawnTile());
    Run(100);
    DestroyTable();
    EXPECT_EQ(foreign, CommandDataForeignFreeCount());
    EXPECT_EQ(liveAtStart, CommandDataLiveCount());
}

}  // namespace
