/*
 * Test-side peer for the networking code. It builds messages in the wire layout the client
 * expects: a plain header, an inner header, an AES-128 cipher stage, then numbered frames with an
 * optional CRC. It reads requests back by undoing the same stages. LoopbackPeer listens on a
 * loopback port the system picks, accepts one client at a time, and reads or writes it with
 * timeouts. OwnerThread runs a message loop that takes the net messages posted to it, copies them
 * into a list under a mutex and frees them, so tests can wait on what arrived.
 */
#include "loopback_peer.h"

#include <zlib.h>

#include <chrono>
#include <cstring>

#include "net/aes_cipher.h"
#include "net/net_message_hand_over.h"
#include "net/wire_format.h"

namespace nettest {

const uint8_t kTestKey[16] = {0x4D, 0x72, 0x6C, 0x6B, 0x2D, 0x74, 0x65, 0x73,
                              0x74, 0x2D, 0x6B, 0x65, 0x79, 0x2D, 0x30, 0x31};

// Writes little-endian, lowest byte first, which is the order GetU32 reads back.
void PutU32(Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Builds three layers. First a 28-byte plain header with the id and data length, followed by the
// data. Then a 20-byte inner header holding the plain size twice. Last an outer 20-byte header
// with 0x100, the inner length l and the padded size s, followed by the cipher blocks.
Bytes EncodeMessage(uint32_t id, const Bytes& data, const uint8_t* key) {
    Bytes plain;
    PutU32(plain, 0);
    PutU32(plain, id);
    for (int i = 0; i < 4; ++i) PutU32(plain, 0);
    PutU32(plain, uint32_t(data.size()));
    plain.insert(plain.end(), data.begin(), data.end());
    Bytes inner;
    for (uint32_t w : {0u, uint32_t(plain.size()), 0u, 0u, uint32_t(plain.size())}) PutU32(inner, w);
    inner.insert(inner.end(), plain.begin(), plain.end());
    size_t l = inner.size();
    // There is always at least one byte of padding: l = 50 gives s = 64, and l = 48 gives s = 64
    // as well.
    size_t s = l - l % 16 + 16;
    Bytes padded = inner;
    padded.resize(s, 0);
    AesCipher aes;
    aes.SetKey(key, 128);
    Bytes out;
    for (uint32_t w : {0x100u, uint32_t(l), 0u, 0u, uint32_t(s)}) PutU32(out, w);
    // When l is a multiple of 16, the extra last block stays zero and is not enciphered, matching
    // AesCipher::EncryptEcb. For l = 48, blocks 0..2 are enciphered and block 3 is written as
    // zeros.
    size_t enciphered = l % 16 == 0 ? s - 16 : s;
    for (size_t at = 0; at < s; at += 16) {
        uint8_t block[16] = {0};
        if (at < enciphered) aes.EncryptBlock(padded.data() + at, block);
        out.insert(out.end(), block, block + 16);
    }
    return out;
}

Bytes MakeFrame(uint32_t kind, uint32_t serial, int32_t msgId, int32_t index, bool last, uint32_t replyWanted,
                const Bytes& chunk, bool crc) {
    Bytes f;
    // 15 words make a 60-byte header. The first word is the length after itself (56 + chunk),
    // followed by kind and serial. The CRC flag and CRC are words 3 and 4. The message id sits at
    // byte 28, the index at 32, the last flag at 36, the reply flag at 44 and the chunk length at
    // 56.
    const uint32_t words[15] = {56 + uint32_t(chunk.size()),
                                kind,
                                serial,
                                0,
                                0,
                                0,
                                0,
                                uint32_t(msgId),
                                uint32_t(index),
                                last ? 1u : 0u,
                                0,
                                replyWanted,
                                0,
                                0,
                                uint32_t(chunk.size())};
    for (uint32_t w : words) PutU32(f, w);
    f.insert(f.end(), chunk.begin(), chunk.end());
    if (crc) {
        // The CRC covers the whole frame while its flag and CRC words are still zero. ReadRequest
        // zeroes those same 8 bytes before it checks.
        uint32_t c = uint32_t(::crc32(0L, f.data(), uInt(f.size())));
        f[12] = 1;
        for (int i = 0; i < 4; ++i) f[16 + i] = uint8_t(c >> (8 * i));
    }
    return f;
}

std::vector<Bytes> MessageFrames(uint32_t kind, int32_t msgId, uint32_t id, const Bytes& data,
                                 size_t chunkSize, uint32_t* serial) {
    Bytes encoded = EncodeMessage(id, data);
    std::vector<Bytes> frames;
    int32_t index = 0;
    for (size_t at = 0; at < encoded.size(); at += chunkSize) {
        size_t n = std::min(chunkSize, encoded.size() - at);
        Bytes chunk(encoded.begin() + at, encoded.begin() + at + n);
        // Indexes start at 1, and serial is advanced through the pointer, so successive calls
        // continue one numbering. Only the frame that reaches the end is marked last.
        frames.push_back(MakeFrame(kind, ++*serial, msgId, ++index, at + n == encoded.size(), 0, chunk));
    }
    return frames;
}

Bytes Join(const std::vector<Bytes>& frames) {
    Bytes all;
    for (const Bytes& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

LoopbackPeer::LoopbackPeer(int backlog) {
    WSADATA data;
    // Paired with WSACleanup in the destructor.
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname then reads back which one it
    // chose.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, backlog);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackPeer::~LoopbackPeer() {
    CloseClient();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
}

SOCKET ConnectLoopback(int port) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(u_short(port));
    if (s != INVALID_SOCKET && ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return s;
    if (s != INVALID_SOCKET) closesocket(s);
    return INVALID_SOCKET;
}

bool LoopbackPeer::Accept(DWORD timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    // Splits milliseconds into seconds and microseconds; for example 2500 gives 2 s and 500000 µs.
    timeval wait = {long(timeoutMs / 1000), long(timeoutMs % 1000) * 1000};
    // Anything other than exactly one ready socket, whether a timeout or an error, means no
    // client.
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) return false;
    client_ = ::accept(listener_, nullptr, nullptr);
    if (client_ == INVALID_SOCKET) return false;
    BOOL noDelay = TRUE;
    // Turns off Nagle's algorithm so small writes, such as those SendByteByByte makes, leave at
    // once.
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), sizeof noDelay);
    return true;
}

bool LoopbackPeer::ReadExact(uint8_t* out, size_t n, DWORD timeoutMs) {
    DWORD timeout = timeoutMs;
    // On Windows, SO_RCVTIMEO takes milliseconds as a DWORD. A timed-out recv returns an error,
    // which ends the read.
    setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), sizeof timeout);
    size_t got = 0;
    while (got < n) {
        int r = ::recv(client_, reinterpret_cast<char*>(out + got), int(n - got), 0);
        // 0 means the client closed, and a negative value means an error or a timeout. Either way
        // the partial read is abandoned.
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

bool LoopbackPeer::ReadGreeting(Bytes* text) {
    uint8_t head[4];
    if (!ReadExact(head, 4)) return false;
    uint32_t n = GetU32(head);
    // Greeting lengths above 4096 are refused before anything is allocated.
    if (n > 4096) return false;
    text->assign(n, 0);
    return n == 0 || ReadExact(text->data(), n);
}

bool LoopbackPeer::ReadRequest(Request* request, DWORD timeoutMs) {
    Bytes encoded;
    request->segments = 0;
    request->crcOk = true;
    for (;;) {
        uint8_t head[60];
        if (!ReadExact(head, sizeof head, timeoutMs)) return false;
        uint32_t body = GetU32(head);
        // A body under 57 means an empty chunk, and one over 4056 means a chunk beyond 4000 bytes;
        // either ends the read.
        if (body < 57 || body > 4056) return false;
        Bytes frame(head, head + 60);
        frame.resize(body + 4);
        if (!ReadExact(frame.data() + 60, body + 4 - 60, timeoutMs)) return false;
        // A frame without the CRC flag marks the whole request as not verified, as a wrong CRC
        // does, but the read still goes on.
        if (GetU32(&frame[12])) {
            uint32_t stored = GetU32(&frame[16]);
            Bytes zeroed = frame;
            std::memset(&zeroed[12], 0, 8);
            if (uint32_t(::crc32(0L, zeroed.data(), uInt(zeroed.size()))) != stored) request->crcOk = false;
        } else {
            request->crcOk = false;
        }
        ++request->segments;
        // The message id and reply flag are taken from the last frame read.
        request->msgId = int32_t(GetU32(&frame[28]));
        request->replyWanted = GetU32(&frame[44]);
        encoded.insert(encoded.end(), frame.begin() + 60, frame.end());
        // The last flag at byte 36 ends the request. Chunks are joined in the order they arrive.
        if (GetU32(&frame[36])) break;
    }
    // Cipher stage, then the plain compression stage, then the plain form.
    if (encoded.size() < 20 || GetU32(&encoded[0]) != 0x100) return false;
    uint32_t l = GetU32(&encoded[4]);
    uint32_t s = GetU32(&encoded[16]);
    // s must be exactly the number of bytes after the 20-byte header, a whole number of blocks,
    // and no smaller than l.
    if (s != encoded.size() - 20 || s % 16 || l > s) return false;
    AesCipher aes;
    aes.SetKey(kTestKey, 128);
    Bytes inner(s);
    // Every block is deciphered, including a trailing zero block that was never enciphered. In
    // that case l is s - 16, so the resize below drops that block.
    for (size_t at = 0; at < s; at += 16) aes.DecryptBlock(&encoded[20 + at], &inner[at]);
    inner.resize(l);
    // The first 48 bytes are the inner header and the plain header, and the inner header's first
    // word must be 0.
    if (inner.size() < 20 + 28 || GetU32(&inner[0]) != 0) return false;
    const uint8_t* plain = &inner[20];
    request->id = GetU32(plain + 4);
    uint32_t n = GetU32(plain + 24);
    // The declared data length may not run past the bytes that were deciphered.
    if (n > inner.size() - 48) return false;
    request->data.assign(plain + 28, plain + 28 + n);
    return true;
}

bool LoopbackPeer::Send(const Bytes& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        int r = ::send(client_, reinterpret_cast<const char*>(bytes.data() + at), int(bytes.size() - at), 0);
        // send may write less than asked, so the loop continues from where it stopped.
        if (r <= 0) return false;
        at += size_t(r);
    }
    return true;
}

