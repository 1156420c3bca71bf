/*
 * Implements the common table pane: one turn-clock timer, a system cursor picked from a mode, and
 * painting from a copy of the skin's table cloth stretched to the pane, with a fill in the table
 * colour when there is no copy. OnSize repaints and calls RebuildBackground, which remakes the
 * copy at width_ by height_ for DrawBackground to read. The seat and round hooks are empty for the
 * game panes to override.
 */
#include <winsock2.h>

#include "shell/framework/game_table_view.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CGameTableView, CGameFormView)

BEGIN_MESSAGE_MAP(CGameTableView, CGameFormView)
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGameTableView::CGameTableView(UINT templateId)
    : CGameFormView(templateId),
      handCursor_(::LoadCursorA(nullptr, IDC_HAND)),
      arrowCursor_(::LoadCursorA(nullptr, IDC_ARROW)),
      sizeAllCursor_(::LoadCursorA(nullptr, IDC_SIZEALL)) {}

CGameTableView::~CGameTableView() {
    // System cursors are shared: nothing to destroy.
    if (stretched_) ::DeleteObject(stretched_);
    stretched_ = nullptr;
    background_ = nullptr;  // the skin library's
}

// Any running clock is killed first. The id is kept only if SetTimer succeeds, so a failure leaves
// clockTimerId_ at 0.
void CGameTableView::SetClockTimer(UINT_PTR id) {
    if (!m_hWnd) return;
    if (clockTimerId_) KillTimer(clockTimerId_);
    clockTimerId_ = SetTimer(id, kClockTimerMs) ? id : 0;
}

// Killing and setting the same id makes the next tick come a full kClockTimerMs from now.
void CGameTableView::RestartRunningClock() {
    if (!clockTimerId_ || !m_hWnd) return;
    KillTimer(clockTimerId_);
    SetTimer(clockTimerId_, kClockTimerMs);
}

void CGameTableView::NamePlate(SeatPlateServices* plates, const PlayerRecord* record, bool seated) {
    if (!record || !plates) return;
    int plate = plates->GetPlateIndex(record->chair);
    if (plate < 0 || plate >= kSeatPlateCount) return;
    // The extra byte keeps a full-length name terminated. When not seated, the all-zero buffer
    // clears the plate.
    char name[kUserNameBytes + 1] = {};
    if (seated) memcpy(name, record->userName, kUserNameBytes);
    plates->SetPlateName(plate, name);
    plates->RedrawPlate(plate);
}

void CGameTableView::StartClockTimer() { SetClockTimer(kBaseClockTimerId); }

void CGameTableView::StopClockTimer() {
    if (clockTimerId_ && m_hWnd) KillTimer(clockTimerId_);
    clockTimerId_ = 0;
}

void CGameTableView::OnPlayerSeated(const PlayerRecord*) {}
void CGameTableView::OnPlayerLeft(const PlayerRecord*) {}
void CGameTableView::OnTableAssigned() {}
void CGameTableView::OnRoundStopped() {}

void CGameTableView::DrawBackground(CDC* dc, const RECT& rect) {
    if (!dc || !dc->GetSafeHdc()) return;
    BITMAP info = {};
    // The copy has the pane's size, so source and destination points match: a dirty rect at (40,
    // 20) takes the cloth's pixels at (40, 20).
    if (stretched_ && ::GetObjectA(stretched_, sizeof(info), &info) && info.bmWidth > 0) {
        HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
        HGDIOBJ old = ::SelectObject(source, stretched_);
        ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 source, rect.left, rect.top, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        return;
    }
    HBRUSH brush = ::CreateSolidBrush(tableColor_);
    ::FillRect(dc->GetSafeHdc(), &rect, brush);
    ::DeleteObject(brush);
}

BOOL CGameTableView::RebuildBackground() {
    if (!background_) return FALSE;
    // The old copy goes before the checks, so a failed rebuild leaves none and DrawBackground
    // falls back to the colour fill.
    if (stretched_) ::DeleteObject(stretched_);
    stretched_ = nullptr;
    if (!m_hWnd || width_ <= 0 || height_ <= 0) return FALSE;
    BITMAP info = {};
    if (!::GetObjectA(background_, sizeof(info), &info)) return FALSE;
    HDC window = ::GetDC(m_hWnd);
    stretched_ = ::CreateCompatibleBitmap(window, width_, height_);
    if (stretched_) {
        HDC target = ::CreateCompatibleDC(window);
        HDC source = ::CreateCompatibleDC(window);
        HGDIOBJ oldTarget = ::SelectObject(target, stretched_);
        HGDIOBJ oldSource = ::SelectObject(source, background_);
        ::SetStretchBltMode(target, COLORONCOLOR);
        ::StretchBlt(target, 0, 0, width_, height_, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        ::SelectObject(source, oldSource);
        ::SelectObject(target, oldTarget);
        ::DeleteDC(source);
        ::DeleteDC(target);
    }
    ::ReleaseDC(m_hWnd, window);
    return stretched_ != nullptr;
}

BOOL CGameTableView::OnSetCursor(CWnd*, UINT, UINT) {
    // Unknown modes show the arrow. Returning TRUE keeps the default handler from resetting the
    // cursor.
    switch (cursorMode_) {
        case kCursorHand:
            ::SetCursor(handCursor_);
            break;
        case kCursorSizeAll:
            ::SetCursor(sizeAllCursor_);
            break;
        default:
            ::SetCursor(arrowCursor_);
            break;
    }
    return TRUE;
}

BOOL CGameTableView::OnSize(UINT type, int cx, int cy) {
    // A FALSE from the base OnSize skips both the repaint and the rebuild.
    if (!CGameFormView::OnSize(type, cx, cy)) return FALSE;
    Invalidate(TRUE);
    RebuildBackground();
    return TRUE;
}

void CGameTableView::OnDestroy() { CGameFormView::OnDestroy(); }
