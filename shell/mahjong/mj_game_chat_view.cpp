/*
 * Adds the Mahjong texts to the chat pane. The initial update colours the history with the
 * application's pane background and sets the face button icon. A game entry addressed to this
 * class prints the profile's welcome text and, when a round is running, the round-start text. Each
 * Show method appends one line, taken from the game profile or built from user ids in a message
 * body.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_game_chat_view.h"

#include "game/profile/game_profile.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/mahjong/mj_game_app.h"

IMPLEMENT_DYNCREATE(CMJGameChatView, CGameChatView)

BEGIN_MESSAGE_MAP(CMJGameChatView, CGameChatView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
END_MESSAGE_MAP()

namespace {
CMJGameApp* MJApp(CGameApp* app) { return dynamic_cast<CMJGameApp*>(app); }
}  // namespace

CMJGameChatView::CMJGameChatView() : CGameChatView(kChatPaneTemplate) {}

CMJGameChatView::~CMJGameChatView() = default;

void CMJGameChatView::OnInitialUpdate() {
    CGameChatView::OnInitialUpdate();
    MahjongInitialSteps();
}

void CMJGameChatView::MahjongInitialSteps() {
    CMJGameApp* app = MJApp(GetApp());
    // Without the Mahjong application the default pane colour is used; the history is coloured
    // only once its window exists.
    if (history_.m_hWnd) history_.SetBackgroundColor(FALSE, app ? app->GetPaneBackColor() : kPaneBackColor);
    SetFaceButtonIcon(kFaceButtonIcon);
}

LRESULT CMJGameChatView::OnGameEntered(WPARAM wParam, LPARAM lParam) {
    // Only an entry addressed to this class's runtime name is handled, and the base handler runs
    // before the profile texts.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    CGameChatView::OnGameEntered(wParam, lParam);
    CMJGameApp* app = MJApp(GetApp());
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    if (!profile) return 0;
    const std::string welcome = profile->GetWelcomeChatText();
    if (!welcome.empty()) AppendLine(welcome.c_str());
    // Only a flag equal to 1 counts as a running round.
    if (profile->IsRoundRunning() == 1) ShowRoundStart();
    return 0;
}

void CMJGameChatView::ShowRoundStart() {
    CMJGameApp* app = MJApp(GetApp());
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    if (profile) AppendLine(profile->GetRoundStartChatText().c_str());
}

void CMJGameChatView::ShowRoundResult(const uint8_t*, size_t) {
    CMJGameApp* app = MJApp(GetApp());
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    if (profile) AppendLine(profile->GetResultLine().c_str());
}

void CMJGameChatView::ShowPlayerStarted(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    // The body needs four bytes for the user id at +0; a shorter body or a missing application
    // prints nothing.
    if (!app || !body || length < 4) return;
    AppendLine(ChatLines::PlayerStarted(app->Roster().GetUserDisplayName(BodyInt(body, 0))));
}

void CMJGameChatView::ShowLookCardAnswer(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    // 24 bytes cover the allow flag at +20, the furthest field read; any non-zero flag counts as
    // allow.
    if (!app || !body || length < 24) return;
    AppendLine(ChatLines::LookCardAnswer(app->Roster().GetUserName(BodyInt(body, 0)), BodyInt(body, 20) != 0,
                                         app->Roster().GetUserName(BodyInt(body, 16))));
}
