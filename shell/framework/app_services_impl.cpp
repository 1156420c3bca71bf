/*
 * Implements the application's shared services. Paths come from the program folder, which is
 * either set or taken from the module file name, and from the platform folder, and INI values are
 * read through a fixed-size buffer. A web address is checked, copied into a heap UrlOpenRequest
 * and opened on a new thread. That thread posts WM_URL_OPENED, and the main window then owns the
 * request and frees it. Modeless countdown boxes are tracked by window handle per kind to cap how
 * many stay open. Portraits load once per picture id into the large image list, and each is also
 * copied into the small one.
 */
#include "shell/framework/app_services_impl.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "net/hand_over_registry.h"
#include "net/machine_identity.h"
#include "net/net_log.h"
#include "platform/classlib/controls.h"
#include "resources/resource_ids.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/countdown_msg_box.h"
#include "shell/framework/deploy_settings.h"
#include "shell/framework/hall_messages.h"

// Joined with the hall folder to form the platform INI path in GetHallIniPath.
const char kHallIniName[] = "DavuZuvo";

namespace {

// OpeningText fills this format with at most kUrlStatusChars characters of the address.
const char kOpeningFormat[] = "正在打开%s...";
// These are the default OK and Cancel captions used by the short ShowMessageBox overload.
const char kDefaultOk[] = "确定";
const char kDefaultCancel[] = "取消";

// Returns ShellExecuteA's result cast to INT_PTR, where a value above 32 means success.
INT_PTR SystemOpener(const char* verb, const char* file, const char* parameters) {
    return (INT_PTR)::ShellExecuteA(nullptr, verb, file, parameters, nullptr, SW_SHOWNORMAL);
}

// Atomic because SetUrlOpener and the URL thread's OpenWebAddress can run on different threads.
std::atomic<UrlOpener> g_opener{&SystemOpener};

// Compares only strlen(prefix) bytes, ignoring case. A text shorter than the prefix fails at its
// terminator.
bool StartsWithNoCase(const char* text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return _strnicmp(text, prefix, n) == 0;
}

// An empty folder stays empty rather than becoming a lone backslash, and "C:\Game" becomes
// "C:\Game\".
CString WithBackslash(const CString& folder) {
    CString out = folder;
    if (!out.IsEmpty() && out[out.GetLength() - 1] != '\\') out += '\\';
    return out;
}

// A missing key yields an empty string, and a longer value is cut to fit kIniTextChars characters.
CString ReadIniText(const char* section, const char* key, const char* path) {
    char buffer[kIniTextChars + 1] = {};
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path);
    return CString(buffer);
}

// Runs on the thread started by OpenUrl. If the post fails, the request is freed here; otherwise
// the window takes it with TakeUrlOpenRequest and frees it later.
DWORD WINAPI OpenUrlThread(void* parameter) {
    UrlOpenRequest* request = static_cast<UrlOpenRequest*>(parameter);
    {
        CWaitCursor wait;
        OpenWebAddress(request->address);
    }
    if (!PostHandedOver(request->window, WM_URL_OPENED, kHandOverUrlOpen, request))
        FreeUrlOpenRequest(request);
    return 0;
}

}  // namespace

void FreeUrlOpenRequest(UrlOpenRequest* request) {
    if (!request) return;
    SecureZeroMemory(request->address, sizeof request->address);
    delete request;
}

// Returns the pointer only after TakeHandedOver confirms it was handed over under
// kHandOverUrlOpen. Otherwise it returns null and the pointer is never dereferenced.
UrlOpenRequest* TakeUrlOpenRequest(WPARAM wParam) {
    auto* request = reinterpret_cast<UrlOpenRequest*>(wParam);
    return TakeHandedOver(kHandOverUrlOpen, request, "WM_URL_OPENED") ? request : nullptr;
}

