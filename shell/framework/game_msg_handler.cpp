/*
 * Routes each notification of the framework layer to its handler. Dispatch looks up the smallest
 * body the id is read with, ignores ids with no entry and drops short bodies, then calls the
 * matching virtual On method. Handlers read 32-bit little-endian fields with BodyInt and NUL-ended
 * text with BodyText. They update the application's roster records, then pass the notification to
 * the chat, player and table panes of the main frame, any of which may be absent. The application
 * and the panes are looked up again on every call, so each handler checks them for null before
 * use.
 */
#include "shell/framework/game_msg_handler.h"

#include <cstring>

#include "net/client_helpers.h"
#include "net/net_log.h"
#include "shell/framework/game_app.h"
#include "shell/framework/game_chat_view.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/game_player_view.h"
#include "shell/framework/game_table_view.h"

namespace {

// Smallest body each id of this layer is read with.
size_t MinimumBody(uint32_t id) {
    // A result of 0 marks an id this layer does not handle, and Dispatch returns 0 for it before
    // touching the body. Every other value is the number of bytes its handler reads without
    // further checks. For example, the call handler reads the int at offset 16, so it needs 16 + 4
    // = 20 bytes; the table round limit reads offset 8, so it needs 12.
    switch (id) {
        case kNoteScores:
            return 4;
        case kNoteGameAborted:
            return 28;
        case kNoteChat:
            return 48;
        case kNoteSystemMessage:
            return 36;
        case kNoteCall:
            return 20;
        case kNoteHallForward:
        case kNoteLookerLeft:
        case kNoteSilverExhausted:
        case kNoteScoreExhausted:
        case kNoteScoreOverLimit:
            return 4;
        case kNotePlayerRoundLimit:
            return 16;
        case kNoteTableRoundLimit:
            return 12;
        case kNoteOpeningHours:
            return 12;
        case kNoteServerText:
            return 8;
        case kNoteResultNotice:
            return 32;
        case kNotePlayerSeated:
            return sizeof(NetPlayerRecord);
        case kNotePlayerLeft:
            return 32;
        case kNoteRandomTable:
            return 12;
        default:
            return 0;
    }
}

// The frame's table pane, when there is one.
CGameTableView* TablePane(CGameFrameWnd* frame) {
    // dynamic_cast yields null when the frame's table view is of another class, so callers get
    // null both without a frame and with a foreign pane.
    return frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr;
}

}  // namespace

// The scan stops at the first NUL or at length, whichever comes first, so a field without a
// terminator ends at the body's end. For example, length 40, offset 32 and no NUL give at most 8
// characters.
CString BodyText(const uint8_t* body, size_t length, size_t offset) {
    if (!body || offset >= length) return CString();
    const char* text = reinterpret_cast<const char*>(body + offset);
    size_t n = 0;
    while (offset + n < length && text[n]) ++n;
    return CString(text, int(n));
}

