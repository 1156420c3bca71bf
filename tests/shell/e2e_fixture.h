// End-to-end fixture: the test game server (tools/tableserver, a Linux
// Python program) and the hall stand-in as real processes; the hall starts
// Mrlk.exe from the program folder. Helpers read the files the processes write.
#pragma once
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/fixtures/unix_program.h"

namespace e2e {

// Returns the running test executable's folder with its trailing backslash kept; a path holding no
// backslash gives an empty string, since npos + 1 wraps to 0.
inline std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

inline bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Binary mode keeps carriage returns, so the length matches the byte sizes that LogSizes records;
// a missing file gives an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ReadAll(const std::string& path) { return WithoutCarriageReturns(ReadBytes(path)); }

// Polls the file every 50 ms until the text shows up, and returns false once the ceiling has
// passed. The unsigned subtraction of tick counts stays correct when GetTickCount wraps.
inline bool WaitForText(const std::string& path, const std::string& text, DWORD ceilingMs = 30000) {
    DWORD start = GetTickCount();
    while (ReadAll(path).find(text) == std::string::npos) {
        if (GetTickCount() - start > ceilingMs) return false;
        Sleep(50);
    }
    return true;
}

// The line of text holding key, and the value after "key=" on it.
inline std::string FieldOf(const std::string& text, const std::string& tag, const std::string& key) {
    // The tag finds the line and the key is then searched only within that line. For example, text
    // "LISTEN host=a port=4711\n" with tag "LISTEN " and key "port" gives "4711". The value ends
    // at the next space or at the end of the line.
    size_t at = text.find(tag);
    if (at == std::string::npos) return "";
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t v = line.find(key + "=");
    if (v == std::string::npos) return "";
    v += key.size() + 1;
    return line.substr(v, line.find(' ', v) - v);
}

inline std::string UnixPath(const std::string& windowsPath) { return WineUnixPath(windowsPath); }

inline bool StartUnix(const std::string& commandLine) { return StartUnixProgram(nullptr, commandLine); }

// Sizes of the program's daily log files, to read what a run appends.
inline std::map<std::string, size_t> LogSizes(const std::string& folder) {
    std::map<std::string, size_t> sizes;
    WIN32_FIND_DATAA found;
    // Only nFileSizeLow is kept, so each size is the low 32 bits of the file's size, keyed by the
    // file's full path.
    HANDLE h = FindFirstFileA((folder + "Game*.log").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return sizes;
    do sizes[folder + found.cFileName] = found.nFileSizeLow;
    while (FindNextFileA(h, &found));
    FindClose(h);
    return sizes;
}

inline std::string Appended(const std::string& folder, const std::map<std::string, size_t>& before) {
    std::string text;
    for (const auto& file : LogSizes(folder)) {
        auto old = before.find(file.first);
        // the sizes count bytes, carriage returns among them
        std::string all = ReadBytes(file.first);
        // A log that is new since `before` is read whole. The min keeps a file that has shrunk
        // from giving an out-of-range start.
        size_t from = old == before.end() ? 0 : std::min(old->second, all.size());
        text += WithoutCarriageReturns(all.substr(from));
    }
    return text;
}

class E2eClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ::ProgramFolder();
        hallExe_ = ExeFolder() + "..\\tools\\hall\\HallStandIn.exe";
        if (!Exists(program_ + "Mrlk.exe") || !Exists(hallExe_))
            GTEST_SKIP() << "Mrlk.exe or HallStandIn.exe not built";
        // Walks up from the executable's folder to the first folder holding the test game server,
        // and stops at a drive root such as "C:\" (three characters). Searching from size() - 2
        // skips the trailing backslash, so each step drops one folder.
        for (std::string up = ExeFolder(); up.size() > 3;
             up = up.substr(0, up.find_last_of('\\', up.size() - 2) + 1))
            if (Exists(up + "tools\\tableserver\\tableserver.py")) {
                root_ = up;
                break;
            }
        // Python is looked for through the Z: drive, and the root must also map to a Unix path,
        // because the server is started as a Unix process.
        if (root_.empty() || UnixPath(root_).empty() || !Exists("Z:\\usr\\bin\\python3"))
            GTEST_SKIP() << "the test game server cannot be started from here";
        dir_ = FreshTempFolder(FolderPrefix());
        serverLog_ = dir_ + "server.log";
        hallLog_ = dir_ + "hall.log";
        pidFile_ = dir_ + "server.pid";
        // The scenario file is written here, before any server starts; the derived test supplies
        // its text.
        std::ofstream(dir_ + "scenario.json") << Scenario();
    }
    // The test game server's scenario (JSON) and the name of the test's folder.
    virtual std::string Scenario() = 0;
    virtual const char* FolderPrefix() = 0;
    // The hall gets 20 s to exit on its own before it is terminated with code 9. The server tree
    // is then killed by the pid that StartServer stored. Finally, no Unix process may still hold
    // this test's scenario file.
    void TearDown() override {
        if (hall_.hProcess) {
            if (WaitForSingleObject(hall_.hProcess, 20000) != WAIT_OBJECT_0)
                TerminateProcess(hall_.hProcess, 9);
            CloseHandle(hall_.hProcess);
            CloseHandle(hall_.hThread);
        }
        if (Exists(pidFile_)) KillUnixProcessTree(std::atoi(ReadAll(pidFile_).c_str()), "tableserver");
        if (!dir_.empty()) {
            EXPECT_TRUE(UnixProcessesHolding(UnixPath(dir_ + "scenario.json")).empty())
                << "a test game server of this test is still running";
        }
    }

    // The server on a free port; its port, or 0.
    int StartServer() {
        // The shell backgrounds the server under timeout (300 s, then a kill 10 s later) and
        // writes its pid for TearDown. Port 0 lets the server choose a port, which is then read
        // from its LISTEN line.
        std::string command =
            "/bin/sh -c \"cd '" + UnixPath(root_) +
            "' && exec /usr/bin/timeout -k 10 300 /usr/bin/python3 tools/tableserver/tableserver.py --ini '" +
            UnixPath(program_ + "Mrlk.ini") + "' --port 0 --log '" + UnixPath(serverLog_) + "' --scenario '" +
            UnixPath(dir_ + "scenario.json") + "' >/dev/null 2>&1 & echo $! >'" + UnixPath(pidFile_) + "'\"";
        if (!StartUnix(command) || !WaitForText(serverLog_, "LISTEN ")) return 0;
        return std::atoi(FieldOf(ReadAll(serverLog_), "LISTEN ", "port").c_str());
    }
    bool StartHall(int port) {
        std::string line = "\"" + hallExe_ + "\" --ini \"" + program_ + "Mrlk.ini\" --client \"" + program_ +
                           "Mrlk.exe\" --folder \"" + dir_ + "platform\" --server 127.0.0.1 --port " +
                           std::to_string(port) + " --title E2E --log \"" + hallLog_ + "\"";
        // CreateProcessA may write into its command-line argument, so the command line is passed
        // as a writable, zero-terminated copy.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        // The process and thread handles go into hall_, and TearDown closes them.
        return CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                              &hall_) != 0;
    }

    std::string program_, hallExe_, root_, dir_, serverLog_, hallLog_, pidFile_;
    PROCESS_INFORMATION hall_ = {};
};

}  // namespace e2e
