/*
 * Hosts a web browser control inside a view window. OnCreate gets a host from AfxCreateWebHost and
 * keeps it only if the host's Create succeeds. OnSize keeps the host filling the client area, and
 * OnDestroy or the destructor tears it down through DestroyHost. Navigation calls forward to the
 * host and are ignored when there is none. The host reports events through the OnHost methods,
 * which turn null strings into empty ones and carry the cancel flag across as a BOOL for the
 * overridable handlers.
 */
#include "platform/classlib/html_view.h"
#include "platform/classlib/frame_wnd.h"

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m_pHost(nullptr) {}

CHtmlView::~CHtmlView() { DestroyHost(); }

BOOL CHtmlView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id, CCreateContext* context)
{
    // WS_CLIPCHILDREN keeps the view's own painting out of its child windows.
    return CView::Create(className, windowName, style | WS_CLIPCHILDREN, rect, parent, id, context);
}

int CHtmlView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1) return -1;
    IWebHost* host = AfxCreateWebHost();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (host && host->Create(m_hWnd, client, this)) {
        m_pHost = host;
    } else if (host) {
        host->Destroy();  // no browser: the view stays blank
    }
    return 0;
}

void CHtmlView::DestroyHost()
{
    // m_pHost is cleared before Destroy, so when OnDestroy and then the destructor both call this,
    // the second call finds nothing to destroy.
    IWebHost* host = m_pHost;
    m_pHost = nullptr;
    if (host) host->Destroy();
}

void CHtmlView::OnDestroy()
{
    DestroyHost();
    CView::OnDestroy();
}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // Zero sizes are skipped, for example the 0 by 0 that a minimised window reports.
    if (m_pHost && cx > 0 && cy > 0) {
        RECT r = {0, 0, cx, cy};
        m_pHost->Move(r);
    }
}

BOOL CHtmlView::OnEraseBkgnd(CDC* dc)
{
    if (m_pHost) return TRUE;  // the browser covers the view
    return CView::OnEraseBkgnd(dc);
}

int CHtmlView::OnMouseActivate(CWnd* desktop, UINT hit, UINT message)
{
    // a click in the view makes it its frame's active view
    int result = CView::OnMouseActivate(desktop, hit, message);
    CFrameWnd* frame = GetParentFrame();
    // A result of MA_NOACTIVATE or MA_NOACTIVATEANDEAT leaves the frame's active view unchanged.
    if (frame && result != MA_NOACTIVATE && result != MA_NOACTIVATEANDEAT) frame->SetActiveView(this);
    return result;
}

// Paints nothing of its own.
void CHtmlView::OnDraw(CDC*) {}

void CHtmlView::Navigate(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                         const void* postData, DWORD postLength)
{
    if (!m_pHost || !url) return;
    m_pHost->Navigate(url, flags, targetFrame, headers, postData, postLength);
}

void CHtmlView::Stop()
{
    if (m_pHost) m_pHost->Stop();
}

CString CHtmlView::GetLocationURL() const { return m_pHost ? m_pHost->GetLocationURL() : CString(); }

void CHtmlView::OnBeforeNavigate2(const char*, DWORD, const char*, const char*, BOOL*) {}
void CHtmlView::OnNavigateComplete2(const char*) {}
void CHtmlView::OnDocumentComplete(const char*) {}
void CHtmlView::OnNavigateError(const char*, const char*, DWORD, BOOL*) {}

void CHtmlView::OnHostBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                      const char* headers, bool* cancel)
{
    // The handler sees the host's current cancel value copied into a BOOL; a null cancel pointer
    // is read as FALSE and never written back.
    BOOL c = cancel && *cancel ? TRUE : FALSE;
    OnBeforeNavigate2(url ? url : "", flags, targetFrame ? targetFrame : "", headers ? headers : "", &c);
    if (cancel) *cancel = c != FALSE;
}

void CHtmlView::OnHostNavigateComplete2(const char* url) { OnNavigateComplete2(url ? url : ""); }
void CHtmlView::OnHostDocumentComplete(const char* url) { OnDocumentComplete(url ? url : ""); }

void CHtmlView::OnHostNavigateError(const char* url, const char* frame, DWORD status, bool* cancel)
{
    // Uses the same cancel round trip as OnHostBeforeNavigate2.
    BOOL c = cancel && *cancel ? TRUE : FALSE;
    OnNavigateError(url ? url : "", frame ? frame : "", status, &c);
    if (cancel) *cancel = c != FALSE;
}
