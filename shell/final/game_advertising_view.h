// CGameAdvertisingView: this game's advert and score-board pane.
// Stand-in: it paints the pane background and takes WM_GAME_ENTERED.
#pragma once
#include "shell/mahjong/advert_bet_view.h"

class CGameAdvertisingView : public CAdvertBetView {
    DECLARE_DYNCREATE(CGameAdvertisingView)
public:
    CGameAdvertisingView();
    ~CGameAdvertisingView() override;
};
