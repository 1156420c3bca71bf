/*
 * A dialog message box that counts down. Each tick of the timer shows the remaining seconds, and
 * at zero the box ends through Cancel while Cancel is enabled, otherwise through OK. The kind
 * picks the system icon and whether Cancel is enabled. OnInitDialog measures the message, grows
 * the box and its controls to fit, and can centre a lone OK button. The modeless subclass creates
 * itself over the main window. On OK it opens a web address, optionally signed first. When
 * destroyed it posts WM_CLOSE to that window, unless Dismiss cleared it, and deletes itself.
 */
#include "shell/framework/countdown_msg_box.h"

#include "net/client_helpers.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/hall_messages.h"

BEGIN_MESSAGE_MAP(CCountdownMsgBox, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCountdownMsgBox::CCountdownMsgBox(CWnd* parent) : CDialog(kCountdownDialogId, parent) {}

CCountdownMsgBox::~CCountdownMsgBox() = default;

bool CCountdownMsgBox::KindAllowsCancel(UINT kind) {
    // Only these exact values turn Cancel off. MB_ICONHAND matches whether or not MB_OK is added,
    // since MB_OK is 0. Any other combination allows Cancel.
    switch (kind) {
        case MB_OK:
        case MB_ICONHAND:
        case MB_ICONEXCLAMATION:
            return false;
        default:
            return true;
    }
}

const char* CCountdownMsgBox::KindIcon(UINT kind) {
    // Exact values again: any other kind leaves the icon control as the template has it.
    switch (kind) {
        case MB_OK:
        case MB_OKCANCEL | MB_ICONASTERISK:
            return IDI_INFORMATION;
        case MB_ICONHAND:
            return IDI_ERROR;
        case MB_OKCANCEL | MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_WARNING;
        default:
            return nullptr;
    }
}

BOOL CCountdownMsgBox::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(title_);

    if (const char* icon = KindIcon(kind_)) {
        HICON handle = ::LoadIconA(nullptr, icon);
        SendDlgItemMessage(kCountdownIconId, STM_SETICON, (WPARAM)handle, 0);
    }
    if (!KindAllowsCancel(kind_)) DisableCancel();

    SetDlgItemText(kCountdownTextId, message_);
    if (!okCaption_.IsEmpty()) SetDlgItemText(IDOK, okCaption_);
    if (!cancelCaption_.IsEmpty()) SetDlgItemText(IDCANCEL, cancelCaption_);

    // The timer fires every tickMs_, and the full seconds are shown before the first tick.
    timerId_ = SetTimer(kCountdownTimerId, tickMs_);
    CString seconds;
    seconds.Format("%d", seconds_);
    SetDlgItemText(kCountdownSecondsId, seconds);

    // Measuring comes before growing. Height is grown before width, and the OK button is centred
    // last, so centring uses the final width.
    MeasureText();
    GrowHeight();
    GrowWidth();
    ShowOkOnly();

    if (okFocus_) {
        if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::SetFocus(ok);
    }
    PlayWaveResource(kCountdownSoundId);
    return TRUE;
}

void CCountdownMsgBox::StopCountdown() {
    if (timerId_ && m_hWnd) KillTimer(timerId_);
    timerId_ = 0;
}

void CCountdownMsgBox::OnOK() { EndDialog(IDOK); }

void CCountdownMsgBox::OnCancel() { EndDialog(IDCANCEL); }

BOOL CCountdownMsgBox::PreTranslateMessage(MSG* msg) {
    if (m_hWnd && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE) &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // Enter or Space on the box or any of its controls counts as OK, even when Cancel has the
        // focus. Returning TRUE stops the dialog's own key handling.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CCountdownMsgBox::DisableCancel() {
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
    // The close command on the system menu is greyed out as well, so the title bar's close cannot
    // stand in for the disabled Cancel.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
}

void CCountdownMsgBox::MeasureText() {
    // Extras set beforehand skip measuring. Only the height is measured: extraWidth_ is never set
    // here.
    if (extraHeight_ != 0 || extraWidth_ != 0) return;
    HWND control = ::GetDlgItem(m_hWnd, kCountdownTextId);
    if (!control) return;
    RECT bounds;
    ::GetClientRect(control, &bounds);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    HFONT font = (HFONT)::SendMessageA(control, WM_GETFONT, 0, 0);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    RECT needed = {0, 0, bounds.right - bounds.left, 0};
    ::DrawTextA(dc, message_, -1, &needed, DT_CALCRECT);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    int have = bounds.bottom - bounds.top;
    int need = needed.bottom - needed.top;
    // For example, a control 20 px high with text needing 48 px gives extraHeight_ 28. Text that
    // fits leaves it at 0.
    if (need > have) extraHeight_ = need - have;
}

void CCountdownMsgBox::ShiftControl(int id, int dx, int dy, int dWidth, int dHeight) {
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control) return;
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(control, r.left + dx, r.top + dy, r.right - r.left + dWidth, r.bottom - r.top + dHeight,
                 TRUE);
}

