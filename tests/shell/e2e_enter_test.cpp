// End to end: the test game server and the hall stand-in as real processes;
// the hall starts Mrlk.exe, which connects, checks its version, makes the
// game window and enters the game. A notification after entering reaches the
// dispatcher (it forwards to the hall). Closing the window leaves the table,
// reports to the hall and ends the program.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/temp_folder.h"

namespace {

std::string ExeFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

bool WaitForText(const std::string& path, const std::string& text, DWORD ceilingMs = 30000)
{
    DWORD start = GetTickCount();
    while (ReadAll(path).find(text) == std::string::npos) {
        if (GetTickCount() - start > ceilingMs) return false;
        Sleep(50);
    }
    return true;
}

// The line of text holding key, and the value after "key=" on it.
std::string FieldOf(const std::string& text, const std::string& tag, const std::string& key)
{
    size_t at = text.find(tag);
    if (at == std::string::npos) return "";
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t v = line.find(key + "=");
    if (v == std::string::npos) return "";
    v += key.size() + 1;
    return line.substr(v, line.find(' ', v) - v);
}

// Wine's own path conversion (kernel32 exports it under Wine only).
std::string UnixPath(const std::string& windowsPath)
{
    using Convert = char*(CDECL*)(const WCHAR*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return "";
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = convert(wide.c_str());
    if (!unix) return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// A Unix program started through Wine (no handle to wait on).
bool StartUnix(const std::string& commandLine)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

// Sizes of the program's daily log files, to read what a run appends.
std::map<std::string, size_t> LogSizes(const std::string& folder)
{
    std::map<std::string, size_t> sizes;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "Game*.log").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return sizes;
    do sizes[folder + found.cFileName] = found.nFileSizeLow;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return sizes;
}

std::string Appended(const std::string& folder, const std::map<std::string, size_t>& before)
{
    std::string text;
    for (const auto& file : LogSizes(folder)) {
        auto old = before.find(file.first);
        // The sizes count the file's bytes, '\r' included: cut before dropping it.
        std::ifstream in(file.first, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string all = bytes.str();
        size_t from = old == before.end() ? 0 : std::min(old->second, all.size());
        all = all.substr(from);
        all.erase(std::remove(all.begin(), all.end(), '\r'), all.end());
        text += all;
    }
    return text;
}

class E2eEnterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = ExeFolder() + "..\\program\\";
        hallExe_ = ExeFolder() + "..\\tools\\hall\\HallStandIn.exe";
        if (!Exists(program_ + "Mrlk.exe") || !Exists(hallExe_)) GTEST_SKIP() << "Mrlk.exe or HallStandIn.exe not built";
        for (std::string up = ExeFolder(); up.size() > 3; up = up.substr(0, up.find_last_of('\\', up.size() - 2) + 1))
            if (Exists(up + "tools\\tableserver\\tableserver.py")) {
                root_ = up;
                break;
            }
        if (root_.empty() || UnixPath(root_).empty() || !Exists("Z:\\usr\\bin\\python3"))
            GTEST_SKIP() << "the test game server cannot be started from here";
        dir_ = FreshTempFolder("mrlk-e2e-enter-");
        serverLog_ = dir_ + "server.log";
        hallLog_ = dir_ + "hall.log";
        pidFile_ = dir_ + "server.pid";
        // After entering, the server sends a notification for the hall (211025 with 42).
        std::ofstream(dir_ + "scenario.json")
            << R"({"rules": [{"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}]}]})";
    }
    void TearDown() override
    {
        if (hall_.hProcess) {
            if (WaitForSingleObject(hall_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(hall_.hProcess, 9);
            CloseHandle(hall_.hProcess);
            CloseHandle(hall_.hThread);
        }
        if (Exists(pidFile_)) StartUnix("/bin/sh -c \"kill $(cat '" + UnixPath(pidFile_) + "')\"");
    }

    // The server on a free port; its port, or 0.
    int StartServer()
    {
        std::string command = "/bin/sh -c \"cd '" + UnixPath(root_) +
                              "' && exec /usr/bin/timeout 300 /usr/bin/python3 tools/tableserver/tableserver.py --ini '" +
                              UnixPath(program_ + "Mrlk.ini") + "' --port 0 --log '" + UnixPath(serverLog_) +
                              "' --scenario '" + UnixPath(dir_ + "scenario.json") + "' >/dev/null 2>&1 & echo $! >'" +
                              UnixPath(pidFile_) + "'\"";
        if (!StartUnix(command) || !WaitForText(serverLog_, "LISTEN ")) return 0;
        return std::atoi(FieldOf(ReadAll(serverLog_), "LISTEN ", "port").c_str());
    }
    bool StartHall(int port)
    {
        std::string line = "\"" + hallExe_ + "\" --ini \"" + program_ + "Mrlk.ini\" --client \"" + program_ +
                           "Mrlk.exe\" --folder \"" + dir_ + "platform\" --server 127.0.0.1 --port " +
                           std::to_string(port) + " --title E2E --log \"" + hallLog_ + "\"";
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &hall_) != 0;
    }

    std::string program_, hallExe_, root_, dir_, serverLog_, hallLog_, pidFile_;
    PROCESS_INFORMATION hall_ = {};
};

