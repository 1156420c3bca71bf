/*
 * Tests how player records move between two fixed layouts: a 136-byte server record
 * (NetPlayerRecord) and a 320-byte hall record (PlayerRecord). They also cover the roster that
 * holds seats and lookers-on, loading a table from a server body, and checking records from
 * outside with PlayerRecordFault. kWordMap pairs the offsets of each copied word in the two forms,
 * and both conversion tests are driven by it in opposite directions. Records are built and read as
 * raw little-endian bytes, so the tests check the layouts themselves rather than only the fields
 * by name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/framework/player_records.h"

namespace {

// Reads four bytes as a little-endian word whatever the host order, so offsets in kWordMap can be
// checked without going through the struct fields.
uint32_t WordAt(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes the low byte first, matching WordAt; the offset plus four must lie inside the buffer
// because nothing here checks it.
void PutWord(void* base, size_t offset, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(base) + offset;
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// (offset in the 136-byte form, offset in the 320-byte form) of the copied words.
const size_t kWordMap[][2] = {{0, 0},    {4, 4},     {8, 8},     {12, 140},  {16, 144},  {20, 68},
                              {24, 72},  {28, 116},  {32, 76},   {84, 80},   {88, 84},   {92, 104},
                              {96, 112}, {100, 120}, {104, 124}, {108, 128}, {112, 132}, {116, 136}};

// Zeroes the record so every field MakePlayer leaves out is 0; strcpy is unchecked, so name and
// nick must fit their fields with the terminator.
PlayerRecord MakePlayer(int32_t id, const char* name, const char* nick = "", int chair = 0) {
    PlayerRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = id;
    std::strcpy(r.userName, name);
    std::strcpy(r.nickName, nick);
    r.chair = chair;
    return r;
}

}  // namespace

// Each word holds its own offset tagged with 0x5A in the top byte, so a word copied from the wrong
// place fails with a value that shows its source offset.
TEST(PlayerRecords, PlayerFromNetMapsEveryWordByTheTable) {
    uint8_t net[136];
    for (size_t o = 0; o < sizeof net; o += 4) PutWord(net, o, uint32_t(o) | 0x5A000000u);
    std::memcpy(net + 36, "abcdefghijklmnopqrstuvwxyz012345", 32);  // unterminated name
    std::memcpy(net + 68, "NICKNAME-SIXTEEN", 16);                  // unterminated nickname
    PutWord(net, 88, 7);                                            // level
    PutWord(net, 116, 119);                                         // play time
    NetPlayerRecord in;
    std::memcpy(&in, net, sizeof in);

    // The output starts as all 0xEE bytes, so any word PlayerFromNet does not write still reads
    // 0xEEEEEEEE afterwards.
    uint8_t before[320];
    std::memset(before, 0xEE, sizeof before);
    PlayerRecord out;
    std::memcpy(&out, before, sizeof out);
    LevelNameMap levels{{7, "七级"}};
    PlayerFromNet(&out, in, levels);
    uint8_t after[320];
    std::memcpy(after, &out, sizeof after);

    // The 32-byte name is cut to 31 characters plus a terminator, and the 16-byte nickname to 15,
    // because neither had one. Level 7 becomes its text from the map, and 119 seconds become 1 at
    // offset 108.
    for (const auto& m : kWordMap) EXPECT_EQ(WordAt(after, m[1]), WordAt(net, m[0])) << "net offset " << m[0];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after + 20)),
              std::string("abcdefghijklmnopqrstuvwxyz01234"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after + 52)), std::string("NICKNAME-SIXTEE"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after + 88)), std::string("七级"));
    EXPECT_EQ(WordAt(after, 108), 1u);  // 119 s
    // Fields the mapping does not name keep their values.
    for (size_t o : {12, 16, 148, 152, 160, 164, 168, 192, 224, 316})
        EXPECT_EQ(WordAt(after, o), 0xEEEEEEEEu) << o;
}

// Experience is seconds divided by 60, truncated toward zero: 119 gives 1, -59 gives 0, -61 gives
// -1 and 120 gives 2. Level 3 is not in the map, so the level text becomes empty.
TEST(PlayerRecords, ExperienceRoundsTowardZeroAndUnknownLevelIsEmpty) {
    NetPlayerRecord in;
    std::memset(&in, 0, sizeof in);
    PlayerRecord out;
    // Filling with 0x41 makes an empty levelText show that PlayerFromNet wrote it instead of
    // leaving it alone.
    std::memset(&out, 0x41, sizeof out);
    const int cases[][2] = {{119, 1}, {-59, 0}, {-61, -1}, {59, 0}, {120, 2}};
    for (const auto& c : cases) {
        in.playSeconds = c[0];
        in.level = 3;
        PlayerFromNet(&out, in, LevelNameMap{{2, "x"}});
        EXPECT_EQ(out.experience, c[1]) << c[0];
        EXPECT_EQ(out.levelText[0], 0);
    }
}

// NetFromPlayer copies the words back by the same map in reverse; the net record's last sixteen
// bytes, 120 to 135, keep the 0x77 they started with.
TEST(PlayerRecords, NetFromPlayerCopiesBackAndLeavesTheLastSixteenBytes) {
    uint8_t player[320];
    for (size_t o = 0; o < sizeof player; o += 4) PutWord(player, o, uint32_t(o) | 0x3C000000u);
    // Terminated names are written over the tagged words so that the name and nick fields compare
    // as short strings.
    std::memcpy(player + 20, "name\0", 5);
    std::memcpy(player + 52, "nick\0", 5);
    PlayerRecord in;
    std::memcpy(&in, player, sizeof in);
    uint8_t blank[136];
    std::memset(blank, 0x77, sizeof blank);
    NetPlayerRecord out;
    std::memcpy(&out, blank, sizeof out);
    NetFromPlayer(&out, in);
    uint8_t net[136];
    std::memcpy(net, &out, sizeof net);
    for (const auto& m : kWordMap)
        EXPECT_EQ(WordAt(net, m[0]), WordAt(player, m[1])) << "net offset " << m[0];
    EXPECT_STREQ(reinterpret_cast<char*>(net + 36), "name");
    EXPECT_STREQ(reinterpret_cast<char*>(net + 68), "nick");
    for (size_t o = 120; o < 136; ++o) EXPECT_EQ(net[o], 0x77) << o;
}

// User 10 is both seated and a looker-on. Lookups find the seat first, so the name is 张三 and
// IsWatcher is false. A looker-on's chair field is the chair it watches. Unknown users give -1, 0
// or an empty name.
TEST(PlayerRecords, LookupsPreferSeatsAndIsWatcher) {
    TableRoster roster;
    PlayerRecord seat = MakePlayer(10, "张三", "", 2);
    seat.pictureId = 5;
    *roster.Seat(2) = seat;
    PlayerRecord both = MakePlayer(10, "另一个", "", 6);
    roster.AddLooker(both);
    PlayerRecord watcher = MakePlayer(20, "李四", "小李", 1);
    watcher.friendFlag = 1;
    // AddLooker returns the slot it used; the second looker-on lands in slot 1.
    EXPECT_EQ(roster.AddLooker(watcher), 1);

    EXPECT_EQ(roster.GetUserName(10), CString("张三"));
    EXPECT_FALSE(roster.IsWatcher(10));
    EXPECT_TRUE(roster.IsWatcher(20));
    EXPECT_FALSE(roster.IsWatcher(30));
    EXPECT_EQ(roster.GetUserChair(20), 1);  // the chair it watches
    EXPECT_EQ(roster.GetUserChair(30), -1);
    EXPECT_EQ(roster.GetUserPictureId(10), 5);
    EXPECT_EQ(roster.GetUserPictureId(30), 0);
    EXPECT_TRUE(roster.IsFriend(20));
    EXPECT_FALSE(roster.IsFriend(10));
    EXPECT_FALSE(roster.IsUnwelcome(30));
    EXPECT_EQ(roster.GetUserDisplayName(20), CString("李四[小李]"));
    EXPECT_EQ(roster.GetSeatDisplayName(2), CString("张三"));
    EXPECT_EQ(roster.GetUserName(30), CString(""));
}

// Valid chairs are 0 to 7; any other chair gives a null seat, user id 0 and an empty name instead
// of touching memory outside the table.
TEST(PlayerRecords, SeatAccessRejectsChairsOutsideTheTable) {
    TableRoster roster;
    for (int chair : {-1, 8, 9, 1000}) {
        EXPECT_EQ(roster.Seat(chair), nullptr) << chair;
        EXPECT_EQ(roster.GetSeatUserId(chair), 0);
        EXPECT_EQ(roster.GetSeatName(chair), CString(""));
    }
    EXPECT_NE(roster.Seat(7), nullptr);
    EXPECT_EQ(roster.Looker(64), nullptr);
}

// A 15-character nickname is shown in full in brackets. Once all kLookerSlots slots are taken,
// AddLooker returns -1 and the refused record cannot be found afterwards.
TEST(PlayerRecords, FifteenCharacterNicknameAndFullLookerTable) {
    PlayerRecord r = MakePlayer(1, "name", "123456789012345");
    EXPECT_EQ(DisplayNameOf(r), CString("name[123456789012345]"));
    TableRoster roster;
    for (int i = 0; i < kLookerSlots; ++i) EXPECT_EQ(roster.AddLooker(MakePlayer(100 + i, "x")), i);
    EXPECT_EQ(roster.AddLooker(MakePlayer(999, "late")), -1);
    EXPECT_EQ(roster.FindPlayerRecord(999), nullptr);
}

namespace {

// Builds a server table body: a 64-byte header with the table at 4, the count n at 8 and the user
// ids from 12, then `records` 136-byte records. Each record has its id at 0, its chair (its index)
// at 16 and the name "p" at 36. The size follows `records`, not n, so n larger than `records`
// makes a body too short.
std::vector<uint8_t> ServerTable(int32_t table, int32_t n, int records, const std::vector<int32_t>& ids) {
    std::vector<uint8_t> body(64 + 136 * size_t(records), 0);
    PutWord(body.data(), 4, uint32_t(table));
    PutWord(body.data(), 8, uint32_t(n));
    for (size_t i = 0; i < ids.size(); ++i) {
        PutWord(body.data(), 12 + 4 * i, uint32_t(ids[i]));
        PutWord(body.data(), 64 + 136 * i, uint32_t(ids[i]));
        PutWord(body.data(), 64 + 136 * i + 16, uint32_t(i));
        std::memcpy(body.data() + 64 + 136 * i + 36, "p", 2);
    }
    return body;
}

}  // namespace

// Every case starts with user 77 on chair 4. A successful call must clear seats it does not fill,
// and a failed one must keep them; my chair becomes the index of id 42, if present.
TEST(PlayerRecords, SetTableFromRecord) {
    struct Case {
        int32_t n;
        int records;
        std::vector<int32_t> ids;
        bool ok;
        int chair;  // my chair afterwards (starts at 5)
        int seats;  // seats filled
    } cases[] = {
        {3, 3, {11, 42, 13}, true, 1, 3},               // my id at chair 1
        {3, 3, {11, 12, 13}, true, 5, 3},               // not mine: chair unchanged, seats still replaced
        {9, 8, {1, 2, 3, 4, 5, 6, 7, 42}, true, 7, 8},  // count clamped to 8
        {3, 2, {11, 42}, false, 5, 0},                  // too short for 3 records: nothing changes
    };
    for (const Case& c : cases) {
        TableRoster roster;
        *roster.Seat(4) = MakePlayer(77, "old");
        // Chair 5 and table 1 are sentinels that show whether SetTableFromRecord wrote through the
        // pointers.
        int chair = 5, table = 1;
        auto body = ServerTable(33, c.n, c.records, c.ids);
        EXPECT_EQ(roster.SetTableFromRecord(body.data(), body.size(), 42, &chair, &table), c.ok);
        EXPECT_EQ(chair, c.chair);
        if (!c.ok) {
            EXPECT_EQ(table, 1);
            EXPECT_EQ(roster.GetSeatUserId(4), 77);
            continue;
        }
        EXPECT_EQ(table, 33);
        EXPECT_EQ(roster.Table().table, 33);
        EXPECT_EQ(roster.Table().seatCount, c.seats);
        for (int i = 0; i < kSeatSlots; ++i)
            EXPECT_EQ(roster.GetSeatUserId(i), i < c.seats ? c.ids[i] : 0) << i;
    }
}

// A record from the hall (320 bytes) or the server (136 bytes) is taken only
// with its user id, chair and table in range and its names ended inside
// their fields; both forms are judged alike, edge by edge.
TEST(PlayerRecords, OutsideRecordsAreCheckedAlikeInBothForms) {
    // Offsets of the checked fields in each form; the name field is 32 bytes and the nickname 16,
    // each needing a terminator inside it.
    struct Form {
        size_t size, userId, table, chair, name, nick;
    };
    const Form forms[] = {{320, 0, 140, 144, 20, 52}, {136, 0, 12, 16, 36, 68}};
    // kNameFull and kNickFull fill the last byte of the field, so the name no longer ends inside
    // it.
    enum Field { kNone, kUserId, kTable, kChair, kNameFull, kNickFull };
    const struct {
        Field field;
        uint32_t value;
        bool taken;
    } cases[] = {
        {kNone, 0, true},
        {kUserId, 1, true},
        {kUserId, 0x7FFFFFFFu, true},
        {kUserId, 0, false},
        {kUserId, 0xFFFFFFFFu, false},
        {kUserId, 0x80000000u, false},
        {kChair, 0, true},
        {kChair, 7, true},
        {kChair, 8, false},
        {kChair, 0xFFFFFFFFu, false},
        {kTable, 0, true},
        {kTable, uint32_t(kMaxTableNumber), true},
        {kTable, uint32_t(kMaxTableNumber) + 1, false},
        {kTable, 0x7FFFFFFFu, false},  // shown as table + 1
        {kTable, 0xFFFFFFFFu, false},
        {kNameFull, 0, false},
        {kNickFull, 0, false},
    };
    for (const Form& form : forms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << form.size << " bytes, field " << c.field << " = " << c.value);
            std::vector<uint8_t> bytes(form.size, 0);
            PutWord(bytes.data(), form.userId, 1001);
            PutWord(bytes.data(), form.table, 6);
            PutWord(bytes.data(), form.chair, 2);
            std::memset(&bytes[form.name], 'n', 31);  // the longest names that end in their fields
            std::memset(&bytes[form.nick], 'k', 15);
            switch (c.field) {
                case kUserId:
                    PutWord(bytes.data(), form.userId, c.value);
                    break;
                case kTable:
                    PutWord(bytes.data(), form.table, c.value);
                    break;
                case kChair:
                    PutWord(bytes.data(), form.chair, c.value);
                    break;
                case kNameFull:
                    // Byte 31 is the name field's last byte; with 'n' there the field has no
                    // terminator.
                    bytes[form.name + 31] = 'n';
                    break;
                case kNickFull:
                    bytes[form.nick + 15] = 'k';
                    break;
                case kNone:
                    break;
            }
            const char* fault = nullptr;
            // Sizes decide which overload runs: the 320-byte form is read as a PlayerRecord, the
            // other as a NetPlayerRecord.
            if (form.size == sizeof(PlayerRecord)) {
                PlayerRecord r;
                std::memcpy(&r, bytes.data(), sizeof r);
                fault = PlayerRecordFault(r);
            } else {
                NetPlayerRecord r;
                std::memcpy(&r, bytes.data(), sizeof r);
                fault = PlayerRecordFault(r);
            }
            // PlayerRecordFault returns null when the record is taken and otherwise a message,
            // which is printed with the failure.
            EXPECT_EQ(fault == nullptr, c.taken) << (fault ? fault : "");
        }
    }
}
