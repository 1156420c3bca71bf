// CStandInPane: a pane of the frame whose own work is not in this build yet.
// It paints itself in the pane background colour and takes WM_GAME_ENTERED.
#pragma once
#include "shell/framework/game_form_view.h"

class CStandInPane : public CGameFormView {
    DECLARE_DYNAMIC(CStandInPane)
public:
    // ownsEnteredText: WM_GAME_ENTERED and WM_ADVERT_URL come posted with a
    // new[] text that the pane frees (the advert pane).
    CStandInPane(UINT templateId, bool ownsEnteredText);
    ~CStandInPane() override;

    void OnDraw(CDC* dc) override;
    bool IsGameEntered() const { return entered_; }
    int GetEnteredCount() const { return enteredCount_; }

protected:
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    // The advert pane's address from the dispatcher (a new[] text it frees).
    LRESULT OnAdvertUrl(WPARAM wParam, LPARAM lParam);

    bool ownsEnteredText_;
    bool entered_ = false;
    int enteredCount_ = 0;
    DECLARE_MESSAGE_MAP()
};