bool IsWebAddress(const char* address) {
    if (!address) return false;
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://")) return false;
    size_t scheme = StartsWithNoCase(address, "http://") ? 7 : 8;
    if (address[scheme] == '\0') return false;
    // Scans the whole address for control bytes, DEL and double quotes, since OpenWebAddress
    // quotes it as a command-line parameter. Bytes of 0x80 and above pass.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '"') return false;
    }
    return true;
}

// Passing null restores the system opener.
void SetUrlOpener(UrlOpener opener) { g_opener.store(opener ? opener : &SystemOpener); }

bool OpenWebAddress(const char* address) {
    if (!IsWebAddress(address)) return false;
    // Loaded once, so both attempts below use the same opener.
    UrlOpener opener = g_opener.load();
    // Built in one buffer: a grown one would be freed with the sign text in it.
    std::string quoted;
    quoted.reserve(std::strlen(address) + 2);
    quoted += '"';
    quoted += address;
    quoted += '"';
    // Tries "iexplore" with the quoted address first. Only if that returns 32 or less does it fall
    // back to the system "open" action on the bare address.
    bool opened = opener(nullptr, "iexplore", quoted.c_str()) > 32 || opener("open", address, nullptr) > 32;
    // The buffer always holds at least the two quotes, so &quoted[0] is valid, and it is wiped
    // whether or not the address opened.
    SecureZeroMemory(&quoted[0], quoted.size());  // a signed address carries the sign text
    return opened;
}

// ---- CAppServices

CAppServices::CAppServices(const char* codeName, AppServicesHost* host)
    : codeName_(codeName ? codeName : ""), host_(host) {
    // Assumes 32 bits per pixel when no screen DC can be had.
    int bits = 32;
    if (HDC screen = ::GetDC(nullptr)) {
        bits = ::GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(nullptr, screen);
    }
    // Picks the deepest image-list format the screen supports, so 24 bits gives ILC_COLOR24 and 15
    // bits falls to ILC_COLOR8.
    UINT depth = bits >= 32 ? ILC_COLOR32 : bits >= 24 ? ILC_COLOR24 : bits >= 16 ? ILC_COLOR16 : ILC_COLOR8;
    // Both lists start with room for 4 images and grow by 1 at a time.
    large_.Create(kPortraitLarge, kPortraitLarge, depth | ILC_MASK, 4, 1);
    small_.Create(kPortraitSmall, kPortraitSmall, depth | ILC_MASK, 4, 1);
}

CAppServices::~CAppServices() = default;

void CAppServices::SetExeFolder(const char* folder) {
    // Null or empty leaves exeFolder_ empty, so GetExeFolder falls back to the module path.
    exeFolder_ = WithBackslash(CString(folder ? folder : ""));
}