bool LoopbackPeer::SendByteByByte(const Bytes& bytes) {
    for (uint8_t b : bytes) {
        // Sending one byte per call, with Nagle off, lets the reader receive the stream in pieces
        // as small as one byte.
        if (::send(client_, reinterpret_cast<const char*>(&b), 1, 0) != 1) return false;
    }
    return true;
}

void LoopbackPeer::CloseClient() {
    if (client_ != INVALID_SOCKET) closesocket(client_);
    // The socket is reset to INVALID_SOCKET so a second call, or the destructor, does not close it
    // again.
    client_ = INVALID_SOCKET;
}

void LoopbackPeer::ResetClient() {
    if (client_ == INVALID_SOCKET) return;
    // Linger on with a zero timeout makes closesocket abort the connection with a reset instead of
    // closing it gracefully.
    linger abortive = {1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&abortive), sizeof abortive);
    CloseClient();
}

OwnerThread::OwnerThread() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> hold(lock_);
    // Waits until Run has published its thread id, so the destructor's WM_QUIT and the tests'
    // posts have a target.
    changed_.wait(hold, [this] { return ready_; });
}

OwnerThread::~OwnerThread() {
    // WM_QUIT ends the GetMessage loop, and join then waits for the drain that follows it.
    PostThreadMessageA(id_, WM_QUIT, 0, 0);
    thread_.join();
}

