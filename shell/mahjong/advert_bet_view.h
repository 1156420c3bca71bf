// CAdvertBetView: the Mahjong layer's advert and score-board pane.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/controls/stand_in_pane.h"

constexpr UINT kAdvertPaneTemplate = 132;

class CAdvertBetView : public CStandInPane {
    DECLARE_DYNCREATE(CAdvertBetView)
public:
    CAdvertBetView();
    ~CAdvertBetView() override;
};
