/*
 * Gives the Mahjong frame this game's advert and chat pane classes and picks the advert height.
 * The height is 116 on a small screen and 140 otherwise, including when there is no application.
 */
#include <winsock2.h>

#include "shell/final/main_frame.h"

#include "shell/final/game_advertising_view.h"
#include "shell/final/game_chat_view_ex.h"
#include "shell/framework/game_app.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMJGameFrameWnd)

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

const CRuntimeClass* CMainFrame::GetAdvertPaneClass() { return RUNTIME_CLASS(CGameAdvertisingView); }

const CRuntimeClass* CMainFrame::GetChatPaneClass() { return RUNTIME_CLASS(CGameChatViewEx); }

int CMainFrame::GetAdvertPaneHeight() {
    CGameApp* app = App();
    return app && app->IsSmallScreen() ? kMainAdvertHeightSmall : kMainAdvertHeight;
}
