/*
 * Tests the class library's window layer: message maps chained through base classes, command and
 * notification routing by id, a fault hook that contains exceptions thrown by handlers, reflection
 * of control notifications to the child, owner-draw menu dispatch, permanent and temporary handle
 * wrappers, self-deleting windows, subclassing, and paint and timer handlers. The tests create
 * popup windows and drive them with SendMessage, or pump the calling thread's queue where posted
 * messages or timers are involved. Handlers log to g_calls or to their own members, so each test
 * can compare exactly which handler ran and in what order.
 */
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/classlib/classlib.h"

namespace {

const UINT WM_TEST_BASE_ONLY = WM_APP + 1;    // handled by the base window class only
const UINT WM_TEST_BOTH = WM_APP + 2;         // handled by base and derived (derived wins)
const UINT WM_TEST_MIDDLE_ONLY = WM_APP + 3;  // handled only by the middle class, skipped by the leaf's map
const UINT WM_TEST_THROW = WM_APP + 4;        // the handler throws
const UINT WM_TEST_UNMAPPED = WM_APP + 5;     // nobody maps it
// 500..509 is an inclusive range mapped only by LeafWnd's ON_COMMAND_RANGE; 520 lies outside it
// and is mapped only by BaseWnd.
const UINT kCmdFirst = 500, kCmdLast = 509, kCmdSingle = 520;
const UINT kChildId = 77;
// RegisterWindowMessageA hands out ids from 0xC000 up and returns the same id for the same string,
// which the first map test asserts.
const UINT g_registeredMessage = ::RegisterWindowMessageA("ClasslibTestRegistered");

// Global log shared by every test, so each test that checks it clears it first.
std::vector<std::string> g_calls;

class BaseWnd : public CWnd {
public:
    bool CreateTop() {
        return CreateEx(0, nullptr, "base", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr) != FALSE;
    }

protected:
    LRESULT OnBaseOnly(WPARAM w, LPARAM) {
        g_calls.push_back("base-only:" + std::to_string(w));
        // The handlers return 11, 12, 13 and 22, all different, so SendMessage's result alone
        // shows which class's handler ran.
        return 11;
    }
    LRESULT OnBoth(WPARAM, LPARAM) {
        g_calls.push_back("base-both");
        return 12;
    }
    void OnCmd() { g_calls.push_back("base-cmd"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(WM_TEST_BASE_ONLY, OnBaseOnly)
    ON_MESSAGE(WM_TEST_BOTH, OnBoth)
    ON_COMMAND(kCmdSingle, OnCmd)
END_MESSAGE_MAP()

class MiddleWnd : public BaseWnd {
protected:
    LRESULT OnMiddleOnly(WPARAM, LPARAM) {
        g_calls.push_back("middle");
        return 13;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MiddleWnd, BaseWnd)
    ON_MESSAGE(WM_TEST_MIDDLE_ONLY, OnMiddleOnly)
END_MESSAGE_MAP()

// Derives from MiddleWnd but names BaseWnd as the base of its map, so
// MiddleWnd's entries never run for it.
class LeafWnd : public MiddleWnd {
public:
    int created = 0;
    std::vector<UINT> rangeIds;
    std::vector<std::string> notes;

protected:
    // Delegates to CWnd::OnCreate and returns its result, so creation still goes on; the counter
    // only records that the map saw WM_CREATE.
    int OnCreate(LPCREATESTRUCT cs) {
        ++created;
        return CWnd::OnCreate(cs);
    }
    LRESULT OnBoth(WPARAM, LPARAM) {
        g_calls.push_back("leaf-both");
        return 22;
    }
    LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
    // Returns twice wParam: 21 sent gives 42.
    LRESULT OnRegistered(WPARAM w, LPARAM) { return (LRESULT)w * 2; }
    void OnRange(UINT id) { rangeIds.push_back(id); }
    // The value written through result becomes SendMessage's return value, 5 in the test.
    void OnItemClick(NMHDR* nm, LRESULT* result) {
        notes.push_back("click:" + std::to_string(nm->idFrom));
        *result = 5;
    }
    DECLARE_MESSAGE_MAP()
};

// Lookup runs through these entries, then BaseWnd's, then CWnd's, so MiddleWnd's
// WM_TEST_MIDDLE_ONLY entry is never found for a LeafWnd.
BEGIN_MESSAGE_MAP(LeafWnd, BaseWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_TEST_BOTH, OnBoth)
    ON_MESSAGE(WM_TEST_THROW, OnThrow)
    ON_REGISTERED_MESSAGE(g_registeredMessage, OnRegistered)
    ON_COMMAND_RANGE(kCmdFirst, kCmdLast, OnRange)
    ON_NOTIFY(NM_CLICK, kChildId, OnItemClick)
END_MESSAGE_MAP()

TEST(ClasslibWindow, MapChainOverridesAndFallsThrough) {
    g_calls.clear();
    LeafWnd w;
    ASSERT_TRUE(w.CreateTop());
    // Already 1 straight after CreateTop: WM_CREATE is dispatched through the map during CreateEx
    // itself.
    EXPECT_EQ(1, w.created);  // WM_CREATE already went through the map
    // The leaf entry is found first, so BaseWnd's OnBoth never runs, which the g_calls check below
    // confirms.
    EXPECT_EQ(22, w.SendMessage(WM_TEST_BOTH));
    EXPECT_EQ(11, w.SendMessage(WM_TEST_BASE_ONLY, 3));
    // the middle class's entry is not in the leaf's chain: default procedure (0)
    EXPECT_EQ(0, w.SendMessage(WM_TEST_MIDDLE_ONLY));
    EXPECT_EQ(0, w.SendMessage(WM_TEST_UNMAPPED));
    ASSERT_GE(g_registeredMessage, 0xC000u);
    EXPECT_EQ(42, w.SendMessage(g_registeredMessage, 21));
    // Only two entries, because the unmapped, middle and registered messages either reach no
    // handler or reach one that does not log.
    std::vector<std::string> expected = {"leaf-both", "base-only:3"};
    EXPECT_EQ(expected, g_calls);

    // an unmapped system message reaches DefWindowProc
    w.SetWindowText("标题");
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(CString("标题"), text);

    // MiddleWnd's own map names BaseWnd as its base, so it finds its own entry (13) and the base's
    // OnBoth (12).
    MiddleWnd m;
    ASSERT_TRUE(m.CreateTop());
    EXPECT_EQ(13, m.SendMessage(WM_TEST_MIDDLE_ONLY));
    EXPECT_EQ(12, m.SendMessage(WM_TEST_BOTH));
}

TEST(ClasslibWindow, CommandsAndNotificationsRouteById) {
    g_calls.clear();
    LeafWnd w;
    ASSERT_TRUE(w.CreateTop());
    // The cases cover both inclusive bounds, an id inside the range, and one id past each end.
    struct Case {
        UINT id;
        bool inRange;
    } cases[] = {{kCmdFirst, true},
                 {kCmdFirst + 4, true},
                 {kCmdLast, true},
                 {kCmdLast + 1, false},
                 {kCmdFirst - 1, false}};
    // MAKEWPARAM puts the id in the low word and notification code 0 in the high word; ids outside
    // 500..509 find no entry and are dropped.
    for (const Case& c : cases) w.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    std::vector<UINT> expected = {kCmdFirst, kCmdFirst + 4, kCmdLast};
    EXPECT_EQ(expected, w.rangeIds);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdSingle, 0), 0);  // found in the base map
    // Holds only "base-cmd" because the range handler writes to rangeIds, not to g_calls.
    EXPECT_EQ(std::vector<std::string>{"base-cmd"}, g_calls);

    // Routing goes by idFrom and code, so hwndFrom can stay null here.
    NMHDR nm = {};
    nm.hwndFrom = nullptr;
    nm.idFrom = kChildId;
    nm.code = NM_CLICK;
    EXPECT_EQ(5, w.SendMessage(WM_NOTIFY, kChildId, (LPARAM)&nm));
    nm.idFrom = kChildId + 1;  // another control: no handler
    // Both the control id and the notification code must match the ON_NOTIFY entry; a mismatch in
    // either gives the default result 0.
    EXPECT_EQ(0, w.SendMessage(WM_NOTIFY, kChildId + 1, (LPARAM)&nm));
    nm.idFrom = kChildId;
    nm.code = NM_DBLCLK;  // another code: no handler
    EXPECT_EQ(0, w.SendMessage(WM_NOTIFY, kChildId, (LPARAM)&nm));
    EXPECT_EQ(std::vector<std::string>{"click:77"}, w.notes);
}

std::vector<std::string> g_faults;
// Matches AfxHandlerFaultHook's signature; logs the message number in decimal and the exception's
// text, e.g. "<WM_TEST_THROW>:handler failed".
void RecordFault(HWND, UINT message, const char* what) {
    g_faults.push_back(std::to_string(message) + ":" + what);
}

TEST(ClasslibWindow, ThrowingHandlerIsContained) {
    g_faults.clear();
    // The previous hook is kept and put back at the end so later tests get the earlier behaviour.
    AfxHandlerFaultHook old = AfxSetHandlerFaultHook(&RecordFault);
    LeafWnd w;
    ASSERT_TRUE(w.CreateTop());
    // The exception is caught inside the window procedure: the hook runs once and SendMessage
    // returns 0.
    EXPECT_EQ(0, w.SendMessage(WM_TEST_THROW));
    ASSERT_EQ(1u, g_faults.size());
    EXPECT_EQ(std::to_string(WM_TEST_THROW) + ":handler failed", g_faults[0]);
    EXPECT_EQ(22, w.SendMessage(WM_TEST_BOTH));  // the window still works
    // a posted message that throws inside DispatchMessage is contained too
    w.PostMessage(WM_TEST_THROW);
    MSG msg;
    while (::PeekMessageA(&msg, w.m_hWnd, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    EXPECT_EQ(2u, g_faults.size());
    AfxSetHandlerFaultHook(old);
}

// ---- reflection

class ReflectButton : public CButton {
public:
    int clicks = 0;
    int draws = 0;
    bool passOn = false;  // let the parent see BN_CLICKED as well
    CBrush brush;
    // The brush is created once and compared by handle later, so the colour only needs to be
    // distinctive.
    ReflectButton() { brush.CreateSolidBrush(RGB(1, 2, 3)); }
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }

protected:
    BOOL OnClicked() {
        ++clicks;
        // For an _EX reflect handler TRUE keeps the notification at the control, FALSE lets the
        // parent's map handle it too.
        return passOn ? FALSE : TRUE;
    }
    // The reflected handler's brush becomes the result of the parent's WM_CTLCOLOR* message.
    HBRUSH CtlColor(CDC*, UINT) { return (HBRUSH)brush.m_hObject; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class ParentWnd : public CWnd {
public:
    int parentClicks = 0;
    bool CreateTop() {
        return CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr) != FALSE;
    }

protected:
    void OnButton() { ++parentClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_BN_CLICKED(kChildId, OnButton)
END_MESSAGE_MAP()

TEST(ClasslibWindow, ReflectionReachesTheChildControl) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreateTop());
    ReflectButton button;
    // Parent and id kChildId tie the button to ParentWnd's ON_BN_CLICKED entry and let GetDlgItem
    // find it.
    ASSERT_TRUE(button.Create("按钮", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 80, 24), &parent, kChildId));
    EXPECT_EQ(&button, CWnd::FromHandlePermanent(button.m_hWnd));
    // GetDlgItem returns the permanent wrapper itself, not a temporary one.
    EXPECT_EQ(&button, parent.GetDlgItem(kChildId));

    // BN_CLICKED: the control takes it, the parent does not see it
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), (LPARAM)button.m_hWnd);
    EXPECT_EQ(1, button.clicks);
    EXPECT_EQ(0, parent.parentClicks);
    // the _EX handler declines: both see it
    button.passOn = true;
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), (LPARAM)button.m_hWnd);
    EXPECT_EQ(2, button.clicks);
    EXPECT_EQ(1, parent.parentClicks);

