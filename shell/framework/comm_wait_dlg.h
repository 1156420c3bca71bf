// CCommWaitDlg: the communication thread's borderless wait dialog (template
// 142): a status text and the busy strip. It also receives the hall's sign
// answer (WM_COPYDATA code 14) while the UI thread waits for it.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"
#include "shell/controls/wait_bar.h"

class HallSignRequests;

constexpr UINT kCommWaitDialogId = IDD_COMM_WAIT;
constexpr int kCommWaitTextId = IDC_COMM_WAIT_TEXT;
constexpr int kCommWaitBarId = IDC_COMM_WAIT_BAR;
constexpr UINT_PTR kCommAutoHideTimer = 100;
constexpr UINT kCommWaitBarStepMs = 200;
constexpr int kSkinPathBytes = 260;
constexpr int kSkinValueChars = 257;
constexpr COLORREF kDefaultWaitBarFg = 0x1A462E;
constexpr COLORREF kDefaultWaitBarBg = 0x429473;

// frame -> wait dialog (sent): wparam a new char[kSkinPathBytes] copy of the
// new skin.ini path, handed over (net/hand_over_registry.h) under
// kHandOverSkinPath; the dialog takes it and frees it (delete[]). A message
// naming anything else is dropped.
constexpr UINT WM_SKIN_CHANGE = WM_APP + 1460;      // 34228
constexpr uint32_t kHandOverSkinPath = 0x534B4E50;  // "SKNP"

// Sends WM_SKIN_CHANGE with a heap copy of path (freed here when the dialog is gone).
void SendSkinChange(HWND dialog, const char* path);

// Where the dialog finds the application's current skin.ini path at start
// (the application sets it; none gives an empty path).
using SkinPathSource = CString (*)();
void SetWaitDialogSkinSource(SkinPathSource source);

// What the dialog needs to take a sign answer: the requests and the hall-data
// key. Set by the application before it asks the hall.
struct CommSignContext {
    HallSignRequests* requests = nullptr;
    const uint8_t* hallKey = nullptr;
};

class CCommWaitDlg : public CDialog {
public:
    CCommWaitDlg();
    ~CCommWaitDlg() override;

    void ShowWaitText(const char* text, UINT seconds);
    // Takes ctx for later answers; ctx must outlive the dialog's use of it.
    void SetSignContext(const CommSignContext* ctx) { signContext_.store(ctx); }

    CWaitBar& WaitBar() { return waitBar_; }
    UINT_PTR AutoHideTimer() const { return autoHideTimer_; }
    bool HasBackground() const { return background_ != nullptr; }

    BOOL OnInitDialog() override;

protected:
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
    LRESULT OnSkinChange(WPARAM wParam, LPARAM lParam);
    BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* copy);
    // Modeless: no OK or Cancel ends it.
    void OnOK() override {}
    void OnCancel() override {}
    DECLARE_MESSAGE_MAP()

private:
    void ReloadSkin();
    void DrawBackground(CDC* dc);

    UINT_PTR autoHideTimer_ = 0;
    HBITMAP background_ = nullptr;
    CWaitBar waitBar_;
    CString skinPath_;
    std::atomic<const CommSignContext*> signContext_{nullptr};
};
