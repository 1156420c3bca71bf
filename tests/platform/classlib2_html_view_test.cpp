/*
 * Tests CHtmlView against a fake browser host installed through AfxSetWebHostFactory. The view
 * gets its host from the factory when it is created and passes itself as the host's event sink.
 * The fake turns each Navigate into a before-navigate callback and, unless that is cancelled, a
 * navigate-complete callback, which the view hands to its own overridables. FilteringView records
 * those overridables, and the last test switches to the real host.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/classlib/classlib.h"
#include "platform/classlib/html_view.h"

namespace {

// A host that records what the view asks and raises the browser's events itself.
class FakeWebHost : public IWebHost {
public:
    // The most recently created host, cleared when that host is destroyed, so a test can see that
    // the view released it.
    static FakeWebHost* last;
    // Makes Create fail for the no-browser test; SetUp resets it.
    static bool failCreate;
    std::vector<std::string> navigated;  // navigations that were not cancelled
    IWebHostEvents* events = nullptr;
    RECT rect = {0, 0, 0, 0};
    std::vector<std::string> links = {"排行", "首页", "排行"};
    std::vector<int> clicked;

    // The rectangle and event sink are stored only when creation succeeds.
    bool Create(HWND, const RECT& r, IWebHostEvents* e) override {
        if (failCreate) return false;
        rect = r;
        events = e;
        last = this;
        return true;
    }
    // The host deletes itself here, so nothing may use it afterwards.
    void Destroy() override {
        if (last == this) last = nullptr;
        delete this;
    }
    void Move(const RECT& r) override { rect = r; }
    // A cancel returns before the URL is recorded or completion is reported; both paths return
    // S_OK.
    HRESULT Navigate(const char* url, DWORD flags, const char* frame, const char* headers, const void*,
                     DWORD) override {
        bool cancel = false;
        events->OnHostBeforeNavigate2(url, flags, frame, headers, &cancel);
        if (cancel) return S_OK;
        navigated.push_back(url);
        events->OnHostNavigateComplete2(url);
        return S_OK;
    }
    void Stop() override {}
    // An empty CString until some navigation has gone through.
    CString GetLocationURL() override {
        return navigated.empty() ? CString() : CString(navigated.back().c_str());
    }
    int GetLinkCount() override { return (int)links.size(); }
    // An index out of range returns false and leaves text unchanged.
    bool GetLinkText(int i, CString& text) override {
        if (i < 0 || i >= (int)links.size()) return false;
        text = links[(size_t)i].c_str();
        return true;
    }
    bool ClickLink(int i) override {
        clicked.push_back(i);
        return true;
    }
    IUnknown* GetBrowser() override { return nullptr; }
};
FakeWebHost* FakeWebHost::last = nullptr;
bool FakeWebHost::failCreate = false;

IWebHost* MakeFake() { return new FakeWebHost; }

// Cancels every address of the "qvonew:" scheme and records the errors it hears of.
class FilteringView : public CHtmlView {
public:
    std::vector<std::string> before, errors, completed;
    DWORD lastStatus = 0;
    void OnBeforeNavigate2(const char* url, DWORD, const char*, const char*, BOOL* cancel) override {
        before.push_back(url);
        if (_strnicmp(url, "qvonew:", 7) == 0) *cancel = TRUE;
    }
    void OnNavigateError(const char* url, const char*, DWORD status, BOOL*) override {
        errors.push_back(url);
        lastStatus = status;
    }
    void OnDocumentComplete(const char* url) override { completed.push_back(url); }
};

class Classlib2HtmlView : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous factory is saved so TearDown can restore it.
        old_ = AfxSetWebHostFactory(&MakeFake);
        FakeWebHost::failCreate = false;
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, "web", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        parent_.DestroyWindow();
        AfxSetWebHostFactory(old_);
    }
    FilteringView* MakeView() {
        FilteringView* view = new FilteringView;  // deletes itself with its window
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent_, 0xE900))
            return nullptr;
        return view;
    }
    CWnd parent_;
    WebHostFactory old_ = nullptr;
};

TEST_F(Classlib2HtmlView, CancelInBeforeNavigate2StopsTheNavigation) {
    FilteringView* view = MakeView();
    ASSERT_NE(nullptr, view);
    FakeWebHost* host = FakeWebHost::last;
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(host, view->GetWebHost());
    view->Navigate("QVONEW://game/rank");
    view->Navigate("http://127.0.0.1/advert.html");
    EXPECT_EQ((std::vector<std::string>{"QVONEW://game/rank", "http://127.0.0.1/advert.html"}), view->before);
    // Only the uncancelled address reaches the host's record.
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1/advert.html"}, host->navigated);
    EXPECT_EQ(CString("http://127.0.0.1/advert.html"), view->GetLocationURL());
}

TEST_F(Classlib2HtmlView, NavigateErrorAndDocumentCompleteReachTheView) {
    FilteringView* view = MakeView();
    ASSERT_NE(nullptr, view);
    FakeWebHost* host = FakeWebHost::last;
    bool cancel = false;
    // The sink is called directly, bypassing Navigate; the view's handler leaves cancel untouched,
    // so it stays false.
    host->events->OnHostNavigateError("http://127.0.0.1/missing", "", 404, &cancel);
    host->events->OnHostDocumentComplete("http://127.0.0.1/advert.html");
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1/missing"}, view->errors);
    EXPECT_EQ(404u, view->lastStatus);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1/advert.html"}, view->completed);
}

TEST_F(Classlib2HtmlView, HostFollowsTheViewSizeAndGoesWithIt) {
    FilteringView* view = MakeView();
    ASSERT_NE(nullptr, view);
    FakeWebHost* host = FakeWebHost::last;
    // The host received the view's initial 300 by 200 rectangle.
    EXPECT_EQ(300, host->rect.right);
    ::MoveWindow(view->m_hWnd, 0, 0, 250, 120, FALSE);
    EXPECT_EQ(250, host->rect.right);
    EXPECT_EQ(120, host->rect.bottom);
    ::DestroyWindow(view->m_hWnd);
    EXPECT_EQ(nullptr, FakeWebHost::last);  // destroyed with the view
}

TEST_F(Classlib2HtmlView, WithoutABrowserTheViewStaysBlank) {
    // Host creation fails, yet the view is still created, and later calls find no host.
    FakeWebHost::failCreate = true;
    FilteringView* view = MakeView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(nullptr, view->GetWebHost());
    view->Navigate("http://127.0.0.1/advert.html");
    EXPECT_TRUE(view->before.empty());
    EXPECT_EQ(CString(""), view->GetLocationURL());
}

TEST_F(Classlib2HtmlView, RealHostNavigateReturnsWithoutWaitingForThePage) {
    // A null factory selects the real host; the control container is enabled so it can be hosted.
    AfxSetWebHostFactory(nullptr);
    AfxEnableControlContainer();
    FilteringView* view = MakeView();
    ASSERT_NE(nullptr, view);
    // under Wine without an HTML engine the control is made but never completes a page
    view->Navigate("about:blank");
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    if (view->GetWebHost()) {
        EXPECT_NE(nullptr, view->GetWebHost()->GetBrowser());
        // the control's own event reached the view through the sink
        EXPECT_EQ(std::vector<std::string>{"about:blank"}, view->before);
    }
    EXPECT_EQ(0, view->GetWebHost() ? view->GetWebHost()->GetLinkCount() : 0);
    ::DestroyWindow(view->m_hWnd);
}

}  // namespace
