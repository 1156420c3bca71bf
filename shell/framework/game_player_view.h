// CGamePlayerView: the player list pane of the framework: one row per
// seated player and per looker-on (portrait, name, level, score, silver, the
// watched seat), the own row in bold, and a context menu to address, show,
// and call the row's user. Rows are found by the user id in their item data.
#pragma once
#include <winsock2.h>
#include <cstdint>
#include <map>

#include "resources/resource_ids.h"
#include "shell/controls/report_list_ctrl.h"
#include "shell/framework/game_form_view.h"
#include "shell/framework/player_records.h"

class CIconMenu;

constexpr UINT kPlayerListId = 1;
constexpr UINT kPlayerMenuResource = IDR_PLAYER_MENU;
constexpr UINT kCmdPlayerAddress = ID_PLAYER_ADDRESS;
constexpr UINT kCmdPlayerDetails = ID_PLAYER_DETAILS;
constexpr UINT kCmdPlayerLevel = ID_PLAYER_LEVEL;
constexpr UINT kCmdPlayerScore = ID_PLAYER_SCORE;
constexpr UINT kCmdPlayerSilver = ID_PLAYER_SILVER;
constexpr UINT kCmdPlayerCall = ID_PLAYER_CALL;
constexpr UINT kCmdPlayerAllowLook = ID_PLAYER_ALLOW_LOOK;
constexpr UINT kCallSound = 29013;
constexpr size_t kMenuTextBytes = 128;
constexpr size_t kLookMenuTextBytes = 256;
// The record the chat pane's call and look-card lines are printed from: my
// user id, room, table and chair, then two words (the other user and a value).
constexpr size_t kPaneRecordBytes = 40;

extern const char kPlayerColumns[];  // "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|"
extern const char
    kSilverFirstPlayerColumns[];  // "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|"
extern const char kColumnName[];  // "用户名"
extern const char kColumnLevel[];    // "级别"
extern const char kColumnScore[];    // "积分"
extern const char kColumnSilver[];   // "银子"
extern const char kColumnWatched[];  // "旁观对象"

// Round result (211080): player count, then per chair the values the list shows.
constexpr size_t kResultCountOffset = 8;
constexpr size_t kResultScoreOffset = 160;
constexpr size_t kResultSilverOffset = 192;
constexpr size_t kResultScoreChangeOffset = 288;
constexpr size_t kResultSilverChangeOffset = 320;
constexpr size_t kResultLevelOffset = 384;
constexpr size_t kResultLevelTextOffset = 416;
constexpr size_t kResultLevelTextBytes = 16;

class CGamePlayerView : public CGameFormView {
    DECLARE_DYNAMIC(CGamePlayerView)
public:
    explicit CGamePlayerView(UINT templateId);
    ~CGamePlayerView() override;

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    void OnInitialUpdate() override;

    virtual void AddLooker(const PlayerRecord& record);
    virtual void RemoveLooker(PlayerRecord* record);
    virtual void UpdateRoundResult(const uint8_t* body, size_t length);
    virtual void AddPlayer(const PlayerRecord& record);
    virtual void RemovePlayer(const PlayerRecord& record);
    virtual void UpdateScores(const uint8_t* body, size_t length);
    virtual void RebuildSeatRows();
    virtual void CreateFonts();
    virtual void OnRowClicked(int row);
    virtual void RequestUserDetails(int row);
    virtual void ShowContextMenu(int row, CPoint point);
    virtual void CustomizeContextMenu(int row, CIconMenu* menu);
    virtual BOOL CreateList();
    virtual void SetupColumns();
    // Loads menu 130 and fills its popup for the row (ShowContextMenu tracks it).
    CIconMenu* BuildContextMenu(int row, CIconMenu& menu);

    void SetColourMarking(bool on) { colourMarking_ = on; }
    CReportListCtrl& List() { return list_; }
    int GetContextRow() const { return contextRow_; }
    int32_t GetContextUser() const { return contextUser_; }
    bool IsAllowedToLook(int32_t userId) const;
    // The text of a row's column found by title.
    CString GetColumnText(int row, const char* title) const;

    // The answer of the custom draw for one stage (NMLVCUSTOMDRAW of the list).
    LRESULT CustomDraw(NMLVCUSTOMDRAW* draw);

protected:
    // The chat pane of the frame (null when the frame uses its fallback).
    virtual CWnd* GetChatPane();
    virtual void SetChatInput(const char* text);
    // A zeroed record of kPaneRecordBytes: my user id, room, table and chair, then the two words.
    void WritePaneRecord(uint8_t* record, int32_t userId, int32_t value);
    void SetColumn(int row, const char* title, const char* text);
    void FillScoreColumns(int row, const PlayerRecord& record);

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnCustomDrawList(NMHDR* nm, LRESULT* result);
    void OnClickList(NMHDR* nm, LRESULT* result);
    void OnDblClkList(NMHDR* nm, LRESULT* result);
    void OnMenuAddress();
    void OnMenuDetails();
    void OnMenuCall();
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);

    COLORREF acquaintanceColour_ = 0;
    COLORREF friendColour_ = 0;
    COLORREF unwelcomeColour_ = 0;
    bool colourMarking_ = false;
    CFont normalFont_;
    CFont boldFont_;
    int contextRow_ = 0;
    int32_t contextUser_ = 0;
    CReportListCtrl list_;
    std::map<int32_t, int32_t> lookAllowed_;
    DECLARE_MESSAGE_MAP()
};
