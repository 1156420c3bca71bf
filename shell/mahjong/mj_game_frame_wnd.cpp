/*
 * Builds and runs the Mahjong game frame: a dialog bar on top and two splitters. The outer
 * splitter has the table pane on the left and the inner splitter on the right, and the inner
 * splitter stacks the operate, advert, player and chat panes at heights from the game profile. The
 * table pane's class follows the scene's render mode. If the chat pane cannot be made, a blank
 * pane takes its place and the application is marked. The frame passes skin changes to splitters
 * and panes, passes its own game entry on to the panes with the advert address, and opens details
 * for player records it handed over itself.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_game_frame_wnd.h"

#include <cstring>

#include "game/profile/game_profile.h"
#include "net/hand_over_registry.h"
#include "net/net_log.h"
#include "shell/framework/skin_library.h"
#include "shell/mahjong/advert_bet_view.h"
#include "shell/mahjong/mj_chat_view2.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_chat_view.h"
#include "shell/mahjong/mj_game_player_view.h"
#include "shell/mahjong/mj_game_table_view.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "shell/mahjong/mj_operate_view.h"

const char kSplitterVerBitmap[] = "SplitterVerBK";
const char kSplitterHorBitmap[] = "SplitterHorBK";

// Returns null when there is no thread, no main window or window handle, or when the main window
// is another frame class.
CMJGameFrameWnd* GetMJGameFrame() {
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    return main && main->m_hWnd ? dynamic_cast<CMJGameFrameWnd*>(main) : nullptr;
}

IMPLEMENT_DYNCREATE(CMJGameFrameWnd, CGameFrameWnd)

BEGIN_MESSAGE_MAP(CMJGameFrameWnd, CGameFrameWnd)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_MESSAGE(WM_SHOW_PLAYER_DETAILS, OnShowPlayerDetails)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CMJGameFrameWnd::CMJGameFrameWnd() = default;
CMJGameFrameWnd::~CMJGameFrameWnd() = default;

CMJGameApp* CMJGameFrameWnd::MJApp() const { return dynamic_cast<CMJGameApp*>(App()); }

CWnd* CMJGameFrameWnd::GetDialogBar() { return &dialogBar_; }

// Pane (0,0) of the outer splitter; null before the splitter's window exists.
CWnd* CMJGameFrameWnd::GetTableView() { return outer_.m_hWnd ? outer_.GetPane(0, 0) : nullptr; }

CWnd* CMJGameFrameWnd::GetChatView() {
    CGameApp* app = App();
    // While the blank fallback pane fills the chat row, null is returned, so callers find no chat
    // pane.
    if (app && app->IsChatFallback()) return nullptr;
    return inner_.m_hWnd ? inner_.GetPane(kChatRow, 0) : nullptr;
}

CWnd* CMJGameFrameWnd::GetPlayerView() { return inner_.m_hWnd ? inner_.GetPane(kPlayerRow, 0) : nullptr; }

CWnd* CMJGameFrameWnd::GetAdvertView() { return inner_.m_hWnd ? inner_.GetPane(kAdvertRow, 0) : nullptr; }

CWnd* CMJGameFrameWnd::GetOperateView() { return inner_.m_hWnd ? inner_.GetPane(kOperateRow, 0) : nullptr; }

CWnd* CMJGameFrameWnd::GetAdvertPane() { return GetAdvertView(); }

CGameProfile* CMJGameFrameWnd::GetGameProfile() {
    CMJGameApp* app = MJApp();
    return app ? app->GetGameProfile() : nullptr;
}

const CRuntimeClass* CMJGameFrameWnd::GetAdvertPaneClass() { return RUNTIME_CLASS(CAdvertBetView); }

const CRuntimeClass* CMJGameFrameWnd::GetChatPaneClass() { return RUNTIME_CLASS(CMJGameChatView); }

// Uses the profile's player-rows height; 0 without a profile.
int CMJGameFrameWnd::GetAdvertPaneHeight() {
    CGameProfile* profile = GetGameProfile();
    return profile ? profile->GetPlayerRowsHeight() : 0;
}

// Without a profile, the table, operate and player sizes keep the struct's initial values.
FramePaneSizes CMJGameFrameWnd::GetPaneSizes() {
    FramePaneSizes sizes;
    if (CGameProfile* profile = GetGameProfile()) {
        sizes.tableWidth = profile->GetTableViewWidthHint();
        sizes.operateHeight = profile->GetOperateViewHeight();
        sizes.playerHeight = profile->GetPlayerViewHeight();
    }
    sizes.advertHeight = GetAdvertPaneHeight();
    return sizes;
}

int CMJGameFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    // Returning -1 aborts the window's creation, both when the base fails and when the dialog bar
    // cannot be made.
    if (CGameFrameWnd::OnCreate(cs) == -1) return -1;
    if (!dialogBar_.Create(this, kDialogBarTemplate, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                           kDialogBarTemplate)) {
        WriteLog("the dialog bar could not be made");
        return -1;
    }
    return 0;
}

BOOL CMJGameFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    CMJGameApp* app = MJApp();
    FramePaneSizes sizes = GetPaneSizes();
    // One row and two columns: the table pane at (0,0) and the inner splitter at (0,1).
    if (!outer_.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
    TableSceneServices* scene = app ? app->GetTableScene() : nullptr;
    // Without a scene gdiTable is false, so the second table class is made.
    bool gdiTable = scene && scene->GetRenderMode() == kSceneRenderGdi;
    const CRuntimeClass* tableClass =
        gdiTable ? RUNTIME_CLASS(CMJGameTableView) : RUNTIME_CLASS(CMJGameTableView2);
    if (!outer_.CreateView(0, 0, tableClass, CSize(sizes.tableWidth, 0), context)) return FALSE;
    // A missing table or engine is only logged; the frame is still created.
    if (!gdiTable) {
        auto* table = dynamic_cast<CMJGameTableView2*>(outer_.GetPane(0, 0));
        EngineSystem* engine = app ? app->GetTableEngine() : nullptr;
        if (table && engine)
            table->AttachEngine(engine);
        else
            WriteLog("no table scene to attach to the table pane");
    }
    // The inner splitter is a child of the outer one and takes the id of the outer splitter's
    // right pane, (0,1).
    if (!inner_.CreateStatic(&outer_, kRightColumnRows, 1, WS_CHILD | WS_VISIBLE, outer_.IdFromRowCol(0, 1)))
        return FALSE;
    // A failure of any of these three panes aborts the client area; only the chat pane has a
    // fallback.
    if (!inner_.CreateView(kOperateRow, 0, RUNTIME_CLASS(CMJOperateView), CSize(0, sizes.operateHeight),
                           context) ||
        !inner_.CreateView(kAdvertRow, 0, GetAdvertPaneClass(), CSize(0, sizes.advertHeight), context) ||
        !inner_.CreateView(kPlayerRow, 0, RUNTIME_CLASS(CMJGamePlayerView), CSize(0, sizes.playerHeight),
                           context))
        return FALSE;
    if (!inner_.CreateView(kChatRow, 0, GetChatPaneClass(), CSize(0, 0), context)) {
        WriteLog("the chat pane could not be made: the fallback pane is used");
        if (app) app->SetChatFallback(true);
        // The application is marked before the fallback is tried; if the fallback also fails, the
        // client area fails.
        if (!inner_.CreateView(kChatRow, 0, RUNTIME_CLASS(CMJChatView2), CSize(0, 0), context)) return FALSE;
    }
    // The skin is applied only after every pane exists, because OnSkinChanged looks the panes up.
    OnSkinChanged();
    return TRUE;
}

void CMJGameFrameWnd::OnSkinChanged() {
    SkinLibrary& skin = GetSkinLibrary();
    HBITMAP vertical = skin.GetBitmapRes(kSplitterVerBitmap);
    HBITMAP horizontal = skin.GetBitmapRes(kSplitterHorBitmap);
    // Both splitters get the same bar bitmaps; a splitter with no window yet is not invalidated.
    for (CSkinSplitterWnd* splitter : {&outer_, &inner_}) {
        splitter->SetDrawStyle(kSkinSplitterBitmapStyle);
        splitter->SetBarBitmaps(vertical, horizontal);
        if (splitter->m_hWnd) ::InvalidateRect(splitter->m_hWnd, nullptr, FALSE);
    }
    if (auto* operate = dynamic_cast<CMJOperateView*>(GetOperateView())) operate->LoadSkin();
    CWnd* table = GetTableView();
    CMJGameApp* app = MJApp();
    // Style 1 reaches only the GDI table class and any other style only the second class, so a
    // pane of the other class gets no skin call.
    if (app && app->GetTableViewStyle() == 1) {
        if (auto* gdi = dynamic_cast<CMJGameTableView*>(table)) gdi->OnSkinChanged();
    } else if (auto* live = dynamic_cast<CMJGameTableView2*>(table)) {
        live->OnSkinChanged();
    }
}

void CMJGameFrameWnd::ResetTablePane() {
    // Only a table pane derived from CGameTableView has its round stopped; otherwise nothing
    // happens.
    if (auto* table = dynamic_cast<CGameTableView*>(GetTableView())) table->OnRoundStopped();
}

LRESULT CMJGameFrameWnd::OnGameEntered(WPARAM wParam, LPARAM) {
    // Another program may post 34225 to the frame: only the frame's own entry is passed on.
    if (!IsGameEntry(wParam, "the frame")) return 0;
    // Chat, player and table panes get the entry by a synchronous send; a null chat view, as with
    // the fallback pane, is skipped.
    for (CWnd* pane : {GetChatView(), GetPlayerView(), GetTableView()})
        if (pane && pane->m_hWnd) SendGameEntered(pane->m_hWnd);
    CWnd* advert = GetAdvertPane();
    CGameApp* app = App();
    if (advert && advert->m_hWnd && app) {
        // The server's address when it has sent one, else the game's own advert page.
        CString page;
        const char* address = app->GetAdvertAddress();
        // An empty address means the server sent none.
        if (!address[0]) {
            page = app->Services().GetAdvertUrl(app->Roster().GetWebBase(), app->GetGameId());
            address = page.GetString();
        }
        // The address is cut to at most kAdvertAddressBytes - 1 characters, leaving room for the
        // terminator. A heap copy is needed because page's buffer ends with this block.
        size_t length = strnlen(address, kAdvertAddressBytes - 1);
        char* copy = new char[length + 1];
        std::memcpy(copy, address, length);
        copy[length] = 0;
        // Ownership of the copy passes with a successful post; if posting fails, the copy is freed
        // here.
        if (!PostHandedOver(advert->m_hWnd, WM_GAME_ENTERED, kHandOverPaneText, copy)) delete[] copy;
    }
    return 0;
}

LRESULT CMJGameFrameWnd::OnShowPlayerDetails(WPARAM wParam, LPARAM) {
    // Sent by the frame itself with its record handed over for the call; a
    // pointer sent from outside is not read.
    const auto* record = reinterpret_cast<const PlayerRecord*>(wParam);
    // The record is read only when TakeHandedOver accepts it as the frame's own hand-over;
    // otherwise the message is dropped.
    if (!TakeHandedOver(kHandOverPlayerRecord, record, "WM_SHOW_PLAYER_DETAILS")) return 0;
    CMJGameApp* app = MJApp();
    if (app) app->ShowPlayerDetails(record);
    return 0;
}
