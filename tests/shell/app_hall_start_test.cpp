// The program started by the hall stand-in with no game server listening:
// it reports to the hall (code 2, no window) after its pause and ends.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fixtures/program_folder.h"

namespace {

std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lets the system pick a free loopback port by binding with port 0 (the zeroed address), reads the
// chosen port back, then closes the socket, so the client is sent to a port where this test runs
// no server.
int UnusedLoopbackPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int len = sizeof at;
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &len);
    closesocket(s);
    return ntohs(at.sin_port);
}

TEST(AppHallStartTest, WithoutAServerTheClientReportsCodeTwoAndEnds) {
    std::string program = ProgramFolder();
    std::string hall = ExeFolder() + "..\\tools\\hall\\HallStandIn.exe";
    if (GetFileAttributesA((program + "Mrlk.exe").c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA(hall.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "Mrlk.exe or HallStandIn.exe not built";
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the folder name keeps concurrent runs from sharing one log.
    std::string folder = std::string(temp) + "mrlk-e2e-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string log = folder + "hall.log";
    std::string command = "\"" + hall + "\" --folder \"" + folder + "platform\" --ini \"" + program +
                          "Mrlk.ini\" --client \"" + program + "Mrlk.exe\" --port " +
                          std::to_string(UnusedLoopbackPort()) + " --log \"" + log + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The command goes in as a writable buffer because CreateProcessA may change the text it is
    // given.
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    DWORD start = GetTickCount();
    DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD elapsed = GetTickCount() - start;
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the hall stand-in did not end";
    std::string text = ReadAll(log);
    EXPECT_NE(text.find("EXITREPORT code=2 len=188 from=0"), std::string::npos) << text;
    EXPECT_NE(text.find("CLIENT exit="), std::string::npos) << text;
    // The elapsed time covers the whole run, and 2900 ms leaves 100 ms of timer slack below the 3
    // s pause.
    EXPECT_GE(elapsed, 2900u);  // the failure stays on screen 3 s before the report
}

}  // namespace