void OwnerThread::Run() {
    MSG msg;
    // Creates this thread's message queue before the id is published, so messages posted right
    // after construction are not lost.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    {
        std::lock_guard<std::mutex> hold(lock_);
        id_ = GetCurrentThreadId();
        ready_ = true;
    }
    changed_.notify_all();
    // GetMessage returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != WM_NET_MESSAGE) continue;
        MessageEnvelope* envelope = nullptr;
        MessageRecord* record = nullptr;
        // Only pairs registered by the sender are taken; any other WM_NET_MESSAGE values are
        // skipped.
        if (!TakeNetMessage(msg.wParam, msg.lParam, &envelope, &record)) continue;
        Received r;
        r.id = record->id;
        // The data is copied before FreeNetMessage releases the record.
        if (record->length > 0) r.data.assign(record->data, record->data + record->length);
        r.connId = envelope->connId;
        r.messageId = envelope->messageId;
        r.replyWanted = envelope->replyWanted;
        FreeNetMessage(envelope, record);
        {
            std::lock_guard<std::mutex> hold(lock_);
            messages_.push_back(r);
        }
        // Notifying after the lock is released wakes any WaitUntil caller to recheck its
        // condition.
        changed_.notify_all();
    }
    // Blocks still queued are the receiver's to free.
    while (PeekMessageA(&msg, nullptr, WM_NET_MESSAGE, WM_NET_MESSAGE, PM_REMOVE)) {
        MessageEnvelope* envelope = nullptr;
        MessageRecord* record = nullptr;
        // Values that were never registered are left alone.
        if (TakeNetMessage(msg.wParam, msg.lParam, &envelope, &record)) FreeNetMessage(envelope, record);
    }
}

bool OwnerThread::WaitCount(size_t n, DWORD timeoutMs) {
    return WaitUntil([n](const std::vector<Received>& got) { return got.size() >= n; }, timeoutMs);
}

bool OwnerThread::WaitUntil(const std::function<bool(const std::vector<Received>&)>& done, DWORD timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate runs under the lock. At the timeout, wait_for returns the predicate's last
    // result, so a condition met just then still counts.
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return done(messages_); });
}

std::vector<Received> OwnerThread::Messages() {
    std::lock_guard<std::mutex> hold(lock_);
    // Returns a copy so the caller can read it without holding the lock.
    return messages_;
}

}  // namespace nettest
