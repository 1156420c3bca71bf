// The declaring phase: 摊 and 韶 candidates, choosing and cancelling, the
// request bodies and the replies, laying the sets the server announces, 补
// of a 韶, and the turns of the 摊风 phase.
#include <gtest/gtest.h>

#include "engine/ui/mouse_controller.h"
#include "game/scene/scene_event_ids.h"
#include "tests/game/reaction_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"

namespace {

// Honour tiles: 东 南 西 北 中 发 白 are 108..114 (keys 31..37).
const int kEast = 108, kSouth = 109, kWest = 110, kNorth = 111, kRed = 112, kGreen = 113, kWhite = 114;

class DeclaringTest : public ::testing::Test, public ReactionTable {
protected:
    DeclaringTest() { SetPhase(false); }
    std::vector<int> Unlocked() {
        std::vector<int> out;
        for (int i = 0; i < 17; ++i) {
            TileRecord* r = scene_.Hand(kViewOwn, i);
            if (r->InUse && r->Standing && !r->Locked) out.push_back(r->Face);
        }
        return out;
    }
    // The 64-byte 229565 body of the own chair.
    static std::vector<uint8_t> ShaoBody(int tile, std::vector<int> copies) {
        BodyBuilder b(64);
        b.Put(0, 1001).Put(4, 7).Put(8, 3).Put(12, 0).Put(16, 0).Put(20, tile).PutList(24, copies);
        return b.bytes();
    }
    // The 196-byte 229571 / 229570 body of the own chair.
    static std::vector<uint8_t> TanBody(int tile, int kind) {
        BodyBuilder b(196);
        b.Put(0, 1001).Put(4, 7).Put(8, 3).Put(12, 0).Put(16, 0).Put(20, tile).Put(156, kind);
        return b.bytes();
    }
    // 229570 of a chair: kind, tiles, replacement and its wall place.
    static BodyBuilder TanNote(int chair, int kind, std::vector<int> tiles, int replacement, int place) {
        BodyBuilder b(196);
        b.Put(12, chair).Put(16, chair).Put(20, kind == 0x8000 ? tiles[0] : -1);
        b.Put(24, int(tiles.size())).PutList(28, tiles).Put(156, kind).Put(160, replacement).Put(164, place);
        return b;
    }
};

TEST_F(DeclaringTest, CandidatesForATableOfHands) {
    struct Case {
        bool phase, mayOpen;
        std::vector<int> hand;
        std::vector<int> shownRow;
        std::vector<int> shaoKeys;
        std::vector<int> tanKeys;
        int pass;
    };
    const Case cases[] = {
        {true,
         true,
         {kEast, kSouth, kWest, kNorth, kRed, kGreen, kWhite},
         {},
         {},
         {31, 32, 33, 34, 35, 36, 37},
         1},
        {true, true, {kEast, kSouth, kWest, kNorth}, {}, {}, {31, 32, 33, 34}, 1},
        {true, true, {kEast, kSouth, kWest, kNorth, kRed, kGreen}, {}, {}, {31, 32, 33, 34}, 1},
        {true, true, {kRed, kGreen, kWhite, 1}, {}, {}, {35, 36, 37}, 1},
        {true, false, {kEast, kSouth, kWest, kNorth}, {}, {}, {}, 0},  // after the first discard
        {false, false, {kEast + 7, 1}, {kEast}, {}, {31}, 0},          // a single 摊 onto the row
        {false, false, {1, 2}, {kEast}, {}, {}, 0},
        {true, false, {0, 9, 18, 1}, {}, {1}, {}, 1},  // three 一万: a 韶
        {false, true, {0, 9, 18, 27, 2, 11, 20}, {}, {1, 3}, {}, 0},
        {false, true, {200, 200, 200}, {}, {}, {}, 0},  // a face-down hand
    };
    for (const Case& c : cases) {
        SetPhase(c.phase);
        scene_.SetMayDeclareOpening(c.mayOpen);
        PutHand(scene_, kViewOwn, c.hand);
        scene_.LayoutShownRows();
        for (size_t i = 0; i < c.shownRow.size(); ++i) {
            scene_.Shown(kViewOwn, int(i))->InUse = 1;
            scene_.Shown(kViewOwn, int(i))->Face = c.shownRow[i];
        }
        for (int& b : scene_.buttons) b = 0;
        scene_.RecheckDeclarations();
        const ClaimOption* shao = scene_.GetClaimOption(kClaimShao);
        const ClaimOption* tan = scene_.GetClaimOption(kClaimTan);
        EXPECT_EQ(std::vector<int>(shao->candidates, shao->candidates + shao->count), c.shaoKeys);
        EXPECT_EQ(c.shaoKeys.empty() ? 0 : 1, scene_.buttons[kClaimShao]);
        EXPECT_EQ(std::vector<int>(tan->candidates, tan->candidates + tan->count), c.tanKeys)
            << c.hand.size();
        EXPECT_EQ(c.tanKeys.empty() ? 0 : 1, scene_.buttons[kClaimTan]);
        EXPECT_EQ(c.pass, scene_.buttons[kClaimPass]);
    }
    // The opening sets by counts.
    int counts[kTileKeyCount] = {};
    for (int k = 31; k <= 34; ++k) counts[k] = 1;
    EXPECT_EQ(0x1000, scene_.GetOpeningSet(counts));
    for (int k = 35; k <= 37; ++k) counts[k] = 1;
    EXPECT_EQ(0x4000, scene_.GetOpeningSet(counts));
    counts[31] = 0;
    EXPECT_EQ(0x2000, scene_.GetOpeningSet(counts));
}

TEST_F(DeclaringTest, ChoosingAndCancelling) {
    SetPhase(true);
    PutHand(scene_, kViewOwn, {0, 9, 18, kEast, kSouth, kWest, kNorth, 5});
    scene_.RecheckDeclarations();
    // Not at the own seat: nothing.
    scene_.SetPointTo(0);
    scene_.OnShaoButton();
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    scene_.SetPointTo(6);
    scene_.OnShaoButton();
    EXPECT_EQ(kWaitShao, scene_.GetWaitState());
    EXPECT_EQ(kCellChoosing, scene_.GetButtonCell(kClaimShao));
    EXPECT_EQ((std::vector<int>{0, 9, 18}), Unlocked());
    // The 摊 button cancels the running 韶 choice first.
    scene_.OnTanButton();
    EXPECT_EQ(kCellShao, scene_.GetButtonCell(kClaimShao));
    EXPECT_EQ(kCellChoosing, scene_.GetButtonCell(kClaimTan));
    EXPECT_EQ(kWaitTan, scene_.GetWaitState());
    EXPECT_EQ((std::vector<int>{kEast, kSouth, kWest, kNorth}), Unlocked());
    // Pressed again: cancelled; in the phase 过 stays offered.
    scene_.buttons[kClaimPass] = 0;
    scene_.OnTanButton();
    EXPECT_EQ(kCellTan, scene_.GetButtonCell(kClaimTan));
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
    EXPECT_EQ(8u, Unlocked().size());
    EXPECT_EQ(1, scene_.buttons[kClaimPass]);
    // A looker-on chooses nothing.
    app_.lookingOn = 1;
    scene_.OnShaoButton();
    EXPECT_EQ(kWaitNone, scene_.GetWaitState());
}

TEST_F(DeclaringTest, DeclareShaoRepliesAndTheRequestBody) {
    struct Case {
        int code;
        int result;
        int waitState;
        int countdown;
        bool laid;
    };
    const Case cases[] = {
        {kReplyAccepted, 1, kWaitNone, 8, true},
        {kReplyAcceptedNotDone, 0, kWaitShao, 1, false},
        {kReplyRefused, 0, kWaitNone, 20, false},
        {kReplyTimedOut, 0, kWaitNone, 20, false},
    };
    for (const Case& c : cases) {
        scene_.SetShaoKeys({}, {});
        PutHand(scene_, kViewOwn, {0, 9, 18, 27, 5});  // four 一万 and 七万
        scene_.SetPointTo(6);
        scene_.SetWaitState(kWaitNone);
        scene_.SetCountdownValue(20);
        app_.requester.sent.clear();
        app_.requester.codes[229565] = c.code;
        EXPECT_EQ(c.result, scene_.DeclareShao(2));  // place 2 holds 9
        ASSERT_EQ(1u, app_.requester.sent.size());
        EXPECT_EQ(ShaoBody(9, {0, 18, 27}), app_.requester.sent[0].body);
        EXPECT_EQ(c.waitState, scene_.GetWaitState());
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown);
        if (!c.laid) {
            EXPECT_EQ((std::vector<int>{0, 9, 18, 27, 5}), HandFaces(scene_, kViewOwn));
            EXPECT_EQ(-1, scene_.GetShaoKeys()[0]);
            continue;
        }
        // Places 21, 20, 19 hold the set, only the middle one face up.
        const int faces[] = {9, 0, 18};
        for (int k = 0; k < 3; ++k) {
            TileRecord* r = scene_.Hand(kViewOwn, 21 - k);
            EXPECT_EQ(faces[k], r->Face);
            EXPECT_EQ(6, r->MeldMark);
            EXPECT_EQ(1, r->InUse);
            EXPECT_EQ(0, r->Standing);
            EXPECT_EQ(k == 1 ? 1 : 0, r->nFace);
            EXPECT_EQ(26 * k, r->X);
            EXPECT_EQ(scene_.GetMeldOffsetY(kViewOwn), r->Y);
        }
        // The first standing tile moved into the drawn-tile place.
        EXPECT_EQ((std::vector<int>{27, 5}), HandFaces(scene_, kViewOwn));
        EXPECT_EQ(1, scene_.Hand(kViewOwn, 0)->InUse);
        EXPECT_EQ(1, scene_.GetShaoKeys()[0]);
        EXPECT_EQ(1, scene_.GetShaoKeysThisTurn()[0]);
    }
}