CString CAppServices::GetExeFolder() const {
    if (!exeFolder_.IsEmpty()) return exeFolder_;
    char path[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH or more means the path was truncated, and an empty folder is returned
    // instead.
    if (n == 0 || n >= MAX_PATH) return CString();
    char* slash = std::strrchr(path, '\\');
    // Cuts the string after the last backslash, so "C:\Game\run.exe" gives "C:\Game\".
    if (slash) slash[1] = '\0';
    return CString(path);
}

// The CreateDirectoryA result is not checked, so an existing folder changes nothing. With no
// program folder known, the path is the relative "temp\".
CString CAppServices::GetTempFolder() const {
    CString folder = GetExeFolder() + "temp\\";
    ::CreateDirectoryA(folder, nullptr);
    return folder;
}

CString CAppServices::GetGameIniPath() const {
    CString path;
    // A folder "C:\Game\" with code name "mj" gives "C:\Game\mj.ini".
    path.Format("%s%s.ini", (const char*)GetExeFolder(), (const char*)codeName_);
    return path;
}

CString CAppServices::GetSkinIniPath() const { return ReadIniText("SKIN", "Path", GetGameIniPath()); }

CString CAppServices::GetHallFolder() const { return CString(GetPlatformFolder().c_str()); }

CString CAppServices::GetHallIniPath() const {
    CString path;
    path.Format("%s%s.ini", (const char*)GetHallFolder(), kHallIniName);
    return path;
}

CString CAppServices::GetUserIniPath() const {
    CString path;
    // With no host the file is "users\0.dat".
    path.Format("%susers\\%d.dat", (const char*)GetHallFolder(), host_ ? int(host_->GetMyUserId()) : 0);
    return path;
}

CString CAppServices::GetPortraitFolder() const { return GetHallFolder() + "Share\\Image\\portrait\\"; }

CString CAppServices::GetPortraitPath(int32_t pictureId) const {
    CString path;
    // Picture 7 gives "<portrait folder>7_0.bmp".
    path.Format("%s%d_0.bmp", (const char*)GetPortraitFolder(), int(pictureId));
    return path;
}

CString CAppServices::GetSiteRoot() const {
    CString root = ReadIniText(kDeploySection, kDeploySiteRoot, GetGameIniPath());
    // No separator is added, so a root R gives R + "rules/" + code + ".html", and R must end in a
    // slash of its own.
    root.Trim();
    return root;
}

CString CAppServices::GetRulesUrl() const {
    CString url;
    url.Format("%srules/%s.html", (const char*)GetSiteRoot(), (const char*)codeName_);
    return url;
}

CString CAppServices::GetSkinPageUrl() const {
    CString url;
    url.Format("%sskin/%s/", (const char*)GetSiteRoot(), (const char*)codeName_);
    return url;
}

CString CAppServices::GetAdvertUrl(const char* roomWebBase, int32_t gameId) const {
    CString url = ReadIniText("ADVERT", "WWW3", GetGameIniPath());
    url.Trim();
    // The WWW3 value in the game INI takes precedence over the built address.
    if (!url.IsEmpty()) return url;
    // A null base gives "/advert/window/<id>/vn.htm".
    url.Format("%s/advert/window/%d/vn.htm", roomWebBase ? roomWebBase : "", int(gameId));
    return url;
}

// ---- status text

void CAppServices::ShowStatusText(const char* text, bool show) {
    // Without a communication thread id the text is silently dropped.
    if (!commThread_) return;
    // Passing false sends null in place of the text.
    PostCommWaitText(commThread_, show ? (text ? text : "") : nullptr, 0);
}

void CAppServices::ShowStatusTextFor(const char* text, UINT seconds) {
    if (!commThread_) return;
    PostCommWaitText(commThread_, text ? text : "", seconds);
}

// ---- countdown boxes

INT_PTR CAppServices::ShowMessageBox(const char* text, const char* okCaption, const char* cancelCaption,
                                     int* seconds, UINT kind, int extraHeight, int extraWidth, bool okOnly,
                                     bool dialogFlag) {
    HWND main = host_ ? host_->GetMainWindow() : nullptr;
    CCountdownMsgBox box(main ? CWnd::FromHandle(main) : nullptr);
    box.SetMessageText(text);
    box.SetOkCaption(okCaption);
    box.SetCancelCaption(cancelCaption);
    if (seconds) box.SetSeconds(*seconds);
    box.SetKind(kind);
    box.SetExtraHeight(extraHeight);
    box.SetExtraWidth(extraWidth);
    box.SetOkOnly(okOnly);
    box.SetOkFocus(dialogFlag);
    box.SetTextColor(RGB(0, 0, 0));
    if (host_) box.SetTitle(host_->GetTitle());
    INT_PTR result = box.DoModal();
    if (seconds) *seconds = box.GetSeconds();
    return result;
}

// Points at a local copy, so the seconds left are discarded.
INT_PTR CAppServices::ShowMessageBox(const char* text, int seconds, UINT kind) {
    return ShowMessageBox(text, kDefaultOk, kDefaultCancel, &seconds, kind, 0, 0, false, false);
}

CCountdownMsgBoxModeless* CAppServices::ShowMessageBoxModeless(const char* text, const char* okCaption,
                                                               const char* cancelCaption, int seconds,
                                                               UINT kind, int extraHeight, int extraWidth,
                                                               bool okOnly, bool okFocus) {
    // A modeless box with no address to open.
    return ShowUrlMessageBox(text, okCaption, cancelCaption, nullptr, false, seconds, kind, extraHeight,
                             extraWidth, okOnly, okFocus);
}

CCountdownMsgBoxModeless* CAppServices::ShowUrlMessageBox(const char* text, const char* okCaption,
                                                          const char* cancelCaption, const char* address,
                                                          bool signedAddress, int seconds, UINT kind,
                                                          int extraHeight, int extraWidth, bool okOnly,
                                                          bool okFocus) {
    CCountdownMsgBoxModeless* box = new CCountdownMsgBoxModeless();
    box->SetMessageText(text);
    box->SetOkCaption(okCaption);
    box->SetCancelCaption(cancelCaption);
    box->SetSeconds(seconds);
    box->SetKind(kind);
    box->SetExtraHeight(extraHeight);
    box->SetExtraWidth(extraWidth);
    box->SetOkOnly(okOnly);
    box->SetOkFocus(okFocus);
    box->SetUrl(address, signedAddress);
    if (host_) {
        box->SetTitle(host_->GetTitle());
        box->SetMainWindow(host_->GetMainWindow());
        AppServicesHost* host = host_;
        // Captures the host pointer by value, so a later SetHost does not change this box's
        // signer, and the host must outlive the box.
        box->SetUrlSigner([host](const char* url, bool sign) { return host->BuildSignedUrl(url, sign); });
    }
    // Runs before the box is created, so the new box does not count against the limit.
    MakeRoomForBox(kind);
    if (!box->CreateAndShow()) {
        // Never created: no window, so no final message deletes it.
        delete box;
        return nullptr;
    }
    // The newest handle goes to the back, where OpenBoxes and MakeRoomForBox expect it.
    openBoxes_[kind].push_back(box->GetSafeHwnd());
    return box;
}

size_t CAppServices::OpenBoxes(UINT kind) {
    // operator[] creates an empty list for a kind not yet seen.
    std::vector<HWND>& open = openBoxes_[kind];
    // Drops handles of boxes that have already closed, so a box that closed itself frees its slot.
    open.erase(std::remove_if(open.begin(), open.end(), [](HWND box) { return !::IsWindow(box); }),
               open.end());
    return open.size();
}

void CAppServices::MakeRoomForBox(UINT kind) {
    // Below the limit nothing is closed. With 3 open, the loop below closes one so that the new
    // box makes 3 again.
    if (OpenBoxes(kind) < kMaxOpenBoxesOfKind) return;
    WriteLog("message boxes: %u of kind %u open (the limit), the oldest is replaced",
             unsigned(kMaxOpenBoxesOfKind), kind);
    std::vector<HWND>& open = openBoxes_[kind];
    while (open.size() >= kMaxOpenBoxesOfKind) {
        // Null when the handle has no permanent MFC window or that window is not a modeless box,
        // in which case only the handle is dropped.
        auto* oldest = dynamic_cast<CCountdownMsgBoxModeless*>(CWnd::FromHandlePermanent(open.front()));
        // The entry is removed before Dismiss, so the loop ends even if the box stays open.
        open.erase(open.begin());
        if (oldest) oldest->Dismiss();
    }
}

// ---- web pages

CString CAppServices::OpeningText(const char* address) {
    const char* p = address ? address : "";
    int characters = 0;
    size_t bytes = 0;
    size_t total = std::strlen(p);
    // Counts characters rather than bytes: a double-byte character takes two bytes, so 40
    // single-byte characters are cut to 32 bytes.
    while (bytes < total && characters < kUrlStatusChars) {
        // A lead byte in the last position counts as one byte, so the cut never passes the end of
        // the string.
        size_t step = (::IsDBCSLeadByte((BYTE)p[bytes]) && bytes + 1 < total) ? 2 : 1;
        bytes += step;
        ++characters;
    }
    CString head(p, int(bytes));
    CString text;
    text.Format(kOpeningFormat, (const char*)head);
    return text;
}

bool CAppServices::OpenUrl(const char* address, bool signedAddress) {
    CWaitCursor wait;
    ShowStatusTextFor(OpeningText(address), kUrlStatusSeconds);
    UrlOpenRequest* request = new UrlOpenRequest;
    // Zeroed so that the address is always terminated, because at most kUrlAddressBytes - 1 bytes
    // are copied into it.
    std::memset(request, 0, sizeof *request);
    request->window = host_ ? host_->GetMainWindow() : nullptr;
    // The address is signed only when asked and a host exists; otherwise it is used as given, with
    // null becoming "".
    CString target =
        signedAddress && host_ ? host_->BuildSignedUrl(address, true) : CString(address ? address : "");
    // A 2000-character address is cut to its first 1023 bytes.
    size_t n = strnlen(target, kUrlAddressBytes - 1);
    std::memcpy(request->address, (const char*)target, n);
    WipeText(&target);  // a signed address carries the sign text
    HANDLE thread = ::CreateThread(nullptr, 0, &OpenUrlThread, request, 0, nullptr);
    // If no thread started, the request is freed here and nothing posts WM_URL_OPENED.
    if (!thread) {
        FreeUrlOpenRequest(request);
        return false;
    }
    ::CloseHandle(thread);
    return true;
}

// ---- portraits

HICON CAppServices::FallbackIcon() const {
    if (fallbackIcon_) return fallbackIcon_;
    // Without a set icon, falls back to the program's icon from the resource module.
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PROGRAM));
}

