/*
 * Implements a view whose window is a child dialog built from a template. Create makes the dialog
 * under the parent, sizes it to the given rectangle and joins the context's document.
 * OnInitialUpdate pushes member data into the controls before the ordinary view update, and
 * PreTranslateMessage lets the dialog handle keys meant for it.
 */
#include "platform/classlib/form_view.h"
#include "platform/classlib/child_dialog.h"

IMPLEMENT_DYNAMIC(CFormView, CView)

CFormView::CFormView(UINT templateId)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_nIDHelp(templateId)
{
}
CFormView::CFormView(const char* templateName) : m_lpszTemplateName(templateName), m_nIDHelp(0) {}
CFormView::~CFormView() {}

BOOL CFormView::Create(const char*, const char*, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context)
{
    if (!parent || !parent->m_hWnd) return FALSE;
    if (!AfxCreateChildDialog(this, m_lpszTemplateName, parent->m_hWnd, id,
                              (style & WS_BORDER) | WS_CLIPSIBLINGS)) {
        // The view deletes itself here, so after a FALSE return the caller must not touch this
        // object again; CFrameWnd::CreateView relies on this.
        PostNcDestroy();  // as a view whose window could not be made
        return FALSE;
    }
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    if (style & WS_VISIBLE) ::ShowWindow(m_hWnd, SW_SHOWNA);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}
