/*
 * Starts the Python test table server as a Linux process from a Windows test and reads what it
 * logged. Start makes a fresh temp folder and writes a random 128-byte channel key as hex into its
 * INI, along with the scenario JSON. It then has /bin/sh record its pid and exec the script under
 * timeout, and polls the captured output for the LISTEN line that gives the port. ReadLog, WaitFor
 * and Recv reparse server.log from scratch on each call. Stop kills the process tree, checks that
 * nothing still holds the scenario and removes the folder; the destructor calls it again.
 */
#include "requester_test_server.h"

#include <gtest/gtest.h>

#include "tests/fixtures/unix_program.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Keeps folder names distinct within one process when two servers start in the same tick.
std::atomic<int> g_serial{0};
// Every file the server folder may hold. They are deleted before each start and again on Stop, so
// RemoveDirectoryA finds the folder empty.
const char* const kServerFiles[] = {"Mrlk.ini", "scenario.json", "server.log", "out.txt", "pid"};

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first word is the tag and later key=value words become fields, split at the first '='. Words
// without '=' are skipped, and parsing stops at a reason key. For example, "RECV id=201001 len=0
// reply=1" gives tag RECV with id, len and reply.
ServerLogLine ParseLine(const std::string& text) {
    ServerLogLine line;
    std::istringstream words(text);
    words >> line.tag;
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        std::string key = word.substr(0, eq);
        if (key == "reason") break;
        line.fields[key] = word.substr(eq + 1);
    }
    return line;
}

}  // namespace

// High nibble first, so 0x5a becomes "5a" and a body of n bytes gives 2n characters.
std::string HexOf(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// For example, 45 gives the bytes 2d 00 00 00.
std::string Le32(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(uint32_t(v) >> (8 * i))));
    return out;
}

std::string UnixPathOf(const std::string& windowsPath) {
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Looked up at run time from kernel32. The returned string is freed from the process heap once
    // copied.
    ToUnix convert = kernel ? (ToUnix)(void*)GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr;
    if (convert) {
        wchar_t wide[MAX_PATH * 2] = {};
        MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2);
        char* unixPath = convert(wide);
        if (unixPath) {
            std::string out = unixPath;
            HeapFree(GetProcessHeap(), 0, unixPath);
            return out;
        }
    }
    // Wine maps Z: to the root.
    std::string out = windowsPath;
    if (out.size() >= 2 && (out[0] == 'Z' || out[0] == 'z') && out[1] == ':') out = out.substr(2);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string FindTableServerScript() {
    const char* relative = "tools\\tableserver\\tableserver.py";
    char env[MAX_PATH] = {};
    // MRLK_SOURCE_DIR is tried first, with a separator added when missing. Then up to eight parent
    // folders of the test program are searched.
    if (GetEnvironmentVariableA("MRLK_SOURCE_DIR", env, sizeof env)) {
        std::string root = env;
        if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
        if (FileExists(root + relative)) return root + relative;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    for (int up = 0; up < 8; ++up) {
        size_t slash = folder.find_last_of('\\');
        if (slash == std::string::npos) break;
        folder.resize(slash);
        std::string candidate = folder + "\\" + relative;
        if (FileExists(candidate)) return candidate;
    }
    return std::string();
}

TestGameServer::TestGameServer() { std::memset(key_, 0, sizeof key_); }

TestGameServer::~TestGameServer() { Stop(); }

bool TestGameServer::Start(const std::string& scenarioJson, std::string* why) {
    std::string script = FindTableServerScript();
    if (script.empty()) {
        *why = "tools\\tableserver\\tableserver.py not found above the test program";
        return false;
    }
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char name[64];
    // Process id, tick count and serial together make a new folder for each start.
    std::snprintf(name, sizeof name, "mrlk-req-%lu-%lu-%d\\", GetCurrentProcessId(), GetTickCount(),
                  ++g_serial);
    folder_ = std::string(temp) + name;
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Nothing of an earlier run may be taken for this server's answers.
    for (const char* file : kServerFiles) DeleteFileA((folder_ + file).c_str());
    unixFolder_ = UnixPathOf(folder_);
    // Guarantees the trailing '/' that the quoted file names below are appended to.
    if (unixFolder_.empty() || unixFolder_.back() != '/') unixFolder_ += '/';

    std::random_device seed;
    std::mt19937 random(seed());
    for (uint8_t& b : key_) b = uint8_t(random());
    iniPath_ = folder_ + "Mrlk.ini";
    std::string hex = HexOf(key_, sizeof key_);
    WritePrivateProfileStringA("DEPLOY", "ChannelKey", hex.c_str(), iniPath_.c_str());
    // Null section, key and value flush the profile cache, so the key is on disk before the server
    // reads the INI.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniPath_.c_str());
    {
        std::ofstream out(folder_ + "scenario.json", std::ios::binary);
        out << scenarioJson;
    }

    // Paths in single quotes (the command line itself is in double quotes).
    auto quoted = [this](const char* name) { return "'" + unixFolder_ + name + "'"; };
    std::ostringstream shell;
    // $$ is the shell's pid, and exec keeps that pid for timeout, which kills the server after
    // kServerLifetimeSec. Port 0 lets the server choose its port and report it in the LISTEN line.
    shell << "echo $$ > " << quoted("pid") << "; exec /usr/bin/timeout -s KILL " << kServerLifetimeSec
          << " /usr/bin/python3 '" << UnixPathOf(script) << "' --ini " << quoted("Mrlk.ini")
          << " --port 0 --log " << quoted("server.log") << " --scenario " << quoted("scenario.json") << " > "
          << quoted("out.txt") << " 2>&1 < /dev/null";
    std::string command = "\"Z:\\bin\\sh\" -c \"" + shell.str() + "\"";
    if (!StartUnixProgram("Z:\\bin\\sh", command)) {
        *why = "cannot start /bin/sh";
        return false;
    }
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kServerStartWaitMs) {
        std::string out = ReadWhole(folder_ + "out.txt");
        size_t at = out.find("LISTEN host=127.0.0.1 port=");
        // Requires the newline after the LISTEN line, so a half-written port number is never
        // parsed.
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            port_ = std::atoi(out.c_str() + at + std::strlen("LISTEN host=127.0.0.1 port="));
            pid_ = std::atoi(ReadWhole(folder_ + "pid").c_str());
            return port_ > 0;
        }
        // Any "Error" or "error:" in the output ends the wait at once with the output as the
        // reason.
        if (out.find("Error") != std::string::npos || out.find("error:") != std::string::npos) {
            *why = "server failed: " + out;
            return false;
        }
        Sleep(20);
    }
    *why = "no LISTEN line: " + ReadWhole(folder_ + "out.txt");
    // Reads the pid so that Stop can kill a server that started but never listened.
    pid_ = std::atoi(ReadWhole(folder_ + "pid").c_str());
    Stop();
    return false;
}

