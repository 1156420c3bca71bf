/*
 * Shows a modeless dialog for one player record. FormatPlayerDetails turns the record's numbers
 * and fixed-size text fields into display strings; ShowRecord copies the record, swaps the
 * portrait in the image list and writes each string to its control. OnEraseBkgnd paints a white
 * background and the portrait, and OnCtlColor makes static controls transparent over it. Cancel
 * and the close link only hide the dialog. PostNcDestroy deletes the object when the window is
 * destroyed, so it must live on the heap.
 */
#include <winsock2.h>

#include "shell/final/player_details_dlg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/client_helpers.h"
#include "net/client_text.h"
#include "net/system_utils.h"
#include "shell/framework/game_app.h"
#include "shell/framework/skin_library.h"
#include "shell/mahjong/look_card_request_dlg.h"

namespace {

constexpr UINT kPortraitListFlags = ILC_COLORDDB | ILC_MASK;  // 0xFF
constexpr COLORREF kDetailsBackground = 0xFFFFFF;
const char kYes[] = "是";

// Output longer than the 128-byte buffer is cut by vsnprintf, which still ends it with a NUL.
std::string Format(const char* format, ...) {
    char text[kDetailsTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A record's text field: up to its first NUL, never past the field.
std::string Field(const char* field, size_t bytes) { return FieldText(field, bytes).GetString(); }

}  // namespace

PlayerDetailTexts FormatPlayerDetails(const PlayerRecord& r) {
    PlayerDetailTexts t;
    t.userName = Field(r.userName, sizeof r.userName);
    t.nickName = Field(r.nickName, sizeof r.nickName);
    GetWealthTitle(r.silver, t.wealth);
    // Silver gets the 两 unit suffix, e.g. 1500 becomes "1500两".
    t.silver = Format("%d两", int(r.silver));
    t.level = Field(r.levelText, sizeof r.levelText);
    t.score = Format("%d", int(r.score));
    t.experience = Format("%d", int(r.experience));
    // games: the three counts summed as a 32-bit integer
    int32_t games = int32_t(uint32_t(r.wins) + uint32_t(r.losses) + uint32_t(r.draws));
    // Disconnections per game, with two decimals: 3 over 120 games gives "2.50%". With no games
    // the text is fixed, which avoids dividing by zero.
    t.disconnectRate =
        games == 0 ? "0.00%" : Format("%.2f%%", double(r.disconnections) / double(games) * 100.0);
    t.netSpeed = Format("%d", int(r.netSpeed));
    t.wins = Format("%d", int(r.wins));
    t.losses = Format("%d", int(r.losses));
    t.draws = Format("%d", int(r.draws));
    // A player with no games shows a 100% win rate; otherwise 30 wins of 120 games gives "25.00%".
    t.winRate = games == 0 ? "100%" : Format("%.2f%%", double(r.wins) / double(games) * 100.0);
    // The flags show 是 when set and stay blank otherwise.
    t.isFriend = r.friendFlag != 0 ? kYes : "";
    t.unwelcome = r.unwelcomeFlag != 0 ? kYes : "";
    t.watched = Field(r.watchedName, sizeof r.watchedName);
    return t;
}

IMPLEMENT_DYNAMIC(CPlayerDetailsDlg, CDialog)

BEGIN_MESSAGE_MAP(CPlayerDetailsDlg, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_COMMAND(kDetailsCloseLinkId, OnCloseLink)
    ON_COMMAND(kDetailsRefreshLinkId, OnRefreshLink)
END_MESSAGE_MAP()

CPlayerDetailsDlg::CPlayerDetailsDlg() { std::memset(&record_, 0, sizeof record_); }

CPlayerDetailsDlg::~CPlayerDetailsDlg() = default;

BOOL CPlayerDetailsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The dialog paints its own background.
    GetSkinLibrary().SetDialogEraseBkgnd(m_hWnd, TRUE);
    // Creates a one-slot 32x32 list that holds only the current portrait. SetPortrait returns
    // early until this has run, so a ShowRecord before OnInitDialog shows no portrait.
    portraits_.Create(kDetailsPortraitSize, kDetailsPortraitSize, kPortraitListFlags, 1, 1);
    return TRUE;
}

void CPlayerDetailsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kDetailsRefreshLinkId, refreshLink_);
    DDX_Control(dx, kDetailsCloseLinkId, closeLink_);
}

// Esc only hides the dialog, so the same object and its record remain for the next ShowRecord.
void CPlayerDetailsDlg::OnCancel() { ShowWindow(SW_HIDE); }

// The object deletes itself once its window is gone, so it must be made with new and not used
// afterwards.
void CPlayerDetailsDlg::PostNcDestroy() { delete this; }

