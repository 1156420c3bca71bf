// Player, room and table records: the hall's 320-byte player form, the
// server's 136-byte player form, the room and table records, and the
// application's seat and looker-on tables with their look-ups.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/classlib/cstring.h"

constexpr int kSeatSlots = 8;     // seat records, index = chair
constexpr int kLookerSlots = 64;  // looker-on slots
constexpr int kUserNameBytes = 32;
constexpr int kNickNameBytes = 16;
constexpr int kLevelTextBytes = 16;
constexpr int kRoomTextBytes = 64;
// Tables are numbered from 0 and shown as number + 1; no room has more.
constexpr int32_t kMaxTableNumber = 0xFFFF;

// All integers little-endian 32-bit; texts NUL-terminated GBK in fixed fields.
struct PlayerRecord {
    int32_t userId;  // 0 marks a free slot
    int32_t secondId;
    int32_t carried8;
    uint8_t unread12[8];
    char userName[kUserNameBytes];
    char nickName[kNickNameBytes];
    int32_t voiceKind;
    int32_t pictureId;
    int32_t carried76;
    int32_t silver;
    int32_t level;
    char levelText[kLevelTextBytes];
    int32_t score;
    int32_t experience;  // minutes
    int32_t disconnections;
    int32_t netSpeed;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t carried132;
    int32_t playSeconds;
    int32_t table;
    int32_t chair;  // a looker-on's watched chair
    int32_t lookerFlag;
    uint8_t unread152[8];
    int32_t friendFlag;
    int32_t unwelcomeFlag;
    int32_t acquaintanceFlag;
    uint8_t unread172[20];
    char watchedName[kUserNameBytes];
    uint8_t unread224[96];
};
static_assert(sizeof(PlayerRecord) == 320, "PlayerRecord layout");
static_assert(offsetof(PlayerRecord, userName) == 20 && offsetof(PlayerRecord, voiceKind) == 68 &&
                  offsetof(PlayerRecord, levelText) == 88 && offsetof(PlayerRecord, playSeconds) == 136 &&
                  offsetof(PlayerRecord, lookerFlag) == 148 && offsetof(PlayerRecord, friendFlag) == 160 &&
                  offsetof(PlayerRecord, watchedName) == 192,
              "PlayerRecord offsets");

struct NetPlayerRecord {
    int32_t userId;
    int32_t secondId;
    int32_t carried8;
    int32_t table;
    int32_t chair;
    int32_t voiceKind;
    int32_t pictureId;
    int32_t netSpeed;
    int32_t carried76;
    char userName[kUserNameBytes];
    char nickName[kNickNameBytes];
    int32_t silver;
    int32_t level;
    int32_t score;
    int32_t disconnections;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t carried132;
    int32_t playSeconds;
    uint8_t unused120[16];
};
static_assert(sizeof(NetPlayerRecord) == 136, "NetPlayerRecord layout");
static_assert(offsetof(NetPlayerRecord, userName) == 36 && offsetof(NetPlayerRecord, silver) == 84 &&
                  offsetof(NetPlayerRecord, playSeconds) == 116,
              "NetPlayerRecord offsets");

struct RoomRecord {
    uint8_t unread0[12];
    int32_t noticeRoom;
    int32_t optionsA;
    char gameName[kRoomTextBytes];
    char webBase[kRoomTextBytes];
    char noticeHost[kRoomTextBytes];
    char roomName[kRoomTextBytes];
    uint8_t unread276[4];
    int32_t noticeInterval;  // seconds
    uint8_t unread284[8];
    int32_t optionsB;
    uint8_t unread296[8];
    int32_t enterValue;  // sent in the enter request
    int32_t word308;     // command-line field 14
    uint8_t unread312[8];
    int32_t levelNamesFlag;
    uint8_t unread324[120];
};
static_assert(sizeof(RoomRecord) == 444, "RoomRecord layout");
static_assert(offsetof(RoomRecord, optionsA) == 16 && offsetof(RoomRecord, roomName) == 212 &&
                  offsetof(RoomRecord, noticeInterval) == 280 && offsetof(RoomRecord, optionsB) == 292 &&
                  offsetof(RoomRecord, enterValue) == 304 && offsetof(RoomRecord, word308) == 308 &&
                  offsetof(RoomRecord, levelNamesFlag) == 320,
              "RoomRecord offsets");

struct TableRecord {
    int32_t table;
    int32_t unread4;
    int32_t seatCount;    // n
    int32_t lookerCount;  // m
    uint8_t unread16[160];
};
static_assert(sizeof(TableRecord) == 176, "TableRecord layout");