void TestGameServer::Stop() {
    // Zeroing pid_ and clearing folder_ make a second Stop, such as the destructor's after
    // TearDown, do nothing.
    if (pid_ > 0) {
        KillUnixProcessTree(pid_, "tableserver");
        pid_ = 0;
    }
    if (!folder_.empty()) {
        EXPECT_TRUE(UnixProcessesHolding(unixFolder_ + "scenario.json").empty())
            << "a test game server of this test is still running";
        for (const char* file : kServerFiles) DeleteFileA((folder_ + file).c_str());
        RemoveDirectoryA(folder_.c_str());
        folder_.clear();
    }
}

std::vector<ServerLogLine> TestGameServer::ReadLog() const {
    std::vector<ServerLogLine> lines;
    std::istringstream text(ReadWhole(folder_ + "server.log"));
    std::string line;
    while (std::getline(text, line)) {
        // Drops a trailing carriage return and skips blank lines, so the parsed fields never carry
        // a stray '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(ParseLine(line));
    }
    return lines;
}

std::vector<ServerLogLine> TestGameServer::WaitFor(const char* tag, uint32_t id, size_t count,
                                                   DWORD ms) const {
    DWORD start = GetTickCount();
    std::vector<ServerLogLine> found;
    for (;;) {
        found.clear();
        for (const ServerLogLine& line : ReadLog()) {
            if (line.tag != tag) continue;
            // Id 0 matches lines of any id. Other ids must equal the line's id field as a decimal
            // string.
            if (id != 0 && line.Field("id") != std::to_string(id)) continue;
            found.push_back(line);
        }
        // Returns whatever matched once ms has passed, even fewer than count, so callers must
        // check the size.
        if (found.size() >= count || GetTickCount() - start >= ms) return found;
        Sleep(20);
    }
}

// Takes a single read of the log without waiting. An empty result only means nothing was logged
// yet.
std::vector<ServerLogLine> TestGameServer::Recv(uint32_t id) const {
    std::vector<ServerLogLine> found;
    for (const ServerLogLine& line : ReadLog())
        if (line.tag == "RECV" && line.Field("id") == std::to_string(id)) found.push_back(line);
    return found;
}
