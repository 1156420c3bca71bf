// CInternetSession and CHttpFile over WinINet: the least that a plain HTTP
// download needs. Failures are reported by return values (a null file, a
// FALSE), not by exceptions.
#pragma once
#include <windows.h>
#include <wininet.h>
#include "platform/classlib/object.h"
#include "platform/classlib/cstring.h"

// Connect, send and receive time-outs of a new session.
const DWORD kInternetDefaultTimeoutMs = 15000;

class CHttpFile : public CObject {
    DECLARE_DYNAMIC(CHttpFile)
public:
    ~CHttpFile() override;  // closes the handle
    // Up to count bytes; 0 at the end of the body or on a failure (GetLastError tells which).
    virtual UINT Read(void* buffer, UINT count);
    virtual void Close();
    BOOL QueryInfoStatusCode(DWORD& status) const;
    BOOL QueryInfo(DWORD level, CString& value) const;
    const CString& GetFileURL() const { return m_strUrl; }
    HINTERNET m_hFile;
    DWORD m_dwLastError;

private:
    friend class CInternetSession;
    CHttpFile(HINTERNET handle, const char* url);
    CString m_strUrl;
};

class CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)
public:
    explicit CInternetSession(const char* agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = PRE_CONFIG_INTERNET_ACCESS, const char* proxy = nullptr,
                              const char* bypass = nullptr, DWORD flags = 0);
    ~CInternetSession() override;  // closes the session

    // Opens an http:// or https:// address; null on failure (GetLastError: the WinINet error).
    // The caller deletes the file. An answer with an error status is still a file: see
    // CHttpFile::QueryInfoStatusCode.
    CHttpFile* OpenURL(const char* url, DWORD_PTR context = 1, DWORD flags = INTERNET_FLAG_TRANSFER_ASCII,
                       const char* headers = nullptr, DWORD headersLength = 0);
    BOOL SetOption(DWORD option, DWORD value);
    BOOL QueryOption(DWORD option, DWORD& value) const;
    virtual void Close();
    DWORD GetLastError() const { return m_dwLastError; }
    operator HINTERNET() const { return m_hSession; }

    HINTERNET m_hSession;

private:
    DWORD m_dwLastError;
};
