// The web controls over a fake web host: the control takes its static's
// place, the domain list decides where the browser goes, the private links
// open as signed http addresses after the browser's event, the advert
// control's loaded and failed flags, clicking links by their text, and
// posted filters that are forged or left over.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/hand_over_registry.h"
#include "shell/controls/domain_filter.h"
#include "shell/framework/html_ctrl.h"
#include "shell/framework/navigate_filter.h"
#include "shell/mahjong/mj_game_app.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/fake_web_host.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Guards g_opened, which WaitForOpened reads between message pumps while the opener may add to it.
std::mutex g_openMutex;
std::vector<std::string> g_opened;
// Installed as the URL opener by SetUp, it records each call as verb|file|parameters, with null
// arguments as empty text, and returns 33.
INT_PTR RecordOpen(const char* verb, const char* file, const char* parameters) {
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_opened.push_back(std::string(verb ? verb : "") + "|" + (file ? file : "") + "|" +
                       (parameters ? parameters : ""));
    return 33;
}

// Signs as the platform would: the query the hall's sign text makes.
class WebApp : public CMJGameApp {
public:
    WebApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) {}
    void SetOffline(bool on) { offline_ = on; }
    // A signed address gets uid=7&sign=S after any query it already has, so "…/rank?id=3" becomes
    // "…/rank?id=3&uid=7&sign=S". An unsigned one comes back as given, which is what the offline
    // case expects.
    CString BuildSignedUrl(const char* address, bool signedAddress) override {
        return signedAddress ? AppendQuery(address, "uid=7&sign=S") : CString(address);
    }
};

// Refills the same static key with i * 7 + 3 on every call, so the records written in SetUp and
// the key handed to each control match byte for byte.
const uint8_t* ListKey() {
    static uint8_t key[kDeployKeyBytes];
    for (size_t i = 0; i < sizeof key; ++i) key[i] = uint8_t(i * 7 + 3);
    return key;
}

class WebViewTest : public ::testing::Test {
protected:
    // Writes a domain list of two encoded records back to back. Then it builds a parent holding a
    // static with the control's id, which CreateFromStatic replaces. The host that call creates is
    // the factory's latest, so Last must be read straight after it.
    void SetUp() override {
        folder_ = FreshTempFolder("advert-web-");
        list_ = folder_ + "domain.dat";
        std::string bytes;
        for (const char* name : {"allowed.com", "qivara.example"}) {
            uint8_t record[kDomainRecordBytes];
            ASSERT_TRUE(EncodeDomainRecord(name, ListKey(), record));
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        FILE* out = std::fopen(list_.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);

        const char* cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(parent_.CreateEx(0, cls, "web parent", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200),
                                     PaneTestParent(), 0));
        // Placed at (10, 20) and sized 100 × 50, the rectangle the control must take over.
        placeholder_ =
            ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, parent_.m_hWnd,
                              reinterpret_cast<HMENU>(kAdvertWebIdForTest), nullptr, nullptr);
        ASSERT_TRUE(control_.CreateFromStatic(kAdvertWebIdForTest, &parent_));
        host_ = FakeWebHostFactory::Last();
        ASSERT_NE(host_, nullptr);
        control_.SetDomainListFile(list_.c_str());
        control_.SetDomainKey(ListKey());
        control_.EnableDomainFilter(true);
        // Every external open goes to RecordOpen, and the record is emptied so each test starts
        // with none.
        SetUrlOpener(&RecordOpen);
        g_opened.clear();
    }
    // The opener is reset before anything else is torn down. The control may already be gone,
    // since one test destroys it. Pumping lets queued messages finish before the folder is
    // removed.
    void TearDown() override {
        SetUrlOpener(nullptr);
        if (control_.m_hWnd) control_.DestroyWindow();
        parent_.DestroyWindow();
        PumpPaneMessages();
        RemoveFolderTree(folder_);
    }
    // Pumps messages between 5 ms sleeps until count opens are recorded or 5 seconds pass, then
    // returns how many there are, which may be fewer; the unsigned tick difference stays right
    // across a counter wrap.
    size_t WaitForOpened(size_t count) {
        DWORD start = ::GetTickCount();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(g_openMutex);
                if (g_opened.size() >= count || ::GetTickCount() - start > 5000) return g_opened.size();
            }
            PumpPaneMessages();
            ::Sleep(5);
        }
    }

    static constexpr UINT kAdvertWebIdForTest = 135;
    // Declared before control_, so it is constructed before the control and destroyed after it.
    FakeWebHostFactory factory_;
    WebApp app_;
    std::string folder_, list_;
    CWnd parent_;
    HWND placeholder_ = nullptr;
    CAdvertHtmlCtrl control_;
    FakeWebHost* host_ = nullptr;
};

