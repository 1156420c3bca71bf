// CMJGameChatView: the Mahjong layer's chat pane.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/controls/stand_in_pane.h"

constexpr UINT kChatPaneTemplate = 147;

class CMJGameChatView : public CStandInPane {
    DECLARE_DYNCREATE(CMJGameChatView)
public:
    CMJGameChatView();
    ~CMJGameChatView() override;
};
