// CGameMsgHandler: the framework's layer of the dispatcher of the server's
// notifications (the ids every table game shares). The main frame hands it
// each notification of the current connection with its body and length;
// each handler checks the body against its layout and drops one that does
// not fit. Ids it does not know are ignored.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/classlib/classlib.h"

class CGameApp;
class CGameChatView;
class CGameFrameWnd;
class CGamePlayerView;

// ---- notification ids of this layer
constexpr uint32_t kNoteScores = 211030;
constexpr uint32_t kNoteGameAborted = 211000;
constexpr uint32_t kNoteChat = 201210;
constexpr uint32_t kNoteSystemMessage = 211200;
constexpr uint32_t kNoteCall = 201200;
constexpr uint32_t kNoteHallForward = 211025;
constexpr uint32_t kNoteLookerLeft = 211020;
constexpr uint32_t kNoteSilverExhausted = 211110;
constexpr uint32_t kNoteScoreExhausted = 211130;
constexpr uint32_t kNoteScoreOverLimit = 211132;
constexpr uint32_t kNotePlayerRoundLimit = 211134;
constexpr uint32_t kNoteTableRoundLimit = 211136;
constexpr uint32_t kNoteOpeningHours = 211137;
constexpr uint32_t kNoteServerText = 211138;
constexpr uint32_t kNoteResultNotice = 211410;
constexpr uint32_t kNotePlayerSeated = 211011;
constexpr uint32_t kNotePlayerLeft = 211010;
constexpr uint32_t kNoteRandomTable = 211028;

// ---- body layouts and limits
constexpr size_t kScoresEntriesOffset = 20;
constexpr size_t kScoresEntryBytes = 52;
constexpr size_t kScoresLevelTextBytes = 32;
constexpr size_t kOpeningPeriodsOffset = 28;
constexpr size_t kOpeningEndsOffset = 60;
constexpr int kMaxOpeningPeriods = 8;
constexpr int kMaxRandomTableSeats = 8;
constexpr size_t kRandomTableRoundOffset = 64;  // + 136 x n
constexpr int kNoteBoxSeconds = 30;
constexpr int kLongNoteBoxSeconds = 60;
constexpr UINT kNoteBoxKind = 0x41;     // MB_OKCANCEL | MB_ICONINFORMATION
constexpr int kOpeningLineHeight = 12;  // scaled by the screen's dpi
constexpr UINT kCallSoundId = 29012;

// A text field of a body: from offset up to its NUL or the body's end
// (empty when the offset lies beyond the body).
CString BodyText(const uint8_t* body, size_t length, size_t offset);
int32_t BodyInt(const uint8_t* body, size_t offset);

class CGameMsgHandler {
public:
    CGameMsgHandler();
    virtual ~CGameMsgHandler();

    // The handler's result; 0 for an id no layer knows or a body that does not fit.
    virtual int Dispatch(uint32_t id, const uint8_t* body, size_t length);
    virtual int OnScoresUpdated(const uint8_t* body, size_t length);
    virtual int OnGameAborted(const uint8_t* body, size_t length);
    virtual int OnChatMessage(const uint8_t* body, size_t length);
    virtual int OnSystemMessage(const uint8_t* body, size_t length);
    virtual int OnCallMessage(const uint8_t* body, size_t length);
    virtual int OnHallForward(const uint8_t* body, size_t length);
    virtual int OnLookerLeft(const uint8_t* body, size_t length);
    virtual int OnSilverExhausted(const uint8_t* body, size_t length);
    virtual int OnScoreExhausted(const uint8_t* body, size_t length);
    virtual int OnScoreOverLimit(const uint8_t* body, size_t length);
    virtual int OnPlayerRoundLimit(const uint8_t* body, size_t length);
    virtual int OnTableRoundLimit(const uint8_t* body, size_t length);
    virtual int OnOutsideOpeningHours(const uint8_t* body, size_t length);
    virtual int OnServerText(const uint8_t* body, size_t length);
    virtual int OnResultNotice(const uint8_t* body, size_t length);
    virtual int OnPlayerSeated(const uint8_t* body, size_t length);
    virtual int OnPlayerLeft(const uint8_t* body, size_t length);
    virtual int OnRandomTable(const uint8_t* body, size_t length);
    virtual int OnRandomTableRound(const uint8_t* body, size_t length);

    // Tests give the handler an application of their own (null: the running one).
    void SetApp(CGameApp* app) { app_ = app; }
    // The UI thread's main window, when it is the game frame.
    virtual CGameFrameWnd* GetMainFrame();
    // The frame's player list pane, when there is a frame.
    CGamePlayerView* PlayerPane();

protected:
    CGameApp* App() const;
    // The countdown box (modeless, "确定"/"取消", kind 0x41).
    virtual void ShowBox(const char* text, int seconds, int extraHeight);
    // A box of the notifications that need the main frame.
    void ShowFrameBox(const char* text, int seconds, int extraHeight = 0);
    // The frame's chat pane, whose line operations print the lines of the
    // notifications; null without a frame or while the fallback pane stands in.
    CGameChatView* ChatPane();
    // A line for the chat pane, when there is one (mark-up of the chat pane,
    // CGameApp::AppendChatLine; built by shell/framework/chat_lines.h).
    virtual void ShowChatLine(const char* line);

    CGameApp* app_ = nullptr;
};
