// CMJGameChatView: the Mahjong layer's chat pane: the game
// profile's texts for the start and the result of a round, the lines for a
// player's start and for look-card answers, the history's background colour
// and the face button's icon.
#pragma once
#include "resources/resource_ids.h"
#include "shell/framework/game_chat_view.h"

constexpr UINT kFaceButtonIcon = IDI_FACE_BUTTON;

class CMJGameChatView : public CGameChatView {
    DECLARE_DYNCREATE(CMJGameChatView)
public:
    CMJGameChatView();
    ~CMJGameChatView() override;

    void OnInitialUpdate() override;
    // The profile's round-start text (211040, and on entering a running round).
    virtual void ShowRoundStart();
    // 211080: the profile has stored the body; its round-result text.
    void ShowRoundResult(const uint8_t* body, size_t length);
    // 201160: the user id at +0.
    void ShowPlayerStarted(const uint8_t* body, size_t length);
    // 221160: answering player at +0, asker at +16, allow flag at +20.
    void ShowLookCardAnswer(const uint8_t* body, size_t length);

protected:
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    // The Mahjong layer's steps of the initial update (this game's pane skips them).
    void MahjongInitialSteps();
    DECLARE_MESSAGE_MAP()
};
