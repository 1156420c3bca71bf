// Message maps. Each class that handles messages has one map: a table of
// entries and a link to the map of the base it names in BEGIN_MESSAGE_MAP.
// An entry's handler is a small function made by the entry macro that calls
// the named member with the message's parameters unpacked, so each macro's
// handler signature is checked by the compiler. Handlers are named without
// '&' (ON_MESSAGE(WM_X, OnX), optionally qualified: CBase::OnX).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "platform/classlib/object.h"

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

#ifndef WM_CTLCOLOR
// The one id under which the map sees every WM_CTLCOLORxxx (the control type travels beside it).
const UINT WM_CTLCOLOR = 0x0019;
#endif
// Messages sent back to a control by its parent ("reflected"): the original id plus this base.
const UINT WM_REFLECT_BASE = 0xBC00;
// Sent by the idle loop to the main window so that command states can refresh (no parameters).
const UINT WM_IDLEUPDATECMDUI = 0x0363;
// Marks an entry whose message id is held in a variable (a registered message).
const UINT AFX_REGISTERED_MESSAGE = 0xFFFFFFFFu;

// One message being dispatched.
struct AfxMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;         // command or control id for WM_COMMAND / WM_NOTIFY entries
    UINT code;       // notification code
    LRESULT result;  // what the window procedure returns
    bool handled;    // for reflected _EX entries: false lets the parent handle it too
};

// Returns true when the entry handled the message.
typedef bool (*AfxHandlerThunk)(CCmdTarget* target, AfxMessage& msg);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message, WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + n, or AFX_REGISTERED_MESSAGE
    UINT nCode;     // notification code for commands and notifications
    UINT nID;       // first command / control id
    UINT nLastID;   // last id (the same as nID except for ranges)
    const UINT* pRegistered;  // the variable that holds a registered message id
    AfxHandlerThunk pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command-state request (ON_UPDATE_COMMAND_UI): the menu item or control whose state a handler sets.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    HMENU m_hMenu = nullptr;
    HWND m_hOther = nullptr;  // a control instead of a menu item
    bool m_bEnableChanged = false;
    virtual ~CCmdUI() {}
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(const char* text);
};

// Base of every class that has a message map.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Looks the message up in this object's map chain and calls the handler.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
    bool DispatchFromMap(AfxMessage& msg);

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

    // The first map entry that matches, or null.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};

// Special OnCmdMsg codes (besides notification codes of WM_COMMAND).
const int CN_COMMAND = 0;
const int CN_UPDATE_COMMAND_UI = -1;

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        typedef theClass ThisClass;                                                   \
        typedef baseClass TheBaseClass;                                               \
        static_assert(sizeof(ThisClass*) != 0, "");                                   \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        0, 0, 0, 0, nullptr, nullptr                                                              \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// Internal: an entry whose handler body uses `self` (ThisClass*) and `m` (AfxMessage&).
#define AFX_ENTRY_(message, code_, id_, last, body)     \
    {(UINT)(message),                                   \
     (UINT)(code_),                                     \
     (UINT)(id_),                                       \
     (UINT)(last),                                      \
     nullptr,                                           \
     [](CCmdTarget* t_, AfxMessage& m) -> bool {        \
         ThisClass* self = static_cast<ThisClass*>(t_); \
         (void)self;                                    \
         (void)m;                                       \
         body;                                          \
         return true;                                   \
     }},
#define AFX_WM_(message, body) AFX_ENTRY_(message, 0, 0, 0, body)

// ---- general messages
// LRESULT OnX(WPARAM, LPARAM)
#define ON_MESSAGE(message, fn) AFX_WM_(message, m.result = self->fn(m.wParam, m.lParam))
#define ON_REGISTERED_MESSAGE(var, fn)                                                    \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, &(var), [](CCmdTarget* t_, AfxMessage& m) -> bool { \
         m.result = static_cast<ThisClass*>(t_)->fn(m.wParam, m.lParam);                  \
         return true;                                                                     \
     }},
