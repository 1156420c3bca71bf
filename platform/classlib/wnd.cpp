/*
 * Binds Win32 windows to CWnd objects through a per-thread handle map and routes their messages
 * into message maps. A window gets its CWnd in one of two ways. CreateEx arms a per-thread CBT
 * hook that attaches and subclasses the new window on HCBT_CREATEWND. SubclassWindow does the same
 * for an existing handle. In both cases AfxWndProc replaces the window procedure and the old one
 * is kept in m_pfnSuper. AfxWndProc records the current message in thread state, runs WindowProc
 * under an exception guard and, after WM_NCDESTROY, detaches the object and calls PostNcDestroy;
 * control notifications are reflected to the control's own CWnd before the parent handles them.
 */
#include "platform/classlib/wnd.h"
#include "platform/classlib/win_thread.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/afx_core.h"
#include "platform/classlib/thread_state.h"
#include <exception>
#include <set>
#include <string>
#include <mutex>
#include <stdio.h>

using WndMap = afx_detail::HandleMap<CWnd, HWND>;

namespace {

typedef afx_detail::ThreadState WndThreadState;

// The calling thread's state: the pending CWnd for creation, the CBT hook handle and the message
// currently being dispatched.
WndThreadState& State() { return *afx_detail::GetThreadState(); }

// Default fault hook: it only traces; AfxWndProc itself sets the message result to 0.
void DefaultFault(HWND hwnd, UINT message, const char* what)
{
    AfxTrace("classlib: handler of message 0x%04X (window %p) threw: %s\n", message, (void*)hwnd, what);
}

// Shared by all threads; AfxSetHandlerFaultHook never lets it become null.
AfxHandlerFaultHook g_faultHook = &DefaultFault;

// Windows of these IME class names are skipped by the CBT hook, so an IME window created on this
// thread cannot take the CWnd waiting to be bound.
bool IsImeClass(HWND hwnd)
{
    // A class name longer than the buffer is truncated and then matches neither name.
    char name[32] = {0};
    ::GetClassNameA(hwnd, name, sizeof name);
    return lstrcmpiA(name, "IME") == 0 || lstrcmpiA(name, "MSCTFIME UI") == 0;
}

}  // namespace

AfxHandlerFaultHook AfxSetHandlerFaultHook(AfxHandlerFaultHook hook)
{
    AfxHandlerFaultHook old = g_faultHook;
    // Passing null restores DefaultFault; the previous hook is returned so a caller can put it
    // back.
    g_faultHook = hook ? hook : &DefaultFault;
    return old;
}

HWND AfxGetSafeHwnd(const CWnd* wnd) { return wnd->GetSafeHwnd(); }

// ---- run-time class, statics, map

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These sentinels are never attached, so their destructors find no permanent entry and leave the
// window system alone.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Only these five messages have CWnd handlers; each one implements reflection of a child's
// notification back to the child.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0) {}
CWnd::CWnd(HWND insertAfter) : m_hWnd(insertAfter), m_pfnSuper(nullptr), m_nFlags(0) {}

// Acts only when this object is the registered owner of m_hWnd. It destroys the window only if the
// window still exists and belongs to the current thread. The WM_NCDESTROY path in AfxWndProc then
// detaches it; otherwise Detach removes the map entry so the map does not keep pointing at a
// destroyed object.
CWnd::~CWnd()
{
    if (m_hWnd && WndMap::ForThread().LookupPermanent(m_hWnd) == this) {
        if (::IsWindow(m_hWnd) && ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
            ::DestroyWindow(m_hWnd);  // WM_NCDESTROY detaches us
        if (m_hWnd) Detach();
    }
}

// ---- handle map

CWnd* CWnd::FromHandle(HWND hwnd) { return WndMap::ForThread().FromHandle(hwnd); }
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    return hwnd ? WndMap::ForThread().LookupPermanent(hwnd) : nullptr;
}

