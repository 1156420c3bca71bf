// Starts the test game server (tools/tableserver, a Linux Python program) as
// a real process from a test running under Wine, and reads what it logged.
// The server runs under `timeout`, so it ends by itself even when a test dies.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr DWORD kServerStartWaitMs = 20000;
constexpr DWORD kServerLogWaitMs = 5000;
constexpr int kServerLifetimeSec = 300;

// One line of the server's log: its tag and key=value fields (body as hex).
struct ServerLogLine {
    std::string tag;
    std::map<std::string, std::string> fields;
    std::string Field(const char* key) const {
        auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    }
};

class TestGameServer {
public:
    TestGameServer();
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    // Writes the game INI with a fresh channel key and the scenario (JSON),
    // starts the server and waits for its LISTEN line. False with a reason.
    bool Start(const std::string& scenarioJson, std::string* why);
    void Stop();

    int Port() const { return port_; }
    // Windows path of the INI file holding [DEPLOY] ChannelKey.
    const std::string& IniPath() const { return iniPath_; }
    const uint8_t* ChannelKey() const { return key_; }

    std::vector<ServerLogLine> ReadLog() const;
    // Waits until the log holds count lines of the tag (with id when id != 0);
    // returns those found.
    std::vector<ServerLogLine> WaitFor(const char* tag, uint32_t id, size_t count,
                                       DWORD ms = kServerLogWaitMs) const;
    std::vector<ServerLogLine> Recv(uint32_t id) const;

private:
    std::string folder_;      // Windows form, ends with '\'
    std::string unixFolder_;  // Linux form, ends with '/'
    std::string iniPath_;
    int port_ = 0;
    int pid_ = 0;
    uint8_t key_[128];
};

// Lower-case hex of bytes, as the server logs bodies.
std::string HexOf(const uint8_t* bytes, size_t length);
// The four little-endian bytes of v, as a request body holds it.
std::string Le32(int32_t v);
// Linux path of a Windows path (Wine's own conversion).
std::string UnixPathOf(const std::string& windowsPath);
// The source tree's tools\tableserver\tableserver.py, found upward from the
// test program (or from MRLK_SOURCE_DIR); empty when absent.
std::string FindTableServerScript();
