// CWnd: a window with a message map. The library's window procedure finds the
// CWnd of a handle, runs its WindowProc inside a guard (no C++ exception leaves
// it) and passes what the map does not handle to the window's previous
// procedure. Wrappers made by FromHandle for windows nobody owns are
// temporary: they live until the thread's next idle time.
#pragma once
#include <windows.h>
#include "platform/classlib/message_map.h"
#include "platform/classlib/cstring.h"
#include "platform/classlib/geometry.h"
#include "platform/classlib/gdi.h"

class CMenu;
class CDataExchange;
class CScrollBar;
struct CCreateContext;  // document/frame/view creation data (later part of the library)

// Registers (once) a window class with DefWindowProc as its procedure and
// returns its name, which stays valid for the life of the program.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// The library's window procedure (for classes a program registers itself).
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Hook for a handler that threw: by default the message's result becomes 0
// and a line goes to the debugger output. Tests may count the calls.
typedef void (*AfxHandlerFaultHook)(HWND hwnd, UINT message, const char* what);
// Returns the previous hook; null restores the default.
AfxHandlerFaultHook AfxSetHandlerFaultHook(AfxHandlerFaultHook hook);

// Wraps one HWND and is registered in the thread's handle map either permanently (Attach,
// subclassing, creation) or as a temporary wrapper from FromHandle.
class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null when the object wraps no window; for the four insert-after constants it holds the
    // HWND_* sentinel value instead.
    HWND m_hWnd;
    static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;  // insert-after values for SetWindowPos

    // Used by the wrappers that take a CWnd* argument, such as SetWindowPos, IsChild,
    // MapWindowPoints and SetParent, to turn it into a handle.
    HWND GetSafeHwnd() const { return AfxIsNullObject(this) ? nullptr : m_hWnd; }
    operator HWND() const { return AfxIsNullObject(this) ? nullptr : m_hWnd; }
    // Compares handles only, so a temporary wrapper and the permanent CWnd of the same window are
    // equal.
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
    bool operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

    // ---- handle map
    static CWnd* FromHandle(HWND hwnd);           // permanent, else a temporary wrapper
    static CWnd* FromHandlePermanent(HWND hwnd);  // null when the window has no CWnd of its own
    // MakeTemp and DropTemp are a pair; DropTemp clears the handle before deleting, so the window
    // survives.
    static CWnd* MakeTemp(HWND hwnd);
    static void DropTemp(CWnd* wnd);
    // Registers this object as the window's permanent owner; fails on a null handle or when
    // already attached.
    BOOL Attach(HWND hwnd);
    // Returns the handle (null if none) and removes this object's map entry without touching the
    // window.
    HWND Detach();
    // Attaches the window, calls PreSubclassWindow, then installs AfxWndProc and keeps the old
    // procedure in m_pfnSuper.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Puts back the saved procedure, then detaches.
    HWND UnsubclassWindow();

    // ---- creation and destruction
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    // The CWnd is bound by the creation hook before the window's first message; returns FALSE when
    // already attached or when creation fails.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // Clean-up of the object follows through WM_NCDESTROY, ending in PostNcDestroy.
    virtual BOOL DestroyWindow();

    // ---- overridables
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    // Called after the map entry exists but before the procedure is replaced.
    virtual void PreSubclassWindow();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Returns the map's result, or the previous procedure's when no map entry handles the message.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Returns TRUE and fills *result only when a handler takes the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Last call for a window: the object is already detached from its handle.
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnFinalRelease() {}

    LRESULT Default();  // the current message to the previous procedure
    // Runs on the child: looks up the reflected entry and reports whether the child handled it.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Takes the child's handle and uses the thread's current message, so it is meant for use
    // inside the parent's handler.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // The default TRUE reads controls into variables.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Per-thread record that each nested message overwrites.
    const MSG* GetCurrentMessage() const;

    // ---- plain wrappers
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        // With no proc, the timer arrives as WM_TIMER to this window.
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    int GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(CFont* font, BOOL redraw = TRUE)
    {
        // redraw travels in lParam, as WM_SETFONT expects.
        SendMessage(WM_SETFONT, (WPARAM)font->GetSafeHandle(), redraw);
    }
    CFont* GetFont() const { return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE)
    {
        // Converts the rect to origin and size, as in CreateEx.
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
    {
        // after can be one of the insert-after constants, whose m_hWnd is the HWND_* sentinel.
        return ::SetWindowPos(m_hWnd, after->GetSafeHwnd(), x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd->GetSafeHwnd()); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE)
    {
        ::InvalidateRgn(m_hWnd, (HRGN)region->GetSafeHandle(), erase);
    }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        // A null region means the whole area given by r.
        return ::RedrawWindow(m_hWnd, r, region ? (HRGN)region->m_hObject : nullptr, flags);
    }
    // FALSE suspends repainting until it is set back to TRUE.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
    {
        ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), points, count);
    }
    void MapWindowPoints(CWnd* to, LPRECT r) const
    {
        ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), (LPPOINT)r, 2);
    }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id.
    int SetDlgCtrlID(int id) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, id); }
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, char* buffer, int size) const
    {
        return ::GetDlgItemTextA(m_hWnd, id, buffer, size);
    }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE)
    {
        ::SetDlgItemInt(m_hWnd, id, value, isSigned);
    }
    UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, id, ok, isSigned);
    }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
    }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent->GetSafeHwnd())); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, control->GetSafeHwnd(), previous));
    }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    // Pointers returned by these FromHandle-based helpers may be temporary wrappers and are not
    // meant to be kept past the thread's next idle time.
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* FindWindow(const char* className, const char* windowName)
    {
        return FromHandle(::FindWindowA(className, windowName));
    }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
    // Pair with ReleaseDC, which also frees the temporary CDC wrapper.
    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* dc);
    // Each BeginPaint must be matched by EndPaint with the same PAINTSTRUCT.
    CDC* BeginPaint(PAINTSTRUCT* ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
    void EndPaint(PAINTSTRUCT* ps) { ::EndPaint(m_hWnd, ps); }
    // Styles fit in 32 bits, so the narrowing cast loses nothing.
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    // big TRUE selects the large icon; the previous icon is returned.
    HICON SetIcon(HICON icon, BOOL big) { return (HICON)SendMessage(WM_SETICON, big, (LPARAM)icon); }
    HICON GetIcon(BOOL big) const { return (HICON)SendMessage(WM_GETICON, big); }
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    CMenu* GetSystemMenu(BOOL revert) const;
    // With no alternate owner, a child centres on its parent and a pop-up on its owner or the work
    // area.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    int GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
    BOOL ShowScrollBar(UINT bar, BOOL show = TRUE) { return ::ShowScrollBar(m_hWnd, bar, show); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE)
    {
        return ::SetScrollPos(m_hWnd, bar, pos, redraw);
    }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
    }
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE)
    {
        return ::SetScrollInfo(m_hWnd, bar, info, redraw);
    }
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info) const { return ::GetScrollInfo(m_hWnd, bar, info); }
    void ScrollWindow(int dx, int dy, LPCRECT r = nullptr, LPCRECT clip = nullptr)
    {
        ::ScrollWindow(m_hWnd, dx, dy, r, clip);
    }
    void DragAcceptFiles(BOOL accept = TRUE);

