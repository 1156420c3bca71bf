// CMJGamePlayerView: the Mahjong layer's player list pane.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/controls/stand_in_pane.h"

constexpr UINT kPlayerPaneTemplate = 144;

class CMJGamePlayerView : public CStandInPane {
    DECLARE_DYNCREATE(CMJGamePlayerView)
public:
    CMJGamePlayerView();
    ~CMJGamePlayerView() override;
};
