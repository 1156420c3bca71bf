// CPlayerView: this game's own player list pane, over the Mahjong one: the
// look permission of command 1906 toggles at any time, not only while a
// round is played; game entry sets the list's background colours again; the
// round result is the framework's; and the answer to another player's quit
// request is printed and sent (request 400007). The frame makes the Mahjong
// pane; this one is made by its runtime class.
#pragma once
#include "shell/mahjong/mj_game_player_view.h"

class CPlayerView : public CMJGamePlayerView {
    DECLARE_DYNCREATE(CPlayerView)
public:
    CPlayerView();
    ~CPlayerView() override;

    // The framework's: the Mahjong layer's advert, round flags and
    // permission clearing are not this pane's.
    void UpdateRoundResult(const uint8_t* body, size_t length) override;
    // Item 1906 of the context menu, command 1906 and the look-card answer
    // are the Mahjong layer's (command 1906 through MayToggleLook).

protected:
    // Always: this pane's 1906 has no play-phase test.
    bool MayToggleLook() override;
    // The framework's entry, then the list's colours of the pane's background.
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    // WM_QUIT_REQUEST_ANSWER of the quit popup the pane opened for the asker.
    LRESULT OnQuitRequestAnswer(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
