// The 摊风 phase on the entered table: the operation bar is on show and the
// own turn offers the 摊, 韶 and 过 buttons the hand allows, for the dealer
// at the phase's start and for another chair when its turn comes.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/entities/picture_entity.h"
#include "tests/game/table_fixture.h"

namespace {

// Round-start header fields of the profile.
const size_t kDealerAt = 44, kCurrentChairAt = 52, kStateAt = 56, kDiscardSecondsAt = 72;
// State flags: round running with the 摊风 phase.
const int kPhaseRunning = 0x3;
// Operation buttons.
const int kTan = 7, kShao = 6, kPass = 5, kKong = 2;

class TanFengButtons : public TableTest {
protected:
    void SetHeader(size_t at, int v) { std::memcpy(profile.GetRoundStart() + at, &v, 4); }

    // A round in its 摊风 phase dealt by `dealer`; the own chair is 0.
    void EnterPhase(int dealer) {
        Enter();
        SetHeader(kDealerAt, dealer);
        SetHeader(kCurrentChairAt, dealer);
        SetHeader(kStateAt, kPhaseRunning);
        SetHeader(kDiscardSecondsAt, 8);
        app.SetSeatName(1, "Li");
        app.SetSeatName(2, "Wang");
    }

    // The own hand: the first tile in the drawn-tile place when there is one.
    void PutOwnHand(const std::vector<int>& tiles, bool drawn) {
        for (int i = 0; i < 22; ++i) {
            TileRecord* r = scene.GetTileRecord(kRecordStanding, kViewOwn, i);
            std::memset(r, 0, sizeof *r);
        }
        int place = drawn ? 0 : 1;
        for (int t : tiles) {
            TileRecord* r = scene.GetTileRecord(kRecordStanding, kViewOwn, place++);
            r->Face = t;
            r->InUse = 1;
            r->Standing = 1;
            r->nFace = 1;
        }
    }

    // The end of the deal and the second after it, on the manual clock.
    void RunPhaseStart() {
        scene.StartTanFengPhase();
        Run(1100);
    }

    // The last enabled state given to operation button n (-1: never set).
    int LastEnabled(int n) {
        Control* c = scene.GetButtonControl(n);
        int on = -1;
        for (const auto& e : scene.enabled)
            if (c && e.first == c->GetId()) on = e.second;
        return on;
    }
    bool Shown(int n) {
        Entity* e = EntityOf(scene.GetButtonControl(n));
        return e && e->IsVisible();
    }

    struct Offer {
        int tan, shao, pass;
    };
    void ExpectOffer(const Offer& want, const char* what) {
        EXPECT_TRUE(scene.Bar(0)->GetRoot()->IsVisible()) << what;
        const int numbers[] = {kTan, kShao, kPass};
        const int states[] = {want.tan, want.shao, want.pass};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(states[i], LastEnabled(numbers[i])) << what << " button " << numbers[i];
            // Every button of the bar is on show, enabled or not.
            EXPECT_TRUE(Shown(numbers[i])) << what << " button " << numbers[i];
        }
        for (const std::string& a : scene.actions) EXPECT_NE("pass", a) << what;
    }
};

// Honours 东南西北中发白 are 108..114 (and + 7, + 14, + 21); 一洞 is 72, 81, 90, 99.
const std::vector<int> kDragonsHand = {121, 1,  4,   12,  61,  62,  66,  73, 76,
                                       78,  83, 101, 116, 117, 120, 131, 133};  // drawn 白, 中 and 发
const std::vector<int> kShaoHand = {2,  72, 81, 90, 5,   14,  40,  44, 50,
                                    60, 64, 80, 85, 100, 108, 109, 112};  // three 一洞

struct DealerCase {
    const char* what;
    std::vector<int> hand;
    int tan, shao, pass;
    std::vector<int> tanKeys;
    int choice, normalCell;  // the offered choice's button and its own cell
};
void PrintTo(const DealerCase& c, std::ostream* os) { *os << c.what; }

class DealerPhaseStart : public TanFengButtons, public ::testing::WithParamInterface<DealerCase> {};

TEST_P(DealerPhaseStart, OffersTheDeclarationsOfTheHand) {
    const DealerCase& c = GetParam();
    EnterPhase(0);
    PutOwnHand(c.hand, true);
    RunPhaseStart();
    ASSERT_FALSE(app.chatLines.empty());
    EXPECT_EQ(" <c=0>三家摊风：<c=0>可摊可韶不可补!\r\n", app.chatLines.back());
    ExpectOffer({c.tan, c.shao, c.pass}, c.what);
    EXPECT_EQ(0, LastEnabled(kKong));
    const ClaimOption* tan = scene.GetClaimOption(kTan);
    EXPECT_EQ(c.tanKeys, std::vector<int>(tan->candidates, tan->candidates + tan->count));
    // Its button starts the choice with the choosing cell and cancels it with its own cell.
    const int w = scene.TileLayoutAt(TileLayout::ButtonCellW);
    Entity* button = EntityOf(scene.GetButtonControl(c.choice));
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(6, scene.GetClockState().nPointTo);
    const int waits[] = {c.choice == kTan ? kWaitTan : kWaitShao, kWaitNone};
    const int cells[] = {5, c.normalCell};
    for (int press = 0; press < 2; ++press) {
        if (c.choice == kTan)
            scene.OnTanButton();
        else
            scene.OnShaoButton();
        EXPECT_EQ(waits[press], scene.GetWaitState()) << press;
        EXPECT_EQ(cells[press] * w, BitSingle::Data(button)->sourceX) << press;
        EXPECT_EQ(cells[press], scene.GetButtonCell(c.choice)) << press;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hands, DealerPhaseStart,
    ::testing::Values(DealerCase{"three dragons", kDragonsHand, 1, 0, 1, {35, 36, 37}, kTan, 6},
                      DealerCase{"three 一洞", kShaoHand, 0, 1, 1, {}, kShao, 7}));

TEST_F(TanFengButtons, AnotherChairsTurnComesToTheOwnChair) {
    EnterPhase(1);
    // Without the drawn-tile place, and without one 万 of the dealer's hand.
    std::vector<int> hand = kDragonsHand;
    hand.erase(hand.begin() + 1);
    PutOwnHand(hand, false);
    RunPhaseStart();
    EXPECT_EQ(" <c=0>等待 Li 摊风！\r\n", app.chatLines.back());
    EXPECT_NE(1, LastEnabled(kTan));
    EXPECT_NE(1, LastEnabled(kPass));
    // 229500 type 8: the own chair's turn.
    uint8_t body[32] = {};
    const int chair = 0, type = 8;
    std::memcpy(body + 12, &chair, 4);
    std::memcpy(body + 16, &type, 4);
    scene.OnSystemNotify(body, sizeof body);
    ExpectOffer({1, 0, 1}, "own turn");
    EXPECT_EQ(6, scene.GetClockState().nPointTo);
}

}  // namespace
