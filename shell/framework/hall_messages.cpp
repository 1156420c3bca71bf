/*
 * Handles the WM_COPYDATA traffic between the game hall and the client. Each incoming payload is
 * size-checked against its code and deciphered with the hall key into a fresh buffer. It is then
 * loaded into the TableRoster or handed to a HallMessageSink callback. Sign answers instead
 * complete a pending HallSignRequests wait, whose records are shared under one critical section
 * between Request and TakeAnswer. Outgoing messages are sent with a timeout, and the exit report
 * is packed as little-endian 32-bit words. Helpers build and check signed web addresses and wipe
 * sign text after use.
 */
#include "shell/framework/hall_messages.h"

#include <cstring>

#include "net/net_log.h"
#include "net/packet_codec.h"
#include "shell/controls/domain_filter.h"
#include "shell/framework/comm_thread.h"
#include "shell/framework/deploy_settings.h"

static_assert(kHallKeyBits == 8 * int(kDeployKeyCipherBytes), "the key check reads what the cipher uses");

namespace {

// Little-endian read from any alignment; WriteI32 is its inverse, so 0x01020304 is stored as bytes
// 04 03 02 01.
int32_t ReadI32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteI32(uint8_t* p, int32_t v) {
    uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

class ScopedLock {
public:
    explicit ScopedLock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
    ~ScopedLock() { LeaveCriticalSection(cs_); }

private:
    CRITICAL_SECTION* cs_;
};

// The level names: up to 60 texts separated by '|', stopping at the first empty one.
void StoreLevelNames(const uint8_t* data, LevelNameMap* levels) {
    char text[kLevelNamesBytes + 1];
    std::memcpy(text, data, kLevelNamesBytes);
    // The terminator lets strchr and strlen stop inside the copy even when all kLevelNamesBytes
    // bytes are text.
    text[kLevelNamesBytes] = 0;
    levels->clear();
    const char* p = text;
    for (int level = 0; level < kMaxLevelNames; ++level) {
        const char* bar = std::strchr(p, '|');
        size_t n = bar ? size_t(bar - p) : std::strlen(p);
        // An empty name ends the list, so "a||c" stores only level 0.
        if (n == 0) break;
        (*levels)[level] = std::string(p, n);
        if (!bar) break;
        p = bar + 1;
    }
}

// A deciphered player record of code 4 or 7, taken only when in range: a
// payload that deciphered under another key (or none) is random bytes.
bool TakeHallPlayerRecord(ULONG_PTR code, const uint8_t* plain, PlayerRecord* record) {
    std::memcpy(record, plain, sizeof *record);
    const char* fault = PlayerRecordFault(*record);
    if (!fault) return true;
    WriteDropLog("hall record of code %u dropped: %s", unsigned(code), fault);
    return false;
}

}  // namespace

// Minimum deciphered length per code, checked before deciphering; code 13 and unknown codes need
// none.
size_t HallPayloadMinimum(ULONG_PTR code) {
    switch (code) {
        case kHallCodeStartData:
            return kStartRecordsOffset;
        case kHallCodeLookerJoined:
        case kHallCodePlayerDetails:
            return sizeof(PlayerRecord);
        case kHallCodeOpponentLeft:
            return kOpponentLeftBytes;
        case kHallCode13:
            return 0;
        case kHallCodeSignAnswer:
            return kSignAnswerBytes;
        default:
            return 0;
    }
}

bool DecipherHallData(const uint8_t* key, size_t length, uint8_t* out, const uint8_t* input) {
    // A zero-length payload succeeds without touching the key or the buffers.
    if (length == 0) return true;
    if (!key || !out || !input) return false;
    CipherHelper cipher;
    size_t written = 0;
    return cipher.Apply(key, kHallKeyBits, input, length, out, &written, kCipherFlag | kDecodeBit);
}

bool DecipherHallPayload(const uint8_t* key, const void* data, size_t length, std::vector<uint8_t>* out) {
    if (length > kMaxHallPayloadBytes) return false;
    // The output is zero-filled to HallDecipherRoom(length) bytes before the cipher writes into
    // it.
    out->assign(HallDecipherRoom(length), 0);
    return DecipherHallData(key, length, out->data(), static_cast<const uint8_t*>(data));
}

bool TakeHallStartData(const uint8_t* data, size_t length, const HallCommandLine& line, TableRoster* roster) {
    if (!data || length < kStartRecordsOffset) return false;
    RoomRecord room;
    TableRecord table;
    std::memcpy(&room, data + kStartRoomOffset, sizeof room);
    std::memcpy(&table, data + kStartTableOffset, sizeof table);
    // Negative counts are refused here, before widening to uint64_t would turn them into huge
    // values.
    if (table.seatCount < 0 || table.lookerCount < 0) return false;
    // 64-bit sums: counts up to 2^31 cannot overflow them.
    uint64_t seatsAt = kStartRecordsOffset;
    uint64_t lookersAt = seatsAt + uint64_t(table.seatCount) * sizeof(PlayerRecord);
    uint64_t namesAt = lookersAt + uint64_t(table.lookerCount) * sizeof(PlayerRecord);
    // Seat records start at kStartRecordsOffset, followed by looker records and, when the room
    // flags them, the level names. With 2 seats and 1 looker, the names start 3 *
    // sizeof(PlayerRecord) past the offset.
    uint64_t needed = namesAt + (room.levelNamesFlag ? kLevelNamesBytes : 0);
    if (uint64_t(length) < needed) return false;

    // The roster is replaced from here on, even when the final check below fails.
    roster->Room() = room;
    roster->Table() = table;
    roster->ClearSeats();
    roster->ClearLookers();
    int seats = table.seatCount < kSeatSlots ? table.seatCount : kSeatSlots;
    for (int i = 0; i < seats; ++i) {
        PlayerRecord record;
        std::memcpy(&record, data + seatsAt + size_t(i) * sizeof record, sizeof record);
        // Seats are placed by each record's chair, not by order; a chair for which Seat gives no
        // slot drops the record.
        if (PlayerRecord* seat = roster->Seat(record.chair)) *seat = record;
    }
    int lookers = table.lookerCount < kLookerSlots ? table.lookerCount : kLookerSlots;
    for (int i = 0; i < lookers; ++i)
        std::memcpy(roster->Looker(i), data + lookersAt + size_t(i) * sizeof(PlayerRecord),
                    sizeof(PlayerRecord));
    if (room.levelNamesFlag) StoreLevelNames(data + namesAt, &roster->LevelNames());

    const PlayerRecord* mine = roster->FindPlayerRecord(line.myUserId);
    // Accepted only if this user's record is present with the chair and looker state the command
    // line gave; any nonzero lookerFlag counts as looking.
    return mine && (mine->lookerFlag != 0) == (line.lookerFlag != 0) && mine->chair == line.myChair;
}

bool ReadOpponentLeft(const uint8_t* data, size_t length, OpponentLeftNotice* out) {
    if (!data || length < kOpponentLeftBytes) return false;
    out->hallWindow = ReadI32(data);
    out->userId = ReadI32(data + 4);
    out->table = ReadI32(data + 8);
    out->chair = ReadI32(data + 12);
    return true;
}

bool HandleHallCopyData(const COPYDATASTRUCT* copy, const uint8_t* key, const HallCommandLine& line,
                        TableRoster* roster, HallMessageSink* sink) {
    if (!copy) return false;
    if (copy->cbData > kMaxHallPayloadBytes) return false;
    ULONG_PTR code = copy->dwData;
    // Codes this handler does not take, such as the sign answer, are refused before anything is
    // deciphered.
    if (code != kHallCodeStartData && code != kHallCodeLookerJoined && code != kHallCodeOpponentLeft &&
        code != kHallCodePlayerDetails && code != kHallCode13)
        return false;
    size_t length = copy->cbData;
    // A non-empty payload with no data pointer is refused; an empty one passes only for codes
    // whose minimum is 0.
    if (length < HallPayloadMinimum(code) || (length && !copy->lpData)) return false;
    std::vector<uint8_t> plain;
    if (!DecipherHallPayload(key, copy->lpData, length, &plain)) return false;

    switch (code) {
        case kHallCodeStartData:
            // A start record that fails its checks still returns true; only the sink call is
            // skipped.
            if (TakeHallStartData(plain.data(), length, line, roster)) sink->OnHallStartAccepted();
            break;
        case kHallCodeLookerJoined: {
            PlayerRecord record;
            if (!TakeHallPlayerRecord(code, plain.data(), &record)) return false;
            // The sink hears only of a looker stored at a slot of 0 or above.
            int slot = roster->AddLooker(record);
            if (slot >= 0) sink->OnLookerJoined(slot, *roster->Looker(slot));
            break;
        }
        case kHallCodeOpponentLeft: {
            OpponentLeftNotice notice;
            ReadOpponentLeft(plain.data(), length, &notice);
            // Notices for another table or hall window, or with a chair outside the seat slots,
            // are dropped silently.
            if (notice.table == line.myTable && notice.hallWindow == line.hallWindow && notice.chair >= 0 &&
                notice.chair < kSeatSlots)
                sink->OnOpponentLeft(notice);
            break;
        }
        case kHallCodePlayerDetails: {
            PlayerRecord record;
            if (!TakeHallPlayerRecord(code, plain.data(), &record)) return false;
            sink->OnPlayerDetails(record);
            break;
        }
        case kHallCode13:
            sink->OnHallCode13(plain.data(), length);
            break;
    }
    return true;
}

bool HandleHallSignAnswer(const COPYDATASTRUCT* copy, const uint8_t* key, HallSignRequests* requests) {
    if (!copy || !key || !requests || copy->dwData != kHallCodeSignAnswer) return false;
    if (copy->cbData < kSignAnswerBytes || copy->cbData > kMaxHallPayloadBytes || !copy->lpData) return false;
    std::vector<uint8_t> plain;
    if (!DecipherHallPayload(key, copy->lpData, copy->cbData, &plain)) return false;
    bool taken = requests->TakeAnswer(plain.data(), copy->cbData);
    // The deciphered buffer holds the sign text, so it is zeroed before it is freed.
    SecureZeroMemory(plain.data(), plain.size());
    return taken;
}

bool NotifyHallWindow(DWORD commThreadId, HWND hallWindow, HWND frame, int32_t myTable) {
    // The comm thread is told of the frame even when the hall window is gone.
    if (commThreadId) PostCommTarget(commThreadId, frame);
    if (!hallWindow || !IsWindow(hallWindow)) return false;
    DWORD_PTR result = 0;
    // The call waits at most kHallSendTimeoutMs, so a hung hall cannot stall the client; false
    // means a timeout or a failure.
    return SendMessageTimeoutA(hallWindow, WM_HALL_GAME_WINDOW, WPARAM(frame), LPARAM(myTable), SMTO_NORMAL,
                               kHallSendTimeoutMs, &result) != 0;
}

ULONG_PTR BuildHallExitReport(const HallExitInfo& info, uint8_t out[kExitReportBytes]) {
    std::memset(out, 0, kExitReportBytes);
    // Nine words are written at 4-byte steps in this order, with the rest of the report zeroed;
    // userId 7 gives bytes 07 00 00 00 at offset 4.
    const int32_t values[] = {info.frameWindow, info.userId,        info.table,
                              info.chair,       info.requiredMajor, info.lookerFlag,
                              info.lostInRound, info.gameId,        info.requiredMinor};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) WriteI32(out + 4 * i, values[i]);
    // Only lostInRound == 1 selects the lost-in-round code; 0, 2 or any other value sends the
    // normal exit.
    return info.lostInRound == 1 ? kHallCodeExitLostInRound : kHallCodeExitNormal;
}