// void OnX(WPARAM, LPARAM), for a thread's own messages (no window)
#define ON_THREAD_MESSAGE(message, fn) AFX_WM_(message, self->fn(m.wParam, m.lParam))
#define ON_REGISTERED_THREAD_MESSAGE(var, fn)                                             \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, &(var), [](CCmdTarget* t_, AfxMessage& m) -> bool { \
         static_cast<ThisClass*>(t_)->fn(m.wParam, m.lParam);                             \
         return true;                                                                     \
     }},

// ---- commands and notifications
// void OnX()
#define ON_COMMAND(id_, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id_, id_, self->fn())
// void OnX(UINT id)
#define ON_COMMAND_RANGE(id_, last, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id_, last, self->fn(m.id))
// BOOL OnX(UINT id): FALSE lets the search go on
#define ON_COMMAND_EX(id_, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id_, id_, if (!self->fn(m.id)) return false)
// void OnX(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id_, fn) \
    AFX_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id_, id_, self->fn(reinterpret_cast<CCmdUI*>(m.lParam)))
#define ON_UPDATE_COMMAND_UI_RANGE(id_, last, fn) \
    AFX_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id_, last, self->fn(reinterpret_cast<CCmdUI*>(m.lParam)))
// void OnX(): a control notification (BN_CLICKED, EN_CHANGE, ...) from control id
#define ON_CONTROL(code_, id_, fn) AFX_ENTRY_(WM_COMMAND, code_, id_, id_, self->fn())
#define ON_CONTROL_RANGE(code_, id_, last, fn) AFX_ENTRY_(WM_COMMAND, code_, id_, last, self->fn(m.id))
#define ON_BN_CLICKED(id_, fn) ON_CONTROL(BN_CLICKED, id_, fn)
#define ON_BN_DOUBLECLICKED(id_, fn) ON_CONTROL(BN_DOUBLECLICKED, id_, fn)
#define ON_EN_CHANGE(id_, fn) ON_CONTROL(EN_CHANGE, id_, fn)
#define ON_EN_KILLFOCUS(id_, fn) ON_CONTROL(EN_KILLFOCUS, id_, fn)
#define ON_EN_SETFOCUS(id_, fn) ON_CONTROL(EN_SETFOCUS, id_, fn)
#define ON_CBN_SELCHANGE(id_, fn) ON_CONTROL(CBN_SELCHANGE, id_, fn)
#define ON_CBN_DROPDOWN(id_, fn) ON_CONTROL(CBN_DROPDOWN, id_, fn)
#define ON_CBN_EDITCHANGE(id_, fn) ON_CONTROL(CBN_EDITCHANGE, id_, fn)
#define ON_STN_CLICKED(id_, fn) ON_CONTROL(STN_CLICKED, id_, fn)
#define ON_LBN_SELCHANGE(id_, fn) ON_CONTROL(LBN_SELCHANGE, id_, fn)
#define ON_LBN_DBLCLK(id_, fn) ON_CONTROL(LBN_DBLCLK, id_, fn)
// void OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY(code_, id_, fn) \
    AFX_ENTRY_(WM_NOTIFY, code_, id_, id_, self->fn(reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// void OnX(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(code_, id_, last, fn) \
    AFX_ENTRY_(WM_NOTIFY, code_, id_, last, self->fn(m.id, reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// BOOL OnX(UINT id, NMHDR*, LRESULT*): FALSE lets the search go on
#define ON_NOTIFY_EX(code_, id_, fn)       \
    AFX_ENTRY_(WM_NOTIFY, code_, id_, id_, \
               if (!self->fn(m.id, reinterpret_cast<NMHDR*>(m.lParam), &m.result)) return false)
#define ON_NOTIFY_EX_RANGE(code_, id_, last, fn) \
    AFX_ENTRY_(WM_NOTIFY, code_, id_, last,      \
               if (!self->fn(m.id, reinterpret_cast<NMHDR*>(m.lParam), &m.result)) return false)

// ---- reflected to the control itself
// void OnX(): a WM_COMMAND notification code the parent got from this control
#define ON_CONTROL_REFLECT(code_, fn) AFX_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code_, 0, 0, self->fn())
// BOOL OnX(): TRUE stops the parent's own handling, FALSE lets the parent see it too
#define ON_CONTROL_REFLECT_EX(code_, fn) \
    AFX_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code_, 0, 0, m.handled = self->fn() != FALSE)
// void OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(code_, fn)                     \
    AFX_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code_, 0, 0, \
               self->fn(reinterpret_cast<NMHDR*>(m.lParam), &m.result))
// BOOL OnX(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT_EX(code_, fn)                  \
    AFX_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code_, 0, 0, \
               m.handled = self->fn(reinterpret_cast<NMHDR*>(m.lParam), &m.result) != FALSE)
// HBRUSH CtlColor(CDC*, UINT ctlType): a null brush lets the parent decide
#define ON_WM_CTLCOLOR_REFLECT()           \
    AFX_WM_(WM_REFLECT_BASE + WM_CTLCOLOR, \
            m.result = (LRESULT)self->CtlColor(reinterpret_cast<CDC*>(m.wParam), (UINT)m.lParam))
// An owner-drawn control's virtual DrawItem / MeasureItem receive the reflected
// WM_DRAWITEM / WM_MEASUREITEM without an entry.
// void OnX(UINT code, UINT pos, CScrollBar*) on the scrolling control itself
#define ON_WM_HSCROLL_REFLECT() \
    AFX_WM_(WM_REFLECT_BASE + WM_HSCROLL, self->HScroll(LOWORD(m.wParam), (short)HIWORD(m.wParam)))
#define ON_WM_VSCROLL_REFLECT() \
    AFX_WM_(WM_REFLECT_BASE + WM_VSCROLL, self->VScroll(LOWORD(m.wParam), (short)HIWORD(m.wParam)))

// ---- WM_ handlers (the signature follows each)
#define ON_WM_CREATE() \
    AFX_WM_(WM_CREATE, \
            m.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(m.lParam)))  // int (LPCREATESTRUCT)
