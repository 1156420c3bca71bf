// CHtmlView: a view that shows web pages through a web host (web_host.h).
// The host's events arrive as the virtual On... calls; a view whose browser
// cannot be made stays blank and its calls do nothing.
#pragma once
#include "platform/classlib/doc_view.h"
#include "platform/classlib/web_host.h"

class CHtmlView : public CView, public IWebHostEvents {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;

    void Navigate(const char* url, DWORD flags = 0, const char* targetFrame = nullptr,
                  const char* headers = nullptr, const void* postData = nullptr, DWORD postLength = 0);
    void Navigate2(const char* url, DWORD flags = 0, const char* targetFrame = nullptr,
                   const char* headers = nullptr, const void* postData = nullptr, DWORD postLength = 0)
    {
        Navigate(url, flags, targetFrame, headers, postData, postLength);
    }
    void Stop();
    CString GetLocationURL() const;
    IWebHost* GetWebHost() const { return m_pHost; }  // null when the browser could not be made

    // ---- overridables (the browser's events)
    virtual void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                                   BOOL* cancel);
    virtual void OnNavigateComplete2(const char* url);
    virtual void OnDocumentComplete(const char* url);
    virtual void OnNavigateError(const char* url, const char* frame, DWORD status, BOOL* cancel);
    void OnDraw(CDC* dc) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    int OnMouseActivate(CWnd* desktop, UINT hit, UINT message);
    void DestroyHost();

    IWebHost* m_pHost;
    DECLARE_MESSAGE_MAP()

private:
    void OnHostBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                               bool* cancel) override;
    void OnHostNavigateComplete2(const char* url) override;
    void OnHostDocumentComplete(const char* url) override;
    void OnHostNavigateError(const char* url, const char* frame, DWORD status, bool* cancel) override;
};
