// CGameChatViewEx: this game's chat pane.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/mahjong/mj_game_chat_view.h"

class CGameChatViewEx : public CMJGameChatView {
    DECLARE_DYNCREATE(CGameChatViewEx)
public:
    CGameChatViewEx();
    ~CGameChatViewEx() override;
};
