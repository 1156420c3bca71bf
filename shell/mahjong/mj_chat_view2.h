// CMJChatView2: the fallback chat pane, used when the chat pane cannot be made.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/controls/stand_in_pane.h"

constexpr UINT kFallbackChatPaneTemplate = 138;

class CMJChatView2 : public CStandInPane {
    DECLARE_DYNCREATE(CMJChatView2)
public:
    CMJChatView2();
    ~CMJChatView2() override;
};
