// Test-side game server on 127.0.0.1 with its own frame encoder and decoder
// (written from the wire layout; only the AES block transform is shared), and
// an owner thread that collects WM_NET_MESSAGE posts.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest {

using Bytes = std::vector<uint8_t>;

// The channel key of the tests.
extern const uint8_t kTestKey[16];

void PutU32(Bytes& v, uint32_t x);
uint32_t GetU32(const uint8_t* p);

// The game connection's encoding of a record (cipher stage around a plain
// compression stage around the plain form), written from the stage layout.
Bytes EncodeMessage(uint32_t id, const Bytes& data, const uint8_t* key = kTestKey);
// One frame; the CRC computed by zlib's crc32.
Bytes MakeFrame(uint32_t kind, uint32_t serial, int32_t msgId, int32_t index, bool last, uint32_t replyWanted,
                const Bytes& chunk, bool crc = true);
// Every frame of a message cut into chunks of chunkSize bytes.
std::vector<Bytes> MessageFrames(uint32_t kind, int32_t msgId, uint32_t id, const Bytes& data,
                                 size_t chunkSize, uint32_t* serial);
Bytes Join(const std::vector<Bytes>& frames);

struct Request {
    uint32_t id = 0;
    Bytes data;
    int32_t msgId = 0;
    uint32_t replyWanted = 0;
    int segments = 0;
    bool crcOk = false;
};

class LoopbackPeer {
public:
    explicit LoopbackPeer(int backlog = 4);
    ~LoopbackPeer();
    int Port() const { return port_; }
    SOCKET Listener() const { return listener_; }

    bool Accept(DWORD timeoutMs = 5000);
    bool ReadExact(uint8_t* out, size_t n, DWORD timeoutMs = 5000);
    bool ReadGreeting(Bytes* text);
    bool ReadRequest(Request* request, DWORD timeoutMs = 5000);
    bool Send(const Bytes& bytes);
    bool SendByteByByte(const Bytes& bytes);
    void CloseClient();
    // Closes with a reset instead of the orderly end.
    void ResetClient();

private:
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET client_ = INVALID_SOCKET;
    int port_ = 0;
    uint32_t serial_ = 0;
};

// A blocking socket connected to 127.0.0.1:port; INVALID_SOCKET when the connect fails.
SOCKET ConnectLoopback(int port);

struct Received {
    uint32_t id = 0;
    Bytes data;
    uint32_t connId = 0;
    uint32_t messageId = 0;
    uint32_t replyWanted = 0;
};

class OwnerThread {
public:
    OwnerThread();
    ~OwnerThread();
    DWORD Id() const { return id_; }
    // Waits until at least n messages arrived; false after timeoutMs.
    bool WaitCount(size_t n, DWORD timeoutMs = 20000);  // a bound for a loaded machine, not a wait
    // Waits until done(messages so far) holds; false after timeoutMs.
    bool WaitUntil(const std::function<bool(const std::vector<Received>&)>& done, DWORD timeoutMs = 20000);
    std::vector<Received> Messages();

private:
    void Run();
    std::thread thread_;
    DWORD id_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::vector<Received> messages_;
};

}  // namespace nettest
