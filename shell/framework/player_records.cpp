/*
 * Converts player records between the wire form and the in-memory form, keeping each text field
 * ended inside its bytes, and checks a record's ranges. TableRoster holds the room, the table, the
 * seats, the lookers-on and the level names. SetTableFromRecord fills the seats from a table
 * record, using the level names already stored. Lookups by user id search the seats before the
 * lookers-on and treat id 0 as an empty slot.
 */
#include "shell/framework/player_records.h"

#include <cstring>

namespace {

// Little-endian whatever the host, read byte by byte, so p need not be aligned.
int32_t ReadI32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

// Stops at the first NUL or after size - 1 bytes, so an unended field is never read past: a 4-byte
// field holding "abcd" gives "abc".
CString FieldText(const char* field, size_t size) {
    if (!field || size == 0) return CString();
    size_t n = 0;
    while (n + 1 < size && field[n]) ++n;
    return CString(field, int(n));
}

void SetFieldText(char* field, size_t size, const char* text) {
    if (!field || size == 0) return;
    // Zeroes the whole field first, so it always ends in NUL and keeps no bytes of an older text;
    // a null text leaves it all zero.
    std::memset(field, 0, size);
    if (!text) return;
    size_t n = 0;
    while (n + 1 < size && text[n]) ++n;
    std::memcpy(field, text, n);
}

namespace {

// The fields the wire record and the in-memory record share.
template <typename To, typename From>
void CopySharedPlayerFields(To* out, const From& in) {
    out->userId = in.userId;
    out->secondId = in.secondId;
    out->carried8 = in.carried8;
    out->table = in.table;
    out->chair = in.chair;
    out->voiceKind = in.voiceKind;
    out->pictureId = in.pictureId;
    out->netSpeed = in.netSpeed;
    out->carried76 = in.carried76;
    // Texts pass through FieldText and SetFieldText, so each ends inside its field even when the
    // source did not, and a longer source is cut.
    SetFieldText(out->userName, sizeof out->userName, FieldText(in.userName, sizeof in.userName));
    SetFieldText(out->nickName, sizeof out->nickName, FieldText(in.nickName, sizeof in.nickName));
    out->silver = in.silver;
    out->level = in.level;
    out->score = in.score;
    out->disconnections = in.disconnections;
    out->wins = in.wins;
    out->losses = in.losses;
    out->draws = in.draws;
    out->carried132 = in.carried132;
    out->playSeconds = in.playSeconds;
}

// The checks the two forms share.
template <typename Record>
const char* FaultOf(const Record& r) {
    // The first failing check is the one reported; the table may equal kMaxTableNumber, while the
    // chair must stay below kSeatSlots.
    if (r.userId <= 0) return "user id not above 0";
    if (r.chair < 0 || r.chair >= kSeatSlots) return "chair outside the table";
    if (r.table < 0 || r.table > kMaxTableNumber) return "table number out of range";
    if (!std::memchr(r.userName, 0, sizeof r.userName)) return "user name not ended in its field";
    if (!std::memchr(r.nickName, 0, sizeof r.nickName)) return "nickname not ended in its field";
    return nullptr;
}

}  // namespace

const char* PlayerRecordFault(const PlayerRecord& record) { return FaultOf(record); }
const char* PlayerRecordFault(const NetPlayerRecord& record) { return FaultOf(record); }

void PlayerFromNet(PlayerRecord* out, const NetPlayerRecord& in, const LevelNameMap& levels) {
    CopySharedPlayerFields(out, in);
    auto it = levels.find(in.level);
    SetFieldText(out->levelText, sizeof out->levelText, it == levels.end() ? "" : it->second.c_str());
    // Whole minutes toward zero: 119 seconds give 1, and -59 give 0. Fields outside the shared
    // set, other than levelText and experience, keep what out already held.
    out->experience = in.playSeconds / 60;  // C++ division rounds toward zero
}

void NetFromPlayer(NetPlayerRecord* out, const PlayerRecord& in) { CopySharedPlayerFields(out, in); }

CString DisplayNameOf(const PlayerRecord& record) {
    CString name = FieldText(record.userName, sizeof record.userName);
    CString nick = FieldText(record.nickName, sizeof record.nickName);
    // A name with a nickname shows as "name[nick]", so "li" and "Lee" give "li[Lee]".
    if (nick.IsEmpty()) return name;
    CString text;
    text.Format("%s[%s]", name.GetString(), nick.GetString());
    return text;
}

TableRoster::TableRoster() { Clear(); }

void TableRoster::Clear() {
    // An all-zero slot has user id 0, which is how AddLooker and the lookups recognise an empty
    // slot.
    std::memset(&room_, 0, sizeof room_);
    std::memset(&table_, 0, sizeof table_);
    ClearSeats();
    ClearLookers();
    levels_.clear();
}

void TableRoster::ClearSeats() { std::memset(seats_, 0, sizeof seats_); }
void TableRoster::ClearLookers() { std::memset(lookers_, 0, sizeof lookers_); }

PlayerRecord* TableRoster::Seat(int chair) {
    return chair >= 0 && chair < kSeatSlots ? &seats_[chair] : nullptr;
}
const PlayerRecord* TableRoster::Seat(int chair) const {
    return chair >= 0 && chair < kSeatSlots ? &seats_[chair] : nullptr;
}
PlayerRecord* TableRoster::Looker(int slot) {
    return slot >= 0 && slot < kLookerSlots ? &lookers_[slot] : nullptr;
}
const PlayerRecord* TableRoster::Looker(int slot) const {
    return slot >= 0 && slot < kLookerSlots ? &lookers_[slot] : nullptr;
}

// Takes the first slot whose user id is 0 and returns its index, or -1 when all kLookerSlots are
// taken.
int TableRoster::AddLooker(const PlayerRecord& record) {
    for (int i = 0; i < kLookerSlots; ++i) {
        if (lookers_[i].userId == 0) {
            lookers_[i] = record;
            return i;
        }
    }
    return -1;
}

const PlayerRecord* TableRoster::FindPlayerRecord(int32_t userId) const {
    // Id 0 would match every empty slot, so it finds nothing; seats are searched first, so a user
    // found in both resolves to the seat.
    if (userId == 0) return nullptr;
    for (const PlayerRecord& r : seats_)
        if (r.userId == userId) return &r;
    for (const PlayerRecord& r : lookers_)
        if (r.userId == userId) return &r;
    return nullptr;
}

PlayerRecord* TableRoster::FindPlayerRecord(int32_t userId) {
    return const_cast<PlayerRecord*>(static_cast<const TableRoster*>(this)->FindPlayerRecord(userId));
}

int32_t TableRoster::GetSeatUserId(int chair) const {
    const PlayerRecord* r = Seat(chair);
    return r ? r->userId : 0;
}

CString TableRoster::GetSeatName(int chair) const {
    const PlayerRecord* r = Seat(chair);
    return r ? FieldText(r->userName, sizeof r->userName) : CString();
}

CString TableRoster::GetSeatDisplayName(int chair) const {
    const PlayerRecord* r = Seat(chair);
    return r ? DisplayNameOf(*r) : CString();
}

CString TableRoster::GetUserName(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? FieldText(r->userName, sizeof r->userName) : CString();
}

CString TableRoster::GetUserDisplayName(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? DisplayNameOf(*r) : CString();
}

int32_t TableRoster::GetUserPictureId(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->pictureId : 0;
}

int TableRoster::GetUserChair(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r ? r->chair : -1;
}

bool TableRoster::IsFriend(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r && r->friendFlag != 0;
}

bool TableRoster::IsUnwelcome(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r && r->unwelcomeFlag != 0;
}

bool TableRoster::IsAcquaintance(int32_t userId) const {
    const PlayerRecord* r = FindPlayerRecord(userId);
    return r && r->acquaintanceFlag != 0;
}

bool TableRoster::IsWatcher(int32_t userId) const {
    if (userId == 0) return false;
    // Being seated wins: a user found in a seat is not a watcher, even if also listed among the
    // lookers-on.
    for (const PlayerRecord& r : seats_)
        if (r.userId == userId) return false;
    for (const PlayerRecord& r : lookers_)
        if (r.userId == userId) return true;
    return false;
}

CString TableRoster::GetLevelName(int level) const {
    auto it = levels_.find(level);
    return it == levels_.end() ? CString() : CString(it->second.c_str());
}

bool TableRoster::SetTableFromRecord(const uint8_t* body, size_t length, int32_t myUserId, int* myChair,
                                     int* myTable) {
    // The count is read only once the length covers the header. It is clamped to 0..kSeatSlots,
    // and the length must then cover that many records, else false is returned with nothing
    // changed.
    if (!body || length < kNetTablePlayersOffset) return false;
    int32_t n = ReadI32(body + kNetTableCountOffset);
    if (n < 0) n = 0;
    if (n > kSeatSlots) n = kSeatSlots;
    if (length < kNetTablePlayersOffset + size_t(n) * sizeof(NetPlayerRecord)) return false;

    for (int32_t i = 0; i < n; ++i) {
        // myChair is written only when my id is among the first n ids; otherwise it keeps its
        // value.
        if (ReadI32(body + kNetTableIdsOffset + 4 * size_t(i)) == myUserId) {
            if (myChair) *myChair = i;
            break;
        }
    }
    int32_t table = ReadI32(body + kNetTableNumberOffset);
    if (myTable) *myTable = table;
    table_.table = table;
    table_.seatCount = n;
    // Seats past n stay zero; each record is copied into a local first, so the body need not be
    // aligned.
    ClearSeats();
    for (int32_t i = 0; i < n; ++i) {
        NetPlayerRecord net;
        std::memcpy(&net, body + kNetTablePlayersOffset + size_t(i) * sizeof(NetPlayerRecord), sizeof net);
        PlayerFromNet(&seats_[i], net, levels_);
    }
    return true;
}
