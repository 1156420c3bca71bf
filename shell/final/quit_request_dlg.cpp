/*
 * A dialog that sends a quit request with a typed reason. It counts, per chair, how many requests
 * this process sent, in one table kept for the whole file.
 */
#include <winsock2.h>

#include "shell/final/quit_request_dlg.h"

#include "shell/final/main_requester.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_app.h"
#include "shell/framework/player_records.h"

IMPLEMENT_DYNAMIC(CQuitRequestDlg, CDialog)

BEGIN_MESSAGE_MAP(CQuitRequestDlg, CDialog)
    ON_COMMAND(kQuitRequestSendId, OnSendRequest)
END_MESSAGE_MAP()

namespace {
// The counts are shared by every dialog for the program's life and are never reset.
int g_quitRequests[kSeatSlots] = {};
}  // namespace

CQuitRequestDlg::CQuitRequestDlg(CWnd* parent) : CDialog(kQuitRequestTemplate, parent) {}

int CQuitRequestDlg::GetRequestCount(int chair) {
    return chair >= 0 && chair < kSeatSlots ? g_quitRequests[chair] : 0;
}

void CQuitRequestDlg::OnSendRequest() {
    CString reason;
    // If the edit control is missing, the reason sent is empty.
    if (CWnd* edit = GetDlgItem(kQuitRequestReasonId)) edit->GetWindowText(reason);
    CGameApp* app = GetGameApp();
    if (app) {
        if (auto* requester = dynamic_cast<CMainRequester*>(app->GetRequester()))
            requester->SendQuitRequest(reason);
        const int chair = app->GetMyChair();
        // Chairs outside 0 to kSeatSlots-1 are not counted.
        if (chair >= 0 && chair < kSeatSlots) ++g_quitRequests[chair];
        app->AppendChatLine(ChatLines::QuitRequest(app->Roster().GetUserName(app->GetMyUserId())));
    }
    // The dialog closes even when no application or requester was found.
    SendMessage(WM_CLOSE);
}