// Builds the value byte by byte, so it does not depend on the host's byte order or on alignment.
// The caller must ensure offset + 4 does not exceed the body's length; Dispatch's minimum sizes
// cover the fixed fields.
int32_t BodyInt(const uint8_t* body, size_t offset) {
    const uint8_t* p = body + offset;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

CGameMsgHandler::CGameMsgHandler() = default;
CGameMsgHandler::~CGameMsgHandler() = default;

// An application given through SetApp takes precedence; without one the running application is
// used, and that may still be null.
CGameApp* CGameMsgHandler::App() const { return app_ ? app_ : GetGameApp(); }

// Null before the frame exists, or when the frame's player view is not a CGamePlayerView.
CGamePlayerView* CGameMsgHandler::PlayerPane() {
    CGameFrameWnd* frame = GetMainFrame();
    return frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr;
}

// Null when there is no thread object, no main window, a main window without a handle yet, or one
// that is not a CGameFrameWnd.
CGameFrameWnd* CGameMsgHandler::GetMainFrame() {
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    return main && main->m_hWnd ? dynamic_cast<CGameFrameWnd*>(main) : nullptr;
}

void CGameMsgHandler::ShowBox(const char* text, int seconds, int extraHeight) {
    if (CGameApp* app = App())
        app->Services().ShowMessageBoxModeless(text, "确定", "取消", seconds, kNoteBoxKind, extraHeight, 0,
                                               false, false);
}

// Notices routed through here are dropped without a box unless a game frame is the main window.
void CGameMsgHandler::ShowFrameBox(const char* text, int seconds, int extraHeight) {
    if (GetMainFrame()) ShowBox(text, seconds, extraHeight);
}

CGameChatView* CGameMsgHandler::ChatPane() {
    CGameFrameWnd* frame = GetMainFrame();
    return frame ? dynamic_cast<CGameChatView*>(frame->GetChatView()) : nullptr;
}

void CGameMsgHandler::ShowChatLine(const char* line) {
    if (CGameApp* app = App()) app->AppendChatLine(line);
}

// Two gates run before any handler. An id whose minimum is 0 returns 0 without logging. A null or
// shorter body is logged and dropped. After these gates every handler may read its fixed fields
// unchecked; handlers with variable-length tails still check those tails themselves.
int CGameMsgHandler::Dispatch(uint32_t id, const uint8_t* body, size_t length) {
    size_t minimum = MinimumBody(id);
    if (minimum == 0) return 0;
    if (!body || length < minimum) {
        WriteLog("notification %u dropped: %u bytes", id, unsigned(length));
        return 0;
    }
    switch (id) {
        case kNoteCall:
            return OnCallMessage(body, length);
        case kNoteChat:
            return OnChatMessage(body, length);
        case kNoteGameAborted:
            return OnGameAborted(body, length);
        case kNotePlayerLeft:
            return OnPlayerLeft(body, length);
        case kNotePlayerSeated:
            return OnPlayerSeated(body, length);
        case kNoteLookerLeft:
            return OnLookerLeft(body, length);
        case kNoteHallForward:
            return OnHallForward(body, length);
        case kNoteRandomTable:
            return OnRandomTable(body, length);
        case kNoteScores:
            return OnScoresUpdated(body, length);
        case kNoteSilverExhausted:
            return OnSilverExhausted(body, length);
        case kNoteScoreExhausted:
            return OnScoreExhausted(body, length);
        case kNoteScoreOverLimit:
            return OnScoreOverLimit(body, length);
        case kNotePlayerRoundLimit:
            return OnPlayerRoundLimit(body, length);
        case kNoteTableRoundLimit:
            return OnTableRoundLimit(body, length);
        case kNoteOpeningHours:
            return OnOutsideOpeningHours(body, length);
        case kNoteServerText:
            return OnServerText(body, length);
        case kNoteSystemMessage:
            return OnSystemMessage(body, length);
        case kNoteResultNotice:
            return OnResultNotice(body, length);
        default:
            return 0;
    }
}

// Entries start at byte 20 and are 52 bytes each: user id at 0, score at 8, silver at 12, level at
// 16, and 32 bytes of level text at 20.
int CGameMsgHandler::OnScoresUpdated(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    int32_t count = BodyInt(body, 0);
    // The count is checked against the bytes present. A length of 124 leaves (124 - 20) / 52 = 2
    // whole entries, so a count of 3 drops the body. Dividing the length, rather than multiplying
    // the count, cannot overflow. The length test comes first because the subtraction is unsigned
    // and Dispatch only guarantees 4 bytes.
    if (count < 0 || length < kScoresEntriesOffset ||
        size_t(count) > (length - kScoresEntriesOffset) / kScoresEntryBytes) {
        WriteLog("scores dropped: %d entries in %u bytes", count, unsigned(length));
        return 0;
    }
    // A malformed body is logged even when there is no application.
    if (!app) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = body + kScoresEntriesOffset + size_t(i) * kScoresEntryBytes;
        PlayerRecord* record = app->Roster().FindPlayerRecord(BodyInt(entry, 0));
        // Users missing from the roster are skipped; later entries still apply.
        if (!record) continue;
        record->score = BodyInt(entry, 8);
        record->silver = BodyInt(entry, 12);
        record->level = BodyInt(entry, 16);
        // The entry's level text has 32 bytes, the record's field 16: cut with its NUL.
        SetFieldText(record->levelText, sizeof record->levelText,
                     FieldText(reinterpret_cast<const char*>(entry + 20), kScoresLevelTextBytes));
    }
    // Runs after the loop because the pane refreshes its rows from the records updated above.
    if (CGamePlayerView* pane = PlayerPane()) pane->UpdateScores(body, length);
    return 1;
}

