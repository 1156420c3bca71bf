/*
 * A frame pane that fills its client area with the app's pane background colour, or with
 * kPaneBackColor when the app is not a CMJGameApp, and records game entry. Texts posted with
 * WM_GAME_ENTERED and WM_ADVERT_URL are freed only after TakeHandedOver accepts them.
 */
#include <winsock2.h>

#include "shell/controls/stand_in_pane.h"

#include "net/hand_over_registry.h"
#include "net/net_log.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_app.h"

IMPLEMENT_DYNAMIC(CStandInPane, CGameFormView)

BEGIN_MESSAGE_MAP(CStandInPane, CGameFormView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_MESSAGE(WM_ADVERT_URL, OnAdvertUrl)
END_MESSAGE_MAP()

CStandInPane::CStandInPane(UINT templateId, bool ownsEnteredText)
    : CGameFormView(templateId), ownsEnteredText_(ownsEnteredText)
{
}

CStandInPane::~CStandInPane() = default;

void CStandInPane::OnDraw(CDC* dc)
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    dc->FillSolidRect(&client, app ? app->GetPaneBackColor() : kPaneBackColor);
}

LRESULT CStandInPane::OnGameEntered(WPARAM wParam, LPARAM)
{
    // The advert pane gets a handed-over copy of the address, the other panes
    // wparam 0; a message naming anything else is dropped.
    if (wParam) {
        if (!TakeHandedOver(kHandOverPaneText, reinterpret_cast<void*>(wParam), "WM_GAME_ENTERED")) return 0;
        delete[] reinterpret_cast<char*>(wParam);
    }
    entered_ = true;
    ++enteredCount_;
    // Each counted entry is logged under the pane's runtime class name.
    WriteLog("%s: game entered", GetRuntimeClass()->m_lpszClassName);
    return 0;
}

LRESULT CStandInPane::OnAdvertUrl(WPARAM wParam, LPARAM)
{
    // An address that TakeHandedOver refuses is left alone, and the message is otherwise ignored.
    if (TakeHandedOver(kHandOverPaneText, reinterpret_cast<void*>(wParam), "WM_ADVERT_URL"))
        delete[] reinterpret_cast<char*>(wParam);
    return 0;
}
