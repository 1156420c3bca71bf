/*
 * Implements control bars, dialog bars and the frame window that hosts them. A frame is made by
 * LoadFrame or Create, and its WM_CREATE handler reads the CCreateContext from the creation
 * parameters to build the view pane with id AFX_IDW_PANE_FIRST. RecalcLayout then docks each
 * visible control bar along its edge and gives the rest of the client area to that pane.
 * InitialUpdateFrame picks the active view, broadcasts WM_INITIALUPDATE and shows the frame.
 * Commands go from the active view to the frame to the document, and the frame deletes itself once
 * its window is destroyed.
 */
#include "platform/classlib/frame_wnd.h"
#include "platform/classlib/child_dialog.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/afx_core.h"
#include <vector>
#include <algorithm>
#include <string.h>

// ---- control bars

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
END_MESSAGE_MAP()

CControlBar::CControlBar() : m_sizeDefault(0, 0), m_dwStyle(0), m_pDockSite(nullptr) {}
CControlBar::~CControlBar() {}

// Starts from the bar's own size and, when stretched, sets the length along the docked edge to
// 32767 so the layout clamps it to the client area. For example, a 400x28 dialog bar docked at the
// top becomes 32767x28, and RecalcLayout uses only its 28 rows.
CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size = m_sizeDefault;
    if (stretch) {
        if (horizontal)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CDialogBar::CDialogBar() {}
CDialogBar::~CDialogBar() {}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    return Create(parent, MAKEINTRESOURCEA(templateId), style, id);
}

BOOL CDialogBar::Create(CWnd* parent, const char* templateName, UINT style, UINT id)
{
    if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
    // Only the alignment, bottom-border, tooltip and fly-by bits are kept, and a style with no
    // alignment bit docks at the top.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY);
    if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_TOP;
    // The dialog is made visible at once because RecalcLayout skips bars that are not visible.
    if (!AfxCreateChildDialog(this, templateName, parent->m_hWnd, id, WS_VISIBLE)) return FALSE;
    CRect r;
    ::GetWindowRect(m_hWnd, &r);
    // The template's window size becomes the default size that CalcFixedLayout reports.
    m_sizeDefault = CSize(r.Width(), r.Height());
    // Layout runs only when the parent is a frame; under any other parent the bar stays where the
    // dialog put it.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    return TRUE;
}

// Only keyboard messages for the bar or one of its descendants go to the dialog manager, so Tab
// and the arrow keys move between its controls. TRUE means the message was consumed.
BOOL CDialogBar::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

// ---- frame

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
    : m_nIDHelp(0),
      m_bAutoMenuEnable(TRUE),
      m_hAccelTable(nullptr),
      m_pDeletedFlag(nullptr),
      m_pViewActive(nullptr),
      m_dwFrameStyle(0),
      m_inLayout(false)
{
}

CFrameWnd::~CFrameWnd() {}

// Registers a class with double-clicks, an arrow cursor and a button-face background when none is
// given. The FWS_ bits apply only to the frame, so they are moved into m_dwFrameStyle and cleared
// from the window style. WS_CLIPCHILDREN keeps the frame's own painting out of its pane and bars.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    m_dwFrameStyle = (DWORD)cs.style & AFX_FWS_MASK_;
    cs.style &= ~AFX_FWS_MASK_;
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, const char* menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName) menu = ::LoadMenuA(AfxGetResourceHandle(), menuName);
    m_strTitle = windowName ? windowName : "";
    // The creation context is passed as lpCreateParams, and OnCreate reads it back from there.
    if (!CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent->GetSafeHwnd(), menu, (LPVOID)context)) {
        // If creation fails, the menu loaded above is destroyed here; on success it stays with the
        // window.
        if (menu) ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = idResource;
    HINSTANCE res = AfxGetResourceHandle();
    // The buffer starts zeroed, so a missing string gives an empty title. Otherwise the title is
    // the string up to its first newline; for example "App\nDoc" gives "App".
    char text[256] = {0};
    if (::LoadStringA(res, idResource, text, sizeof text) > 0) {
        for (char* p = text; *p; ++p)
            if (*p == '\n') {
                *p = 0;
                break;
            }
    }
    const char* menuName = nullptr;
    // The menu and icon are used only when a resource of that type exists under the same id.
    if (::FindResourceA(res, MAKEINTRESOURCEA(idResource), (LPCSTR)RT_MENU))
        menuName = MAKEINTRESOURCEA(idResource);
    HICON icon = nullptr;
    if (::FindResourceA(res, MAKEINTRESOURCEA(idResource), (LPCSTR)RT_GROUP_ICON))
        icon = ::LoadIconA(res, MAKEINTRESOURCEA(idResource));
    if (!Create(nullptr, text, style, rectDefault, parent, menuName, 0, context)) return FALSE;
    if (icon) {
        // The same icon is used for both the large and the small icon.
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    // This may yield null, and then PreTranslateMessage translates nothing.
    m_hAccelTable = ::LoadAcceleratorsA(res, MAKEINTRESOURCEA(idResource));
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes window creation fail, so a view that cannot be made fails the whole
    // frame.
    if (CWnd::OnCreate(cs) == -1) return -1;
    CCreateContext* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (!OnCreateClient(cs, context)) {
        AfxTrace("classlib: the frame's client could not be created\n");
        return -1;
    }
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // With no view class the frame is made empty and still succeeds.
    if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass) return nullptr;
    // The object comes from the context's run-time class. If it is not a window, it is deleted
    // here.
    CObject* object = context->m_pNewViewClass->CreateObject();
    CWnd* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        AfxTrace("classlib: the view class cannot be created\n");
        return nullptr;
    }
    // a view that cannot be made deletes itself (PostNcDestroy); other windows are ours to delete
    bool selfDeleting = view->IsKindOf(RUNTIME_CLASS(CView));
    // The view is created with zero size, and the layout run from OnCreate sizes it.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) {
        if (!selfDeleting) delete view;
        return nullptr;
    }
    return view;
}

