#include <winsock2.h>

#include "shell/mahjong/mj_chat_view2.h"

IMPLEMENT_DYNCREATE(CMJChatView2, CStandInPane)

CMJChatView2::CMJChatView2() : CStandInPane(kFallbackChatPaneTemplate, false) {}

CMJChatView2::~CMJChatView2() = default;
