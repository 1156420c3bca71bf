// The web-host seam behind the HTML view: the real host embeds the WebBrowser
// control (an OLE control site and a DWebBrowserEvents2 sink); tests install
// a factory that makes a fake host which records navigations and raises the
// events itself. Nothing here waits for a page: Navigate returns at once and
// the events come when (and if) the control sends them.
#pragma once
#include <windows.h>
#include "platform/classlib/cstring.h"

// What the host reports to its view (all on the UI thread).
class IWebHostEvents {
public:
    virtual ~IWebHostEvents() {}
    // *cancel = true stops the navigation.
    virtual void OnHostBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                       const char* headers, bool* cancel) = 0;
    virtual void OnHostNavigateComplete2(const char* url) = 0;
    virtual void OnHostDocumentComplete(const char* url) = 0;
    virtual void OnHostNavigateError(const char* url, const char* frame, DWORD status, bool* cancel) = 0;
};

class IWebHost {
public:
    // Makes the browser as a child of parent over rect; false when it cannot be made (the view then
    // stays blank and every other call does nothing).
    virtual bool Create(HWND parent, const RECT& rect, IWebHostEvents* events) = 0;
    // Tears the browser down and frees the host; no event reaches the view afterwards.
    virtual void Destroy() = 0;
    virtual void Move(const RECT& rect) = 0;
    // postData may be null; postLength 0 with postData set means its text length.
    virtual HRESULT Navigate(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                             const void* postData, DWORD postLength) = 0;
    virtual void Stop() = 0;
    virtual CString GetLocationURL() = 0;
    // The links of the shown document (none when there is no document).
    virtual int GetLinkCount() = 0;
    // The inner text of link index in the 8-bit code page.
    virtual bool GetLinkText(int index, CString& text) = 0;
    virtual bool ClickLink(int index) = 0;
    // The control's IWebBrowser2 and document (as IDispatch), null when there is none; not AddRef'ed.
    virtual IUnknown* GetBrowser() = 0;

protected:
    virtual ~IWebHost() {}
};

typedef IWebHost* (*WebHostFactory)();
// Installs the factory the HTML views use from now on (null: the real host); returns the old one.
WebHostFactory AfxSetWebHostFactory(WebHostFactory factory);
IWebHost* AfxCreateWebHost();
IWebHost* AfxCreateRealWebHost();

// OLE on the calling thread (once per thread); FALSE when OleInitialize failed.
BOOL AfxOleInit();
// Lets views host OLE controls: initialises OLE on the calling (UI) thread.
void AfxEnableControlContainer();
