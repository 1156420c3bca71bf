/*
 * Runs one framed TCP connection per object. Create or Attach leads to Start, which makes the
 * events, connects with a time-out, adds a peer context keyed "host:port", may send a
 * length-prefixed greeting and starts a worker thread. The worker owns a hidden window registered
 * with WSAAsyncSelect and turns read, write and close notifications into OnRead, OnWrite, OnClose
 * and OnError. Read bytes are cut into frames: message segments are reassembled and posted to the
 * owner window or thread, while reply segments are stored in the context and wake the SendRequest
 * that armed them. Close sets the exit event, joins the worker, marks contexts closing and waits
 * briefly for running requests before freeing handles and contexts.
 */
#include "net/socket_connection.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "net/net_log.h"
#include "net/net_message_hand_over.h"
#include "net/packet_codec.h"
#include "net/system_utils.h"

#ifndef SO_CONNECT_TIME
// The socket option that GetSocketConnectTime reads; defined here only when the headers do not
// define it.
#define SO_CONNECT_TIME 0x700C
#endif

namespace {

// Shared by every connection in the process; Start pre-increments it, so the first started
// connection gets 1, and Close resets a connection's id to 0.
std::atomic<LONG> g_connectionIds{0};

bool ContextKey(const char* host, int port, std::string* key)
{
    const char* h = host ? host : "";
    size_t n = strnlen(h, kMaxHostChars + 1);
    if (n > kMaxHostChars) return false;
    char text[kMaxHostChars + 16];
    std::snprintf(text, sizeof text, "%.*s:%d", int(n), h, port);
    *key = text;
    return true;
}

// Counts a request inside SendRequest for as long as it runs.
class RunningRequest {
public:
    // The count rises on construction and falls on destruction, so each return path of SendRequest
    // gives it back; Close polls this counter before freeing events and contexts.
    explicit RunningRequest(std::atomic<long>& counter) : counter_(counter) { ++counter_; }
    ~RunningRequest() { --counter_; }

private:
    std::atomic<long>& counter_;
};

// The hidden windows have no parent, so they are top-level windows of the
// program, and an "end task" from outside sends WM_CLOSE to each of them.
// Closing one would end the socket's notifications while the client is still
// saying goodbye (the 201130 reply unseen, no 201120): only its own thread
// destroys it.
LRESULT CALLBACK SocketWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Nulls the handle after closing it, so a second call on the same member does nothing.
void CloseHandleOnce(HANDLE& h)
{
    if (h) CloseHandle(h);
    h = nullptr;
}

}  // namespace

