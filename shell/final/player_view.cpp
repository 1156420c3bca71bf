/*
 * Adapts the CMJGamePlayerView pane for this game. It restores the framework's round-result
 * handling, allows the look toggle at any time and recolours the list after game entry. It also
 * answers quit requests: each answer is accepted through TakeAsk, written to the chat, then sent
 * through CMainRequester.
 */
#include <winsock2.h>

#include "shell/final/player_view.h"

#include "shell/final/main_requester.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/quit_request_popup.h"

IMPLEMENT_DYNCREATE(CPlayerView, CMJGamePlayerView)

BEGIN_MESSAGE_MAP(CPlayerView, CMJGamePlayerView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_MESSAGE(WM_QUIT_REQUEST_ANSWER, OnQuitRequestAnswer)
END_MESSAGE_MAP()

CPlayerView::CPlayerView() = default;

CPlayerView::~CPlayerView() = default;

void CPlayerView::UpdateRoundResult(const uint8_t* body, size_t length) {
    CGamePlayerView::UpdateRoundResult(body, length);
}

bool CPlayerView::MayToggleLook() { return true; }

LRESULT CPlayerView::OnGameEntered(WPARAM wParam, LPARAM lParam) {
    // Entry messages for another view class are ignored and return 0.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    LRESULT result = CGamePlayerView::OnGameEntered(wParam, lParam);
    // The colours are set after the base entry, so they replace whatever it set.
    list_.SetBkColor(kPaneBackColor);
    list_.SetTextBkColor(kPaneBackColor);
    return result;
}

LRESULT CPlayerView::OnQuitRequestAnswer(WPARAM wParam, LPARAM lParam) {
    const int32_t asker = int32_t(wParam);
    const bool agree = lParam != 0;
    CMJGameApp* app = MJApp();
    // Nothing is printed or sent unless TakeAsk accepts this answer for the asker and the
    // application exists.
    if (!TakeAsk(WM_QUIT_REQUEST_ANSWER, asker, agree) || !app) return 0;
    app->AppendChatLine(ChatLines::QuitAnswer(app->Roster().GetUserName(app->GetMyUserId()), agree,
                                              app->Roster().GetUserName(asker)));
    // The answer is sent only when the requester is a CMainRequester; the chat line is written
    // either way.
    if (auto* requester = dynamic_cast<CMainRequester*>(app->GetRequester()))
        requester->SendQuitAnswer(asker, agree ? TRUE : FALSE);
    return 0;
}