// The body is not read. The frame is reset even without an application. Clearing the status text
// and closing the connection happen only with one, and only that case returns 1.
int CGameMsgHandler::OnGameAborted(const uint8_t*, size_t) {
    CGameApp* app = App();
    if (CGameFrameWnd* frame = GetMainFrame()) {
        frame->SetTableLive(false);
        frame->ResetTablePane();
    }
    if (!app) return 0;
    app->Services().ShowStatusText(nullptr, false);
    app->CloseConnection();
    return 1;
}

int CGameMsgHandler::OnChatMessage(const uint8_t* body, size_t length) {
    CGameChatView* chat = ChatPane();
    if (!chat) return 0;
    chat->ShowPlayerChat(body, length);
    return 1;
}

int CGameMsgHandler::OnSystemMessage(const uint8_t* body, size_t length) {
    CGameChatView* chat = ChatPane();
    if (!chat) return 0;
    chat->ShowSystemChat(body, length);
    return 1;
}

// The call is shown in the chat pane when there is one. The sound plays only when the called id at
// offset 16 is the local user's.
int CGameMsgHandler::OnCallMessage(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!app) return 0;
    if (CGameChatView* chat = ChatPane()) chat->ShowCall(body, length);
    if (BodyInt(body, 16) == app->GetMyUserId()) app->PlayResourceSound(kCallSoundId, 1);
    return 1;
}

// Posts to the hall window named by the command line, so the call returns without waiting. wParam
// carries the frame's handle or null, and lParam carries the int at offset 0.
int CGameMsgHandler::OnHallForward(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app) return 0;
    CGameFrameWnd* frame = GetMainFrame();
    ::PostMessageA(app->CommandLine().HallWindow(), WM_HALL_FORWARD,
                   reinterpret_cast<WPARAM>(frame ? frame->m_hWnd : nullptr), LPARAM(BodyInt(body, 0)));
    return 1;
}

// Order matters: the chat line is built from the record before it is cleared. RemoveLooker zeroes
// the record itself, and without a player pane it is zeroed here, so the slot is freed either way.
int CGameMsgHandler::OnLookerLeft(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app) return 0;
    PlayerRecord* record = app->Roster().FindPlayerRecord(BodyInt(body, 0));
    if (!record) return 0;
    if (CGameChatView* chat = ChatPane()) chat->ShowLookerLeft(*record);
    if (CGamePlayerView* pane = PlayerPane())
        pane->RemoveLooker(record);
    else
        std::memset(record, 0, sizeof *record);
    return 1;
}

namespace {
// The user id at offset 0 is turned into its roster name, which fills the single %s of format.
CString NameBox(CGameApp* app, const uint8_t* body, const char* format) {
    CString text;
    text.Format(format, app->Roster().GetUserName(BodyInt(body, 0)).GetString());
    return text;
}
}  // namespace

// Returns 1 even when no box can be shown.
int CGameMsgHandler::OnSilverExhausted(const uint8_t* body, size_t) {
    if (CGameApp* app = App())
        ShowFrameBox(NameBox(app, body, "%s的银子不够了，这一桌游戏结束。"), kNoteBoxSeconds);
    return 1;
}

