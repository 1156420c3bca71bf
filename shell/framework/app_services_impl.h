// Small services of the application that panes, dialogs and dispatchers
// share: the program's and the platform's paths, the status text of the
// communication thread's wait dialog, countdown message boxes, opening web
// pages on a thread of their own, portraits in image lists and the voice
// folders. The application owns one CAppServices and answers its host calls.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/classlib/classlib.h"
#include "shell/framework/player_records.h"

class CCountdownMsgBoxModeless;

// URL thread -> main window (posted): wparam the UrlOpenRequest, handed over
// (net/hand_over_registry.h) under kHandOverUrlOpen; the window takes it
// (TakeUrlOpenRequest), frees it with FreeUrlOpenRequest and hides the
// status text. A message naming anything else is dropped.
constexpr UINT WM_URL_OPENED = WM_APP + 1560;      // 34328
constexpr uint32_t kHandOverUrlOpen = 0x55524C4F;  // "URLO"

constexpr size_t kUrlAddressBytes = 1024;  // at most 1023 characters
constexpr int kUrlStatusChars = 32;        // of the address in "正在打开%s..."
constexpr UINT kUrlStatusSeconds = 15;
constexpr int kPortraitLarge = 32;
constexpr int kPortraitSmall = 16;
constexpr COLORREF kPortraitMask = 0x808000;
constexpr int kIniTextChars = 260;
// Modeless boxes of one kind open at once: a notice flood would otherwise
// stack a box per message while the countdown's WM_TIMER waits behind it. A
// further box replaces the oldest.
constexpr size_t kMaxOpenBoxesOfKind = 3;
extern const char kHallIniName[];  // "DavuZuvo"

struct UrlOpenRequest {
    HWND window;
    char address[kUrlAddressBytes];
};
// Wipes the address (a signed one carries the sign text) and frees the request.
void FreeUrlOpenRequest(UrlOpenRequest* request);
// The request a WM_URL_OPENED names, now the caller's; null (logged) when it
// names no request handed over.
UrlOpenRequest* TakeUrlOpenRequest(WPARAM wParam);

// ---- opening web pages
// True for an http:// or https:// address without control characters or
// quotes: the only addresses the client hands to a browser.
bool IsWebAddress(const char* address);
// The opener: ShellExecute's arguments and result (> 32 is success). Tests
// replace it so that no browser starts.
using UrlOpener = INT_PTR (*)(const char* verb, const char* file, const char* parameters);
void SetUrlOpener(UrlOpener opener);  // null: the system's ShellExecute
// Opens a web address with "iexplore", else with the system's "open" action.
// False, opening nothing, for an address that IsWebAddress refuses.
bool OpenWebAddress(const char* address);

// What the services need of the application.
class AppServicesHost {
public:
    virtual ~AppServicesHost() = default;
    virtual HWND GetMainWindow() = 0;
    // Command-line field 10: the caption of the message boxes.
    virtual CString GetTitle() = 0;
    virtual CString BuildSignedUrl(const char* address, bool signedAddress) = 0;
    virtual int32_t GetMyUserId() = 0;
};

class CAppServices {
public:
    explicit CAppServices(const char* codeName, AppServicesHost* host = nullptr);
    ~CAppServices();
    CAppServices(const CAppServices&) = delete;
    CAppServices& operator=(const CAppServices&) = delete;

    void SetHost(AppServicesHost* host) { host_ = host; }
    // The communication thread that shows the status texts (0: none).
    void SetCommThreadId(DWORD threadId) { commThread_ = threadId; }
    // Tests put the program folder elsewhere (it ends in a backslash).
    void SetExeFolder(const char* folder);

    // ---- paths and addresses
    CString GetExeFolder() const;
    CString GetTempFolder() const;  // created when missing
    CString GetAppName() const { return codeName_; }
    CString GetGameIniPath() const;
    CString GetSkinIniPath() const;
    CString GetHallFolder() const;
    CString GetHallIniPath() const;
    CString GetUserIniPath() const;
    CString GetPortraitFolder() const;
    CString GetPortraitPath(int32_t pictureId) const;
    // [DEPLOY] SiteRoot of the game INI file.
    CString GetSiteRoot() const;
    CString GetRulesUrl() const;
    CString GetSkinPageUrl() const;
    CString GetAdvertUrl(const char* roomWebBase, int32_t gameId) const;

    // ---- status text of the wait dialog
    void ShowStatusText(const char* text, bool show);
    void ShowStatusTextFor(const char* text, UINT seconds);

    // ---- countdown boxes
    // Modal; *seconds in and out (seconds left). The dialog flag gives OK the focus.
    INT_PTR ShowMessageBox(const char* text, const char* okCaption, const char* cancelCaption, int* seconds,
                           UINT kind, int extraHeight, int extraWidth, bool okOnly, bool dialogFlag);
    INT_PTR ShowMessageBox(const char* text, int seconds, UINT kind);
    // Returns the box (it deletes itself), or null when it could not be made.
    CCountdownMsgBoxModeless* ShowMessageBoxModeless(const char* text, const char* okCaption,
                                                     const char* cancelCaption, int seconds, UINT kind,
                                                     int extraHeight, int extraWidth, bool okOnly,
                                                     bool okFocus);
    CCountdownMsgBoxModeless* ShowUrlMessageBox(const char* text, const char* okCaption,
                                                const char* cancelCaption, const char* address,
                                                bool signedAddress, int seconds, UINT kind, int extraHeight,
                                                int extraWidth, bool okOnly, bool okFocus);
    // The modeless boxes of this kind still open.
    size_t OpenBoxes(UINT kind);

    // ---- web pages
    // Shows the status text, then opens the address on a thread of its own,
    // which posts WM_URL_OPENED to the main window. False when no thread ran.
    bool OpenUrl(const char* address, bool signedAddress);
    // The status text OpenUrl shows for an address.
    static CString OpeningText(const char* address);

    // ---- portraits
    void LoadPortrait(int32_t pictureId);
    int GetPortraitImageIndex(int32_t pictureId) const;
    void LoadSeatPortraits(const TableRoster& roster);
    CImageList& LargePortraits() { return large_; }
    CImageList& SmallPortraits() { return small_; }
    // The icon used for a missing portrait (default: the program's icon 151).
    void SetFallbackIcon(HICON icon) { fallbackIcon_ = icon; }

    // ---- voices: sub-folders of "Sound\" beginning with '0' and '1'
    void LoadVoiceFolders(std::vector<CString>* list0, std::vector<CString>* list1) const;

private:
    HICON FallbackIcon() const;
    // Closes the oldest boxes of kind until a new one keeps to the limit.
    void MakeRoomForBox(UINT kind);

    CString codeName_;
    AppServicesHost* host_;
    DWORD commThread_ = 0;
    CString exeFolder_;
    CImageList large_;
    CImageList small_;
    std::map<int32_t, int> portraits_;
    HICON fallbackIcon_ = nullptr;
    std::map<UINT, std::vector<HWND>> openBoxes_;  // oldest first
};
