// A web host that shows no page: it raises BeforeNavigate2 at each
// Navigate as a browser does, records where it went, holds a document's
// links and records their clicks; the test raises the other events. While a
// FakeWebHostFactory lives, every HTML view gets one.
#pragma once
#include <winsock2.h>

#include <string>
#include <vector>

#include "platform/classlib/web_host.h"

class FakeWebHost : public IWebHost {
public:
    bool Create(HWND parent, const RECT& rect, IWebHostEvents* events) override {
        parent_ = parent;
        rect_ = rect;
        events_ = events;
        return true;
    }
    void Destroy() override;
    void Move(const RECT& rect) override { rect_ = rect; }
    HRESULT Navigate(const char* url, DWORD flags, const char* targetFrame, const char* headers, const void*,
                     DWORD) override {
        asked.push_back(url ? url : "");
        bool cancel = false;
        if (events_) events_->OnHostBeforeNavigate2(url, flags, targetFrame, headers, &cancel);
        if (!cancel) {
            went.push_back(url ? url : "");
            location_ = url ? url : "";
        }
        return S_OK;
    }
    void Stop() override {}
    CString GetLocationURL() override { return CString(location_.c_str()); }
    int GetLinkCount() override { return int(links.size()); }
    bool GetLinkText(int index, CString& text) override {
        if (index < 0 || index >= int(links.size())) return false;
        text = links[size_t(index)].c_str();
        return true;
    }
    bool ClickLink(int index) override {
        clicks.push_back(index);
        return true;
    }
    IUnknown* GetBrowser() override { return nullptr; }

    // The events a browser would raise.
    void Complete(const char* url) {
        if (events_) events_->OnHostDocumentComplete(url);
    }
    bool Error(const char* url, DWORD status = 404) {
        bool cancel = false;
        if (events_) events_->OnHostNavigateError(url, "", status, &cancel);
        return cancel;
    }
    // A link of the page (BeforeNavigate2 without a Navigate call): true when cancelled.
    bool FollowLink(const char* url) {
        bool cancel = false;
        if (events_) events_->OnHostBeforeNavigate2(url, 0, "", "", &cancel);
        if (!cancel) went.push_back(url);
        return cancel;
    }
    HWND Parent() const { return parent_; }
    const RECT& Rect() const { return rect_; }

    std::vector<std::string> asked, went, links;
    std::vector<int> clicks;

private:
    HWND parent_ = nullptr;
    RECT rect_ = {};
    IWebHostEvents* events_ = nullptr;
    std::string location_;
};

// Installs the fake host for the HTML views made while it lives; Last() is
// the host of the view made last (null once that view has gone).
class FakeWebHostFactory {
public:
    FakeWebHostFactory() { previous_ = AfxSetWebHostFactory(&Make); }
    ~FakeWebHostFactory() {
        AfxSetWebHostFactory(previous_);
        Last() = nullptr;
    }
    static FakeWebHost*& Last() {
        static FakeWebHost* last = nullptr;
        return last;
    }

private:
    static IWebHost* Make() {
        Last() = new FakeWebHost;
        return Last();
    }
    WebHostFactory previous_;
};

inline void FakeWebHost::Destroy() {
    if (FakeWebHostFactory::Last() == this) FakeWebHostFactory::Last() = nullptr;
    delete this;
}
