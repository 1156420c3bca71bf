/*
 * Wraps a Winsock socket in an object whose events arrive as window messages. Each thread owns one
 * hidden message-only window and a map from socket handle to object. Attach registers the handle
 * and asks WSAAsyncSelect to post WM_SOCKET_NOTIFY to that window; the window procedure looks up
 * the handle and calls the matching virtual On handler. Close, Detach and failed attaches remove
 * the handle and purge its queued notifications. Registration and removal use the calling thread's
 * state, so an object is handled on the thread that attached it.
 */
#include "platform/classlib/async_socket.h"
#include "platform/classlib/afx_core.h"
#include <map>
#include <vector>
#include <exception>
#include <stdio.h>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace {
const char kSocketWndClass[] = "ClassLib Socket Notify";
// The socket window's one message: wParam the socket, lParam WSAMAKESELECTREPLY(event, error).
const UINT WM_SOCKET_NOTIFY = WM_USER + 0x0373;
}  // namespace

// Per thread: the hidden window and the handle -> object map.
struct AsyncSocketThreadState {
    HWND window = nullptr;
    std::map<SOCKET, CAsyncSocket*> sockets;

    static AsyncSocketThreadState& Get()
    {
        // One state per thread; the window is created lazily by Window on first registration.
        static thread_local AsyncSocketThreadState state;
        return state;
    }
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND Window();
    static void Dispatch(CAsyncSocket* socket, int event, int error);
    // Takes out every pending notification for one socket (a closed or detached handle).
    void PurgePending(SOCKET s);
};

LRESULT CALLBACK AsyncSocketThreadState::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SOCKET_NOTIFY) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    AsyncSocketThreadState& st = Get();
    auto it = st.sockets.find((SOCKET)wParam);
    if (it == st.sockets.end()) return 0;  // late news of a handle closed or handed over
    Dispatch(it->second, WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    return 0;
}