TEST_F(DeclaringTest, ShaoCanBeCompletedFromTheNextTurn) {
    scene_.SetShaoKeys({}, {});
    PutHand(scene_, kViewOwn, {0, 9, 18, 27, 5});
    scene_.SetPointTo(6);
    ASSERT_EQ(1, scene_.DeclareShao(2));
    // The same turn: no 补.
    scene_.buttons[kClaimKong] = 0;
    scene_.CheckShaoAdd();
    EXPECT_EQ(0, scene_.buttons[kClaimKong]);
    EXPECT_EQ(0, scene_.IsAddableShaoKey(1));
    // The discard empties the keys of this turn; the next turn may add the fourth.
    scene_.ClearShaoKeysThisTurn();
    scene_.CheckShaoAdd();
    EXPECT_EQ(1, scene_.buttons[kClaimKong]);
    scene_.MarkShaoAddTiles();
    EXPECT_EQ(std::vector<int>{27}, Unlocked());
    // A 韶 laid in the phase is addable once the phase is over.
    SetPhase(true);
    scene_.SetShaoKeys({}, {});
    PutHand(scene_, kViewOwn, {0, 9, 18, 27, 5});
    ASSERT_EQ(1, scene_.DeclareShao(2));
    EXPECT_EQ(-1, scene_.GetShaoKeysThisTurn()[0]);
    SetPhase(false);
    scene_.buttons[kClaimKong] = 0;
    scene_.CheckShaoAdd();
    EXPECT_EQ(1, scene_.buttons[kClaimKong]);
}