void CCountdownMsgBox::GrowHeight() {
    if (extraHeight_ == 0) return;
    RECT r;
    GetWindowRect(&r);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + extraHeight_,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The buttons and seconds label move down by the extra height, while the text control grows by
    // the same amount.
    ShiftControl(IDOK, 0, extraHeight_, 0, 0);
    ShiftControl(IDCANCEL, 0, extraHeight_, 0, 0);
    ShiftControl(kCountdownSecondsId, 0, extraHeight_, 0, 0);
    ShiftControl(kCountdownTextId, 0, 0, 0, extraHeight_);
}

void CCountdownMsgBox::GrowWidth() {
    if (extraWidth_ == 0) return;
    RECT r;
    GetWindowRect(&r);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left + extraWidth_, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The text control widens, while the seconds label and both buttons shift right by the same
    // amount.
    ShiftControl(kCountdownTextId, 0, 0, extraWidth_, 0);
    ShiftControl(kCountdownSecondsId, extraWidth_, 0, 0, 0);
    ShiftControl(IDOK, extraWidth_, 0, 0, 0);
    ShiftControl(IDCANCEL, extraWidth_, 0, 0, 0);
}

void CCountdownMsgBox::ShowOkOnly() {
    if (!okOnly_) return;
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::ShowWindow(cancel, SW_HIDE);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    if (!ok) return;
    RECT box, button;
    GetWindowRect(&box);
    ::GetWindowRect(ok, &button);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    int width = button.right - button.left;
    // The OK button is centred within the box's outer width. It keeps its size and vertical
    // position.
    int left = ((box.right - box.left) - width) / 2;
    ::MoveWindow(ok, left, button.top, width, button.bottom - button.top, TRUE);
}

void CCountdownMsgBox::OnTimer(UINT_PTR id) {
    // Timers other than the countdown, or ticks after it stopped, go to the default handling.
    if (id != timerId_ || timerId_ == 0) {
        Default();
        return;
    }
    // With seconds_ 5, ticks show 4, 3, 2 and 1, and the fifth tick ends the box.
    --seconds_;
    if (seconds_ > 0) {
        CString text;
        text.Format("%d", seconds_);
        SetDlgItemText(kCountdownSecondsId, text);
        return;
    }
    // A box given no seconds ends at the first tick rather than counting on.
    StopCountdown();
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (cancel && ::IsWindowEnabled(cancel))
        OnCancel();
    else
        OnOK();
}

void CCountdownMsgBox::OnDestroy() {
    Default();
    // m_hWnd is still set during WM_DESTROY, so the timer is killed here.
    StopCountdown();
}

HBRUSH CCountdownMsgBox::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlType);
    // Only the message text takes textColor_. The brush stays the dialog's default.
    if (wnd && dc && wnd->GetDlgCtrlID() == kCountdownTextId) ::SetTextColor(dc->GetSafeHdc(), textColor_);
    return brush;
}

// ---- modeless

CCountdownMsgBoxModeless::CCountdownMsgBoxModeless() : CCountdownMsgBox(nullptr) {
    kind_ = kModelessDefaultKind;
}

void CCountdownMsgBoxModeless::SetSeconds(int seconds) {
    // A value of 0 or less is ignored, leaving the current seconds_.
    if (seconds > 0) seconds_ = seconds;
}

BOOL CCountdownMsgBoxModeless::CreateAndShow() {
    // A mainWindow_ set beforehand is kept. Otherwise the application's main window at this moment
    // is used.
    if (!mainWindow_) {
        CWnd* main = AfxGetMainWnd();
        mainWindow_ = main ? main->GetSafeHwnd() : nullptr;
    }
    CWnd* parent = mainWindow_ ? CWnd::FromHandle(mainWindow_) : nullptr;
    if (!Create(kCountdownDialogId, parent)) return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CCountdownMsgBoxModeless::OnInitDialog() {
    CCountdownMsgBox::OnInitDialog();
    if (mainWindow_ && ::IsWindow(mainWindow_)) CenterWindow(CWnd::FromHandle(mainWindow_));
    return TRUE;
}

void CCountdownMsgBoxModeless::OnOK() {
    StopCountdown();
    if (!url_.IsEmpty()) {
        // With a signer set, the address is signed from url_ and signedUrl_. Otherwise url_ is
        // opened as it is.
        CString address = signer_ ? signer_(url_, signedUrl_) : url_;
        OpenWebAddress(address);
        WipeText(&address);  // a signed address carries the sign text
    }
    // DestroyWindow ends in PostNcDestroy, which deletes this object, so no member may be used
    // after it.
    DestroyWindow();
}

void CCountdownMsgBoxModeless::OnCancel() {
    StopCountdown();
    DestroyWindow();
}

void CCountdownMsgBoxModeless::Dismiss() {
    // Clearing the window first stops PostNcDestroy from posting WM_CLOSE to it. Every other way
    // of ending the box does close the main window.
    mainWindow_ = nullptr;
    OnCancel();
}

void CCountdownMsgBoxModeless::PostNcDestroy() {
    // The handle is copied before the object deletes itself.
    HWND main = mainWindow_;
    if (main && ::IsWindow(main)) ::PostMessageA(main, WM_CLOSE, 0, 0);
    delete this;
}
