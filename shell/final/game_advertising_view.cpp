#include <winsock2.h>

#include "shell/final/game_advertising_view.h"

IMPLEMENT_DYNCREATE(CGameAdvertisingView, CAdvertBetView)

CGameAdvertisingView::CGameAdvertisingView() : CAdvertBetView() {}

CGameAdvertisingView::~CGameAdvertisingView() = default;
