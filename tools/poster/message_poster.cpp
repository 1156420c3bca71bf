// MessagePoster: another process on the desktop, for the client's tests. It
// posts and sends window messages with whatever values a test gives it, as
// any program may: forged pointers in wparam and lparam, WM_COPYDATA that
// claims a window, WM_CLOSE to every top-level window of a process (what a
// task manager's "end task" does).
//
//     MessagePoster [--log FILE] COMMAND...
//
// Each COMMAND is one argument; numbers are decimal or 0x hex (64 bits):
//     post HWND MSG WPARAM LPARAM        PostMessage
//     send HWND MSG WPARAM LPARAM        SendMessageTimeout (kSendTimeoutMs)
//     thread TID MSG WPARAM LPARAM       PostThreadMessage
//     copydata HWND FROM CODE HEX        SendMessageTimeout(WM_COPYDATA) with wparam FROM,
//                                        ("self": a window of this process) and the bytes HEX
//     closeall PID                       posts WM_CLOSE to every top-level window of PID
//     sleep MS
// One line per command goes to the log (else stdout):
//     POST ok=1 / SEND ok=1 result=N / THREAD ok=1 / COPYDATA ok=1 result=N / CLOSEALL windows=N
// The exit code is the number of commands that could not be read.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A receiver on a loaded machine may not run for seconds, and the client's UI
// thread may be inside a request for up to its time-out (30 s, entering):
// only a receiver that does not answer in this long fails a send.
constexpr UINT kSendTimeoutMs = 60000;

FILE* g_log = nullptr;
HWND g_self = nullptr;

void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FILE* out = g_log ? g_log : stdout;
    std::fprintf(out, "%s\n", line);
    std::fflush(out);
}

bool Number(const std::string& text, unsigned long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtoull(text.c_str(), &end, 0);
    return end && *end == 0;
}

HWND Self() {
    if (g_self) return g_self;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MrlkMessagePoster";
    RegisterClassA(&wc);
    g_self =
        CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    return g_self;
}

bool Hex(const std::string& text, std::vector<unsigned char>* out) {
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned long long v = 0;
        if (!Number("0x" + text.substr(i, 2), &v)) return false;
        out->push_back(static_cast<unsigned char>(v));
    }
    return true;
}

struct CloseAll {
    DWORD pid;
    int count;
};

BOOL CALLBACK CloseOne(HWND window, LPARAM parameter) {
    auto* job = reinterpret_cast<CloseAll*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == job->pid && PostMessageA(window, WM_CLOSE, 0, 0)) ++job->count;
    return TRUE;
}

bool Run(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) return false;
    unsigned long long a = 0, b = 0, c = 0, d = 0;
    if ((w[0] == "post" || w[0] == "send" || w[0] == "thread") && w.size() == 5 && Number(w[1], &a) &&
        Number(w[2], &b) && Number(w[3], &c) && Number(w[4], &d)) {
        WPARAM wp = WPARAM(c);
        LPARAM lp = LPARAM(d);
        if (w[0] == "post") {
            Log("POST ok=%d", PostMessageA(reinterpret_cast<HWND>(a), UINT(b), wp, lp) ? 1 : 0);
        } else if (w[0] == "thread") {
            Log("THREAD ok=%d", PostThreadMessageA(DWORD(a), UINT(b), wp, lp) ? 1 : 0);
        } else {
            DWORD_PTR result = 0;
            BOOL ok = SendMessageTimeoutA(reinterpret_cast<HWND>(a), UINT(b), wp, lp, SMTO_NORMAL,
                                          kSendTimeoutMs, &result);
            Log("SEND ok=%d result=%lld", ok ? 1 : 0, static_cast<long long>(result));
        }
        return true;
    }
    if (w[0] == "copydata" && w.size() == 5 && Number(w[1], &a) && Number(w[3], &c)) {
        HWND from = nullptr;
        if (w[2] == "self")
            from = Self();
        else if (Number(w[2], &b))
            from = reinterpret_cast<HWND>(b);
        else
            return false;
        std::vector<unsigned char> bytes;
        if (!Hex(w[4], &bytes)) return false;
        COPYDATASTRUCT copy;
        copy.dwData = ULONG_PTR(c);
        copy.cbData = DWORD(bytes.size());
        copy.lpData = bytes.empty() ? nullptr : bytes.data();
        DWORD_PTR result = 0;
        BOOL ok = SendMessageTimeoutA(reinterpret_cast<HWND>(a), WM_COPYDATA, WPARAM(from), LPARAM(&copy),
                                      SMTO_NORMAL, kSendTimeoutMs, &result);
        Log("COPYDATA ok=%d result=%lld", ok ? 1 : 0, static_cast<long long>(result));
        return true;
    }
    if (w[0] == "closeall" && w.size() == 2 && Number(w[1], &a)) {
        CloseAll job = {DWORD(a), 0};
        EnumWindows(&CloseOne, reinterpret_cast<LPARAM>(&job));
        Log("CLOSEALL windows=%d", job.count);
        return true;
    }
    if (w[0] == "sleep" && w.size() == 2 && Number(w[1], &a)) {
        Sleep(DWORD(a));
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int bad = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc) {
            g_log = std::fopen(argv[++i], "a");
            continue;
        }
        if (!Run(arg)) {
            Log("BAD %s", arg.c_str());
            ++bad;
        }
    }
    if (g_self) DestroyWindow(g_self);
    if (g_log) std::fclose(g_log);
    return bad;
}
