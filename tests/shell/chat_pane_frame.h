// A game frame for the chat tests, never made a window unless a test attaches
// one, whose chat pane is the test's: the dispatcher's and the application's
// chat lines reach a real pane.
#pragma once
#include <string>

#include "shell/final/game_chat_view_ex.h"
#include "shell/framework/game_frame_wnd.h"
#include "tests/shell/table_view_fixture.h"

class ChatPaneFrame : public CGameFrameWnd {
public:
    CWnd* chat = nullptr;
    CWnd* GetChatView() override { return chat; }
};

// A chat pane's history as text, one "\n" a line; empty without a pane.
inline std::string ChatHistoryText(CGameChatView* pane) {
    CString text;
    if (pane) pane->History().GetTextRange(0, -1, text);
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text.GetString();
}

// This game's chat pane in the tests' parent window, after its initial update;
// null when it cannot be made. Destroying its window deletes it.
inline CGameChatViewEx* MakeChatPane(const RECT& cell) {
    auto* pane = new CGameChatViewEx;
    if (!CreatePaneIn(pane, cell)) return nullptr;
    ::SendMessageA(pane->m_hWnd, WM_INITIALUPDATE, 0, 0);
    return pane;
}