// The event is manual reset and starts unset; SignalFirstReception and OnReply set it. NewContext
// deletes a context whose event could not be made.
PeerContext::PeerContext(int maxPayload) : receive(maxPayload)
{
    event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// Frees a reply record that OnReply stored and no SendRequest took.
PeerContext::~PeerContext()
{
    MessageRecord::FreeData(&reply);
    if (event) CloseHandle(event);
}

// A maxPayload outside 1..kMaxPayload, such as 0 or -1, becomes kMaxPayload; it bounds frame
// checks, the receive buffer, chunking and decoding.
SocketConnection::SocketConnection(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                                   uint32_t compressFlags, int crcOption, int maxPayload)
    : key_(key),
      keyBits_(keyBits),
      cipherFlags_(cipherFlags),
      compressFlags_(compressFlags),
      crcOption_(crcOption),
      maxPayload_(maxPayload >= 1 && maxPayload <= kMaxPayload ? maxPayload : kMaxPayload)
{
}

SocketConnection::~SocketConnection()
{
    // The owner closes first; a connection still running is closed here so
    // that its worker never outlives the object.
    if (worker_ || socket_ != INVALID_SOCKET) Close();
    // Deletes the contexts still in the map; after any Close the map is already empty.
    FreeContexts();
}

// Makes a fresh IPv4 TCP socket and starts with a real connect to host:port; the last parameter is
// not used.
BOOL SocketConnection::Create(const char* host, int port, int connectTimeoutSec, HWND ownerWindow,
                              DWORD ownerThread, int waitFirstReception, const void* greeting,
                              int greetingLength, DWORD firstReceptionTimeoutMs, int)
{
    SOCKET s = NewSocket();
    if (s == INVALID_SOCKET) return FALSE;
    return Start(s, ownerWindow, ownerThread, waitFirstReception, greeting, greetingLength,
                 firstReceptionTimeoutMs, host, port, connectTimeoutSec, 0);
}

// Takes a socket that is already connected: Start skips the connect, and host and port only name
// the peer context and go to the greeting send.
BOOL SocketConnection::Attach(SOCKET socket, HWND ownerWindow, DWORD ownerThread, int waitFirstReception,
                              const void* greeting, int greetingLength, DWORD firstReceptionTimeoutMs,
                              const char* host, int port, int connectTimeoutSec)
{
    return Start(socket, ownerWindow, ownerThread, waitFirstReception, greeting, greetingLength,
                 firstReceptionTimeoutMs, host, port, connectTimeoutSec, 1);
}

SOCKET SocketConnection::NewSocket() { return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

SOCKET SocketConnection::GetSocket() { return socket_; }
LONG SocketConnection::GetConnId() { return connId_.load(); }
void SocketConnection::SetConnId(LONG id) { connId_.store(id); }

// FALSE once a close has been passed on; otherwise asks the OS how long the socket has been
// connected, which fails for an unconnected or closed socket.
BOOL SocketConnection::IsAlive()
{
    if (peerClosed_.load()) return FALSE;
    return IsSocketAlive(socket_);
}

// Changes the key and flags used by later decoding and by SendRequest calls whose flags are zero;
// the CRC option and payload limit stay. Always returns 1.
int SocketConnection::SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
    return 1;
}

// Each failing step calls Close, which undoes every earlier step, and returns FALSE. The greeting
// goes out before the worker registers WSAAsyncSelect, so for a socket connected here it is sent
// in the blocking mode Connect restored.
BOOL SocketConnection::Start(SOCKET socket, HWND ownerWindow, DWORD ownerThread, int waitFirstReception,
                             const void* greeting, int greetingLength, DWORD firstReceptionTimeoutMs,
                             const char* host, int port, int connectTimeoutSec, int skipConnect)
{
    // Restarting a running object ends the old connection first, so its worker and handles are not
    // lost.
    if (worker_ || socket_ != INVALID_SOCKET) Close();
    ownerWindow_ = ownerWindow;
    ownerThread_ = ownerThread;
    waitFirstReception_ = waitFirstReception;
    peerClosed_ = 0;
    exitEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Auto reset, so each FD_WRITE releases one waiting send; the other three stay set until
    // reset.
    writableEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    readyEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    lostEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Stored before the check, so the Close below also closes the socket when only event creation
    // failed.
    socket_ = socket;
    if (!exitEvent_ || !writableEvent_ || !readyEvent_ || !lostEvent_ || socket == INVALID_SOCKET) {
        Close();
        return FALSE;
    }
    connId_.store(++g_connectionIds);

    if (!Connect(host, port, connectTimeoutSec, skipConnect) || !NewContext(host, port)) {
        Close();
        return FALSE;
    }
    // With waitFirstReception set no greeting is sent; the peer speaks first.
    if (!waitFirstReception && !SendRaw(greeting, greetingLength, host, port)) {
        Close();
        return FALSE;
    }
    worker_ = CreateThread(nullptr, 0, ThreadEntry, this, 0, &workerId_);
    // The ping is answered from the worker's message loop, which starts only after the window is
    // made and the socket registered.
    if (!worker_ || !WaitThreadReady(workerId_)) {
        Close();
        return FALSE;
    }
    // WaitFirstReception's result is returned as is; a FALSE here leaves the worker and socket
    // running.
    if (waitFirstReception) return WaitFirstReception(firstReceptionTimeoutMs, host, port);
    return TRUE;
}

// Returns TRUE at once for an attached socket. Otherwise connects in non-blocking mode and waits
// in select for at most timeoutSec seconds; success needs the socket writable, outside the failure
// set and with SO_ERROR 0.
BOOL SocketConnection::Connect(const char* host, int port, int timeoutSec, int skipConnect)
{
    if (skipConnect) return TRUE;
    sockaddr_in address;
    if (!ResolveAddress(host, port, &address)) return FALSE;
    // Non-blocking connect, so that the whole attempt keeps to the time-out.
    u_long nonBlocking = 1;
    if (ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return FALSE;
    bool ok = false;
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ok = true;
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket_, &writable);
        FD_SET(socket_, &failed);
        timeval wait;
        // Zero or a negative time-out makes select poll once, so only a connect that completes at
        // once succeeds.
        wait.tv_sec = timeoutSec > 0 ? timeoutSec : 0;
        wait.tv_usec = 0;
        int n = select(0, nullptr, &writable, &failed, &wait);
        // Winsock reports a failed non-blocking connect in the except set, given to select as
        // failed.
        if (n > 0 && FD_ISSET(socket_, &writable) && !FD_ISSET(socket_, &failed)) {
            int error = 0;
            int length = sizeof error;
            ok = getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
                 error == 0;
        }
    }
    u_long blocking = 0;
    // Blocking mode is restored only on success; a socket that failed is closed by Start.
    if (ok && ioctlsocket(socket_, FIONBIO, &blocking) != 0) ok = false;
    return ok ? TRUE : FALSE;
}

