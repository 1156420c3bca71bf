#include <winsock2.h>

#include "shell/final/game_chat_view_ex.h"

IMPLEMENT_DYNCREATE(CGameChatViewEx, CMJGameChatView)

CGameChatViewEx::CGameChatViewEx() : CMJGameChatView() {}

CGameChatViewEx::~CGameChatViewEx() = default;
