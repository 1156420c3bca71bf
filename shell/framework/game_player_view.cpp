/*
 * Keeps the player list pane, a report-style list with one row per seated player or looker. Each
 * row's item data is the user id, through which updates, clicks and menu commands find the row and
 * the roster record. Rows are rebuilt from the application's roster when a game is entered. After
 * that, the message handler adds, removes or refreshes them as notifications arrive. Custom
 * drawing shows the local user in bold and, when colour marking is on, tints friends,
 * acquaintances and unwelcome users. Clicks and the context menu fill the chat pane's input or act
 * on the user remembered for the menu.
 */
#include <winsock2.h>

#include "shell/framework/game_player_view.h"

#include <cstdio>
#include <cstring>

#include "net/client_helpers.h"
#include "net/net_log.h"
#include "net/packet_codec.h"
#include "shell/controls/icon_menu.h"
#include "shell/framework/decimal_text.h"
#include "shell/framework/game_app.h"
#include "shell/framework/game_chat_view.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/game_msg_handler.h"
#include "shell/framework/hall_messages.h"

// Each column is given as title, width and a third field, each followed by '|'. The two specs
// differ only in the order and widths of level, score and silver. Columns are found by title, not
// position, so rows fill correctly under either spec.
const char kPlayerColumns[] = "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|";
const char kSilverFirstPlayerColumns[] = "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|";
// These titles must match the spec texts exactly, since FindColumn matches by title.
const char kColumnName[] = "用户名";
const char kColumnLevel[] = "级别";
const char kColumnScore[] = "积分";
const char kColumnSilver[] = "银子";
const char kColumnWatched[] = "旁观对象";

namespace {

constexpr char kPlayerSection[] = "PLAYER";
// Used when the user's ini file has no matching key in the PLAYER section.
constexpr COLORREF kDefaultFriendColour = 0x808040;
constexpr COLORREF kDefaultKnowColour = 0xA3835C;
constexpr COLORREF kDefaultUnwelcomeColour = 0x303030;
constexpr int kBoldWeight = 700;

// memcpy reads the four bytes without any alignment requirement on at.
int32_t ReadI32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGamePlayerView, CGameFormView)

BEGIN_MESSAGE_MAP(CGamePlayerView, CGameFormView)
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY(NM_CUSTOMDRAW, kPlayerListId, OnCustomDrawList)
    ON_NOTIFY(NM_CLICK, kPlayerListId, OnClickList)
    ON_NOTIFY(NM_DBLCLK, kPlayerListId, OnDblClkList)
    ON_COMMAND(kCmdPlayerAddress, OnMenuAddress)
    ON_COMMAND(kCmdPlayerDetails, OnMenuDetails)
    ON_COMMAND(kCmdPlayerCall, OnMenuCall)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
END_MESSAGE_MAP()

CGamePlayerView::CGamePlayerView(UINT templateId) : CGameFormView(templateId) {}

CGamePlayerView::~CGamePlayerView() = default;

// ---- creation

