// CQuitRequestPopup: another player asks to leave the running game; the
// popup shows the asker and the reason, and 同意 or 拒绝 posts
// WM_QUIT_REQUEST_ANSWER to the answer window once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "resources/resource_ids.h"
#include "shell/mahjong/look_card_request_dlg.h"

// quit-request popup -> player pane (posted): wParam the asker's user id, lParam 1 agree / 0 refuse.
constexpr UINT WM_QUIT_REQUEST_ANSWER = WM_APP + 3360;  // 36128

constexpr UINT kQuitPopupTemplate = IDD_QUIT_POPUP;
constexpr UINT kQuitPopupPortraitId = IDC_QUIT_PORTRAIT;
constexpr UINT kQuitPopupCaptionId = IDC_QUIT_CAPTION;  // "请求\r\n退出"
constexpr UINT kQuitPopupNameId = IDC_QUIT_NAME;
constexpr UINT kQuitPopupAgreeId = IDC_QUIT_AGREE;
constexpr UINT kQuitPopupRefuseId = IDC_QUIT_REFUSE;
constexpr UINT kQuitPopupReasonId = IDC_QUIT_REASON;
constexpr size_t kQuitPopupReasonBytes = 64;
constexpr int kQuitPopupWidth = 215;
constexpr int kQuitPopupHeight = 125;

class CQuitRequestPopup : public CLookCardRequestDlg {
    DECLARE_DYNAMIC(CQuitRequestPopup)
public:
    CQuitRequestPopup(CWnd* answerWindow, const TableRoster* roster, const CAppServices* services);
    // Keeps at most 64 bytes, up to the first NUL.
    void SetReason(const uint8_t* reason, size_t length);
    const char* GetReason() const { return reason_; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    char reason_[kQuitPopupReasonBytes + 1] = {};
    DECLARE_MESSAGE_MAP()
};

// Opens the popup for the asker in the main window's corner; its answer goes
// to the answer window.
void ShowQuitRequestPopup(CWnd* answerWindow, int32_t asker, const uint8_t* reason, size_t length);
