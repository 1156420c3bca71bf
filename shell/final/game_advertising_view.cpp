/*
 * The advert pane's score board. It passes kGameAdvertisingStyle and its two-column spec to
 * CAdvertBetView. When the game is entered with a handed-over text and the app is in a running
 * game or watching one, it refills the score list from the app's game snapshot. Per-chair totals
 * go in the total column, then one column per finished round holds each chair's score for that
 * round.
 */
#include <winsock2.h>

#include "shell/final/game_advertising_view.h"

#include <algorithm>
#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/mj_game_profile.h"
#include "net/hand_over_registry.h"
#include "shell/framework/decimal_text.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_app.h"

// Two columns: the first 110 wide and left-aligned, the second 75 wide and centred.
const char kGameAdvertisingColumns[] = "用户名|110|0|总成绩|75|2|";
const AdvertPaneStyle kGameAdvertisingStyle = {10, 0x547319, 0x76A058, 0x4D5F10, kGameAdvertisingColumns};

// Chair c's round k is read at the base offset plus 4 * (slots * c + k), which this keeps inside
// the snapshot for every chair and slot.
static_assert(kSnapshotRoundScoresOffset + 4 * size_t(kSnapshotRoundSlots) * kScoreChairs <=
                  kGameSnapshotSize,
              "the round scores lie inside the snapshot");

namespace {

int SnapshotInt(const uint8_t* snapshot, size_t at) { return ReadLE32(snapshot + at); }

}  // namespace

IMPLEMENT_DYNCREATE(CGameAdvertisingView, CAdvertBetView)

BEGIN_MESSAGE_MAP(CGameAdvertisingView, CAdvertBetView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
END_MESSAGE_MAP()

CGameAdvertisingView::CGameAdvertisingView() : CAdvertBetView(kGameAdvertisingStyle) {}

CGameAdvertisingView::~CGameAdvertisingView() = default;

LRESULT CGameAdvertisingView::OnGameEntered(WPARAM wParam, LPARAM lParam) {
    // A message the registry refuses is dropped by the base handler; only
    // the real entry restores the board.
    bool handedOver =
        HandOverRegistry::Instance().Holds(kHandOverPaneText, reinterpret_cast<void*>(wParam), nullptr);
    // The registry is asked before the base handler runs, so the answer concerns the pointer as it
    // arrived.
    CAdvertBetView::OnGameEntered(wParam, lParam);
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    // Without an accepted text, a CMJGameApp, or a running or watched game, the board stays as the
    // base handler left it.
    if (!handedOver || !app || !(app->IsInRunningGame() || app->IsLooker())) return 0;
    if (const uint8_t* snapshot = app->GetGameSnapshot()) RestoreFromSnapshot(snapshot, app->IsGamePlaying());
    return 0;
}

void CGameAdvertisingView::RestoreFromSnapshot(const uint8_t* snapshot, bool roundRunning) {
    if (!snapshot || !scoreList_.GetSafeHwnd()) return;
    int rounds = SnapshotInt(snapshot, kSnapshotRoundsOffset);
    // A round in progress is not counted, so its scores are not shown; with 0 rounds this gives
    // -1, which the clamp turns to 0.
    if (roundRunning) --rounds;
    // The snapshot holds the scores of 100 rounds; more are not shown.
    rounds = std::max(0, std::min(rounds, kSnapshotRoundSlots));
    for (int chair = 0; chair < kScoreChairs; ++chair)
        roundTotals_[chair] = SnapshotInt(snapshot, kSnapshotTotalsOffset + 4 * size_t(chair));
    int chairs = ScoreChairCount();
    for (int chair = 0; chair < chairs; ++chair) {
        int row = RowOfChair(chair);
        if (row >= 0) scoreList_.SetItemText(row, kScoreTotalColumn, DecimalText(roundTotals_[chair]));
    }
    for (int k = 0; k < rounds; ++k) {
        InsertRoundColumn(k + 1);
        for (int chair = 0; chair < chairs; ++chair) {
            int row = RowOfChair(chair);
            // Each chair holds a block of kSnapshotRoundSlots 4-byte scores, so chair 1's third
            // round is at the base plus 4 * kSnapshotRoundSlots + 8.
            size_t at =
                kSnapshotRoundScoresOffset + 4 * size_t(kSnapshotRoundSlots) * size_t(chair) + 4 * size_t(k);
            if (row >= 0)
                scoreList_.SetItemText(row, kRoundColumnIndex, DecimalText(SnapshotInt(snapshot, at)));
        }
    }
}