void CAppServices::LoadPortrait(int32_t pictureId) {
    // An id already loaded is skipped, so repeated calls add no duplicate images.
    if (portraits_.count(pictureId)) return;
    int index = -1;
    HBITMAP bitmap = (HBITMAP)::LoadImageA(nullptr, GetPortraitPath(pictureId), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (bitmap) {
        // The bitmap is added with kPortraitMask as its transparent color, and the list keeps its
        // own copy, so the bitmap is deleted after.
        index = ImageList_AddMasked(large_.GetSafeHandle(), bitmap, kPortraitMask);
        ::DeleteObject(bitmap);
    }
    // A missing or unreadable file shows the fallback icon in its place.
    if (index < 0) {
        HICON icon = FallbackIcon();
        if (icon) index = ImageList_AddIcon(large_.GetSafeHandle(), icon);
    }
    // Nothing is recorded on failure, so a later call for the same id tries again.
    if (index < 0) return;
    // The small list receives the large image as an icon.
    HICON image = ImageList_GetIcon(large_.GetSafeHandle(), index, ILD_NORMAL);
    if (image) {
        ImageList_AddIcon(small_.GetSafeHandle(), image);
        ::DestroyIcon(image);
    }
    // The stored index belongs to the large list.
    portraits_[pictureId] = index;
}

int CAppServices::GetPortraitImageIndex(int32_t pictureId) const {
    auto found = portraits_.find(pictureId);
    return found == portraits_.end() ? -1 : found->second;
}

void CAppServices::LoadSeatPortraits(const TableRoster& roster) {
    for (int chair = 0; chair < kSeatSlots; ++chair) {
        const PlayerRecord* seat = roster.Seat(chair);
        // Empty seats, meaning null or user id 0, are skipped.
        if (seat && seat->userId != 0) LoadPortrait(seat->pictureId);
    }
}

// ---- voices

void CAppServices::LoadVoiceFolders(std::vector<CString>* list0, std::vector<CString>* list1) const {
    CString pattern = GetExeFolder() + "Sound\\*";
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern, &found);
    // Without a Sound folder both lists are left as they were.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        // Only the first character decides the list, and entries come in FindNextFile's order with
        // no sorting. Any other first character, or a null list, is skipped.
        if (found.cFileName[0] == '0') {
            if (list0) list0->push_back(CString(found.cFileName));
        } else if (found.cFileName[0] == '1') {
            if (list1) list1->push_back(CString(found.cFileName));
        }
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
}