TEST_F(E2eEnterTest, HallStartsTheClientWhichEntersAndLeavesOnClose)
{
    int port = StartServer();
    ASSERT_GT(port, 0) << ReadAll(serverLog_);
    auto logsBefore = LogSizes(program_);
    ASSERT_TRUE(StartHall(port));

    ASSERT_TRUE(WaitForText(serverLog_, " id=200110 ")) << ReadAll(serverLog_) << ReadAll(hallLog_);
    ASSERT_TRUE(WaitForText(hallLog_, "FORWARD ")) << ReadAll(hallLog_);
    std::string hall = ReadAll(hallLog_);
    HWND frame = reinterpret_cast<HWND>(LONG_PTR(std::atoll(FieldOf(hall, "GAMEWINDOW ", "frame").c_str())));
    ASSERT_TRUE(IsWindow(frame)) << hall;
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "frame"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_EQ(FieldOf(hall, "FORWARD ", "value"), "42");
    char caption[64] = {};
    GetWindowTextA(frame, caption, sizeof caption);
    EXPECT_STREQ(caption, "E2E");
    EXPECT_TRUE(IsWindowVisible(frame));

    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(hall_.hProcess, 30000), WAIT_OBJECT_0) << "the client did not end";
    hall = ReadAll(hallLog_);
    std::string server = ReadAll(serverLog_);

    // The server saw the version check, the enter request, then the close sequence.
    std::vector<std::string> order = {" id=201001 ", " id=200110 ", " id=201130 ", " id=201120 "};
    size_t at = 0;
    for (const std::string& id : order) {
        size_t found = server.find("RECV", at);
        while (found != std::string::npos && server.substr(found, server.find('\n', found) - found).find(id) == std::string::npos)
            found = server.find("RECV", found + 4);
        ASSERT_NE(found, std::string::npos) << id << " missing or out of order:\n" << server;
        at = found + 4;
    }
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "code"), "2") << hall;
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"), FieldOf(hall, "GAMEWINDOW ", "frame"));
    EXPECT_NE(hall.find("CLIENT exit=0"), std::string::npos) << hall;

    // The panes took the game entry.
    std::string log = Appended(program_, logsBefore);
    EXPECT_NE(log.find("game entered"), std::string::npos) << log;
    for (const char* pane : {"CGameChatViewEx: game entered", "CMJGamePlayerView: game entered",
                             "CGameAdvertisingView: game entered"})
        EXPECT_NE(log.find(pane), std::string::npos) << pane << "\n" << log;
}

}  // namespace
