#include "tests/shell/e2e_session.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/fixtures/unix_program.h"
#include "tests/shell/e2e_fixture.h"
#include "tools/hall/hall_control.h"

using e2e::LogSizes;
using e2e::ReadAll;
using e2e::ReadBytes;
using e2e::WithoutCarriageReturns;

namespace {

// WaitBox treats a client dialog as the countdown box only when it has a child with this id whose
// text matches.
constexpr int kBoxTextId = 1010;  // the countdown box's text (dialog 143)
// The interval between checks in Poll, and between message pumps in Poster.
constexpr DWORD kPollMs = 50;
// The ceiling of one run of MessagePoster, whose commands each wait for their answer.
constexpr DWORD kPosterCeilingMs = 2 * kE2eWaitMs;

// Returns the running executable's folder with its trailing backslash, e.g. "C:\a\b\t.exe" gives
// "C:\a\b\"; the tools are found from it through "..\tools".
std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Checks done before the first sleep, so a condition that already holds returns at once; the
// unsigned tick difference stays correct across a GetTickCount wrap.
template <typename Done>
bool Poll(Done done, DWORD ms) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(kPollMs);
    }
    return true;
}

std::string UnixPath(const std::string& windowsPath) { return WineUnixPath(windowsPath); }

// A null windowClass matches windows of any class.
struct WindowQuery {
    DWORD pid;
    const char* windowClass;
    std::vector<HWND> found;
};

// Always returns TRUE so EnumWindows visits every top-level window; only visible windows of the
// queried pid are kept, and class names are compared on their first 63 characters.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != query->pid || !IsWindowVisible(window)) return TRUE;
    if (query->windowClass) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != query->windowClass) return TRUE;
    }
    query->found.push_back(window);
    return TRUE;
}

// Zero removes the variable, because a null value deletes it; any other value is written as
// decimal milliseconds.
void SetVariable(const char* name, DWORD ms) {
    SetEnvironmentVariableA(name, ms ? std::to_string(ms).c_str() : nullptr);
}

}  // namespace

// Takes the line that starts at the first occurrence of tag and returns the value after " key=",
// up to the next space or the end of the line; e.g. "READY hwnd=1234 x=1\n" with tag "READY " and
// key "hwnd" gives "1234". A missing tag or key gives "". The tags end in a space, so the key can
// come right after them.
std::string FieldOf(const std::string& text, const std::string& tag, const std::string& key) {
    size_t at = text.find(tag);
    if (at == std::string::npos) return "";
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t v = line.find(" " + key + "=");
    if (v == std::string::npos) return "";
    v += key.size() + 2;
    return line.substr(v, line.find(' ', v) - v);
}

