/*
 * Wraps the MFC CAsyncSocket so a connection can go through a SOCKS4, SOCKS4A, SOCKS5 or HTTP
 * CONNECT proxy, or go direct. Connect, ConnectAddress and ListenViaProxy only open the TCP link
 * to the proxy and record the target in targetAddress_, targetPort_ and targetName_. The handshake
 * then runs inside the socket notifications: OnConnect sends the first request, OnReceive passes
 * each reply to the handler for the proxy type, and step_ counts the exchange. While mode_ is not
 * plain, Receive and Send report WSAEWOULDBLOCK; Succeed or Fail ends the handshake and reports
 * through OnSend, OnProxyBound, OnAccept or OnProxyFailed. BlockingProxySocket runs the same steps
 * inside a message-pumping wait with one deadline and can hand the connected handle out.
 */
#include "net/proxy_socket.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "net/base64.h"

namespace {

const uint8_t kSocks4Version = 4;
const uint8_t kSocks4Connect = 1;
const uint8_t kSocks4Bind = 2;
const uint8_t kSocks5Version = 5;
const uint8_t kSocks5AuthVersion = 1;
const uint8_t kSocks5Connect = 1;
const uint8_t kSocks5Bind = 2;
const uint8_t kSocks5AddressIPv4 = 1;
const uint8_t kSocks5AddressName = 3;
const uint8_t kSocks5AddressIPv6 = 4;
const size_t kSocks5ReplyIPv4 = 10;      // 4 + address 4 + port 2
const size_t kSocks5ReplyIPv6 = 22;      // 4 + address 16 + port 2
const size_t kSocks5ReplyNameExtra = 7;  // 4 + length 1 + port 2, plus the name
const char kHttpPrefix[] = "HTTP/";
const size_t kHttpPrefixChars = 5;

// A dotted address or the first address of a name; INADDR_NONE when neither.
ULONG ResolveHost(const char* host)
{
    if (!host || !*host) return INADDR_NONE;
    // A dotted quad needs no lookup; only when inet_addr refuses the text is it resolved as a
    // name.
    ULONG address = ::inet_addr(host);
    if (address != INADDR_NONE) return address;
    hostent* entry = ::gethostbyname(host);
    // Only a 4-byte IPv4 entry is used, since the result goes into sockaddr_in.
    if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list ||
        !entry->h_addr_list[0])
        return INADDR_NONE;
    std::memcpy(&address, entry->h_addr_list[0], 4);
    return address;
}

void ZeroString(std::string& text)
{
    // SecureZeroMemory wipes the characters before clear, so the credentials are not left in the
    // released storage.
    if (!text.empty()) SecureZeroMemory(&text[0], text.size());
    text.clear();
}

void ZeroBytes(std::vector<uint8_t>& bytes)
{
    if (!bytes.empty()) SecureZeroMemory(bytes.data(), bytes.size());
    bytes.clear();
}