bool SendHallExitReport(HWND hallWindow, const HallExitInfo& info) {
    if (!hallWindow || !IsWindow(hallWindow)) return false;
    uint8_t report[kExitReportBytes];
    COPYDATASTRUCT copy;
    copy.dwData = BuildHallExitReport(info, report);
    copy.cbData = DWORD(kExitReportBytes);
    // WM_COPYDATA is sent synchronously, so the report on the stack stays valid for the whole
    // call.
    copy.lpData = report;
    DWORD_PTR result = 0;
    WPARAM frame = WPARAM(reinterpret_cast<HWND>(static_cast<LONG_PTR>(info.frameWindow)));
    return SendMessageTimeoutA(hallWindow, WM_COPYDATA, frame, LPARAM(&copy), SMTO_NORMAL, kHallSendTimeoutMs,
                               &result) != 0;
}

CString UrlEncode(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    CString out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        unsigned char c = *p;
        // Only unreserved characters pass; any other byte becomes %XX in uppercase hex, so a space
        // (0x20) gives "%20" and '&' (0x26) gives "%26".
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void WipeText(CString* text) {
    if (!text || text->IsEmpty()) return;
    int n = text->GetLength();
    char* bytes = text->GetBuffer(n);
    // The bytes are zeroed in place before Empty releases them.
    SecureZeroMemory(bytes, size_t(n));
    text->ReleaseBuffer(0);
    text->Empty();
}

CString BuildSignedUrl(const char* address, bool signedAddress, int32_t userId, const char* signText) {
    if (!signedAddress) return CString(address ? address : "");
    CString sign = UrlEncode(signText);
    CString query;
    query.Format("uid=%d&sign=%s", int(userId), sign.GetString());
    CString url = AppendQuery(address, query);
    // The intermediate copies of the sign are wiped; the returned url still carries it.
    WipeText(&sign);
    WipeText(&query);
    return url;
}

bool IsUnderSiteRoot(const char* address, const char* siteRoot) {
    if (!address || !siteRoot) return false;
    CString root(siteRoot);
    root.Trim();
    // Only http and https roots are accepted, matched case-insensitively, and each needs a host
    // after the scheme.
    bool https = _strnicmp(root, "https://", 8) == 0;
    if (!https && _strnicmp(root, "http://", 7) != 0) return false;
    size_t scheme = https ? 8 : 7;
    if (size_t(root.GetLength()) <= scheme) return false;
    // The root's host ends at its first '/', so "http://h/" cannot match "http://h.other/" or "http://h@other/".
    if (root.Find('/', int(scheme)) < 0) root += '/';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || *p == '\\') return false;
    return _strnicmp(address, root, size_t(root.GetLength())) == 0;
}

