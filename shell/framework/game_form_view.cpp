/*
 * Base behaviour for every pane of the frame's splitter. Each pane is stretched one pixel past its
 * cell on every side, paints its own background instead of letting Windows erase it, and records
 * its last non-zero size so that derived panes can tell a real resize. Hiding a child through
 * ShowControl tells the skin library first. The destructor frees the pane's memory DC, its bitmap
 * and its COM interface.
 */
#include <winsock2.h>

#include "shell/framework/game_form_view.h"

#include "shell/framework/game_app.h"
#include "shell/framework/skin_library.h"

IMPLEMENT_DYNAMIC(CGameFormView, CFormView)

BEGIN_MESSAGE_MAP(CGameFormView, CFormView)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CGameFormView::CGameFormView(UINT templateId) : CFormView(templateId) {}

CGameFormView::~CGameFormView() {
    interfaceHolder_.Release();
    // The DC goes first: a bitmap still selected into a live DC cannot be deleted.
    memoryDc_.DeleteDC();
    memoryBitmap_.DeleteObject();
}

BOOL CGameFormView::ShowControl(CWnd* child, int show) {
    // A null child, or one without a window, returns FALSE and the skin library is not called.
    HWND hwnd = child ? child->GetSafeHwnd() : nullptr;
    if (!hwnd) return FALSE;
    // Only a show value of 0 (SW_HIDE) counts as hiding; every other show command goes straight to
    // ShowWindow.
    if (show == 0) GetSkinLibrary().BeforeHideChild(hwnd);
    return ::ShowWindow(hwnd, show);
}

void CGameFormView::Redraw() {
    // Before the window exists, or after it is gone, there is nothing to invalidate.
    if (!m_hWnd) return;
    Invalidate(TRUE);
    UpdateWindow();
}

CGameApp* CGameFormView::GetApp() { return GetGameApp(); }

void CGameFormView::OnWindowPosChanging(WINDOWPOS* pos) {
    CFormView::OnWindowPosChanging(pos);
    // The base handler runs first, then the rectangle grows. For example, a cell at (0,0) sized
    // 200x100 becomes (-1,-1) sized 202x102, so the border pixels fall outside the splitter cell.
    pos->x -= 1;
    pos->y -= 1;
    pos->cx += 2;
    pos->cy += 2;
}

// Returning TRUE reports the erase as done, so nothing is painted twice before the pane draws all
// of its area itself.
BOOL CGameFormView::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CGameFormView::OnSize(UINT, int cx, int cy) {
    // A minimised pane reports 0 by 0; that size, and a repeat of the stored size, leave width_
    // and height_ unchanged.
    if (cx == 0 || cy == 0) return FALSE;
    if (cx == width_ && cy == height_) return FALSE;
    width_ = cx;
    height_ = cy;
    return TRUE;
}
