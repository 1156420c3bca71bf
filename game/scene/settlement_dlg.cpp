/*
 * Shows the end-of-round settlement in a modeless dialog. SetData copies the fixed-size result
 * block and the per-seat detail records; Show creates the dialog, centres it over the table view,
 * fills one row per chair and shows the details of the winner, or of the own chair if there is no
 * valid winner. Clicking a player row switches the detail pane to that chair: portrait, name,
 * point and silver totals, and one row per positive score item, named from a bar-separated list
 * inside the result. m_created prevents a second Show, Close notifies the scene before destroying
 * the window, and the portrait icon is freed on destroy.
 */
#include "game/scene/settlement_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "resources/resource_ids.h"

namespace {

// Result fields (offsets into the 1520-byte result).
const size_t kResultFlags = 0;
const size_t kResultPoints = 288;  // 8 ints
const size_t kResultSilver = 320;  // 8 ints
const size_t kResultDiscarder = 676;
const int kResultFlagsDrawn = 2;  // the dialog tests for the whole value
const size_t kDetailItems = 12;   // first score item of a detail record

// The application's portrait lists, by pixel size.
const int kSmallPortraits = 16;
const int kLargePortraits = 32;

// Both lists: grid lines and full-row select.
const DWORD kListExStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;

const char kDrawnText[] = "流局";
const char kTotalText[] = "总计";
const char kSelfDrawnText[] = "自摸";
const char kWonText[] = "胡";
const char kDealInText[] = "放冲";

int32_t At(const uint8_t* block, size_t offset) { return ReadLE32(block + offset); }

bool ValidChair(int chair) { return chair >= 0 && chair < kSettlementChairs; }

// Empty fields between two bars are kept, but a trailing bar adds no empty field. For example,
// "a|1|" gives {"a","1"}, while a last field without a bar is kept only when non-empty.
std::vector<std::string> SplitAtBars(const char* text) {
    std::vector<std::string> fields;
    std::string field;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            fields.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

// Scales a width from kSettlementBaseDpi to the screen's horizontal DPI with integer division. At
// 1.5 times the base DPI, 100 becomes 150; without a screen DC the width is unchanged.
int ScaleToScreen(int width) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kSettlementBaseDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return width * dpi / kSettlementBaseDpi;
}

HIMAGELIST PortraitList(int size) {
    AppServices* app = GetAppServices();
    return app ? app->GetPortraitImageList(size) : nullptr;
}

// -1 when the chair has no seat record; InsertItem then receives image -1.
int PortraitIndex(int chair) {
    AppServices* app = GetAppServices();
    SeatInfo seat;
    if (!app || !app->GetSeatInfo(chair, &seat)) return -1;
    return app->GetPortraitImageIndex(seat.pictureId);
}

std::string SeatName(int chair) {
    AppServices* app = GetAppServices();
    SeatInfo seat;
    if (!app || !app->GetSeatInfo(chair, &seat)) return std::string();
    return seat.userName;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSettlementDlg, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_SETTLE_PLAYERS, OnPlayerListClick)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CSettlementDlg::CSettlementDlg(CWnd* parent) : CDialog(IDD_SETTLEMENT, parent) { ClearData(); }

CSettlementDlg::~CSettlementDlg() {
    // Releases the portrait icon only while the control window still exists.
    if (HICON icon = m_portrait.GetSafeHwnd() ? m_portrait.SetIcon(nullptr) : nullptr) DestroyIcon(icon);
}

void CSettlementDlg::ClearData() {
    std::memset(m_result, 0, sizeof m_result);
    std::memset(m_details, 0, sizeof m_details);
}

void CSettlementDlg::SetData(const uint8_t* result, const uint8_t* details, size_t length) {
    // result must hold sizeof m_result bytes; details are cut to the buffer. Both are cleared
    // first, so a shorter details block leaves zeros after it.
    if (!result || !details || length == 0) return;
    ClearData();
    std::memcpy(m_result, result, sizeof m_result);
    std::memcpy(m_details, details, length < sizeof m_details ? length : sizeof m_details);
}

int CSettlementDlg::Show(HWND parent) {
    // A second Show while the dialog exists does nothing and still returns 1.
    if (m_created) return 1;
    if (!Create(IDD_SETTLEMENT, parent ? CWnd::FromHandle(parent) : nullptr)) return 0;
    m_created = 1;
    AppServices* app = GetAppServices();
    RECT r;
    GetWindowRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int paneW = app ? app->GetTableViewWidth() : 0;
    const int paneH = app ? app->GetTableViewHeight() : 0;
    // Centres the dialog in the table view and lifts it by kSettlementLift; without services the
    // pane size is 0.
    MoveWindow((paneW - w) / 2, (paneH - h) / 2 - kSettlementLift, w, h);
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "本局基础银两：%d两", profile ? profile->GetBaseSilver() : 0);
    SetDlgItemText(IDC_SETTLE_BASE, text);
    FillPlayerRows();
    const int winner = At(m_result, kResultWinnerOffset);
    // A winner outside the chair range falls back to the own chair; if that is also -1,
    // ShowSeatDetails ignores it.
    ShowSeatDetails(ValidChair(winner) ? winner : (app ? app->GetMyChair() : -1));
    ShowWindow(SW_SHOW);
    UpdateWindow();
    Invalidate();
    return 1;
}