// The control adopts the static's id and its rectangle, mapped from screen to parent coordinates
// as (10, 20)–(110, 70). The static window is gone, and the host's parent is the control.
TEST_F(WebViewTest, TheControlTakesItsStaticsPlace) {
    EXPECT_FALSE(::IsWindow(placeholder_));
    EXPECT_EQ(::GetDlgItem(parent_.m_hWnd, kAdvertWebIdForTest), control_.m_hWnd);
    RECT r;
    ::GetWindowRect(control_.m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent_.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(host_->Parent(), control_.m_hWnd);
    CHtmlCtrl other;
    EXPECT_FALSE(other.CreateFromStatic(999, &parent_));  // no such control
    // A click makes no frame activate the control as its view.
    EXPECT_EQ(
        ::SendMessageA(control_.m_hWnd, WM_MOUSEACTIVATE, WPARAM(parent_.m_hWnd), MAKELPARAM(HTCLIENT, 0)),
        MA_ACTIVATE);
}

TEST_F(WebViewTest, TheDomainListDecidesWhereTheBrowserGoes) {
    struct Case {
        const char* address;
        bool goes;
    };
    const Case cases[] = {
        {"http://allowed.com/a.htm", true},
        {"http://www.allowed.com/", true},
        {"HTTP://x.y.Allowed.com/p", true},
        {"www.qivara.example/advert/window/5/vn.htm", true},  // no scheme: the host is tested
        {"http://evil.com/", false},
        {"javascript:void(0)", true},  // runs in the page already let in
        {"JavaScript:go('http://evil.com/')", true},
        {"http://javascript:x@evil.com/", false},
        {"vbscript:msgbox(1)", false},
        {"data:text/html,x", false},
        {"http://evil.com?.allowed.com", false},
        {"http://allowed.com@evil.com/", false},
        {"ftp://allowed.com/", false},
        {"about:blank", false},
        {"qvoapp:allowed.com", false},
        {"http://evil.com#.allowed.com", false},
        {"http://allowed.com#x.evil.com", true},
    };
    for (const Case& c : cases) {
        host_->went.clear();
        control_.Navigate(c.address);
        EXPECT_EQ(host_->went.size(), c.goes ? 1u : 0u) << c.address;
    }
    // Without the filter the browser goes anywhere; without the list only to
    // script addresses.
    control_.EnableDomainFilter(false);
    host_->went.clear();
    control_.Navigate("http://evil.com/");
    EXPECT_EQ(host_->went.size(), 1u);
    control_.EnableDomainFilter(true);
    control_.SetDomainListFile((folder_ + "missing.dat").c_str());
    host_->went.clear();
    control_.Navigate("http://allowed.com/");
    control_.Navigate("about:blank");
    EXPECT_TRUE(host_->went.empty());
    control_.Navigate("javascript:x()");
    EXPECT_EQ(host_->went, std::vector<std::string>{"javascript:x()"});
}

TEST_F(WebViewTest, PrivateLinksOpenAsSignedHttpAfterTheBrowsersEvent) {
    // "qvoold:" goes to the http address in the same control, signed unless offline.
    struct Case {
        const char* link;
        bool offline;
        const char* went;
    };
    const Case cases[] = {
        {"qvoold://allowed.com/rank?id=3", false, "http://allowed.com/rank?id=3&uid=7&sign=S"},
        {"QVOOLD://allowed.com/rank", false, "http://allowed.com/rank?uid=7&sign=S"},
        {"qvoold://allowed.com/rank", true, "http://allowed.com/rank"},
        {"qvoold://evil.com/rank", false, nullptr},  // the re-navigation meets the domain list
    };
    for (const Case& c : cases) {
        app_.SetOffline(c.offline);
        host_->went.clear();
        EXPECT_TRUE(host_->FollowLink(c.link)) << c.link;  // the browser does not go there
        EXPECT_TRUE(host_->went.empty()) << "handled inside the browser's event: " << c.link;
        // The re-navigation arrives as a queued message, so only this pump lets the host see the
        // http address: signed unless offline, and refused for evil.com.
        PumpPaneMessages();
        if (c.went)
            EXPECT_EQ(host_->went, std::vector<std::string>{c.went}) << c.link;
        else
            EXPECT_TRUE(host_->went.empty()) << c.link;
    }
    // "qvonew:" (in any case) opens the external browser instead.
    app_.SetOffline(false);
    host_->went.clear();
    // QvoNew in mixed case still counts. The opener gets no verb, iexplore as the file, and the
    // signed address in quotes as its parameters.
    EXPECT_TRUE(host_->FollowLink("QvoNew://allowed.com/shop?a=1"));
    ASSERT_EQ(WaitForOpened(1), 1u);
    EXPECT_EQ(g_opened[0], "|iexplore|\"http://allowed.com/shop?a=1&uid=7&sign=S\"");
    EXPECT_TRUE(host_->went.empty());
    // Once the link is handled, no navigate filter is left in the hand-over registry.
    EXPECT_EQ(HandOverRegistry::Instance().Count(kHandOverNavigateFilter), 0u);
}

TEST(NavigateFilterTest, OnlyTheSchemeNameBecomesHttp) {
    struct Case {
        const char* address;
        const char* http;
        bool old, isNew, blank, isHttp, app;
    };
    const Case cases[] = {
        {"qvoold://a.com/x?y=1:2", "http://a.com/x?y=1:2", true, false, false, false, false},
        {"QVONEW:b.com", "http:b.com", false, true, false, false, false},
        {"qvonew", "http", false, false, false, false, false},
        {"qvoapp://a.com", "http://a.com", false, false, false, false, true},
        {"QvoApp:x", "http:x", false, false, false, false, true},
        {"About:Blank", "http:Blank", false, false, true, false, false},
        {"about:blank#top", "http:blank#top", false, false, false, false, false},
        {"HTTP://a.com", "http://a.com", false, false, false, true, false},
        {"https://a.com", "http://a.com", false, false, false, false, false},
        {"", "http", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CNavigateFilter filter(nullptr, c.address);
        EXPECT_EQ(std::string(filter.ToHttpUrl()), c.http) << c.address;
        EXPECT_EQ(filter.IsOldScheme(), c.old) << c.address;
        EXPECT_EQ(filter.IsNewScheme(), c.isNew) << c.address;
        EXPECT_EQ(filter.IsAboutBlank(), c.blank) << c.address;
        EXPECT_EQ(filter.IsHttp(), c.isHttp) << c.address;
        EXPECT_EQ(filter.IsAppScheme(), c.app) << c.address;
        EXPECT_EQ(filter.Intercept(), c.old || c.isNew) << c.address;
    }
}

// A failure stays set once recorded, whether it comes from an error, a refused navigation or the
// cancel page. Loaded needs a completed non-blank address while no failure is recorded, and once
// set it survives a later error. Private and script links change neither flag.
TEST_F(WebViewTest, TheAdvertPageCountsAsLoadedOnlyWithoutAFailure) {
    struct Step {
        char what;  // n navigate, c complete, e error, l follow a link
        const char* url;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool failed, loaded;
    };
    const Case cases[] = {
        {"loaded", {{'n', "http://allowed.com/a"}, {'c', "http://allowed.com/a"}}, false, true},
        {"blank page", {{'c', "about:blank"}}, false, false},
        {"empty address", {{'c', ""}}, false, false},
        {"error first", {{'e', "http://allowed.com/a"}, {'c', "http://allowed.com/a"}}, true, false},
        {"refused, then fine",
         {{'n', "http://evil.com/"}, {'n', "http://allowed.com/a"}, {'c', "http://allowed.com/a"}},
         true,
         false},
        {"cancelled page", {{'l', "res://ieframe.dll/NAVCANCL.HTM"}}, true, false},
        {"private link", {{'l', "qvoold://allowed.com/x"}}, false, false},
        {"script link, then loaded",
         {{'n', "http://allowed.com/a"}, {'l', "javascript:void(0)"}, {'c', "http://allowed.com/a"}},
         false,
         true},
        {"loaded stays", {{'c', "http://allowed.com/a"}, {'e', "http://allowed.com/b"}}, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own hidden holder, static (id 7) and control, so no flag carries over
        // from one case to the next.
        CWnd holder;
        ASSERT_TRUE(
            holder.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 50, 50), &parent_, 0));
        ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 40, 40, holder.m_hWnd, reinterpret_cast<HMENU>(7),
                          nullptr, nullptr);
        CAdvertHtmlCtrl advert;
        ASSERT_TRUE(advert.CreateFromStatic(7, &holder));
        // The host just created by CreateFromStatic.
        FakeWebHost* host = FakeWebHostFactory::Last();
        advert.SetDomainListFile(list_.c_str());
        advert.SetDomainKey(ListKey());
        advert.EnableDomainFilter(true);
        for (const Step& s : c.steps) {
            if (s.what == 'n') advert.Navigate(s.url);
            if (s.what == 'c') host->Complete(s.url);
            if (s.what == 'e') {
                EXPECT_FALSE(host->Error(s.url)) << "the browser shows its error page";
            }
            if (s.what == 'l') host->FollowLink(s.url);
        }
        EXPECT_EQ(advert.HasNavigationFailed(), c.failed) << c.name;
        EXPECT_EQ(advert.IsPageLoaded(), c.loaded) << c.name;
        advert.DestroyWindow();
        holder.DestroyWindow();
        PumpPaneMessages();
    }
}