HallSignRequests::HallSignRequests() { InitializeCriticalSection(&lock_); }

HallSignRequests::~HallSignRequests() {
    for (auto& request : requests_)
        if (request->event) CloseHandle(request->event);
    DeleteCriticalSection(&lock_);
}

size_t HallSignRequests::Count() const {
    ScopedLock hold(&lock_);
    return requests_.size();
}

CString HallSignRequests::Request(HWND hallWindow, HWND waitDialog, int32_t userId) {
    if (!hallWindow || !IsWindow(hallWindow)) return CString();
    // A wait cursor is shown for the whole request, and the previous one is restored on every
    // return.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    SignRequest* request = nullptr;
    {
        ScopedLock hold(&lock_);
        std::unique_ptr<SignRequest> made(new SignRequest());
        std::memset(made.get(), 0, sizeof *made);
        made->userId = userId;
        // As a manual-reset event it stays signalled once set, so the zero-timeout check after the
        // wait still sees an answer.
        made->event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        made->id = nextId_++;
        // After wrapping, the counter skips 0.
        if (nextId_ == 0) nextId_ = 1;
        request = made.get();
        requests_.push_back(std::move(made));
        if (!request->event) {
            SetCursor(previous);
            return CString();
        }
        // Only waiting_ can receive an answer, so TakeAnswer refuses an answer carrying an earlier
        // request's id.
        waiting_ = request;
    }
    CString text;
    // If the post fails there is no wait, and the text stays empty.
    if (PostMessageA(hallWindow, WM_HALL_GET_SIGN, WPARAM(waitDialog), LPARAM(request->id)))
        WaitForSingleObject(request->event, waitMs_);
    {
        ScopedLock hold(&lock_);
        waiting_ = nullptr;
        // An answer taken before the wait ended counts, however close to the end.
        if (WaitForSingleObject(request->event, 0) == WAIT_OBJECT_0) text = request->signText;
        // The record stays (until exit), its sign text does not.
        SecureZeroMemory(request->signText, sizeof request->signText);
    }
    SetCursor(previous);
    return text;
}

bool HallSignRequests::TakeAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kSignAnswerBytes) return false;
    int32_t userId = ReadI32(data);
    uint32_t id = uint32_t(ReadI32(data + kSignAnswerIdOffset));
    ScopedLock hold(&lock_);
    // The answer must carry the id of the request now waiting.
    if (!waiting_ || waiting_->id != id) return false;
    // A matching id with another user id still sets the event, which ends the wait early with an
    // empty text.
    if (userId == waiting_->userId) {
        size_t n = 0;
        const char* text = reinterpret_cast<const char*>(data + kSignAnswerTextOffset);
        while (n + 1 < kSignTextBytes && text[n]) ++n;
        std::memcpy(waiting_->signText, text, n);
        waiting_->signText[n] = 0;
    }
    SetEvent(waiting_->event);
    return true;
}