// m_inLayout blocks a nested call while a layout is running. Example: a 300x200 client with a
// visible 40-high top bar and a 20-high bottom bar gives the top bar rows 0 to 40, the bottom bar
// rows 180 to 200 and the pane rows 40 to 180.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd || m_inLayout) return;
    m_inLayout = true;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    // control bars first, in window order, along the edges they name
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CControlBar)) || !::IsWindowVisible(h)) continue;
        CControlBar* bar = static_cast<CControlBar*>(wnd);
        DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        // A bar with no alignment bits is treated as horizontal and docked at the top by the else
        // branch.
        bool horizontal = align == CBRS_ALIGN_TOP || align == CBRS_ALIGN_BOTTOM || align == 0;
        CSize size = bar->CalcFixedLayout(TRUE, horizontal);
        CRect r = client;
        if (align == CBRS_ALIGN_BOTTOM) {
            // Each bar is clamped to the space that is left, and that space shrinks by the bar's
            // thickness, so later bars and the pane sit inside it.
            r.top = std::max(client.top, client.bottom - size.cy);
            client.bottom = r.top;
        } else if (align == CBRS_ALIGN_LEFT) {
            r.right = std::min(client.right, client.left + size.cx);
            client.left = r.right;
        } else if (align == CBRS_ALIGN_RIGHT) {
            r.left = std::max(client.left, client.right - size.cx);
            client.right = r.left;
        } else {
            r.bottom = std::min(client.bottom, client.top + size.cy);
            client.top = r.bottom;
        }
        ::SetWindowPos(h, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (pane) {
        // When the bars take more than the whole client area, the pane gets zero size instead of a
        // negative one.
        if (client.bottom < client.top) client.bottom = client.top;
        if (client.right < client.left) client.right = client.left;
        ::SetWindowPos(pane, nullptr, client.left, client.top, client.Width(), client.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_inLayout = false;
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    // A minimized frame keeps its current layout.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // the pane covers the client area; only an empty frame paints
    if (::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)) return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    // Focus is passed on to the active view so keyboard input reaches it.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        ::SetFocus(m_pViewActive->m_hWnd);
    else
        CWnd::OnSetFocus(old);
}

// Setting the view that is already active does nothing. With notify, the old view is told it lost
// activation before the new view is told it gained it, and each call names both views. Views
// without a window are not told.
void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (old == view) return;
    m_pViewActive = view;
    if (!notify) return;
    if (old && old->m_hWnd) old->OnActivateView(FALSE, view, old);
    if (view && view->m_hWnd) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

namespace {
// The first view in a pane tree: the pane itself, or the first pane of a nested splitter.
CView* FirstView(HWND h)
{
    if (!h) return nullptr;
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CView))) return static_cast<CView*>(wnd);
    HWND child = ::GetDlgItem(h, AFX_IDW_PANE_FIRST);
    return child ? FirstView(child) : nullptr;
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    // When no view is active yet, the first view under the pane is chosen without any
    // OnActivateView call. The title update comes last because it reads the active view's
    // document.
    if (!m_pViewActive) {
        CView* view = FirstView(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
        if (view) SetActiveView(view, FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (makeVisible) ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // A value of -1 means the frame picks the show command. The application's show command applies
    // only to its main frame and only once, after which it is reset to -1 so later calls use
    // SW_SHOW. A minimized frame is restored instead.
    if (cmdShow == -1) {
        cmdShow = SW_SHOW;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
            cmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;  // the first activation only
        }
        if (::IsIconic(m_hWnd)) cmdShow = SW_RESTORE;
    }
    ::ShowWindow(m_hWnd, cmdShow);
    ::BringWindowToTop(m_hWnd);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!addToTitle || !(m_dwFrameStyle & FWS_ADDTOTITLE)) return;
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    CString title = doc->GetTitle();
    if (!m_strTitle.IsEmpty()) {
        title += " - ";
        title += m_strTitle;
    }
    ::SetWindowTextA(m_hWnd, title);
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    char text[256] = {0};
    message.Empty();
    // Like LoadFrame's title, only the text before the first newline is kept. message stays empty
    // when no string has this id.
    if (::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0) {
        char* nl = strchr(text, '\n');
        if (nl) *nl = 0;
        message = text;
    }
}

void CFrameWnd::OnClose()
{
    // The document may refuse the close. A document with a template closes itself, which destroys
    // its views' frames. The handle is saved beforehand so this frame is destroyed directly only
    // if its window still exists.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    if (doc && doc->GetDocTemplate()) {
        HWND self = m_hWnd;
        doc->OnCloseDocument();  // destroys this frame, which deletes itself: no member use after it
        if (::IsWindow(self)) ::DestroyWindow(self);
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The active-view pointer is cleared because the views are destroyed together with the frame.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    // The flag tells a caller holding this frame that it is gone before the caller touches it
    // again.
    if (m_pDeletedFlag) *m_pDeletedFlag = true;
    delete this;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Accelerator keys are turned into commands for the frame, and TRUE stops further dispatch.
    if (m_hAccelTable && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg);
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // the active view, then the frame, then the document
    CView* view = m_pViewActive;
    // Each stage sees the command only if the one before did not handle it. The document is found
    // through the active view, so with no active view only the frame gets the command.
    if (view && view->m_hWnd && view->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    CDocument* doc = GetActiveDocument();
    return doc ? doc->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}
