// One end-to-end session for the client's fault tests: the test game server
// (tools/tableserver) with a scenario, the hall stand-in (tools/hall) that
// starts Mrlk.exe, and what each of them logged. Also another process on the
// desktop (tools/poster) for forged messages and an "end task".
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The ceiling of a wait for an event of the client, the hall or the server:
// well past the client's longest request time-out (30 s, entering) with its
// pauses, so that a loaded machine is waited for; a run that goes well never
// waits it out.
constexpr DWORD kE2eWaitMs = 120000;

struct E2eOptions {
    // The server's scenario (tools/tableserver/tablesrv/scenario.py), JSON.
    std::string scenario = "{}";
    // Further arguments of the hall stand-in ("--start none", ...).
    std::string hallArguments;
    // The client's timing variables (0: unset); see shell/framework/game_app.h.
    DWORD requestTimeoutMs = 0;
    // The requests whose time-out requestTimeoutMs replaces ("201001,201140");
    // empty: every one. A loaded machine may answer any request late, so a test
    // shortens only those whose replies it withholds.
    std::string shortenedRequests;
    DWORD failurePauseMs = 0;
    // The folder the client runs from (ending in a backslash); empty: the
    // process's copy of the program folder. The server and the hall read
    // their keys from that copy's Mrlk.ini either way.
    std::string clientFolder;
};

class E2eSession {
public:
    E2eSession();
    ~E2eSession();  // ends whatever still runs: client, hall, server
    E2eSession(const E2eSession&) = delete;
    E2eSession& operator=(const E2eSession&) = delete;

    // Empty when the programs and the server can be started here, else why not.
    static std::string Unavailable();
    // MessagePoster.exe was built beside the tests.
    static bool HasPoster();

    // Starts the server and the hall (which starts the client). False, with
    // *why, when either does not come up.
    bool Start(const E2eOptions& options, std::string* why);

    std::string ServerLog() const;
    std::string HallLog() const;
    // What the client programs wrote to the program folder's daily logs
    // since Start.
    std::string ClientLog() const;
    bool WaitServer(const std::string& text, DWORD ms = kE2eWaitMs) const;
    bool WaitHall(const std::string& text, DWORD ms = kE2eWaitMs) const;
    bool WaitClientLog(const std::string& text, DWORD ms = kE2eWaitMs) const;
    // Lines of the server log with this tag, in order.
    std::vector<std::string> ServerLines(const std::string& tag) const;
    // Waits until the server logged this many lines holding every one of texts.
    bool WaitServerLines(const std::vector<std::string>& texts, size_t count = 1,
                         DWORD ms = kE2eWaitMs) const;

    HWND HallWindow() const;
    HWND Frame() const;       // from the hall's GAMEWINDOW line; null before
    DWORD ClientPid() const;  // from the hall's LAUNCH line; 0 before
    // The client's visible top-level windows of a class (null: any).
    std::vector<HWND> ClientWindows(const char* windowClass = nullptr) const;
    // A countdown box of the client (dialog with text control 1010) whose
    // text contains text; null after ms.
    HWND WaitBox(const std::string& text, DWORD ms = kE2eWaitMs) const;
    static std::string BoxText(HWND box);
    // Presses a button of a box the way a user would.
    static void Press(HWND box, int button);

    // A window inside the frame by its control id (the first found); null when none.
    HWND FrameChild(int controlId) const;
    // The table pane (the frame's child with the pane template's controls);
    // null before the frame has it.
    HWND TablePane() const;
    // A window's text through WM_GETTEXT (marshalled between processes).
    static std::string WindowText(HWND window);
    // The mouse's moves from the corner of a window's client area to a point.
    static void Hover(HWND window, POINT at);
    // A left click at a point of a window's client area: the mouse's moves
    // (Hover), press and release messages.
    static void Click(HWND window, POINT at);
    // A dialog of the client holding a control of this id; null after ms.
    HWND WaitDialogWith(int controlId, DWORD ms = kE2eWaitMs) const;
    static std::string ControlText(HWND dialog, int controlId);
    // The texts of a list-view control of the client, row by row (read in
    // the client's memory: list-view messages are not marshalled).
    std::vector<std::vector<std::string>> ListRows(HWND list, int columns) const;

    // A control command for the hall stand-in (tools/hall/hall_control.h).
    bool HallControl(const std::string& command) const;
    // Runs MessagePoster with these commands and returns its log.
    static std::string Poster(const std::vector<std::string>& commands);

    // Waits for the hall to end (it ends when the client has ended).
    bool WaitEnd(DWORD ms = kE2eWaitMs);
    // The hall's CLIENT line reported this exit code.
    bool ClientExitedWith(unsigned code) const;

    // The folder the client runs from.
    const std::string& ProgramFolder() const { return client_; }

private:
    int StartServer(std::string* why);
    bool StartHall(int port, const E2eOptions& options);

    std::string program_, client_, hallExe_, root_, dir_, serverLog_, hallLog_, pidFile_;
    std::map<std::string, size_t> logsBefore_;
    PROCESS_INFORMATION hall_ = {};
};

// The value after "key=" on the first line holding tag ("" when none).
std::string FieldOf(const std::string& text, const std::string& tag, const std::string& key);
// Hex of bytes, as the poster and the server take it.
std::string HexOf(const void* bytes, size_t length);
std::string Decimal(unsigned long long value);