void AsyncSocketThreadState::Dispatch(CAsyncSocket* socket, int event, int error)
{
    // Handler exceptions are caught and traced, so none unwinds through the window procedure into
    // the message loop.
    try {
        switch (event) {
            case FD_READ:
                socket->OnReceive(error);
                break;
            case FD_WRITE:
                socket->OnSend(error);
                break;
            case FD_OOB:
                socket->OnOutOfBandData(error);
                break;
            case FD_ACCEPT:
                socket->OnAccept(error);
                break;
            case FD_CONNECT:
                socket->OnConnect(error);
                break;
            case FD_CLOSE:
                socket->OnClose(error);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        AfxTrace("classlib: socket notification %d threw: %s\n", event, e.what());
    } catch (...) {
        AfxTrace("classlib: socket notification %d threw\n", event);
    }
}

HWND AsyncSocketThreadState::Window()
{
    // An existing window is reused; one that has been destroyed is created again.
    if (window && ::IsWindow(window)) return window;
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    // The class is registered once per process, and later threads find it through GetClassInfoA.
    if (!::GetClassInfoA(instance, kSocketWndClass, &wc)) {
        wc.lpfnWndProc = &AsyncSocketThreadState::WndProc;
        wc.hInstance = instance;
        wc.lpszClassName = kSocketWndClass;
        ::RegisterClassA(&wc);
    }
    // HWND_MESSAGE makes a message-only window that is never shown. If creation fails, window
    // stays null, which Attach reports as WSAENOBUFS.
    window =
        ::CreateWindowExA(0, kSocketWndClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    return window;
}

void AsyncSocketThreadState::PurgePending(SOCKET s)
{
    if (!window) return;
    std::vector<MSG> others;
    MSG msg;
    // Drains only this window's notify messages. Those for other sockets are reposted in their
    // original relative order.
    while (::PeekMessageA(&msg, window, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY, PM_REMOVE)) {
        if ((SOCKET)msg.wParam != s) others.push_back(msg);
    }
    for (const MSG& m : others) ::PostMessageA(window, m.message, m.wParam, m.lParam);
}

BOOL AfxSocketInit(WSADATA* data)
{
    WSADATA local;
    // Requests Winsock 1.1. When data is null, a local WSADATA receives the startup details.
    if (::WSAStartup(MAKEWORD(1, 1), data ? data : &local) != 0) return FALSE;
    return TRUE;
}

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET), m_hNotifyWnd(nullptr) {}

CAsyncSocket::~CAsyncSocket()
{
    // Destruction closes a handle that is still open, which also unregisters it and purges its
    // pending notifications.
    if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

CAsyncSocket* CAsyncSocket::FromHandle(SOCKET socket)
{
    AsyncSocketThreadState& st = AsyncSocketThreadState::Get();
    auto it = st.sockets.find(socket);
    return it == st.sockets.end() ? nullptr : it->second;
}

void CAsyncSocket::Register()
{
    AsyncSocketThreadState& st = AsyncSocketThreadState::Get();
    m_hNotifyWnd = st.Window();
    // A handle already in the map is taken over by this object.
    st.sockets[m_hSocket] = this;
}

void CAsyncSocket::Unregister()
{
    AsyncSocketThreadState& st = AsyncSocketThreadState::Get();
    auto it = st.sockets.find(m_hSocket);
    // The entry is erased only while it still points at this object. Queued notifications for the
    // handle are purged either way.
    if (it != st.sockets.end() && it->second == this) st.sockets.erase(it);
    st.PurgePending(m_hSocket);
    m_hNotifyWnd = nullptr;
}

BOOL CAsyncSocket::Socket(int type, long events, int protocol, int family)
{
    if (m_hSocket != INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKET s = ::socket(family, type, protocol);
    if (s == INVALID_SOCKET) return FALSE;
    // The new handle is closed here, and the error code Attach set is restored around closesocket.
    if (!Attach(s, events)) {
        int err = ::WSAGetLastError();
        ::closesocket(s);
        ::WSASetLastError(err);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address)
{
    if (!Socket(type, events)) return FALSE;
    // On a bind failure the socket is closed, and the bind error is restored after Close's
    // closesocket.
    if (Bind(port, address)) return TRUE;
    int err = ::WSAGetLastError();
    Close();
    ::WSASetLastError(err);
    return FALSE;
}

BOOL CAsyncSocket::Attach(SOCKET socket, long events)
{
    if (socket == INVALID_SOCKET || m_hSocket != INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_hSocket = socket;
    // Registering before AsyncSelect means a notification posted right after selection already
    // finds the object in the map.
    Register();
    if (!m_hNotifyWnd || !AsyncSelect(events)) {
        // A null window means creation failed, and WSAENOBUFS is reported for it.
        int err = m_hNotifyWnd ? ::WSAGetLastError() : WSAENOBUFS;
        Unregister();
        m_hSocket = INVALID_SOCKET;
        ::WSASetLastError(err);
        return FALSE;
    }
    return TRUE;
}

SOCKET CAsyncSocket::Detach()
{
    SOCKET s = m_hSocket;
    if (s == INVALID_SOCKET) return s;
    ::WSAAsyncSelect(s, m_hNotifyWnd, 0, 0);  // no more notifications to our window
    Unregister();
    m_hSocket = INVALID_SOCKET;
    return s;
}

BOOL CAsyncSocket::AsyncSelect(long events)
{
    if (m_hSocket == INVALID_SOCKET || !m_hNotifyWnd) {
        ::WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return ::WSAAsyncSelect(m_hSocket, m_hNotifyWnd, WM_SOCKET_NOTIFY, events) != SOCKET_ERROR;
}

namespace {
// A dotted address or a host name (first address); INADDR_NONE when neither.
unsigned long ResolveIPv4(const char* host)
{
    if (!host || !*host) return INADDR_NONE;
    unsigned long a = ::inet_addr(host);
    if (a != INADDR_NONE) return a;
    hostent* he = ::gethostbyname(host);
    // Only a 4-byte IPv4 answer is accepted, and its first address is used.
    if (!he || he->h_addrtype != AF_INET || he->h_length != 4 || !he->h_addr_list || !he->h_addr_list[0])
        return INADDR_NONE;
    unsigned long out;
    memcpy(&out, he->h_addr_list[0], 4);
    return out;
}

void ToText(const sockaddr_in& sin, CString& address, UINT& port)
{
    address = ::inet_ntoa(sin.sin_addr);
    port = ntohs(sin.sin_port);
}
}  // namespace

BOOL CAsyncSocket::Bind(UINT port, const char* address)
{
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons((u_short)port);
    // A null or empty address binds to every interface (INADDR_ANY).
    if (address && *address) {
        unsigned long a = ResolveIPv4(address);
        if (a == INADDR_NONE) {
            ::WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        sin.sin_addr.s_addr = a;
    } else {
        sin.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    return Bind(reinterpret_cast<SOCKADDR*>(&sin), sizeof sin);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* address, int length)
{
    return ::bind(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int backlog) { return ::listen(m_hSocket, backlog) != SOCKET_ERROR; }

BOOL CAsyncSocket::Connect(const char* host, UINT port)
{
    unsigned long a = ResolveIPv4(host);
    if (a == INADDR_NONE) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons((u_short)port);
    sin.sin_addr.s_addr = a;
    return Connect(reinterpret_cast<SOCKADDR*>(&sin), sizeof sin);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* address, int length)
{
    return ::connect(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* length)
{
    // The receiving object must not already hold a socket.
    if (connected.m_hSocket != INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKET s = ::accept(m_hSocket, address, length);
    if (s == INVALID_SOCKET) return FALSE;
    if (!connected.Attach(s)) {
        int err = ::WSAGetLastError();
        ::closesocket(s);
        ::WSASetLastError(err);
        return FALSE;
    }
    return TRUE;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET) return;
    SOCKET s = m_hSocket;
    // Unregister runs while m_hSocket still names the handle, so its map entry and queued
    // notifications go before the handle is closed.
    Unregister();
    m_hSocket = INVALID_SOCKET;
    ::closesocket(s);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags)
{
    return ::recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

int CAsyncSocket::Send(const void* buffer, int length, int flags)
{
    return ::send(m_hSocket, static_cast<const char*>(buffer), length, flags);
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* address, int* length)
{
    return ::getpeername(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetPeerName(CString& address, UINT& port)
{
    sockaddr_in sin = {};
    int len = sizeof sin;
    if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&sin), &len)) return FALSE;
    ToText(sin, address, port);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* address, int* length)
{
    return ::getsockname(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockName(CString& address, UINT& port)
{
    sockaddr_in sin = {};
    int len = sizeof sin;
    if (!GetSockName(reinterpret_cast<SOCKADDR*>(&sin), &len)) return FALSE;
    ToText(sin, address, port);
    return TRUE;
}

BOOL CAsyncSocket::SetSockOpt(int option, const void* value, int length, int level)
{
    return ::setsockopt(m_hSocket, level, option, static_cast<const char*>(value), length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockOpt(int option, void* value, int* length, int level)
{
    return ::getsockopt(m_hSocket, level, option, static_cast<char*>(value), length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::IOCtl(long command, DWORD* argument)
{
    // The argument's value is passed in, and the value Winsock writes back (such as FIONREAD's
    // byte count) is returned through it.
    u_long value = argument ? *argument : 0;
    if (::ioctlsocket(m_hSocket, command, &value) == SOCKET_ERROR) return FALSE;
    if (argument) *argument = value;
    return TRUE;
}

BOOL CAsyncSocket::ShutDown(int how) { return ::shutdown(m_hSocket, how) != SOCKET_ERROR; }

// The default handlers do nothing; derived classes override the ones for the events they selected.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
