// The checksum job against a real progress bar in a parent window: the posts
// that reach the bar (recorded on their way to it) and the parent's message.
#include "net/crc32_job.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// One message as it reached a window procedure. Equality compares all three fields, so recorded
// lists can be matched whole with EXPECT_EQ.
struct Post {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Post& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// Filled by the window procedures below on this thread while PumpUntilDone dispatches. Cleared in
// SetUp and again before each case.
std::vector<Post> g_barPosts;
std::vector<Post> g_parentDone;
// The progress bar's own procedure, saved when SetUp subclasses the bar, so that recorded messages
// still reach the real control.
WNDPROC g_barProc = nullptr;

// Records only position and range messages, then forwards every message. Because of this, the
// bar's state queried later reflects exactly what the job posted.
LRESULT CALLBACK RecordingBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PBM_SETPOS || message == PBM_SETRANGE32) g_barPosts.push_back({message, wParam, lParam});
    return CallWindowProcA(g_barProc, window, message, wParam, lParam);
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgCrc32Done) g_parentDone.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class Crc32JobTest : public ::testing::Test {
protected:
    // The result of RegisterClassA is not checked. When a later test registers the same class name
    // the call fails, and CreateWindowExA still finds the class already present.
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_PROGRESS_CLASS};
        ASSERT_TRUE(InitCommonControlsEx(&init));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MrlkCrcJobParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        ASSERT_NE(parent, nullptr);
        bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, 0, 0, 200, 20, parent, nullptr, wc.hInstance,
                              nullptr);
        ASSERT_NE(bar, nullptr);
        // The bar is subclassed before any job starts, so no post to it can be missed.
        g_barProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingBarProc)));
        g_barPosts.clear();
        g_parentDone.clear();
        table.resize(kCrc32TableSize);
        BuildCrc32Table(table.data());
    }
    void TearDown() override {
        if (parent) DestroyWindow(parent);
    }

    // Dispatches this thread's messages until the parent got n done messages.
    static bool PumpUntilDone(size_t n) {
        const DWORD start = GetTickCount();
        while (g_parentDone.size() < n) {
            // The unsigned subtraction stays correct across a tick-count wraparound.
            if (GetTickCount() - start > 20000) return false;  // a bound for a loaded machine
            // Waits at most 100 ms for input, then the inner loop dispatches everything queued.
            // This is how posted messages reach RecordingBarProc and ParentProc.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        return true;
    }

    HWND parent = nullptr;
    HWND bar = nullptr;
    std::vector<uint32_t> table;
};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + (i >> 9));
    return v;
}

TEST_F(Crc32JobTest, TheBarMovesByPiecesAndTheParentGetsTheChecksum) {
    struct Case {
        size_t length;
        std::vector<WPARAM> percents;  // after each piece of 102400 bytes
    };
    // Each piece of 102400 bytes moves the bar to the truncated percent done. For 250000 bytes,
    // 102400 gives 40 (40.96), 204800 gives 81 (81.92) and the end gives 100.
    const Case cases[] = {{250000, {40, 81, 100}}, {204800, {50, 100}}, {1, {100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        g_barPosts.clear();
        g_parentDone.clear();
        std::vector<uint8_t> data = Pattern(c.length);
        const uint32_t want = uint32_t(::crc32(0L, data.data(), uInt(data.size())));
        // With a live window the call returns the job's thread handle, and the thread's exit code
        // is the checksum.
        HANDLE thread = reinterpret_cast<HANDLE>(ComputeCrc32(table.data(), data.data(), data.size(), bar));
        ASSERT_NE(thread, nullptr);
        data.assign(data.size(), 0);  // the job works on its own copy
        ASSERT_TRUE(PumpUntilDone(1));
        // The done message comes from the job's thread, which may still be running when the
        // message arrives. Waiting for the thread makes its exit code final.
        ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, want);
        // The done message carries the thread handle in wParam and the checksum in lParam.
        EXPECT_EQ(g_parentDone[0], (Post{kMsgCrc32Done, WPARAM(thread), LPARAM(want)}));
        CloseHandle(thread);

        // Every run first resets the position to 0 and sets the range to 0..100, then posts one
        // position per piece.
        std::vector<Post> posts = {{PBM_SETPOS, 0, 0}, {PBM_SETRANGE32, 0, 100}};
        for (WPARAM p : c.percents) posts.push_back({PBM_SETPOS, p, 0});
        EXPECT_EQ(g_barPosts, posts);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
        // PBM_GETRANGE returns the high limit when wParam is FALSE and the low limit when it is
        // TRUE.
        EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
    }
}

TEST_F(Crc32JobTest, WithoutAWindowOrBytesNoJobStarts) {
    const char* digits = "123456789";
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(digits);
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    struct Case {
        const char* name;
        const uint8_t* bytes;
        size_t length;
        HWND window;
        uintptr_t want;
    };
    // Without a live window the checksum is computed on the calling thread and returned directly.
    // With no bytes or no length the result is 0 and no job starts, whatever the window.
    const Case cases[] = {
        {"no window", bytes, 9, nullptr, 0xCBF43926u},
        {"a window no longer there", bytes, 9, gone, 0xCBF43926u},
        {"no bytes, a window", nullptr, 9, bar, 0},
        {"no length, a window", bytes, 0, bar, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeCrc32(table.data(), c.bytes, c.length, c.window), c.want) << c.name;
    // A job started now is the only one the bar and the parent hear from.
    HANDLE thread = reinterpret_cast<HANDLE>(ComputeCrc32(table.data(), bytes, 9, bar));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(PumpUntilDone(1));
    WaitForSingleObject(thread, 20000);
    CloseHandle(thread);
    EXPECT_EQ(g_parentDone.size(), 1u);
    // Nine bytes make one piece, so the bar sees the reset, the range and one position of 100; the
    // four calls above posted nothing.
    EXPECT_EQ(g_barPosts.size(), 3u);
}

}  // namespace
