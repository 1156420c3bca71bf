// HallProbe: a minimal client for the hall stand-in's tests. It reads the
// hall's command line, tells the hall its frame window, takes the hall's
// records through the client's own handlers, asks for the sign text once the
// start data is accepted, and ends when the hall window vanishes (checked
// every second) or, in mode "exit", after sending the exit report. Events go
// to the file named by MRLK_PROBE_LOG.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/framework/deploy_settings.h"
#include "shell/framework/hall_messages.h"
#include "tools/hall/hall_control.h"

namespace {

// Stays null when MRLK_PROBE_LOG is unset or the file cannot be opened; Log then writes to stdout.
FILE* g_log = nullptr;
// Filled from the process command line in main before any window exists. The handlers read the
// user, table, chair and hall window from it.
HallCommandLine g_line;
TableRoster g_roster;
// The hall key from the INI given by MRLK_PROBE_INI. It is passed to both HandleHallCopyData and
// HandleHallSignAnswer.
uint8_t g_key[kDeployKeyBytes];
HWND g_frame = nullptr;
// Window created on the wait thread. Sign requests name it as the place for answers, so answers
// are dispatched on that thread.
HWND g_wait = nullptr;
// Points at a local object in main that outlives both message loops.
HallSignRequests* g_signs = nullptr;
std::string g_mode;
constexpr UINT_PTR kHallCheckTimer = 1;
constexpr UINT kHallCheckMs = 1000;

// Lines longer than 1023 characters are cut by vsnprintf. Each line is flushed, so the log is
// complete even if the probe is killed.
void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FILE* out = g_log ? g_log : stdout;
    std::fprintf(out, "%s\n", line);
    std::fflush(out);
}

class ProbeSink : public HallMessageSink {
public:
    // Posts instead of working here, so the start work runs from the frame's message loop after
    // HandleHallCopyData has returned and the sender's WM_COPYDATA has been answered.
    void OnHallStartAccepted() override { PostMessageA(g_frame, WM_HALL_START, 0, 0); }
    void OnLookerJoined(int slot, const PlayerRecord& r) override {
        Log("LOOKER slot=%d user=%d chair=%d", slot, int(r.userId), int(r.chair));
    }
    void OnOpponentLeft(const OpponentLeftNotice& n) override {
        // The seat name is looked up in the roster by the chair given in the notice.
        Log("LEFT user=%d chair=%d name=%s", int(n.userId), int(n.chair),
            g_roster.GetSeatName(n.chair).GetString());
    }
    void OnPlayerDetails(const PlayerRecord& r) override { Log("DETAILS user=%d", int(r.userId)); }
    void OnHallCode13(const uint8_t*, size_t length) override { Log("CODE13 len=%u", unsigned(length)); }
};
ProbeSink g_sink;

