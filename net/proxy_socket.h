// ProxySocket: an asynchronous socket that reaches its target through a
// SOCKS4, SOCKS4A, SOCKS5 or HTTP (CONNECT) proxy. The handshake runs in its
// own notification handlers; once it succeeds the socket is a plain socket
// connected to the target and its owner gets OnSend(0). BlockingProxySocket
// runs the whole connect and handshake with a message pump and a time-out.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/async_socket.h"

// Proxy types.
enum ProxyType : int {
    kProxyNone = 0,
    kProxySocks4 = 1,
    kProxySocks4a = 2,
    kProxySocks5 = 3,
    kProxyHttp = 4,
};

// Last proxy error.
enum ProxyError : int {
    kProxyErrorNone = 0,
    kProxyErrorConnect = 1,         // the connection to the proxy itself failed
    kProxyErrorHandshake = 2,       // request not sent whole, answer refused or malformed, read failed
    kProxyErrorSocks5Version = 3,   // a SOCKS5 answer of another version
    kProxyErrorSocks5Methods = 4,   // neither offered method accepted
    kProxyErrorSocks5Auth = 5,      // user/password refused
    kProxyErrorSocks5NeedAuth = 6,  // user/password asked for, none set
    kProxyErrorSocks4Name = 7,      // a SOCKS4 target that does not resolve here
};

// Socket modes.
enum ProxyMode : int {
    kProxyModePlain = 0,
    kProxyModeConnect = 1,
    kProxyModeBind = 2,
};

// One-byte lengths of SOCKS5 (names, user name, password).
constexpr size_t kSocks5MaxField = 255;
// Longest HTTP proxy answer (status line and headers) that is read.
constexpr size_t kHttpProxyMaxReply = 8192;
// Bytes of the HTTP proxy's answer looked at per read.
constexpr size_t kHttpPeekBytes = 1024;
constexpr int kSocksListenBacklog = 5;
constexpr uint8_t kSocks4Granted = 90;
constexpr uint8_t kSocks5MethodNone = 0;
constexpr uint8_t kSocks5MethodUserPassword = 2;
// A SOCKS5 reply: read this much first, then the rest its address type asks for.
constexpr size_t kSocks5ReplyHead = 5;
constexpr size_t kSocks4ReplyBytes = 8;

struct ProxySettings {
    int type = kProxyNone;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    bool useCredentials = false;
};

class ProxySocket : public CAsyncSocket {
public:
    ProxySocket();
    ~ProxySocket() override;

    // Credentials off.
    void SetProxy(int type, const char* host, int port);
    // Credentials on.
    void SetProxy(int type, const char* host, int port, const char* user, const char* password);
    // Only the type; kProxyNone switches the proxy off.
    void SetProxyType(int type) { settings_.type = type; }
    int GetProxyType() const { return settings_.type; }
    int GetLastProxyError() const { return lastError_; }
    int GetMode() const { return mode_; }
    int GetStep() const { return step_; }

    // ---- CAsyncSocket overrides
    void Close() override;
    // While the handshake runs: SOCKET_ERROR with WSAEWOULDBLOCK.
    int Receive(void* buffer, int length, int flags = 0) override;
    int Send(const void* buffer, int length, int flags = 0) override;
    void OnReceive(int error) override;
    void OnConnect(int error) override;
    // The proxy closed the connection during the handshake.
    void OnClose(int error) override;
    // To the target, through the proxy when a type is set. FALSE with
    // WSAEWOULDBLOCK: the connect is under way.
    BOOL Connect(const char* host, UINT port) override;

    // ---- own operations
    virtual BOOL ConnectAddress(const SOCKADDR* address, int length);
    // Through a proxy: the given socket object takes over this socket's handle.
    BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* length = nullptr) override;
    // Has the proxy listen for one connection from address (SOCKS bind).
    virtual BOOL ListenViaProxy(const SOCKADDR_IN& address);
    virtual BOOL Listen();
    // After a failed handshake, with the socket closed and the mode that was under way.
    virtual void OnProxyFailed(int mode) = 0;
    // Bind mode: the proxy's listening address and port (both network order).
    virtual void OnProxyBound(ULONG address, USHORT port) = 0;

    // Forgets the user name and password (zeroed).
    void ClearCredentials();

protected:
    // True from a completed connect handshake until the next connect or close.
    bool HandshakeSucceeded() const { return succeeded_; }

private:
    enum { kProxyConnectFailed = -1, kProxyConnecting = 0, kProxyConnected = 1 };
    int ConnectToProxy();
    void ResetReceive();
    void Fail(int error);
    void Succeed();
    // Sends the whole buffer in one send; false otherwise.
    bool SendWhole(const std::vector<uint8_t>& bytes);
    bool SendFirstRequest();
    bool BuildHttpRequest(std::vector<uint8_t>* request);
    bool SendSocks5Request();
    bool SendSocks5Credentials();
    // Reads until the receive buffer holds its expected length: 1 complete,
    // 0 wait for the next notification, -1 failed or closed.
    int ReadExpected();
    void ExpectBytes(size_t n);
    void OnSocks4Reply();
    void OnSocks5Reply();
    void OnHttpReply();
    // Adds one byte of the HTTP proxy's answer: 1 the answer is complete and
    // grants, -1 it is refused, malformed or too long, 0 more is needed.
    int TakeHttpByte(char c);

    std::string targetName_;
    std::vector<uint8_t> buffer_;
    size_t expected_ = 0;
    size_t received_ = 0;
    std::string replyText_;
    int step_ = 0;
    int mode_ = kProxyModePlain;
    USHORT targetPort_ = 0;    // network order
    ULONG targetAddress_ = 0;  // network order; 0: the proxy resolves targetName_
    int lastError_ = kProxyErrorNone;
    bool succeeded_ = false;
    ProxySettings settings_;
};

class BlockingProxySocket : public ProxySocket {
public:
    BlockingProxySocket();
    ~BlockingProxySocket() override;

    void OnSend(int error) override;
    void OnConnect(int error) override;
    void OnProxyFailed(int mode) override;
    void OnProxyBound(ULONG, USHORT) override {}

    // Connects to host:port through the proxy and waits, pumping this
    // thread's messages, until the socket is connected to the target (TRUE),
    // the proxy fails, WM_QUIT arrives or the time-out ends (FALSE, the
    // socket closed). The credentials are forgotten before it returns.
    virtual BOOL ConnectAndWait(const char* host, int port, int type, const char* proxyHost, int proxyPort,
                                const char* user, const char* password, int timeoutSec);
    // The same with the time-out in milliseconds.
    BOOL ConnectAndWaitMs(const char* host, int port, int type, const char* proxyHost, int proxyPort,
                          const char* user, const char* password, DWORD timeoutMs);
    // Gives the connected handle up (blocking again, no notifications to this
    // object); the caller owns and closes it.
    SOCKET Release();

    int SendNotifications() const { return sendCount_; }

private:
    void Finish(bool connected);

    HANDLE done_ = nullptr;  // auto reset: connected or failed
    int sendCount_ = 0;
    bool connected_ = false;
    bool failed_ = false;
};