    // WM_CTLCOLOR*: the control's brush comes back to the system
    HDC dc = ::GetDC(parent.m_hWnd);
    // WM_CTLCOLORBTN carries the device context in wParam and the control in lParam.
    LRESULT brush = parent.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)button.m_hWnd);
    ::ReleaseDC(parent.m_hWnd, dc);
    EXPECT_EQ((LRESULT)button.brush.m_hObject, brush);

    // WM_DRAWITEM of an owner-drawn control goes to its DrawItem
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = kChildId;
    dis.hwndItem = button.m_hWnd;
    // Reaching the control's DrawItem makes the parent report TRUE.
    EXPECT_EQ(TRUE, parent.SendMessage(WM_DRAWITEM, kChildId, (LPARAM)&dis));
    EXPECT_EQ(1, button.draws);
}

class OwnerMenu : public CMenu {
public:
    int measured = 0, drawn = 0;
    ULONG_PTR lastData = 0;
    // The fixed 40x18 size lets the test check that the values went back into the caller's
    // structure.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        ++measured;
        lastData = mis->itemData;
        mis->itemWidth = 40;
        mis->itemHeight = 18;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++drawn;
        lastData = dis->itemData;
    }
};

TEST(ClasslibWindow, OwnerDrawMenuItemsReachTheMenuObject) {
    ParentWnd owner;
    ASSERT_TRUE(owner.CreateTop());
    OwnerMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // With MF_OWNERDRAW the last argument is item data, 0x1234, not text; the same value is set as
    // itemData in both structures below.
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 601, reinterpret_cast<const char*>(0x1234)));
    MEASUREITEMSTRUCT mis = {};
    // ODT_MENU with wParam 0 marks a menu item rather than a control.
    mis.CtlType = ODT_MENU;
    mis.itemID = 601;
    mis.itemData = 0x1234;
    owner.SendMessage(WM_MEASUREITEM, 0, (LPARAM)&mis);
    EXPECT_EQ(1, menu.measured);
    EXPECT_EQ(40u, mis.itemWidth);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 601;
    // For menu items hwndItem holds the menu handle, not a window.
    dis.hwndItem = (HWND)menu.m_hMenu;
    dis.itemData = 0x1234;
    owner.SendMessage(WM_DRAWITEM, 0, (LPARAM)&dis);
    EXPECT_EQ(1, menu.drawn);
    EXPECT_EQ(0x1234u, menu.lastData);
}

