/*
 * Shows a pane with two tabs, an advert web page and a score board list, drawn as trapezoids in a
 * strip across the top. Hovering over a tab selects it, and a timer returns the pane to the advert
 * tab after a configured delay, but only once the page has loaded and the cursor has left the
 * pane. On game entry the pane takes a handed-over address string, navigates to it and rebuilds
 * the score list's columns and rows from the seat roster. Each round result adds a new round
 * column and saturating per-chair totals. OnDraw both paints the strip and decides which child
 * page is visible.
 */
#include <winsock2.h>

#include "shell/mahjong/advert_bet_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/profile/game_profile.h"
#include "net/client_helpers.h"
#include "net/hand_over_registry.h"
#include "net/machine_identity.h"
#include "net/net_log.h"
#include "shell/framework/decimal_text.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/skin_manager.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_frame_wnd.h"

const char kAdvertTabTitle[] = "Qivara";
const char kScoreTabTitle[] = "战绩榜";
// Title format for each round column; InsertRoundColumn fills it with the round number.
const char kRoundColumnFormat[] = "第%d局";
const char kAdvertBetColumns[] = "用户名|100|0|总成绩|75|2|";

// Style used by the default constructor; its column spec is kAdvertBetColumns.
const AdvertPaneStyle kAdvertBetStyle = {5, 0x78AC54, 0x437401, 0x293E08, kAdvertBetColumns};

namespace {

const char kGameSetSection[] = "GAMESET";
const char kSkinColourSection[] = "CommColors";
// Same value as FW_BOLD; used for the selected tab's title.
constexpr int kBoldWeight = 700;

// a + b held at the int range's ends, so a long game's total never wraps.
int32_t SaturatedSum(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + int64_t(b);
    // For example, INT32_MAX plus 5 stays at INT32_MAX, and -2000000000 plus -1000000000 becomes
    // INT32_MIN.
    return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum)));
}

}  // namespace

// Dynamic creation lets the pane be made from its runtime class, which needs the default
// constructor below.
IMPLEMENT_DYNCREATE(CAdvertBetView, CGameFormView)

BEGIN_MESSAGE_MAP(CAdvertBetView, CGameFormView)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_MESSAGE(WM_ADVERT_URL, OnAdvertUrl)
END_MESSAGE_MAP()

CAdvertBetView::CAdvertBetView() : CAdvertBetView(kAdvertBetStyle) {}

CAdvertBetView::CAdvertBetView(const AdvertPaneStyle& style)
    : CGameFormView(kAdvertPaneTemplate), style_(style) {}

CAdvertBetView::~CAdvertBetView() = default;

int CAdvertBetView::GetTabWidth(int tab) const {
    // Any index outside the tabs added so far, including a negative one, gives 0.
    return tab >= 0 && tab < GetTabCount() ? tabWidths_[size_t(tab)] : 0;
}

int CAdvertBetView::GetRoundTotal(int chair) const {
    // A chair outside 0 to kScoreChairs - 1 reads as a total of 0.
    return chair >= 0 && chair < kScoreChairs ? roundTotals_[chair] : 0;
}

// ---- set-up

void CAdvertBetView::OnInitialUpdate() {
    CGameFormView::OnInitialUpdate();
    // The web control is made from the dialog control kAdvertWebId. A failure is only logged, and
    // the rest of the set-up still runs.
    if (webControl_.CreateFromStatic(kAdvertWebId, this)) {
        webControl_.EnableDomainFilter(true);
        webControl_.SetDomainListFile(GetAdvertDomainFile().c_str());
        uint8_t key[kDeployKeyBytes];
        if (CGameApp* app = GetApp())
            if (app->ReadAdvertDomainKey(key)) webControl_.SetDomainKey(key);
        SecureZeroMemory(key, sizeof key);
    } else {
        WriteLog("advert pane: the web control could not be made");
    }
    InitTabs();
    if (!scoreList_.Create(WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS | LVS_REPORT, CRect(0, 0, 0, 0), this,
                           kScoreListId)) {
        WriteLog("advert pane: the score list could not be made");
        // Without the list, the colours and the layout are skipped too.
        return;
    }
    scoreList_.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    // The pane's background colour comes from the mahjong app when there is one, otherwise from
    // kPaneBackColor.
    COLORREF back = app ? app->GetPaneBackColor() : kPaneBackColor;
    scoreList_.SetTextBkColor(back);
    scoreList_.SetBkColor(back);
    // The frame sized the pane before its children were made.
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    LayoutChildren(client.Width(), client.Height());
}