BOOL CGamePlayerView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, CCreateContext* context) {
    // The pane's window is its template's dialog, which the library takes over
    // after the dialog's own creation: the pane's steps follow here.
    if (!CGameFormView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
    // OnCreate is called by hand here, with a null create struct. When it refuses, the half-built
    // window is destroyed so no pane without a list remains.
    if (OnCreate(nullptr) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Only a failed list aborts creation; the fonts are created either way.
int CGamePlayerView::OnCreate(LPCREATESTRUCT) {
    if (!CreateList()) return -1;
    CreateFonts();
    CRect client;
    GetClientRect(&client);
    list_.MoveWindow(0, 0, client.Width(), client.Height(), FALSE);
    return 0;
}

// The portrait image list belongs to the services and is chosen by screen size. It is attached
// only when it has been created.
BOOL CGamePlayerView::CreateList() {
    if (!list_.Create(WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS | LVS_REPORT, CRect(0, 0, 0, 0), this,
                      kPlayerListId))
        return FALSE;
    list_.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    if (CGameApp* app = GetApp()) {
        CImageList& portraits =
            app->IsSmallScreen() ? app->Services().SmallPortraits() : app->Services().LargePortraits();
        if (portraits.GetSafeHandle()) list_.SetImageList(&portraits, LVSIL_SMALL);
    }
    return TRUE;
}

// Both fonts come from the stock GUI font and differ only in weight. The bold one is selected for
// the local user's cells in CustomDraw.
void CGamePlayerView::CreateFonts() {
    LOGFONTA lf = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    normalFont_.CreateFontIndirect(&lf);
    lf.lfWeight = kBoldWeight;
    boldFont_.CreateFontIndirect(&lf);
}

// The colours are read as integers from the PLAYER section of the user's ini file, falling back to
// the defaults above for missing keys.
void CGamePlayerView::OnInitialUpdate() {
    CGameFormView::OnInitialUpdate();
    CGameApp* app = GetApp();
    CString ini = app ? app->Services().GetUserIniPath() : CString();
    friendColour_ =
        COLORREF(::GetPrivateProfileIntA(kPlayerSection, "FriendColor", kDefaultFriendColour, ini));
    acquaintanceColour_ =
        COLORREF(::GetPrivateProfileIntA(kPlayerSection, "KnowColor", kDefaultKnowColour, ini));
    unwelcomeColour_ =
        COLORREF(::GetPrivateProfileIntA(kPlayerSection, "UnwelcomeColor", kDefaultUnwelcomeColour, ini));
}

void CGamePlayerView::OnSize(UINT type, int cx, int cy) {
    CGameFormView::OnSize(type, cx, cy);
    // The first WM_SIZE can arrive before the list exists, hence the handle test.
    if (list_.m_hWnd) list_.MoveWindow(0, 0, cx, cy, TRUE);
}

// Silver-first rooms get the spec with silver second. The columns are rebuilt, and colour marking
// is switched off on each setup.
void CGamePlayerView::SetupColumns() {
    CGameApp* app = GetApp();
    list_.SetColumnSpec(app && app->Roster().IsSilverFirstRoom() ? kSilverFirstPlayerColumns
                                                                 : kPlayerColumns);
    list_.SetColumns();
    colourMarking_ = false;
}

LRESULT CGamePlayerView::OnGameEntered(WPARAM wParam, LPARAM) {
    // Acts only on the entry meant for this pane's class.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    SetupColumns();
    list_.DeleteAllItems();
    if (CGameApp* app = GetApp()) {
        // Seats first, then lookers; AddPlayer skips empty slots, those with no user id or no
        // name.
        for (int chair = 0; chair < kSeatSlots; ++chair) AddPlayer(*app->Roster().Seat(chair));
        for (int slot = 0; slot < kLookerSlots; ++slot) AddPlayer(*app->Roster().Looker(slot));
    }
    WriteLog("%s: game entered, %d rows", GetRuntimeClass()->m_lpszClassName, list_.GetItemCount());
    return 0;
}

// ---- rows

CString CGamePlayerView::GetColumnText(int row, const char* title) const {
    int column = list_.FindColumn(title);
    // Empty text for an unknown title or a negative row.
    return column < 0 || row < 0 ? CString() : list_.GetItemText(row, column);
}

void CGamePlayerView::SetColumn(int row, const char* title, const char* text) {
    int column = list_.FindColumn(title);
    if (column >= 0) list_.SetItemText(row, column, text);
}

void CGamePlayerView::FillScoreColumns(int row, const PlayerRecord& record) {
    SetColumn(row, kColumnLevel, FieldText(record.levelText, sizeof record.levelText));
    SetColumn(row, kColumnScore, DecimalText(record.score));
    SetColumn(row, kColumnSilver, DecimalText(record.silver));
}

void CGamePlayerView::AddPlayer(const PlayerRecord& record) {
    CString name = FieldText(record.userName, sizeof record.userName);
    // Records without an id or a name never get a row.
    if (record.userId == 0 || name.IsEmpty() || !list_.m_hWnd) return;
    int existing = list_.FindItemByData(DWORD_PTR(uint32_t(record.userId)));
    // Each user has at most one row: any row already holding the id is deleted, and the new row is
    // appended at the end.
    if (existing >= 0) list_.DeleteItem(existing);
    CGameApp* app = GetApp();
    bool looker = app && app->Roster().IsWatcher(record.userId);
    // Lookers get no portrait (image -1), and their watched column gets the name of the seat at
    // their chair.
    int image = looker || !app ? -1 : app->Services().GetPortraitImageIndex(record.pictureId);
    int row = list_.InsertItem(LVIF_TEXT | LVIF_IMAGE, list_.GetItemCount(), name, 0, 0, image, 0);
    if (row < 0) return;
    FillScoreColumns(row, record);
    // The id goes through uint32_t so that a negative id round-trips. Every lookup by id uses the
    // same cast.
    list_.SetItemData(row, DWORD_PTR(uint32_t(record.userId)));
    if (looker) SetColumn(row, kColumnWatched, app->Roster().GetSeatName(record.chair));
}

void CGamePlayerView::AddLooker(const PlayerRecord& record) { AddPlayer(record); }

// Does nothing when no row holds the id.
void CGamePlayerView::RemovePlayer(const PlayerRecord& record) {
    int row = list_.FindItemByData(DWORD_PTR(uint32_t(record.userId)));
    if (row >= 0) list_.DeleteItem(row);
}

// Also drops the user's look permission and zeroes the roster record, freeing its slot. Callers
// must not rely on the record's contents afterwards.
void CGamePlayerView::RemoveLooker(PlayerRecord* record) {
    if (!record) return;
    RemovePlayer(*record);
    lookAllowed_.erase(record->userId);
    std::memset(record, 0, sizeof *record);
}

// Seat rows only; looker rows are deleted and not added again.
void CGamePlayerView::RebuildSeatRows() {
    list_.DeleteAllItems();
    if (CGameApp* app = GetApp())
        for (int chair = 0; chair < kSeatSlots; ++chair) AddPlayer(*app->Roster().Seat(chair));
}

// Unlike the handler, this clamps an oversized count to the whole entries present instead of
// rejecting it; a length of 124 clamps 5 to 2. The shown values come from the roster records,
// which the handler updated before calling here, not from the body.
void CGamePlayerView::UpdateScores(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    if (!app || !body || length < kScoresEntriesOffset) return;
    int32_t count = ReadI32(body);
    size_t fits = (length - kScoresEntriesOffset) / kScoresEntryBytes;
    if (count < 0) return;
    if (size_t(count) > fits) count = int32_t(fits);
    for (int32_t i = 0; i < count; ++i) {
        int32_t userId = ReadI32(body + kScoresEntriesOffset + size_t(i) * kScoresEntryBytes);
        const PlayerRecord* record = app->Roster().FindPlayerRecord(userId);
        if (!record) continue;
        int row = list_.FindItemByData(DWORD_PTR(uint32_t(userId)));
        if (row >= 0) FillScoreColumns(row, *record);
    }
}

// The body holds per-chair arrays of 4-byte ints at fixed offsets, limited to kSeatSlots chairs.
// Each chair's new score and silver are its base value plus its change.
void CGamePlayerView::UpdateRoundResult(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    if (!app || !body || length < kResultCountOffset + 4) return;
    int32_t n = ReadI32(body + kResultCountOffset);
    if (n < 0) n = 0;
    if (n > kSeatSlots) n = kSeatSlots;
    // Only the chairs whose level text lies inside the body.
    while (n > 0 && length < kResultLevelTextOffset + kResultLevelTextBytes * size_t(n)) --n;
    for (int c = 0; c < n; ++c) {
        PlayerRecord* seat = app->Roster().Seat(c);
        size_t at = 4 * size_t(c);
        seat->level = ReadI32(body + kResultLevelOffset + at);
        SetFieldText(seat->levelText, sizeof seat->levelText,
                     FieldText(reinterpret_cast<const char*>(body + kResultLevelTextOffset +
                                                             kResultLevelTextBytes * size_t(c)),
                               kResultLevelTextBytes));
        seat->score = ReadI32(body + kResultScoreOffset + at) + ReadI32(body + kResultScoreChangeOffset + at);
        seat->silver =
            ReadI32(body + kResultSilverOffset + at) + ReadI32(body + kResultSilverChangeOffset + at);
        // Roster values are written even for empty chairs; only the row refresh needs a user.
        if (seat->userId == 0) continue;
        int row = list_.FindItemByData(DWORD_PTR(uint32_t(seat->userId)));
        if (row >= 0) FillScoreColumns(row, *seat);
    }
}

bool CGamePlayerView::IsAllowedToLook(int32_t userId) const { return lookAllowed_.count(userId) != 0; }

// ---- drawing

LRESULT CGamePlayerView::CustomDraw(NMLVCUSTOMDRAW* draw) {
    // Asks for item, then sub-item notifications. With colour marking on, a friend's tint wins
    // over an acquaintance's, and that wins over an unwelcome user's.
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            CGameApp* app = GetApp();
            // lItemlParam is the row's item data, so this recovers the id AddPlayer stored.
            int32_t userId = int32_t(uint32_t(draw->nmcd.lItemlParam));
            // The local user's row is drawn bold and never tinted.
            if (app && userId == app->GetMyUserId()) {
                ::SelectObject(draw->nmcd.hdc, boldFont_.GetSafeHandle());
                return CDRF_NEWFONT;
            }
            if (colourMarking_ && app) {
                if (app->Roster().IsFriend(userId))
                    draw->clrTextBk = friendColour_;
                else if (app->Roster().IsAcquaintance(userId))
                    draw->clrTextBk = acquaintanceColour_;
                else if (app->Roster().IsUnwelcome(userId))
                    draw->clrTextBk = unwelcomeColour_;
            }
            return CDRF_NEWFONT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void CGamePlayerView::OnCustomDrawList(NMHDR* nm, LRESULT* result) {
    *result = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(nm));
}

// ---- clicks

void CGamePlayerView::OnClickList(NMHDR* nm, LRESULT*) {
    // Acts on the focused row, not the clicked index, and only when the click hit a row.
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(nm);
    int focused = list_.GetNextItem(-1, LVNI_FOCUSED);
    if (item->iItem < 0 || focused < 0) return;
    OnRowClicked(focused);
}

// The chat input receives the row's name followed by a comma.
void CGamePlayerView::OnRowClicked(int row) {
    CString text;
    text.Format("%s,", GetColumnText(row, kColumnName).GetString());
    SetChatInput(text);
}

void CGamePlayerView::OnDblClkList(NMHDR* nm, LRESULT*) {
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(nm);
    int focused = list_.GetNextItem(-1, LVNI_FOCUSED);
    if (item->iItem < 0 || focused < 0) return;
    // Remembers the row and the user, as the context menu does, before asking for details.
    contextRow_ = focused;
    contextUser_ = int32_t(uint32_t(list_.GetItemData(focused)));
    RequestUserDetails(focused);
}

void CGamePlayerView::RequestUserDetails(int row) {
    CGameApp* app = GetApp();
    if (!app || row < 0) return;
    app->RequestUserDetails(int32_t(uint32_t(list_.GetItemData(row))));
}

// ---- chat

CWnd* CGamePlayerView::GetChatPane() {
    // Found through the application's main window; null without a game frame.
    CGameApp* app = GetApp();
    auto* frame = app ? dynamic_cast<CGameFrameWnd*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetChatView() : nullptr;
}

void CGamePlayerView::SetChatInput(const char* text) {
    if (CWnd* chat = GetChatPane()) SendChatText(chat->GetSafeHwnd(), WM_CHAT_SET_INPUT, text);
}

// The record is zeroed to kPaneRecordBytes, then the local user, room, table and chair, the given
// user and value are written as 32-bit words at offsets 0, 4, 8, 12, 16 and 20. Without an
// application it stays all zero.
void CGamePlayerView::WritePaneRecord(uint8_t* record, int32_t userId, int32_t value) {
    std::memset(record, 0, kPaneRecordBytes);
    CGameApp* app = GetApp();
    if (!app) return;
    const int32_t words[] = {
        app->GetMyUserId(), app->GetMyRoomId(), app->GetMyTable(), app->GetMyChair(), userId, value};
    for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i)
        WriteU32Le(record + 4 * i, uint32_t(words[i]));
}

// ---- context menu

void CGamePlayerView::OnContextMenu(CWnd*, CPoint point) {
    if (!list_.m_hWnd) return;
    CRect listRect;
    list_.GetWindowRect(&listRect);
    CPoint at = point;
    // A point of (-1, -1) comes from the keyboard. The menu then opens at the centre of the
    // selected row's icon, or not at all without a selection.
    bool keyboard = point.x == -1 && point.y == -1;
    bool keyboardRow = false;
    if (keyboard) {
        int selected = list_.GetNextItem(-1, LVNI_SELECTED);
        if (selected < 0) {
            at = CPoint(listRect.left, listRect.top);
        } else {
            CRect icon;
            list_.GetItemRect(selected, &icon, LVIR_ICON);
            at = CPoint(icon.left + icon.Width() / 2, icon.top + icon.Height() / 2);
            list_.ClientToScreen(&at);
            contextRow_ = selected;
            keyboardRow = true;
        }
    }
    // A mouse click inside the list opens the menu only over a row. In report view, clicks on the
    // header are also ignored. In other views the row must already be selected. A click outside
    // the list clears the selection.
    if (!keyboard && listRect.PtInRect(point)) {
        CPoint local = point;
        list_.ScreenToClient(&local);
        UINT flags = 0;
        int hit = list_.HitTest(local, &flags);
        // The header is part of the list's window, so a point whose client y lies above the first
        // header item's bottom is a header click.
        if (list_.GetStyle() & LVS_REPORT) {
            CRect headerItem;
            HWND header = (HWND)list_.SendMessage(LVM_GETHEADER);
            if (header && ::SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&headerItem)) &&
                local.y < headerItem.bottom)
                return;
            if (hit < 0) return;
        } else if (hit < 0 || !(list_.GetItemState(hit, LVIS_SELECTED) & LVIS_SELECTED)) {
            return;
        }
        contextRow_ = hit;
    } else if (!keyboard) {
        list_.ClearSelection();
        return;
    } else if (!keyboardRow) {
        return;
    }
    // The user is taken from the chosen row before the menu opens, so the commands still act on
    // that user if rows move.
    contextUser_ = int32_t(uint32_t(list_.GetItemData(contextRow_)));
    ShowContextMenu(contextRow_, at);
}

