/*
 * Tests the client side of the hall's messages. It covers parsing the start data into a
 * TableRoster, and the WM_COPYDATA handler that deciphers each payload under the hall key and
 * checks its length and fields per code before calling a HallMessageSink. It also covers
 * signed-URL building and site-root checks, the exit report, sign-text requests answered by a hall
 * window on another thread, and deploy keys read from hex text or an INI file. Payloads are laid
 * out with PutWord, enciphered with AES in ECB mode, and counted through RecordingSink, so each
 * test can see whether a message was taken and what it reported.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "net/aes_cipher.h"
#include "shell/framework/hall_messages.h"
#include "shell/framework/deploy_settings.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/e2e_session.h"
#include "tests/shell/freed_text_watch.h"

namespace {

// Writes v as four little-endian bytes, the order every word in these layouts uses. For example,
// 0x20044 becomes 44 00 02 00.
void PutWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Byte i is i*7+3 truncated to 8 bits, so every run enciphers alike.
std::vector<uint8_t> TestKey() {
    std::vector<uint8_t> key(kHallKeyBytes);
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 7 + 3);
    return key;
}

// What the hall sends: whole enciphered blocks of the plain bytes.
std::vector<uint8_t> Encipher(const std::vector<uint8_t>& key, const std::vector<uint8_t>& plain) {
    AesCipher aes;
    // A 128-bit key, so the cipher reads only the first 16 key bytes.
    EXPECT_TRUE(aes.SetKey(key.data(), 128));
    std::vector<uint8_t> out(AesCipher::EcbOutputLength(plain.size()));
    size_t n = 0;
    aes.EncryptEcb(plain.data(), plain.size(), out.data(), &n);
    // The output is sized by EcbOutputLength, then cut to the whole blocks covering the plain
    // bytes: 17 plain bytes keep 32, and 16 keep 16.
    out.resize((plain.size() + 15) / 16 * 16);
    return out;
}

// Start data laid out as the hall writes it: room 444, table 176, seats, lookers, names.
struct StartData {
    // Written at byte 16 of the header. The first test expects IsSilverFirstRoom to be true with
    // this default.
    int32_t roomOptionsA = 0x4;
    bool levelNames = false;
    std::vector<std::vector<int32_t>> seats;  // {user id, chair, looker flag}
    std::vector<std::vector<int32_t>> lookers;
    std::string names;
    int32_t declaredSeats = -1;  // the table record's n (default: seats.size())

    std::vector<uint8_t> Build() const {
        // A 620-byte header, then one 320-byte record per seat and per looker, then a 360-byte
        // name block when levelNames is set. Three seats and two lookers give 620 + 5*320 = 2220
        // bytes.
        std::vector<uint8_t> d(620 + 320 * (seats.size() + lookers.size()) + (levelNames ? 360 : 0), 0);
        PutWord(&d[16], uint32_t(roomOptionsA));
        std::memcpy(&d[20], "三人麻将", 9);
        // This word tells whether the level-name block follows the records.
        PutWord(&d[320], levelNames ? 1 : 0);
        // The table record starts at 444. Word 0 is the table number (6, as in MyLine), word 8 the
        // seat count and word 12 the looker count.
        PutWord(&d[444 + 0], 6);
        PutWord(&d[444 + 8], uint32_t(declaredSeats >= 0 ? declaredSeats : int32_t(seats.size())));
        PutWord(&d[444 + 12], uint32_t(lookers.size()));
        size_t at = 620;
        // Seats come first and lookers after, in one run of records from byte 620. Each record
        // holds the user id at 0, a name at 20, the chair at 144 and the looker flag at 148.
        for (const auto* list : {&seats, &lookers}) {
            for (const auto& p : *list) {
                PutWord(&d[at], uint32_t(p[0]));
                std::snprintf(reinterpret_cast<char*>(&d[at + 20]), 32, "user%d", p[0]);
                PutWord(&d[at + 144], uint32_t(p[1]));
                PutWord(&d[at + 148], uint32_t(p[2]));
                at += 320;
            }
        }
        // The names are copied bounded to the 360-byte block, which stays zero after a shorter
        // text.
        if (levelNames) std::memcpy(&d[at], names.data(), names.size() < 360 ? names.size() : 360);
        return d;
    }
};

// A parsed line for userId at table 6, the table every StartData record names. The hall window
// handle is kept in the int field hallWindow.
HallCommandLine MyLine(int32_t userId, int chair, int looker, HWND hall = nullptr) {
    HallCommandLine line;
    line.myUserId = userId;
    line.myChair = chair;
    line.lookerFlag = looker;
    line.myTable = 6;
    line.hallWindow = int(reinterpret_cast<LONG_PTR>(hall));
    return line;
}

// Counts each callback, so a test can check that a message reported one event or none. It also
// keeps the last slot and the last departure notice.
class RecordingSink : public HallMessageSink {
public:
    int started = 0, joined = 0, left = 0, details = 0, code13 = 0;
    int lastSlot = -1;
    OpponentLeftNotice lastLeft{};
    void OnHallStartAccepted() override { ++started; }
    void OnLookerJoined(int slot, const PlayerRecord&) override { ++joined, lastSlot = slot; }
    void OnOpponentLeft(const OpponentLeftNotice& n) override { ++left, lastLeft = n; }
    void OnPlayerDetails(const PlayerRecord&) override { ++details; }
    void OnHallCode13(const uint8_t*, size_t) override { ++code13; }
};

// A hidden popup window whose real handle is put in hallWindow, so the handle checks compare
// against an existing window.
HWND MakeWindow() {
    return CreateWindowExA(0, "STATIC", "hall-test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace

TEST(HallStartData, AcceptedOnlyWhenMyChairAndLookerFlagMatch) {
    StartData data;
    data.seats = {{11, 0, 0}, {42, 2, 0}, {13, 1, 0}};
    data.lookers = {{50, 1, 1}, {51, 2, 1}};
    auto bytes = data.Build();
    // User 42 sits at chair 2 with flag 0, and looker 51 at chair 2 with flag 1. Only a line
    // naming the same user, chair and flag is accepted, and user 99 is in neither list.
    struct Case {
        int32_t me;
        int chair;
        int looker;
        bool accepted;
    } cases[] = {{42, 2, 0, true}, {42, 2, 1, false}, {42, 1, 0, false},
                 {51, 2, 1, true}, {51, 2, 0, false}, {99, 0, 0, false}};
    for (const Case& c : cases) {
        // Each case gets a fresh roster, so nothing stored carries over between cases.
        TableRoster roster;
        EXPECT_EQ(TakeHallStartData(bytes.data(), bytes.size(), MyLine(c.me, c.chair, c.looker), &roster),
                  c.accepted)
            << c.me << " " << c.chair << " " << c.looker;
        // Stored either way, seats by their own chair.
        EXPECT_EQ(roster.GetSeatUserId(0), 11);
        EXPECT_EQ(roster.GetSeatUserId(1), 13);
        EXPECT_EQ(roster.GetSeatUserId(2), 42);
        // Looker(1) is the second looker in payload order, user 51.
        EXPECT_EQ(roster.Looker(1)->userId, 51);
        EXPECT_EQ(roster.Table().lookerCount, 2);
        EXPECT_TRUE(roster.IsSilverFirstRoom());
        EXPECT_EQ(roster.GetGameName(), CString("三人麻将"));
    }
}

TEST(HallStartData, ShortPayloadChangesNothing) {
    StartData data;
    data.seats = {{42, 2, 0}};
    data.lookers = {{50, 1, 1}};
    data.levelNames = true;
    data.names = "a|b";
    auto bytes = data.Build();
    // With one seat, one looker and names, the payload is 620 + 2*320 + 360 = 1620 bytes. 619 cuts
    // the header, 620 drops all records, 1259 is one byte short of the records and 1619 is one
    // byte short of the name block.
    for (size_t length : {size_t(0), size_t(619), size_t(620), bytes.size() - 361, bytes.size() - 1}) {
        TableRoster roster;
        *roster.Seat(5) = PlayerRecord{};
        // Seat 5 is preset to 77 to show that a refused payload leaves earlier roster content as
        // it was, while seat 2 stays empty.
        roster.Seat(5)->userId = 77;
        EXPECT_FALSE(TakeHallStartData(bytes.data(), length, MyLine(42, 2, 0), &roster)) << length;
        EXPECT_EQ(roster.GetSeatUserId(5), 77) << length;
        EXPECT_EQ(roster.GetSeatUserId(2), 0) << length;
    }
    // A seat count the payload does not hold (or a negative one) is refused too.
    data.declaredSeats = 1000000;
    auto huge = data.Build();
    TableRoster roster;
    EXPECT_FALSE(TakeHallStartData(huge.data(), huge.size(), MyLine(42, 2, 0), &roster));
    // 0xFFFFFFFF read as a signed count is -1.
    PutWord(&huge[444 + 8], 0xFFFFFFFFu);
    EXPECT_FALSE(TakeHallStartData(huge.data(), huge.size(), MyLine(42, 2, 0), &roster));
}

TEST(HallStartData, ChairsOutsideTheTableAndLevelNames) {
    StartData data;
    // Chairs 9, -1 and 8 fall outside the seat slots. Only chair 2 is filled; the other records
    // are skipped without refusing the payload.
    data.seats = {{42, 2, 0}, {9, 9, 0}, {10, -1, 0}, {11, 8, 0}};
    data.levelNames = true;
    data.names = "新手|入门||高手";
    auto bytes = data.Build();
    TableRoster roster;
    EXPECT_TRUE(TakeHallStartData(bytes.data(), bytes.size(), MyLine(42, 2, 0), &roster));
    for (int chair = 0; chair < kSeatSlots; ++chair)
        EXPECT_EQ(roster.GetSeatUserId(chair), chair == 2 ? 42 : 0);
    // The empty name between the two bars ends the list, so only the first two names are kept.
    // Index 3, past them, gives an empty string.
    EXPECT_EQ(roster.LevelNames().size(), 2u);
    EXPECT_EQ(roster.GetLevelName(0), CString("新手"));
    EXPECT_EQ(roster.GetLevelName(1), CString("入门"));
    EXPECT_EQ(roster.GetLevelName(3), CString(""));

    // More lookers-on than slots: the first 64 are kept.
    StartData crowd;
    crowd.seats = {{42, 2, 0}};
    // 65 lookers give a payload of 620 + 66*320 bytes. The 65th looker, user 1064, is neither
    // stored nor found.
    for (int i = 0; i < 65; ++i) crowd.lookers.push_back({1000 + i, 0, 1});
    auto many = crowd.Build();
    TableRoster full;
    EXPECT_TRUE(TakeHallStartData(many.data(), many.size(), MyLine(42, 2, 0), &full));
    EXPECT_EQ(full.Looker(63)->userId, 1063);
    EXPECT_EQ(full.FindPlayerRecord(1064), nullptr);

    // 360 bytes with no NUL and no bar: one bounded name.
    data.names = std::string(360, 'x');
    // The name block is filled to its end with no bar or NUL, so all 360 bytes form one name.
    bytes = data.Build();
    EXPECT_TRUE(TakeHallStartData(bytes.data(), bytes.size(), MyLine(42, 2, 0), &roster));
    EXPECT_EQ(roster.GetLevelName(0).GetLength(), 360);
}

TEST(HallCopyData, UnderTheHallKeyOnlyAndLengthCheckedPerCode) {
    auto key = TestKey();
    // hallWindow must hold a real handle, so the test stops if no window was made.
    HWND hall = MakeWindow();
    ASSERT_NE(hall, nullptr);
    std::vector<uint8_t> otherKey(key);
    // Flipping bit 0 of byte 0 changes a byte the 128-bit cipher reads, so the payload deciphers
    // to different bytes.
    otherKey[0] ^= 1;

    StartData data;
    data.seats = {{42, 2, 0}};
    HallCommandLine line = MyLine(42, 2, 0, hall);

    // Wraps a buffer in the COPYDATASTRUCT the hall sends, with a code and a declared length that
    // may be shorter than the buffer.
    auto send = [&](ULONG_PTR code, std::vector<uint8_t>& bytes, size_t length, RecordingSink& sink,
                    TableRoster& roster) {
        COPYDATASTRUCT copy{code, DWORD(length), bytes.data()};
        return HandleHallCopyData(&copy, key.data(), line, &roster, &sink);
    };
    {
        // Start data under another key deciphers to nothing meant for me.
        RecordingSink sink;
        TableRoster roster;
        auto forged = Encipher(otherKey, data.Build());
        // The return value of the forged send is not checked; the test checks only that nothing
        // started and no seat was filled.
        send(1, forged, forged.size(), sink, roster);
        EXPECT_EQ(sink.started, 0);
        EXPECT_EQ(roster.GetSeatUserId(2), 0);
        auto payload = Encipher(key, data.Build());
        EXPECT_TRUE(send(1, payload, payload.size(), sink, roster));
        EXPECT_EQ(sink.started, 1);
        EXPECT_EQ(roster.GetSeatUserId(2), 42);
    }
    // Minimum lengths per code are 620 for start data (code 1), 320 for codes 4 and 7, and 16 for
    // code 6. Code 13 is taken at any length, including 0. Code 14 at 272 bytes and code 3 are not
    // taken by this handler.
    struct Case {
        ULONG_PTR code;
        size_t length;
        bool taken;
    } cases[] = {{1, 619, false}, {4, 319, false}, {4, 320, true}, {6, 15, false},   {6, 16, true},
                 {7, 319, false}, {7, 320, true},  {13, 0, true},  {14, 272, false}, {3, 320, false}};
    std::vector<uint8_t> player(320, 0);
    PutWord(&player[0], 60);
    PutWord(&player[8], 6);  // code 6: table 6 when read as the notice
    PutWord(&player[12], 1);
    PutWord(&player[0], uint32_t(line.hallWindow));
    // One 320-byte record serves every code. Read as a departure notice, its first 16 bytes name
    // the hall window, user 0, table 6 and chair 1, so code 6 reports.
    auto record = Encipher(key, player);
    for (const Case& c : cases) {
        RecordingSink sink;
        TableRoster roster;
        EXPECT_EQ(send(c.code, record, c.length, sink, roster), c.taken) << c.code << " " << c.length;
        // Each taken message must call exactly one sink method, and each refused one none.
        int events = sink.started + sink.joined + sink.left + sink.details + sink.code13;
        EXPECT_EQ(events, c.taken ? 1 : 0) << c.code << " " << c.length;
    }
    DestroyWindow(hall);
}

// A looker-on's or a user's record (codes 4 and 7) out of range after
// deciphering is dropped: no slot taken, nothing reported, not taken. Random
// bytes (a sender without the key) decipher to such records.
TEST(HallCopyData, PlayerRecordsOutOfRangeAreDropped) {
    auto key = TestKey();
    HallCommandLine line = MyLine(42, 2, 0);
    // The record layout as the handler reads it: user id at 0, nameLength name bytes at 20, table
    // at 140, chair at 144, and looker flag 1 at 148.
    auto record = [](int32_t userId, int32_t table, int32_t chair, size_t nameLength) {
        std::vector<uint8_t> p(320, 0);
        PutWord(&p[0], uint32_t(userId));
        std::memset(&p[20], 'n', nameLength);
        PutWord(&p[140], uint32_t(table));
        PutWord(&p[144], uint32_t(chair));
        PutWord(&p[148], 1);
        return p;
    };
    struct Case {
        std::vector<uint8_t> plain;
        bool taken;
    };
    // Only the first record passes. Each other record breaks one rule: user 0 or negative, chair 8
    // or -1, table -1 or 0x7FFFFFFF, or 32 name bytes where 31 are taken.
    std::vector<Case> cases = {
        {record(60, 6, 1, 31), true},          {record(0, 6, 1, 5), false},   {record(-60, 6, 1, 5), false},
        {record(60, 6, 8, 5), false},          {record(60, 6, -1, 5), false}, {record(60, -1, 1, 5), false},
        {record(60, 0x7FFFFFFF, 1, 5), false}, {record(60, 6, 1, 32), false},
    };
    const size_t crafted = cases.size();  // enciphered as the hall does
    // A fixed seed, so the random cases repeat from run to run.
    std::mt19937 rng(4711);
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> random(320);
        for (uint8_t& b : random) b = uint8_t(rng());
        cases.push_back({random, false});  // sent as they are, not enciphered
    }
    for (ULONG_PTR code : {kHallCodeLookerJoined, kHallCodePlayerDetails}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", case " << i);
            const Case& c = cases[i];
            // Crafted records go through the cipher. The random ones are sent raw, so deciphering
            // turns them into arbitrary bytes that must be refused.
            std::vector<uint8_t> payload = i < crafted ? Encipher(key, c.plain) : c.plain;
            COPYDATASTRUCT copy{code, DWORD(payload.size()), payload.data()};
            RecordingSink sink;
            TableRoster roster;
            EXPECT_EQ(HandleHallCopyData(&copy, key.data(), line, &roster, &sink), c.taken);
            EXPECT_EQ(sink.joined + sink.details, c.taken ? 1 : 0);
            // Only a taken looker-joined message fills looker slot 0. A details message leaves the
            // looker slots empty.
            EXPECT_EQ(roster.Looker(0)->userId, c.taken && code == kHallCodeLookerJoined ? 60 : 0);
        }
    }
}

TEST(HallCopyData, OpponentLeftOnlyForMyTableAndHallWithAChairInRange) {
    auto key = TestKey();
    HWND hall = MakeWindow();
    HallCommandLine line = MyLine(42, 2, 0, hall);
    // A departure is reported only when the handle equals hallWindow, the table equals myTable 6
    // and the chair is in range. hallWindow + 2 is a different handle.
    struct Case {
        int32_t handle, table, chair;
        bool reported;
    } cases[] = {{line.hallWindow, 6, 1, true},
                 {line.hallWindow, 7, 1, false},
                 {line.hallWindow + 2, 6, 1, false},
                 {line.hallWindow, 6, 8, false},
                 {line.hallWindow, 6, -1, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> notice(16);
        PutWord(&notice[0], uint32_t(c.handle));
        PutWord(&notice[4], 11);
        PutWord(&notice[8], uint32_t(c.table));
        PutWord(&notice[12], uint32_t(c.chair));
        auto payload = Encipher(key, notice);
        COPYDATASTRUCT copy{6, DWORD(payload.size()), payload.data()};
        RecordingSink sink;
        TableRoster roster;
        // The message is taken in every case. The handle, table and chair decide only whether
        // OnOpponentLeft is called.
        EXPECT_TRUE(HandleHallCopyData(&copy, key.data(), line, &roster, &sink));
        EXPECT_EQ(sink.left, c.reported ? 1 : 0) << c.handle << " " << c.table << " " << c.chair;
        if (c.reported) {
            EXPECT_EQ(sink.lastLeft.userId, 11);
        }
    }
    DestroyWindow(hall);
}

TEST(HallCopyData, DecipherWritesWholeBlocksOnlyIntoItsRoom) {
    auto key = TestKey();
    for (size_t length : {1u, 15u, 16u, 17u, 940u}) {
        std::vector<uint8_t> plain(length);
        for (size_t i = 0; i < length; ++i) plain[i] = uint8_t(i * 13 + 1);
        auto cipher = Encipher(key, plain);
        // The room is the length rounded up to whole 16-byte blocks: 1 and 15 give 16, 17 gives
        // 32, and 940 gives 944.
        const size_t room = (length + 15) / 16 * 16;
        std::vector<uint8_t> out(room + 32, 0xCD);  // guard bytes behind the room
        ASSERT_TRUE(DecipherHallData(key.data(), length, out.data(), cipher.data()));
        // No guard byte past the room may change, so deciphering writes at most the blocks the
        // length needs.
        for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD) << length;
        if (length % 16 == 0) {
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin())) << length;
        }
        EXPECT_EQ(HallDecipherRoom(length), room);
    }
}

TEST(HallCopyData, LengthsBeyondTheCapAreRefusedBeforeAnyArithmetic) {
    auto key = TestKey();
    HWND hall = MakeWindow();
    HallCommandLine line = MyLine(42, 2, 0, hall);
    std::vector<uint8_t> small(64, 0);
    // (length + 15) would wrap in 32 bits: refused without a byte read.
    for (DWORD length : {DWORD(0xFFFFFFFFu), DWORD(0xFFFFFFF1u), DWORD(kMaxHallPayloadBytes + 1)}) {
        for (ULONG_PTR code : {ULONG_PTR(1), ULONG_PTR(4), ULONG_PTR(13)}) {
            COPYDATASTRUCT copy{code, length, small.data()};
            RecordingSink sink;
            TableRoster roster;
            EXPECT_FALSE(HandleHallCopyData(&copy, key.data(), line, &roster, &sink)) << length;
            EXPECT_EQ(sink.code13 + sink.joined + sink.started, 0);
        }
        std::vector<uint8_t> out;
        // DecipherHallPayload refuses the same lengths and reports failure.
        EXPECT_FALSE(DecipherHallPayload(key.data(), small.data(), length, &out));
    }
    // The cap itself is taken: code 13 at exactly kMaxHallPayloadBytes reaches the sink once.
    std::vector<uint8_t> largest(kMaxHallPayloadBytes, 0);
    COPYDATASTRUCT copy{13, DWORD(largest.size()), largest.data()};
    RecordingSink sink;
    TableRoster roster;
    EXPECT_TRUE(HandleHallCopyData(&copy, key.data(), line, &roster, &sink));
    EXPECT_EQ(sink.code13, 1);
    DestroyWindow(hall);
}

namespace {

// The frame of the test below: takes WM_COPYDATA as the client's frame does.
struct CopyDataFrame {
    // A window procedure is static, so it reaches the test's state through this pointer. The test
    // sets it before any message can arrive and clears it before the frame is destroyed.
    static CopyDataFrame* self;
    std::vector<uint8_t> key;
    HallCommandLine line;
    TableRoster roster;
    RecordingSink sink;
    int taken = 0;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // While self is null, every message goes to DefWindowProcA.
        if (m == WM_COPYDATA && self) {
            bool ok = HandleHallCopyData(reinterpret_cast<COPYDATASTRUCT*>(l), self->key.data(), self->line,
                                         &self->roster, &self->sink);
            self->taken += ok ? 1 : 0;
            // The sender of WM_COPYDATA receives this value. The test below expects result=1 for
            // every send.
            return ok ? 1 : 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
};
CopyDataFrame* CopyDataFrame::self = nullptr;

}  // namespace

// WM_COPYDATA from another process: whatever window its wparam names (the
// sender itself, the desktop, none, the hall), the notice under the hall key
// is taken; the same notice under another key is taken as a message and
// reports nothing.
TEST(HallCopyData, WhateverWparamNamesTheHallKeyDecides) {
    // Needs the separate poster program to send from another process; without it the test is
    // skipped.
    if (!E2eSession::HasPoster()) GTEST_SKIP() << "MessagePoster.exe not built";
    CopyDataFrame frame;
    CopyDataFrame::self = &frame;
    frame.key = TestKey();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CopyDataFrame::Proc;
    wc.lpszClassName = "MrlkCopyDataFrame";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND hall = MakeWindow();
    ASSERT_TRUE(window && hall);
    frame.line = MyLine(42, 2, 0, hall);
    // A notice for the hall window, user 11, table 6 and chair 1, so every departure check passes
    // under the hall key.
    std::vector<uint8_t> notice(16);
    PutWord(&notice[0], uint32_t(frame.line.hallWindow));
    PutWord(&notice[4], 11);
    PutWord(&notice[8], 6);
    PutWord(&notice[12], 1);
    std::string hex = HexOf(Encipher(frame.key, notice).data(), 16);
    std::vector<uint8_t> otherKey(frame.key);
    // Flips bit 7 of byte 15, the last byte the 128-bit cipher reads, so the forged block
    // deciphers to different bytes.
    otherKey[15] ^= 0x80;
    std::string forged = HexOf(Encipher(otherKey, notice).data(), 16);
    // Each command names the target window, the wparam (self, the desktop, 0 or the hall), code 6,
    // and the 16 enciphered bytes in hex.
    std::string to = "copydata " + Decimal(uintptr_t(window)) + " ";
    std::string log = E2eSession::Poster(
        {to + "self 6 " + hex, to + Decimal(uintptr_t(GetDesktopWindow())) + " 6 " + hex, to + "0 6 " + hex,
         to + Decimal(uintptr_t(hall)) + " 6 " + hex, to + Decimal(uintptr_t(hall)) + " 6 " + forged});
    std::string taken;
    for (int i = 0; i < 5; ++i) taken += "COPYDATA ok=1 result=1\n";
    EXPECT_EQ(log, taken);
    EXPECT_EQ(frame.taken, 5);
    // All five sends are taken but only four report, since the fifth carries the forged notice.
    EXPECT_EQ(frame.sink.left, 4);
    EXPECT_EQ(frame.sink.lastLeft.userId, 11);
    CopyDataFrame::self = nullptr;
    DestroyWindow(window);
    DestroyWindow(hall);
}

TEST(HallSignedUrl, TheSignTextIsUrlEncoded) {
    // Characters other than A-Z, a-z, 0-9 and -._~ become %XX with upper-case hex, byte by byte.
    // The space becomes %20, not +, and the two high bytes and CR LF give four escapes.
    EXPECT_EQ(BuildSignedUrl("http://a/b", true, 7, "a b&c=d/e+f%"),
              CString("http://a/b?uid=7&sign=a%20b%26c%3Dd%2Fe%2Bf%25"));
    EXPECT_EQ(BuildSignedUrl("http://a/b", true, 7, "AZaz09-._~"),
              CString("http://a/b?uid=7&sign=AZaz09-._~"));
    EXPECT_EQ(UrlEncode("\xD6\xD0\r\n"), CString("%D6%D0%0D%0A"));
}

TEST(HallSignedUrl, OnlyAddressesUnderTheSiteRoot) {
    // A root without a trailing slash gets one, and the scheme is compared without case. The
    // address must match the root's scheme, host, port and path as a prefix. A longer host, user
    // info before @, the root only in the query, another scheme or port, a backslash, CR LF, an
    // empty root, a non-http root and a root with no host are each refused.
    struct Case {
        const char* address;
        const char* root;
        bool under;
    } cases[] = {
        {"http://127.0.0.1/result?id=3", "http://127.0.0.1/", true},
        {"HTTP://127.0.0.1/x", "http://127.0.0.1/", true},
        {"http://127.0.0.1/x", "http://127.0.0.1", true},         // the root's '/' added
        {"http://127.0.0.1:8080/x", "http://127.0.0.1/", false},  // another port
        {"http://127.0.0.1.evil.example/x", "http://127.0.0.1", false},
        {"http://127.0.0.1@evil.example/x", "http://127.0.0.1/", false},
        {"http://evil.example/?http://127.0.0.1/", "http://127.0.0.1/", false},
        {"https://127.0.0.1/x", "http://127.0.0.1/", false},
        {"http://site/game/a", "http://site/game/", true},
        {"http://site/other/a", "http://site/game/", false},
        {"http://127.0.0.1\\x", "http://127.0.0.1", false},
        {"http://127.0.0.1/a\r\nb", "http://127.0.0.1/", false},
        {"http://127.0.0.1/", "", false},
        {"http://127.0.0.1/", "ftp://127.0.0.1/", false},
        {"http://x/", "http://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUnderSiteRoot(c.address, c.root), c.under) << c.address << " " << c.root;
}

TEST(HallExitReport, BytesForCodesTwoAndFive) {
    for (int lost : {0, 1}) {
        HallExitInfo info;
        info.frameWindow = 0x20044;
        info.userId = 12345;
        info.table = 6;
        info.chair = 2;
        info.requiredMajor = 3;
        info.lookerFlag = 1;
        info.lostInRound = lost;
        info.gameId = 77;
        info.requiredMinor = 9;
        uint8_t report[188];
        std::memset(report, 0xAA, sizeof report);
        // The buffer is filled with 0xAA first, so every byte of the 188 must be written: nine
        // little-endian words in field order, then zeros. lostInRound picks the code returned, 5
        // when set and 2 otherwise.
        ULONG_PTR code = BuildHallExitReport(info, report);
        EXPECT_EQ(code, lost ? 5u : 2u);
        uint8_t expected[188] = {};
        const uint32_t words[9] = {0x20044, 12345, 6, 2, 3, 1, uint32_t(lost), 77, 9};
        for (int i = 0; i < 9; ++i) PutWord(expected + 4 * i, words[i]);
        EXPECT_EQ(std::memcmp(report, expected, sizeof expected), 0);
    }
}

TEST(HallSignedUrl, AppendsAfterQuestionMarkOrAmpersand) {
    // A query already in the address makes the pair start with &. An empty sign still writes
    // sign=, and false returns the address unchanged.
    EXPECT_EQ(BuildSignedUrl("http://a/b", true, 7, "S1"), CString("http://a/b?uid=7&sign=S1"));
    EXPECT_EQ(BuildSignedUrl("http://a/b?x=1", true, 7, "S1"), CString("http://a/b?x=1&uid=7&sign=S1"));
    EXPECT_EQ(BuildSignedUrl("http://a/b", true, 7, ""), CString("http://a/b?uid=7&sign="));
    EXPECT_EQ(BuildSignedUrl("http://a/b", false, 7, "S1"), CString("http://a/b"));
}

namespace {

// A hall window that answers WM_HALL_GET_SIGN from its own thread through a callback.
struct SignHall {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    std::thread thread;
    // A manual-reset event. Start waits on it until the hall thread has set the window, its user
    // data and threadId.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Each request's wparam and lparam, in arrival order. The lparam is the request id handed to
    // onAsk.
    std::vector<std::pair<WPARAM, LPARAM>> asked;
    std::function<void(LPARAM)> onAsk;

    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // The user data holds the SignHall, set right after creation. A message that arrives
        // before then finds null and goes to DefWindowProcA.
        auto* self = reinterpret_cast<SignHall*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (m == WM_HALL_GET_SIGN && self) {
            self->asked.emplace_back(w, l);
            // onAsk runs on the hall thread while the request is handled, so TakeAnswer is called
            // from a different thread than Request.
            if (self->onAsk) self->onAsk(l);
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
    void Start() {
        thread = std::thread([this] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "SignHallTest";
            RegisterClassA(&wc);
            hwnd = CreateWindowExA(0, "SignHallTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(this));
            threadId = GetCurrentThreadId();
            SetEvent(ready);
            // The loop ends on WM_QUIT from the destructor, and the window is destroyed on the
            // thread that made it.
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
            DestroyWindow(hwnd);
        });
        WaitForSingleObject(ready, INFINITE);
    }
    ~SignHall() {
        // threadId is 0 if Start never ran, so no quit is posted and only the join and the handle
        // close happen.
        if (threadId) PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        if (thread.joinable()) thread.join();
        CloseHandle(ready);
    }
};

// A 272-byte answer: user id at 0, up to 256 text bytes at 8, and the request id at 268. strncpy
// leaves no terminator when the text fills all 256 bytes.
std::vector<uint8_t> SignAnswer(int32_t userId, const char* text, uint32_t id) {
    std::vector<uint8_t> a(272, 0);
    PutWord(&a[0], uint32_t(userId));
    std::strncpy(reinterpret_cast<char*>(&a[8]), text, 256);
    PutWord(&a[268], id);
    return a;
}

}  // namespace

TEST(HallSign, AnsweredRequestGivesTheText) {
    HallSignRequests requests;
    SignHall hall;
    hall.onAsk = [&](LPARAM id) {
        requests.TakeAnswer(SignAnswer(42, "SIGN-TEXT", uint32_t(id)).data(), 272);
    };
    hall.Start();
    // This handle is never used as a window. The test only checks that it reaches the hall as
    // wparam.
    HWND dialog = reinterpret_cast<HWND>(LONG_PTR(0x1234));
    EXPECT_EQ(requests.Request(hall.hwnd, dialog, 42), CString("SIGN-TEXT"));
    ASSERT_EQ(hall.asked.size(), 1u);
    EXPECT_EQ(hall.asked[0].first, WPARAM(dialog));
    // Another user's answer signals without a text.
    hall.onAsk = [&](LPARAM id) { requests.TakeAnswer(SignAnswer(43, "OTHER", uint32_t(id)).data(), 272); };
    EXPECT_EQ(requests.Request(hall.hwnd, dialog, 42), CString(""));
    // Count includes both requests, and each carries its own id.
    EXPECT_EQ(requests.Count(), 2u);
    EXPECT_NE(hall.asked[0].second, hall.asked[1].second);
}

TEST(HallSign, TimeOutAndLateAnswerWithAnOldIdIgnored) {
    HallSignRequests requests;
    // A 50 ms wait lets the unanswered request time out quickly.
    requests.SetWaitMs(50);
    SignHall hall;
    hall.Start();
    EXPECT_EQ(requests.Request(hall.hwnd, nullptr, 42), CString(""));  // nobody answers
    ASSERT_EQ(hall.asked.size(), 1u);
    uint32_t oldId = uint32_t(hall.asked[0].second);
    // The first request timed out, so an answer with its id is refused.
    EXPECT_FALSE(requests.TakeAnswer(SignAnswer(42, "LATE", oldId).data(), 272));

    // While the next request waits, the late answer to the first one is ignored.
    requests.SetWaitMs(10000);
    hall.onAsk = [&](LPARAM id) {
        EXPECT_FALSE(requests.TakeAnswer(SignAnswer(42, "LATE", oldId).data(), 272));
        // 271 bytes is one short of an answer and is refused even with the current id.
        EXPECT_FALSE(requests.TakeAnswer(SignAnswer(42, "SHORT", uint32_t(id)).data(), 271));
        EXPECT_TRUE(requests.TakeAnswer(SignAnswer(42, "NEW", uint32_t(id)).data(), 272));
    };
    EXPECT_EQ(requests.Request(hall.hwnd, nullptr, 42), CString("NEW"));
    // No hall window: empty at once, nothing posted.
    EXPECT_EQ(requests.Request(nullptr, nullptr, 42), CString(""));
    EXPECT_EQ(hall.asked.size(), 2u);
}

TEST(HallSign, TextIsBoundedToTwoHundredFiftyFiveCharacters) {
    HallSignRequests requests;
    SignHall hall;
    hall.onAsk = [&](LPARAM id) {
        auto a = SignAnswer(42, "", uint32_t(id));
        // 256 'z' bytes fill the text field with no NUL. The returned text stops at 255
        // characters.
        std::memset(&a[8], 'z', 256);  // no terminator
        requests.TakeAnswer(a.data(), a.size());
    };
    hall.Start();
    EXPECT_EQ(requests.Request(hall.hwnd, nullptr, 42), CString(std::string(255, 'z').c_str()));
}

// The deciphered sign answer goes back to the heap wiped, whether it names
// the waiting request or not; the hall's bytes are made on the stack so that
// only the client's copies are watched.
TEST(HallSign, TheDecipheredAnswerLeavesNoSignTextInTheHeap) {
    static const char kSign[] = "Zx8qHallSignText";
    const auto key = TestKey();
    auto send = [&](uint32_t id, HallSignRequests* requests) {
        uint8_t plain[kSignAnswerBytes] = {};
        PutWord(plain, 42);
        std::memcpy(plain + kSignAnswerTextOffset, kSign, sizeof kSign);
        PutWord(plain + kSignAnswerIdOffset, id);
        // The cipher buffer is one block larger than the answer, while the message declares only
        // kSignAnswerBytes.
        uint8_t cipher[kSignAnswerBytes + AesCipher::kBlockBytes];
        AesCipher aes;
        aes.SetKey(key.data(), kHallKeyBits);
        aes.EncryptEcb(plain, sizeof plain, cipher, nullptr);
        SecureZeroMemory(plain, sizeof plain);
        COPYDATASTRUCT copy{kHallCodeSignAnswer, DWORD(kSignAnswerBytes), cipher};
        return HandleHallSignAnswer(&copy, key.data(), requests);
    };
    HallSignRequests requests;
    SignHall hall;
    hall.onAsk = [&](LPARAM id) { send(uint32_t(id), &requests); };
    hall.Start();
    {
        // The watch spans the request and the WipeText of got, so Hits is read only after the
        // client's own copy is wiped.
        FreedTextWatch watch(kSign);
        EXPECT_FALSE(send(0, &requests));  // no request waits
        CString got = requests.Request(hall.hwnd, nullptr, 42);
        EXPECT_STREQ(got.GetString(), kSign);  // no copy of the text is made
        WipeText(&got);
        EXPECT_EQ(watch.Hits(), 0);
    }
}

TEST(DeploySettings, KeyFromHexText) {
    std::string hex;
    for (int i = 0; i < 128; ++i) {
        char b[3];
        // Byte i is i*5 truncated to 8 bits, written as two lower-case digits, 256 digits in all.
        std::snprintf(b, sizeof b, "%02x", (i * 5) & 0xFF);
        hex += b;
    }
    uint8_t key[128] = {};
    // Spaces and one pair of quotes around the digits are accepted.
    ASSERT_TRUE(ParseDeployKey((" \"" + hex + "\" ").c_str(), key));
    for (int i = 0; i < 128; ++i) EXPECT_EQ(key[i], uint8_t(i * 5)) << i;
    uint8_t untouched[128];
    std::memset(untouched, 0x11, sizeof untouched);
    // 254 digits are refused, and so are 254 digits followed by two non-digits. A refused text
    // leaves the output bytes as they were.
    EXPECT_FALSE(ParseDeployKey(hex.substr(2).c_str(), untouched));
    EXPECT_FALSE(ParseDeployKey((hex.substr(2) + "zz").c_str(), untouched));
    EXPECT_EQ(untouched[0], 0x11);
}

// A key is exactly 256 hex digits, not zero in all of the 16 bytes the
// cipher uses, in the text and in the INI file alike; a longer text is no
// key, also when the INI read cuts it.
TEST(DeploySettings, OnlyExactly256DigitsNotAllZerosAreAKey) {
    std::string hex;
    for (int i = 0; i < 128; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", (i * 5 + 1) & 0xFF);
        hex += b;
    }
    const std::string zeros(256, '0');
    const std::string cipherZeros(2 * kDeployKeyCipherBytes, '0');
    const std::string tail = zeros.substr(cipherZeros.size());
    // A taken text decodes to 128 bytes even when its tail or last byte is zero. One extra digit,
    // a second run of 256 digits, anything after the closing quote, or zeros across the cipher's
    // bytes each make it no key.
    struct Case {
        std::string text;
        bool taken;
        bool onlyInIni;  // the profile function's own reading matters
    } cases[] = {
        {hex, true, false},
        {"\t\"" + hex + "\" ", true, false},
        {hex.substr(0, 254) + "00", true, false},
        // One byte set where the cipher reads, first or last of the 16.
        {"01" + cipherZeros.substr(2) + tail, true, false},
        {cipherZeros.substr(2) + "01" + tail, true, false},
        // Zero where the cipher reads: whatever the tail holds, no key.
        {zeros.substr(1) + "1", false, false},
        {cipherZeros + hex.substr(cipherZeros.size()), false, false},
        {hex.substr(1), false, false},
        {hex + "0", false, false},
        {hex + "00", false, false},
        {hex + hex, false, false},
        {"\"" + hex + "\"00", false, false},
        {hex + " 00", false, false},
        {zeros, false, false},
        {"\"" + zeros + "\"", false, false},
        // Cut by the read at 319 characters: what is left would pass.
        {hex + std::string(63, ' ') + "00", false, true},
    };
    // Each case writes its text to an INI file in a fresh temporary folder and reads it back.
    const std::string folder = FreshTempFolder("mrlk-deploy-");
    const std::string ini = folder + "Mrlk.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t expected[kDeployKeyBytes];
        for (size_t i = 0; i < kDeployKeyBytes; ++i) {
            // For a taken text, the expected bytes are decoded from its first upper-case hex digit
            // on. For a refused one, the 0xEE fill must stay.
            const std::string digits =
                c.taken ? c.text.substr(c.text.find_first_of("0123456789ABCDEF") + 2 * i, 2)
                        : std::string("EE");
            expected[i] = uint8_t(std::stoul(digits, nullptr, 16));
        }
        uint8_t key[kDeployKeyBytes];
        std::memset(key, 0xEE, sizeof key);
        // The last case is checked only through the INI file. The profile read returns the first
        // 319 characters (the 256 digits and 63 spaces), which would pass on their own, yet
        // ReadDeployKey must refuse.
        if (!c.onlyInIni) {
            EXPECT_EQ(ParseDeployKey(c.text.c_str(), key), c.taken);
            EXPECT_EQ(std::memcmp(key, expected, sizeof key), 0);
        }
        std::memset(key, 0xEE, sizeof key);
        ASSERT_TRUE(
            WritePrivateProfileStringA(kDeploySection, kDeployChannelKey, c.text.c_str(), ini.c_str()));
        EXPECT_EQ(ReadDeployKey(ini.c_str(), kDeployChannelKey, key), c.taken);
        EXPECT_EQ(std::memcmp(key, expected, sizeof key), 0);
    }
    RemoveFolderTree(folder);
}

// The three keys share the rule: a table whose first 16 bytes are zero is no
// key, whichever key it is and however its tail is set.
TEST(DeploySettings, EveryKeyIsRefusedWithZerosWhereItsCipherReads) {
    const std::string folder = FreshTempFolder("mrlk-deploy-");
    const std::string ini = folder + "Mrlk.ini";
    const std::string cipherZeros(2 * kDeployKeyCipherBytes, '0');
    // The 'C' digits decode to 0xCC bytes, so the zero cipher part is refused even with a non-zero
    // tail.
    const std::string tail = std::string(256 - cipherZeros.size(), 'C');
    for (const char* name : {kDeployChannelKey, kDeployHallKey, kDeployAdvertKey}) {
        SCOPED_TRACE(name);
        uint8_t key[kDeployKeyBytes];
        std::memset(key, 0xEE, sizeof key);
        ASSERT_TRUE(
            WritePrivateProfileStringA(kDeploySection, name, (cipherZeros + tail).c_str(), ini.c_str()));
        EXPECT_FALSE(ReadDeployKey(ini.c_str(), name, key));
        // A refused read leaves the key bytes as they were.
        EXPECT_EQ(key[0], 0xEE);
        // Byte 15 set, the last the cipher reads; the tail's bytes are 0xCC.
        const std::string taken = cipherZeros.substr(0, cipherZeros.size() - 2) + "01" + tail;
        ASSERT_TRUE(WritePrivateProfileStringA(kDeploySection, name, taken.c_str(), ini.c_str()));
        ASSERT_TRUE(ReadDeployKey(ini.c_str(), name, key));
        uint8_t expected[kDeployKeyBytes];
        std::memset(expected, 0xCC, sizeof expected);
        std::memset(expected, 0, kDeployKeyCipherBytes);
        // Expected: all cipher bytes zero except the last, which is 1, then 0xCC to the end.
        expected[kDeployKeyCipherBytes - 1] = 1;
        EXPECT_EQ(std::memcmp(key, expected, sizeof key), 0);
    }
    RemoveFolderTree(folder);
}
