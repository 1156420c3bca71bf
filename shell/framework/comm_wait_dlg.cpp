/*
 * A modeless, skinnable wait dialog for the communication thread: a status text over a stretched
 * background bitmap or the button face colour, plus the busy strip. A new skin reaches it only as
 * a heap copy of the skin.ini path sent with WM_SKIN_CHANGE and taken through the hand-over
 * registry. Each copy reloads the bitmap and the strip's colours. At creation the dialog asks the
 * application's SkinPathSource for that path and goes through the same path. WM_COPYDATA is handed
 * to HandleHallSignAnswer with the context set by SetSignContext.
 */
#include "shell/framework/comm_wait_dlg.h"

#include <cstring>

#include "net/client_text.h"
#include "net/hand_over_registry.h"
#include "shell/framework/hall_messages.h"
#include "shell/framework/skin_manager.h"

namespace {

// Atomic because the application sets it on its own thread, while OnInitDialog reads it on the
// communication thread.
std::atomic<SkinPathSource> g_skinSource{nullptr};

char* HeapPathCopy(const char* path) {
    // Always a zero-filled kSkinPathBytes buffer, so the fixed size can be assumed by the
    // receiver. strncpy copies at most 259 characters, so the copy is always terminated and longer
    // paths are cut short. A null path gives an empty string.
    char* copy = new char[kSkinPathBytes];
    std::memset(copy, 0, kSkinPathBytes);
    if (path) std::strncpy(copy, path, kSkinPathBytes - 1);
    return copy;
}

}  // namespace

void SetWaitDialogSkinSource(SkinPathSource source) { g_skinSource.store(source); }

void SendSkinChange(HWND dialog, const char* path) {
    if (!dialog || !::IsWindow(dialog)) return;
    char* copy = HeapPathCopy(path);
    // The dialog takes the copy and frees it; when it did not, it is still ours.
    bool taken = false;
    // The message is sent, not posted, so taken is settled by the time the call returns.
    SendHandedOver(dialog, WM_SKIN_CHANGE, kHandOverSkinPath, copy, 0, &taken);
    if (!taken) delete[] copy;
}

BEGIN_MESSAGE_MAP(CCommWaitDlg, CDialog)
    ON_WM_SHOWWINDOW()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_SKIN_CHANGE, OnSkinChange)
    ON_WM_COPYDATA()
END_MESSAGE_MAP()

CCommWaitDlg::CCommWaitDlg() : CDialog(kCommWaitDialogId) {}

CCommWaitDlg::~CCommWaitDlg() {
    if (background_) ::DeleteObject(background_);
}

BOOL CCommWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    waitBar_.SubclassDlgItem(kCommWaitBarId, this);
    // The bar must be subclassed before it is started, and again before OnShowWindow or OnPaint
    // touch it, which is why both check its window.
    waitBar_.Start(kCommWaitBarStepMs);
    SkinPathSource source = g_skinSource.load();
    CString path = source ? source() : CString();
    // With no source set, the path is empty. ReloadSkin then keeps no bitmap and uses the default
    // strip colours.
    SendSkinChange(m_hWnd, path);
    return TRUE;
}

void CCommWaitDlg::ShowWaitText(const char* text, UINT seconds) {
    Invalidate();
    SetDlgItemText(kCommWaitTextId, text ? text : "");
    // The dialog is brought to the foreground before it is shown.
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    // seconds is converted to milliseconds, so 3 gives 3000. Setting the same timer id again
    // replaces the running timer. With 0, no timer is set here.
    if (seconds != 0) autoHideTimer_ = SetTimer(kCommAutoHideTimer, seconds * 1000);
}

void CCommWaitDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!waitBar_.m_hWnd) return;
    // The strip runs only while the dialog is visible.
    if (show)
        waitBar_.Start(kCommWaitBarStepMs);
    else
        waitBar_.Stop();
}

