// Client connection: one TCP socket, one worker thread with a hidden window
// that receives the socket notifications, one peer context, and an owner
// (window or thread) that receives every message as WM_NET_MESSAGE.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "net/byte_buffer.h"
#include "net/wire_format.h"

// Hidden window class of the worker threads.
constexpr const char kSocketWindowClass[] = "Pxn Socket Window";
// Socket notifications to the hidden window (WM_USER + 10001) and the ready
// ping to the worker thread (WM_USER + 10002).
constexpr UINT kMsgSocketNotify = WM_USER + 10001;
constexpr UINT kMsgReadyPing = WM_USER + 10002;

// Longest host text; the context key is "host:port".
constexpr size_t kMaxHostChars = 31;
// recv size per call.
constexpr int kRecvChunkSize = 4096;
// A blocked send waits this long for the socket to become writable.
constexpr DWORD kSendWaitMs = 1000;
// Ready ping: interval and number of failed posts before giving up.
constexpr DWORD kReadyPingIntervalMs = 100;
constexpr int kReadyPingTries = 50;
// A read event stops reading while this many received bytes wait to be cut;
// the rest stays in the socket for the next read event.
constexpr size_t kMaxReceiveBacklog = 64 * kMaxFrameBytes;
// Largest reassembly buffer of one message or reply (envelope and chunk list).
constexpr size_t kMaxReassemblyBytes = 2 * kMaxMessageBytes;
// Close waits for requests still running: polls and interval.
constexpr int kCloseRequestPolls = 30;
constexpr DWORD kCloseRequestPollMs = 100;

// Per-peer counters and reassembly state.
struct PeerContext {
    explicit PeerContext(int maxPayload);
    ~PeerContext();
    PeerContext(const PeerContext&) = delete;
    PeerContext& operator=(const PeerContext&) = delete;

    std::atomic<long> closing{0};
    HANDLE event = nullptr;  // manual reset: reply stored / first data arrived

    MessageRecord reply;         // last decoded reply
    int32_t replyMessageId = 0;  // message id the stored reply answers
    std::mutex replyRecordLock;

    FrameCutter receive;       // received, not yet cut bytes
    ByteBuffer messageBuffer;  // kind 1 reassembly
    int32_t messageId = 0;
    int32_t messageIndex = 0;

    std::recursive_mutex replyLock;  // over the next four fields
    ByteBuffer replyBuffer;          // kind 2 reassembly
    int32_t expectedId = 0;
    int32_t replyIndex = 0;
    int32_t armedId = 0;  // id the sender last armed a wait for

    std::atomic<long> messageCounter{0};
    std::atomic<long> segmentCounter{0};
};

class SocketConnection {
public:
    SocketConnection(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags,
                     int crcOption, int maxPayload);
    virtual ~SocketConnection();

    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    virtual BOOL Create(const char* host, int port, int connectTimeoutSec, HWND ownerWindow,
                        DWORD ownerThread, int waitFirstReception, const void* greeting, int greetingLength,
                        DWORD firstReceptionTimeoutMs, int unused);
    virtual void Close();
    virtual BOOL Attach(SOCKET socket, HWND ownerWindow, DWORD ownerThread, int waitFirstReception,
                        const void* greeting, int greetingLength, DWORD firstReceptionTimeoutMs,
                        const char* host, int port, int connectTimeoutSec);
    // Sends one message; with a reply wanted waits up to timeoutMs for it and
    // deep-copies it into *reply (the caller then owns its data block).
    virtual BOOL SendRequest(const MessageEnvelope* request, const MessageRecord* message,
                             MessageRecord* reply, int* timedOut, DWORD timeoutMs, uint32_t cipherFlags,
                             uint32_t compressFlags, int crcFlag, const char* host, int port);
    virtual SOCKET GetSocket();
    virtual LONG GetConnId();
    virtual void SetConnId(LONG id);
    // False once the server closed (FD_CLOSE), or when the socket reports no
    // connect time.
    virtual BOOL IsAlive();
    virtual int SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags);
    virtual BOOL Start(SOCKET socket, HWND ownerWindow, DWORD ownerThread, int waitFirstReception,
                       const void* greeting, int greetingLength, DWORD firstReceptionTimeoutMs,
                       const char* host, int port, int connectTimeoutSec, int skipConnect);
    virtual void MarkContextsClosing();
    virtual void FreeContexts();
    virtual PeerContext* NewContext(const char* host, int port);
    virtual PeerContext* FindContext(const char* host, int port);
    virtual PeerContext* FirstContext();
    virtual void SetContext(const char* host, int port, PeerContext* context);
    virtual SOCKET NewSocket();
    virtual BOOL Connect(const char* host, int port, int timeoutSec, int skipConnect);
    virtual BOOL Bind(const char* host, int port);
    virtual HWND CreateHiddenWindow();
    virtual BOOL WaitThreadReady(DWORD threadId);
    virtual DWORD ThreadMain();
    virtual BOOL VerifyFrame(const uint8_t* frame, size_t length);
    virtual BOOL OnSegment(const uint8_t* frame, size_t length, PeerContext* context);
    virtual BOOL OnMessage(const uint8_t* bytes, size_t length, PeerContext* context);
    virtual BOOL OnReply(const uint8_t* bytes, size_t length, PeerContext* context);
    virtual void OnError();
    virtual void OnClose();
    virtual BOOL OnRead();
    virtual void OnWrite();
    virtual BOOL SendMessage(ByteBuffer& chunkList, int replyWanted, int crcFlag, const char* host, int port);
    virtual BOOL SendFrame(const uint8_t* chunk, size_t chunkLength, const SegmentHeader& header, int crcFlag,
                           const char* host, int port);
    virtual BOOL SendRaw(const void* bytes, int length, const char* host, int port);
    virtual int Recv(char* buffer, int size);
    virtual int SendBytes(const char* buffer, int size);
    virtual int ReadAll(PeerContext* context);
    virtual int SendAll(ByteBuffer& buffer, const char* host, int port);
    virtual int GetRecvChunkSize();
    virtual int OnRawData(PeerContext* context, const uint8_t* bytes, int length);
    virtual void SetExpectedReply(int32_t messageId, PeerContext* context);
    virtual void GetExpectedReply(int32_t* messageId, int32_t* index, PeerContext* context);
    virtual BOOL AppendSegment(ByteBuffer& buffer, const uint8_t* chunk, size_t chunkLength,
                               const SegmentHeader& header);
    virtual BOOL WaitFirstReception(DWORD timeoutMs, const char* host, int port);
    virtual void SignalFirstReception(PeerContext* context);
    virtual size_t Split(ByteBuffer& input, ByteBuffer& output);
    virtual size_t Join(ByteBuffer& input, ByteBuffer& output);

    // Running total of received bytes and read events (for tests).
    long BytesReceived() const { return bytesReceived_; }