// A bare wrapper carrying the handle, not entered in the permanent map.
CWnd* CWnd::MakeTemp(HWND hwnd)
{
    CWnd* wnd = new CWnd;
    wnd->m_hWnd = hwnd;
    return wnd;
}

void CWnd::DropTemp(CWnd* wnd)
{
    // Clearing the handle first makes the destructor skip its owner check, so the window itself is
    // untouched.
    wnd->m_hWnd = nullptr;
    delete wnd;
}

BOOL CWnd::Attach(HWND hwnd)
{
    // Fails on a null handle or when this object already wraps a window; it does not check whether
    // another CWnd owns hwnd (SubclassWindow does).
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    WndMap::ForThread().SetPermanent(hwnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // Passing this lets the map remove the entry only for this owner.
    if (h) WndMap::ForThread().RemoveHandle(h, this);
    m_hWnd = nullptr;
    return h;
}

void CWnd::AttachAndSubclass(HWND hwnd)
{
    // Attach comes first so that messages sent from PreSubclassWindow or right after the procedure
    // swap already find this CWnd.
    Attach(hwnd);
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
    // For a class whose procedure is already AfxWndProc, nothing is saved; saving AfxWndProc would
    // make DefWindowProc call back into AfxWndProc endlessly.
    if (old != &AfxWndProc) m_pfnSuper = old;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!hwnd || m_hWnd || !::IsWindow(hwnd)) return FALSE;
    // A window that already has a permanent CWnd cannot be taken over.
    if (FromHandlePermanent(hwnd)) return FALSE;  // someone else's window object already
    AttachAndSubclass(hwnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // A null parent or an id with no control yields FALSE.
    HWND child = parent ? ::GetDlgItem(parent->m_hWnd, id) : nullptr;
    return child ? SubclassWindow(child) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd) return nullptr;
    // With no saved procedure (class procedure is AfxWndProc) the window keeps AfxWndProc, which
    // then sends its messages to DefWindowProcA because the map entry is gone.
    if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

// ---- creation

LRESULT CALLBACK AfxCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    WndThreadState& st = State();
    // Once installed, the hook sees every CBT event of the thread, but only the first non-IME
    // HCBT_CREATEWND after HookCreation is consumed.
    if (code == HCBT_CREATEWND && st.pendingCreate) {
        HWND hwnd = (HWND)wParam;
        if (!IsImeClass(hwnd)) {
            CWnd* wnd = st.pendingCreate;
            // Clearing before attaching means a window created later in this call chain is not
            // bound to the same CWnd.
            st.pendingCreate = nullptr;
            // No exception may cross the hook into system code. If PreSubclassWindow throws, the
            // window stays attached but keeps its class procedure.
            try {
                wnd->AttachAndSubclass(hwnd);
            } catch (...) {
                g_faultHook(hwnd, WM_NCCREATE, "exception in PreSubclassWindow");
            }
        }
    }
    // Every event is passed on, including the one that was consumed.
    return ::CallNextHookEx(st.cbtHook, code, wParam, lParam);
}

void CWnd::HookCreation(CWnd* wnd)
{
    WndThreadState& st = State();
    // The hook is installed once per thread and is left installed; later creations only set
    // pendingCreate.
    if (!st.cbtHook) st.cbtHook = ::SetWindowsHookExA(WH_CBT, &AfxCbtHook, nullptr, ::GetCurrentThreadId());
    st.pendingCreate = wnd;
}

bool CWnd::UnhookCreation()
{
    WndThreadState& st = State();
    // Returns true when the hook consumed the pending CWnd and false when no window reached the
    // hook; either way nothing stays pending for the next creation.
    bool unused = st.pendingCreate != nullptr;
    st.pendingCreate = nullptr;
    return !unused;
}

