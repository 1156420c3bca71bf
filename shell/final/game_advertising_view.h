// CGameAdvertisingView: this game's advert and score-board pane: its own
// colours, wider name column and a longer wait before the advert returns;
// entering a running game (or looking on) brings back the rounds played so
// far from the game snapshot.
#pragma once
#include "shell/mahjong/advert_bet_view.h"

// Game snapshot: the rounds at +32, the running totals at +5016 (4 chairs),
// then 100 round scores per chair from +5028.
constexpr size_t kSnapshotRoundsOffset = 32;
constexpr size_t kSnapshotTotalsOffset = 5016;
constexpr size_t kSnapshotRoundScoresOffset = 5028;
constexpr int kSnapshotRoundSlots = 100;

extern const char kGameAdvertisingColumns[];  // "用户名|110|0|总成绩|75|2|"
extern const AdvertPaneStyle kGameAdvertisingStyle;

class CGameAdvertisingView : public CAdvertBetView {
    DECLARE_DYNCREATE(CGameAdvertisingView)
public:
    CGameAdvertisingView();
    ~CGameAdvertisingView() override;

    // The totals and rounds of a snapshot (kGameSnapshotSize bytes); the
    // round being played is not counted.
    void RestoreFromSnapshot(const uint8_t* snapshot, bool roundRunning);

protected:
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