private:
    static DWORD WINAPI ThreadEntry(void* self);
    void PostEvent(uint32_t id);
    bool PostToOwner(MessageEnvelope* envelope, MessageRecord* record);
    PeerContext* ContextFor(const char* host, int port);
    // Sets the id a reply is awaited for and resets the context's event, in
    // one step under the reply lock.
    void ArmReply(int32_t messageId, PeerContext* context);
    // Any process may post the hidden window's message: a notification is
    // taken only for this connection's socket, and an end or an error only
    // when the socket itself shows one.
    void HandleSocketNotify(WPARAM wParam, LPARAM lParam);
    enum class PeerState { kOpen, kBytesWaiting, kEnded };
    // What a one-byte peek at the socket shows.
    PeerState PeekPeer();
    // Reads what waits, then passes the end on (as an error or a close) when
    // the socket shows it, once per connection. False when the socket is open.
    bool PassOnEndIfShown(bool asError);

    SOCKET socket_ = INVALID_SOCKET;
    std::atomic<LONG> connId_{0};
    const uint8_t* key_ = nullptr;
    int keyBits_ = 0;
    uint32_t cipherFlags_ = 0;
    uint32_t compressFlags_ = 0;
    int crcOption_ = 0;
    int maxPayload_ = kMaxPayload;
    int waitFirstReception_ = 0;
    HWND ownerWindow_ = nullptr;
    DWORD ownerThread_ = 0;
    HANDLE worker_ = nullptr;
    DWORD workerId_ = 0;
    HANDLE exitEvent_ = nullptr;
    HANDLE writableEvent_ = nullptr;
    HWND hiddenWindow_ = nullptr;
    HANDLE readyEvent_ = nullptr;
    HANDLE lostEvent_ = nullptr;  // manual reset: the server closed or the connection failed
    long bytesReceived_ = 0;
    long readEvents_ = 0;
    uint32_t readEnd_ = 0;  // worker only: the end a recv met (kNetEventClosed or kNetEventError)
    std::mutex contextLock_;
    std::map<std::string, PeerContext*> contexts_;
    std::atomic<long> runningRequests_{0};
    std::atomic<long> peerClosed_{0};
};

BOOL RegisterSocketWindowClass();
BOOL UnregisterSocketWindowClass();
// AF_INET address of host ("" gives INADDR_ANY; dotted, else a name look-up)
// and port. Hosts longer than kMaxHostChars are refused.
BOOL ResolveAddress(const char* host, int port, sockaddr_in* address);
// Seconds connected, -1 for no socket or no connection; 1 on systems older
// than the NT family.
int GetSocketConnectTime(SOCKET socket);
BOOL IsSocketAlive(SOCKET socket);