TEST_F(DeclaringTest, DeclareTanRepliesAndTheRequestBodies) {
    struct Case {
        int offer, confirm;
        int result;
        int waitState;
        size_t sent;
        bool onShow;
        int tanCell;
    };
    const Case cases[] = {
        {kReplyAcceptedNotDone, 0, 0, kWaitTan, 1, true, kCellChoosing},
        {kReplyAccepted, kReplyRefused, 1, kWaitNone, 2, false, kCellTan},  // the choice is cancelled
        {kReplyAccepted, kReplyAccepted, 1, kWaitTan, 2, false, kCellChoosing},
        {kReplyDisconnected, 0, 0, kWaitTan, 1, false, kCellChoosing},  // the choice stays open
    };
    for (const Case& c : cases) {
        SetPhase(true);
        scene_.SetMayDeclareOpening(1);
        PutHand(scene_, kViewOwn, {kEast, kSouth, kWest, kNorth, 5});
        scene_.Big(kViewOwn)->InUse = 0;
        scene_.SetPointTo(6);
        scene_.SetButtonCell(kClaimTan, kCellTan);
        scene_.SetWaitState(kWaitNone);
        scene_.RecheckDeclarations();
        scene_.OnTanButton();
        ASSERT_EQ(kWaitTan, scene_.GetWaitState());
        app_.requester.sent.clear();
        app_.requester.codes[229571] = c.offer;
        app_.requester.codes[229570] = c.confirm;
        scene_.events.clear();
        EXPECT_EQ(c.result, scene_.DeclareTan(2));  // place 2 holds 南
        ASSERT_EQ(c.sent, app_.requester.sent.size());
        EXPECT_EQ(229571, app_.requester.sent[0].id);
        EXPECT_EQ(TanBody(kSouth, 0x1000), app_.requester.sent[0].body);
        if (c.sent > 1) {
            EXPECT_EQ(229570, app_.requester.sent[1].id);
            EXPECT_EQ(TanBody(kSouth, 0x1000), app_.requester.sent[1].body);
        }
        EXPECT_EQ(c.waitState, scene_.GetWaitState());
        EXPECT_EQ(c.onShow ? 1 : 0, scene_.Big(kViewOwn)->InUse);
        EXPECT_EQ(c.tanCell, scene_.GetButtonCell(kClaimTan));
        if (c.onShow) {
            EXPECT_EQ(kSouth, scene_.Big(kViewOwn)->Face);
            EXPECT_EQ(10, scene_.GetClockState().countdown);
            EXPECT_EQ((std::vector<int>{kEast, kWest, kNorth, 5}), HandFaces(scene_, kViewOwn));
            EXPECT_TRUE(scene_.Has("resource 29103/0"));
        }
    }
    // Outside the phase a single tile onto the row is kind 0x8000.
    SetPhase(false);
    PutHand(scene_, kViewOwn, {kEast + 7, 5});
    scene_.LayoutShownRows();
    scene_.Shown(kViewOwn, 0)->InUse = 1;
    scene_.Shown(kViewOwn, 0)->Face = kEast;
    scene_.RecheckDeclarations();
    app_.requester.sent.clear();
    app_.requester.codes[229571] = kReplyRefused;
    scene_.DeclareTan(1);
    ASSERT_EQ(1u, app_.requester.sent.size());
    EXPECT_EQ(TanBody(kEast + 7, 0x8000), app_.requester.sent[0].body);
}

