/*
 * Makes a subclassed static control behave as a link-styled label. PreSubclassWindow sets it up
 * once the window exists: it adds SS_NOTIFY, builds the label's font (underlined or not), resizes
 * the window to the text when fit_ is set, loads a hand cursor and registers a tooltip with the
 * text. The reflected colour handler paints with GetTextColour, which hover_ and visited_ choose
 * between. OnMouseMove turns hover_ on and off and holds mouse capture meanwhile, so the label
 * learns when the pointer leaves.
 */
#include "shell/controls/hyperlink.h"

IMPLEMENT_DYNAMIC(CHyperLink, CStatic)

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CHyperLink::CHyperLink() : hoverColour_(::GetSysColor(COLOR_HIGHLIGHT)) {}

CHyperLink::~CHyperLink() {
    // Only a cursor copied by LoadHandCursor is destroyed here. A handle given to SetCursorHandle
    // stays the caller's.
    if (ownCursor_ && cursor_) ::DestroyCursor(cursor_);
}

void CHyperLink::SetLinkColours(COLORREF link, COLORREF visited, COLORREF hover) {
    link_ = link;
    visitedColour_ = visited;
    hoverColour_ = hover == COLORREF(-1) ? ::GetSysColor(COLOR_HIGHLIGHT) : hover;
    if (m_hWnd) Invalidate();
}

void CHyperLink::SetCursorHandle(HCURSOR cursor) {
    // Destroys an owned copy before replacing it, unless the new handle is that same copy.
    if (ownCursor_ && cursor_ && cursor_ != cursor) ::DestroyCursor(cursor_);
    ownCursor_ = false;
    cursor_ = cursor;
}

COLORREF CHyperLink::GetTextColour() const {
    // Hover takes precedence over visited, which takes precedence over the plain link colour.
    return hover_ ? hoverColour_ : visited_ ? visitedColour_ : link_;
}

void CHyperLink::PreSubclassWindow() {
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, LONG_PTR(GetStyle() | SS_NOTIFY));
    // Text set before subclassing is kept as the tooltip text; otherwise the window's text is
    // used.
    if (text_.IsEmpty()) GetWindowText(text_);
    LOGFONTA logFont = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // A control without a font takes its description from the stock GUI font.
    if (!current) current = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectA(current, sizeof logFont, &logFont);
    logFont.lfUnderline = underline_ ? TRUE : FALSE;
    // Deletes any font from an earlier call before creating the new one, then switches the window
    // to it.
    font_.DeleteObject();
    font_.CreateFontIndirect(&logFont);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    // Sizing runs after the font change so the text is measured in the font the label shows.
    FitToText();
    LoadHandCursor();
    if (tooltip_.Create(this)) {
        CRect client;
        GetClientRect(&client);
        tooltip_.AddTool(this, text_, &client, 1);
    }
    CStatic::PreSubclassWindow();
}

void CHyperLink::LoadHandCursor() {
    // Any hand-shaped cursor of the platform (Left to the implementer): the system's own.
    if (cursor_) return;
    HCURSOR hand = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
    if (hand) {
        cursor_ = static_cast<HCURSOR>(::CopyIcon(hand));
        ownCursor_ = cursor_ != nullptr;
    }
}

void CHyperLink::FitToText() {
    // Keeps the text where its alignment style put it. SS_CENTERIMAGE centres it vertically, and
    // centred or right-aligned styles shift the left edge. For example, a 100-wide centred label
    // with 60-pixel text moves 20 right.
    if (!fit_ || !m_hWnd) return;
    CString text;
    GetWindowText(text);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font_.m_hObject);
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    CRect r;
    GetWindowRect(&r);
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    DWORD style = GetStyle();
    int top = r.top;
    if (style & SS_CENTERIMAGE) top = r.top + (r.Height() - extent.cy) / 2;
    int left = r.left;
    if ((style & SS_TYPEMASK) == SS_CENTER)
        left = r.left + (r.Width() - extent.cx) / 2;
    else if ((style & SS_TYPEMASK) == SS_RIGHT)
        left = r.right - extent.cx;
    ::SetWindowPos(m_hWnd, nullptr, left, top, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CHyperLink::PreTranslateMessage(MSG* msg) {
    // The tooltip sees mouse messages only when they are relayed to it.
    if (tooltip_.m_hWnd) tooltip_.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CHyperLink::CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(GetTextColour());
    dc->SetBkMode(TRANSPARENT);
    // A transparent background and a null brush let the parent's background show through the text.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CHyperLink::OnMouseMove(UINT flags, CPoint point) {
    CStatic::OnMouseMove(flags, point);
    const UINT redraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
    // While hovering the mouse is captured, so moves outside still arrive here. A move outside the
    // client area ends the hover and releases the capture.
    if (hover_) {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point)) return;
        hover_ = false;
        ::ReleaseCapture();
        RedrawWindow(nullptr, nullptr, redraw);
        return;
    }
    // The first move over the label starts hovering, repaints it in the hover colour and captures
    // the mouse.
    hover_ = true;
    RedrawWindow(nullptr, nullptr, redraw);
    SetCapture();
}

BOOL CHyperLink::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Without a cursor handle, the base class chooses the cursor.
    if (cursor_) {
        ::SetCursor(cursor_);
        return TRUE;
    }
    return CStatic::OnSetCursor(wnd, hitTest, message);
}
