/*
 * Wraps WinINet for plain HTTP downloads. CInternetSession opens the session handle, sets default
 * time-outs and, through OpenURL, hands out CHttpFile objects that own one request handle each;
 * the caller reads the body with Read and inspects headers with QueryInfo or QueryInfoStatusCode.
 * Neither class throws: each records the last WinINet error in its m_dwLastError and returns 0,
 * FALSE or null. Both Close methods null the handle after closing it, so a later Close or the
 * destructor does not close it twice.
 */
#include "platform/classlib/internet_session.h"
#include <string.h>

IMPLEMENT_DYNAMIC(CHttpFile, CObject)
IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CHttpFile::CHttpFile(HINTERNET handle, const char* url) : m_hFile(handle), m_dwLastError(0), m_strUrl(url) {}

CHttpFile::~CHttpFile() { Close(); }

UINT CHttpFile::Read(void* buffer, UINT count)
{
    // A closed file, a null buffer or a zero count all read as 0 bytes without touching
    // m_dwLastError.
    if (!m_hFile || !buffer || count == 0) return 0;
    DWORD got = 0;
    if (!::InternetReadFile(m_hFile, buffer, count, &got)) {
        m_dwLastError = ::GetLastError();
        return 0;
    }
    // Cleared on success, so a 0 return with m_dwLastError 0 means the end of the body rather than
    // a failure.
    m_dwLastError = 0;
    return got <= count ? got : count;
}

void CHttpFile::Close()
{
    if (m_hFile) ::InternetCloseHandle(m_hFile);
    m_hFile = nullptr;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const
{
    status = 0;
    if (!m_hFile) return FALSE;
    DWORD size = sizeof status;
    return ::HttpQueryInfoA(m_hFile, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                            nullptr);
}

BOOL CHttpFile::QueryInfo(DWORD level, CString& value) const
{
    value.Empty();
    if (!m_hFile) return FALSE;
    char text[1024];
    // One byte is held back for the terminator; a header longer than 1023 bytes makes the call
    // fail and value stays empty.
    DWORD size = sizeof text - 1;
    if (!::HttpQueryInfoA(m_hFile, level, text, &size, nullptr)) return FALSE;
    text[size < sizeof text ? size : sizeof text - 1] = 0;
    value = text;
    return TRUE;
}

CInternetSession::CInternetSession(const char* agent, DWORD_PTR, DWORD accessType, const char* proxy,
                                   const char* bypass, DWORD flags)
    : m_hSession(nullptr), m_dwLastError(0)
{
    char name[MAX_PATH] = {0};
    // With no agent the executable's file name is used, e.g. a module path ending in \bin\tool.exe
    // gives the agent tool.exe; a path with no backslash is used whole.
    if (!agent) {
        ::GetModuleFileNameA(nullptr, name, MAX_PATH - 1);
        const char* base = strrchr(name, '\\');
        agent = base ? base + 1 : name;
    }
    m_hSession = ::InternetOpenA(agent, accessType, proxy, bypass, flags);
    if (!m_hSession) {
        m_dwLastError = ::GetLastError();
        return;
    }
    // Time-outs are set only once the session handle exists, since SetOption fails without it.
    SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kInternetDefaultTimeoutMs);
    SetOption(INTERNET_OPTION_SEND_TIMEOUT, kInternetDefaultTimeoutMs);
    SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kInternetDefaultTimeoutMs);
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close()
{
    if (m_hSession) ::InternetCloseHandle(m_hSession);
    m_hSession = nullptr;
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value)
{
    if (!m_hSession) return FALSE;
    return ::InternetSetOptionA(m_hSession, option, &value, sizeof value);
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const
{
    value = 0;
    if (!m_hSession) return FALSE;
    DWORD size = sizeof value;
    return ::InternetQueryOptionA(m_hSession, option, &value, &size);
}

CHttpFile* CInternetSession::OpenURL(const char* url, DWORD_PTR context, DWORD flags, const char* headers,
                                     DWORD headersLength)
{
    if (!m_hSession || !url) {
        m_dwLastError = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    if (_strnicmp(url, "http://", 7) != 0 && _strnicmp(url, "https://", 8) != 0) {
        m_dwLastError = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        return nullptr;
    }
    // A zero length with headers present becomes -1, which WinINet reads as a zero-terminated
    // header string.
    if (headers && headersLength == 0) headersLength = (DWORD)-1;
    HINTERNET h = ::InternetOpenUrlA(m_hSession, url, headers, headers ? headersLength : 0,
                                     flags | INTERNET_FLAG_NO_UI, context);
    if (!h) {
        m_dwLastError = ::GetLastError();
        return nullptr;
    }
    m_dwLastError = 0;
    // The new file owns h and closes it when deleted.
    return new CHttpFile(h, url);
}
