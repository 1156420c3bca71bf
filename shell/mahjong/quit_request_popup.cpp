/*
 * Shows a corner popup in which the player answers another player's request to quit the game.
 * ShowQuitRequestPopup first asks the player view whether this asker may be asked. It then plays a
 * sound, builds the popup with the asker and reason, and records the shown window with that view.
 * The popup reuses the look-card request dialog with this file's portrait id and answer message.
 * It binds its name and two buttons and puts the stored reason into a disabled edit box.
 */
#include <winsock2.h>

#include "shell/mahjong/quit_request_popup.h"

#include <cstring>

#include "net/client_helpers.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/game_app.h"
#include "shell/mahjong/mj_game_player_view.h"

IMPLEMENT_DYNAMIC(CQuitRequestPopup, CLookCardRequestDlg)

BEGIN_MESSAGE_MAP(CQuitRequestPopup, CLookCardRequestDlg)
    ON_STN_CLICKED(kQuitPopupAgreeId, OnAgree)
    ON_STN_CLICKED(kQuitPopupRefuseId, OnRefuse)
END_MESSAGE_MAP()

CQuitRequestPopup::CQuitRequestPopup(CWnd* answerWindow, const TableRoster* roster,
                                     const CAppServices* services)
    : CLookCardRequestDlg(answerWindow, roster, services, kQuitPopupPortraitId, WM_QUIT_REQUEST_ANSWER) {}

void CQuitRequestPopup::SetReason(const uint8_t* reason, size_t length) {
    // Zeroing first means a null reason leaves an empty text and a shorter copy needs no
    // terminator of its own.
    std::memset(reason_, 0, sizeof reason_);
    if (!reason) return;
    // At most 64 bytes are scanned and copying stops at the first NUL: 100 bytes without a NUL
    // keep 64, "ab\0cd" keeps "ab". The extra byte of reason_ stays 0.
    size_t n = length < kQuitPopupReasonBytes ? length : kQuitPopupReasonBytes;
    std::memcpy(reason_, reason, strnlen(reinterpret_cast<const char*>(reason), n));
}

void CQuitRequestPopup::DoDataExchange(CDataExchange* dx) {
    CPopupNotifyDlg::DoDataExchange(dx);
    DDX_Control(dx, kQuitPopupNameId, name_);
    DDX_Control(dx, kQuitPopupRefuseId, refuse_);
    DDX_Control(dx, kQuitPopupAgreeId, agree_);
}

BOOL CQuitRequestPopup::OnInitDialog() {
    CLookCardRequestDlg::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kQuitPopupReasonId)) {
        // The edit box is disabled so the shown reason is read-only.
        edit->EnableWindow(FALSE);
        edit->SetWindowText(reason_);
    }
    return TRUE;
}

void ShowQuitRequestPopup(CWnd* answerWindow, int32_t asker, const uint8_t* reason, size_t length) {
    CGameApp* app = GetGameApp();
    auto* asks = dynamic_cast<CMJGamePlayerView*>(answerWindow);
    // If MayAsk refuses, or the pane is not a CMJGamePlayerView, no sound plays and no popup is
    // made.
    if (!asks || !app || !asks->MayAsk(WM_QUIT_REQUEST_ANSWER, asker)) return;
    CWnd* foreground = CWnd::GetForegroundWindow();
    app->PlayResourceSound(kLookCardAskSound, SND_ASYNC);
    auto* popup = new CQuitRequestPopup(answerWindow, &app->Roster(), &app->Services());
    // Asker and reason must be set before ShowCornerPopup creates the window, because OnInitDialog
    // reads reason_. The ask is recorded only if a window handle comes back.
    popup->SetAsker(asker);
    popup->SetReason(reason, length);
    // Both sides are scaled with the horizontal factor.
    if (HWND shown = ShowCornerPopup(popup, kQuitPopupTemplate, ScaleByDpiX(kQuitPopupWidth),
                                     ScaleByDpiX(kQuitPopupHeight), foreground))
        asks->AddAsk(WM_QUIT_REQUEST_ANSWER, asker, shown);
}
