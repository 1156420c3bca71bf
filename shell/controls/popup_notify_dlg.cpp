/*
 * Animates a self-deleting popup with one move timer and one stay timer. Show starts it at zero
 * height on the bottom line, and each move tick lifts the top by a step until the full height is
 * shown. The stay timer then hands back to the move timer to sink it, and reaching zero height
 * destroys the window.
 */
#include "shell/controls/popup_notify_dlg.h"

IMPLEMENT_DYNAMIC(CPopupNotifyDlg, CDialog)

BEGIN_MESSAGE_MAP(CPopupNotifyDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

PopupTimers g_windowTimers;
PopupTimers* g_timers = nullptr;
// Counts popups that were shown successfully and not yet destroyed; each new popup's left edge
// shifts by this count.
int g_openPopups = 0;
// One-shot hooks, shared by every popup of the program.
bool g_fallTwoThirdsDone = false;
bool g_riseHalfDone = false;
bool g_fallHalfDone = false;

}  // namespace

void SetPopupTimers(PopupTimers* timers) { g_timers = timers; }
PopupTimers& GetPopupTimers() { return g_timers ? *g_timers : g_windowTimers; }

int CPopupNotifyDlg::GetOpenCount() { return g_openPopups; }

CPopupNotifyDlg::CPopupNotifyDlg() {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea_, 0);
    // For example, a work area whose right edge is 1920 with two popups open gives 1920 - 250 - 20
    // = 1650.
    left_ = workArea_.right - kPopupRightMargin - kPopupCascade * g_openPopups;
}

CPopupNotifyDlg::~CPopupNotifyDlg() = default;

BOOL CPopupNotifyDlg::Show(UINT templateId, CWnd* foreground) {
    top_ = bottom_ = workArea_.bottom;
    gradient_.direction_ = kGradientTopToBottom;
    const COLORREF stops[3] = {topColour_, topColour_, bottomColour_};
    gradient_.SetColours(3, stops);
    // On failure the object deletes itself, so the caller must not touch it after FALSE.
    if (!Create(templateId, CWnd::GetDesktopWindow())) {
        delete this;
        return FALSE;
    }
    if (foreground && ::IsWindow(foreground->GetSafeHwnd())) foreground->SetForegroundWindow();
    GetPopupTimers().Start(m_hWnd, kPopupMoveTimer, kPopupMoveMs);
    ++g_openPopups;
    counted_ = true;
    return TRUE;
}

BOOL CPopupNotifyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

void CPopupNotifyDlg::StartClosing() {
    if (!m_hWnd) return;
    GetPopupTimers().Stop(m_hWnd, kPopupStayTimer);
    GetPopupTimers().Start(m_hWnd, kPopupMoveTimer, kPopupMoveMs);
    rising_ = false;
}

void CPopupNotifyDlg::MoveTo(bool show) {
    ::MoveWindow(m_hWnd, left_, top_, width_, bottom_ - top_, TRUE);
    if (show) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CPopupNotifyDlg::OnTimer(UINT_PTR id) {
    if (id == kPopupMoveTimer && rising_) {
        top_ -= kPopupStep;
        // With height 120 and step 5, the rise takes 24 ticks, about 480 ms at 20 ms each; the
        // clamp keeps a height that is not a multiple of the step from overshooting.
        if (top_ <= bottom_ - height_) {
            top_ = bottom_ - height_;
            MoveTo(true);
            GetPopupTimers().Stop(m_hWnd, kPopupMoveTimer);
            GetPopupTimers().Start(m_hWnd, kPopupStayTimer, stayMs_);
            OnRiseEnded();
            return;
        }
        if (!g_riseHalfDone && 2 * (bottom_ - top_) >= height_) {
            g_riseHalfDone = true;
            OnRiseHalf();
        }
        MoveTo(true);
    } else if (id == kPopupMoveTimer) {
        top_ += kPopupStep;
        if (top_ >= bottom_) {
            GetPopupTimers().Stop(m_hWnd, kPopupMoveTimer);
            // Return at once: the object is gone, so no member and no Default() call may follow.
            DestroyWindow();  // deletes this object
            return;
        }
        int shown = bottom_ - top_;
        // With height 120, shown 80 gives 240 <= 240 and fires this hook; shown 60 then fires the
        // half hook.
        if (!g_fallTwoThirdsDone && 3 * shown <= 2 * height_) {
            g_fallTwoThirdsDone = true;
            OnFallTwoThirds();
        }
        if (!g_fallHalfDone && 2 * shown <= height_) {
            g_fallHalfDone = true;
            OnFallHalf();
        }
        MoveTo(true);
    } else if (id == kPopupStayTimer) {
        GetPopupTimers().Stop(m_hWnd, kPopupStayTimer);
        GetPopupTimers().Start(m_hWnd, kPopupMoveTimer, kPopupMoveMs);
        rising_ = false;
    }
    Default();
}

void CPopupNotifyDlg::PaintGradient(CDC* dc) {
    CRect client(0, 0, width_, bottom_ - top_);
    gradient_.Draw(dc, client, 0, -1, 0);
}

void CPopupNotifyDlg::OnPaint() {
    CPaintDC dc(this);
    PaintGradient(&dc);
}

BOOL CPopupNotifyDlg::OnEraseBkgnd(CDC* dc) {
    PaintGradient(dc);
    return TRUE;
}

HBRUSH CPopupNotifyDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) {
    LRESULT own = 0;
    // A child that handles its own reflected colour message supplies the brush.
    if (wnd && wnd->m_hWnd && ReflectLastMsg(wnd->m_hWnd, &own))
        return reinterpret_cast<HBRUSH>(own);  // a label's colours
    if (ctlType == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, wnd, ctlType);
}

void CPopupNotifyDlg::PostNcDestroy() {
    // Only popups counted by Show give back their slot in the open count.
    if (counted_) --g_openPopups;
    delete this;
}