// Equal parameters give the same name and so the same class. The set owns the name strings, and
// std::set nodes never move, so the returned c_str() stays valid. The mutex guards the set across
// threads.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex lock;
    static std::set<std::string> names;
    char name[96];
    snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", (void*)AfxGetInstanceHandle(), classStyle,
             (void*)cursor, (void*)background, (void*)icon);
    std::lock_guard<std::mutex> guard(lock);
    auto it = names.find(name);
    if (it != names.end()) return it->c_str();
    WNDCLASSA wc = {};
    // A class already registered under this name for the instance is reused instead of registered
    // again.
    if (!::GetClassInfoA(AfxGetInstanceHandle(), name, &wc)) {
        wc.style = classStyle;
        // Windows of this class that CreateEx makes are subclassed by the hook, so their
        // m_pfnSuper becomes DefWindowProcA.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        // A failed registration returns null and is not cached, so a later call tries again.
        if (!::RegisterClassA(&wc)) return nullptr;
    }
    // insert returns the stored node, whether it was added now or already present.
    return names.insert(name).first->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass) {
        // Default class: double-click messages, arrow cursor and the window-colour brush (system
        // colour index + 1, per Win32 convention).
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // An object that already wraps a window cannot create another.
    if (m_hWnd) return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = style;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        // A refused creation still runs PostNcDestroy, so a subclass that cleans up there gets the
        // same path as after a real destruction.
        PostNcDestroy();
        return FALSE;
    }
    // The hook is armed just before CreateWindowExA and disarmed right after. Even if creation
    // fails before HCBT_CREATEWND, the next window created on the thread is not bound to this
    // object.
    HookCreation(this);
    HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    UnhookCreation();
    if (!hwnd)
        return FALSE;  // a window that was made and failed in WM_CREATE has already gone through WM_NCDESTROY
    if (!m_hWnd) Attach(hwnd);  // not seen by the hook (should not happen)
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    // Rect {10,20,110,70} becomes x=10, y=20, width=100, height=50; the control id travels in the
    // HMENU slot, as Win32 does for child windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context)
{
    // WS_CHILD is always added, and the context becomes the creation parameter.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, (LPVOID)context);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // Clean-up happens later through WM_NCDESTROY in AfxWndProc, not here.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// It only forwards the message; detaching and PostNcDestroy follow in AfxWndProc after WindowProc
// returns.
void CWnd::OnNcDestroy() { Default(); }

// ---- the window procedure

static void NcDestroyed(CWnd* wnd)
{
    // the thread's main window going away ends the thread's loop
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == wnd) {
        thread->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    // Clears the thread's pointer so it does not refer to a window that is gone.
    if (thread && thread->m_pActiveWnd == wnd) thread->m_pActiveWnd = nullptr;
    HWND h = wnd->m_hWnd;
    if (wnd->m_pfnSuper) {
        // give the window back its own procedure for anything still sent to it
        WNDPROC current = (WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC);
        // The old procedure is restored only if the current one is still AfxWndProc, so a
        // procedure installed later by someone else stays in place.
        if (current == &AfxWndProc) ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)wnd->m_pfnSuper);
    }
    // Detach runs before PostNcDestroy so that the map no longer refers to the object whatever
    // PostNcDestroy does with it.
    wnd->Detach();
    wnd->PostNcDestroy();
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // Windows without a permanent CWnd (for example after UnsubclassWindow) get the system
    // default.
    if (!wnd) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    WndThreadState& st = State();
    // Messages nest when a handler sends messages of its own. The outer record is therefore saved
    // here and restored at the end, so Default in the outer handler replays the outer message.
    MSG saved = st.current;
    st.current.hwnd = hwnd;
    st.current.message = message;
    st.current.wParam = wParam;
    st.current.lParam = lParam;
    LRESULT result = 0;
    // Any exception becomes result 0 plus a fault-hook call, so none leaves the window procedure.
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        g_faultHook(hwnd, message, e.what());
        result = 0;
    } catch (...) {
        g_faultHook(hwnd, message, "unknown exception");
        result = 0;
    }
    // Re-checks ownership: if the handler already detached or unsubclassed the window during
    // WM_NCDESTROY, the final clean-up is skipped.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
        try {
            NcDestroyed(wnd);
        } catch (...) {
            g_faultHook(hwnd, message, "exception after WM_NCDESTROY");
        }
    }
    st.current = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The message map is tried first; only unhandled messages reach DefWindowProc.
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For subclassed windows the saved previous procedure; otherwise the system default.
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Meaningful only inside a handler called from AfxWndProc, since it replays the thread's
    // current message record.
    const MSG& cur = State().current;
    return DefWindowProc(cur.message, cur.wParam, cur.lParam);
}

