// The web views of the panes. CFixHtmlView is an HTML view that goes only to
// the hosts of the platform's domain list, and to "javascript:" addresses
// (they run in the page it shows; no other script or data scheme);
// CHtmlCtrl is that view as a child control of a form view, made in place of
// one of its statics; CFilteredHtmlCtrl takes the private "qvoold:" and
// "qvonew:" links out of the browser and opens them as signed http addresses,
// and clicks the document's links by their text; CAdvertHtmlCtrl, the advert
// pane's control, notes whether its page failed or loaded.
#pragma once
#include <winsock2.h>

#include <cstdint>
#include <vector>

#include "platform/classlib/classlib.h"
#include "platform/classlib/html_view.h"
#include "shell/controls/domain_filter.h"

class CNavigateFilter;

// filtered control -> itself (posted): wparam the CNavigateFilter of an
// intercepted private link, handed over under kHandOverNavigateFilter; the
// control runs it and deletes it.
constexpr UINT WM_HTML_NAVIGATE = WM_APP + 1465;          // 34233
constexpr uint32_t kHandOverNavigateFilter = 0x4E415646;  // "NAVF"

class CFixHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(CFixHtmlView)
public:
    CFixHtmlView();
    ~CFixHtmlView() override;

    // True for a "javascript:" address (any case), else the domain test of
    // the list (domain_filter.h).
    virtual bool IsAllowedUrl(const char* address);
    virtual int LoadAllowedDomains(std::vector<CString>* list);

    void EnableDomainFilter(bool on) { domainFilterOn_ = on; }
    bool IsDomainFilterOn() const { return domainFilterOn_; }
    void SetDomainListFile(const char* path) { domains_.SetDomainListFile(path); }
    // The list's key; without one the list is empty.
    void SetDomainKey(const uint8_t key[kDeployKeyBytes]) { domains_.SetKey(key); }

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                           BOOL* cancel) override;

protected:
    bool domainFilterOn_ = false;
    CDomainFilter domains_;
};

class CHtmlCtrl : public CFixHtmlView {
    DECLARE_DYNAMIC(CHtmlCtrl)
public:
    // Takes the place of the parent's control id (its rectangle and id); false
    // when the parent has no such control or the view cannot be made.
    BOOL CreateFromStatic(UINT id, CWnd* parent);

protected:
    // A member of its pane: not deleted with its window.
    void PostNcDestroy() override {}
    void OnDestroy();
    int OnMouseActivate(CWnd* desktop, UINT hit, UINT message);
    DECLARE_MESSAGE_MAP()
};

class CFilteredHtmlCtrl : public CHtmlCtrl {
    DECLARE_DYNAMIC(CFilteredHtmlCtrl)
public:
    CFilteredHtmlCtrl();
    ~CFilteredHtmlCtrl() override;

    // Clicks every link of the shown document whose text is text (GBK).
    virtual void ClickLinkByText(const char* text);

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                           BOOL* cancel) override;

protected:
    LRESULT OnHtmlNavigate(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void DropPending();

    // Intercepted links whose WM_HTML_NAVIGATE has not come yet (freed with the window).
    std::vector<CNavigateFilter*> pending_;
    DECLARE_MESSAGE_MAP()
};

class CAdvertHtmlCtrl : public CFilteredHtmlCtrl {
    DECLARE_DYNAMIC(CAdvertHtmlCtrl)
public:
    // Both flags, once set, stay set.
    bool HasNavigationFailed() const { return navigationFailed_; }
    bool IsPageLoaded() const { return pageLoaded_; }

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                           BOOL* cancel) override;
    void OnDocumentComplete(const char* url) override;
    void OnNavigateError(const char* url, const char* frame, DWORD status, BOOL* cancel) override;

protected:
    bool navigationFailed_ = false;
    bool pageLoaded_ = false;
};
