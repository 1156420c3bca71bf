// CAsyncSocket: a non-blocking WinSock 1.1 socket whose notifications arrive
// as virtual calls on the thread that created (or attached) it, through that
// thread's hidden socket window.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include "platform/classlib/object.h"
#include "platform/classlib/cstring.h"

// WSAStartup for version 1.1; FALSE when the socket layer cannot start. data may be null.
BOOL AfxSocketInit(WSADATA* data = nullptr);

class CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    CAsyncSocket();
    ~CAsyncSocket() override;  // closes the socket

    enum { kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE };

    SOCKET m_hSocket;
    operator SOCKET() const { return m_hSocket; }

    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = kAllEvents,
                const char* address = nullptr);
    BOOL Socket(int type = SOCK_STREAM, long events = kAllEvents, int protocol = 0, int family = AF_INET);
    // Takes over a socket handle: its notifications come to this object from now on.
    BOOL Attach(SOCKET socket, long events = kAllEvents);
    // Gives the handle up without closing it: no more notifications reach this object.
    SOCKET Detach();
    static CAsyncSocket* FromHandle(SOCKET socket);  // this thread's object of the handle, or null

    BOOL Bind(UINT port, const char* address = nullptr);
    BOOL Bind(const SOCKADDR* address, int length);
    BOOL AsyncSelect(long events = kAllEvents);
    BOOL Listen(int backlog = 5);
    BOOL GetPeerName(CString& address, UINT& port);
    BOOL GetPeerName(SOCKADDR* address, int* length);
    BOOL GetSockName(CString& address, UINT& port);
    BOOL GetSockName(SOCKADDR* address, int* length);
    BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
    BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET);
    BOOL IOCtl(long command, DWORD* argument);
    BOOL ShutDown(int how = 1);
    static int GetLastError() { return ::WSAGetLastError(); }

    // ---- overridables
    // FALSE with WSAEWOULDBLOCK: the connect is under way (OnConnect follows).
    virtual BOOL Connect(const char* host, UINT port);
    virtual BOOL Connect(const SOCKADDR* address, int length);
    virtual BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* length = nullptr);
    virtual void Close();
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnOutOfBandData(int error);
    virtual void OnAccept(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    friend struct AsyncSocketThreadState;
    void Register();
    void Unregister();
    HWND m_hNotifyWnd;  // the hidden window of the thread that owns the handle
};
