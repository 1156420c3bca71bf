/*
 * Runs the Mahjong player list pane and the look-card asks it answers. A looker-on's ask arrives
 * through ShowLookCardPopup, which checks MayAsk, opens a corner popup with ShowCornerPopup and
 * records it with AddAsk. The popup's click comes back as WM_LOOKCARD_ANSWER; OnLookCardAnswer
 * lets it through only when TakeAsk finds the matching answered popup, and AnswerLook then sends
 * the permission. AnswerLook keeps lookAllowed_ in step, and the context menu reads that map to
 * word its toggle. Each round result clears the permissions and the profile's state flags.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_game_player_view.h"

#include <cstdio>
#include <cstring>

#include "game/profile/game_profile.h"
#include "net/client_helpers.h"
#include "net/net_log.h"
#include "shell/controls/icon_menu.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/mahjong/advert_bet_view.h"
#include "shell/mahjong/look_card_request_dlg.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_chat_view.h"
#include "shell/mahjong/mj_game_frame_wnd.h"
#include "shell/mahjong/mj_game_requester.h"

IMPLEMENT_DYNCREATE(CMJGamePlayerView, CGamePlayerView)

BEGIN_MESSAGE_MAP(CMJGamePlayerView, CGamePlayerView)
    ON_COMMAND(kCmdPlayerAllowLook, OnMenuAllowLook)
    ON_MESSAGE(WM_LOOKCARD_ANSWER, OnLookCardAnswer)
END_MESSAGE_MAP()

namespace {
// The value written to the profile's state flags whenever a round result arrives.
constexpr int kRoundFlagsCleared = 0;
}

CMJGamePlayerView::CMJGamePlayerView() : CGamePlayerView(kPlayerPaneTemplate) {}

CMJGamePlayerView::~CMJGamePlayerView() = default;

CMJGameApp* CMJGamePlayerView::MJApp() { return dynamic_cast<CMJGameApp*>(GetApp()); }

void CMJGamePlayerView::OnInitialUpdate() {
    CGamePlayerView::OnInitialUpdate();
    // Without a Mahjong application the pane falls back to the fixed default colour.
    COLORREF back = MJApp() ? MJApp()->GetPaneBackColor() : kPaneBackColor;
    // Both the list and the text cell backgrounds get the colour, so rows show no box of another
    // colour behind their text.
    list_.SetBkColor(back);
    list_.SetTextBkColor(back);
}

// Passes the round's scores to the advert pane, clears the profile flags and forgets every look
// permission, then lets the base class take the result.
void CMJGamePlayerView::UpdateRoundResult(const uint8_t* body, size_t length) {
    CMJGameFrameWnd* frame = GetMJGameFrame();
    // A frame whose advert pane is not a CAdvertBetView, or has no window yet, gets no scores.
    if (auto* advert = frame ? dynamic_cast<CAdvertBetView*>(frame->GetAdvertPane()) : nullptr)
        if (advert->GetSafeHwnd()) advert->AddRoundScores(body, length);
    if (CMJGameApp* app = MJApp())
        if (CGameProfile* profile = app->GetGameProfile()) profile->SetStateFlags(kRoundFlagsCleared);
    lookAllowed_.clear();
    CGamePlayerView::UpdateRoundResult(body, length);
}

void CMJGamePlayerView::CustomizeContextMenu(int row, CIconMenu* menu) {
    CMJGameApp* app = MJApp();
    if (!app || !menu) return;
    if (!app->Roster().IsWatcher(contextUser_) || app->IsLooker()) {
        menu->EnableMenuItem(kCmdPlayerAllowLook, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        return;
    }
    // Only a watcher sitting at my chair may be allowed or forbidden to look at my hand.
    bool mine = app->Roster().GetUserChair(contextUser_) == app->GetMyChair();
    menu->EnableMenuItem(kCmdPlayerAllowLook, MF_BYCOMMAND | (mine ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    char text[kLookMenuTextBytes];
    // The wording switches between the forbid and allow texts from lookAllowed_; the name comes
    // from the row's name column and is cut to the buffer's size.
    std::snprintf(text, sizeof text, IsAllowedToLook(contextUser_) ? "禁止%s看牌" : "允许%s看牌",
                  GetColumnText(row, kColumnName).GetString());
    menu->SetItemText(kCmdPlayerAllowLook, text, MF_BYCOMMAND);
}

bool CMJGamePlayerView::MayToggleLook() {
    CMJGameApp* app = MJApp();
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    // False when there is no application or profile, so the toggle only works while a round is
    // running.
    return profile && profile->IsRoundRunning();
}

void CMJGamePlayerView::OnMenuAllowLook() {
    // The user is looked up by the 32-bit id stored as item data, so a user who left between
    // opening the menu and clicking is ignored.
    if (!MayToggleLook() || list_.FindItemByData(DWORD_PTR(uint32_t(contextUser_))) < 0) return;
    AnswerLook(contextUser_, !IsAllowedToLook(contextUser_));
}

// ---- asks and their answers

bool CMJGamePlayerView::MayAsk(UINT answerMessage, int32_t asker) {
    CMJGameApp* app = MJApp();
    if (!app) return false;
    // An ask from anybody gets its popup (an asker without a record shows no
    // name): one per asker, and a bound on each kind.
    size_t open = 0;
    // Only asks of the same kind whose popup window still exists are counted; a popup that closed
    // unanswered frees its slot.
    for (const Ask& ask : asks_) {
        if (ask.answerMessage != answerMessage || !::IsWindow(ask.popup)) continue;
        if (ask.asker == asker) {
            WriteDropLog("ask %u dropped: a popup for %d is open", answerMessage, asker);
            return false;
        }
        ++open;
    }
    // With kMaxLookCardPopups popups of this kind already open, every further asker is dropped
    // until one closes.
    if (open >= kMaxLookCardPopups) {
        WriteDropLog("ask %u dropped: %u popups are open (kMaxLookCardPopups)", answerMessage,
                     unsigned(open));
        return false;
    }
    return true;
}

// Prunes the asks whose popups are gone before appending, so asks_ shrinks only here and in
// TakeAsk.
void CMJGamePlayerView::AddAsk(UINT answerMessage, int32_t asker, HWND popup) {
    // Asks whose popup has gone (sunk unanswered) are no longer pending.
    std::vector<Ask> open;
    for (const Ask& ask : asks_)
        if (::IsWindow(ask.popup)) open.push_back(ask);
    open.push_back({answerMessage, asker, popup});
    asks_.swap(open);
}

bool CMJGamePlayerView::TakeAsk(UINT answerMessage, int32_t asker, bool answer) {
    for (size_t i = 0; i < asks_.size(); ++i) {
        const Ask& ask = asks_[i];
        if (ask.answerMessage != answerMessage || ask.asker != asker) continue;
        // Gives null once the dialog's window is destroyed, which ends the search and drops the
        // answer.
        auto* popup = dynamic_cast<CLookCardRequestDlg*>(CWnd::FromHandlePermanent(ask.popup));
        // The first ask from this asker decides: its popup must show a click that matches the
        // answer carried by the message.
        if (!popup || !popup->IsAnswered() || popup->GetAnswer() != answer) break;
        // Removing the ask makes a second answer for the same popup fail.
        asks_.erase(asks_.begin() + std::ptrdiff_t(i));
        return true;
    }
    WriteDropLog("answer %u dropped: no pending ask of %d answered so", answerMessage, asker);
    return false;
}

bool CMJGamePlayerView::AnswerLook(int32_t userId, bool allow) {
    CMJGameApp* app = MJApp();
    auto* requester = app ? dynamic_cast<CMJRequester*>(app->GetRequester()) : nullptr;
    // Nothing local changes unless the request was posted.
    if (!requester || !requester->AnswerLookCard(userId, allow ? TRUE : FALSE)) return false;
    if (allow)
        lookAllowed_[userId] = userId;
    else
        lookAllowed_.erase(userId);
    if (auto* chat = dynamic_cast<CMJGameChatView*>(GetChatPane())) {
        uint8_t record[kPaneRecordBytes];
        WritePaneRecord(record, userId, allow ? 1 : 0);
        chat->ShowLookCardAnswer(record, sizeof record);
    }
    return true;
}

LRESULT CMJGamePlayerView::OnLookCardAnswer(WPARAM wParam, LPARAM lParam) {
    // wParam carries the asker's user id, and any non-zero lParam means allow.
    int32_t userId = int32_t(wParam);
    bool allow = lParam != 0;
    if (TakeAsk(WM_LOOKCARD_ANSWER, userId, allow)) AnswerLook(userId, allow);
    return 0;
}

void ShowLookCardPopup(CWnd* pane, int32_t asker) {
    CGameApp* app = GetGameApp();
    auto* asks = dynamic_cast<CMJGamePlayerView*>(pane);
    if (!asks || !app || !asks->MayAsk(WM_LOOKCARD_ANSWER, asker)) return;
    app->PlayResourceSound(kLookCardAskSound, SND_ASYNC);
    // The window in front is saved before the popup is made, so the popup can hand the focus back
    // to it.
    CWnd* foreground = CWnd::GetForegroundWindow();
    auto* popup = new CLookCardRequestDlg(pane, &app->Roster(), &app->Services());
    popup->SetAsker(asker);
    // An ask is recorded only when its popup actually showed.
    if (HWND shown = ShowCornerPopup(popup, kLookCardTemplate, ScaleByDpiX(kLookCardPopupWidth),
                                     ScaleByDpiY(kLookCardPopupHeight), foreground))
        asks->AddAsk(WM_LOOKCARD_ANSWER, asker, shown);
}

HWND ShowCornerPopup(CPopupNotifyDlg* popup, UINT templateId, int width, int height, CWnd* foreground) {
    CGameApp* app = GetGameApp();
    popup->SetTopColor(kLookCardPopupColour);
    popup->SetBottomColor(kLookCardPopupColour);
    popup->SetSize(width, height);
    CRect main(0, 0, 0, 0);
    // The popup is anchored to the main window, or to the work area when there is no main window.
    if (app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
        app->m_pMainWnd->GetWindowRect(&main);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &main, 0);
    CRect work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int margin = ScaleByDpiX(kLookCardPopupMargin);
    // Aligns the right edge a margin inside the main window's right edge: a right edge of 1200,
    // width 160 and margin 10 give a left of 1030.
    popup->SetLeft(main.right - width - margin);
    // The raise adds the gap between the main window's bottom and the work area's bottom to the
    // margin: a work area ending at 1040 and a window ending at 900 give 10 + 140 = 150.
    popup->RaiseBottom(ScaleByDpiY(kLookCardPopupMargin) + (work.bottom - main.bottom));
    popup->SetStaySeconds(kLookCardPopupSeconds);
    if (!popup->Show(templateId, foreground)) return nullptr;
    // A dialog font taller than the sizes were made for lays the controls out
    // lower: the popup rises to its template's full size, answers included.
    CRect made;
    ::GetWindowRect(popup->GetSafeHwnd(), &made);
    // The popup only grows: a made size of 200 by 90 against 160 by 80 becomes 200 by 90, and its
    // left moves so the right edge keeps its margin.
    if (made.Width() > width || made.Height() > height) {
        const int grownWidth = made.Width() > width ? made.Width() : width;
        popup->SetSize(grownWidth, made.Height() > height ? made.Height() : height);
        popup->SetLeft(main.right - grownWidth - margin);
    }
    return popup->GetSafeHwnd();
}