// Only links whose text matches exactly are clicked, each in turn: indexes 1 and 3 are clicked,
// but not the copy with a trailing space at 2.
TEST_F(WebViewTest, LinksAreClickedByTheirText) {
    host_->links = {"首页", "刷新排名", "刷新排名 ", "刷新排名"};
    control_.ClickLinkByText("刷新排名");
    EXPECT_EQ(host_->clicks, (std::vector<int>{1, 3}));
    host_->clicks.clear();
    // Neither a text with no match nor an empty link list clicks anything; the check below covers
    // both calls.
    control_.ClickLinkByText("没有");
    host_->links.clear();
    control_.ClickLinkByText("刷新排名");
    EXPECT_TRUE(host_->clicks.empty());
}

TEST_F(WebViewTest, ForgedAndLeftOverPrivateLinksAreDropped) {
    // A WM_HTML_NAVIGATE from elsewhere names no filter of this control.
    host_->went.clear();
    ::SendMessageA(control_.m_hWnd, WM_HTML_NAVIGATE, 0x41414141, 0);
    ::PostMessageA(control_.m_hWnd, WM_HTML_NAVIGATE, 0, 0);
    PumpPaneMessages();
    EXPECT_TRUE(host_->went.empty());
    // A link whose message has not come when the control goes is freed with it.
    EXPECT_TRUE(host_->FollowLink("qvoold://allowed.com/late"));
    // Between the link and its message, exactly one filter waits in the registry.
    EXPECT_EQ(HandOverRegistry::Instance().Count(kHandOverNavigateFilter), 1u);
    control_.DestroyWindow();
    EXPECT_EQ(HandOverRegistry::Instance().Count(kHandOverNavigateFilter), 0u);
    // The message still queued for the destroyed control is pumped away here, after its filter is
    // gone.
    PumpPaneMessages();
}

}  // namespace