void CAdvertBetView::InitTabs() {
    LOGFONTA lf = {};
    // The pane's font is used when WM_GETFONT returns one, otherwise the stock GUI font. The bold
    // font is the same face with only its weight changed.
    HFONT paneFont = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    ::GetObjectA(paneFont ? static_cast<HGDIOBJ>(paneFont) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf,
                 &lf);
    // Each font's old handle is deleted first, so this set-up can run again without creating over
    // an attached font.
    normalFont_.DeleteObject();
    normalFont_.CreateFontIndirect(&lf);
    lf.lfWeight = kBoldWeight;
    boldFont_.DeleteObject();
    boldFont_.CreateFontIndirect(&lf);

    SetTabHeight(kTabHeight);
    AddTab(kAdvertTabTitle);
    AddTab(kScoreTabTitle);
    // The pane starts on the score tab; the timer started on game entry is what switches it to the
    // advert.
    selectedTab_ = kScoreTab;

    CGameApp* app = GetApp();
    CString ini = app ? app->Services().GetGameIniPath() : CString();
    // Both values come from the game's ini file. The return delay falls back to
    // style_.autoReturnSeconds and the number of counted returns to kDefaultAutoReturns.
    autoReturnSeconds_ =
        int(::GetPrivateProfileIntA(kGameSetSection, "AdvertACSencond", style_.autoReturnSeconds, ini));
    autoReturnsLeft_ =
        int(::GetPrivateProfileIntA(kGameSetSection, "AdvertACMaxCount", kDefaultAutoReturns, ini));
    // A colour read as 0 is treated as unset and falls through to the chain below.
    selectedColour_ = COLORREF(::GetPrivateProfileIntA(kGameSetSection, "TabSelColor", 0, ini));
    unselectedColour_ = COLORREF(::GetPrivateProfileIntA(kGameSetSection, "TabUnSelColor", 0, ini));
    // Black is never a tab colour: the skin's, else the pane's own.
    CGameSkinManager* skin = app ? app->GetSkinManager() : nullptr;
    if (selectedColour_ == 0 && skin) selectedColour_ = skin->ReadColor(kSkinColourSection, "WaitBarfg", 0);
    if (selectedColour_ == 0) selectedColour_ = style_.selectedFallback;
    if (unselectedColour_ == 0 && skin)
        unselectedColour_ = skin->ReadColor(kSkinColourSection, "WaitBarbg", 0);
    if (unselectedColour_ == 0) unselectedColour_ = style_.unselectedFallback;
}

void CAdvertBetView::AddTab(const char* title) {
    HDC dc = ::GetDC(m_hWnd);
    SIZE size = GetTextSize(dc, boldFont_, title ? title : "");
    ::ReleaseDC(m_hWnd, dc);
    // Widths are measured in the bold font, the one the selected tab uses, so every title fits
    // when selected; a null title counts as empty.
    tabWidths_.push_back(int(size.cx) + kTabTitlePadding);
    tabTitles_.push_back(CString(title ? title : ""));
}

// ---- tabs

void CAdvertBetView::TabShape(int x, int w, POINT* points) const {
    // Builds a trapezoid whose base sticks out by half the tab height on each side, closed by
    // repeating the first point so Polyline can outline it. For example, x 10, w 60 and height 20
    // give (0,20), (10,0), (70,0), (80,20), (0,20).
    int h = tabHeight_, half = tabHeight_ / 2;
    points[0] = {x - half, h};
    points[1] = {x, 0};
    points[2] = {x + w, 0};
    points[3] = {x + w + half, h};
    points[4] = {x - half, h};
}