// Fills the report from the command-line fields and from the frame handle truncated to 32 bits.
// DestroyWindow leads to WM_DESTROY and PostQuitMessage, which ends main's loop.
void SendReportAndQuit() {
    HallExitInfo info;
    info.frameWindow = int32_t(reinterpret_cast<LONG_PTR>(g_frame));
    info.userId = g_line.myUserId;
    info.table = g_line.myTable;
    info.chair = g_line.myChair;
    info.lookerFlag = g_line.lookerFlag;
    info.gameId = g_line.gameId;
    Log("REPORT sent=%d", SendHallExitReport(g_line.HallWindow(), info) ? 1 : 0);
    DestroyWindow(g_frame);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA: {
            const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            bool taken = HandleHallCopyData(copy, g_key, g_line, &g_roster, &g_sink);
            Log("COPYDATA code=%d len=%u taken=%d", int(copy->dwData), unsigned(copy->cbData), taken ? 1 : 0);
            return taken;
        }
        case WM_HALL_START: {
            // me is null when the user's own id is not in the roster, and the name is then logged
            // as empty.
            const PlayerRecord* me = g_roster.FindPlayerRecord(g_line.myUserId);
            Log("START accepted=1 seats=%d lookers=%d me=%s level1=%s", int(g_roster.Table().seatCount),
                int(g_roster.Table().lookerCount), me ? g_roster.GetUserName(me->userId).GetString() : "",
                g_roster.GetLevelName(1).GetString());
            // The answer is addressed to g_wait and handled there by WaitProc, through the same
            // g_signs object.
            CString sign = g_signs->Request(g_line.HallWindow(), g_wait, g_line.myUserId);
            Log("SIGN text=%s", sign.GetString());
            Log("URL %s", BuildSignedUrl("http://127.0.0.1/page", true, g_line.myUserId, sign).GetString());
            if (g_mode == "exit") SendReportAndQuit();
            return 0;
        }
        case WM_TIMER:
            // Notices the hall window closing (vanish or the hall ending) within about one timer
            // period.
            if (wParam == kHallCheckTimer && !IsWindow(g_line.HallWindow())) {
                Log("HALLGONE");
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Only WM_COPYDATA is handled, as a sign answer; it returns 1 when HandleHallSignAnswer accepts
// it.
LRESULT CALLBACK WaitProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA)
        return HandleHallSignAnswer(reinterpret_cast<const COPYDATASTRUCT*>(lParam), g_key, g_signs) ? 1 : 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Creates the wait window on this thread so its messages are pumped here, apart from the frame's
// thread. ready is signalled whether or not creation succeeded.
DWORD WINAPI WaitThread(LPVOID ready) {
    g_wait =
        CreateWindowExA(0, "MrlkProbeWait", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetEvent(static_cast<HANDLE>(ready));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

}  // namespace

// Exit 3 means the command line was not a hall command line, 2 means no hall key, and 0 is a
// normal end.
int main() {
    if (const char* path = std::getenv(kProbeLogVariable)) g_log = std::fopen(path, "a");
    if (const char* mode = std::getenv("MRLK_PROBE_MODE")) g_mode = mode;
    const char* raw = GetCommandLineA();
    if (!ParseHallCommandLine(raw, &g_line)) {
        Log("NOTFROMHALL cmdline=%s", raw);
        return 3;
    }
    Log("ARGS fields=%d game=%d server=%s hall=%d user=%d table=%d chair=%d looker=%d restart=%d port=%d "
        "title=%s",
        g_line.fieldCount, g_line.gameId, g_line.serverAddress, g_line.hallWindow, g_line.myUserId,
        g_line.myTable, g_line.myChair, g_line.lookerFlag, g_line.restartFlag, g_line.port, g_line.title);
    const char* ini = std::getenv(kProbeIniVariable);
    if (!ini || !ReadDeployKey(ini, kDeployHallKey, g_key)) {
        Log("ERROR reason=no HallKey");
        return 2;
    }
    HallSignRequests signs;
    g_signs = &signs;

    WNDCLASSA wc = {};
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "MrlkProbeFrame";
    // The same WNDCLASSA is registered twice; only the procedure and class name change in between.
    RegisterClassA(&wc);
    wc.lpfnWndProc = WaitProc;
    wc.lpszClassName = "MrlkProbeWait";
    RegisterClassA(&wc);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD waitThreadId = 0;
    HANDLE waitThread = CreateThread(nullptr, 0, WaitThread, ready, 0, &waitThreadId);
    // Waits up to 5 s for the wait window and carries on even after a timeout.
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);

    g_frame = CreateWindowExA(0, "MrlkProbeFrame", "HallProbe", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                              nullptr, wc.hInstance, nullptr);
    // The timer starts before the hall is told about the frame, so a hall that is already gone is
    // still noticed.
    SetTimer(g_frame, kHallCheckTimer, kHallCheckMs, nullptr);
    bool sent = NotifyHallWindow(0, g_line.HallWindow(), g_frame, g_line.myTable);
    Log("GAMEWINDOW sent=%d frame=%d", sent ? 1 : 0, int(reinterpret_cast<LONG_PTR>(g_frame)));

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    // The wait thread has its own loop, so WM_QUIT is posted to its thread id. Its end is awaited
    // for up to 2 s.
    PostThreadMessageA(waitThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(waitThread, 2000);
    CloseHandle(waitThread);
    Log("END");
    if (g_log) std::fclose(g_log);
    return 0;
}