// Returns the first submenu of the loaded resource, or null when loading fails. It is used only
// while menu lives, as ShowContextMenu does.
CIconMenu* CGamePlayerView::BuildContextMenu(int row, CIconMenu& menu) {
    if (!menu.LoadMenu(kPlayerMenuResource)) return nullptr;
    auto* popup = dynamic_cast<CIconMenu*>(menu.GetSubMenu(0));
    if (!popup) return nullptr;
    CGameApp* app = GetApp();
    if (!app) return popup;
    const PlayerRecord* record = app->Roster().FindPlayerRecord(contextUser_);
    int image = record ? app->Services().GetPortraitImageIndex(record->pictureId) : -1;
    popup->SetItemIcon(app->Roster().GetUserDisplayName(contextUser_), kCmdPlayerAddress,
                       &app->Services().SmallPortraits(), image);
    // In silver-first rooms the silver item is removed and inserted again relative to the level
    // item; its text is filled in below.
    if (app->Roster().IsSilverFirstRoom()) {
        popup->RemoveItem(kCmdPlayerSilver, MF_BYCOMMAND);
        popup->InsertItem(kCmdPlayerLevel, MF_BYCOMMAND, kCmdPlayerSilver, "");
    }
    // snprintf cuts texts longer than kMenuTextBytes.
    char text[kMenuTextBytes];
    std::snprintf(text, sizeof text, "级别：%s", GetColumnText(row, kColumnLevel).GetString());
    popup->SetItemText(kCmdPlayerLevel, text, MF_BYCOMMAND);
    std::snprintf(text, sizeof text, "积分：%s分", GetColumnText(row, kColumnScore).GetString());
    popup->SetItemText(kCmdPlayerScore, text, MF_BYCOMMAND);
    std::snprintf(text, sizeof text, "银子：%s两", GetColumnText(row, kColumnSilver).GetString());
    popup->SetItemText(kCmdPlayerSilver, text, MF_BYCOMMAND);
    // Calling is greyed out for oneself, while the local user only watches, and for users who are
    // watchers.
    if (contextUser_ == app->GetMyUserId() || app->IsLooker() || app->Roster().IsWatcher(contextUser_))
        popup->EnableMenuItem(kCmdPlayerCall, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    popup->SetBoldItem(kCmdPlayerDetails);
    // Hook for derived panes; the base does nothing.
    CustomizeContextMenu(row, popup);
    return popup;
}

void CGamePlayerView::ShowContextMenu(int row, CPoint point) {
    CIconMenu menu;
    if (CIconMenu* popup = BuildContextMenu(row, menu))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    // The loaded menu is destroyed after tracking returns, whether or not a popup was found.
    menu.DestroyMenu();
}

void CGamePlayerView::CustomizeContextMenu(int, CIconMenu*) {}

// ---- commands

void CGamePlayerView::OnMenuAddress() {
    CGameApp* app = GetApp();
    // Acts only while the remembered user still has a row.
    if (!app || list_.FindItemByData(DWORD_PTR(uint32_t(contextUser_))) < 0) return;
    CString text;
    text.Format("%s,", app->Roster().GetUserName(contextUser_).GetString());
    SetChatInput(text);
}

void CGamePlayerView::OnMenuDetails() {
    int row = list_.FindItemByData(DWORD_PTR(uint32_t(contextUser_)));
    if (row >= 0) RequestUserDetails(row);
}

// Sends the call and plays the sound. The chat pane is then given a record in which the called
// user's id sits at offset 16, where the call notification's handler also reads it, and their
// chair at 20.
void CGamePlayerView::OnMenuCall() {
    CGameApp* app = GetApp();
    const PlayerRecord* called = app ? app->Roster().FindPlayerRecord(contextUser_) : nullptr;
    if (!called) return;
    if (CGameRequester* requester = app->GetRequester()) requester->CallPlayer(contextUser_);
    app->PlayResourceSound(kCallSound, SND_ASYNC);
    auto* chat = dynamic_cast<CGameChatView*>(GetChatPane());
    if (!chat) return;
    uint8_t record[kPaneRecordBytes];
    WritePaneRecord(record, contextUser_, app->GetUserChair(contextUser_));
    chat->ShowCall(record, sizeof record);
}