void CCommWaitDlg::DrawBackground(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    if (!background_) {
        dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    BITMAP info = {};
    ::GetObjectA(background_, sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
    HGDIOBJ old = ::SelectObject(memory, background_);
    ::StretchBlt(dc->GetSafeHdc(), 0, 0, client.Width(), client.Height(), memory, 0, 0, info.bmWidth,
                 info.bmHeight, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

BOOL CCommWaitDlg::OnEraseBkgnd(CDC* dc) {
    if (!background_) return CDialog::OnEraseBkgnd(dc);
    // Returning TRUE keeps the default erase from painting over the bitmap.
    DrawBackground(dc);
    return TRUE;
}

void CCommWaitDlg::OnPaint() {
    CPaintDC dc(this);
    DrawBackground(&dc);
    if (waitBar_.m_hWnd) {
        CClientDC barDc(&waitBar_);
        CRect client;
        waitBar_.GetClientRect(&client);
        // The strip is painted again after the background, so its current state shows on top.
        waitBar_.PaintStrip(&barDc, client);
    }
}

void CCommWaitDlg::OnTimer(UINT_PTR id) {
    // Only the auto-hide timer, and only while it is set, hides the dialog. It fires once and is
    // then killed.
    if (id == kCommAutoHideTimer && autoHideTimer_) {
        ShowWindow(SW_HIDE);
        KillTimer(autoHideTimer_);
        autoHideTimer_ = 0;
    }
    CDialog::OnTimer(id);
}

void CCommWaitDlg::OnDestroy() {
    if (background_) {
        ::DeleteObject(background_);
        background_ = nullptr;
    }
    if (autoHideTimer_) {
        KillTimer(autoHideTimer_);
        autoHideTimer_ = 0;
    }
    CDialog::OnDestroy();
}

HBRUSH CCommWaitDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) {
    if (ctlType == CTLCOLOR_STATIC) {
        // Static text is drawn transparently with a null brush, so the skin bitmap shows behind
        // it.
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CDialog::OnCtlColor(dc, wnd, ctlType);
}

LRESULT CCommWaitDlg::OnSkinChange(WPARAM wParam, LPARAM) {
    // Also sent from outside: only a copy the program handed over is read.
    char* copy = reinterpret_cast<char*>(wParam);
    if (!TakeHandedOver(kHandOverSkinPath, copy, "WM_SKIN_CHANGE")) return 0;
    // The registry confirms the block is one of this program's kSkinPathBytes copies. Terminating
    // its last byte keeps the path read bounded.
    copy[kSkinPathBytes - 1] = 0;
    skinPath_ = copy;
    delete[] copy;
    ReloadSkin();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 1;  // taken: the copy is freed
}

void CCommWaitDlg::ReloadSkin() {
    const char* ini = skinPath_;
    char name[kSkinValueChars + 1] = {};
    char fg[64] = {}, bg[64] = {};
    // With an empty path all three buffers stay empty: no bitmap, and ParseColorText is given the
    // default colours.
    if (!skinPath_.IsEmpty()) {
        ::GetPrivateProfileStringA("BitmapResource", "CommDlgBK", "", name, sizeof name, ini);
        ::GetPrivateProfileStringA("CommColors", "WaitBarfg", "", fg, sizeof fg, ini);
        ::GetPrivateProfileStringA("CommColors", "WaitBarbg", "", bg, sizeof bg, ini);
    }
    // The old bitmap is always dropped, so a skin without a CommDlgBK entry falls back to the
    // button face.
    if (background_) {
        ::DeleteObject(background_);
        background_ = nullptr;
    }
    if (name[0]) {
        char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
        // _splitpath gives the drive and a folder that ends in a separator, so the folder of
        // "C:\skins\a\skin.ini" is "C:\skins\a\".
        _splitpath(ini, drive, dir, nullptr, nullptr);
        CString folder;
        folder.Format("%s%s", drive, dir);
        // Only a file inside the skin's folder ("..\..\x.bmp" is not one).
        CString file = SkinFilePath(folder, name);
        if (!file.IsEmpty())
            background_ =
                static_cast<HBITMAP>(::LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    waitBar_.SetColors(ParseColorText(fg, kDefaultWaitBarFg), ParseColorText(bg, kDefaultWaitBarBg));
}

BOOL CCommWaitDlg::OnCopyData(CWnd*, COPYDATASTRUCT* copy) {
    // Whoever wparam names: the hall's carries nothing.
    const CommSignContext* ctx = signContext_.load();
    // With no context set, the data is ignored. Default() runs in either case.
    if (ctx) HandleHallSignAnswer(copy, ctx->hallKey, ctx->requests);
    return BOOL(Default());
}