void CSettlementDlg::Close(int forced) {
    if (!m_created) return;
    // A forced close skips the button sound. The scene is told before the window is destroyed.
    if (!forced)
        if (AppServices* app = GetAppServices()) app->PlayResourceSound(IDSND_BUTTON, kSoundAsync);
    if (m_scene) m_scene->OnSettlementClosed();
    DestroyWindow();
}

BOOL CSettlementDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (AppServices* app = GetAppServices()) SetWindowText(app->GetCaptionTitle().c_str());
    m_portrait.SubclassDlgItem(IDC_SETTLE_PORTRAIT, this);
    m_items.SubclassDlgItem(IDC_SETTLE_ITEMS, this);
    m_players.SubclassDlgItem(IDC_SETTLE_PLAYERS, this);
    m_items.SetExtendedStyle(kListExStyle);
    m_players.SetExtendedStyle(kListExStyle);
    if (HIMAGELIST small = PortraitList(kSmallPortraits))
        m_players.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    BuildPlayerColumns();
    BuildItemColumns();
    return TRUE;
}

void CSettlementDlg::OnDestroy() {
    // Clearing the flag lets a later Show create the dialog again.
    if (m_created) m_created = 0;
    if (HICON icon = m_portrait.GetSafeHwnd() ? m_portrait.SetIcon(nullptr) : nullptr) DestroyIcon(icon);
    CDialog::OnDestroy();
}

void CSettlementDlg::OnClose() { Close(0); }

void CSettlementDlg::BuildPlayerColumns() {
    // Old columns are deleted first, so rebuilding does not duplicate them.
    while (m_players.DeleteColumn(0)) {}
    char text[128];
    std::snprintf(text, sizeof text, "用户名|%d|总垒数|%d|总积分|%d|银子|%d|状态|%d|", ScaleToScreen(150),
                  ScaleToScreen(50), ScaleToScreen(60), ScaleToScreen(100), ScaleToScreen(100));
    // Fields alternate title and width, so the ten fields give five columns; a trailing odd field
    // is ignored by the i + 1 bound.
    const std::vector<std::string> fields = SplitAtBars(text);
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        m_players.InsertColumn(static_cast<int>(i / 2), fields[i].c_str(), LVCFMT_LEFT,
                               std::atoi(fields[i + 1].c_str()));
}

void CSettlementDlg::BuildItemColumns() {
    while (m_items.DeleteColumn(0)) {}
    char text[64];
    std::snprintf(text, sizeof text, "名目|%d|0|垒数|%d|1|", ScaleToScreen(110), ScaleToScreen(95));
    // Fields come in triples of title, width and alignment flag; a flag of 1 right-aligns the
    // column, here the 垒 column.
    const std::vector<std::string> fields = SplitAtBars(text);
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
        m_items.InsertColumn(static_cast<int>(i / 3), fields[i].c_str(),
                             std::atoi(fields[i + 2].c_str()) ? LVCFMT_RIGHT : LVCFMT_LEFT,
                             std::atoi(fields[i + 1].c_str()));
}

void CSettlementDlg::GetSeatTitle(int chair, char* out, size_t size) {
    AppServices* app = GetAppServices();
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    const std::string name = SeatName(chair);
    // The dealer's name gets the 庄 mark appended.
    if (profile && profile->GetDealerChair() == chair)
        std::snprintf(out, size, "%s(庄)", name.c_str());
    else
        std::snprintf(out, size, "%s", name.c_str());
}

void CSettlementDlg::FillPlayerRows() {
    const int discarder = At(m_result, kResultDiscarder);
    char text[64];
    for (int chair = 0; chair < kSettlementChairs; ++chair) {
        GetSeatTitle(chair, text, sizeof text);
        m_players.InsertItem(chair, text, PortraitIndex(chair));
        const int points = At(m_result, kResultPoints + 4 * chair);
        // Zero points or zero silver leave the cell blank instead of showing 0.
        if (points != 0) {
            std::snprintf(text, sizeof text, "%d垒", points);
            m_players.SetItemText(chair, 1, text);
            std::snprintf(text, sizeof text, "%d分", points);
            m_players.SetItemText(chair, 2, text);
        }
        const int silver = At(m_result, kResultSilver + 4 * chair);
        if (silver != 0) {
            std::snprintf(text, sizeof text, "%d两", silver);
            m_players.SetItemText(chair, 3, text);
        }
        // A positive win flag sets the status: 自摸 when the discarder is -1, otherwise 胡.
        if (At(m_result, kResultWinFlagsOffset + 4 * chair) > 0)
            m_players.SetItemText(chair, 4, discarder == -1 ? kSelfDrawnText : kWonText);
    }
    // A discarder outside the rows marks nothing.
    if (ValidChair(discarder) && At(m_result, kResultFlags) != kResultFlagsDrawn)
        m_players.SetItemText(discarder, 4, kDealInText);
}