// Points into per-thread state, so its contents change with every nested message.
const MSG* CWnd::GetCurrentMessage() const { return &State().current; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        // WM_COMMAND counts as handled only when OnCommand says so, and its result is then 0.
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
        // A WM_NOTIFY without an NMHDR is left unhandled.
        if (!nm) return FALSE;
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return FALSE;
        *result = r;
        return TRUE;
    }
    // Fields in order: message, wParam, lParam, id, code, result, handled.
    AfxMessage m = {message, wParam, lParam, 0, 0, 0, true};
    // The seven control-colour messages collapse into WM_CTLCOLOR with code set to their offset;
    // WM_CTLCOLORSTATIC gives code 6. The handles are replaced by CDC and CWnd wrappers, which may
    // be temporary.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        m.message = WM_CTLCOLOR;
        m.code = message - WM_CTLCOLORMSGBOX;
        m.wParam = (WPARAM)CDC::FromHandle((HDC)wParam);
        m.lParam = (LPARAM)CWnd::FromHandle((HWND)lParam);
    }
    if (!DispatchFromMap(m)) return FALSE;
    *result = m.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = (HWND)lParam;
    if (control) {
        // The control's own CWnd gets the notification first; if it handles it, the parent's map
        // is never searched.
        if (ReflectLastMsg(control)) return TRUE;  // the control took its own notification
    } else {
        // Menu items and accelerators both have no control handle and share CN_COMMAND handlers.
        code = CN_COMMAND;  // a menu item or an accelerator
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
    // Reflection to the control comes first, as in OnCommand.
    if (nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result)) return TRUE;
    AfxMessage m = {WM_NOTIFY, 0, lParam, (UINT)nm->idFrom, nm->code, 0, true};
    // Walks the map chain from the most derived class to its bases. An entry matches on code and
    // an id range, so an entry for 100..105 takes idFrom 103. The first handler returning TRUE
    // wins; m.result is reset before each try.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage == WM_NOTIFY && e->nCode == nm->code && m.id >= e->nID && m.id <= e->nLastID) {
                m.result = 0;
                if (e->pfn(this, m)) {
                    *result = m.result;
                    return TRUE;
                }
            }
        }
    }
    return FALSE;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only children with a permanent CWnd can take a reflected message.
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd) return FALSE;
    // Uses the thread's current message, so this must be called from inside the parent's handler
    // for that same message.
    const MSG cur = State().current;
    LRESULT dummy = 0;
    return wnd->OnChildNotify(cur.message, cur.wParam, cur.lParam, result ? result : &dummy);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The message number is shifted by WM_REFLECT_BASE so reflected entries never collide with the
    // control's ordinary handlers.
    AfxMessage m = {WM_REFLECT_BASE + message, wParam, lParam, 0, 0, 0, true};
    const AFX_MSGMAP_ENTRY* entry = nullptr;
    switch (message) {
        case WM_COMMAND:
            m.code = HIWORD(wParam);
            // Reflected commands and notifications are found by notification code with id 0.
            entry = FindEntry(GetMessageMap(), m.message, m.code, 0);
            break;
        case WM_NOTIFY: {
            NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
            m.code = nm->code;
            entry = FindEntry(GetMessageMap(), m.message, m.code, 0);
            break;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            m.message = WM_REFLECT_BASE + WM_CTLCOLOR;
            m.wParam = (WPARAM)CDC::FromHandle((HDC)wParam);
            // lParam carries the colour-type offset, for example 6 for WM_CTLCOLORSTATIC.
            m.lParam = message - WM_CTLCOLORMSGBOX;
            entry = FindEntry(GetMessageMap(), m.message, 0, 0);
            if (!entry) return FALSE;
            entry->pfn(this, m);
            // For control colours the handler's return value and the handled flag are ignored;
            // only a non-null brush in m.result counts.
            if (!m.result) return FALSE;  // a null brush: the parent decides
            *result = m.result;
            return TRUE;
        default:
            entry = FindEntry(GetMessageMap(), m.message, 0, 0);
            break;
    }
    if (!entry) return FALSE;
    if (!entry->pfn(this, m)) return FALSE;
    // A handler can clear m.handled to let the parent process the message after all.
    if (!m.handled) return FALSE;
    *result = m.result;
    return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    LRESULT r = 0;
    // The control gets the first chance through reflection; otherwise the original WM_CTLCOLOR*
    // message goes on via Default.
    if (wnd && wnd->m_hWnd && ReflectLastMsg(wnd->m_hWnd, &r)) return (HBRUSH)r;
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    if (item->CtlType == ODT_MENU) {
        // For ODT_MENU, Win32 stores the HMENU in hwndItem; only menus with a permanent CMenu draw
        // themselves.
        CMenu* menu = CMenu::FromHandlePermanent((HMENU)item->hwndItem);
        if (menu) {
            menu->DrawItem(item);
            return;
        }
    } else if (ReflectLastMsg(item->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT item)
{
    if (item->CtlType == ODT_MENU) {
        // MEASUREITEMSTRUCT carries no window handle, so a menu is found by item id and a control
        // by CtlID through GetDlgItem.
        CMenu* menu = CMenu::FindMenuOfItem(item->itemID);
        if (menu) {
            menu->MeasureItem(item);
            return;
        }
    } else {
        HWND child = ::GetDlgItem(m_hWnd, item->CtlID);
        if (child && ReflectLastMsg(child)) return;
    }
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // The scroll-bar pointer is only used to reach its handle; a null bar goes straight to
    // Default.
    CWnd* control = reinterpret_cast<CWnd*>(bar);
    if (control && control->m_hWnd && ReflectLastMsg(control->m_hWnd)) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    CWnd* control = reinterpret_cast<CWnd*>(bar);
    if (control && control->m_hWnd && ReflectLastMsg(control->m_hWnd)) return;
    Default();
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// ---- plain helpers

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // Walks the direct children in Z order and sends to each child before its descendants.
    // Recursion goes through FromHandle wrappers, which may be temporary, and only into children
    // that have children.
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
        ::SendMessageA(child, message, wParam, lParam);
        if (deep && ::GetTopWindow(child)) {
            CWnd* wrapper = FromHandle(child);
            wrapper->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

void CWnd::GetWindowText(CString& text) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One extra character for the terminator.
    char* p = text.GetBuffer(n + 1);
    int got = ::GetWindowTextA(m_hWnd, p, n + 1);
    // The count actually copied sets the length, because GetWindowTextLengthA may report more than
    // is copied; a zero or negative count gives an empty string.
    text.ReleaseBuffer(got > 0 ? got : 0);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND child = ::GetDlgItem(m_hWnd, id);
    // A missing control empties the string and returns 0.
    if (!child) {
        text.Empty();
        return 0;
    }
    FromHandle(child)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}

// Climbs while the window has WS_CHILD and a parent; a window that is not a child returns itself.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    for (HWND p; (::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(h)) != nullptr;) h = p;
    return FromHandle(h);
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc) return 0;
    HDC h = dc->m_hDC;
    // a temporary wrapper of this DC must not outlive the handle
    afx_detail::HandleMap<CDC, HDC>& map = afx_detail::HandleMap<CDC, HDC>::ForThread();
    // When dc is this thread's temporary wrapper for h, as GetDC gives, the wrapper is removed and
    // freed before the handle is released. dc must not be used after this call; permanent CDC
    // objects are left alone.
    if (map.LookupTemporary(h) == dc) {
        map.RemoveHandle(h, dc);
        CDC::DropTemp(dc);
    }
    return ::ReleaseDC(m_hWnd, h);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = GetStyle();
    // With style 0x0F, remove 0x03 and add 0x10, next is 0x1C.
    DWORD next = (style & ~remove) | add;
    // Returns FALSE with no SetWindowPos call when nothing changes.
    if (style == next) return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)next);
    // A non-zero swpFlags (such as SWP_FRAMECHANGED) triggers SetWindowPos with moving, sizing,
    // Z-order and activation all suppressed.
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = GetExStyle();
    // Same computation as ModifyStyle, applied to the extended style.
    DWORD next = (style & ~remove) | add;
    if (style == next) return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)next);
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// A null menu removes the window's menu.
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT self, area;
    ::GetWindowRect(m_hWnd, &self);
    HWND owner = alternateOwner
                     ? alternateOwner->m_hWnd
                     : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    // Reference area: a child uses its parent's client rect, in the coordinates SetWindowPos uses
    // for children. A pop-up uses a visible, non-minimised owner's window rect, else the work
    // area.
    if (GetStyle() & WS_CHILD) {
        ::GetClientRect(owner, &area);
    } else if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    int w = self.right - self.left, h = self.bottom - self.top;
    // Area {0,0,1000,800} and a 200×100 window give x=400, y=350.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    if (!(GetStyle() & WS_CHILD)) {
        // a pop-up stays on its monitor's work area (its top-left corner first)
        MONITORINFO monitor = {sizeof monitor};
        HMONITOR nearest = ::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST);
        if (nearest && ::GetMonitorInfoA(nearest, &monitor)) {
            const RECT& work = monitor.rcWork;
            // Right and bottom are clamped first and left and top last, so for a window larger
            // than the work area the top-left corner stays visible.
            if (x + w > work.right) x = work.right - w;
            if (y + h > work.bottom) y = work.bottom - h;
            if (x < work.left) x = work.left;
            if (y < work.top) y = work.top;
        }
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    // A null caption shows an empty title.
    return ::MessageBoxA(m_hWnd, text, caption ? caption : "", type);
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    // Toggles only WS_EX_ACCEPTFILES, with no SetWindowPos.
    ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}