void Append(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// ---- ProxySocket

ProxySocket::ProxySocket() = default;

ProxySocket::~ProxySocket()
{
    // Credentials and any half-read reply are wiped before the socket goes away.
    ClearCredentials();
    ResetReceive();
}

void ProxySocket::SetProxy(int type, const char* host, int port)
{
    // The previous credentials are wiped first; this form leaves useCredentials false, so no
    // authentication is offered.
    ClearCredentials();
    settings_.type = type;
    settings_.host = host ? host : "";
    settings_.port = port;
    settings_.useCredentials = false;
}

void ProxySocket::SetProxy(int type, const char* host, int port, const char* user, const char* password)
{
    SetProxy(type, host, port);
    // Null user or password becomes an empty string, but useCredentials is still set, so the proxy
    // is offered authentication with empty fields.
    settings_.user = user ? user : "";
    settings_.password = password ? password : "";
    settings_.useCredentials = true;
}

void ProxySocket::ClearCredentials()
{
    ZeroString(settings_.user);
    ZeroString(settings_.password);
    settings_.useCredentials = false;
}

void ProxySocket::ResetReceive()
{
    // Emptying the buffer and zeroing expected_ is how the reply handlers know to start a new
    // read.
    ZeroBytes(buffer_);
    expected_ = received_ = 0;
    replyText_.clear();
}

void ProxySocket::Close()
{
    ResetReceive();
    mode_ = kProxyModePlain;
    step_ = 0;
    succeeded_ = false;
    CAsyncSocket::Close();
}

void ProxySocket::Fail(int error)
{
    // The mode is saved before Close resets it, so OnProxyFailed learns whether a connect or a
    // bind failed.
    int mode = mode_;
    lastError_ = error;
    Close();
    OnProxyFailed(mode);
}

void ProxySocket::Succeed()
{
    ResetReceive();
    mode_ = kProxyModePlain;
    step_ = 0;
    // succeeded_ is set before OnSend is called, so an override can tell the handshake's own
    // success from an ordinary writable notice.
    succeeded_ = true;
    OnSend(0);  // the connection to the target is usable
}

int ProxySocket::Receive(void* buffer, int length, int flags)
{
    lastError_ = kProxyErrorNone;
    // During the handshake the owner sees only a would-block, so it cannot read or write bytes
    // that belong to the proxy exchange.
    if (mode_ != kProxyModePlain) {
        ::WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    return CAsyncSocket::Receive(buffer, length, flags);
}

int ProxySocket::Send(const void* buffer, int length, int flags)
{
    lastError_ = kProxyErrorNone;
    if (mode_ != kProxyModePlain) {
        ::WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    return CAsyncSocket::Send(buffer, length, flags);
}

int ProxySocket::ConnectToProxy()
{
    ULONG address = ResolveHost(settings_.host.c_str());
    // A port outside 1 to 65535 or an unresolvable proxy host fails before any socket call.
    if (address == INADDR_NONE || settings_.port <= 0 || settings_.port > 0xFFFF) {
        ::WSASetLastError(WSAEINVAL);
        return kProxyConnectFailed;
    }
    sockaddr_in proxy = {};
    proxy.sin_family = AF_INET;
    proxy.sin_port = htons(USHORT(settings_.port));
    proxy.sin_addr.s_addr = address;
    if (CAsyncSocket::Connect(reinterpret_cast<SOCKADDR*>(&proxy), sizeof proxy)) return kProxyConnected;
    // A nonblocking connect normally reports WSAEWOULDBLOCK, which means the connection is
    // pending, not failed.
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kProxyConnecting : kProxyConnectFailed;
}

BOOL ProxySocket::Connect(const char* host, UINT port)
{
    lastError_ = kProxyErrorNone;
    succeeded_ = false;
    if (settings_.type == kProxyNone) return CAsyncSocket::Connect(host, port);
    ULONG address = ResolveHost(host);
    // An unresolved name goes to the proxy to resolve, except with SOCKS4, whose request has no
    // room for a name.
    if (address == INADDR_NONE) {
        if (settings_.type == kProxySocks4) {
            lastError_ = kProxyErrorSocks4Name;
            ::WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        // Unlike ConnectAddress, this path returns TRUE while the link to the proxy is still
        // pending.
        if (ConnectToProxy() == kProxyConnectFailed) {
            lastError_ = kProxyErrorConnect;
            return FALSE;
        }
        // Stored in network order, matching sin_port, which ConnectAddress copies as it is.
        targetPort_ = htons(USHORT(port));
        targetAddress_ = 0;  // the proxy resolves the name
        targetName_ = host ? host : "";
        mode_ = kProxyModeConnect;
        step_ = 0;
        return TRUE;
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(USHORT(port));
    target.sin_addr.s_addr = address;
    BOOL ok = ConnectAddress(reinterpret_cast<SOCKADDR*>(&target), sizeof target);
    // The name is kept after ConnectAddress clears it, so an HTTP proxy gets the host name in
    // CONNECT and Host; host cannot be null here, since ResolveHost found an address.
    if (ok || ::WSAGetLastError() == WSAEWOULDBLOCK) targetName_ = host;
    return ok;
}

BOOL ProxySocket::ConnectAddress(const SOCKADDR* address, int length)
{
    lastError_ = kProxyErrorNone;
    succeeded_ = false;
    if (settings_.type == kProxyNone) return CAsyncSocket::Connect(address, length);
    // Only an IPv4 target can be carried, since the target fields hold one 4-byte address.
    if (!address || length < int(sizeof(sockaddr_in)) || address->sa_family != AF_INET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int connected = ConnectToProxy();
    if (connected == kProxyConnectFailed) {
        lastError_ = kProxyErrorConnect;
        return FALSE;
    }
    const sockaddr_in* target = reinterpret_cast<const sockaddr_in*>(address);
    targetPort_ = target->sin_port;
    targetAddress_ = target->sin_addr.s_addr;
    targetName_.clear();
    mode_ = kProxyModeConnect;
    step_ = 0;
    // A pending proxy link is reported the usual nonblocking way, FALSE with WSAEWOULDBLOCK; the
    // handshake starts in OnConnect.
    if (connected == kProxyConnecting) {
        ::WSASetLastError(WSAEWOULDBLOCK);
        return FALSE;
    }
    return TRUE;
}

BOOL ProxySocket::ListenViaProxy(const SOCKADDR_IN& address)
{
    lastError_ = kProxyErrorNone;
    succeeded_ = false;
    if (ConnectToProxy() == kProxyConnectFailed) {
        lastError_ = kProxyErrorConnect;
        return FALSE;
    }
    targetPort_ = 0;
    // The bind request names the address the incoming peer is expected from, with port 0.
    targetAddress_ = address.sin_addr.s_addr;
    targetName_.clear();
    mode_ = kProxyModeBind;
    step_ = 0;
    return TRUE;
}

BOOL ProxySocket::Listen() { return CAsyncSocket::Listen(kSocksListenBacklog); }

BOOL ProxySocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* length)
{
    if (settings_.type == kProxyNone) return CAsyncSocket::Accept(connected, address, length);
    // The accepting socket must still have no handle and this one must have one.
    if (connected.m_hSocket != INVALID_SOCKET || m_hSocket == INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    // The handle that the proxy connected is the accepted connection.
    SOCKET handle = Detach();
    // Detach leaves this socket without a handle; if Attach fails, the handle is closed here and
    // the Attach error is put back for the caller.
    if (connected.Attach(handle)) return TRUE;
    int error = ::WSAGetLastError();
    ::closesocket(handle);
    ::WSASetLastError(error);
    return FALSE;
}

void ProxySocket::OnConnect(int error)
{
    lastError_ = kProxyErrorNone;
    CAsyncSocket::OnConnect(error);
    // A failed link during a handshake is recorded as a proxy connect error, and the socket drops
    // back to plain mode.
    if (error) {
        if (mode_ != kProxyModePlain) lastError_ = kProxyErrorConnect;
        mode_ = kProxyModePlain;
        step_ = 0;
        return;
    }
    // Only a proxy mode at step 0 sends the first request, so a repeated notification cannot send
    // it twice.
    if (mode_ == kProxyModePlain || step_ != 0) return;
    ResetReceive();
    if (!SendFirstRequest()) {
        Fail(kProxyErrorHandshake);
        return;
    }
    // Step 1 means the first request is out and its reply is awaited.
    step_ = 1;
}

void ProxySocket::OnClose(int error)
{
    CAsyncSocket::OnClose(error);
    // The proxy closing before the handshake ends is a handshake failure.
    if (mode_ != kProxyModePlain) Fail(kProxyErrorHandshake);
}

bool ProxySocket::SendWhole(const std::vector<uint8_t>& bytes)
{
    // The whole request must go out in one Send call; a partial send counts as failure and is not
    // retried.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return false;
    return CAsyncSocket::Send(bytes.data(), int(bytes.size())) == int(bytes.size());
}

bool ProxySocket::SendFirstRequest()
{
    std::vector<uint8_t> request;
    switch (settings_.type) {
        case kProxySocks4:
        case kProxySocks4a: {
            // SOCKS4 request: version, command, port and address in network order as stored, then
            // the user id and its terminator.
            request.push_back(kSocks4Version);
            request.push_back(mode_ == kProxyModeBind ? kSocks4Bind : kSocks4Connect);
            const uint8_t* port = reinterpret_cast<const uint8_t*>(&targetPort_);
            request.insert(request.end(), port, port + 2);
            // An address of 0 means the name was left for the proxy to resolve.
            if (targetAddress_ != 0) {
                const uint8_t* ip = reinterpret_cast<const uint8_t*>(&targetAddress_);
                request.insert(request.end(), ip, ip + 4);
                request.push_back(0);  // empty user id
            } else {
                // SOCKS4A: 0.0.0.1, the empty user id, then the name for the proxy.
                if (settings_.type != kProxySocks4a || targetName_.empty()) return false;
                const uint8_t marker[] = {0, 0, 0, 1, 0};
                request.insert(request.end(), marker, marker + sizeof marker);
                Append(request, targetName_);
                request.push_back(0);
            }
            return SendWhole(request);
        }
        case kProxySocks5:
            // SOCKS5 greeting: version, method count, then the methods, with user and password
            // listed before no authentication when credentials are set.
            request.push_back(kSocks5Version);
            if (settings_.useCredentials) {
                request.push_back(2);
                request.push_back(kSocks5MethodUserPassword);
                request.push_back(kSocks5MethodNone);
            } else {
                request.push_back(1);
                request.push_back(kSocks5MethodNone);
            }
            return SendWhole(request);
        case kProxyHttp: {
            bool ok = BuildHttpRequest(&request) && SendWhole(request);
            ZeroBytes(request);  // may carry the credentials
            return ok;
        }
        default:
            return false;
    }
}

bool ProxySocket::BuildHttpRequest(std::vector<uint8_t>* request)
{
    // The host name is preferred, and the dotted form of the address is used when there is no
    // name.
    std::string target = targetName_;
    if (target.empty()) {
        in_addr address;
        address.s_addr = targetAddress_;
        target = ::inet_ntoa(address);
    }
    // A name with CR or LF is refused so it cannot add header lines to the request.
    if (target.empty() || HasLineBreak(target)) return false;
    char line[512];
    int port = ntohs(targetPort_);
    int n = std::snprintf(line, sizeof line, "CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", target.c_str(),
                          port, target.c_str(), port);
    // A name long enough to overflow the 512-byte line is refused rather than cut short.
    if (n <= 0 || size_t(n) >= sizeof line) return false;
    request->assign(line, line + n);
    if (settings_.useCredentials) {
        std::string pair = settings_.user + ":" + settings_.password;
        std::vector<uint8_t> plain(pair.begin(), pair.end());
        ZeroString(pair);
        std::vector<uint8_t> coded;
        Base64Coder coder;
        bool ok = coder.EncodeToBytes(plain, &coded);
        // One line, without the coder's extra '=' after a whole number of groups.
        if (ok && plain.size() % 3 == 0 && !coded.empty()) coded.pop_back();
        ZeroBytes(plain);
        if (!ok) {
            ZeroBytes(coded);
            return false;
        }
        std::string code(coded.begin(), coded.end());
        ZeroBytes(coded);
        Append(*request, "Authorization: Basic " + code + "\r\n");
        // The same Basic code goes in both header lines.
        Append(*request, "Proxy-Authorization: Basic " + code + "\r\n");
        ZeroString(code);
    }
    // The blank line ends the request header.
    Append(*request, "\r\n");
    return true;
}

bool ProxySocket::SendSocks5Credentials()
{
    // Each length is sent as one byte, so both fields must fit kSocks5MaxField before anything is
    // built.
    if (settings_.user.size() > kSocks5MaxField || settings_.password.size() > kSocks5MaxField) return false;
    std::vector<uint8_t> request;
    request.push_back(kSocks5AuthVersion);
    request.push_back(uint8_t(settings_.user.size()));
    Append(request, settings_.user);
    request.push_back(uint8_t(settings_.password.size()));
    Append(request, settings_.password);
    bool ok = SendWhole(request);
    ZeroBytes(request);
    return ok;
}

bool ProxySocket::SendSocks5Request()
{
    std::vector<uint8_t> request = {kSocks5Version,
                                    uint8_t(mode_ == kProxyModeBind ? kSocks5Bind : kSocks5Connect), 0};
    // The IPv4 form is used whenever an address is known, and also when there is no name, which
    // happens for a bind.
    if (targetAddress_ != 0 || targetName_.empty()) {
        request.push_back(kSocks5AddressIPv4);
        const uint8_t* ip = reinterpret_cast<const uint8_t*>(&targetAddress_);
        request.insert(request.end(), ip, ip + 4);
    } else {
        if (targetName_.size() > kSocks5MaxField) return false;
        request.push_back(kSocks5AddressName);
        request.push_back(uint8_t(targetName_.size()));
        Append(request, targetName_);
    }
    const uint8_t* port = reinterpret_cast<const uint8_t*>(&targetPort_);
    request.insert(request.end(), port, port + 2);
    return SendWhole(request);
}

void ProxySocket::ExpectBytes(size_t n)
{
    // A nonzero expected_ marks a read in progress, so a reply split across several receive
    // notifications keeps filling the same buffer.
    ResetReceive();
    buffer_.assign(n, 0);
    expected_ = n;
}

int ProxySocket::ReadExpected()
{
    // Returns 1 once expected_ bytes are in, 0 when the socket would block (the bytes read so far
    // stay counted in received_), and -1 on an error or a close by the proxy.
    while (received_ < expected_) {
        int n = CAsyncSocket::Receive(buffer_.data() + received_, int(expected_ - received_));
        if (n == SOCKET_ERROR) return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
        if (n == 0) return -1;  // the proxy closed
        received_ += size_t(n);
    }
    return 1;
}

void ProxySocket::OnReceive(int error)
{
    CAsyncSocket::OnReceive(error);
    if (mode_ == kProxyModePlain) return;
    // Data arriving before the first request went out does not belong to any step.
    if (step_ == 0) {
        Fail(kProxyErrorHandshake);
        return;
    }
    switch (settings_.type) {
        case kProxySocks4:
        case kProxySocks4a:
            OnSocks4Reply();
            break;
        case kProxySocks5:
            OnSocks5Reply();
            break;
        case kProxyHttp:
            OnHttpReply();
            break;
        default:
            Fail(kProxyErrorHandshake);
            break;
    }
}

void ProxySocket::OnSocks4Reply()
{
    if (expected_ == 0) ExpectBytes(kSocks4ReplyBytes);
    int state = ReadExpected();
    if (state == 0) return;
    // A SOCKS4 reply must begin with a zero byte and carry the granted code.
    if (state < 0 || buffer_[0] != 0 || buffer_[1] != kSocks4Granted) {
        Fail(kProxyErrorHandshake);
        return;
    }
    if (step_ == 1 && mode_ == kProxyModeConnect) {
        Succeed();
        return;
    }
    // The first reply to a bind carries the proxy's listening port and address in network order;
    // address 0 means the proxy's own address, taken from the peer name.
    if (step_ == 1) {
        USHORT port;
        ULONG address;
        std::memcpy(&port, &buffer_[2], 2);
        std::memcpy(&address, &buffer_[4], 4);
        if (address == 0) {
            sockaddr_in peer = {};
            int length = sizeof peer;
            if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&peer), &length)) {
                Fail(kProxyErrorHandshake);
                return;
            }
            address = peer.sin_addr.s_addr;
        }
        // Step 2 waits for the second reply, which the proxy sends when the peer connects.
        step_ = 2;
        ResetReceive();
        OnProxyBound(address, port);
        return;
    }
    // step 2: the incoming connection arrived at the proxy
    ResetReceive();
    mode_ = kProxyModePlain;
    step_ = 0;
    OnAccept(0);
}

void ProxySocket::OnSocks5Reply()
{
    // Step 1 reads the chosen method, step 2 the authentication status, step 3 the reply to the
    // request and step 4 a bind's second reply.
    switch (step_) {
        case 1: {
            if (expected_ == 0) ExpectBytes(2);
            int state = ReadExpected();
            if (state == 0) return;
            if (state < 0) return Fail(kProxyErrorHandshake);
            if (buffer_[0] != kSocks5Version) return Fail(kProxyErrorSocks5Version);
            uint8_t method = buffer_[1];
            ResetReceive();
            if (method == kSocks5MethodNone) {
                if (!SendSocks5Request()) return Fail(kProxyErrorHandshake);
                step_ = 3;
            } else if (method == kSocks5MethodUserPassword) {
                if (!settings_.useCredentials) return Fail(kProxyErrorSocks5NeedAuth);
                if (!SendSocks5Credentials()) return Fail(kProxyErrorHandshake);
                step_ = 2;
            } else {
                Fail(kProxyErrorSocks5Methods);
            }
            return;
        }
        case 2: {
            if (expected_ == 0) ExpectBytes(2);
            int state = ReadExpected();
            if (state == 0) return;
            // A nonzero status byte means the proxy refused the user and password.
            if (state < 0 || buffer_[1] != 0) return Fail(kProxyErrorSocks5Auth);
            ResetReceive();
            if (!SendSocks5Request()) return Fail(kProxyErrorHandshake);
            step_ = 3;
            return;
        }
        case 3:
        case 4: {
            // First only the head is read, which reveals the address type and therefore the full
            // length.
            if (expected_ == 0) ExpectBytes(kSocks5ReplyHead);
            int state = ReadExpected();
            if (state == 0) return;
            if (state < 0) return Fail(kProxyErrorHandshake);
            // Only the first completion still has expected_ equal to the head size; once widened,
            // a later notification goes straight on past this block.
            if (expected_ == kSocks5ReplyHead) {
                if (buffer_[0] != kSocks5Version || buffer_[1] != 0) return Fail(kProxyErrorHandshake);
                size_t whole;
                switch (buffer_[3]) {
                    case kSocks5AddressIPv4:
                        whole = kSocks5ReplyIPv4;
                        break;
                    case kSocks5AddressIPv6:
                        whole = kSocks5ReplyIPv6;
                        break;
                    case kSocks5AddressName:
                        whole = kSocks5ReplyNameExtra + buffer_[4];
                        break;
                    default:
                        return Fail(kProxyErrorHandshake);
                }
                // resize keeps the head already read, so ReadExpected continues at received_.
                buffer_.resize(whole, 0);
                expected_ = whole;
                state = ReadExpected();
                if (state == 0) return;
                if (state < 0) return Fail(kProxyErrorHandshake);
            }
            if (step_ == 4) {
                // the incoming connection arrived at the proxy
                ResetReceive();
                mode_ = kProxyModePlain;
                step_ = 0;
                OnAccept(0);
                return;
            }
            if (mode_ == kProxyModeConnect) {
                Succeed();
                return;
            }
            ULONG address = 0;
            USHORT port = 0;
            // For a bind, an IPv4 reply gives address and port; any other type gives only the port
            // from the last two bytes, and the address stays 0.
            if (buffer_[3] == kSocks5AddressIPv4) {
                std::memcpy(&address, &buffer_[4], 4);
                std::memcpy(&port, &buffer_[8], 2);
            } else {
                std::memcpy(&port, &buffer_[expected_ - 2], 2);
            }
            // Step 4 waits for the second bind reply announcing the incoming connection.
            step_ = 4;
            ResetReceive();
            OnProxyBound(address, port);
            return;
        }
        default:
            Fail(kProxyErrorHandshake);
    }
}

int ProxySocket::TakeHttpByte(char c)
{
    // Returns -1 to reject, 0 for more and 1 at the end of the header; a reply longer than
    // kHttpProxyMaxReply is rejected.
    if (replyText_.size() >= kHttpProxyMaxReply) return -1;
    replyText_ += c;
    size_t length = replyText_.size();
    if (length <= kHttpPrefixChars && replyText_.compare(0, length, kHttpPrefix, length) != 0) return -1;
    size_t lineEnd = replyText_.find("\r\n");
    // Checked once, on the byte that completes the first line. For "HTTP/1.1 200 OK\r\n" the first
    // blank is at 8 and the character after it is '2', so the status passes.
    if (lineEnd != std::string::npos && lineEnd + 2 == length) {
        // The status line is complete: a 2xx status.
        size_t blank = replyText_.find(' ');
        if (blank == std::string::npos || blank >= lineEnd || replyText_[blank + 1] != '2') return -1;
    }
    if (length >= 4 && replyText_.compare(length - 4, 4, "\r\n\r\n") == 0) return 1;
    return 0;
}

void ProxySocket::OnHttpReply()
{
    // What waits is looked at without taking it; only the bytes up to the end
    // of the answer are taken, so what follows is left to the target's reader.
    char piece[kHttpPeekBytes];
    for (;;) {
        int n = CAsyncSocket::Receive(piece, int(sizeof piece), MSG_PEEK);
        if (n == SOCKET_ERROR) {
            if (::WSAGetLastError() == WSAEWOULDBLOCK) return;
            return Fail(kProxyErrorHandshake);
        }
        if (n == 0) return Fail(kProxyErrorHandshake);  // the proxy closed
        int used = 0;
        int verdict = 0;
        while (used < n && verdict == 0) verdict = TakeHttpByte(piece[used++]);
        if (verdict < 0) return Fail(kProxyErrorHandshake);
        // Exactly the examined bytes are then taken off the socket, and the loop continues until
        // the socket would block.
        if (CAsyncSocket::Receive(piece, used) != used) return Fail(kProxyErrorHandshake);
        if (verdict > 0) return Succeed();
    }
}

// ---- BlockingProxySocket

BlockingProxySocket::BlockingProxySocket() : done_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

BlockingProxySocket::~BlockingProxySocket()
{
    if (done_) ::CloseHandle(done_);
}

void BlockingProxySocket::OnSend(int error)
{
    ProxySocket::OnSend(error);
    // Every writable notice is counted, not only the handshake's.
    ++sendCount_;
    // Only the handshake's own success counts, not every writable notice.
    if (HandshakeSucceeded()) Finish(true);
}

void BlockingProxySocket::OnConnect(int error)
{
    // Read before the base call, which drops the mode to plain on an error.
    int mode = GetMode();
    ProxySocket::OnConnect(error);
    if (error) {
        // The proxy (or, without one, the target) cannot be reached.
        OnProxyFailed(mode);
    } else if (GetProxyType() == kProxyNone) {
        Finish(true);  // no proxy: the direct connection is the target
    }
}

// A failed handshake ends the wait as failed.
void BlockingProxySocket::OnProxyFailed(int) { Finish(false); }

void BlockingProxySocket::Finish(bool connected)
{
    (connected ? connected_ : failed_) = true;
    // The event wakes MsgWaitForMultipleObjects in ConnectAndWaitMs.
    if (done_) ::SetEvent(done_);
}

BOOL BlockingProxySocket::ConnectAndWait(const char* host, int port, int type, const char* proxyHost,
                                         int proxyPort, const char* user, const char* password,
                                         int timeoutSec)
{
    // A timeout of 30 seconds becomes 30000 ms; zero or a negative value gives 0, so the wait ends
    // after one pass of the message pump unless the outcome is already known.
    DWORD ms = timeoutSec > 0 ? DWORD(timeoutSec) * 1000 : 0;
    return ConnectAndWaitMs(host, port, type, proxyHost, proxyPort, user, password, ms);
}

BOOL BlockingProxySocket::ConnectAndWaitMs(const char* host, int port, int type, const char* proxyHost,
                                           int proxyPort, const char* user, const char* password,
                                           DWORD timeoutMs)
{
    // Wipes the credentials on every return path, success included.
    struct Forget {
        ProxySocket* socket;
        ~Forget() { socket->ClearCredentials(); }
    } forget{this};
    switch (type) {
        case kProxyNone:
            SetProxy(kProxyNone, "", 0);
            break;
        case kProxySocks4:
        case kProxySocks4a:
            SetProxy(type, proxyHost, proxyPort);
            break;
        case kProxySocks5:
        case kProxyHttp:
            if (user)
                SetProxy(type, proxyHost, proxyPort, user, password);
            else
                SetProxy(type, proxyHost, proxyPort);
            break;
        default:
            return FALSE;
    }
    // Checked after SetProxy, so Forget still wipes any credentials stored above.
    if (!done_ || port <= 0 || port > 0xFFFF) return FALSE;
    if (m_hSocket != INVALID_SOCKET) Close();
    if (!Create(0, SOCK_STREAM, kAllEvents)) return FALSE;
    ::ResetEvent(done_);
    sendCount_ = 0;
    connected_ = failed_ = false;
    // WSAEWOULDBLOCK means the attempt has started; the result arrives through the notifications.
    if (!Connect(host, UINT(port)) && ::WSAGetLastError() != WSAEWOULDBLOCK) {
        // Refused before anything went out (no proxy address, an unresolved SOCKS4 name).
        Close();
        return FALSE;
    }
    DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        // Socket notifications arrive as window messages, so they must be dispatched on this
        // thread for the handshake to run; WM_QUIT abandons the attempt.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Close();
                return FALSE;
            }
            ::DispatchMessageA(&msg);
        }
        if (failed_) break;
        if (connected_) return TRUE;
        // One deadline from the start: messages that keep coming do not extend it.
        DWORD spent = ::GetTickCount() - start;
        if (spent >= timeoutMs) break;
        // Wakes on the event or on any input, then goes back to dispatching.
        DWORD wait = ::MsgWaitForMultipleObjects(1, &done_, FALSE, timeoutMs - spent, QS_ALLINPUT);
        if (wait == WAIT_TIMEOUT || wait == WAIT_FAILED) break;
    }
    Close();
    return FALSE;
}

SOCKET BlockingProxySocket::Release()
{
    SOCKET handle = Detach();
    if (handle != INVALID_SOCKET) {
        // FIONBIO with 0 puts the handle back into blocking mode for whoever takes it.
        u_long blocking = 0;
        ::ioctlsocket(handle, FIONBIO, &blocking);
    }
    // Close runs after Detach, so it resets only the proxy state and leaves the returned handle
    // open.
    Close();  // only the state: the handle is no longer ours
    connected_ = false;
    return handle;
}
