// CSettlementDlg: the modeless dialog at the end of a round: one row per seat
// (portrait, name with the dealer mark, points, silver, how the round ended
// for the seat) and the score items of the seat selected in that list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/profile/mj_game_profile.h"
#include "platform/classlib/controls.h"
#include "platform/classlib/dialog.h"

class GameTableScene;

// Seats with a row in the dialog.
const int kSettlementChairs = 3;
// Score items of a detail record (ints at 12 + 4 i).
const int kSettlementItems = 7;
// Names at the result's offset 1228: '|'-separated in 292 bytes, at most 32.
const size_t kResultNamesSize = kRoundResultSize - kResultNamesOffset;
const int kResultNamesMax = 32;
// Dialog column widths are for 96 dots per inch.
const int kSettlementBaseDpi = 96;
// The dialog sits this much above the middle of the table pane.
const int kSettlementLift = 40;

class CSettlementDlg : public CDialog {
public:
    explicit CSettlementDlg(CWnd* parent = nullptr);
    ~CSettlementDlg() override;

    // Who hears of the closing (OnSettlementClosed); the scene owning the dialog.
    void SetScene(GameTableScene* scene) { m_scene = scene; }

    // Copies the 1520-byte result and `length` bytes of the detail records
    // (at most the 704 the dialog holds); nothing when any of them is null or 0.
    void SetData(const uint8_t* result, const uint8_t* details, size_t length);
    // Creates and fills the dialog centred on the table pane; non-zero when
    // shown or already created (then it is not refreshed), 0 when it cannot
    // be made.
    int Show(HWND parent);
    // Unless forced, the closing sound; then the scene's reset and the end of
    // the window. Nothing unless created.
    void Close(int forced);
    int IsCreated() const { return m_created; }

    BOOL OnInitDialog() override;

    // The i-th score item name of the result, empty when there is none.
    static void GetItemName(const uint8_t* result, int index, char* out, size_t size);

protected:
    void OnPlayerListClick(NMHDR* notify, LRESULT* result);
    void OnDestroy();
    void OnClose();

    void ClearData();
    void BuildPlayerColumns();
    void BuildItemColumns();
    void GetSeatTitle(int chair, char* out, size_t size);
    void FillPlayerRows();
    void ShowSeatDetails(int chair);

    CStatic m_portrait;
    CListCtrl m_items;
    CListCtrl m_players;
    uint8_t m_result[kRoundResultSize];
    uint8_t m_details[kPlayerDetailsSize];
    int m_created = 0;
    GameTableScene* m_scene = nullptr;

    DECLARE_MESSAGE_MAP()
};
