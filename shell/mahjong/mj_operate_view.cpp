/*
 * Runs a form view holding four dialog buttons that it binds by id, sizes from the skin manager
 * and lays out either as an evenly spaced row or as a stacked column. The column is used in column
 * style on a small screen. LoadSkin fetches the background bitmap and button size. OnSize repaints
 * the view and lays the buttons out again once they are bound. OnEraseBkgnd tiles the bitmap in
 * the colour of the main window's table pane, which it finds among that window's children. The
 * buttons open the rules address, show the settings dialog, do nothing, or close the main window.
 */
#include <winsock2.h>

#include "shell/mahjong/mj_operate_view.h"

#include "net/client_helpers.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_table_view.h"
#include "shell/framework/skin_library.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/mj_game_app.h"

const char kOperateBackgroundBitmap[] = "OperateBK";

namespace {

// Index i of this table pairs with buttons_[i] in both DoDataExchange and LayoutButtons, so the
// order here fixes which button gets which id and position.
const UINT kButtonIds[kOperateButtonCount] = {kRulesButtonId, kSettingsButtonId, kSpareButtonId,
                                              kExitButtonId};

struct TablePaneSearch {
    CGameTableView* pane = nullptr;
};

// Returning FALSE stops EnumChildWindows at the first child whose permanent MFC object is a
// CGameTableView; children with no permanent object give null and the search goes on.
BOOL CALLBACK FindTablePane(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TablePaneSearch*>(param);
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    search->pane = DYNAMIC_DOWNCAST(CGameTableView, wnd);
    return search->pane ? FALSE : TRUE;
}

// The table pane's colour (the engine pane never sets one: 0).
COLORREF TablePaneColor(CWnd* mainWnd) {
    TablePaneSearch search;
    if (mainWnd && mainWnd->GetSafeHwnd())
        ::EnumChildWindows(mainWnd->GetSafeHwnd(), &FindTablePane, reinterpret_cast<LPARAM>(&search));
    return search.pane ? search.pane->GetTableColor() : 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CMJOperateView, CGameFormView)

BEGIN_MESSAGE_MAP(CMJOperateView, CGameFormView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_BN_CLICKED(kRulesButtonId, OnRulesButton)
    ON_BN_CLICKED(kSettingsButtonId, OnSettingsButton)
    ON_BN_CLICKED(kSpareButtonId, OnSpareButton)
    ON_BN_CLICKED(kExitButtonId, OnExitButton)
END_MESSAGE_MAP()

CMJOperateView::CMJOperateView() : CGameFormView(kOperateTemplate) {}

CMJOperateView::~CMJOperateView() {}

void CMJOperateView::DoDataExchange(CDataExchange* dx) {
    CGameFormView::DoDataExchange(dx);
    // Binding runs in index order, so the exit button is bound last; OnSize relies on this when it
    // checks only that button's window.
    for (int i = 0; i < kOperateButtonCount; ++i) DDX_Control(dx, kButtonIds[i], buttons_[i]);
}

void CMJOperateView::OnInitialUpdate() {
    // The strip never scrolls: nothing beyond the form view's update.
    CGameFormView::OnInitialUpdate();
}

void CMJOperateView::LoadSkin() {
    // The background is refreshed even when no app or skin manager is available; only the button
    // size depends on the skin manager.
    background_ = GetSkinLibrary().GetBitmapRes(kOperateBackgroundBitmap);
    CGameApp* app = GetApp();
    CGameSkinManager* skins = app ? app->GetSkinManager() : nullptr;
    if (!skins) return;
    // A skin without a button size keeps the one before (the buttons stay usable).
    int width = skins->GetDlgBarButtonWidth();
    int height = skins->GetDlgBarButtonHeight();
    if (width > 0) buttonWidth_ = width;
    if (height > 0) buttonHeight_ = height;
}

bool CMJOperateView::UseColumnLayout() const {
    auto* app = dynamic_cast<CMJGameApp*>(GetGameApp());
    // Column layout needs a CMJGameApp, its operate style equal to kOperateColumnStyle, and a
    // small screen; any other app type gets the row layout.
    return app && app->GetOperateStyle() == kOperateColumnStyle && app->IsSmallScreen();
}

void CMJOperateView::LayoutButtons(int cx, int cy) {
    const int w = buttonWidth_;
    const int h = buttonHeight_;
    int x[kOperateButtonCount];
    int y[kOperateButtonCount];
    if (UseColumnLayout()) {
        // 1002, 1004, 1001, 1003 from the top
        const int row[kOperateButtonCount] = {2, 0, 3, 1};
        for (int i = 0; i < kOperateButtonCount; ++i) {
            x[i] = 0;
            y[i] = row[i] * h;
        }
    } else {
        // The width left after the buttons is split into five equal gaps, one before each button
        // and one after the last: for cx 300 and w 50, gap is (300 - 200) / 5 = 20, giving x 20,
        // 90, 160 and 230. A cx below 200 gives a negative gap.
        const int gap = (cx - kOperateButtonCount * w) / (kOperateButtonCount + 1);
        // Centres the row vertically: cy 60 and h 36 give top 12.
        const int top = (cy - h) / 2;
        for (int i = 0; i < kOperateButtonCount; ++i) {
            x[i] = i * w + (i + 1) * gap;
            y[i] = top;
        }
    }
    // Buttons without a window are skipped, so a call before DoDataExchange has bound them moves
    // nothing.
    for (int i = 0; i < kOperateButtonCount; ++i)
        if (buttons_[i].GetSafeHwnd()) buttons_[i].MoveWindow(x[i], y[i], w, h, TRUE);
}

BOOL CMJOperateView::OnEraseBkgnd(CDC* dc) {
    CWnd* mainWnd = AfxGetMainWnd();
    // TRUE is returned on every path, so the default erase never runs, even when there is no main
    // window or DC to paint with.
    if (mainWnd && dc && dc->GetSafeHdc()) {
        RECT client = {};
        GetClientRect(&client);
        TileBitmap(dc->GetSafeHdc(), client, background_, TablePaneColor(mainWnd));
    }
    return TRUE;
}

void CMJOperateView::OnSize(UINT, int cx, int cy) {
    RECT r = {0, 0, cx, cy};
    // The whole new client area is invalidated so the tiled background is redrawn at the new size.
    InvalidateRect(&r, TRUE);
    // cx 0 skips layout for a zero-width view.
    if (cx != 0 && buttons_[kOperateButtonCount - 1].GetSafeHwnd()) LayoutButtons(cx, cy);
}

// The game-entered message is accepted and answered with 0 without any action.
LRESULT CMJOperateView::OnGameEntered(WPARAM, LPARAM) { return 0; }

void CMJOperateView::OnRulesButton() {
    // The wait cursor lasts for the handler's whole scope, covering both the lookup and the
    // opening of the rules address.
    CWaitCursor wait;
    if (CGameApp* app = GetApp()) {
        CString address = app->Services().GetRulesUrl();
        app->Services().OpenUrl(address.GetString(), false);
    }
}

void CMJOperateView::OnSettingsButton() {
    // The dynamic_cast means the settings button does nothing when the app is not a CMJGameApp.
    if (auto* app = dynamic_cast<CMJGameApp*>(GetApp())) app->ShowSettingsDialog();
}

void CMJOperateView::OnSpareButton() {}

void CMJOperateView::OnExitButton() {
    CWnd* mainWnd = AfxGetMainWnd();
    // SendMessage runs the main window's close handling before this handler returns.
    if (mainWnd && mainWnd->GetSafeHwnd()) mainWnd->SendMessage(WM_CLOSE);
}