int CGameMsgHandler::OnScoreExhausted(const uint8_t* body, size_t) {
    if (CGameApp* app = App())
        ShowFrameBox(NameBox(app, body, "%s的积分不够了，这一桌游戏结束。"), kNoteBoxSeconds);
    return 1;
}

int CGameMsgHandler::OnScoreOverLimit(const uint8_t* body, size_t) {
    if (CGameApp* app = App())
        ShowFrameBox(NameBox(app, body, "%s的积分超出限制，这一桌游戏结束。"), kNoteBoxSeconds);
    return 1;
}

// The user id is at offset 0 and the round limit at offset 12.
int CGameMsgHandler::OnPlayerRoundLimit(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app) return 0;
    CString text;
    text.Format("%s的总局数超出限制(%d局)，这一桌游戏结束。",
                app->Roster().GetUserName(BodyInt(body, 0)).GetString(), BodyInt(body, 12));
    ShowFrameBox(text, kNoteBoxSeconds);
    return 1;
}

// Needs no application; the limit is the int at offset 8.
int CGameMsgHandler::OnTableRoundLimit(const uint8_t* body, size_t) {
    CString text;
    text.Format("这一桌的局数超出限制(%d局)，游戏结束。", BodyInt(body, 8));
    ShowFrameBox(text, kNoteBoxSeconds);
    return 1;
}

// The period count sits at 8, up to 8 start times from 28, and their end times from 60, each a
// 4-byte int. The cap of 8 keeps the starts inside 28 + 4 × 8 = 60.
int CGameMsgHandler::OnOutsideOpeningHours(const uint8_t* body, size_t length) {
    int32_t count = BodyInt(body, 8);
    // A count of 3 needs 60 + 12 = 72 bytes. Since the ends lie after the starts, this one test
    // covers both arrays. A count of 0 needs only the 12 bytes Dispatch already required.
    if (count < 0 || count > kMaxOpeningPeriods ||
        (count > 0 && length < kOpeningEndsOffset + 4 * size_t(count))) {
        WriteLog("opening hours dropped: %d periods in %u bytes", count, unsigned(length));
        return 0;
    }
    CString text("已超出限定时间，不能继续游戏。");
    if (count > 0) text += "下列时间段开放：\r\n\r\n";
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = BodyInt(body, kOpeningPeriodsOffset + 4 * size_t(i));
        int32_t end = BodyInt(body, kOpeningEndsOffset + 4 * size_t(i));
        CString line;
        // Times are packed as hours × 100 + minutes: 930 gives 9 and 30, and 1805 gives 18 and 05.
        line.Format("%d点%02d分 ~ %d点%02d分\r\n", start / 100, start % 100, end / 100, end % 100);
        text += line;
    }
    // The box grows by one dpi-scaled line height per listed period, so 3 periods add three times
    // the scaled 12.
    ShowFrameBox(text, kLongNoteBoxSeconds, count * ScaleByDpiY(kOpeningLineHeight));
    return 1;
}

int CGameMsgHandler::OnServerText(const uint8_t* body, size_t length) {
    // The text starts at offset 8 and ends at its NUL or at the body's end.
    ShowFrameBox(BodyText(body, length, 8), kLongNoteBoxSeconds);
    return 1;
}

// The requester is closed before the box is shown.
int CGameMsgHandler::OnResultNotice(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    if (!app) return 0;
    if (CGameRequester* requester = app->GetRequester()) requester->Close();
    CString text = BodyText(body, length, 32);
    // The text at 32 is split at its first '|'. "abc|xyz" gives the message "abc" and the address
    // "xyz". Without a '|' the whole text is the address and the message is empty.
    int bar = text.Find('|');
    CString message = bar < 0 ? CString() : text.Left(bar);
    CString address = bar < 0 ? text : text.Mid(bar + 1);
    app->Services().ShowUrlMessageBox(message, "查看成绩", "退出", address, true, kLongNoteBoxSeconds,
                                      kNoteBoxKind, 0, 0, false, false);
    return 1;
}

