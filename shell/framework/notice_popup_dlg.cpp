/*
 * Reduces a downloaded notice to plain text and shows it in a sliding popup with fixed colours and
 * stay time, its label filling the dialog inside an 8-pixel margin.
 */
#include <winsock2.h>

#include "shell/framework/notice_popup_dlg.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CNoticePopupDlg, CPopupNotifyDlg)

CString NoticePlainText(const char* notice) {
    CString out;
    if (!notice) return out;
    const char* p = notice;
    static const char kMarker[] = "<notify>";
    if (_strnicmp(p, kMarker, sizeof kMarker - 1) == 0) p += sizeof kMarker - 1;
    // Keeps at most kNoticeTextChars - 1 bytes; a '<' with no later '>' is copied as text.
    for (; *p && out.GetLength() < kNoticeTextChars - 1; ++p) {
        if (*p == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        auto byte = static_cast<unsigned char>(*p);
        // A GBK lead byte and its trail byte are copied together or not at all, so the cut never
        // splits a character.
        if (byte >= 0x81 && byte <= 0xFE && p[1]) {
            if (out.GetLength() + 2 > kNoticeTextChars - 1) break;
            out += *p;
            out += *++p;
            continue;
        }
        out += *p;
    }
    out.Trim();
    return out;
}

CNoticePopupDlg::CNoticePopupDlg(const char* notice) : text_(NoticePlainText(notice)) {
    SetTopColor(kNoticePopupTopColour);
    SetBottomColor(kNoticePopupBottomColour);
    SetStaySeconds(kNoticePopupSeconds);
}

BOOL CNoticePopupDlg::OnInitDialog() {
    CPopupNotifyDlg::OnInitDialog();
    CRect client(0, 0, width_, height_);
    if (CWnd* label = GetDlgItem(kNoticePopupTextId)) {
        label->SetWindowText(text_);
        label->MoveWindow(client.left + 8, client.top + 8, client.Width() - 16, client.Height() - 16, FALSE);
    }
    return TRUE;
}

bool ShowNoticePopup(const char* notice) {
    auto* popup = new CNoticePopupDlg(notice);
    // A notice that is empty after stripping opens no window.
    if (popup->GetText().IsEmpty()) {
        delete popup;
        return false;
    }
    return popup->Show(kNoticePopupTemplate, CWnd::GetForegroundWindow()) != FALSE;
}
