/*
 * Implements the web-view chain. CFilteredHtmlCtrl first lifts out the private links: it cancels
 * each one and posts it as a CNavigateFilter to its own window, where OnHtmlNavigate runs it and
 * frees it. An address that is not lifted out goes on to CFixHtmlView, which refuses anything
 * outside the domain list while the filter is on. CAdvertHtmlCtrl watches the same events to
 * record whether its page failed or loaded.
 */
#include <winsock2.h>

#include "shell/framework/html_ctrl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "net/hand_over_registry.h"
#include "net/net_log.h"
#include "shell/framework/navigate_filter.h"

namespace {

const char kCancelledPage[] = "navcancl.";  // the browser's page of a cancelled navigation
const char kAboutBlank[] = "about:blank";
const char kScriptPrefix[] = "javascript:";

// Lowercases a copy of text, so part must already be lowercase, as both callers' constants are; a
// null text is searched as an empty string.
bool ContainsNoCase(const char* text, const char* part) {
    CString lower(text ? text : "");
    lower.MakeLower();
    return std::strstr(lower, part) != nullptr;
}

// What kind of address the domain filter refused, for the log.
const char* RefusedKind(const char* url) {
    // A filter with no control only classifies the address, so the log names the kind of address
    // and never the address itself.
    CNavigateFilter filter(nullptr, url);
    if (filter.IsHttp()) return "an http address";
    if (filter.IsAboutBlank()) return "about:blank";
    if (filter.IsAppScheme()) return "a qvoapp: link";
    return "an address";
}

}  // namespace

// ---- CFixHtmlView

IMPLEMENT_DYNCREATE(CFixHtmlView, CHtmlView)

CFixHtmlView::CFixHtmlView() = default;
CFixHtmlView::~CFixHtmlView() = default;

// A script address passes without the list, matched on its 11-byte prefix in any case; any other
// address, null included, goes to the list's own test.
bool CFixHtmlView::IsAllowedUrl(const char* address) {
    // A script address runs in the page that the filter let in.
    if (address && _strnicmp(address, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) return true;
    return domains_.IsAllowedUrl(address);
}

int CFixHtmlView::LoadAllowedDomains(std::vector<CString>* list) { return domains_.LoadAllowedDomains(list); }

void CFixHtmlView::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                     const char* headers, BOOL* cancel) {
    // With the filter off every address reaches the browser; a refused one is cancelled and the
    // base never sees it.
    if (domainFilterOn_ && !IsAllowedUrl(url)) {
        WriteLog("web view: %s outside the domain list is refused", RefusedKind(url));
        *cancel = TRUE;
        return;
    }
    CHtmlView::OnBeforeNavigate2(url, flags, targetFrame, headers, cancel);
}

// ---- CHtmlCtrl

IMPLEMENT_DYNAMIC(CHtmlCtrl, CFixHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CFixHtmlView)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

BOOL CHtmlCtrl::CreateFromStatic(UINT id, CWnd* parent) {
    HWND placeholder = parent ? ::GetDlgItem(parent->GetSafeHwnd(), int(id)) : nullptr;
    if (!placeholder) return FALSE;
    RECT rect;
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    ::DestroyWindow(placeholder);
    // The placeholder is already destroyed, so the new control takes over its id without a
    // duplicate; its rectangle was mapped from screen to parent client coordinates as two points.
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id, nullptr);
}

// Ends the hosted browser, then takes the plain window's destroy handling rather than the view's.
void CHtmlCtrl::OnDestroy() {
    // The plain window's handling: a control is no view of a frame.
    DestroyHost();
    CWnd::OnDestroy();
}

int CHtmlCtrl::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }

// ---- CFilteredHtmlCtrl

IMPLEMENT_DYNAMIC(CFilteredHtmlCtrl, CHtmlCtrl)

BEGIN_MESSAGE_MAP(CFilteredHtmlCtrl, CHtmlCtrl)
    ON_MESSAGE(WM_HTML_NAVIGATE, OnHtmlNavigate)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFilteredHtmlCtrl::CFilteredHtmlCtrl() = default;

CFilteredHtmlCtrl::~CFilteredHtmlCtrl() { DropPending(); }