// ---- handle maps and lifetime

TEST(ClasslibWindow, TemporaryWrappersForForeignWindows) {
    // Created outside the library, so no permanent wrapper exists for it.
    HWND foreign =
        ::CreateWindowExA(0, "STATIC", "外来", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, foreign);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(temp, CWnd::FromHandle(foreign));  // the same wrapper until idle time
    CString text;
    temp->GetWindowText(text);
    EXPECT_EQ(CString("外来"), text);
    // Discards the temporary wrapper; temp must not be used after this line.
    AfxDeleteTempObjects();
    EXPECT_TRUE(::IsWindow(foreign));  // a temporary wrapper never destroys the window

    CWnd owner;
    // Attach makes owner the permanent wrapper, so FromHandle returns it instead of a temporary
    // one.
    ASSERT_TRUE(owner.Attach(foreign));
    EXPECT_EQ(&owner, CWnd::FromHandle(foreign));
    // Detach returns the handle and drops the mapping, leaving the explicit DestroyWindow below to
    // end the window.
    EXPECT_EQ(foreign, owner.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    ::DestroyWindow(foreign);
}

class SelfDeletingWnd : public CWnd {
public:
    explicit SelfDeletingWnd(bool* gone) : m_gone(gone) {}
    ~SelfDeletingWnd() override { *m_gone = true; }
    // Deletes itself, so the object must come from new.
    void PostNcDestroy() override { delete this; }

private:
    bool* m_gone;
};

TEST(ClasslibWindow, PostNcDestroyMayDeleteTheObject) {
    bool gone = false;
    SelfDeletingWnd* w = new SelfDeletingWnd(&gone);
    ASSERT_TRUE(w->CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    EXPECT_EQ(w, CWnd::FromHandlePermanent(h));
    // DestroyWindow leads to PostNcDestroy, which deletes w; after this only h and gone are used.
    w->DestroyWindow();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(::IsWindow(h));
    // The handle map entry is gone together with the object.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

TEST(ClasslibWindow, SubclassingAForeignWindowCallsPreSubclass) {
    struct Sub : public CWnd {
        int pre = 0;
        void PreSubclassWindow() override { ++pre; }
    } sub;
    HWND edit =
        ::CreateWindowExA(0, "EDIT", "原文", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    // SubclassWindow makes sub the permanent wrapper of an existing window, calling
    // PreSubclassWindow once.
    ASSERT_TRUE(sub.SubclassWindow(edit));
    EXPECT_EQ(1, sub.pre);
    EXPECT_EQ(&sub, CWnd::FromHandlePermanent(edit));
    sub.SetWindowText("新文");  // the edit control's own procedure still runs
    // 16 bytes hold the two double-byte characters (4 bytes) and the terminator.
    char buf[16] = {0};
    ::GetWindowTextA(edit, buf, sizeof buf);
    EXPECT_STREQ("新文", buf);
    EXPECT_EQ(edit, sub.UnsubclassWindow());
    // After UnsubclassWindow the window procedure is no longer AfxWndProc.
    EXPECT_NE((LONG_PTR)&AfxWndProc, ::GetWindowLongPtrA(edit, GWLP_WNDPROC));
    ::DestroyWindow(edit);
}

class PaintWnd : public CWnd {
public:
    int paints = 0;
    // CLR_INVALID until OnPaint has run.
    COLORREF seen = CLR_INVALID;

protected:
    void OnPaint() {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 10, 10, RGB(200, 10, 20));
        // Reads back inside the filled 10x10 square, so it should match the fill colour.
        seen = dc.GetPixel(5, 5);
        ++paints;
    }
    void OnTimer(UINT_PTR id) {
        if (id == 7) {
            // Killed on the first tick, so ticks cannot rise past 1.
            KillTimer(7);
            ++ticks;
        }
    }

public:
    int ticks = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(ClasslibWindow, PaintAndTimerHandlersUnderXvfb) {
    PaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr));
    w.Invalidate();
    // Invalidate plus UpdateWindow sends WM_PAINT straight away, so paints is already 1 on the
    // next line.
    w.UpdateWindow();
    EXPECT_EQ(1, w.paints);
    EXPECT_EQ(RGB(200, 10, 20), w.seen);
    w.SetTimer(7, 1);
    MSG msg;
    // At most 1000 rounds, each waiting up to 10 ms when the queue is empty, so the loop ends
    // after about ten seconds even if the timer never fires.
    for (int i = 0; i < 1000 && w.ticks == 0; ++i) {
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        else
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_EQ(1, w.ticks);
}

}  // namespace
