// What the client and the game hall exchange after start-up: the private
// window messages, the enciphered WM_COPYDATA records (start data, looker-on
// joined, opponent left, player details, sign answer) and the exit report.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classlib/cstring.h"
#include "shell/framework/hall_command_line.h"
#include "shell/framework/player_records.h"

class HallSignRequests;

// ---- private window messages
// client -> hall (SendMessageTimeout): wparam frame window, lparam my table
constexpr UINT WM_HALL_GAME_WINDOW = WM_APP + 4357;  // 37125
// client -> hall (posted): wparam frame window, lparam first word of notification 211025
constexpr UINT WM_HALL_FORWARD = WM_APP + 4359;  // 37127
// client -> hall (posted): wparam frame window, lparam user id
constexpr UINT WM_HALL_SHOW_USER = WM_APP + 4360;  // 37128
// client -> hall (posted): wparam the wait dialog (the hall answers it), lparam request id
constexpr UINT WM_HALL_GET_SIGN = WM_APP + 4364;  // 37132
// frame's own (posted): accepted start data, enter the game; no arguments
constexpr UINT WM_HALL_START = WM_APP + 1557;  // 34325
// frame's own (sent): wparam 0, lparam a PlayerRecord* valid during the call
constexpr UINT WM_SHOW_PLAYER_DETAILS = WM_APP + 1657;  // 34425

// ---- WM_COPYDATA codes
constexpr ULONG_PTR kHallCodeStartData = 1;
constexpr ULONG_PTR kHallCodeExitNormal = 2;
constexpr ULONG_PTR kHallCodeLookerJoined = 4;
constexpr ULONG_PTR kHallCodeExitLostInRound = 5;
constexpr ULONG_PTR kHallCodeOpponentLeft = 6;
constexpr ULONG_PTR kHallCodePlayerDetails = 7;
constexpr ULONG_PTR kHallCode13 = 13;
constexpr ULONG_PTR kHallCodeSignAnswer = 14;

// ---- payload layouts and limits
constexpr size_t kHallKeyBytes = 128;  // key table; AES-128 uses its first 16 bytes
constexpr int kHallKeyBits = 128;
constexpr size_t kStartRoomOffset = 0;
constexpr size_t kStartTableOffset = 444;
constexpr size_t kStartRecordsOffset = 620;
constexpr size_t kLevelNamesBytes = 360;
constexpr int kMaxLevelNames = 60;
constexpr size_t kOpponentLeftBytes = 16;
constexpr size_t kSignAnswerBytes = 272;
constexpr size_t kSignAnswerTextOffset = 8;
constexpr size_t kSignAnswerIdOffset = 268;
constexpr size_t kSignTextBytes = 256;
constexpr int kExitReportInts = 47;
constexpr size_t kExitReportBytes = kExitReportInts * 4;  // 188
// Largest WM_COPYDATA payload taken from the hall, checked before any
// arithmetic on the length (a cbData near 4 GiB wraps (length + 15)). The
// largest record is the start data: 620 + 72 x 320 + 360 bytes (24020) for a
// full table with every looker-on.
constexpr size_t kMaxHallPayloadBytes = 64 * 1024;
constexpr DWORD kHallSendTimeoutMs = 5000;
constexpr DWORD kSignWaitMs = 6000;

// Smallest payload each hall code is taken with (0: not a hall code).
size_t HallPayloadMinimum(ULONG_PTR code);

// Room for deciphering a payload of length bytes: whole blocks. Lengths
// above kMaxHallPayloadBytes are never taken, so this cannot wrap.
inline size_t HallDecipherRoom(size_t length) { return (length + 15) / 16 * 16; }
// Deciphers length bytes (raw AES-128 ECB under the hall-data key) into out,
// which must hold HallDecipherRoom(length) bytes.
bool DecipherHallData(const uint8_t* key, size_t length, uint8_t* out, const uint8_t* input);
// Deciphers a payload into a new buffer of HallDecipherRoom(length) bytes;
// false for a length above kMaxHallPayloadBytes.
bool DecipherHallPayload(const uint8_t* key, const void* data, size_t length, std::vector<uint8_t>* out);

// Stores start data into the roster (replacing room, table, seats, lookers-on
// and level names). A payload shorter than its own counts need is ignored
// and changes nothing. True only when my record (field 5) is found with the
// chair of field 7 and the looker flag of field 8.
bool TakeHallStartData(const uint8_t* data, size_t length, const HallCommandLine& line, TableRoster* roster);

struct OpponentLeftNotice {
    int32_t hallWindow;
    int32_t userId;
    int32_t table;
    int32_t chair;
};
bool ReadOpponentLeft(const uint8_t* data, size_t length, OpponentLeftNotice* out);