// Ignored while a game is being played. The body is copied into a typed NetPlayerRecord before any
// field is read.
int CGameMsgHandler::OnPlayerSeated(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app || app->IsGamePlaying()) return 0;
    NetPlayerRecord net;
    std::memcpy(&net, body, sizeof net);
    // A non-null fault names why the record is rejected, and the seat is left untouched then.
    if (const char* fault = PlayerRecordFault(net)) {
        WriteLog("player seated dropped: %s (chair %d)", fault, net.chair);
        return 0;
    }
    PlayerRecord* seat = app->Roster().Seat(net.chair);
    // The slot is cleared first so that fields PlayerFromNet leaves unset read as zero.
    std::memset(seat, 0, sizeof *seat);
    PlayerFromNet(seat, net, app->Roster().LevelNames());
    // The portrait is loaded before the player pane adds the row, which looks up the portrait's
    // image index.
    app->Services().LoadPortrait(seat->pictureId);
    if (CGameChatView* chat = ChatPane()) chat->ShowPlayerSeated(*seat);
    if (CGamePlayerView* pane = PlayerPane()) pane->AddPlayer(*seat);
    if (CGameTableView* table = TablePane(GetMainFrame())) table->OnPlayerSeated(seat);
    return 1;
}

int CGameMsgHandler::OnPlayerLeft(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app || app->IsGamePlaying()) return 0;
    // The chair at 4 and the table at 28 must match the roster record of the user at 0. A leave
    // that names another seat for that user is ignored.
    int32_t chair = BodyInt(body, 4), table = BodyInt(body, 28);
    PlayerRecord* record = app->Roster().FindPlayerRecord(BodyInt(body, 0));
    if (!record || record->table != table || record->chair != chair) return 0;
    if (CGameChatView* chat = ChatPane()) chat->ShowPlayerLeft(*record);
    if (CGamePlayerView* pane = PlayerPane()) pane->RemovePlayer(*record);
    if (CGameTableView* table = TablePane(GetMainFrame())) table->OnPlayerLeft(record);
    // A looker watching the chair just left is told that watching has ended. The seat's name is
    // read here, before the record is zeroed below.
    if (app->IsLooker() && app->GetMyChair() == chair) {
        CString text;
        text.Format("%s 已经离开，旁观结束。", app->Roster().GetSeatDisplayName(chair).GetString());
        ShowBox(text, kNoteBoxSeconds, 0);
    }
    // Zeroed last, after every pane has used it, which frees the roster slot.
    std::memset(record, 0, sizeof *record);
    return 1;
}

int CGameMsgHandler::OnRandomTable(const uint8_t* body, size_t length) {
    CGameApp* app = App();
    int32_t count = BodyInt(body, kNetTableCountOffset);
    // tail is where the round data after the seat records begins. A negative count is treated as 0
    // only here, so the unsigned product cannot wrap; the test below still rejects it.
    size_t tail = kRandomTableRoundOffset + size_t(count < 0 ? 0 : count) * sizeof(NetPlayerRecord);
    if (count < 0 || count > kMaxRandomTableSeats || length < tail) {
        WriteLog("random table dropped: %d seats in %u bytes", count, unsigned(length));
        return 0;
    }
    // Nothing reaches the panes unless the application accepts the table record.
    if (!app || !app->SetTableFromRecord(body, length)) return 0;
    app->Services().LoadSeatPortraits(app->Roster());
    if (CGameChatView* chat = ChatPane()) chat->ShowRandomTable();
    if (CGamePlayerView* pane = PlayerPane()) pane->RebuildSeatRows();
    if (CGameTableView* table = TablePane(GetMainFrame())) table->OnTableAssigned();
    // The rest of the body after the seats goes to OnRandomTableRound, possibly empty, and its
    // result is ignored.
    OnRandomTableRound(body + tail, length - tail);
    return 1;
}

// Does nothing in this layer and returns 0.
int CGameMsgHandler::OnRandomTableRound(const uint8_t*, size_t) { return 0; }
