// CNoticePopupDlg: a downloaded notice shown as a sliding popup at the
// corner of the work area, as plain text (the marker and mark-up tags removed).
#pragma once
#include "resources/resource_ids.h"
#include "shell/controls/popup_notify_dlg.h"

constexpr UINT kNoticePopupTemplate = IDD_NOTICE_POPUP;
constexpr UINT kNoticePopupTextId = IDC_NOTICE_TEXT;
constexpr int kNoticePopupSeconds = 10;
constexpr COLORREF kNoticePopupTopColour = 0xF5E6C8;
constexpr COLORREF kNoticePopupBottomColour = 0xFFFFFF;
constexpr int kNoticeTextChars = 1024;  // what the popup's text holds

// The notice as the popup shows it: without its "<notify>" marker and tags,
// cut to kNoticeTextChars bytes (never inside a double-byte character).
CString NoticePlainText(const char* notice);

class CNoticePopupDlg : public CPopupNotifyDlg {
    DECLARE_DYNAMIC(CNoticePopupDlg)
public:
    explicit CNoticePopupDlg(const char* notice);
    BOOL OnInitDialog() override;
    const CString& GetText() const { return text_; }

protected:
    CString text_;
};

// Opens the popup for a notice; false when there is nothing to show or no window could be made.
bool ShowNoticePopup(const char* notice);