// Frees a queued filter only when the hand-over registry yields it; a WM_HTML_NAVIGATE that
// arrives later still goes through TakeHandedOver before its pointer is used.
void CFilteredHtmlCtrl::DropPending() {
    for (CNavigateFilter* filter : pending_)
        if (TakeHandedOver(kHandOverNavigateFilter, filter, "web view end")) delete filter;
    pending_.clear();
}

void CFilteredHtmlCtrl::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                          const char* headers, BOOL* cancel) {
    auto filter = std::make_unique<CNavigateFilter>(this, url);
    if (filter->Intercept()) {
        // Handled after the browser's event has returned.
        *cancel = TRUE;
        CNavigateFilter* posted = filter.get();
        // After a successful post, pending_ owns the filter until OnHtmlNavigate or DropPending;
        // if the post fails, the unique_ptr frees it. The link stays cancelled either way.
        if (PostHandedOver(m_hWnd, WM_HTML_NAVIGATE, kHandOverNavigateFilter, posted)) {
            pending_.push_back(filter.release());
        } else {
            WriteLog("web view: a private link could not be posted");
        }
        return;
    }
    // An ordinary address frees its filter, which wipes the address, and goes on to the domain
    // test.
    filter.reset();
    CFixHtmlView::OnBeforeNavigate2(url, flags, targetFrame, headers, cancel);
}

LRESULT CFilteredHtmlCtrl::OnHtmlNavigate(WPARAM wParam, LPARAM) {
    auto* filter = reinterpret_cast<CNavigateFilter*>(wParam);
    // wparam is used only when the registry yields it; the filter then leaves pending_ and is
    // deleted after Execute, whose value becomes the message result.
    if (!TakeHandedOver(kHandOverNavigateFilter, filter, "WM_HTML_NAVIGATE")) return 0;
    pending_.erase(std::remove(pending_.begin(), pending_.end(), filter), pending_.end());
    std::unique_ptr<CNavigateFilter> owned(filter);
    return owned->Execute();
}

void CFilteredHtmlCtrl::OnDestroy() {
    DropPending();
    CHtmlCtrl::OnDestroy();
}

void CFilteredHtmlCtrl::ClickLinkByText(const char* text) {
    IWebHost* host = GetWebHost();
    if (!host || !text) return;
    int count = host->GetLinkCount();
    for (int i = 0; i < count; ++i) {
        CString inner;
        if (!host->GetLinkText(i, inner)) continue;
        // Clicks every link whose text matches byte for byte, not just the first.
        if (std::strcmp(inner, text) == 0) host->ClickLink(i);
    }
}

// ---- CAdvertHtmlCtrl

IMPLEMENT_DYNAMIC(CAdvertHtmlCtrl, CFilteredHtmlCtrl)

void CAdvertHtmlCtrl::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                        const char* headers, BOOL* cancel) {
    CNavigateFilter filter(this, url);
    // Decided before the base call, because the base also cancels private links and that cancel
    // must not count as a failure.
    bool ownLink = filter.Intercept();
    if (!ownLink && ContainsNoCase(url, kCancelledPage)) navigationFailed_ = true;
    CFilteredHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, headers, cancel);
    // A refused address fails the page whether or not the browser shows its
    // page of a cancelled navigation.
    if (!ownLink && *cancel) navigationFailed_ = true;
}

void CAdvertHtmlCtrl::OnDocumentComplete(const char* url) {
    // A load counts only for a non-empty address other than about:blank while no failure is
    // recorded; failure is never reset, so an error followed by a completed document leaves
    // pageLoaded_ false.
    if (url && *url && !ContainsNoCase(url, kAboutBlank) && !navigationFailed_) pageLoaded_ = true;
    CFilteredHtmlCtrl::OnDocumentComplete(url);
}

void CAdvertHtmlCtrl::OnNavigateError(const char* url, const char* frame, DWORD status, BOOL* cancel) {
    // The browser shows its error page (cancel stays as it is).
    navigationFailed_ = true;
    CFilteredHtmlCtrl::OnNavigateError(url, frame, status, cancel);
}