TEST_F(DeclaringTest, ShaoOfOtherSeatsIsLaidFaceDown) {
    PutHand(scene_, 0, std::vector<int>(16, 200));
    PutHand(scene_, 2, std::vector<int>(16, 200));
    scene_.SetPointTo(6);
    BodyBuilder b(64);
    b.Put(12, 1).PutList(20, {40, 49, 58});
    scene_.OnShaoNotify(b.data(), b.size());
    scene_.OnShaoNotify(b.data(), b.size());
    EXPECT_TRUE(scene_.Has("voice shao 0"));
    // View 0: groups 21 and 17, each Y = 67 m + 15 + 21 k.
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 3; ++k) {
            TileRecord* r = scene_.Hand(0, 21 - 4 * m - k);
            EXPECT_EQ(6, r->MeldMark);
            EXPECT_EQ(0, r->nFace);
            EXPECT_EQ(2, r->Orientation);
            EXPECT_EQ(0, r->X);
            EXPECT_EQ(67 * m + 15 + 21 * k, r->Y);
        }
    // Two sets took six face-down tiles; the drawn-tile place is in use.
    EXPECT_EQ(11u, HandFaces(scene_, 0).size());
    EXPECT_EQ(1, scene_.Hand(0, 0)->InUse);
    EXPECT_EQ(0, scene_.GetClockState().nPointTo);
    EXPECT_EQ(8, scene_.GetClockState().countdown);
    // View 2 counts from the hand's far end.
    BodyBuilder right(64);
    right.Put(12, 2).PutList(20, {41, 50, 59});
    scene_.OnShaoNotify(right.data(), right.size());
    for (int k = 0; k < 3; ++k) {
        TileRecord* r = scene_.Hand(2, 21 - k);
        EXPECT_EQ(scene_.GetMeldOffsetX(2), r->X);
        EXPECT_EQ(scene_.GetHandLength(2) - 32 - 21 * k, r->Y);
        EXPECT_EQ(0, r->Orientation);
    }
    // A hand full of sets lays nothing more and writes no place below 0.
    for (int g = 21; g >= 1; g -= 4) scene_.Hand(2, g)->InUse = 1;
    scene_.Hand(2, 1)->Face = 7;
    scene_.OnShaoNotify(right.data(), right.size());
    EXPECT_EQ(7, scene_.Hand(2, 1)->Face);
}

