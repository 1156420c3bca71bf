// Countdown message boxes on template 143, under Xvfb. The countdown's tick
// is shortened through the box's seam.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shell/framework/app_services_impl.h"
#include "shell/framework/countdown_msg_box.h"
#include "shell/framework/hall_messages.h"

namespace {

// With this tick, a three-second countdown runs out in about 45 ms.
constexpr UINT kFastTickMs = 15;

// What a box looked like right after it opened.
struct Opened {
    bool cancelEnabled = false;
    bool closeGrayed = false;
    bool hasIcon = false;
    std::string seconds;
    std::string message;
    std::string caption;
    // Each rectangle except the window's is in the dialog's client coordinates, as ClientRectOf
    // gives them.
    RECT window = {}, ok = {}, cancel = {}, secondsRect = {}, text = {};
    // Starts true; Capture always overwrites it from the Cancel button's WS_VISIBLE style.
    bool cancelVisible = true;
};

RECT ClientRectOf(HWND dialog, int id) {
    RECT r = {};
    HWND control = GetDlgItem(dialog, id);
    GetWindowRect(control, &r);
    // The source window is null, so the screen rectangle from GetWindowRect is mapped into the
    // dialog's client area as two points; boxes opened at different places can then be compared.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string TextOf(HWND window) {
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

void Capture(HWND dialog, Opened* out) {
    out->cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE;
    UINT state = GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
    // GetMenuState gives UINT(-1) when the system menu has no Close item; that case counts as not
    // grayed.
    out->closeGrayed = state != UINT(-1) && (state & MF_GRAYED);
    out->hasIcon = SendDlgItemMessageA(dialog, kCountdownIconId, STM_GETICON, 0, 0) != 0;
    out->seconds = TextOf(GetDlgItem(dialog, kCountdownSecondsId));
    out->message = TextOf(GetDlgItem(dialog, kCountdownTextId));
    out->caption = TextOf(dialog);
    GetWindowRect(dialog, &out->window);
    out->ok = ClientRectOf(dialog, IDOK);
    out->cancel = ClientRectOf(dialog, IDCANCEL);
    out->secondsRect = ClientRectOf(dialog, kCountdownSecondsId);
    out->text = ClientRectOf(dialog, kCountdownTextId);
    out->cancelVisible = (GetWindowLongA(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & WS_VISIBLE) != 0;
}

// A modal box that records its opening state and can press a key at once.
class ProbeBox : public CCountdownMsgBox {
public:
    BOOL OnInitDialog() override {
        // Captured after the base class has set up the controls, so the texts and positions are
        // the ones the user first sees.
        BOOL result = CCountdownMsgBox::OnInitDialog();
        Capture(m_hWnd, &opened);
        if (keyOnCancel) {
            // Cancel is enabled and focused first because some kinds open with it disabled; the
            // key is posted, so it is handled once the modal loop runs.
            HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            ::EnableWindow(cancel, TRUE);
            ::SetFocus(cancel);
            ::PostMessageA(cancel, WM_KEYDOWN, keyOnCancel, 0);
        }
        return result;
    }
    Opened opened;
    // A virtual-key code to press on Cancel as soon as the box opens; 0 presses nothing.
    WPARAM keyOnCancel = 0;
};

struct KindCase {
    UINT kind;
    bool okOnly;
    bool cancelEnabled;
    bool hasIcon;
    // The result DoModal must return once the countdown runs out.
    INT_PTR endsWith;
};

class CountdownKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CountdownKindTest, KindSetsIconAndCancelAndTheCountdownsEnd) {
    const KindCase& c = GetParam();
    ProbeBox box;
    box.SetKind(c.kind);
    box.SetOkOnly(c.okOnly);
    box.SetSeconds(3);
    box.SetTickMs(kFastTickMs);
    box.SetTitle("标题");
    box.SetMessageText("消息");
    box.SetOkCaption("是");
    // With 3 seconds and the fast tick, every box ends by itself; the result depends on the kind,
    // as each case sets out.
    EXPECT_EQ(box.DoModal(), c.endsWith);
    EXPECT_EQ(box.GetSeconds(), 0);
    EXPECT_EQ(box.opened.cancelEnabled, c.cancelEnabled);
    // The Close item on the system menu is grayed exactly when Cancel opens disabled.
    EXPECT_EQ(box.opened.closeGrayed, !c.cancelEnabled);
    EXPECT_EQ(box.opened.hasIcon, c.hasIcon);
    EXPECT_EQ(box.opened.seconds, "3");
    EXPECT_EQ(box.opened.message, "消息");
    EXPECT_EQ(box.opened.caption, "标题");
    EXPECT_EQ(box.opened.cancelVisible, !c.okOnly);
}

// Each case: kind, OK-only, whether Cancel opens enabled, whether an icon shows, and the result
// when the countdown ends.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CountdownKindTest,
    ::testing::Values(KindCase{0, false, false, true, IDOK}, KindCase{16, false, false, true, IDOK},
                      KindCase{33, false, true, true, IDCANCEL}, KindCase{48, false, false, true, IDOK},
                      KindCase{65, false, true, true, IDCANCEL},
                      KindCase{65, true, true, true, IDCANCEL},  // OK-only still ends with Cancel
                      KindCase{4, false, true, false, IDCANCEL}));

TEST(CountdownMsgBoxTest, EnterOrSpaceOnCancelPressesOk) {
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_SPACE)}) {
        ProbeBox box;
        box.SetKind(65);
        box.SetSeconds(30);
        box.keyOnCancel = key;
        EXPECT_EQ(box.DoModal(), IDOK) << key;
        // Thirty seconds at the default tick are still left, so the key ended the box, not the
        // countdown.
        EXPECT_EQ(box.GetSeconds(), 30);
    }
}

