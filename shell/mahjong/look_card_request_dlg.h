// CLookCardRequestDlg: the popup that asks whether another player may see
// my hand. A click on 同意 or 拒绝 posts WM_LOOKCARD_ANSWER to the answer
// window once; later clicks, and a popup that sinks unanswered, post nothing.
#pragma once
#include <cstdint>

#include "resources/resource_ids.h"
#include "shell/controls/hyperlink.h"
#include "shell/controls/popup_notify_dlg.h"

class TableRoster;
class CAppServices;

// look-card popup -> player pane (posted): wParam the asker's user id, lParam 1 allow / 0 refuse.
constexpr UINT WM_LOOKCARD_ANSWER = WM_APP + 1658;  // 34426

constexpr UINT kLookCardTemplate = IDD_LOOK_CARD_POPUP;
constexpr UINT kLookCardPortraitId = IDC_LOOK_CARD_PORTRAIT;
constexpr UINT kLookCardNameId = IDC_LOOK_CARD_NAME;
constexpr UINT kLookCardAgreeId = IDC_LOOK_CARD_AGREE;
constexpr UINT kLookCardRefuseId = IDC_LOOK_CARD_REFUSE;
constexpr UINT kLookCardAnswerSound = 29010;

class CLookCardRequestDlg : public CPopupNotifyDlg {
    DECLARE_DYNAMIC(CLookCardRequestDlg)
public:
    CLookCardRequestDlg(CWnd* answerWindow, const TableRoster* roster, const CAppServices* services);
    ~CLookCardRequestDlg() override;

    void SetAsker(int32_t userId) { asker_ = userId; }
    int32_t GetAsker() const { return asker_; }
    bool IsAnswered() const { return answered_; }
    // The answer clicked (true: 同意); meaningful once answered.
    bool GetAnswer() const { return answer_; }
    HBITMAP GetPortrait() const { return portrait_; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnAgree() { Answer(true); }
    void OnRefuse() { Answer(false); }
    // For a popup of another template: its portrait control and the message its answer posts.
    CLookCardRequestDlg(CWnd* answerWindow, const TableRoster* roster, const CAppServices* services,
                        UINT portraitId, UINT answerMessage);
    void Answer(bool allow);
    void LoadPortrait();

    UINT portraitId_ = kLookCardPortraitId;
    UINT answerMessage_ = WM_LOOKCARD_ANSWER;

    CWnd* answerWindow_;
    const TableRoster* roster_;
    const CAppServices* services_;
    int32_t asker_ = 0;
    bool answered_ = false;
    bool answer_ = false;
    HBITMAP portrait_ = nullptr;  // owned
    CHyperLink name_, refuse_, agree_;
    DECLARE_MESSAGE_MAP()
};

// A plain portrait for when neither the player's picture nor bitmap 162 can be had.
HBITMAP MakeFallbackPortrait(int width, int height);
