// The client's own message boxes: an icon, the text, one or two buttons and a
// countdown of seconds that ends the box by itself. CCountdownMsgBox is run
// modally; CCountdownMsgBoxModeless lives on the heap, deletes itself and
// closes the main window when it goes (the game is over after its message).
#pragma once
#include <functional>

#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"

constexpr UINT kCountdownDialogId = IDD_COUNTDOWN_BOX;
constexpr int kCountdownTextId = IDC_COUNTDOWN_TEXT;
constexpr int kCountdownSecondsId = IDC_COUNTDOWN_SECONDS;
constexpr int kCountdownIconId = IDC_COUNTDOWN_ICON;
constexpr UINT kCountdownSoundId = 29014;
constexpr UINT_PTR kCountdownTimerId = 1;
constexpr UINT kCountdownTickMs = 1000;
constexpr int kCountdownDefaultSeconds = 10;
constexpr UINT kModelessDefaultKind = MB_OKCANCEL | MB_ICONASTERISK;  // 65
constexpr int kCountdownTextChars = 1024;

// Makes the address that the OK button of a modeless box opens (signing it
// when the flag is set).
using CountdownUrlSigner = std::function<CString(const char* address, bool signedAddress)>;

class CCountdownMsgBox : public CDialog {
public:
    explicit CCountdownMsgBox(CWnd* parent = nullptr);
    ~CCountdownMsgBox() override;

    // An empty caption keeps the template's.
    void SetOkCaption(const char* text) { okCaption_ = text ? text : ""; }
    void SetCancelCaption(const char* text) { cancelCaption_ = text ? text : ""; }
    void SetMessageText(const char* text) { message_ = text ? text : ""; }
    // The window caption (the application's title text).
    void SetTitle(const char* text) { title_ = text ? text : ""; }
    void SetOkFocus(bool on) { okFocus_ = on; }
    void SetOkOnly(bool on) { okOnly_ = on; }
    void SetExtraHeight(int pixels) { extraHeight_ = pixels; }
    void SetExtraWidth(int pixels) { extraWidth_ = pixels; }
    virtual void SetSeconds(int seconds) { seconds_ = seconds; }
    int GetSeconds() const { return seconds_; }
    void SetTextColor(COLORREF color) { textColor_ = color; }
    void SetKind(UINT kind) { kind_ = kind; }
    UINT GetKind() const { return kind_; }
    int GetExtraHeight() const { return extraHeight_; }
    int GetExtraWidth() const { return extraWidth_; }
    // Tests shorten the countdown's tick.
    void SetTickMs(UINT ms) { tickMs_ = ms ? ms : kCountdownTickMs; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Enter or Space anywhere in the box presses OK.
    BOOL PreTranslateMessage(MSG* msg) override;

    virtual void DisableCancel();
    virtual void MeasureText();
    virtual void GrowHeight();
    virtual void GrowWidth();
    virtual void ShowOkOnly();

    // Kind -> whether Cancel is usable, and the standard icon (null: none).
    static bool KindAllowsCancel(UINT kind);
    static const char* KindIcon(UINT kind);

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
    void StopCountdown();
    // Moves and sizes a control by the given amounts (client coordinates).
    void ShiftControl(int id, int dx, int dy, int dWidth, int dHeight);
    DECLARE_MESSAGE_MAP()

    CString okCaption_;
    CString cancelCaption_;
    CString message_;
    CString title_;
    bool okFocus_ = false;
    bool okOnly_ = false;
    int extraHeight_ = 0;
    int extraWidth_ = 0;
    int seconds_ = kCountdownDefaultSeconds;
    COLORREF textColor_ = RGB(0, 0, 0);
    UINT_PTR timerId_ = 0;
    UINT kind_ = MB_OK;
    UINT tickMs_ = kCountdownTickMs;
};

class CCountdownMsgBoxModeless : public CCountdownMsgBox {
public:
    CCountdownMsgBoxModeless();

    // Only a value above 0 replaces the 10 seconds.
    void SetSeconds(int seconds) override;
    void SetUrl(const char* address, bool signedAddress) {
        url_ = address ? address : "";
        signedUrl_ = signedAddress;
    }
    void SetUrlSigner(CountdownUrlSigner signer) { signer_ = std::move(signer); }
    // The window that gets WM_CLOSE when the box goes (null: the calling
    // thread's main window at creation).
    void SetMainWindow(HWND window) { mainWindow_ = window; }

    // Creates the box on its template, owned by the main window, and shows it.
    BOOL CreateAndShow();
    // Closes the box without an answer and without closing the main window
    // (a newer box of its kind takes its place).
    void Dismiss();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    CString url_;
    bool signedUrl_ = false;
    CountdownUrlSigner signer_;
    HWND mainWindow_ = nullptr;
};