TEST(CountdownMsgBoxTest, ModalBoxWithNoSecondsEndsAtTheFirstTick) {
    ProbeBox box;
    box.SetKind(0);
    box.SetSeconds(0);
    box.SetTickMs(kFastTickMs);
    // Zero seconds does not keep a modal box open; it ends with OK at the first tick.
    EXPECT_EQ(box.DoModal(), IDOK);
}

TEST(CountdownMsgBoxTest, LongTextGrowsTheBoxAndMovesButtonsAndSeconds) {
    ProbeBox small;
    small.SetKind(0);
    small.SetSeconds(1);
    small.SetTickMs(kFastTickMs);
    small.SetMessageText("一行");
    // Each box ends by itself after one fast second; only the captured opening state matters.
    small.DoModal();
    EXPECT_EQ(small.GetExtraHeight(), 0);

    ProbeBox tall;
    tall.SetKind(0);
    tall.SetSeconds(1);
    tall.SetTickMs(kFastTickMs);
    tall.SetMessageText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    tall.DoModal();
    int h = tall.GetExtraHeight();
    // Seven lines need more room than the template gives, so the box reports extra height; one
    // line needs none.
    ASSERT_GT(h, 0);
    const Opened& a = small.opened;
    const Opened& b = tall.opened;
    // The window, the button and seconds tops, and the text height all change by the same h while
    // the text top stays put, so a layout that moves only some controls fails here.
    EXPECT_EQ((b.window.bottom - b.window.top) - (a.window.bottom - a.window.top), h);
    EXPECT_EQ(b.ok.top - a.ok.top, h);
    EXPECT_EQ(b.cancel.top - a.cancel.top, h);
    EXPECT_EQ(b.secondsRect.top - a.secondsRect.top, h);
    EXPECT_EQ(b.text.top, a.text.top);
    EXPECT_EQ((b.text.bottom - b.text.top) - (a.text.bottom - a.text.top), h);
}

TEST(CountdownMsgBoxTest, ExtraWidthMovesTheRightHandControls) {
    ProbeBox plain;
    plain.SetKind(0);
    plain.SetSeconds(1);
    plain.SetTickMs(kFastTickMs);
    plain.DoModal();
    ProbeBox wide;
    wide.SetKind(0);
    wide.SetSeconds(1);
    wide.SetTickMs(kFastTickMs);
    wide.SetExtraWidth(40);
    wide.DoModal();
    const Opened& a = plain.opened;
    const Opened& b = wide.opened;
    // The 40 extra pixels widen the window and the text, move the OK button and the seconds right
    // by 40, and leave the text's left edge where it was.
    EXPECT_EQ((b.window.right - b.window.left) - (a.window.right - a.window.left), 40);
    EXPECT_EQ(b.ok.left - a.ok.left, 40);
    EXPECT_EQ(b.secondsRect.left - a.secondsRect.left, 40);
    EXPECT_EQ((b.text.right - b.text.left) - (a.text.right - a.text.left), 40);
    EXPECT_EQ(b.text.left, a.text.left);
}

TEST(CountdownMsgBoxTest, OkOnlyCentresTheOkButton) {
    ProbeBox box;
    box.SetKind(65);
    box.SetOkOnly(true);
    box.SetSeconds(1);
    box.SetTickMs(kFastTickMs);
    box.DoModal();
    const Opened& o = box.opened;
    int boxWidth = o.window.right - o.window.left;
    int buttonWidth = o.ok.right - o.ok.left;
    // The centre is taken from the window width, not the client width: for example, a 300-wide
    // window and a 75-wide button put OK at 112.
    EXPECT_EQ(o.ok.left, (boxWidth - buttonWidth) / 2);
    EXPECT_FALSE(o.cancelVisible);
}