#define ON_WM_DESTROY() AFX_WM_(WM_DESTROY, self->OnDestroy())                      // void ()
#define ON_WM_NCDESTROY() AFX_WM_(WM_NCDESTROY, self->OnNcDestroy())                // void ()
#define ON_WM_CLOSE() AFX_WM_(WM_CLOSE, self->OnClose())                            // void ()
#define ON_WM_PAINT() AFX_WM_(WM_PAINT, self->OnPaint())                            // void ()
#define ON_WM_NCPAINT() AFX_WM_(WM_NCPAINT, self->OnNcPaint())                      // void ()
#define ON_WM_ERASEBKGND() \
    AFX_WM_(WM_ERASEBKGND, m.result = self->OnEraseBkgnd(CDC::FromHandle((HDC)m.wParam)))  // BOOL (CDC*)
#define ON_WM_TIMER() AFX_WM_(WM_TIMER, self->OnTimer((UINT_PTR)m.wParam))                 // void (UINT_PTR)
#define ON_WM_SIZE()                                                       \
    AFX_WM_(WM_SIZE, self->OnSize((UINT)m.wParam, (short)LOWORD(m.lParam), \
                                  (short)HIWORD(m.lParam)))  // void (UINT, int, int)
#define ON_WM_MOVE() \
    AFX_WM_(WM_MOVE, self->OnMove((short)LOWORD(m.lParam), (short)HIWORD(m.lParam)))  // void (int, int)
#define ON_WM_SHOWWINDOW() \
    AFX_WM_(WM_SHOWWINDOW, self->OnShowWindow((BOOL)m.wParam, (UINT)m.lParam))  // void (BOOL, UINT)
