// CPlayerDetailsDlg: the modeless card of one user's details that the hall
// sent (a player record): portrait, names, wealth, level, score, experience,
// rates, games and the player's relation to the user. Made once by the
// application; 关闭 and Esc only hide it, 刷新 asks the hall again.
#pragma once
#include <winsock2.h>

#include <string>

#include "platform/classlib/classlib.h"
#include "shell/controls/hyperlink.h"
#include "shell/framework/player_records.h"

constexpr UINT kPlayerDetailsTemplate = 146;
constexpr UINT kDetailsPortraitId = 1033;
constexpr UINT kDetailsCloseLinkId = 1034;
constexpr UINT kDetailsRefreshLinkId = 1035;
constexpr UINT kDetailsUserNameId = 1040;
constexpr UINT kDetailsNickNameId = 1042;
constexpr UINT kDetailsWealthId = 1043;
constexpr UINT kDetailsSilverId = 1044;
constexpr UINT kDetailsExperienceId = 1045;
constexpr UINT kDetailsNetSpeedId = 1046;
constexpr UINT kDetailsLevelId = 1047;
constexpr UINT kDetailsDisconnectRateId = 1048;
constexpr UINT kDetailsScoreId = 1049;
constexpr UINT kDetailsWinsId = 1050;
constexpr UINT kDetailsLossesId = 1051;
constexpr UINT kDetailsDrawsId = 1052;
constexpr UINT kDetailsWinRateId = 1053;
constexpr UINT kDetailsFriendId = 1054;
constexpr UINT kDetailsUnwelcomeId = 1055;
constexpr UINT kDetailsWatchedId = 1056;
constexpr UINT kDetailsFallbackIcon = 151;
constexpr UINT kDetailsLinkSound = 29010;
constexpr int kDetailsPortraitSize = 32;
constexpr int kDetailsPortraitX = 10;
constexpr int kDetailsPortraitY = 4;
constexpr size_t kDetailsTextBytes = 128;   // each field's text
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
