#include <winsock2.h>

#include "shell/mahjong/advert_bet_view.h"

IMPLEMENT_DYNCREATE(CAdvertBetView, CStandInPane)

CAdvertBetView::CAdvertBetView() : CStandInPane(kAdvertPaneTemplate, true) {}

CAdvertBetView::~CAdvertBetView() = default;
