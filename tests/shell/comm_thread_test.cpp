/*
 * Starts a CGameCommThread for each test and drives it the way other code does, through posted
 * messages: network records, a relay target, wait-dialog text and a quit. Windows made on the test
 * thread by MakeTarget receive whatever the thread relays. TargetProc appends each relayed pair to
 * g_relayed, and PumpUntil runs the test thread's queue so those sends and posts get dispatched.
 * TearDown ends the thread unless a test already did, then frees every pair still held. Further
 * tests cover forged and foreign messages, skin changes read from an ini file, and a hall thread
 * that answers a sign request with an encrypted WM_COPYDATA.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_cipher.h"
#include "net/net_message_hand_over.h"
#include "net/socket_connection.h"
#include "net/wire_format.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/hall_messages.h"
#include "tests/shell/e2e_session.h"

namespace {

// Pumps the calling thread's messages until done() or the ceiling.
bool PumpUntil(const std::function<bool()>& done, DWORD ceilingMs = 5000) {
    // The unsigned DWORD subtraction below stays correct when GetTickCount wraps, so the ceiling
    // holds across the wrap.
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ceilingMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
    return true;
}

// Relayed envelope and record pairs that the test now owns; each pair must go to FreeNetMessage,
// either in a test's loop or in TearDown.
std::vector<std::pair<MessageEnvelope*, MessageRecord*>> g_relayed;

LRESULT CALLBACK TargetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NET_MESSAGE) {
        MessageEnvelope* envelope = nullptr;
        MessageRecord* record = nullptr;
        // A pair is recorded only when TakeNetMessage reports success; otherwise nothing is kept
        // and the message is still answered with 0.
        if (TakeNetMessage(w, l, &envelope, &record)) g_relayed.emplace_back(envelope, record);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

HWND MakeTarget() {
    // The class is registered once per process; later calls reuse it for every target window.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = "CommTestTarget";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "CommTestTarget", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

void PostNet(DWORD thread, uint32_t id) {
    // Builds a record with a 4-byte payload 1,2,3,4 so that receivers can check both the id and
    // the data; PostNetMessage is handed the heap objects.
    MessageEnvelope* e = new MessageEnvelope();
    MessageRecord* r = new MessageRecord();
    r->id = id;
    r->length = 4;
    r->data = new uint8_t[4]{1, 2, 3, 4};
    ASSERT_TRUE(PostNetMessage(nullptr, thread, e, r));
}

class CommThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pairs left over from an earlier test would shift the indices these tests check.
        g_relayed.clear();
        SetWaitDialogSkinSource(nullptr);  // no application: an empty skin path
        thread_ = static_cast<CGameCommThread*>(AfxBeginThread(RUNTIME_CLASS(CGameCommThread)));
        ASSERT_NE(thread_, nullptr);
        // The thread id and the dialog are read only after the thread reports ready within 5 s;
        // otherwise the test stops here.
        ASSERT_TRUE(thread_->WaitReady(5000));
        id_ = thread_->m_nThreadID;
        dialog_ = thread_->GetWaitDialogWindow();
        ASSERT_NE(dialog_, nullptr) << "template 142 in the test's resources";
    }
    // Ends the thread by its quit message. Under Wine without a window manager,
    // hiding or destroying a window that was activated waits about 2 s for the
    // X server's focus events, so this waits longer than StopGameCommThread.
    void EndThread() {
        HANDLE own = nullptr;
        // The handle is duplicated first because the thread object deletes itself once it quits,
        // so m_hThread cannot be read after the post.
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread_->m_hThread, GetCurrentProcess(), &own, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        ASSERT_TRUE(PostCommQuit(id_));
        thread_ = nullptr;  // it deletes itself
        EXPECT_EQ(WaitForSingleObject(own, 10000), WAIT_OBJECT_0);
        // 99 is only a marker: if GetExitCodeThread fails, the value stays nonzero and the
        // expectation of exit code 0 fails.
        DWORD code = 99;
        GetExitCodeThread(own, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(own);
    }
    void TearDown() override {
        if (thread_) EndThread();
        // Freed on every exit path, including after a failed assertion, so no relayed record leaks
        // between tests.
        for (auto& m : g_relayed) FreeNetMessage(m.first, m.second);
        g_relayed.clear();
    }
    CGameCommThread* thread_ = nullptr;
    DWORD id_ = 0;
    HWND dialog_ = nullptr;
};

// Reads the wait dialog's text control into a 256-byte buffer, so longer text comes back
// truncated.
std::string DialogText(HWND dialog) {
    char text[256] = {};
    GetDlgItemTextA(dialog, kCommWaitTextId, text, sizeof text);
    return text;
}

}  // namespace

TEST_F(CommThreadTest, RelaysToTheTargetOnlyAfterSetTarget) {
    HWND target = MakeTarget();
    PostNet(id_, 1);  // no target yet: freed there
    ASSERT_TRUE(PostCommTarget(id_, target));
    PostNet(id_, 2);
    PostNet(id_, 3);
    // Waiting for two relays and then asserting exactly two shows that message 1, posted before
    // any target was set, never arrived.
    ASSERT_TRUE(PumpUntil([] { return g_relayed.size() >= 2; }));
    ASSERT_EQ(g_relayed.size(), 2u);
    EXPECT_EQ(g_relayed[0].second->id, 2u);
    EXPECT_EQ(g_relayed[1].second->id, 3u);
    // Byte 3 of the payload is still 4, so the data reached the target unchanged as well as the
    // id.
    EXPECT_EQ(g_relayed[0].second->data[3], 4);

    // A target that has gone: the thread frees the message, nothing arrives.
    DestroyWindow(target);
    // Posted while the old target is destroyed and no new one is set yet; only message 5 may
    // arrive, so index 2 must hold id 5.
    PostNet(id_, 4);
    HWND second = MakeTarget();
    ASSERT_TRUE(PostCommTarget(id_, second));
    PostNet(id_, 5);
    ASSERT_TRUE(PumpUntil([] { return g_relayed.size() >= 3; }));
    EXPECT_EQ(g_relayed[2].second->id, 5u);
    DestroyWindow(second);
}

// Another process posts the thread's messages with values of its own: a
// window as the new target (what would redirect every server message), heap
// "pointers", a quit, a WM_CLOSE to its windows. None of it changes anything.
TEST_F(CommThreadTest, ForgedMessagesFromAnotherProcessAreDropped) {
    // The forgeries have to come from a separate process, so without the poster executable the
    // test is skipped rather than failed.
    if (!E2eSession::HasPoster()) GTEST_SKIP() << "MessagePoster.exe not built";
    HWND target = MakeTarget();
    HWND intruder = MakeTarget();
    ASSERT_TRUE(PostCommTarget(id_, target));
    ASSERT_TRUE(PostCommWaitText(id_, "真的", 0));
    // The text must be showing before the forgeries are sent, so that any later change to it can
    // be seen.
    ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog_) == "真的"; }));
    // Each poster line names a thread id or a window handle in decimal, followed by a message
    // number and its two parameters.
    std::string thread = "thread " + Decimal(id_) + " ";
    std::string hidden = Decimal(uintptr_t(thread_->m_pMainWnd->GetSafeHwnd()));
    std::string dialog = Decimal(uintptr_t(dialog_));
    std::string log = E2eSession::Poster({
        thread + Decimal(WM_COMM_SET_TARGET) + " " + Decimal(uintptr_t(intruder)) + " 0",
        thread + Decimal(WM_COMM_SET_TARGET) + " 0 0",
        thread + "2025 0x41414141 0x42424242",
        thread + Decimal(WM_COMM_WAIT_TEXT) + " 0x41414141 3",
        thread + Decimal(WM_COMM_WAIT_TEXT) + " 0 0",
        thread + Decimal(WM_COMM_QUIT) + " 0 0",
        thread + Decimal(WM_COMM_QUIT) + " 0x41414141 0",
        "send " + dialog + " " + Decimal(WM_SKIN_CHANGE) + " 0x41414141 0",
        "post " + hidden + " 16 0 0",  // WM_CLOSE
        "post " + dialog + " 16 0 0",
    });
    // No line may log ok=0, so a pass cannot come from a forged post that never got through.
    EXPECT_EQ(log.find("ok=0"), std::string::npos) << log;
    // Still the same target, text, dialog and thread.
    PostNet(id_, 7);
    ASSERT_TRUE(PumpUntil([] { return !g_relayed.empty(); }));
    EXPECT_EQ(g_relayed[0].second->id, 7u);
    EXPECT_EQ(DialogText(dialog_), "真的");
    // The dialog is still visible and the hidden main window still exists, so the forged closes
    // and the forged quit had no effect.
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_TRUE(IsWindow(thread_->m_pMainWnd->GetSafeHwnd()));
    DestroyWindow(intruder);
    DestroyWindow(target);
}

// Anybody may post WM_QUIT to the thread or to its windows. It ends no loop:
// the watched connection's end goes to the target as a server's close does,
// once per connection, and the thread goes on until WM_COMM_QUIT (exit code
// 0, in TearDown).
TEST_F(CommThreadTest, ForeignQuitRelaysTheConnectionsEndAndTheThreadGoesOn) {
    SocketConnection connection(nullptr, 0, 0, 0, 1, kMaxPayload);
    HWND target = MakeTarget();
    ASSERT_TRUE(PostCommTarget(id_, target));
    HWND hidden = thread_->m_pMainWnd->GetSafeHwnd();
    // Each case: the connection's id (0: none open), where WM_QUIT goes, how
    // many times, and whether an end is relayed.
    const struct {
        bool watched;
        LONG connId;
        HWND window;  // null: the thread
        int quits;
        bool ends;
    } cases[] = {
        {false, 0, nullptr, 1, false}, {true, 0, nullptr, 1, false},
        {true, 7, nullptr, 3, true},   {true, 7, nullptr, 1, false},  // that connection's end went already
        {true, 8, hidden, 2, true},    {true, 9, dialog_, 1, true},
    };
    // Markers count up from 101, so each case waits for its own message and not for one left over
    // from the case before.
    uint32_t marker = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connId);
        // Watching null covers the first case, where WM_QUIT arrives with no connection to end.
        thread_->WatchConnection(c.watched ? &connection : nullptr);
        connection.SetConnId(c.connId);
        for (int i = 0; i < c.quits; ++i) {
            if (c.window)
                ASSERT_TRUE(PostMessageA(c.window, WM_QUIT, 0, 0));
            else
                ASSERT_TRUE(PostThreadMessageA(id_, WM_QUIT, 0, 0));
        }
        // Relayed behind them.
        PostNet(id_, ++marker);
        // Because the marker was posted after the quits, its arrival means every quit in this case
        // has already been handled.
        ASSERT_TRUE(PumpUntil([&] { return !g_relayed.empty() && g_relayed.back().second->id == marker; }));
        // When an end is expected it comes first, so there are two pairs; otherwise the marker is
        // the only one. For example, three quits with id 7 still give two pairs, not four.
        ASSERT_EQ(g_relayed.size(), c.ends ? 2u : 1u);
        if (c.ends) {
            // The end is relayed as a closed event carrying the connection's id, the same way a
            // close from the server is relayed.
            EXPECT_EQ(g_relayed[0].second->id, kNetEventClosed);
            EXPECT_EQ(g_relayed[0].first->connId, uint32_t(c.connId));
        }
        for (auto& m : g_relayed) FreeNetMessage(m.first, m.second);
        g_relayed.clear();
    }
    thread_->WatchConnection(nullptr);
    // Its windows and its dialog still work.
    EXPECT_TRUE(IsWindow(hidden));
    ASSERT_TRUE(PostCommWaitText(id_, "还在", 0));
    ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog_) == "还在"; }));
    DestroyWindow(target);
}

TEST_F(CommThreadTest, WaitTextShowsAndHides) {
    ASSERT_TRUE(PostCommWaitText(id_, "正在连接游戏服务器......", 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog_) != FALSE; }));
    EXPECT_EQ(DialogText(dialog_), "正在连接游戏服务器......");
    // Text posted with 0 seconds starts no auto-hide timer, so the timer reads 0.
    EXPECT_EQ(thread_->WaitDialog().AutoHideTimer(), 0u);

    // With seconds: the auto-hide timer 100 hides it when it fires.
    ASSERT_TRUE(PostCommWaitText(id_, "三秒", 3));
    ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog_) == "三秒"; }));
    EXPECT_EQ(thread_->WaitDialog().AutoHideTimer(), kCommAutoHideTimer);
    // SendMessageA blocks until the dialog's thread has handled the timer, so the visibility can
    // be checked at once without pumping.
    SendMessageA(dialog_, WM_TIMER, kCommAutoHideTimer, 0);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    EXPECT_EQ(thread_->WaitDialog().AutoHideTimer(), 0u);

    ASSERT_TRUE(PostCommWaitText(id_, "again", 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog_) != FALSE; }));
    // Null text hides the dialog, the same as the auto-hide timer firing.
    ASSERT_TRUE(PostCommWaitText(id_, nullptr, 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog_) == FALSE; }));
}

TEST_F(CommThreadTest, QuitEndsWithinItsWait) {
    HANDLE own = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread_->m_hThread, GetCurrentProcess(), &own, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    // StopGameCommThread must report that the thread ended within kCommStopWaitMs; the duplicated
    // handle still gives the exit code afterwards.
    EXPECT_TRUE(StopGameCommThread(thread_, kCommStopWaitMs));
    thread_ = nullptr;  // deleted by its own thread
    DWORD code = 99;
    GetExitCodeThread(own, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(own);
    // The thread destroys its wait dialog on the way out, so the handle no longer names a window.
    EXPECT_FALSE(IsWindow(dialog_));
}

TEST_F(CommThreadTest, QuitDestroysTheShownDialog) {
    ASSERT_TRUE(PostCommWaitText(id_, "shown", 0));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dialog_) != FALSE; }));
    EndThread();
    // Ending the thread while the dialog is shown must still destroy it.
    EXPECT_FALSE(IsWindow(dialog_));
}

TEST_F(CommThreadTest, SkinChangeSetsColoursAndBackground) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    std::string folder = std::string(temp) + "mrlk-comm-skin-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    // A 2 x 2 24-bit bitmap file.
    std::vector<uint8_t> bmp(54 + 16, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    // Little-endian header fields: file size at 2, pixel offset 54 at 10, info size 40 at 14,
    // width and height 2 at 18 and 22, one plane at 26.
    put(2, uint32_t(bmp.size()), 4), put(10, 54, 4), put(14, 40, 4), put(18, 2, 4), put(22, 2, 4),
        put(26, 1, 2);
    // 24 bits per pixel at 28 and the 16-byte image size at 34; the pixels stay zero.
    put(28, 24, 2), put(34, 16, 4);
    std::ofstream(folder + "back.bmp", std::ios::binary)
        .write(reinterpret_cast<char*>(bmp.data()), bmp.size());
    std::string ini = folder + "skin.ini";
    // As the expectations below show, cell 3 takes the foreground colour and cell 0 the background
    // colour.
    WritePrivateProfileStringA("CommColors", "WaitBarfg", "255 0 0", ini.c_str());
    WritePrivateProfileStringA("CommColors", "WaitBarbg", "0 0 255", ini.c_str());
    WritePrivateProfileStringA("BitmapResource", "CommDlgBK", "back.bmp", ini.c_str());

    // The strip ticks from the start; a hidden dialog stops it, so the cells stay as built.
    SendMessageA(dialog_, WM_SHOWWINDOW, FALSE, 0);
    EXPECT_FALSE(thread_->WaitDialog().HasBackground());
    // The skin path is resolved next to the ini, so back.bmp is found in the same folder and the
    // dialog gains a background.
    SendSkinChange(dialog_, ini.c_str());
    EXPECT_TRUE(thread_->WaitDialog().HasBackground());
    EXPECT_EQ(thread_->WaitDialog().WaitBar().GetCellColor(3), RGB(255, 0, 0));
    EXPECT_EQ(thread_->WaitDialog().WaitBar().GetCellColor(0), RGB(0, 0, 255));

    // A background named outside the skin's folder is not loaded.
    std::string sub = folder + "sub\\";
    CreateDirectoryA(sub.c_str(), nullptr);
    std::string escaping = sub + "skin.ini";
    // From sub, this path leads to the back.bmp that exists and loaded above, so only the folder
    // rule keeps it from loading here.
    WritePrivateProfileStringA("BitmapResource", "CommDlgBK", "..\\back.bmp", escaping.c_str());
    SendSkinChange(dialog_, escaping.c_str());
    EXPECT_FALSE(thread_->WaitDialog().HasBackground());
    DeleteFileA(escaping.c_str());
    RemoveDirectoryA(sub.c_str());

    std::string bare = folder + "bare.ini";
    // An ini file with none of the skin's sections, so every value falls back to its default and
    // the background loaded earlier is dropped.
    WritePrivateProfileStringA("OTHER", "x", "1", bare.c_str());
    SendSkinChange(dialog_, bare.c_str());
    EXPECT_FALSE(thread_->WaitDialog().HasBackground());
    EXPECT_EQ(thread_->WaitDialog().WaitBar().GetCellColor(3), COLORREF(kDefaultWaitBarFg));
    EXPECT_EQ(thread_->WaitDialog().WaitBar().GetCellColor(0), RGB(115, 148, 65));
    DeleteFileA((folder + "back.bmp").c_str());
    DeleteFileA(ini.c_str());
    DeleteFileA(bare.c_str());
    RemoveDirectoryA(folder.c_str());
}

namespace {

// The key the dialog checks answers against, and a second key that differs from it in every byte,
// used for the forgery.
uint8_t g_key[kHallKeyBytes];
uint8_t g_otherKey[kHallKeyBytes];
HWND g_dialog = nullptr;
HWND g_hallWindow = nullptr;
bool g_forge = false;

// Lays out the plain answer with the user id at offset 0, text of up to 255 bytes from offset 8
// and the request id at offset 268, then encrypts it with AES-128 in ECB mode.
void SendAnswer(HWND from, const uint8_t* key, int32_t user, const char* text, uint32_t id) {
    std::vector<uint8_t> plain(kSignAnswerBytes, 0);
    std::memcpy(&plain[0], &user, 4);
    std::strncpy(reinterpret_cast<char*>(&plain[8]), text, 255);
    std::memcpy(&plain[268], &id, 4);
    AesCipher aes;
    aes.SetKey(key, 128);
    // The cipher buffer is sized by EcbOutputLength for the plain length, not by the plain length
    // itself.
    std::vector<uint8_t> cipher(AesCipher::EcbOutputLength(plain.size()));
    aes.EncryptEcb(plain.data(), plain.size(), cipher.data(), nullptr);
    // The COPYDATASTRUCT carries the hall's answer code, kSignAnswerBytes as its length, and the
    // encrypted bytes.
    COPYDATASTRUCT copy{kHallCodeSignAnswer, DWORD(kSignAnswerBytes), cipher.data()};
    SendMessageA(g_dialog, WM_COPYDATA, WPARAM(from), LPARAM(&copy));
}

LRESULT CALLBACK HallProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_HALL_GET_SIGN) {
        // The request must name the dialog as the window to answer; the lparam is the request id,
        // which goes back inside the answer.
        EXPECT_EQ(HWND(w), g_dialog);
        if (g_forge)
            SendAnswer(h, g_otherKey, 42, "FORGED", uint32_t(l));  // not under the hall key: ignored
        else
            SendAnswer(nullptr, g_key, 42, "SIGNED", uint32_t(l));  // the hall's wparam carries nothing
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

TEST_F(CommThreadTest, WaitDialogTakesTheHallsSignAnswer) {
    // Each key byte is its own index XORed with a constant, so the two keys differ in every byte.
    for (size_t i = 0; i < sizeof g_key; ++i) g_key[i] = uint8_t(i ^ 0x5A);
    for (size_t i = 0; i < sizeof g_otherKey; ++i) g_otherKey[i] = uint8_t(i ^ 0xA5);
    g_dialog = dialog_;
    // Signalled once the hall window exists and its thread id is known, so the requests below and
    // the quit at the end have a window and thread to reach.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD hallThreadId = 0;
    std::thread hall([&] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = HallProc;
        wc.lpszClassName = "CommTestHall";
        RegisterClassA(&wc);
        g_hallWindow =
            CreateWindowExA(0, "CommTestHall", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        hallThreadId = GetCurrentThreadId();
        SetEvent(ready);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        DestroyWindow(g_hallWindow);
    });
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);

    HallSignRequests requests;
    CommSignContext ctx;
    ctx.requests = &requests;
    ctx.hallKey = g_key;
    thread_->WaitDialog().SetSignContext(&ctx);
    // A short wait, because the forged answer is ignored and the request can only end by timing
    // out.
    requests.SetWaitMs(300);
    g_forge = true;
    // An answer encrypted under the wrong key leaves the request with empty text.
    EXPECT_EQ(requests.Request(g_hallWindow, dialog_, 42), CString(""));
    g_forge = false;
    requests.SetWaitMs(kSignWaitMs);
    // With the normal wait, the answer under the hall key gives the signed text, even though its
    // wparam is null.
    EXPECT_EQ(requests.Request(g_hallWindow, dialog_, 42), CString("SIGNED"));
    thread_->WaitDialog().SetSignContext(nullptr);

    // GetMessageA returns 0 on WM_QUIT, so the hall's loop ends and it destroys its window before
    // join returns.
    PostThreadMessageA(hallThreadId, WM_QUIT, 0, 0);
    hall.join();
}
