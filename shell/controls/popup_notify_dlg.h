// CPopupNotifyDlg: a modeless notice without a caption that rises out of a
// bottom line (the work area's bottom unless raised), stays for a while,
// sinks back and deletes itself. Its background is a vertical gradient;
// subclasses add the controls and the answers.
#pragma once
#include "platform/classlib/classlib.h"
#include "shell/controls/gradient_fill.h"

constexpr UINT_PTR kPopupMoveTimer = 10;
constexpr UINT kPopupMoveMs = 20;
constexpr UINT_PTR kPopupStayTimer = 100;
constexpr int kPopupStep = 5;  // pixels per move
constexpr int kPopupDefaultWidth = 240;
constexpr int kPopupDefaultHeight = 120;
constexpr UINT kPopupDefaultStayMs = 3000;
constexpr int kPopupRightMargin = 250;  // default left edge: work area right - 250 - 10 x open popups
constexpr int kPopupCascade = 10;

// The popups' timers; tests record them and fire them by hand.
class PopupTimers {
public:
    virtual ~PopupTimers() = default;
    virtual void Start(HWND window, UINT_PTR id, UINT ms) { ::SetTimer(window, id, ms, nullptr); }
    virtual void Stop(HWND window, UINT_PTR id) { ::KillTimer(window, id); }
};
void SetPopupTimers(PopupTimers* timers);  // null: the window timers
PopupTimers& GetPopupTimers();

class CPopupNotifyDlg : public CDialog {
    DECLARE_DYNAMIC(CPopupNotifyDlg)
public:
    CPopupNotifyDlg();
    ~CPopupNotifyDlg() override;

    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void SetLeft(int left) { left_ = left; }
    void RaiseBottom(int d) { workArea_.bottom -= d; }
    void SetStaySeconds(int seconds) { stayMs_ = UINT(seconds > 0 ? seconds : 0) * 1000u; }
    void SetTopColor(COLORREF c) { topColour_ = c; }
    void SetBottomColor(COLORREF c) { bottomColour_ = c; }

    // Creates the popup (height 0) and starts its rise; the previous foreground
    // window is put back in front. FALSE when the dialog cannot be made: the
    // object is then deleted and not counted.
    BOOL Show(UINT templateId, CWnd* foreground);
    void StartClosing();

    static int GetOpenCount();
    CRect GetWindowRectangle() const { return CRect(left_, top_, left_ + width_, bottom_); }
    int GetLeft() const { return left_; }
    int GetBottomLine() const { return workArea_.bottom; }
    bool IsRising() const { return rising_; }

    BOOL OnInitDialog() override;

protected:
    // Hooks: a fall showing 2/3 of the height or less, a rise showing half or
    // more, every end of a rise, a fall showing half or less.
    virtual void OnFallTwoThirds() {}
    virtual void OnRiseHalf() {}
    virtual void OnRiseEnded() {}
    virtual void OnFallHalf() {}

    void PostNcDestroy() override;
    void OnTimer(UINT_PTR id);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
    void MoveTo(bool show);
    void PaintGradient(CDC* dc);

    COLORREF bottomColour_ = 0xFFFFFF;
    COLORREF topColour_ = 0xFFFFFF;
    int left_ = 0, top_ = 0, bottom_ = 0;
    CRect workArea_;
    int width_ = kPopupDefaultWidth;
    int height_ = kPopupDefaultHeight;
    UINT stayMs_ = kPopupDefaultStayMs;
    bool rising_ = true;
    bool counted_ = false;
    CGradientFill gradient_;
    DECLARE_MESSAGE_MAP()
};