// ---- modeless

struct MainWindow {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE) {
            // WM_CLOSE is counted and not passed on, so the window lives until the destructor and
            // each test can count the closes.
            ++closes;
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    MainWindow() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CountdownTestMain";
        RegisterClassA(&wc);
        // closes is static and is reset for each new main window, so counts from earlier tests do
        // not carry over.
        closes = 0;
        hwnd = CreateWindowA("CountdownTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, wc.hInstance, nullptr);
    }
    ~MainWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
    static int closes;
};
int MainWindow::closes = 0;

struct Ending {
    int ok = 0;
    int cancel = 0;
    // Counts OnOK, OnCancel and the destructor, so a test can see how a modeless box ended and
    // that it deleted itself.
    int deleted = 0;
};

class ProbeModeless : public CCountdownMsgBoxModeless {
public:
    explicit ProbeModeless(Ending* ending) : ending_(ending) {}
    ~ProbeModeless() override { ++ending_->deleted; }
    void OnOK() override {
        ++ending_->ok;
        CCountdownMsgBoxModeless::OnOK();
    }
    void OnCancel() override {
        ++ending_->cancel;
        CCountdownMsgBoxModeless::OnCancel();
    }

private:
    Ending* ending_;
};

// Pumps this thread's messages until the main window got WM_CLOSE (bounded).
void PumpUntilClosed(DWORD ms = 5000) {
    DWORD start = GetTickCount();
    // Stops at the first close or after ms milliseconds; TranslateMessage lets key presses produce
    // their character messages.
    while (MainWindow::closes == 0 && GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    // whatever else was posted
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

std::vector<std::string> g_opened;
INT_PTR RecordingOpener(const char* verb, const char* file, const char* parameters) {
    // Records the verb, the file and the parameters joined by "|", with "-" for a null verb or
    // null parameters.
    g_opened.push_back(std::string(verb ? verb : "-") + "|" + file + "|" + (parameters ? parameters : "-"));
    return 42;
}

TEST(CountdownModelessTest, ZeroSecondsCountsFromTenAndTheEndClosesTheMainWindow) {
    MainWindow main;
    Ending ending;
    ProbeModeless* box = new ProbeModeless(&ending);
    // A new modeless box starts with kind 65.
    EXPECT_EQ(box->GetKind(), 65u);
    box->SetSeconds(0);
    // Zero seconds on a modeless box becomes a ten-second countdown instead of an immediate end.
    EXPECT_EQ(box->GetSeconds(), 10);
    box->SetTickMs(kFastTickMs);
    box->SetMainWindow(main.hwnd);
    ASSERT_TRUE(box->CreateAndShow());
    PumpUntilClosed();
    EXPECT_EQ(MainWindow::closes, 1);
    // When the countdown ran out it pressed Cancel, then closed the main window and deleted the
    // box.
    EXPECT_EQ(ending.cancel, 1);  // kind 65: Cancel is usable
    EXPECT_EQ(ending.ok, 0);
    EXPECT_EQ(ending.deleted, 1);
}

// A 30-second URL box over the main window whose address is signed by signer.
ProbeModeless* ShowUrlBox(MainWindow& main, Ending& ending, CountdownUrlSigner signer) {
    ProbeModeless* box = new ProbeModeless(&ending);
    box->SetKind(0);
    box->SetSeconds(30);
    box->SetMainWindow(main.hwnd);
    box->SetUrl("http://127.0.0.1/result", true);
    box->SetUrlSigner(std::move(signer));
    // A box that failed to create has no window that could delete it, so it is deleted here.
    if (box->CreateAndShow()) return box;
    delete box;
    return nullptr;
}

TEST(CountdownModelessTest, UrlBoxOpensTheSignedAddressWithOkAndCloses) {
    SetUrlOpener(&RecordingOpener);
    g_opened.clear();
    MainWindow main;
    Ending ending;
    ProbeModeless* box = ShowUrlBox(main, ending, [](const char* url, bool sign) {
        return CString(url) + (sign ? "?uid=1&sign=s" : "");
    });
    ASSERT_NE(nullptr, box);
    HWND dialog = box->GetSafeHwnd();
    // For kind 0 this box opens with Cancel disabled.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PumpUntilClosed();
    SetUrlOpener(nullptr);
    EXPECT_EQ(MainWindow::closes, 1);
    EXPECT_EQ(ending.ok, 1);
    EXPECT_EQ(ending.deleted, 1);
    ASSERT_EQ(g_opened.size(), 1u);
    // The verb was null, and the signer appended its query because SetUrl asked for signing, so
    // the quoted address ends in ?uid=1&sign=s.
    EXPECT_EQ(g_opened[0], "-|iexplore|\"http://127.0.0.1/result?uid=1&sign=s\"");
}

// Places in the process's committed read-write memory where head is followed
// by tail (the test never holds the two as one text).
int CountInMemory(const std::string& head, const std::string& tail) {
    int count = 0;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const char* p = static_cast<const char*>(system.lpMinimumApplicationAddress);
    const char* end = static_cast<const char*>(system.lpMaximumApplicationAddress);
    // A match needs head.size() + tail.size() bytes, so memchr only scans start positions that
    // leave that many before the region's end: for example, a 100-byte region and a 20-byte match
    // give 81 starts.
    const size_t need = head.size() + tail.size();
    while (p < end) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(p, &region, sizeof region)) break;
        const char* base = static_cast<const char*>(region.BaseAddress);
        const char* stop = base + region.RegionSize;
        const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE;
        // Only committed pages that can be written and are not guard pages are read, since
        // touching a guard page would change its state.
        if (region.State == MEM_COMMIT && (region.Protect & writable) && !(region.Protect & PAGE_GUARD)) {
            for (const char* q = base; size_t(stop - q) >= need; ++q) {
                q = static_cast<const char*>(std::memchr(q, head[0], size_t(stop - q) - need + 1));
                if (!q) break;
                if (std::memcmp(q, head.data(), head.size()) == 0 &&
                    std::memcmp(q + head.size(), tail.data(), tail.size()) == 0)
                    ++count;
            }
        }
        // Moves on by whole regions, whether or not a region was searched.
        p = stop;
    }
    return count;
}