protected:
    // ---- default message handlers (each passes the message on to the previous procedure)
    int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
    void OnDestroy() { Default(); }
    // Out-of-line only to forward the message; the detaching is done afterwards by AfxWndProc.
    void OnNcDestroy();
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    void OnNcPaint() { Default(); }
    // Non-zero tells the system the background was erased.
    BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnActivateApp(BOOL, DWORD) { Default(); }
    int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
    void OnWindowPosChanging(WINDOWPOS*) { Default(); }
    void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnRButtonDblClk(UINT, CPoint) { Default(); }
    void OnMButtonDown(UINT, CPoint) { Default(); }
    void OnMButtonUp(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
    void OnMouseLeave() { Default(); }
    void OnMouseHover(UINT, CPoint) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnCaptureChanged(CWnd*) { Default(); }
    void OnCancelMode() { Default(); }
    UINT OnGetDlgCode() { return (UINT)Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);   // reflects to the control first
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);        // menus, then reflection
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);  // menus, then reflection
    void OnHScroll(UINT, UINT, CScrollBar*);               // reflects to a scroll control
    // Same reflection as OnHScroll, for vertical scrolling.
    void OnVScroll(UINT, UINT, CScrollBar*);
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnSysColorChange() { Default(); }
    void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
    void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
    BOOL OnQueryEndSession() { return (BOOL)Default(); }
    void OnEndSession(BOOL) { Default(); }
    void OnDropFiles(HDROP) { Default(); }

public:
    // Null when the class procedure is AfxWndProc itself; DefWindowProcA for classes from
    // AfxRegisterWndClass.
    WNDPROC m_pfnSuper;  // the procedure the window had before the library's
    // Bit set of the kFlag values below; both constructors start it at 0.
    UINT m_nFlags;
    // Distinct powers of two, so the flags combine in m_nFlags.
    enum { kFlagDialog = 1, kFlagModal = 2, kFlagContinueModal = 4 };

    DECLARE_MESSAGE_MAP()

private:
    // Used only to build the insert-after constants.
    explicit CWnd(HWND insertAfter);
    // AfxWndProc and the creation hook need the private binding and hook helpers.
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK AfxCbtHook(int, WPARAM, LPARAM);
    friend class CDialog;
    // HookCreation and UnhookCreation bracket a single CreateWindowExA call.
    static void HookCreation(CWnd* wnd);
    static bool UnhookCreation();
    // Shared by the creation hook and SubclassWindow.
    void AttachAndSubclass(HWND hwnd);
};

// DoDataExchange's exchange record and the control binding.
class CDataExchange {
public:
    // m_bFailed starts false for each exchange.
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }
    // The window whose controls are looked up by id.
    CWnd* m_pDlgWnd;
    // TRUE moves control contents into variables, FALSE the reverse.
    BOOL m_bSaveAndValidate;
    // Set by Fail and never cleared, so one failure makes UpdateData return FALSE.
    bool m_bFailed = false;
    // Returns the control's handle, or null after marking the exchange failed.
    HWND PrepareCtrl(int id);
    void Fail() { m_bFailed = true; }
};

// Binds the dialog's control id to a CWnd (subclassing it) the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Copies window text in either direction.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Signed number; text that does not parse fails the exchange and leaves the variable unchanged.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// Button state 0, 1 or 2.
void DDX_Check(CDataExchange* dx, int id, int& value);
// Index of the checked radio button in the group that starts at id, or -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