// Two lowercase digits per byte, high nibble first: bytes 0x1f 0xa0 give "1fa0".
std::string HexOf(const void* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

std::string Decimal(unsigned long long value) { return std::to_string(value); }

// The client folder defaults to the program folder until Start is given another.
E2eSession::E2eSession() {
    program_ = ::ProgramFolder();
    client_ = program_;
    hallExe_ = ExeFolder() + "..\\tools\\hall\\HallStandIn.exe";
    // Walks up from the executable's folder, e.g. "C:\r\out\bin\" to "C:\r\out\" to "C:\r\", and
    // stops at a drive root such as "C:\" (three characters), leaving root_ empty if no folder has
    // the server script. Searching from size()-2 skips the trailing backslash.
    for (std::string up = ExeFolder(); up.size() > 3;
         up = up.substr(0, up.find_last_of('\\', up.size() - 2) + 1))
        if (Exists(up + "tools\\tableserver\\tableserver.py")) {
            root_ = up;
            break;
        }
}

E2eSession::~E2eSession() {
    // The client is terminated only if it is still running; a wait of zero just tests whether it
    // has ended.
    if (DWORD pid = ClientPid()) {
        if (HANDLE client = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            if (WaitForSingleObject(client, 0) == WAIT_TIMEOUT) TerminateProcess(client, 9);
            CloseHandle(client);
        }
    }
    if (hall_.hProcess) {
        // The hall gets five seconds to end by itself before it is terminated.
        if (WaitForSingleObject(hall_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(hall_.hProcess, 9);
        CloseHandle(hall_.hProcess);
        CloseHandle(hall_.hThread);
    }
    // The server's pid is read here: the folder goes before the kill runs.
    std::string pid = pidFile_.empty() ? "" : WithoutCarriageReturns(ReadBytes(pidFile_));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // Only an all-digit pid, with trailing newlines and spaces stripped, is passed on to the kill.
    if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
        KillUnixProcessTree(std::atoi(pid.c_str()), "tableserver");
    if (!dir_.empty()) {
        // Expects that no Unix process still holds this session's scenario file open by the time
        // the folder is removed.
        EXPECT_TRUE(UnixProcessesHolding(UnixPath(dir_ + "scenario.json")).empty())
            << "a test game server of this session is still running";
        RemoveFolderTree(dir_);
    }
}

bool E2eSession::HasPoster() { return Exists(ExeFolder() + "..\\tools\\poster\\MessagePoster.exe"); }

// Returns "" when a session can run, otherwise the reason it cannot. A throwaway session supplies
// the paths found by the constructor.
std::string E2eSession::Unavailable() {
    E2eSession probe;
    if (!Exists(probe.program_ + "Mrlk.exe") || !Exists(probe.hallExe_))
        return "Mrlk.exe or HallStandIn.exe not built";
    if (!HasPoster()) return "MessagePoster.exe not built";
    if (probe.root_.empty() || UnixPath(probe.root_).empty() || !Exists("Z:\\usr\\bin\\python3"))
        return "the test game server cannot be started from here";
    return "";
}

// Each session gets its own folder, so logs, the pid file and the scenario never mix between runs.
// The scenario is written before the server starts, because the server is given it on its command
// line.
bool E2eSession::Start(const E2eOptions& options, std::string* why) {
    dir_ = FreshTempFolder("mrlk-e2e-fault-");
    serverLog_ = dir_ + "server.log";
    hallLog_ = dir_ + "hall.log";
    pidFile_ = dir_ + "server.pid";
    std::ofstream(dir_ + "scenario.json") << options.scenario;
    if (!options.clientFolder.empty()) client_ = options.clientFolder;
    int port = StartServer(why);
    // A port of 0, from a failed start or an unreadable LISTEN line, ends the start.
    if (port <= 0) return false;
    // The client log sizes are recorded before the hall launches the client, so ClientLog returns
    // only what this run appends.
    logsBefore_ = LogSizes(client_);
    // The variables are set just around StartHall: the hall is created with a null environment and
    // so inherits them, and they are cleared right after so that later processes started from here
    // do not.
    SetVariable("MRLK_REQUEST_TIMEOUT_MS", options.requestTimeoutMs);
    SetEnvironmentVariableA("MRLK_REQUEST_TIMEOUT_IDS",
                            options.shortenedRequests.empty() ? nullptr : options.shortenedRequests.c_str());
    SetVariable("MRLK_FAILURE_PAUSE_MS", options.failurePauseMs);
    bool started = StartHall(port, options);
    SetVariable("MRLK_REQUEST_TIMEOUT_MS", 0);
    SetEnvironmentVariableA("MRLK_REQUEST_TIMEOUT_IDS", nullptr);
    SetVariable("MRLK_FAILURE_PAUSE_MS", 0);
    if (!started || !WaitHall("LAUNCH ok=1")) {
        if (why) *why = "the hall did not start the client:\n" + HallLog();
        return false;
    }
    return true;
}

// The shell changes to the repository root, runs the server in the background under timeout
// (stopped after 300 seconds, killed 10 seconds after that) and writes the background pid ($!)
// into the pid file that the destructor reads. With port 0 the server picks its own port, which is
// then read from its LISTEN line. Returns 0 on failure.
int E2eSession::StartServer(std::string* why) {
    std::string command =
        "/bin/sh -c \"cd '" + UnixPath(root_) +
        "' && exec /usr/bin/timeout -k 10 300 /usr/bin/python3 tools/tableserver/tableserver.py --ini '" +
        UnixPath(program_ + "Mrlk.ini") + "' --port 0 --log '" + UnixPath(serverLog_) + "' --scenario '" +
        UnixPath(dir_ + "scenario.json") + "' >/dev/null 2>&1 & echo $! >'" + UnixPath(pidFile_) + "'\"";
    if (!StartUnixProgram(nullptr, command) || !WaitServer("LISTEN ")) {
        if (why) *why = "the server did not start:\n" + ServerLog();
        return 0;
    }
    return std::atoi(FieldOf(ServerLog(), "LISTEN ", "port").c_str());
}

bool E2eSession::StartHall(int port, const E2eOptions& options) {
    std::string line = "\"" + hallExe_ + "\" --ini \"" + program_ + "Mrlk.ini\" --client \"" + client_ +
                       "Mrlk.exe\" --folder \"" + dir_ + "platform\" --server 127.0.0.1 --port " +
                       std::to_string(port) + " --title E2E --log \"" + hallLog_ + "\" " +
                       options.hallArguments;
    // The command line is copied into a writable buffer, since CreateProcessA may modify the
    // string it is given.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The handles in si are all null and no handles are inherited, so the hall starts without
    // standard handles.
    si.dwFlags = STARTF_USESTDHANDLES;
    return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &hall_) != 0;
}

std::string E2eSession::ServerLog() const { return ReadAll(serverLog_); }
std::string E2eSession::HallLog() const { return ReadAll(hallLog_); }

// For each client log file, returns only the bytes added since Start took its snapshot; a file
// that is new is read whole. E.g. a file of 100 bytes then and 160 now gives bytes 100 to 159. The
// min keeps a file that shrank from being read past its end.
std::string E2eSession::ClientLog() const {
    std::string text;
    for (const auto& file : LogSizes(client_)) {
        auto old = logsBefore_.find(file.first);
        // The sizes count the bytes of the file, '\r' included.
        std::string all = ReadBytes(file.first);
        size_t from = old == logsBefore_.end() ? 0 : std::min(old->second, all.size());
        text += WithoutCarriageReturns(all.substr(from));
    }
    return text;
}

bool E2eSession::WaitServer(const std::string& text, DWORD ms) const {
    return Poll([&] { return ServerLog().find(text) != std::string::npos; }, ms);
}

bool E2eSession::WaitHall(const std::string& text, DWORD ms) const {
    return Poll([&] { return HallLog().find(text) != std::string::npos; }, ms);
}

bool E2eSession::WaitClientLog(const std::string& text, DWORD ms) const {
    return Poll([&] { return ClientLog().find(text) != std::string::npos; }, ms);
}

// A line matches when it starts with tag followed by a space, so "PLAY" matches "PLAY x" but not
// "PLAYER x".
std::vector<std::string> E2eSession::ServerLines(const std::string& tag) const {
    std::vector<std::string> lines;
    std::istringstream in(ServerLog());
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, tag.size() + 1, tag + " ") == 0) lines.push_back(line);
    return lines;
}

