// CAdvertBetView: the Mahjong layer's advert and score-board pane. Under a
// strip of two drawn tabs it shows the platform's advert page (tab 0) or the
// score board (tab 1): a row per seated player with the user name, the
// running total and a column per round, the newest next to the total. The
// mouse over a tab selects it; some seconds after the board was selected the
// pane goes back to the advert by itself, when the page has loaded and the
// mouse is elsewhere.
#pragma once
#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/resource_ids.h"
#include "shell/controls/report_list_ctrl.h"
#include "shell/framework/game_form_view.h"
#include "shell/framework/html_ctrl.h"
#include "shell/framework/player_records.h"

constexpr UINT kAdvertPaneTemplate = IDD_ADVERT_PANE;
constexpr UINT kAdvertWebId = IDC_ADVERT_WEB;  // the template's static that the web control replaces
constexpr UINT kScoreListId = 1;
constexpr UINT_PTR kAdvertReturnTimer = 1;
constexpr int kAdvertTab = 0;
constexpr int kScoreTab = 1;
constexpr int kScoreChairs = 4;  // chairs whose round totals are kept
constexpr int kRoundColumnWidth = 75;
constexpr int kScoreTotalColumn = 1;
constexpr int kRoundColumnIndex = 2;  // the newest round stands next to the total
// Round columns the board keeps, as many rounds as a game's snapshot holds;
// the oldest columns go when a round adds one more.
constexpr int kMaxRoundColumns = 100;
constexpr int kTabHeightAtStart = 20;
constexpr int kTabHeight = 24;
constexpr int kTabTitlePadding = 10;
constexpr int kDefaultAutoReturns = 3;
constexpr int kRowHeight = 24;
constexpr int kRowHeightSmall = 16;
// Round result (211080): the score changes at +288 and the silver changes at
// +320, 4 chairs each.
constexpr size_t kRoundResultScoresOffset = 288;
constexpr size_t kRoundResultSilverOffset = 320;
constexpr size_t kRoundResultLeastBody = kRoundResultSilverOffset + 4 * kScoreChairs;

extern const char kAdvertTabTitle[];     // "Qivara"
extern const char kScoreTabTitle[];      // "战绩榜"
extern const char kRoundColumnFormat[];  // "第%d局"
extern const char kAdvertBetColumns[];   // "用户名|100|0|总成绩|75|2|"

// The values the layers of the pane differ in.
struct AdvertPaneStyle {
    int autoReturnSeconds;      // default of [GAMESET] AdvertACSencond
    COLORREF selectedFallback;  // tab colours when neither the INI nor the skin gives one
    COLORREF unselectedFallback;
    COLORREF stripColour;
    const char* scoreColumns;
};
extern const AdvertPaneStyle kAdvertBetStyle;

class CAdvertBetView : public CGameFormView {
    DECLARE_DYNCREATE(CAdvertBetView)
public:
    CAdvertBetView();
    ~CAdvertBetView() override;

    virtual void DrawTabs(CDC* dc);
    virtual void AddTab(const char* title);
    // The tab under a client point: an unselected tab's shape less the corner
    // its right neighbour covers, else the selected tab; -1 without tabs.
    virtual int HitTestTab(int x, int y);
    virtual void SetTabHeight(int height) { tabHeight_ = height; }
    // Fonts, the two tabs and the [GAMESET] settings.
    virtual void InitTabs();
    // Removes the round columns and sets every total to "0".
    virtual void ResetRounds();
    // Adds the column of the round that a round result (211080) ends.
    virtual void AddRoundScores(const uint8_t* result, size_t length);
    // Adds or refreshes the row of a seated player.
    virtual void AddPlayerRow(const PlayerRecord* record);
    virtual void RemovePlayerRow(const PlayerRecord* record);
    // The rows of the 8 seat records in chair order, no rounds.
    virtual void RebuildRows();

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    int GetSelectedTab() const { return selectedTab_; }
    int GetAutoReturnSeconds() const { return autoReturnSeconds_; }
    int GetAutoReturnsLeft() const { return autoReturnsLeft_; }
    COLORREF GetSelectedColour() const { return selectedColour_; }
    COLORREF GetUnselectedColour() const { return unselectedColour_; }
    int GetTabHeight() const { return tabHeight_; }
    int GetTabCount() const { return int(tabWidths_.size()); }
    int GetTabWidth(int tab) const;
    int GetRoundTotal(int chair) const;
    CReportListCtrl& ScoreList() { return scoreList_; }
    CAdvertHtmlCtrl& WebControl() { return webControl_; }

protected:
    explicit CAdvertBetView(const AdvertPaneStyle& style);
    // Whether the cursor is inside the pane's window (tests replace it).
    virtual bool IsCursorOverPane();
    // The tab shape's corners at x with width w (5 points, closed).
    void TabShape(int x, int w, POINT* points) const;
    void DrawTabShape(CDC* dc, int x, int w, COLORREF colour, const char* title);
    void ShowSelectedPage();
    void LayoutChildren(int cx, int cy);
    void InsertRoundColumn(int round);
    // The score board's row of the player at chair (by user id), -1 for none.
    int RowOfChair(int chair);
    int ScoreChairCount();
    void StartReturnTimer();

    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    LRESULT OnAdvertUrl(WPARAM wParam, LPARAM lParam);

    const AdvertPaneStyle& style_;
    CReportListCtrl scoreList_;
    CAdvertHtmlCtrl webControl_;
    int selectedTab_ = kScoreTab;
    int autoReturnSeconds_ = 5;
    int autoReturnsLeft_ = kDefaultAutoReturns;
    CImageList rowImages_;
    int roundTotals_[kScoreChairs] = {};
    int roundColumnWidth_ = kRoundColumnWidth;
    int tabHeight_ = kTabHeightAtStart;
    CFont boldFont_;
    CFont normalFont_;
    COLORREF selectedColour_ = 0;
    COLORREF unselectedColour_ = 0;
    std::vector<int> tabWidths_;
    std::vector<CString> tabTitles_;
    DECLARE_MESSAGE_MAP()
};

// The main frame's advert pane, when the frame has one with its window.
CAdvertBetView* GetFrameAdvertPane();