TEST_F(DeclaringTest, TanNotificationsKeepOrPassTheTurn) {
    struct Case {
        int kind;
        std::vector<int> tiles;
        int replacement, place;
        int pointTo, countdown;
    };
    const Case cases[] = {
        {0x2000, {kRed, kGreen, kWhite}, -1, 70, 0, 8},          // dragons: the turn stays
        {0x1000, {kEast, kSouth, kWest, kNorth}, -1, 70, 6, 4},  // winds: on to the next seat
        {0x1000, {kEast, kSouth, kWest, kNorth}, 60, 70, 0, 8},  // with a replacement
        {0x8000, {kEast + 7}, -1, 70, 6, 4},
    };
    for (const Case& c : cases) {
        SetPhase(false);
        scene_.SetWallInUse(1);
        scene_.LayoutShownRows();
        PutHand(scene_, 0, std::vector<int>(16, 200), true);
        scene_.SetPointTo(0);
        const BodyBuilder b = TanNote(1, c.kind, c.tiles, c.replacement, c.place);
        scene_.OnTanNotify(b.data(), b.size());
        for (size_t i = 0; i < c.tiles.size(); ++i) EXPECT_EQ(c.tiles[i], scene_.Shown(0, int(i))->Face);
        EXPECT_EQ(c.pointTo, scene_.GetClockState().nPointTo) << c.kind;
        EXPECT_EQ(c.countdown, scene_.GetClockState().countdown) << c.kind;
        // Only a replacement tile leaves the wall.
        EXPECT_EQ(c.replacement == -1 ? 1 : 0, scene_.Wall(c.place)->InUse) << c.kind;
    }
}

TEST_F(DeclaringTest, TanTileOnShowOffersPengAndHu) {
    PutHand(scene_, kViewOwn, {kEast + 7, kEast + 14, 5});
    PutHand(scene_, 0, std::vector<int>(16, 200), true);
    BodyBuilder b(196);
    b.Put(12, 1).Put(20, kEast).Put(168 + 4 * 0, 0x1 | 0x8);
    scene_.OnTanTileNotify(b.data(), b.size());
    EXPECT_EQ(kEast, scene_.Big(0)->Face);
    EXPECT_EQ(1, scene_.Big(0)->InUse);
    EXPECT_EQ(0, scene_.Hand(0, 0)->InUse);
    EXPECT_EQ(kWaitTan, scene_.GetWaitState());
    EXPECT_EQ(4, scene_.GetClockState().countdown);
    const ClaimOption* peng = scene_.GetClaimOption(kClaimPeng);
    EXPECT_EQ(2, peng->count);
    EXPECT_EQ(1, peng->chair);
    EXPECT_EQ(kEast, scene_.GetClaimOption(kClaimHu)->tile);
    EXPECT_EQ(1, scene_.GetClaimOption(kClaimHu)->enabled);
    for (int i : {kClaimPeng, kClaimHu, kClaimPass}) EXPECT_EQ(1, scene_.buttons[i]) << i;
    // The own offer already on show: its notification changes nothing.
    scene_.events.clear();
    BodyBuilder own(196);
    own.Put(12, 0).Put(20, 5);
    scene_.OnTanTileNotify(own.data(), own.size());
    EXPECT_TRUE(scene_.events.empty());
}