void CSettlementDlg::OnPlayerListClick(NMHDR* notify, LRESULT* result) {
    *result = 0;
    const NMITEMACTIVATE* click = reinterpret_cast<const NMITEMACTIVATE*>(notify);
    // A click outside any row does nothing. Row i holds chair i because FillPlayerRows inserts
    // chairs in order, so the focused row index is the chair.
    if (!click || click->iItem < 0) return;
    const int focused = m_players.GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0) ShowSeatDetails(focused);
}

void CSettlementDlg::GetItemName(const uint8_t* result, int index, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    if (!result || index < 0 || index >= kResultNamesMax) return;
    const char* names = reinterpret_cast<const char*>(result + kResultNamesOffset);
    // Walks the bar-separated names, bounded by kResultNamesSize, and copies field index cut to
    // size - 1 bytes. For "a|bc|", index 1 stops at the bar at 4 and gives "bc". An index past the
    // last field, or at kResultNamesMax, leaves the output empty.
    const size_t length = strnlen(names, kResultNamesSize);
    int current = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && names[i] != '|') continue;
        if (current == index) {
            const size_t n = i - start < size - 1 ? i - start : size - 1;
            std::memcpy(out, names + start, n);
            out[n] = '\0';
            return;
        }
        if (++current >= kResultNamesMax) return;
        start = i + 1;
    }
}

void CSettlementDlg::ShowSeatDetails(int chair) {
    if (!ValidChair(chair)) return;
    m_items.DeleteAllItems();
    // Redraw stays off while the rows are added and is switched back on at the end.
    m_items.SetRedraw(FALSE);
    const int index = PortraitIndex(chair);
    HIMAGELIST large = PortraitList(kLargePortraits);
    HICON icon = large && index >= 0 ? ImageList_GetIcon(large, index, ILD_NORMAL) : nullptr;
    // SetIcon hands back the previous icon, which is destroyed, so each seat switch frees the old
    // one.
    if (HICON old = m_portrait.SetIcon(icon)) DestroyIcon(old);
    SetDlgItemText(IDC_SETTLE_NAME, SeatName(chair).c_str());

    // 64-bit: the negation of the least int still fits.
    const long long points = At(m_result, kResultPoints + 4 * chair);
    const long long silver = At(m_result, kResultSilver + 4 * chair);
    char text[96];
    if (points < 0)
        std::snprintf(text, sizeof text, "失：%lld分", -points);
    else
        std::snprintf(text, sizeof text, "得：%lld分", points);
    SetDlgItemText(IDC_SETTLE_POINTS, text);
    if (silver < 0)
        std::snprintf(text, sizeof text, "输：%lld两", -silver);
    else
        std::snprintf(text, sizeof text, "赢：%lld两", silver);
    SetDlgItemText(IDC_SETTLE_SILVER, text);

    // A drawn round opens the list with the drawn text and a blank row.
    if (At(m_result, kResultFlags) == kResultFlagsDrawn) {
        m_items.InsertItem(m_items.GetItemCount(), kDrawnText);
        m_items.InsertItem(m_items.GetItemCount(), "");
    }
    // Chair i's record starts at i * kPlayerDetailSize. Score item i is the int at 12 + 4*i, and
    // its name is item i of the result's name list.
    const uint8_t* record = m_details + kPlayerDetailSize * chair;
    long long sum = 0;
    for (int i = 0; i < kSettlementItems; ++i) {
        const int v = At(record, kDetailItems + 4 * i);
        // Only positive items are listed and summed; for example, items 3, 0 and 2 give two rows
        // and a total of 5.
        if (v <= 0) continue;
        char name[kResultNamesSize + 1];
        GetItemName(m_result, i, name, sizeof name);
        const int row = m_items.InsertItem(m_items.GetItemCount(), name);
        std::snprintf(text, sizeof text, "%d垒", v);
        m_items.SetItemText(row, 1, text);
        sum += v;
    }
    // The blank row and the total row appear only when some item was positive.
    if (sum > 0) {
        m_items.InsertItem(m_items.GetItemCount(), "");
        const int row = m_items.InsertItem(m_items.GetItemCount(), kTotalText);
        std::snprintf(text, sizeof text, "%lld垒", sum);
        m_items.SetItemText(row, 1, text);
    }
    m_items.SetRedraw(TRUE);
}