void CPlayerDetailsDlg::ShowRecord(const PlayerRecord* record) {
    // A null record leaves both the stored record and the shown texts unchanged.
    if (!record) return;
    std::memcpy(&record_, record, sizeof record_);
    SetPortrait(record_.pictureId);
    PlayerDetailTexts t = FormatPlayerDetails(record_);
    // References into t pair each text with its control id; t outlives the loop that reads them.
    const struct {
        UINT id;
        const std::string& text;
    } fields[] = {
        {kDetailsUserNameId, t.userName},     {kDetailsNickNameId, t.nickName},
        {kDetailsWealthId, t.wealth},         {kDetailsSilverId, t.silver},
        {kDetailsLevelId, t.level},           {kDetailsScoreId, t.score},
        {kDetailsExperienceId, t.experience}, {kDetailsDisconnectRateId, t.disconnectRate},
        {kDetailsNetSpeedId, t.netSpeed},     {kDetailsWinsId, t.wins},
        {kDetailsLossesId, t.losses},         {kDetailsDrawsId, t.draws},
        {kDetailsWinRateId, t.winRate},       {kDetailsFriendId, t.isFriend},
        {kDetailsUnwelcomeId, t.unwelcome},   {kDetailsWatchedId, t.watched},
    };
    for (const auto& field : fields) ::SetDlgItemTextA(m_hWnd, int(field.id), field.text.c_str());
}

void CPlayerDetailsDlg::PlaceBeside(HWND playerPane, HWND tablePane) {
    RECT own, player, table;
    // If any of the three rectangles cannot be read, the dialog stays where it is.
    if (!::GetWindowRect(m_hWnd, &own) || !::GetWindowRect(playerPane, &player) ||
        !::GetWindowRect(tablePane, &table))
        return;
    // Own width 200 and player.left 800 give x = 800 - 5 - 200 = 595.
    int x = player.left - kDetailsGap - (own.right - own.left);
    ::SetWindowPos(m_hWnd, HWND_TOP, x, table.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPlayerDetailsDlg::SetPortrait(int32_t pictureId) {
    if (!portraits_.GetSafeHandle()) return;
    // Only image 0 is ever drawn, so the old portrait is dropped before a new one is added.
    if (portraits_.GetImageCount() > 0) portraits_.Remove(0);
    CGameApp* app = GetGameApp();
    CString path = app ? app->Services().GetPortraitPath(pictureId) : CString();
    HBITMAP bitmap = nullptr;
    // The file is loaded only when the path is known and exists. The bitmap is deleted after it
    // has been handed to the image list.
    if (!path.IsEmpty() && PathExists(path, 0))
        bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap) {
        int added = ImageList_AddMasked(portraits_.GetSafeHandle(), bitmap, kPortraitMask);
        ::DeleteObject(bitmap);
        if (added >= 0) return;
    }
    // When no file portrait could be added, the program icon is tried next, then a generated plain
    // portrait.
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PROGRAM));
    if (icon && portraits_.Add(icon) >= 0) return;
    // Without the program's icon: a plain portrait in its place.
    HBITMAP plain = MakeFallbackPortrait(kDetailsPortraitSize, kDetailsPortraitSize);
    if (plain) {
        ImageList_AddMasked(portraits_.GetSafeHandle(), plain, kPortraitMask);
        ::DeleteObject(plain);
    }
}

BOOL CPlayerDetailsDlg::OnEraseBkgnd(CDC* dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A new brush is made for each erase and deleted right after the fill.
    HBRUSH white = ::CreateSolidBrush(kDetailsBackground);
    ::FillRect(dc->GetSafeHdc(), &client, white);
    ::DeleteObject(white);
    // The portrait is drawn over the white fill at (10, 4), size 32x32.
    if (portraits_.GetImageCount() > 0)
        ImageList_DrawEx(portraits_.GetSafeHandle(), 0, dc->GetSafeHdc(), kDetailsPortraitX,
                         kDetailsPortraitY, kDetailsPortraitSize, kDetailsPortraitSize, CLR_DEFAULT,
                         CLR_DEFAULT, ILD_NORMAL);
    // TRUE tells Windows the background is already erased.
    return TRUE;
}

HBRUSH CPlayerDetailsDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType) {
    // The links colour their text themselves (reflected first).
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlType);
    // Controls other than statics keep the brush the base class chose.
    if (ctlType != CTLCOLOR_STATIC) return brush;
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    // Statics draw their text over the white background with a hollow brush.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CPlayerDetailsDlg::OnCloseLink() {
    ::ReleaseCapture();
    // Plays the link sound, then hides the dialog; the record stays for a later show.
    PlayWaveResource(kDetailsLinkSound);
    ShowWindow(SW_HIDE);
}

void CPlayerDetailsDlg::OnRefreshLink() {
    ::ReleaseCapture();
    // The stored record's userId is used. Before any ShowRecord the record is all zero, so this
    // asks for user 0.
    PlayWaveResource(kDetailsLinkSound);
    // The hall's answer fills the dialog again; without one the old values stay.
    if (CGameApp* app = GetGameApp()) app->RequestUserDetails(record_.userId);
}
