/*
 * Sets up this game's chat pane and routes its clicked links. The initial update fills the input
 * with the quick phrases and sets the history colours. A clicked link that starts with the file
 * prefix is opened by the shell only when the temp-folder check passes; every other link goes to
 * the generic opener.
 */
#include <winsock2.h>

#include "shell/final/game_chat_view_ex.h"

#include <cstring>

#include "net/net_log.h"
#include "shell/framework/game_app.h"

IMPLEMENT_DYNCREATE(CGameChatViewEx, CMJGameChatView)

const char* const kQuickPhrases[7] = {
    "我有事先下了，886！",
    "大家好，很高兴见到各位！",
    "不要走，我和你决战到天亮！",
    "又断线了，网络怎么这么差啊！",
    "各位，真不好意思，我要离开一会儿。",
    "不要吵了，有什么好吵的，开始玩游戏吧。",
    "我们交个朋友吧，能告诉我你的联系方法吗？",
};

CGameChatViewEx::CGameChatViewEx() : CMJGameChatView() {}

CGameChatViewEx::~CGameChatViewEx() = default;

void CGameChatViewEx::OnInitialUpdate() {
    // The generic pane's steps, not the Mahjong layer's.
    CGameChatView::OnInitialUpdate();
    if (input_.m_hWnd) input_.LimitText(kChatInputLimit);
    SetFaceButtonIcon(kFaceButtonIcon);
    if (history_.m_hWnd) history_.SetBackgroundColor(FALSE, 0xFFFFFF);
    if (input_.m_hWnd)
        for (const char* phrase : kQuickPhrases) input_.AddString(phrase);
    if (history_.m_hWnd) history_.SetBackgroundColor(FALSE, kChatExBackColor);
}

void CGameChatViewEx::OnChatLink(const char* text, long) {
    ::ReleaseCapture();
    CString link(text ? text : "");
    link.Trim();
    size_t prefix = std::strlen(kFileLinkPrefix);
    // The text must be longer than the prefix, so a bare prefix falls through to the generic
    // opener; the prefix compare ignores case.
    if (size_t(link.GetLength()) > prefix && _strnicmp(link, kFileLinkPrefix, prefix) == 0) {
        CGameApp* app = GetApp();
        CString path;
        // A missing application counts as a failed check, so the link is logged and refused.
        if (app && IsSafeFileLink(link, app->Services().GetTempFolder(), &path)) {
            // When the shell cannot open a checked path, the link still goes on to the generic
            // opener below.
            if (ChatShellOpen(path)) return;
        } else {
            WriteLog("chat: file link outside the temp folder refused");
            return;
        }
    }
    OpenLinkTarget(text, false);
}
