#include <winsock2.h>

#include "shell/mahjong/mj_game_player_view.h"

IMPLEMENT_DYNCREATE(CMJGamePlayerView, CStandInPane)

CMJGamePlayerView::CMJGamePlayerView() : CStandInPane(kPlayerPaneTemplate, false) {}

CMJGamePlayerView::~CMJGamePlayerView() = default;