// ---- data exchange

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // TRUE moves control contents into variables and FALSE moves variables into controls.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // DoDataExchange runs every DDX call even after a failure; any single failure makes the result
    // FALSE.
    return !dx.m_bFailed;
}

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    // A missing control is traced, marks the exchange failed and returns null.
    if (!h) {
        AfxTrace("classlib: dialog has no control %d\n", id);
        Fail();
    }
    return h;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Binds only once, so repeated UpdateData calls do not subclass the control again.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    // Fails when the control already has another CWnd.
    if (h && !control.SubclassWindow(h)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        // Signed parse; ok is FALSE for text that is not a number, and the variable is then left
        // unchanged.
        int v = (int)::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, TRUE);
        if (ok)
            value = v;
        else
            dx->Fail();
    } else {
        ::SetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, (UINT)value, TRUE);
    }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        // Unsigned parse, with the same failure rule as the int version.
        UINT v = ::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, FALSE);
        if (ok)
            value = v;
        else
            dx->Fail();
    } else {
        ::SetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, value, FALSE);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // Reads or writes the button state: 0, 1, or 2 for indeterminate.
    if (dx->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    // the group starts at id and runs over the following radio buttons up to the next WS_GROUP
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // Reading gives -1 when no button in the group is checked; if several are checked, the last
    // one wins.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        // Only radio buttons are counted, so other controls in the group do not shift the index.
        // With buttons A, B, C and B checked, value becomes 1.
        if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) != 0) value = index;
            } else {
                ::SendMessageA(h, BM_SETCHECK, index == value, 0);
            }
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongPtrA(h, GWL_STYLE) & WS_GROUP));
}