#define ON_WM_ENABLE() AFX_WM_(WM_ENABLE, self->OnEnable((BOOL)m.wParam))       // void (BOOL)
#define ON_WM_ACTIVATE()                                                                      \
    AFX_WM_(WM_ACTIVATE, self->OnActivate(LOWORD(m.wParam), CWnd::FromHandle((HWND)m.lParam), \
                                          (BOOL)HIWORD(m.wParam)))  // void (UINT, CWnd*, BOOL)
#define ON_WM_ACTIVATEAPP() \
    AFX_WM_(WM_ACTIVATEAPP, self->OnActivateApp((BOOL)m.wParam, (DWORD)m.lParam))  // void (BOOL, DWORD)
#define ON_WM_MOUSEACTIVATE()                                                                    \
    AFX_WM_(WM_MOUSEACTIVATE,                                                                    \
            m.result = self->OnMouseActivate(CWnd::FromHandle((HWND)m.wParam), LOWORD(m.lParam), \
                                             HIWORD(m.lParam)))  // int (CWnd*, UINT, UINT)
#define ON_WM_WINDOWPOSCHANGING() \
    AFX_WM_(WM_WINDOWPOSCHANGING, \
            self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(m.lParam)))  // void (WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_WM_(WM_WINDOWPOSCHANGED, \
            self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(m.lParam)))  // void (WINDOWPOS*)
#define ON_WM_GETMINMAXINFO() \
    AFX_WM_(WM_GETMINMAXINFO, \
            self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(m.lParam)))  // void (MINMAXINFO*)
#define ON_WM_SETCURSOR()                                                                                  \
    AFX_WM_(WM_SETCURSOR, m.result = self->OnSetCursor(CWnd::FromHandle((HWND)m.wParam), LOWORD(m.lParam), \
                                                       HIWORD(m.lParam)))  // BOOL (CWnd*, UINT, UINT)
#define AFX_MOUSE_(message, fn)                                               \
    AFX_WM_(message, self->fn((UINT)m.wParam, CPoint((short)LOWORD(m.lParam), \
                                                     (short)HIWORD(m.lParam))))  // void (UINT, CPoint)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                 \
    AFX_WM_(WM_MOUSEWHEEL,                                 \
            m.result = self->OnMouseWheel(                 \
                LOWORD(m.wParam), (short)HIWORD(m.wParam), \
                CPoint((short)LOWORD(m.lParam), (short)HIWORD(m.lParam))))  // BOOL (UINT, short, CPoint)
#define ON_WM_MOUSELEAVE() AFX_WM_(WM_MOUSELEAVE, self->OnMouseLeave())     // void ()
#define ON_WM_MOUSEHOVER() AFX_MOUSE_(WM_MOUSEHOVER, OnMouseHover)
#define AFX_KEY_(message, fn)                                   \
    AFX_WM_(message, self->fn((UINT)m.wParam, LOWORD(m.lParam), \
                              HIWORD(m.lParam)))  // void (UINT key, UINT repeat, UINT flags)
#define ON_WM_KEYDOWN() AFX_KEY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SETFOCUS() \
    AFX_WM_(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle((HWND)m.wParam)))  // void (CWnd*)
#define ON_WM_KILLFOCUS() \
    AFX_WM_(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle((HWND)m.wParam)))  // void (CWnd*)
#define ON_WM_CAPTURECHANGED() \
    AFX_WM_(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle((HWND)m.lParam)))  // void (CWnd*)
#define ON_WM_CANCELMODE() AFX_WM_(WM_CANCELMODE, self->OnCancelMode())                   // void ()
#define ON_WM_GETDLGCODE() AFX_WM_(WM_GETDLGCODE, m.result = self->OnGetDlgCode())        // UINT ()
#define ON_WM_NCHITTEST()                                      \
    AFX_WM_(WM_NCHITTEST, m.result = self->OnNcHitTest(CPoint( \
                              (short)LOWORD(m.lParam), (short)HIWORD(m.lParam))))  // LRESULT (CPoint)