// An empty host binds to INADDR_ANY, as ResolveAddress gives that for an empty name.
BOOL SocketConnection::Bind(const char* host, int port)
{
    sockaddr_in address;
    if (!ResolveAddress(host, port, &address)) return FALSE;
    return ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The key is checked before allocating, and a context without an event is deleted, so this never
// stores one. A context already stored under the same key is deleted and replaced.
PeerContext* SocketConnection::NewContext(const char* host, int port)
{
    std::string key;
    if (!ContextKey(host, port, &key)) return nullptr;
    PeerContext* context = new (std::nothrow) PeerContext(maxPayload_);
    if (!context) return nullptr;
    if (!context->event) {
        delete context;
        return nullptr;
    }
    SetContext(host, port, context);
    return context;
}

// Takes ownership: the context is deleted when the key is refused, and an earlier context under
// the same key is deleted before the new one takes its place.
void SocketConnection::SetContext(const char* host, int port, PeerContext* context)
{
    std::string key;
    if (!ContextKey(host, port, &key)) {
        delete context;
        return;
    }
    std::lock_guard<std::mutex> hold(contextLock_);
    auto it = contexts_.find(key);
    if (it != contexts_.end()) {
        delete it->second;
        it->second = context;
    } else {
        contexts_[key] = context;
    }
}

// The pointer is returned after the lock is dropped; the map keeps owning it.
PeerContext* SocketConnection::FindContext(const char* host, int port)
{
    std::string key;
    if (!ContextKey(host, port, &key)) return nullptr;
    std::lock_guard<std::mutex> hold(contextLock_);
    auto it = contexts_.find(key);
    return it == contexts_.end() ? nullptr : it->second;
}

// std::map keeps keys sorted, so this is the context with the smallest "host:port" key, or null
// when there is none.
PeerContext* SocketConnection::FirstContext()
{
    std::lock_guard<std::mutex> hold(contextLock_);
    return contexts_.empty() ? nullptr : contexts_.begin()->second;
}

// OnRead asks for ("", 0), key ":0", which falls back to the first context unless one was made for
// an empty host and port 0.
PeerContext* SocketConnection::ContextFor(const char* host, int port)
{
    PeerContext* context = FindContext(host, port);
    return context ? context : FirstContext();
}

// A count, not a flag: SendRequest and SendMessage refuse any context whose count is above zero.
void SocketConnection::MarkContextsClosing()
{
    std::lock_guard<std::mutex> hold(contextLock_);
    for (auto& entry : contexts_) ++entry.second->closing;
}

// Swaps the map out under the lock and deletes outside it, so no lookup waits on the deletes.
void SocketConnection::FreeContexts()
{
    std::map<std::string, PeerContext*> gone;
    {
        std::lock_guard<std::mutex> hold(contextLock_);
        gone.swap(contexts_);
    }
    for (auto& entry : gone) delete entry.second;
}

// Each step checks or resets its member, so Close can run more than once. The exit event is set
// first, which ends the worker's loop and wakes every SendRequest and SendAll waiting on it. When
// Close runs on the worker itself it does not wait, as the thread could not end while waiting on
// itself.
void SocketConnection::Close()
{
    if (exitEvent_) SetEvent(exitEvent_);
    if (worker_) {
        // The worker ends on the exit event; nothing it uses is freed before.
        if (GetCurrentThreadId() != workerId_) WaitForSingleObject(worker_, INFINITE);
        CloseHandle(worker_);
        worker_ = nullptr;
        workerId_ = 0;
    }
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
    connId_.store(0);
    bytesReceived_ = 0;
    readEvents_ = 0;
    readEnd_ = 0;
    // Refuse new sends and take the contexts out of reach before counting the
    // requests still inside: a request that starts later finds none.
    MarkContextsClosing();
    std::map<std::string, PeerContext*> gone;
    {
        std::lock_guard<std::mutex> hold(contextLock_);
        gone.swap(contexts_);
    }
    // Waits at most kCloseRequestPolls times kCloseRequestPollMs for SendRequest calls to leave.
    for (int i = 0; i < kCloseRequestPolls && runningRequests_.load() > 0; ++i) Sleep(kCloseRequestPollMs);
    if (runningRequests_.load() > 0) {
        // A request still holds the events and its context: leave them to it
        // rather than close a handle it may be waiting on.
        exitEvent_ = writableEvent_ = readyEvent_ = lostEvent_ = nullptr;
        // The contexts in gone are not deleted on this path either, as the leaving requests may
        // still read them.
        return;
    }
    for (auto& entry : gone) delete entry.second;
    CloseHandleOnce(writableEvent_);
    CloseHandleOnce(exitEvent_);
    CloseHandleOnce(readyEvent_);
    CloseHandleOnce(lostEvent_);
}

// Posts kMsgReadyPing until the worker has a message queue: each round first waits
// kReadyPingIntervalMs on the exit event, and FALSE follows an exit, a worker that ended or
// kReadyPingTries failed posts. Once a ping is posted, any wait outcome except the worker's end
// returns TRUE.
BOOL SocketConnection::WaitThreadReady(DWORD threadId)
{
    int failedPosts = 0;
    for (;;) {
        if (WaitForSingleObject(exitEvent_, kReadyPingIntervalMs) == WAIT_OBJECT_0) return FALSE;
        if (WaitForSingleObject(worker_, 0) == WAIT_OBJECT_0) return FALSE;
        if (PostThreadMessageA(threadId, kMsgReadyPing, 0, 0)) {
            HANDLE waits[2] = {readyEvent_, worker_};
            return WaitForMultipleObjects(2, waits, FALSE, kReadyPingIntervalMs) != WAIT_OBJECT_0 + 1;
        }
        if (++failedPosts >= kReadyPingTries) return FALSE;
    }
}

// Static entry point for CreateThread; the object comes through the thread parameter.
DWORD WINAPI SocketConnection::ThreadEntry(void* self)
{
    return static_cast<SocketConnection*>(self)->ThreadMain();
}

// Needs RegisterSocketWindowClass to have run. A zero-size popup without parent belongs to the
// calling thread, so its messages reach only that thread's loop.
HWND SocketConnection::CreateHiddenWindow()
{
    return CreateWindowExA(0, kSocketWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Sets up the window and WSAAsyncSelect on this thread, so notifications are posted here.
// WSAAsyncSelect also puts the socket in non-blocking mode, which PeekPeer and SendAll rely on.
// Each wake drains every queued message; the loop stops on the exit event, WM_QUIT or a failed
// wait.
DWORD SocketConnection::ThreadMain()
{
    MSG msg;
    HWND window = CreateHiddenWindow();
    if (!window) return 1;
    if (WSAAsyncSelect(socket_, window, kMsgSocketNotify, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        DestroyWindow(window);
        return 1;
    }
    hiddenWindow_ = window;
    // An end that came before the registration is notified by nobody.
    PassOnEndIfShown(false);
    bool running = true;
    while (running) {
        // Wakes on the exit event or any new input to this thread.
        DWORD wake = MsgWaitForMultipleObjects(1, &exitEvent_, FALSE, INFINITE, QS_ALLINPUT);
        if (wake == WAIT_OBJECT_0 || wake == WAIT_FAILED) break;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                running = false;
                break;
            }
            // A thread message, with no window, from WaitThreadReady.
            if (msg.message == kMsgReadyPing && msg.hwnd == nullptr) {
                SetEvent(readyEvent_);
            } else if (msg.message == kMsgSocketNotify && msg.hwnd == window) {
                HandleSocketNotify(msg.wParam, msg.lParam);
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // Checked after each message, so Close ends the loop without waiting for the queue to
            // empty.
            if (WaitForSingleObject(exitEvent_, 0) == WAIT_OBJECT_0) {
                running = false;
                break;
            }
        }
    }
    // Anybody may post WM_QUIT to this thread or its window: a loop that ends
    // without Close takes no notification of the socket any more, so the
    // connection ends here as a server's close ends it.
    if (WaitForSingleObject(exitEvent_, 0) != WAIT_OBJECT_0 && !peerClosed_.load()) {
        WriteLog("socket: the worker's loop ended without Close (WM_QUIT): the connection ends");
        OnClose();
    }
    hiddenWindow_ = nullptr;
    DestroyWindow(window);
    return 0;
}

// A one-byte peek leaves the data in place: a byte means data waits, 0 means the peer closed,
// WSAEWOULDBLOCK means open with nothing waiting, and any other error counts as ended.
SocketConnection::PeerState SocketConnection::PeekPeer()
{
    char byte = 0;
    int n = ::recv(socket_, &byte, 1, MSG_PEEK);
    if (n > 0) return PeerState::kBytesWaiting;
    if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return PeerState::kEnded;
    return PeerState::kOpen;
}

// Returns false only when the socket is open with nothing waiting. Before passing on an end it
// reads everything waiting, so messages sent before the close still reach the owner. asError posts
// only kNetEventError; otherwise OnClose posts kNetEventClosed. A failed read or the exit event
// also returns true.
bool SocketConnection::PassOnEndIfShown(bool asError)
{
    if (peerClosed_.load()) return true;  // passed on already
    PeerState state = PeekPeer();
    // A read stops at the receive backlog: what is left is read as well.
    while (state == PeerState::kBytesWaiting) {
        if (!OnRead()) {
            OnError();
            return true;
        }
        if (WaitForSingleObject(exitEvent_, 0) == WAIT_OBJECT_0) return true;
        state = PeekPeer();
    }
    if (state == PeerState::kOpen) return false;
    if (!asError) {
        OnClose();
        return true;
    }
    peerClosed_ = 1;
    OnError();
    return true;
}

void SocketConnection::HandleSocketNotify(WPARAM wParam, LPARAM lParam)
{
    // Drops notifications queued for a socket that Close has already closed or replaced.
    if (SOCKET(wParam) != socket_ || socket_ == INVALID_SOCKET) return;
    WORD event = WSAGETSELECTEVENT(lParam);
    // An error bit ends the connection only when a peek confirms the end; otherwise it is logged
    // and dropped.
    if (WSAGETSELECTERROR(lParam) != 0) {
        if (!PassOnEndIfShown(true))
            WriteDropLog("socket: error notification %u dropped, the socket is open", unsigned(lParam));
        return;
    }
    switch (event) {
        case FD_READ: {
            // readEnd_ is set by ReadAll when recv itself returned 0 or failed.
            if (!OnRead()) OnError();
            // Under Wine no FD_CLOSE may follow a reset that a recv reported.
            uint32_t end = readEnd_;
            readEnd_ = 0;
            if (end) PassOnEndIfShown(end == kNetEventError);
            break;
        }
        case FD_WRITE:
            OnWrite();
            break;
        case FD_CLOSE:
            // What waits is read first; an open socket with nothing left was never closed.
            if (!PassOnEndIfShown(false))
                WriteDropLog("socket: close notification dropped, the socket is open");
            break;
        default:
            break;
    }
}

// ReadAll clamps any value outside 1..kRecvChunkSize, since its buffer has that fixed size.
int SocketConnection::GetRecvChunkSize() { return kRecvChunkSize; }

// Nonzero claims the bytes, so ReadAll does not pass them to the framer; this default claims none.
int SocketConnection::OnRawData(PeerContext*, const uint8_t*, int) { return 0; }

int SocketConnection::Recv(char* buffer, int size) { return ::recv(socket_, buffer, size, 0); }

int SocketConnection::SendBytes(const char* buffer, int size) { return ::send(socket_, buffer, size, 0); }

// Reads until recv would block or reports an end, or the context buffers kMaxReceiveBacklog bytes;
// what stays in the socket is read on a later call. Returns the bytes read this call, including
// any OnRawData took.
int SocketConnection::ReadAll(PeerContext* context)
{
    char piece[kRecvChunkSize];
    int size = GetRecvChunkSize();
    if (size <= 0 || size > kRecvChunkSize) size = kRecvChunkSize;
    int total = 0;
    while (context->receive.Buffered() < kMaxReceiveBacklog) {
        int n = Recv(piece, size);
        if (n <= 0) {
            // recv's own word on the end, which no other process can forge.
            if (n == 0)
                readEnd_ = kNetEventClosed;
            else if (WSAGetLastError() != WSAEWOULDBLOCK)
                readEnd_ = kNetEventError;
            break;
        }
        total += n;
        bytesReceived_ += n;
        if (OnRawData(context, reinterpret_cast<uint8_t*>(piece), n)) continue;
        // A failed Append drops that piece and stops reading.
        if (!context->receive.Append(reinterpret_cast<uint8_t*>(piece), size_t(n))) break;
    }
    return total;
}

// Counts every call, including those from OnClose and PassOnEndIfShown. With waitFirstReception
// set, the first call's bytes are the peer's greeting: the waiter is woken and they are discarded
// unframed. Later, each complete frame goes to OnSegment; FALSE, from a bad frame, a framing error
// or a refused segment, makes the caller post an error.
BOOL SocketConnection::OnRead()
{
    ++readEvents_;
    PeerContext* context = ContextFor("", 0);
    if (!context) return FALSE;
    ReadAll(context);
    if (waitFirstReception_ && readEvents_ == 1) {
        SignalFirstReception(context);
        context->receive.Reset();
        return TRUE;
    }
    ByteBuffer frame;
    for (;;) {
        switch (context->receive.Next(frame)) {
            case FrameCutter::kNeedMore:
                return TRUE;
            case FrameCutter::kFrame:
                if (!OnSegment(frame.Data(), frame.Length(), context)) return FALSE;
                break;
            case FrameCutter::kBadFrame:
            case FrameCutter::kFramingError:
                return FALSE;
        }
    }
}

// Auto-reset event, so one FD_WRITE lets one blocked SendAll retry.
void SocketConnection::OnWrite()
{
    if (writableEvent_) SetEvent(writableEvent_);
}

// With a window the message is posted to it; with none, to ownerThread_ as a thread message.
bool SocketConnection::PostToOwner(MessageEnvelope* envelope, MessageRecord* record)
{
    // Registered while queued (the receiver takes it from the registry), and
    // freed here when it cannot be posted.
    return PostNetMessage(ownerWindow_, ownerWindow_ ? 0 : ownerThread_, envelope, record);
}

// Sends the owner a bare event such as kNetEventError or kNetEventClosed, tagged with socket and
// connection id; without an owner, or when allocation fails, nothing is posted.
void SocketConnection::PostEvent(uint32_t id)
{
    if (!ownerWindow_ && !ownerThread_) return;
    MessageEnvelope* envelope = new (std::nothrow) MessageEnvelope;
    MessageRecord* record = new (std::nothrow) MessageRecord;
    if (!envelope || !record) {
        FreeNetMessage(envelope, record);
        return;
    }
    envelope->socket = uintptr_t(socket_);
    envelope->connId = uint32_t(connId_.load());
    record->id = id;
    PostToOwner(envelope, record);
}

void SocketConnection::OnError()
{
    // No reply can follow a connection error: a request waiting for one ends now.
    if (lostEvent_) SetEvent(lostEvent_);
    PostEvent(kNetEventError);
}

// Reads what FIONREAD still counts before marking the peer closed, so IsAlive turns false only
// after those messages are posted. A failed read posts an error first, then the close.
void SocketConnection::OnClose()
{
    // What the server sent before it closed is still read and passed on.
    u_long waiting = 0;
    BOOL read = TRUE;
    if (ioctlsocket(socket_, FIONREAD, &waiting) == 0 && waiting > 0) read = OnRead();
    peerClosed_ = 1;
    if (lostEvent_) SetEvent(lostEvent_);
    if (!read) OnError();
    PostEvent(kNetEventClosed);
}

BOOL SocketConnection::VerifyFrame(const uint8_t* frame, size_t length)
{
    return ::VerifyFrame(frame, length, maxPayload_) ? TRUE : FALSE;
}

// Segment 1 resets the buffer and writes a MessageEnvelope; each chunk then follows with a 4-byte
// little-endian length. Chunks of 100 and 50 bytes give sizeof(MessageEnvelope) + 104 + 54 bytes.
// Checking chunkLength alone first keeps the sum from wrapping.
BOOL SocketConnection::AppendSegment(ByteBuffer& buffer, const uint8_t* chunk, size_t chunkLength,
                                     const SegmentHeader& header)
{
    if (header.segmentIndex == 1) {
        MessageEnvelope envelope;
        envelope.socket = uintptr_t(socket_);
        envelope.messageId = uint32_t(header.messageId);
        envelope.replyWanted = header.replyWanted;
        envelope.connId = uint32_t(connId_.load());
        buffer.Reset();
        if (buffer.Append(&envelope, sizeof envelope) != sizeof envelope) return FALSE;
    }
    // Bounded: a message never grows beyond what the codec accepts.
    if (chunkLength > kMaxReassemblyBytes || buffer.Length() + 4 + chunkLength > kMaxReassemblyBytes)
        return FALSE;
    uint8_t length[4];
    WriteU32Le(length, uint32_t(chunkLength));
    if (buffer.Append(length, 4) != 4) return FALSE;
    return buffer.Append(chunk, chunkLength) == chunkLength;
}

// Message segments are tracked per context: a message starts at segment 1 and goes up by one under
// the same id; anything else drops the partial message and the stray segment but keeps the
// connection. For id 5 with segments 1, 2, 4, segment 4 drops all, and segments are ignored until
// a segment 1 arrives. Reply segments are checked against the armed id under replyLock, and a
// violation returns FALSE, ending the connection.
BOOL SocketConnection::OnSegment(const uint8_t* frame, size_t length, PeerContext* context)
{
    SegmentHeader h;
    const uint8_t* chunk = nullptr;
    size_t chunkLength = 0;
    if (!ParseSegmentFrame(frame, length, &h, &chunk, &chunkLength)) return FALSE;

    if (h.kind == kFrameKindMessage) {
        PeerContext& c = *context;
        if (c.messageId == 0) {
            if (h.segmentIndex != 1) return TRUE;
            c.messageId = h.messageId;
            c.messageIndex = 1;
        } else if (h.messageId != c.messageId || h.segmentIndex != c.messageIndex + 1) {
            // A segment 1 of a new id arriving here is dropped too, so that message is lost whole.
            c.messageId = 0;
            c.messageIndex = 0;
            c.messageBuffer.Reset();
            return TRUE;
        } else {
            c.messageIndex = h.segmentIndex;
        }
        if (!AppendSegment(c.messageBuffer, chunk, chunkLength, h)) {
            c.messageId = 0;
            c.messageIndex = 0;
            c.messageBuffer.Reset();
            return TRUE;
        }
        if (h.lastSegment) {
            // OnMessage's result is not checked; the state is reset either way.
            OnMessage(c.messageBuffer.Data(), c.messageBuffer.Length(), context);
            c.messageId = 0;
            c.messageIndex = 0;
            c.messageBuffer.Reset();
        }
        return TRUE;
    }

    // A reply: the whole step, storing included, under the reply lock, so a
    // sender arming its next wait sees either all of it or none.
    std::lock_guard<std::recursive_mutex> hold(context->replyLock);
    int32_t expected = context->expectedId;
    int32_t index = context->replyIndex;
    // A reply while none is armed is treated as a broken stream.
    if (expected == 0) return FALSE;
    // With expected 9, a late reply 8 to a given-up request is ignored and reply 10 fails.
    if (h.messageId < expected) return TRUE;
    if (h.messageId > expected) {
        SetExpectedReply(0, context);
        return FALSE;
    }
    // With replyIndex 2, segment 2 is ignored as a repeat, 3 is taken, 4 fails as a gap.
    if (h.segmentIndex <= index) return TRUE;
    if (h.segmentIndex > index + 1) {
        SetExpectedReply(0, context);
        return FALSE;
    }
    context->replyIndex = h.segmentIndex;
    if (!AppendSegment(context->replyBuffer, chunk, chunkLength, h)) {
        SetExpectedReply(0, context);
        return FALSE;
    }
    if (h.lastSegment) {
        OnReply(context->replyBuffer.Data(), context->replyBuffer.Length(), context);
    }
    return TRUE;
}

// DecodeMessage allocates the envelope and record; PostToOwner takes both, posted or not.
BOOL SocketConnection::OnMessage(const uint8_t* bytes, size_t length, PeerContext*)
{
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, length, key_, keyBits_, cipherFlags_, compressFlags_, maxPayload_, &envelope,
                       &record))
        return FALSE;
    return PostToOwner(envelope, record) ? TRUE : FALSE;
}

// Keeps only the answered id and a copy of the record; the decoded originals are freed here. A
// failed copy stores an empty record under the answered id. Disarms the context and then sets the
// event SendRequest waits on.
BOOL SocketConnection::OnReply(const uint8_t* bytes, size_t length, PeerContext* context)
{
    MessageEnvelope* envelope = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, length, key_, keyBits_, cipherFlags_, compressFlags_, maxPayload_, &envelope,
                       &record))
        return FALSE;
    int32_t answered = int32_t(envelope->messageId);
    delete envelope;
    {
        std::lock_guard<std::mutex> hold(context->replyRecordLock);
        MessageRecord::FreeData(&context->reply);
        if (!MessageRecord::CopyFrom(&context->reply, record)) context->reply = MessageRecord();
        context->replyMessageId = answered;
    }
    FreeNetMessage(nullptr, record);
    SetExpectedReply(0, context);
    SetEvent(context->event);
    return TRUE;
}