// Room option bits.
constexpr uint32_t kRoomASilverFirst = 0x4;
constexpr uint32_t kRoomANoLeave = 0x4000;
constexpr uint32_t kRoomBNoStartButton = 0x2;
constexpr uint32_t kRoomBRandomSeat = 0x40;

// The server's table record (random-table notification).
constexpr size_t kNetTableNumberOffset = 4;
constexpr size_t kNetTableCountOffset = 8;
constexpr size_t kNetTableIdsOffset = 12;
constexpr size_t kNetTablePlayersOffset = 64;

using LevelNameMap = std::map<int, std::string>;

// Copies a fixed field's text: at most size - 1 bytes, stopping at a NUL.
CString FieldText(const char* field, size_t size);
// Writes text into a fixed field of size bytes (at most size - 1, NUL-filled).
void SetFieldText(char* field, size_t size, const char* text);

// Why a player record from another program (the hall's form or the
// server's) is not taken, null when it is: a user id above 0, a chair of
// 0..7, a table of 0..kMaxTableNumber, and the user name and the nickname
// ended inside their fields.
const char* PlayerRecordFault(const PlayerRecord& record);
const char* PlayerRecordFault(const NetPlayerRecord& record);

void PlayerFromNet(PlayerRecord* out, const NetPlayerRecord& in, const LevelNameMap& levels);
void NetFromPlayer(NetPlayerRecord* out, const PlayerRecord& in);

// The application's room, table, seats, lookers-on and level names.
class TableRoster {
public:
    TableRoster();
    void Clear();

    RoomRecord& Room() { return room_; }
    const RoomRecord& Room() const { return room_; }
    TableRecord& Table() { return table_; }
    const TableRecord& Table() const { return table_; }
    LevelNameMap& LevelNames() { return levels_; }
    const LevelNameMap& LevelNames() const { return levels_; }

    // Null for a chair outside 0..7 / a slot outside 0..63.
    PlayerRecord* Seat(int chair);
    const PlayerRecord* Seat(int chair) const;
    PlayerRecord* Looker(int slot);
    const PlayerRecord* Looker(int slot) const;
    void ClearSeats();
    void ClearLookers();
    // Stores the record in the first free looker-on slot; its index, or -1 when all are taken.
    int AddLooker(const PlayerRecord& record);

    // Seats in chair order, then lookers-on in slot order; null when absent (and for id 0).
    const PlayerRecord* FindPlayerRecord(int32_t userId) const;
    PlayerRecord* FindPlayerRecord(int32_t userId);
    int32_t GetSeatUserId(int chair) const;
    CString GetSeatName(int chair) const;
    CString GetSeatDisplayName(int chair) const;
    CString GetUserName(int32_t userId) const;
    CString GetUserDisplayName(int32_t userId) const;
    int32_t GetUserPictureId(int32_t userId) const;
    int GetUserChair(int32_t userId) const;
    bool IsFriend(int32_t userId) const;
    bool IsUnwelcome(int32_t userId) const;
    bool IsAcquaintance(int32_t userId) const;
    bool IsWatcher(int32_t userId) const;
    CString GetLevelName(int level) const;

    bool IsSilverFirstRoom() const { return (uint32_t(room_.optionsA) & kRoomASilverFirst) != 0; }
    bool IsNoLeaveRoom() const { return (uint32_t(room_.optionsA) & kRoomANoLeave) != 0; }
    bool IsNoStartButtonRoom() const { return (uint32_t(room_.optionsB) & kRoomBNoStartButton) != 0; }
    bool IsRandomSeatRoom() const { return (uint32_t(room_.optionsB) & kRoomBRandomSeat) != 0; }
    CString GetNoticeHost() const { return FieldText(room_.noticeHost, sizeof room_.noticeHost); }
    CString GetGameName() const { return FieldText(room_.gameName, sizeof room_.gameName); }
    CString GetRoomName() const { return FieldText(room_.roomName, sizeof room_.roomName); }
    CString GetWebBase() const { return FieldText(room_.webBase, sizeof room_.webBase); }
    int32_t GetRoomOptionsA() const { return room_.optionsA; }
    int32_t GetRoomOptionsB() const { return room_.optionsB; }

    // Takes the server's table record (length bytes). False, changing nothing,
    // when the body is shorter than its seat count needs (the count is
    // clamped to 0..8). *myChair changes only when my id is among the seats.
    bool SetTableFromRecord(const uint8_t* body, size_t length, int32_t myUserId, int* myChair, int* myTable);

private:
    RoomRecord room_;
    TableRecord table_;
    PlayerRecord seats_[kSeatSlots];
    PlayerRecord lookers_[kLookerSlots];
    LevelNameMap levels_;
};

// "%s[%s]" of name and nickname, the name alone when the nickname is empty.
CString DisplayNameOf(const PlayerRecord& record);