#define ON_WM_CONTEXTMENU()                                                       \
    AFX_WM_(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle((HWND)m.wParam), \
                                                CPoint((short)LOWORD(m.lParam),   \
                                                       (short)HIWORD(m.lParam))))  // void (CWnd*, CPoint)
#define ON_WM_CTLCOLOR()                                                                          \
    AFX_WM_(WM_CTLCOLOR, m.result = (LRESULT)self->OnCtlColor(                                    \
                             reinterpret_cast<CDC*>(m.wParam), reinterpret_cast<CWnd*>(m.lParam), \
                             m.code))  // HBRUSH (CDC*, CWnd*, UINT ctlType)
#define ON_WM_DRAWITEM()                                                                                \
    AFX_WM_(WM_DRAWITEM, self->OnDrawItem((int)m.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam)); \
            m.result = TRUE)  // void (int, LPDRAWITEMSTRUCT)
#define ON_WM_MEASUREITEM()                                                                      \
    AFX_WM_(WM_MEASUREITEM,                                                                      \
            self->OnMeasureItem((int)m.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam)); \
            m.result = TRUE)  // void (int, LPMEASUREITEMSTRUCT)
#define ON_WM_HSCROLL()                                                                 \
    AFX_WM_(WM_HSCROLL, self->OnHScroll(LOWORD(m.wParam), (short)HIWORD(m.wParam),      \
                                        reinterpret_cast<CScrollBar*>(CWnd::FromHandle( \
                                            (HWND)m.lParam))))  // void (UINT, UINT, CScrollBar*)
#define ON_WM_VSCROLL()                                                                 \
    AFX_WM_(WM_VSCROLL, self->OnVScroll(LOWORD(m.wParam), (short)HIWORD(m.wParam),      \
                                        reinterpret_cast<CScrollBar*>(CWnd::FromHandle( \
                                            (HWND)m.lParam))))  // void (UINT, UINT, CScrollBar*)
#define ON_WM_COPYDATA()                                       \
    AFX_WM_(WM_COPYDATA, m.result = self->OnCopyData(          \
                             CWnd::FromHandle((HWND)m.wParam), \
                             reinterpret_cast<COPYDATASTRUCT*>(m.lParam)))  // BOOL (CWnd*, COPYDATASTRUCT*)
#define ON_WM_SYSCOMMAND() \
    AFX_WM_(WM_SYSCOMMAND, self->OnSysCommand((UINT)m.wParam, m.lParam))             // void (UINT, LPARAM)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_(WM_SYSCOLORCHANGE, self->OnSysColorChange())  // void ()
#define ON_WM_INITMENUPOPUP()                                                                             \
    AFX_WM_(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle((HMENU)m.wParam), LOWORD(m.lParam), \
                                                    (BOOL)HIWORD(m.lParam)))  // void (CMenu*, UINT, BOOL)
#define ON_WM_NCCALCSIZE()                                                           \
    AFX_WM_(WM_NCCALCSIZE,                                                           \
            self->OnNcCalcSize((BOOL)m.wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>( \
                                                   m.lParam)))  // void (BOOL, NCCALCSIZE_PARAMS*)
#define ON_WM_NCACTIVATE() \
    AFX_WM_(WM_NCACTIVATE, m.result = self->OnNcActivate((BOOL)m.wParam))  // BOOL (BOOL)
#define ON_WM_QUERYENDSESSION() AFX_WM_(WM_QUERYENDSESSION, m.result = self->OnQueryEndSession())  // BOOL ()
#define ON_WM_ENDSESSION() AFX_WM_(WM_ENDSESSION, self->OnEndSession((BOOL)m.wParam))  // void (BOOL)
#define ON_WM_DROPFILES() AFX_WM_(WM_DROPFILES, self->OnDropFiles((HDROP)m.wParam))    // void (HDROP)
