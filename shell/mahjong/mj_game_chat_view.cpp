#include <winsock2.h>

#include "shell/mahjong/mj_game_chat_view.h"

IMPLEMENT_DYNCREATE(CMJGameChatView, CStandInPane)

CMJGameChatView::CMJGameChatView() : CStandInPane(kChatPaneTemplate, false) {}

CMJGameChatView::~CMJGameChatView() = default;
