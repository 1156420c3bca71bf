// CQuitRequestDlg: asks the other players of the table to let me leave the
// running game. "请求退出" sends the typed reason as request 400006, counts the
// request for my chair, prints it in the chat and closes the dialog. Nothing
// in the program opens the dialog.
#pragma once
#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"

constexpr UINT kQuitRequestTemplate = IDD_QUIT_REQUEST;
constexpr UINT kQuitRequestReasonId = IDC_QUIT_REQUEST_REASON;
constexpr UINT kQuitRequestSendId = IDC_QUIT_REQUEST_SEND;

class CQuitRequestDlg : public CDialog {
    DECLARE_DYNAMIC(CQuitRequestDlg)
public:
    explicit CQuitRequestDlg(CWnd* parent = nullptr);

    // The quit requests sent for a chair so far (0 for a chair outside the seats).
    static int GetRequestCount(int chair);

protected:
    void OnSendRequest();
    DECLARE_MESSAGE_MAP()
};