// The hall writes its window handle as a decimal number in its READY line; a missing line gives a
// null handle.
HWND E2eSession::HallWindow() const {
    return reinterpret_cast<HWND>(LONG_PTR(std::atoll(FieldOf(HallLog(), "READY ", "hwnd").c_str())));
}

HWND E2eSession::Frame() const {
    return reinterpret_cast<HWND>(LONG_PTR(std::atoll(FieldOf(HallLog(), "GAMEWINDOW ", "frame").c_str())));
}

// 0 before Start has named the hall log, and 0 until the hall has written its LAUNCH line.
DWORD E2eSession::ClientPid() const {
    if (hallLog_.empty()) return 0;
    return DWORD(std::strtoul(FieldOf(HallLog(), "LAUNCH ", "pid").c_str(), nullptr, 10));
}

// Visible top-level windows of the client, optionally of one class; empty while the client pid is
// unknown.
std::vector<HWND> E2eSession::ClientWindows(const char* windowClass) const {
    WindowQuery query{ClientPid(), windowClass, {}};
    if (query.pid) EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::string E2eSession::BoxText(HWND box) {
    char text[1024] = {};
    GetDlgItemTextA(box, kBoxTextId, text, sizeof text);
    return text;
}

// "#32770" is the standard dialog class. Returns null if no matching box appears within ms.
HWND E2eSession::WaitBox(const std::string& text, DWORD ms) const {
    HWND box = nullptr;
    Poll(
        [&] {
            for (HWND window : ClientWindows("#32770"))
                if (GetDlgItem(window, kBoxTextId) && BoxText(window).find(text) != std::string::npos) {
                    box = window;
                    return true;
                }
            return false;
        },
        ms);
    return box;
}

void E2eSession::Press(HWND box, int button) {
    // Posted, so this does not wait for the box to act; lParam carries the button's handle, as the
    // notification from a real click does.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
}

// The command travels as WM_COPYDATA without a terminating zero. True only means the hall answered
// within kE2eWaitMs, not that it carried out the command.
bool E2eSession::HallControl(const std::string& command) const {
    HWND hall = HallWindow();
    if (!IsWindow(hall)) return false;
    COPYDATASTRUCT copy{kControlCode, DWORD(command.size()), const_cast<char*>(command.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(hall, WM_COPYDATA, 0, LPARAM(&copy), SMTO_NORMAL, kE2eWaitMs, &result) != 0;
}

// Each run has its own temp folder and log, and every command is quoted as one argument. Returns
// "" when the poster cannot be started, otherwise its log.
std::string E2eSession::Poster(const std::vector<std::string>& commands) {
    std::string dir = FreshTempFolder("mrlk-poster-");
    std::string log = dir + "poster.log";
    std::string line = "\"" + ExeFolder() + "..\\tools\\poster\\MessagePoster.exe\" --log \"" + log + "\"";
    for (const std::string& command : commands) line += " \"" + command + "\"";
    PROCESS_INFORMATION pi = {};
    if (!StartChildProcess(line, &pi)) return "";
    // Messages it sends to this thread's windows are delivered meanwhile. It
    // ends when each command has had its answer or its time-out; one that
    // runs on past the ceiling is ended, and its log says how far it came.
    DWORD start = GetTickCount();
    bool ended = false;
    while (!ended && GetTickCount() - start < kPosterCeilingMs) {
        // Waits at most kPollMs for the poster to end or for input to arrive, then dispatches
        // everything queued before checking again.
        ended = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, kPollMs, QS_ALLINPUT) == WAIT_OBJECT_0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    if (!ended) {
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string text = ReadAll(log);
    RemoveFolderTree(dir);
    return text;
}

// False if the hall was never started or is still running after ms.
bool E2eSession::WaitEnd(DWORD ms) {
    return hall_.hProcess && WaitForSingleObject(hall_.hProcess, ms) == WAIT_OBJECT_0;
}

bool E2eSession::ClientExitedWith(unsigned code) const {
    return HallLog().find("CLIENT exit=" + std::to_string(code)) != std::string::npos;
}

namespace {

struct ChildSearch {
    int id;
    HWND found;
};

// Returning FALSE stops the enumeration at the first control with the id; EnumChildWindows also
// visits grandchildren.
BOOL CALLBACK FindChildById(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<ChildSearch*>(parameter);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

// A control of the table pane's template (its hidden start button).
constexpr int kTablePaneControl = 1800;

}  // namespace

HWND E2eSession::FrameChild(int controlId) const {
    HWND frame = Frame();
    if (!IsWindow(frame)) return nullptr;
    ChildSearch search{controlId, nullptr};
    EnumChildWindows(frame, &FindChildById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The pane is found as the parent of one of its controls.
HWND E2eSession::TablePane() const {
    HWND control = FrameChild(kTablePaneControl);
    return control ? GetParent(control) : nullptr;
}

// The rich-edit control answers WM_GETTEXTLENGTH with 0 across processes,
// so the buffer is a generous one.
std::string E2eSession::WindowText(HWND window) {
    // If the call fails or times out, the buffer stays zeroed and the result is "".
    std::vector<char> buffer(65536, 0);
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_NORMAL, kE2eWaitMs, &got);
    return buffer.data();
}

void E2eSession::Hover(HWND window, POINT at) {
    // The mouse comes from the corner: a control enabled while the mouse
    // rested on it sees it enter.
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

// Posted in order: mouse move from the corner, move to the point, button down, button up. The
// point is in the window's client coordinates.
void E2eSession::Click(HWND window, POINT at) {
    LPARAM where = MAKELPARAM(at.x, at.y);
    Hover(window, at);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// Returns the first client dialog that has a control with the id, or null after ms.
HWND E2eSession::WaitDialogWith(int controlId, DWORD ms) const {
    HWND dialog = nullptr;
    Poll(
        [&] {
            for (HWND window : ClientWindows("#32770"))
                if (GetDlgItem(window, controlId)) {
                    dialog = window;
                    return true;
                }
            return false;
        },
        ms);
    return dialog;
}

std::string E2eSession::ControlText(HWND dialog, int controlId) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, controlId, text, sizeof text);
    return text;
}

// LVM_GETITEMTEXTA needs its LVITEMA and text buffer in the client's address space, so both are
// allocated there: the item first, then a 256-byte buffer. For each cell the item is written, the
// buffer zeroed, the message sent and the text read back, leaving the last byte zero. A failure at
// any step gives an empty cell. If the client cannot be opened, no rows are returned.
std::vector<std::vector<std::string>> E2eSession::ListRows(HWND list, int columns) const {
    constexpr size_t kCellBytes = 256;
    std::vector<std::vector<std::string>> rows;
    HANDLE client =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ClientPid());
    if (!client) return rows;
    auto* remote = static_cast<char*>(VirtualAllocEx(client, nullptr, sizeof(LVITEMA) + kCellBytes,
                                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD_PTR count = 0;
    if (remote && SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kE2eWaitMs, &count)) {
        for (int row = 0; row < int(count); ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < columns; ++column) {
                LVITEMA item = {};
                item.iSubItem = column;
                item.pszText = remote + sizeof(LVITEMA);
                item.cchTextMax = int(kCellBytes);
                char text[kCellBytes] = {};
                DWORD_PTR ignored = 0;
                if (!WriteProcessMemory(client, remote, &item, sizeof item, nullptr) ||
                    !WriteProcessMemory(client, item.pszText, text, sizeof text, nullptr) ||
                    !SendMessageTimeoutA(list, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(remote), SMTO_NORMAL,
                                         kE2eWaitMs, &ignored) ||
                    !ReadProcessMemory(client, item.pszText, text, sizeof text - 1, nullptr))
                    text[0] = 0;
                cells.push_back(text);
            }
            rows.push_back(cells);
        }
    }
    if (remote) VirtualFreeEx(client, remote, 0, MEM_RELEASE);
    CloseHandle(client);
    return rows;
}

// Counts server log lines that contain every one of texts and succeeds once there are at least
// count of them; an empty texts matches every line.
bool E2eSession::WaitServerLines(const std::vector<std::string>& texts, size_t count, DWORD ms) const {
    return Poll(
        [&] {
            size_t found = 0;
            std::istringstream in(ServerLog());
            for (std::string line; std::getline(in, line);) {
                bool all = true;
                for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
                if (all) ++found;
            }
            return found >= count;
        },
        ms);
}
