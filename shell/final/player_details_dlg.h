// CPlayerDetailsDlg: the modeless card of one user's details that the hall
// sent (a player record): portrait, names, wealth, level, score, experience,
// rates, games and the player's relation to the user. Made once by the
// application; 关闭 and Esc only hide it, 刷新 asks the hall again.
#pragma once
#include <winsock2.h>

#include <string>

#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"
#include "shell/controls/hyperlink.h"
#include "shell/framework/player_records.h"

constexpr UINT kPlayerDetailsTemplate = IDD_PLAYER_DETAILS;
constexpr UINT kDetailsPortraitId = IDC_DETAILS_PORTRAIT;
constexpr UINT kDetailsCloseLinkId = IDC_DETAILS_CLOSE_LINK;
constexpr UINT kDetailsRefreshLinkId = IDC_DETAILS_REFRESH_LINK;
constexpr UINT kDetailsUserNameId = IDC_DETAILS_USER_NAME;
constexpr UINT kDetailsNickNameId = IDC_DETAILS_NICK_NAME;
constexpr UINT kDetailsWealthId = IDC_DETAILS_WEALTH;
constexpr UINT kDetailsSilverId = IDC_DETAILS_SILVER;
constexpr UINT kDetailsExperienceId = IDC_DETAILS_EXPERIENCE;
constexpr UINT kDetailsNetSpeedId = IDC_DETAILS_NET_SPEED;
constexpr UINT kDetailsLevelId = IDC_DETAILS_LEVEL;
constexpr UINT kDetailsDisconnectRateId = IDC_DETAILS_DISCONNECT_RATE;
constexpr UINT kDetailsScoreId = IDC_DETAILS_SCORE;
constexpr UINT kDetailsWinsId = IDC_DETAILS_WINS;
constexpr UINT kDetailsLossesId = IDC_DETAILS_LOSSES;
constexpr UINT kDetailsDrawsId = IDC_DETAILS_DRAWS;
constexpr UINT kDetailsWinRateId = IDC_DETAILS_WIN_RATE;
constexpr UINT kDetailsFriendId = IDC_DETAILS_FRIEND;
constexpr UINT kDetailsUnwelcomeId = IDC_DETAILS_UNWELCOME;
constexpr UINT kDetailsWatchedId = IDC_DETAILS_WATCHED;
constexpr UINT kDetailsLinkSound = 29010;
constexpr int kDetailsPortraitSize = 32;
constexpr int kDetailsPortraitX = 10;
constexpr int kDetailsPortraitY = 4;
constexpr size_t kDetailsTextBytes = 128;  // each field's text
constexpr int kDetailsGap = 5;

// The texts of the value fields for a record, by control id.
struct PlayerDetailTexts {
    std::string userName, nickName, wealth, silver, level, score, experience, disconnectRate, netSpeed, wins,
        losses, draws, winRate, isFriend, unwelcome, watched;
};
PlayerDetailTexts FormatPlayerDetails(const PlayerRecord& record);

class CPlayerDetailsDlg : public CDialog {
    DECLARE_DYNAMIC(CPlayerDetailsDlg)
public:
    CPlayerDetailsDlg();
    ~CPlayerDetailsDlg() override;

    // Copies the record, sets its portrait and fills the fields.
    void ShowRecord(const PlayerRecord* record);
    // Moves the dialog, to the top and without a size change, so that its
    // right edge lies kDetailsGap pixels left of the player pane and its top
    // on the table pane's top.
    void PlaceBeside(HWND playerPane, HWND tablePane);
    const PlayerRecord& GetRecord() const { return record_; }
    CImageList& Portraits() { return portraits_; }

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;
    void SetPortrait(int32_t pictureId);
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
    void OnCloseLink();
    void OnRefreshLink();

    CImageList portraits_;
    CHyperLink refreshLink_;
    CHyperLink closeLink_;
    PlayerRecord record_;
    DECLARE_MESSAGE_MAP()
};
