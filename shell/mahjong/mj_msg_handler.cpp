/*
 * Routes the Mahjong notification ids to their handlers after a per-id body-length check, and
 * passes any other id to the base dispatcher. The handlers fan each notification out to the game
 * profile, the chat and player panes, the seat plates, the table scene and the advert pane,
 * skipping whichever is absent. Many of them only forward to the scene method of the same name. A
 * handler returns 1 once it has run and 0 when something it needs, such as the scene or the
 * application, is missing. Round start and round result also press the advert page's ranking link.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_msg_handler.h"

#include <cstring>

#include "game/profile/game_profile.h"
#include "net/hand_over_registry.h"
#include "net/net_log.h"
#include "shell/mahjong/advert_bet_view.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_chat_view.h"
#include "shell/mahjong/mj_game_frame_wnd.h"
#include "shell/mahjong/mj_game_player_view.h"
#include "shell/mahjong/mj_game_table_view.h"

const char kLinkLostText[] = "网络连接中断，请重新登录大厅";
const char kRefreshRankingText[] = "刷新排名";

namespace {

// Smallest body of each id of this layer; -1: not an id of this layer.
// Bodies that only the scene reads are checked by the scene.
int MinimumBody(uint32_t id) {
    // For example, kNoteSeeHandAnswer needs 24 bytes, so a 20-byte body is logged and dropped; a
    // zero here admits any length.
    switch (id) {
        case kNotePlayerReady:
            return 16;
        case kNoteLookCardAsk:
            return 4;
        case kNoteSeeHandAnswer:
            return 24;
        case kNoteAdvertUrl:
            // The advert address text starts at kAdvertUrlOffset, so the header before it must be
            // present.
            return int(kAdvertUrlOffset);
        case kNoteRoundStart:
        case kNoteRoundResult:
        case kNoteWaitForTable:
        case kNoteDiscard:
        case kNoteHand:
        case kNoteDraw:
        case kNoteTurn:
        case kNotePeng:
        case kNoteChi:
        case kNoteGang:
        case kNotePengDone:
        case kNoteChiDone:
        case kNoteKong1:
        case kNoteKong2:
        case kNoteKong3:
        case kNoteFlower:
        case kNoteLinkLost:
        case kNoteSystem:
            return 0;
        default:
            return -1;
    }
}

}  // namespace

CMJMsgHandler::CMJMsgHandler() = default;
CMJMsgHandler::~CMJMsgHandler() = default;

CMJGameApp* CMJMsgHandler::MJApp() const { return dynamic_cast<CMJGameApp*>(App()); }

CMJGameFrameWnd* CMJMsgHandler::MJFrame() { return dynamic_cast<CMJGameFrameWnd*>(GetMainFrame()); }

TableSceneServices* CMJMsgHandler::Scene() const {
    CMJGameApp* app = MJApp();
    return app ? app->GetTableScene() : nullptr;
}

int CMJMsgHandler::Dispatch(uint32_t id, const uint8_t* body, size_t length) {
    // A result of -1 hands the id to the base layer unchanged, and the body is not checked here.
    int minimum = MinimumBody(id);
    if (minimum < 0) return CGameMsgHandler::Dispatch(id, body, length);
    // A positive minimum also demands a body pointer, while ids with minimum 0 may arrive with a
    // null body and their handlers either ignore it or pass it on. A dropped notification returns
    // 0, as the unmatched default does.
    if (length < size_t(minimum) || (minimum > 0 && !body)) {
        WriteLog("notification %u dropped: %u bytes", id, unsigned(length));
        return 0;
    }
    switch (id) {
        case kNotePlayerReady:
            return OnPlayerReady(body, length);
        case kNoteRoundStart:
            return OnRoundStart(body, length);
        case kNoteRoundResult:
            return OnRoundResult(body, length);
        case kNoteWaitForTable:
            return OnWaitForTable(body, length);
        case kNoteAdvertUrl:
            return OnAdvertUrl(body, length);
        case kNoteLookCardAsk:
            return OnLookCardAsk(body, length);
        case kNoteSeeHandAnswer:
            return OnSeeHandAnswer(body, length);
        case kNoteDiscard:
            return OnDiscardNotify(body, length);
        case kNoteHand:
            return OnHandNotify(body, length);
        case kNoteDraw:
            return OnDrawNotify(body, length);
        case kNoteTurn:
            return OnTurnNotify(body, length);
        case kNotePeng:
            return OnPengNotify(body, length);
        case kNoteChi:
            return OnChiNotify(body, length);
        case kNoteGang:
            return OnGangNotify(body, length);
        case kNotePengDone:
            return OnPengDoneNotify(body, length);
        case kNoteChiDone:
            return OnChiDoneNotify(body, length);
        case kNoteKong1:
        case kNoteKong2:
        case kNoteKong3:
            // The three kong ids share one handler, which receives the id so the scene can tell
            // them apart.
            return OnKongNotify(id, body, length);
        case kNoteFlower:
            return OnFlowerNotify(body, length);
        case kNoteLinkLost:
            return OnLinkLost(body, length);
        case kNoteSystem:
            return OnSystemNotify(body, length);
        default:
            return 0;
    }
}

int CMJMsgHandler::OnScoresUpdated(const uint8_t* body, size_t length) {
    return CGameMsgHandler::OnScoresUpdated(body, length);
}

int CMJMsgHandler::OnGameAborted(const uint8_t* body, size_t length) {
    // Base processing runs before this layer raises the frame and shows the box; with no
    // application it has still run, and 0 is returned.
    CGameMsgHandler::OnGameAborted(body, length);
    CMJGameFrameWnd* frame = MJFrame();
    CGameApp* app = App();
    if (!app) return 0;
    if (frame) ::SetForegroundWindow(frame->m_hWnd);
    // Offset 4 holds the chair whose name is shown. A non-zero int at offset 8 chooses the
    // forced-exit text, which prints the ints at offsets 24 and then 20 negated, so a stored -50
    // appears as 50.
    int32_t chair = BodyInt(body, 4);
    CString name = app->Roster().GetSeatDisplayName(chair);
    CString text;
    if (BodyInt(body, 8) != 0)
        text.Format("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", name.GetString(), -BodyInt(body, 24),
                    -BodyInt(body, 20));
    else
        text.Format("%s 已经离开，游戏结束。", name.GetString());
    ShowFrameBox(text, kNoteBoxSeconds);
    return 1;
}

int CMJMsgHandler::OnRandomTableRound(const uint8_t* body, size_t length) {
    return OnRoundStart(body, length);
}

void CMJMsgHandler::ClickRefreshRanking() {
    CGameApp* app = App();
    CMJGameFrameWnd* frame = MJFrame();
    auto* advert = frame ? dynamic_cast<CAdvertBetView*>(frame->GetAdvertView()) : nullptr;
    // The link is clicked only when an advert address has been set (first character non-NUL) and
    // the frame's advert pane is a live CAdvertBetView.
    if (app && app->GetAdvertAddress()[0] && advert && advert->GetSafeHwnd())
        advert->WebControl().ClickLinkByText(kRefreshRankingText);
}

int CMJMsgHandler::OnRoundStart(const uint8_t* body, size_t length) {
    CMJGameApp* app = MJApp();
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    // The profile records the body first, then the chat pane, the seat plates' reset and the scene
    // follow, so each later step runs after the profile holds the new round.
    if (profile) profile->SetRoundStart(body, length);
    if (CMJGameChatView* chat = MJChatPane()) chat->ShowRoundStart();
    if (SeatPlateServices* plates = app ? app->GetSeatPlates() : nullptr) plates->ResetForRound();
    if (TableSceneServices* scene = Scene()) scene->OnRoundStart();
    ClickRefreshRanking();
    return 1;
}

int CMJMsgHandler::OnRoundResult(const uint8_t* body, size_t length) {
    CMJGameApp* app = MJApp();
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    if (profile) profile->SetRoundResult(body, length);
    if (CGamePlayerView* pane = PlayerPane()) pane->UpdateRoundResult(body, length);
    if (CMJGameChatView* chat = MJChatPane()) chat->ShowRoundResult(body, length);
    CMJGameFrameWnd* frame = MJFrame();
    auto* table = frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr;
    // The table pane stops its clock before the scene gets the result. The pane's PrepareNextRound
    // comes only after the scene is done, and only while the frame still has a window.
    if (table) table->OnRoundStopped();
    if (TableSceneServices* scene = Scene()) scene->OnRoundResult(body, length);
    if (frame && frame->GetSafeHwnd()) PrepareTablePaneNextRound(frame->GetTableView());
    ClickRefreshRanking();
    return 1;
}

CMJGameChatView* CMJMsgHandler::MJChatPane() { return dynamic_cast<CMJGameChatView*>(ChatPane()); }

int CMJMsgHandler::OnPlayerReady(const uint8_t* body, size_t length) {
    if (CMJGameChatView* chat = MJChatPane()) chat->ShowPlayerStarted(body, length);
    CMJGameApp* app = MJApp();
    if (SeatPlateServices* plates = app ? app->GetSeatPlates() : nullptr)
        plates->MarkReady(BodyInt(body, 12));
    return 1;
}

int CMJMsgHandler::OnDiscardNotify(const uint8_t* body, size_t length) {
    CMJGameFrameWnd* frame = MJFrame();
    if (frame)
        if (auto* table = dynamic_cast<CGameTableView*>(frame->GetTableView())) table->RestartClockTimer();
    if (TableSceneServices* scene = Scene()) scene->OnDiscardNotify(body, length);
    return 1;
}

int CMJMsgHandler::OnLookCardAsk(const uint8_t* body, size_t) {
    CMJGameApp* app = MJApp();
    // The ask is refused with 0 when the application rejects such asks, when the asker id at
    // offset 0 is unwelcome in the roster, or when there is no player pane to hold the popup.
    if (!app || app->IsRejectKanPaiAsk() || app->Roster().IsUnwelcome(BodyInt(body, 0))) return 0;
    CGamePlayerView* pane = PlayerPane();
    if (!pane) return 0;
    ShowLookCardPopup(pane, BodyInt(body, 0));
    return 1;
}

int CMJMsgHandler::OnSeeHandAnswer(const uint8_t* body, size_t length) {
    if (TableSceneServices* scene = Scene()) scene->OnSeeHandAnswer(body, length);
    if (CMJGameChatView* chat = MJChatPane()) chat->ShowLookCardAnswer(body, length);
    return 1;
}

// Each generated handler forwards body and length to the scene method of the same name and returns
// 0 when there is no scene.
#define MJ_SCENE_HANDLER(name)                                    \
    int CMJMsgHandler::name(const uint8_t* body, size_t length) { \
        TableSceneServices* scene = Scene();                      \
        if (!scene) return 0;                                     \
        scene->name(body, length);                                \
        return 1;                                                 \
    }
MJ_SCENE_HANDLER(OnDrawNotify)
MJ_SCENE_HANDLER(OnHandNotify)
MJ_SCENE_HANDLER(OnPengNotify)
MJ_SCENE_HANDLER(OnPengDoneNotify)
MJ_SCENE_HANDLER(OnChiNotify)
MJ_SCENE_HANDLER(OnChiDoneNotify)
MJ_SCENE_HANDLER(OnGangNotify)
MJ_SCENE_HANDLER(OnFlowerNotify)
MJ_SCENE_HANDLER(OnSystemNotify)
#undef MJ_SCENE_HANDLER

int CMJMsgHandler::OnTurnNotify(const uint8_t*, size_t) {
    // The turn notice passes nothing to the scene, and its body is ignored.
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnTurnNotify();
    return 1;
}

int CMJMsgHandler::OnKongNotify(uint32_t id, const uint8_t* body, size_t length) {
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnKongNotify(id, body, length);
    return 1;
}

void CMJMsgHandler::ShowLinkLostBox() { ::MessageBoxA(nullptr, kLinkLostText, "", MB_OK); }

int CMJMsgHandler::OnLinkLost(const uint8_t*, size_t) {
    CGameApp* app = App();
    CGameFrameWnd* frame = GetMainFrame();
    // The exit report goes out before the modal box, which blocks until it is dismissed.
    if (app) app->SendExitReport(frame ? frame->m_hWnd : nullptr);
    ShowLinkLostBox();
    // Whatever arrived meanwhile: no close confirmation, no leave request.
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return 1;
}

int CMJMsgHandler::OnWaitForTable(const uint8_t*, size_t) {
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->ShowWaitAnimation();
    return 1;
}

int CMJMsgHandler::OnAdvertUrl(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!app) return 0;
    // The address field holds 255 characters and its NUL; a longer address is cut.
    SetFieldText(app->GetAdvertAddress(), kAdvertAddressBytes, BodyText(body, length, kAdvertUrlOffset));
    CMJGameFrameWnd* frame = MJFrame();
    CWnd* advert = frame ? frame->GetAdvertView() : nullptr;
    if (advert && advert->m_hWnd) {
        size_t n = std::strlen(app->GetAdvertAddress());
        // Two extra zeroed bytes make the copy end in NUL. The heap copy travels with the posted
        // message and is deleted here only when PostHandedOver reports failure.
        char* copy = new char[n + 2]();
        std::memcpy(copy, app->GetAdvertAddress(), n);
        if (!PostHandedOver(advert->m_hWnd, WM_ADVERT_URL, kHandOverPaneText, copy)) delete[] copy;
    }
    return 1;
}
