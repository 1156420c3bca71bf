/*
 * Classifies one address by its scheme prefix, ignoring case. After the browser event has
 * returned, it carries out an intercepted private link: the address is rewritten to http, then
 * either opened through the application's services or signed and navigated in the control.
 */
#include <winsock2.h>

#include "shell/framework/navigate_filter.h"

#include <cstring>

#include "net/net_log.h"
#include "shell/framework/game_app.h"
#include "shell/framework/html_ctrl.h"

const char kNewSchemePrefix[] = "qvonew:";
const char kOldSchemePrefix[] = "qvoold:";
const char kAppSchemePrefix[] = "qvoapp:";

namespace {

const char kHttpScheme[] = "http";
const char kHttpPrefix[] = "http:";
const char kAboutBlank[] = "about:blank";

bool BeginsWithNoCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

CNavigateFilter::CNavigateFilter(CFixHtmlView* control, const char* address)
    : address_(address ? address : ""), control_(control) {}

// The address can lead to a signed one, so its bytes are overwritten before it is freed.
CNavigateFilter::~CNavigateFilter() { WipeText(&address_); }

bool CNavigateFilter::IsOldScheme() const { return BeginsWithNoCase(address_, kOldSchemePrefix); }

bool CNavigateFilter::IsNewScheme() const { return BeginsWithNoCase(address_, kNewSchemePrefix); }

bool CNavigateFilter::IsAboutBlank() const { return _stricmp(address_, kAboutBlank) == 0; }

bool CNavigateFilter::IsHttp() const { return BeginsWithNoCase(address_, kHttpPrefix); }

bool CNavigateFilter::IsAppScheme() const { return BeginsWithNoCase(address_, kAppSchemePrefix); }

bool CNavigateFilter::Intercept() const { return IsOldScheme() || IsNewScheme(); }

CString CNavigateFilter::ToHttpUrl() const {
    CString url(kHttpScheme);
    int colon = address_.Find(':');
    if (colon >= 0) url += address_.Mid(colon);
    return url;
}

// Returns 1 on every path, including when there is no application; the old scheme also needs the
// control's window to still exist.
int CNavigateFilter::Execute() {
    CGameApp* app = GetGameApp();
    if (!app) return 1;
    CString http = ToHttpUrl();
    bool signedAddress = !app->IsOffline();
    if (IsNewScheme()) {
        app->Services().OpenUrl(http, signedAddress);
    } else if (IsOldScheme() && control_ && control_->GetSafeHwnd()) {
        CString target = app->BuildSignedUrl(http, signedAddress);
        control_->Navigate(target);
        WipeText(&target);
    }
    return 1;
}