TEST_F(DeclaringTest, TanFengTurns) {
    SetPhase(true);
    // Event 210078: the dealer (the own chair) has nothing to declare and passes.
    PutHand(scene_, kViewOwn, {1, 2, 3});
    scene_.OnEvent(EngineCommand{210078, nullptr, 0});
    ASSERT_EQ(1u, app_.chatLines.size());
    EXPECT_EQ(" <c=0>三家摊风：<c=0>可摊可韶不可补!\r\n", app_.chatLines[0]);
    EXPECT_EQ(1, app_.requester.passes);
    // Another seat's turn.
    app_.chatLines.clear();
    scene_.SetPointTo(6);
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 2).Put(16, 8).data(), 32);
    EXPECT_EQ(std::vector<std::string>{" <c=0>等待 Wang 摊风！\r\n"}, app_.chatLines);
    EXPECT_EQ(4, scene_.GetClockState().nPointTo);
    EXPECT_EQ(8, scene_.GetClockState().countdown);
    // The own turn with a 韶 to declare: 过 offered, no pass sent.
    PutHand(scene_, kViewOwn, {0, 9, 18});
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 0).Put(16, 8).data(), 32);
    EXPECT_EQ(1, app_.requester.passes);
    EXPECT_EQ(1, scene_.buttons[kClaimPass]);
    EXPECT_EQ(1, scene_.buttons[kClaimShao]);
    // The phase ends; chair 1 plays first; the seats that did not deal merge their drawn tiles.
    PutHand(scene_, 0, {200, 200}, true);
    app_.chatLines.clear();
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 1).Put(16, 9).Put(20, 0x8).data(), 32);
    EXPECT_EQ(std::vector<std::string>{" <c=255>摊风结束,开始打牌!\r\n"}, app_.chatLines);
    EXPECT_EQ(257, profile_.GetStateFlags());
    EXPECT_EQ(0, profile_.GetStateFlags() & 0x2);  // the phase is over
    EXPECT_EQ(0, scene_.Hand(0, 0)->InUse);
    EXPECT_TRUE(scene_.Has("self hu 8"));
    // A chair without a seat is dropped.
    app_.chatLines.clear();
    scene_.OnSystemNotify(BodyBuilder(32).Put(12, 5).Put(16, 8).data(), 32);
    EXPECT_TRUE(app_.chatLines.empty());
}

// A click on an own hand tile while a 韶 is chosen: a locked tile does
// nothing, a candidate sends the request.
TEST(DeclaringClick, HandTileClickDeclaresOnlyACandidate) {
    ReactionApp app;
    CGameProfile profile;
    app.profile = &profile;
    app.header.chair = 0;
    EngineTestHost host(1024, 768);
    ASSERT_TRUE(host.ok());
    app.tableView = &host;
    ReactionScene scene;
    scene.SetPlayerCount(3);
    scene.createPoolsAtEntry = true;
    scene.drawHands = true;
    host.Attach(&scene);
    host.FirstUpdate();
    host.EnterGame();
    scene.FillLayout(0);
    scene.LayoutHands();
    scene.handRects[kViewOwn] = RECT{47, 600, 47 + 930, 600 + 87};
    PutHand(scene, kViewOwn, {0, 9, 18, 5});
    scene.SetPointTo(6);
    scene.RecheckDeclarations();
    scene.OnShaoButton();
    ASSERT_EQ(kWaitShao, scene.GetWaitState());
    auto click = [&](int place) {
        MouseState m = {};
        const EntitySlot* slot = scene.GetEntitySlot(scene.Hand(kViewOwn, place)->nObject);
        ASSERT_NE(nullptr, slot);
        m.controlId = scene.GetPoolControl(slot->control)->GetId();
        scene.OnEvent(EngineCommand{kEventTileClickShao, &m, 0});
    };
    app.requester.codes[229565] = kReplyAcceptedNotDone;
    click(4);  // 七万: locked
    EXPECT_EQ(0, app.requester.Count(229565));
    click(2);  // 9: a candidate
    ASSERT_EQ(1, app.requester.Count(229565));
    EXPECT_EQ(9, IntAt(app.requester.sent[0].body, 20));
    // A looker-on's click does nothing.
    app.lookingOn = 1;
    click(1);
    EXPECT_EQ(1, app.requester.Count(229565));
    scene.Cleanup();
    app.tableView = nullptr;
    app.profile = nullptr;
}

}  // namespace
