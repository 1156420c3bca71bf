/*
 * Paints the fallback chat pane white in OnDraw and in OnEraseBkgnd. Returning TRUE from
 * OnEraseBkgnd tells Windows that the background is already erased.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_chat_view2.h"

IMPLEMENT_DYNCREATE(CMJChatView2, CGameFormView)

BEGIN_MESSAGE_MAP(CMJChatView2, CGameFormView)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMJChatView2::CMJChatView2() : CGameFormView(kFallbackChatPaneTemplate) {}

CMJChatView2::~CMJChatView2() = default;

void CMJChatView2::OnDraw(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
}

BOOL CMJChatView2::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}