// What the frame does with the hall's records (Part of the frame's work).
class HallMessageSink {
public:
    virtual ~HallMessageSink() = default;
    virtual void OnHallStartAccepted() = 0;
    virtual void OnLookerJoined(int slot, const PlayerRecord& record) = 0;
    // Only for my table, from the hall of field 3, with a chair of 0..7.
    virtual void OnOpponentLeft(const OpponentLeftNotice& notice) = 0;
    virtual void OnPlayerDetails(const PlayerRecord& record) = 0;
    virtual void OnHallCode13(const uint8_t* data, size_t length) = 0;
};

// The frame's WM_COPYDATA from the hall (codes 1, 4, 6, 7, 13). The hall's
// wparam carries nothing, so it is not read: the code, the lengths, the
// decipher under the hall-data key and each record's own checks are the
// guard. True for a known code with enough bytes; a player record (codes 4
// and 7) also only when it is in range (PlayerRecordFault), else it is
// dropped with a bounded log line.
bool HandleHallCopyData(const COPYDATASTRUCT* copy, const uint8_t* key, const HallCommandLine& line,
                        TableRoster* roster, HallMessageSink* sink);
// The wait dialog's WM_COPYDATA (code 14, the sign answer; wparam not read
// either): deciphers it and hands it to the requests. True when it named the
// waiting request.
bool HandleHallSignAnswer(const COPYDATASTRUCT* copy, const uint8_t* key, HallSignRequests* requests);

// Points the communication thread (when commThreadId is not 0) at the frame,
// then tells the hall the frame window and my table (when the hall window
// exists). True when the hall took the message within 5000 ms.
bool NotifyHallWindow(DWORD commThreadId, HWND hallWindow, HWND frame, int32_t myTable);

// ---- exit report
struct HallExitInfo {
    int32_t frameWindow = 0;  // 0 when start-up failed
    int32_t userId = 0;
    int32_t table = 0;
    int32_t chair = 0;
    int32_t requiredMajor = 0;
    int32_t lookerFlag = 0;
    int32_t lostInRound = 0;
    int32_t gameId = 0;
    int32_t requiredMinor = 0;
};
// Fills the 188 bytes; returns the message code (2, or 5 when lost in a round).
ULONG_PTR BuildHallExitReport(const HallExitInfo& info, uint8_t out[kExitReportBytes]);
// Sends the report to the hall (when that window exists); true when it was delivered.
bool SendHallExitReport(HWND hallWindow, const HallExitInfo& info);

// "uid=%d&sign=%s" appended after '?' (or '&' when the address has one) when
// signed; the sign text is URL-encoded (every byte but A-Z a-z 0-9 - . _ ~
// as %XX).
CString BuildSignedUrl(const char* address, bool signedAddress, int32_t userId, const char* signText);
// True when address lies under the deployment's site root (an http:// or
// https:// address; a root without its final '/' gets one): the root's
// scheme, host and port, and its path as a prefix, compared without regard
// to case. Only such addresses carry the sign text.
bool IsUnderSiteRoot(const char* address, const char* siteRoot);
// %XX for every byte but the unreserved ones.
CString UrlEncode(const char* text);
// Overwrites the text's bytes before it is emptied (for sign texts).
void WipeText(CString* text);

// One sign-text request of the client.
struct SignRequest {
    int32_t userId;
    HANDLE event;  // manual reset
    char signText[kSignTextBytes];
    uint32_t id;  // what the hall gets as lparam
};

// The sign-text requests of the application. Request runs on the UI thread;
// TakeAnswer on the communication thread (the wait dialog's WM_COPYDATA).
// Requests stay allocated until this object is destroyed.
class HallSignRequests {
public:
    HallSignRequests();
    ~HallSignRequests();
    HallSignRequests(const HallSignRequests&) = delete;
    HallSignRequests& operator=(const HallSignRequests&) = delete;

    // Posts WM_HALL_GET_SIGN and waits for the answer; empty when the hall
    // window is gone or no answer came within the wait.
    CString Request(HWND hallWindow, HWND waitDialog, int32_t userId);
    // A deciphered SignAnswer; true when it named the waiting request.
    bool TakeAnswer(const uint8_t* data, size_t length);

    void SetWaitMs(DWORD ms) { waitMs_ = ms; }  // tests shorten the 6000 ms
    size_t Count() const;

private:
    mutable CRITICAL_SECTION lock_;
    std::vector<std::unique_ptr<SignRequest>> requests_;
    SignRequest* waiting_ = nullptr;
    uint32_t nextId_ = 1;
    DWORD waitMs_ = kSignWaitMs;
};