void CAdvertBetView::DrawTabShape(CDC* dc, int x, int w, COLORREF colour, const char* title) {
    HDC hdc = dc->GetSafeHdc();
    POINT points[5];
    TabShape(x, w, points);
    HBRUSH brush = ::CreateSolidBrush(colour);
    HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
    // The shape is filled with no pen, then the title is drawn, then the outline is drawn with the
    // DC's current pen, so the text never covers the edge.
    HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
    ::SetPolyFillMode(hdc, ALTERNATE);
    ::Polygon(hdc, points, 5);
    ::SelectObject(hdc, oldPen);
    ::SelectObject(hdc, oldBrush);
    ::DeleteObject(brush);
    RECT text = {x, 0, x + w, tabHeight_};
    ::DrawTextA(hdc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::Polyline(hdc, points, 5);
}

void CAdvertBetView::DrawTabs(CDC* dc) {
    if (tabWidths_.empty()) return;
    HDC hdc = dc->GetSafeHdc();
    HGDIOBJ oldFont = ::SelectObject(hdc, normalFont_.GetSafeHandle() ? static_cast<HGDIOBJ>(normalFont_)
                                                                      : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(hdc, TRANSPARENT);
    int half = tabHeight_ / 2;
    // Each tab starts w + half after the previous one, so neighbouring bases overlap by half. The
    // selected tab is drawn last, in bold, on top of its neighbours' slanted edges; with a height
    // of 20 and widths of 60 and 80, the tabs start at x 10 and 80.
    int x = half, selectedX = half;
    for (int i = 0; i < GetTabCount(); ++i) {
        if (i == selectedTab_)
            selectedX = x;
        else
            DrawTabShape(dc, x, tabWidths_[size_t(i)], unselectedColour_, tabTitles_[size_t(i)]);
        x += tabWidths_[size_t(i)] + half;
    }
    if (selectedTab_ >= 0 && selectedTab_ < GetTabCount()) {
        if (boldFont_.GetSafeHandle()) ::SelectObject(hdc, boldFont_);
        DrawTabShape(dc, selectedX, tabWidths_[size_t(selectedTab_)], selectedColour_,
                     tabTitles_[size_t(selectedTab_)]);
    }
    ::SelectObject(hdc, oldFont);
}

// Only unselected tabs are tested; a point over the selected tab, or over no tab, returns
// selectedTab_. The result is -1 only when there are no tabs.
int CAdvertBetView::HitTestTab(int x, int y) {
    if (tabWidths_.empty()) return -1;
    int h = tabHeight_, half = tabHeight_ / 2, quarter = tabHeight_ / 4;
    int left = half;
    POINT p = {x, y};
    for (int i = 0; i < GetTabCount(); ++i) {
        int w = tabWidths_[size_t(i)];
        if (i != selectedTab_) {
            POINT region[6];
            int n = 0;
            if (i == GetTabCount() - 1) {
                TabShape(left, w, region);
                n = 5;
            } else {
                // the lower right corner belongs to the next tab
                region[0] = {left - half, h};
                region[1] = {left, 0};
                region[2] = {left + w, 0};
                // The cut follows the next tab's slanted left edge down to its midpoint. With a
                // height of 20, half 10 and quarter 5, a tab at left 10 and width 60 gives the
                // points (70,0), (75,10), (70,20).
                region[3] = {left + w + quarter, h / 2};
                region[4] = {left + w, h};
                region[5] = {left - half, h};
                n = 6;
            }
            HRGN shape = ::CreatePolygonRgn(region, n, ALTERNATE);
            bool inside = shape && ::PtInRegion(shape, p.x, p.y);
            if (shape) ::DeleteObject(shape);
            if (inside) return i;
        }
        left += w + half;
    }
    return selectedTab_;
}

void CAdvertBetView::OnDraw(CDC* dc) {
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    int w = client.Width(), h = tabHeight_;
    // Only the tab strip is double-buffered, through a memory bitmap the width of the client and
    // tabHeight_ high; the children cover the rest.
    if (w > 0 && h > 0) {
        HDC target = dc->GetSafeHdc();
        HDC memory = ::CreateCompatibleDC(target);
        HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        RECT strip = {0, 0, w, h};
        HBRUSH back = ::CreateSolidBrush(style_.stripColour);
        ::FillRect(memory, &strip, back);
        ::DeleteObject(back);
        CDC* stripDc = CDC::FromHandle(memory);
        DrawTabs(stripDc);
        ::BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    // Selection changes made in OnMouseMove and OnTimer only invalidate the pane, so the page
    // visibility catches up here.
    ShowSelectedPage();
}

void CAdvertBetView::ShowSelectedPage() {
    bool advert = selectedTab_ == kAdvertTab;
    if (webControl_.GetSafeHwnd()) ShowControl(&webControl_, advert ? SW_SHOW : SW_HIDE);
    if (scoreList_.GetSafeHwnd()) ShowControl(&scoreList_, advert ? SW_HIDE : SW_SHOW);
}

// ---- mouse, timer and size

bool CAdvertBetView::IsCursorOverPane() {
    POINT cursor;
    RECT window;
    // False also when either position cannot be read; the window rectangle is in screen
    // coordinates, like the cursor position.
    return ::GetCursorPos(&cursor) && ::GetWindowRect(m_hWnd, &window) && ::PtInRect(&window, cursor);
}

// A new SetTimer with the same id restarts the countdown.
void CAdvertBetView::StartReturnTimer() { SetTimer(kAdvertReturnTimer, UINT(autoReturnSeconds_) * 1000u); }

void CAdvertBetView::OnMouseMove(UINT, CPoint point) {
    int tab = HitTestTab(point.x, point.y);
    if (tab != selectedTab_) {
        selectedTab_ = tab;
        // Moving onto any tab above index 0 starts the return timer, and each such start uses up
        // one of autoReturnsLeft_; once that count reaches 0, hovering no longer schedules a
        // return.
        if (tab > 0 && autoReturnsLeft_ > 0) {
            StartReturnTimer();
            --autoReturnsLeft_;
        }
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    Default();
}

void CAdvertBetView::OnTimer(UINT_PTR id) {
    if (id != kAdvertReturnTimer) return;
    if (selectedTab_ == kAdvertTab) {
        KillTimer(kAdvertReturnTimer);
        return;
    }
    // While the page is loading or the cursor is over the pane, the timer keeps running and the
    // check repeats each period.
    if (!webControl_.IsPageLoaded() || IsCursorOverPane()) return;
    selectedTab_ = kAdvertTab;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    KillTimer(kAdvertReturnTimer);
}

void CAdvertBetView::OnSize(UINT type, int cx, int cy) {
    // The children are moved only when the base class's OnSize returns true.
    if (CGameFormView::OnSize(type, cx, cy)) LayoutChildren(cx, cy);
}

void CAdvertBetView::LayoutChildren(int cx, int cy) {
    // Both children share the area below the strip, and only one is visible at a time. For
    // example, cy 300 and a tab height of 24 give a height of 276 at y 24; a shorter pane gives a
    // height of 0.
    int height = std::max(0, cy - tabHeight_);
    for (CWnd* child : {static_cast<CWnd*>(&webControl_), static_cast<CWnd*>(&scoreList_)})
        if (child->GetSafeHwnd()) ::MoveWindow(child->GetSafeHwnd(), 0, tabHeight_, cx, height, TRUE);
}

// ---- game entry and the advert address

LRESULT CAdvertBetView::OnGameEntered(WPARAM wParam, LPARAM) {
    // wparam: the frame's handed-over copy of the advert address.
    if (!TakeHandedOver(kHandOverPaneText, reinterpret_cast<void*>(wParam), "WM_GAME_ENTERED")) return 0;
    // Once TakeHandedOver accepts the pointer, the pane copies the text and frees the array
    // itself; an empty address leaves the current page as it is.
    CString address(reinterpret_cast<const char*>(wParam));
    delete[] reinterpret_cast<char*>(wParam);
    if (!address.IsEmpty()) webControl_.Navigate(address);
    if (!scoreList_.GetSafeHwnd()) return 0;
    scoreList_.SetColumnSpec(style_.scoreColumns);
    scoreList_.SetColumns();
    CGameApp* app = GetApp();
    rowImages_.DeleteImageList();
    bool small = app && app->IsSmallScreen();
    // The one-pixel-wide image list only sets the list's row height, which is smaller on a small
    // screen.
    rowImages_.Create(1, small ? kRowHeightSmall : kRowHeight, ILC_COLOR8, 0, 0);
    scoreList_.SetImageList(&rowImages_, LVSIL_SMALL);
    scoreList_.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    scoreList_.DeleteAllItems();
    if (app)
        for (int chair = 0; chair < kSeatSlots; ++chair) AddPlayerRow(app->Roster().Seat(chair));
    ShowSelectedPage();
    StartReturnTimer();  // not counted against the auto-returns left
    WriteLog("%s: game entered, %d rows", GetRuntimeClass()->m_lpszClassName, scoreList_.GetItemCount());
    return 0;
}

LRESULT CAdvertBetView::OnAdvertUrl(WPARAM wParam, LPARAM) {
    if (!TakeHandedOver(kHandOverPaneText, reinterpret_cast<void*>(wParam), "WM_ADVERT_URL")) return 0;
    CString address(reinterpret_cast<const char*>(wParam));
    delete[] reinterpret_cast<char*>(wParam);
    if (!address.IsEmpty()) webControl_.Navigate(address);
    return 0;
}

// ---- the score board

int CAdvertBetView::ScoreChairCount() {
    // The count is clamped to 0 through kScoreChairs, and no profile gives 0.
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    int count = profile ? profile->GetPlayerCount() : 0;
    return std::max(0, std::min(count, kScoreChairs));
}

int CAdvertBetView::RowOfChair(int chair) {
    CGameApp* app = GetApp();
    const PlayerRecord* seat = app ? app->Roster().Seat(chair) : nullptr;
    // A userId of 0 marks an empty seat. Rows are found by their item data, the userId cut to 32
    // bits.
    if (!seat || seat->userId == 0) return -1;
    return scoreList_.FindItemByData(DWORD_PTR(uint32_t(seat->userId)));
}

void CAdvertBetView::InsertRoundColumn(int round) {
    CString title;
    title.Format(kRoundColumnFormat, round);
    // Each new round is inserted at kRoundColumnIndex, so the newest round is leftmost and the
    // oldest at the right end.
    scoreList_.InsertColumn(kRoundColumnIndex, title, LVCFMT_CENTER, roundColumnWidth_);
    CHeaderCtrl* header = scoreList_.GetHeaderCtrl();
    if (!header || header->GetItemCount() <= kRoundColumnIndex + kMaxRoundColumns) return;
    // When the header holds more than kRoundColumnIndex + kMaxRoundColumns columns, the rightmost,
    // oldest rounds are deleted until it fits; normally that means one column per new round.
    while (header->GetItemCount() > kRoundColumnIndex + kMaxRoundColumns)
        scoreList_.DeleteColumn(header->GetItemCount() - 1);
    WriteLog("advert pane: kMaxRoundColumns (%d) reached, the oldest round column goes", kMaxRoundColumns);
}

void CAdvertBetView::ResetRounds() {
    std::fill(std::begin(roundTotals_), std::end(roundTotals_), 0);
    if (!scoreList_.GetSafeHwnd()) return;
    CHeaderCtrl* header = scoreList_.GetHeaderCtrl();
    // Every column from kRoundColumnIndex on is a round column; the columns before it stay.
    while (header && header->GetItemCount() > kRoundColumnIndex)
        scoreList_.DeleteColumn(header->GetItemCount() - 1);
    for (int row = 0; row < scoreList_.GetItemCount(); ++row)
        scoreList_.SetItemText(row, kScoreTotalColumn, "0");
}

void CAdvertBetView::AddRoundScores(const uint8_t* result, size_t length) {
    auto* app = dynamic_cast<CMJGameApp*>(GetApp());
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    if (!profile || !scoreList_.GetSafeHwnd()) return;
    int round = profile->GetRoundNumber();
    // Round 0 or below, or no profile, leaves both the totals and the columns unchanged.
    if (round <= 0) return;
    if (!result || length < kRoundResultLeastBody) {
        WriteLog("advert pane: a round result of %u bytes has no scores", unsigned(length));
        return;
    }
    // Silver games read the scores from a different offset; each chair's score is a little-endian
    // 32-bit value, 4 bytes after the previous chair's.
    size_t offset = profile->IsSilverGame() ? kRoundResultSilverOffset : kRoundResultScoresOffset;
    int values[kScoreChairs];
    for (int chair = 0; chair < kScoreChairs; ++chair) {
        values[chair] = ReadLE32(result + offset + 4 * size_t(chair));
        // Totals are kept for all kScoreChairs chairs, but only chairs below ScoreChairCount that
        // have a row are shown.
        roundTotals_[chair] = SaturatedSum(roundTotals_[chair], values[chair]);
    }
    InsertRoundColumn(round);
    for (int chair = 0; chair < ScoreChairCount(); ++chair) {
        int row = RowOfChair(chair);
        if (row < 0) continue;
        scoreList_.SetItemText(row, kScoreTotalColumn, DecimalText(roundTotals_[chair]));
        scoreList_.SetItemText(row, kRoundColumnIndex, DecimalText(values[chair]));
    }
}

void CAdvertBetView::AddPlayerRow(const PlayerRecord* record) {
    if (!record || record->userId == 0 || record->userName[0] == 0 || !scoreList_.GetSafeHwnd()) return;
    DWORD_PTR id = DWORD_PTR(uint32_t(record->userId));
    int old = scoreList_.FindItemByData(id);
    // A player already listed is removed first, so re-adding moves their row to the end instead of
    // adding a duplicate.
    if (old >= 0) scoreList_.DeleteItem(old);
    int row = scoreList_.InsertItem(scoreList_.GetItemCount(),
                                    FieldText(record->userName, sizeof record->userName), 0);
    if (row < 0) return;
    // A new row starts with a total of 0 and carries the userId for later lookups.
    scoreList_.SetItemText(row, kScoreTotalColumn, "0");
    scoreList_.SetItemData(row, id);
}

void CAdvertBetView::RemovePlayerRow(const PlayerRecord* record) {
    // The round history is cleared even when the record is null or the list does not exist.
    ResetRounds();
    if (!record || !scoreList_.GetSafeHwnd()) return;
    int row = scoreList_.FindItemByData(DWORD_PTR(uint32_t(record->userId)));
    if (row >= 0) scoreList_.DeleteItem(row);
}

void CAdvertBetView::RebuildRows() {
    ResetRounds();
    if (!scoreList_.GetSafeHwnd()) return;
    scoreList_.DeleteAllItems();
    if (CGameApp* app = GetApp())
        for (int chair = 0; chair < kSeatSlots; ++chair) AddPlayerRow(app->Roster().Seat(chair));
}

// ---- the frame's advert pane

CAdvertBetView* GetFrameAdvertPane() {
    CMJGameFrameWnd* frame = GetMJGameFrame();
    CWnd* pane = frame ? frame->GetAdvertView() : nullptr;
    auto* advert = dynamic_cast<CAdvertBetView*>(pane);
    // Returns null when there is no frame, when its advert view is not this class, or when that
    // view has no window yet.
    return advert && advert->GetSafeHwnd() ? advert : nullptr;
}