std::string g_signTail;
bool g_openedSigned = false;
INT_PTR SignCheckingOpener(const char*, const char* file, const char* parameters) {
    // Looks for the tail in the parameters, or in the file when there are no parameters; once a
    // match is seen, the flag stays set.
    g_openedSigned = g_openedSigned || std::strstr(parameters ? parameters : file, g_signTail.c_str());
    return 42;
}

// The address a URL box opens is signed with the hall's sign text; once the
// browser has it, no copy of "uid=…&sign=…" is left in the client's memory.
TEST(CountdownModelessTest, UrlBoxLeavesNoCopyOfTheSignedQuery) {
    const std::string head = "uid=4242&sign=";
    // The tick count and the process id make a tail that is unlikely to be in memory already.
    g_signTail = "Q" + std::to_string(GetTickCount()) + "zv" + std::to_string(GetCurrentProcessId());
    {
        std::string probe = head;
        probe += g_signTail;
        // A live string that holds head and tail must be found, which shows that the scan can see
        // such a copy.
        EXPECT_GE(CountInMemory(head, g_signTail), 1) << "the search finds a copy";
        // The test's own copy is wiped before it goes out of scope, so the baseline below is 0.
        SecureZeroMemory(&probe[0], probe.size());
    }
    ASSERT_EQ(CountInMemory(head, g_signTail), 0);
    SetUrlOpener(&SignCheckingOpener);
    g_openedSigned = false;
    MainWindow main;
    Ending ending;
    ProbeModeless* box = ShowUrlBox(main, ending, [](const char* url, bool sign) {
        return BuildSignedUrl(url, sign, 4242, g_signTail.c_str());
    });
    ASSERT_NE(nullptr, box);
    PostMessageA(box->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PumpUntilClosed();
    SetUrlOpener(nullptr);
    // The browser did get the signed address, so the final count of 0 means the copies were
    // removed, not that they were never made.
    EXPECT_TRUE(g_openedSigned);
    EXPECT_EQ(ending.deleted, 1);
    EXPECT_EQ(CountInMemory(head, g_signTail), 0);
}

TEST(CountdownModelessTest, KindZeroEndsWithOkWhenTheCountdownRunsOut) {
    MainWindow main;
    Ending ending;
    ProbeModeless* box = new ProbeModeless(&ending);
    box->SetKind(0);
    box->SetSeconds(2);
    box->SetTickMs(kFastTickMs);
    box->SetMainWindow(main.hwnd);
    ASSERT_TRUE(box->CreateAndShow());
    PumpUntilClosed();
    EXPECT_EQ(MainWindow::closes, 1);
    // Kind 0 ends with OK when its two seconds run out, and then closes the main window.
    EXPECT_EQ(ending.ok, 1);
    EXPECT_EQ(ending.cancel, 0);
}

}  // namespace