// Id 0 means no reply is awaited; any partial reply is discarded.
void SocketConnection::SetExpectedReply(int32_t messageId, PeerContext* context)
{
    std::lock_guard<std::recursive_mutex> hold(context->replyLock);
    context->replyBuffer.Reset();
    context->expectedId = messageId;
    context->replyIndex = 0;
}

// The event is reset inside replyLock, which OnSegment holds through OnReply's SetEvent, so an
// earlier reply's signal cannot land after this reset.
void SocketConnection::ArmReply(int32_t messageId, PeerContext* context)
{
    std::lock_guard<std::recursive_mutex> hold(context->replyLock);
    SetExpectedReply(messageId, context);
    context->armedId = messageId;
    ResetEvent(context->event);
}

// Either out pointer may be null.
void SocketConnection::GetExpectedReply(int32_t* messageId, int32_t* index, PeerContext* context)
{
    std::lock_guard<std::recursive_mutex> hold(context->replyLock);
    if (messageId) *messageId = context->expectedId;
    if (index) *index = context->replyIndex;
}

// Encodes the record with the given flags or, where zero, the connection's, splits it into
// payload-sized chunks and sends them as one message. Without a reply wanted, success means every
// frame went out. Otherwise it waits up to timeoutMs; each failure after sending sets *timedOut,
// the exit event and a lost connection included.
BOOL SocketConnection::SendRequest(const MessageEnvelope* request, const MessageRecord* message,
                                   MessageRecord* reply, int* timedOut, DWORD timeoutMs, uint32_t cipherFlags,
                                   uint32_t compressFlags, int crcFlag, const char* host, int port)
{
    RunningRequest running(runningRequests_);
    if (timedOut) *timedOut = 0;
    if (!request || !message) return FALSE;
    PeerContext* context = ContextFor(host, port);
    if (!context || context->closing.load() > 0) return FALSE;

    ByteBuffer plain;
    if (!WritePlainForm(*message, plain)) return FALSE;
    PacketCodec codec(key_, keyBits_, cipherFlags ? cipherFlags : cipherFlags_,
                      compressFlags ? compressFlags : compressFlags_);
    if (!codec.Process(plain, PacketCodec::kEncode)) return FALSE;
    ByteBuffer chunks;
    if (Split(plain, chunks) == 0) return FALSE;

    int replyWanted = request->replyWanted ? 1 : 0;
    if (!SendMessage(chunks, replyWanted, crcFlag, host, port)) return FALSE;
    if (!replyWanted) return TRUE;

    // The reply's event before the end of the connection: a reply stored just
    // before the server closed is still taken.
    HANDLE waits[3] = {exitEvent_, context->event, lostEvent_};
    // With lostEvent_ already given up by Close only the first two handles are waited on.
    DWORD wake = WaitForMultipleObjects(lostEvent_ ? 3 : 2, waits, FALSE, timeoutMs);
    if (wake != WAIT_OBJECT_0 + 1) {
        if (timedOut) *timedOut = 1;
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(context->replyRecordLock);
    // Only a reply to the id this call armed counts; another stored record is left in place.
    if (context->replyMessageId != context->armedId) {
        if (timedOut) *timedOut = 1;
        return FALSE;
    }
    BOOL copied = TRUE;
    if (reply) copied = MessageRecord::CopyFrom(reply, &context->reply) ? TRUE : FALSE;
    // Freed and its id cleared, so the same reply cannot satisfy a later wait.
    MessageRecord::FreeData(&context->reply);
    context->replyMessageId = 0;
    return copied;
}

// chunkList holds 4-byte little-endian lengths, each followed by its chunk. The id comes from the
// context's counter and is armed before the first frame, so a quick reply is not refused as
// unarmed. A frame is last when at most 4 bytes follow its chunk: for 4+100+4+50 = 158 bytes, the
// 100-byte chunk leaves 54 and the 50-byte chunk leaves 0.
BOOL SocketConnection::SendMessage(ByteBuffer& chunkList, int replyWanted, int crcFlag, const char* host,
                                   int port)
{
    PeerContext* context = ContextFor(host, port);
    if (!context || context->closing.load() > 0) return FALSE;
    if (socket_ == INVALID_SOCKET || socket_ == 0 || !IsAlive()) return FALSE;

    SegmentHeader header;
    header.kind = kFrameKindMessage;
    header.replyWanted = replyWanted ? 1 : 0;
    header.messageId = int32_t(++context->messageCounter);
    if (replyWanted) ArmReply(header.messageId, context);

    size_t at = 0;
    size_t total = chunkList.Length();
    while (total - at > 4) {
        uint32_t length = ReadU32Le(chunkList.Data(at));
        at += 4;
        // A length past the end fails, possibly after earlier frames went out.
        if (length > total - at) return FALSE;
        header.serial = uint32_t(++context->segmentCounter);
        ++header.segmentIndex;
        header.lastSegment = (total - at - length <= 4) ? 1 : 0;
        if (!SendFrame(chunkList.Data(at), length, header, crcFlag, host, port)) return FALSE;
        at += length;
    }
    return TRUE;
}

// CRC is added when this call asks (crcFlag 1) or the connection's crcOption_ is set. Success
// needs the whole frame, chunk plus kFrameOverhead, sent.
BOOL SocketConnection::SendFrame(const uint8_t* chunk, size_t chunkLength, const SegmentHeader& header,
                                 int crcFlag, const char* host, int port)
{
    if (socket_ == INVALID_SOCKET || socket_ == 0 || !IsAlive()) return FALSE;
    ByteBuffer frame;
    if (!BuildSegmentFrame(header, chunk, chunkLength, crcFlag == 1 || crcOption_ != 0, frame)) return FALSE;
    return SendAll(frame, host, port) == int(chunkLength + kFrameOverhead) ? TRUE : FALSE;
}

// Sends the length as 4 little-endian bytes, then the bytes, without framing or codec; a length of
// 0 sends only the 4 bytes.
BOOL SocketConnection::SendRaw(const void* bytes, int length, const char* host, int port)
{
    if (length < 0 || (length > 0 && !bytes)) return FALSE;
    ByteBuffer buffer;
    uint8_t head[4];
    WriteU32Le(head, uint32_t(length));
    if (buffer.Append(head, 4) != 4) return FALSE;
    if (length > 0 && buffer.Append(bytes, size_t(length)) != size_t(length)) return FALSE;
    return SendAll(buffer, host, port) == length + 4 ? TRUE : FALSE;
}

// Sends until the buffer is empty, discarding what went out. On WSAEWOULDBLOCK it waits up to
// kSendWaitMs for FD_WRITE; a time-out, the exit event, another error or a zero send stops it.
// Returns the bytes sent, which callers compare with the size they expect; host and port are not
// used.
int SocketConnection::SendAll(ByteBuffer& buffer, const char*, int)
{
    int sent = 0;
    while (buffer.Length() > 0) {
        int n = SendBytes(reinterpret_cast<const char*>(buffer.Data()), int(buffer.Length()));
        if (n > 0) {
            buffer.Discard(size_t(n));
            sent += n;
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK && writableEvent_ && exitEvent_) {
            HANDLE waits[2] = {writableEvent_, exitEvent_};
            if (WaitForMultipleObjects(2, waits, FALSE, kSendWaitMs) == WAIT_OBJECT_0) continue;
        }
        break;
    }
    return sent;
}

// Waits for the event set by SignalFirstReception; the exit event or the time-out returns FALSE.
// The manual-reset event stays set until reset here.
BOOL SocketConnection::WaitFirstReception(DWORD timeoutMs, const char* host, int port)
{
    PeerContext* context = ContextFor(host, port);
    if (!context) return FALSE;
    HANDLE waits[2] = {context->event, exitEvent_};
    if (WaitForMultipleObjects(2, waits, FALSE, timeoutMs) != WAIT_OBJECT_0) return FALSE;
    ResetEvent(context->event);
    return TRUE;
}

void SocketConnection::SignalFirstReception(PeerContext* context) { SetEvent(context->event); }

// Both cut or join by maxPayload_, the same bound the receiver checks frames against.
size_t SocketConnection::Split(ByteBuffer& input, ByteBuffer& output)
{
    return SplitChunks(input, output, maxPayload_);
}

size_t SocketConnection::Join(ByteBuffer& input, ByteBuffer& output)
{
    return JoinChunks(input, output, maxPayload_);
}

// Must run before any worker creates its window; a class already registered counts as success, so
// repeated calls pass.
BOOL RegisterSocketWindowClass()
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = SocketWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kSocketWindowClass;
    if (RegisterClassA(&wc)) return TRUE;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BOOL UnregisterSocketWindowClass() { return UnregisterClassA(kSocketWindowClass, GetModuleHandleA(nullptr)); }

// A null or empty host gives INADDR_ANY; a dotted address is taken as is; any other name is looked
// up and its first IPv4 address used. A host over kMaxHostChars, or a lookup without a 4-byte IPv4
// address, fails with WSAEINVAL. The u_short cast keeps only the port's low 16 bits.
BOOL ResolveAddress(const char* host, int port, sockaddr_in* address)
{
    if (!address) return FALSE;
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(u_short(port));
    const char* h = host ? host : "";
    if (strnlen(h, kMaxHostChars + 1) > kMaxHostChars) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    if (!*h) {
        address->sin_addr.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    unsigned long dotted = inet_addr(h);
    if (dotted != INADDR_NONE) {
        address->sin_addr.s_addr = dotted;
        return TRUE;
    }
    hostent* entry = gethostbyname(h);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0] ||
        entry->h_length != 4) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    std::memcpy(&address->sin_addr, entry->h_addr_list[0], 4);
    return TRUE;
}

// -1 for no socket, a failed query or an unconnected socket, which SO_CONNECT_TIME reports as
// 0xFFFFFFFF and the int32_t cast turns into -1. Systems below kOsNt4 always get 1, so there any
// such socket counts as alive.
int GetSocketConnectTime(SOCKET socket)
{
    if (socket == INVALID_SOCKET || socket == 0) return -1;
    // Read once, on the first call; C++ makes a function-local static's initialisation
    // thread-safe.
    static const uint32_t osBits = [] {
        uint32_t bits = 0;
        return GetOsVersionFlags(&bits) ? bits : 0u;
    }();
    if (osBits < kOsNt4) return 1;
    DWORD seconds = 0;
    int length = sizeof seconds;
    if (getsockopt(socket, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds), &length) != 0)
        return -1;
    return int(int32_t(seconds));
}

BOOL IsSocketAlive(SOCKET socket) { return GetSocketConnectTime(socket) != -1; }
