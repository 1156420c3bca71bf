/*
 * Tests a game profile that copies round-start bodies into a fixed-size snapshot and round-result
 * bodies, with player detail records, into its own buffers, then reads fields back through getters
 * and builds chat texts and pane sizes from them. Put32 and Get32 write and read little-endian
 * ints. RoundStartBody and RoundResultBody give most fields a distinct value, so a getter that
 * reads the wrong offset fails. GuardedBuffer bodies make any read past the given length fault,
 * and screen-size queries go to a swappable source that the fixture hooks up. The last test shows
 * that the CMJGameProfile layer on its own stores nothing.
 */
#include "game/profile/game_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/engine/fake_app_services.h"
#include "game/rules/screen_metrics.h"
#include "tests/fixtures/guarded_buffer.h"

namespace {

// Writes the low byte first; vector::at throws on an offset past the end, so a builder mistake
// fails the test instead of overrunning. Put32(body, 56, 0x103) stores 03 01 00 00.
void Put32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    body.at(offset) = static_cast<uint8_t>(v);
    body.at(offset + 1) = static_cast<uint8_t>(v >> 8);
    body.at(offset + 2) = static_cast<uint8_t>(v >> 16);
    body.at(offset + 3) = static_cast<uint8_t>(v >> 24);
}

// The top byte is widened to uint32 before its shift, so a high bit lands in the sign bit without
// signed overflow; bytes FF FF FF FF read back as -1.
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// A global outlives each test, so the tests that change it set it back to 1024x768 at their end.
ScreenSize g_screen = {1024, 768};
ScreenSize FakeScreen() { return g_screen; }

class ProfileTest : public ::testing::Test {
protected:
    // Every screen query from the profile goes to FakeScreen until the destructor removes the
    // source.
    ProfileTest() {
        profile_ = std::make_unique<CGameProfile>();
        profile_->SetPlayerCount(3);
        SetScreenSizeSource(&FakeScreen);
    }
    ~ProfileTest() override { SetScreenSizeSource(nullptr); }

    // Gives the seat names and the smallScreen flag that the chat texts and pane sizes read.
    FakeAppServices app_;
    std::unique_ptr<CGameProfile> profile_;
};

// ---- round start ----

// A 928-byte 211040 body: the header fields, the three values, the tile list,
// the shown tiles and their counts, each written at its body offset.
std::vector<uint8_t> RoundStartBody() {
    std::vector<uint8_t> body(928, 0);
    // Bytes 0 to 31 get a pattern that no getter is expected to return.
    for (size_t i = 0; i < 32; ++i) body[i] = static_cast<uint8_t>(0xA0 + i);  // not read
    Put32(body, 32, 7);                                                        // round number
    Put32(body, 36, 500);                                                      // base silver
    Put32(body, 40, 20);                                                       // base points
    Put32(body, 44, 2);                                                        // dealer
    // Values such as 48048 repeat their own offset, so a getter that reads the wrong header int
    // returns a number that points to the offset it used.
    Put32(body, 48, 48048);
    Put32(body, 52, 1);      // current chair
    Put32(body, 56, 0x103);  // running, 摊风 phase, discard phase
    Put32(body, 60, 0x8);    // first-turn options
    Put32(body, 72, 15);     // discard seconds
    Put32(body, 76, 76076);
    Put32(body, 84, 1);  // silver game
    Put32(body, 88, 88088);
    Put32(body, 92, 3);  // dice
    Put32(body, 96, 5);
    Put32(body, 100, 1);
    Put32(body, 104, 6);
    Put32(body, 108, 1);  // quick pass
    Put32(body, 112, 112112);
    Put32(body, 116, 2);   // hand face mode
    Put32(body, 120, 1);   // keep joker place
    Put32(body, 124, 1);   // keep substitute face
    Put32(body, 128, 40);  // wall head
    Put32(body, 132, 132132);
    Put32(body, 136, 13);  // joker 1
    Put32(body, 140, -1);  // joker 2
    Put32(body, 144, 144144);
    Put32(body, 148, 4);   // tail taken
    Put32(body, 152, 61);  // draw position
    Put32(body, 156, 8);   // claim seconds
    Put32(body, 160, 160160);
    Put32(body, 192, 0x7777);  // last header int, not read by a getter
    Put32(body, 196, 17);      // state values
    Put32(body, 200, 16);
    Put32(body, 204, 16);
    // State value 0 is 17, matching the 17 tiles 100 to 116; the other 15 places hold the -1 end
    // mark.
    for (int i = 0; i < 32; ++i) Put32(body, 208 + 4 * i, i < 17 ? 100 + i : -1);
    // There are 144 shown tiles (1000 to 1143) at 336 to 911, then one count per chair, 30 to 33,
    // at 912 to 927.
    for (int i = 0; i < 144; ++i) Put32(body, 336 + 4 * i, 1000 + i);  // shown tiles
    for (int c = 0; c < 4; ++c) Put32(body, 912 + 4 * c, 30 + c);      // shown counts
    return body;
}

TEST_F(ProfileTest, RoundStartFieldsLandAtTheirGetters) {
    const std::vector<uint8_t> body = RoundStartBody();
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));
    const CMJGameProfile& p = *profile_;
    EXPECT_EQ(7, p.GetRoundNumber());
    EXPECT_EQ(500, p.GetBaseSilver());
    EXPECT_EQ(20, p.GetBaseScore());
    EXPECT_EQ(2, p.GetDealerChair());
    EXPECT_EQ(48048, p.GetHeaderInt48());
    EXPECT_EQ(1, p.GetCurrentChair());
    EXPECT_EQ(0x103, p.GetStateFlags());
    EXPECT_EQ(1, p.IsRoundRunning());
    EXPECT_EQ(1, p.IsDiscardPhase());
    EXPECT_EQ(0x8, p.GetFirstTurnOptions());
    EXPECT_EQ(15, p.GetDiscardSeconds());
    EXPECT_EQ(76076, p.GetHeaderInt76());
    EXPECT_EQ(1, p.IsSilverGame());
    EXPECT_EQ(88088, p.GetHeaderInt88());
    int dice[4] = {};
    p.GetDice(dice);
    EXPECT_EQ(3, dice[0]);
    EXPECT_EQ(5, dice[1]);
    EXPECT_EQ(1, dice[2]);
    EXPECT_EQ(6, dice[3]);
    EXPECT_EQ(1, p.GetQuickPass());
    EXPECT_EQ(112112, p.GetHeaderInt112());
    EXPECT_EQ(2, p.GetHandFaceMode());
    EXPECT_EQ(1, p.KeepJokerPlace());
    EXPECT_EQ(1, p.KeepSubstituteFace());
    EXPECT_EQ(40, p.GetWallHead());
    EXPECT_EQ(132132, p.GetHeaderInt132());
    EXPECT_EQ(13, p.GetJokerTile1());
    EXPECT_EQ(-1, p.GetJokerTile2());
    EXPECT_EQ(144144, p.GetHeaderInt144());
    EXPECT_EQ(1, p.HasHeaderInt144());
    EXPECT_EQ(4, p.GetWallTailTaken());
    EXPECT_EQ(61, p.GetWallDrawPos());
    EXPECT_EQ(8, p.GetClaimSeconds());
    EXPECT_EQ(160160, p.GetHeaderInt160());
    EXPECT_EQ(17, p.GetStateValue(0));
    EXPECT_EQ(16, p.GetStateValue(1));
    EXPECT_EQ(16, p.GetStateValue(2));
    EXPECT_EQ(0, p.GetStateValue(3));
    // Indexes 3 and -1 both fall outside the three state values and read as 0.
    EXPECT_EQ(0, p.GetStateValue(-1));
    int tiles[32];
    // The count stops at the first -1, so it is 17 here; the next test shows that without a -1 it
    // is 32.
    EXPECT_EQ(17, p.GetStateTiles(tiles));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(i < 17 ? 100 + i : -1, tiles[i]);
}

TEST_F(ProfileTest, RoundStartScattersIntoAZeroedSnapshot) {
    uint8_t* snapshot = profile_->GetRoundStart();
    ASSERT_NE(nullptr, snapshot);
    // Filling the snapshot with 0xEE shows that every byte the body does not cover is zeroed, not
    // left over from an earlier state.
    std::memset(snapshot, 0xEE, kGameSnapshotSize);  // an earlier game state
    const std::vector<uint8_t> body = RoundStartBody();
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));

    // The expected snapshot, piece by piece from the body's layout.
    std::vector<uint8_t> want(7180, 0);
    // Body 0 to 195 goes to snapshot 0; 196 to 207 goes to 4852; 208 to 335 goes to 4864; the
    // shown tiles go to 4228 and their counts to 4804, inside a 7180-byte snapshot.
    std::memcpy(&want[0], &body[0], 196);
    std::memcpy(&want[4852], &body[196], 12);
    std::memcpy(&want[4864], &body[208], 128);
    std::memcpy(&want[4228], &body[336], 576);
    std::memcpy(&want[4804], &body[912], 16);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(want[i], snapshot[i]) << "offset " << i;

    // The round-state block starts 196 bytes in; shown tiles of chair 1 at 4228 + 144.
    const uint8_t* state = profile_->GetRoundState();
    EXPECT_EQ(snapshot + 196, state);
    // Shown tiles take 36 ints (144 bytes) per chair, so chair 1 starts with body tile 36, which
    // is 1036; subtracting 196 turns snapshot offsets into round-state offsets.
    EXPECT_EQ(1000 + 36, Get32(state + (4228 + 144 - 196)));
    EXPECT_EQ(31, Get32(state + (4804 + 4 - 196)));
}

TEST_F(ProfileTest, ShortRoundStartIsRefusedWithoutReadingPastItsEnd) {
    const std::vector<uint8_t> first = RoundStartBody();
    ASSERT_TRUE(profile_->SetRoundStart(first.data(), first.size()));
    std::vector<uint8_t> other(928, 0x11);
    // Every length below the full 928 bytes is refused, and the guarded buffer faults if any byte
    // past `length` is read.
    for (size_t length : {size_t(0), size_t(4), size_t(196), size_t(927)}) {
        GuardedBuffer guarded(other.data(), length);
        EXPECT_FALSE(profile_->SetRoundStart(guarded.data(), length)) << length;
    }
    EXPECT_FALSE(profile_->SetRoundStart(nullptr, 928));
    // A refused body leaves the stored round start as it was, still round 7.
    EXPECT_EQ(7, profile_->GetRoundNumber());  // the earlier round start stays
    // A whole body that ends at the guard page is read in full.
    GuardedBuffer exact(first.data(), first.size());
    EXPECT_TRUE(profile_->SetRoundStart(exact.data(), exact.size()));
}

TEST_F(ProfileTest, StateTilesWithoutEndMarkGiveThirtyTwo) {
    std::vector<uint8_t> body = RoundStartBody();
    // Tiles 0 to 31 hold no -1, so the count reaches the 32-tile cap.
    for (int i = 0; i < 32; ++i) Put32(body, 208 + 4 * i, i);
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));
    int tiles[32];
    EXPECT_EQ(32, profile_->GetStateTiles(tiles));
    EXPECT_EQ(31, tiles[31]);
}

TEST_F(ProfileTest, StateWordWrites) {
    // Flags are written to snapshot offset 56; bit 0x1 alone means a running round outside the
    // discard phase, which 0x103 above showed is bit 0x100.
    profile_->SetStateFlags(0x1);
    EXPECT_EQ(1, profile_->IsRoundRunning());
    EXPECT_EQ(0, profile_->IsDiscardPhase());
    EXPECT_EQ(1, Get32(profile_->GetRoundStart() + 56));
    profile_->SetStateFlags(0);
    EXPECT_EQ(0, profile_->GetStateFlags());
}

TEST_F(ProfileTest, ConstructedEmpty) {
    EXPECT_EQ(0, profile_->GetRoundNumber());
    EXPECT_EQ(0, profile_->GetWinnerChair());
    EXPECT_EQ(1, profile_->HasHeaderInt144());  // 0 is not -1
    for (size_t i = 0; i < kGameSnapshotSize; ++i) ASSERT_EQ(0, profile_->GetRoundStart()[i]);
    for (size_t i = 0; i < kRoundResultSize; ++i) ASSERT_EQ(0, profile_->GetRoundResult()[i]);
    // 704 bytes is room for four 176-byte detail records.
    for (size_t i = 0; i < 704; ++i) ASSERT_EQ(0, profile_->GetPlayerDetails()[i]);
}

// ---- round result ----

// A 211080 body: 1520 bytes of result, then `records` player details, with n
// at offset 724.
std::vector<uint8_t> RoundResultBody(int n, int records) {
    // Layout: result flags at 0, chair scores at 288, win flags at 660 to 672, discarder 676,
    // winner 680, winning tile 684, record count 724, 128-byte hands from 844, a text from 1228,
    // and records from 1520.
    std::vector<uint8_t> body(1520 + 176 * static_cast<size_t>(records), 0);
    // Bit 0x2000000 is the one IsWinningTileApart reads.
    Put32(body, 0, 0x2000000);  // winning tile shown apart
    for (int c = 0; c < 8; ++c) Put32(body, 288 + 4 * c, c == 1 ? 30 : -10);
    Put32(body, 660, 0);  // win flags
    Put32(body, 664, 1);
    Put32(body, 668, 0);
    Put32(body, 672, 0);
    Put32(body, 676, 2);   // discarder
    Put32(body, 680, 1);   // winner
    Put32(body, 684, 77);  // winning tile
    Put32(body, 724, n);
    for (int c = 0; c < 3; ++c)  // result hands, 128 bytes per chair
        for (int i = 0; i < 32; ++i) Put32(body, 844 + 128 * c + 4 * i, i < 14 + c ? 10 * c + i : -1);
    const char names[] = "底分|自摸|杠";
    std::memcpy(&body[1228], names, sizeof(names));
    for (int r = 0; r < records; ++r)
        for (int k = 0; k < 7; ++k) Put32(body, 1520 + 176 * r + 12 + 4 * k, 100 * r + k);
    return body;
}

TEST_F(ProfileTest, RoundResultFieldsLandAtTheirGetters) {
    const std::vector<uint8_t> body = RoundResultBody(3, 3);
    // The return value is the record count n, here 3.
    EXPECT_EQ(3, profile_->SetRoundResult(body.data(), body.size()));
    EXPECT_EQ(0, profile_->IsDrawnGame());
    EXPECT_EQ(1, profile_->IsWinningTileApart());
    EXPECT_EQ(0, profile_->IsResultBit24());
    EXPECT_EQ(0, profile_->IsResultBit26());
    EXPECT_EQ(1, profile_->GetWinnerChair());
    for (int c = 0; c < 3; ++c) {
        int hand[32];
        EXPECT_EQ(14 + c, profile_->GetResultHand(c, hand)) << c;
        for (int i = 0; i < 32; ++i) EXPECT_EQ(i < 14 + c ? 10 * c + i : -1, hand[i]);
    }
    const uint8_t* result = profile_->GetRoundResult();
    EXPECT_EQ(0, std::memcmp(result, body.data(), 1520));
    EXPECT_STREQ("底分|自摸|杠", reinterpret_cast<const char*>(result + 1228));
    const uint8_t* details = profile_->GetPlayerDetails();
    EXPECT_EQ(0, std::memcmp(details, &body[1520], 3 * 176));
    EXPECT_EQ(205, Get32(details + 176 * 2 + 12 + 4 * 5));
    // Record places beyond those sent stay zero.
    for (size_t i = 3 * 176; i < 704; ++i) ASSERT_EQ(0, details[i]);
}

TEST_F(ProfileTest, ResultHandOfABadChairIsEmpty) {
    const std::vector<uint8_t> body = RoundResultBody(3, 3);
    ASSERT_EQ(3, profile_->SetRoundResult(body.data(), body.size()));
    for (int chair : {-1, 3, 4, 100}) {
        int hand[32];
        // Prefilling with 5 shows that a chair outside 0 to 2 overwrites all 32 places with -1 and
        // returns 0.
        for (int& t : hand) t = 5;
        EXPECT_EQ(0, profile_->GetResultHand(chair, hand)) << chair;
        for (int t : hand) EXPECT_EQ(-1, t);
    }
}

TEST_F(ProfileTest, ResultResultBitsAndDrawnFlag) {
    std::vector<uint8_t> body = RoundResultBody(0, 0);
    // 0x2 marks a drawn game, and 0x1000000 and 0x4000000 are bits 24 and 26.
    Put32(body, 0, 0x2 | 0x1000000 | 0x4000000);
    ASSERT_EQ(0, profile_->SetRoundResult(body.data(), body.size()));
    EXPECT_EQ(1, profile_->IsDrawnGame());
    EXPECT_EQ(0, profile_->IsWinningTileApart());
    EXPECT_EQ(1, profile_->IsResultBit24());
    EXPECT_EQ(1, profile_->IsResultBit26());
}

TEST_F(ProfileTest, ResultRecordCountsAreClamped) {
    struct Case {
        int n, records;
        int returned;
        int stored;
    };
    // A negative n returns 0, at most four records are stored, and {5, 4} is accepted because only
    // four are stored and four are present.
    const Case cases[] = {
        {5, 5, 5, 4},  // records after the fourth are not stored
        {5, 4, 5, 4}, {4, 4, 4, 4}, {0, 0, 0, 0}, {-3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> body = RoundResultBody(c.n, c.records);
        GuardedBuffer guarded(body.data(), body.size());
        EXPECT_EQ(c.returned, profile_->SetRoundResult(guarded.data(), guarded.size())) << c.n;
        const uint8_t* details = profile_->GetPlayerDetails();
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(r < c.stored ? 100 * r + 6 : 0, Get32(details + 176 * r + 12 + 24)) << c.n << " " << r;
    }
}

TEST_F(ProfileTest, ShortResultIsRefusedWithoutReadingPastItsEnd) {
    const std::vector<uint8_t> first = RoundResultBody(2, 2);
    ASSERT_EQ(2, profile_->SetRoundResult(first.data(), first.size()));
    struct Case {
        int n, records;
        size_t cut;  // bytes taken off the end
    };
    // The body must hold 1520 bytes plus 176 for each stored record; for {9, 3}, n is capped at 4,
    // which needs 2224 bytes, but only 2048 are there.
    const Case cases[] = {
        {0, 0, 1},     // 1519 bytes
        {0, 0, 1520},  // nothing
        {2, 1, 0},     // n says two records, one is there
        {3, 3, 1},     // the last record is one byte short
        {9, 3, 0},     // four would be stored, three are there
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body = RoundResultBody(c.n, c.records);
        // Each refused body names winner 2, so any body that was wrongly stored would change
        // GetWinnerChair.
        Put32(body, 680, 2);
        body.resize(body.size() - c.cut);
        GuardedBuffer guarded(body.data(), body.size());
        EXPECT_EQ(-1, profile_->SetRoundResult(guarded.data(), guarded.size())) << c.n << " " << c.cut;
    }
    EXPECT_EQ(-1, profile_->SetRoundResult(nullptr, 2000));
    // Winner 1 and record 1's first field of 100 show that the first body is still the stored one.
    EXPECT_EQ(1, profile_->GetWinnerChair());  // the stored result is the first one
    EXPECT_EQ(100, Get32(profile_->GetPlayerDetails() + 176 + 12));
}

// ---- texts ----

TEST_F(ProfileTest, Words) {
    EXPECT_EQ("番", profile_->GetFanUnit());
    EXPECT_EQ("杠", profile_->GetKongWord());
    EXPECT_EQ("", profile_->GetWelcomeChatText());
}

TEST_F(ProfileTest, RoundStartChatTextInSilverAndInPoints) {
    app_.SetSeatName(2, "张三");
    std::vector<uint8_t> body = RoundStartBody();  // round 7, dealer 2, silver 500, points 20
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));
    EXPECT_EQ("【第7局】庄：<c=255>张三 <>\r\n         番：<c=255>500<> 两\r\n",
              profile_->GetRoundStartChatText());
    // Offset 84 chooses the unit: 1 shows base silver (500) with 两, 0 shows base points (20) with
    // 分.
    Put32(body, 84, 0);
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));
    EXPECT_EQ("【第7局】庄：<c=255>张三 <>\r\n         番：<c=255>20<> 分\r\n",
              profile_->GetRoundStartChatText());
    // The name is read for the dealer chair at offset 44; chair 99 has no seat and gives an empty
    // name.
    Put32(body, 44, 99);  // a dealer chair without a seat has no name
    ASSERT_TRUE(profile_->SetRoundStart(body.data(), body.size()));
    EXPECT_EQ("【第7局】庄：<c=255> <>\r\n         番：<c=255>20<> 分\r\n",
              profile_->GetRoundStartChatText());
}

TEST_F(ProfileTest, ResultLines) {
    app_.SetSeatName(0, "Alice");
    app_.SetSeatName(1, "Bob");
    app_.SetSeatName(2, "Carol");
    std::vector<uint8_t> start = RoundStartBody();
    Put32(start, 32, 4);
    ASSERT_TRUE(profile_->SetRoundStart(start.data(), start.size()));

    struct Case {
        int flags;
        int win[4];
        const char* line;
    };
    // Flag 0x2 gives the drawn line whatever the win flags say; otherwise each chair whose win
    // flag is above 0 is listed in chair order, comma-joined, and -1 or 0 lists nobody.
    const Case cases[] = {
        {0x2, {0, 1, 0, 0}, "【第4局】流局。<>\r\n"},
        {0, {0, 0, 0, 0}, "【第4局】胡：<c=255> <>\r\n"},
        {0, {0, 1, 0, 0}, "【第4局】胡：<c=255>Bob <>\r\n"},
        {0, {2, 0, 1, 0}, "【第4局】胡：<c=255>Alice,Carol <>\r\n"},
        {0, {-1, 0, 0, 0}, "【第4局】胡：<c=255> <>\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body = RoundResultBody(0, 0);
        Put32(body, 0, c.flags);
        for (int chair = 0; chair < 4; ++chair) Put32(body, 660 + 4 * chair, c.win[chair]);
        ASSERT_EQ(0, profile_->SetRoundResult(body.data(), body.size()));
        EXPECT_EQ(c.line, profile_->GetResultLine());
    }
}

// ---- pane sizes ----

TEST_F(ProfileTest, TableViewWidthHint) {
    struct Case {
        int width, small, hint;
    };
    // At 800 wide the small-screen flag changes the hint (622 to 711), but at 1024 it does not.
    const Case cases[] = {{1280, 0, 995}, {1024, 0, 910},  {800, 1, 711},
                          {1024, 1, 910}, {1440, 0, 1120}, {800, 0, 622}};
    for (const Case& c : cases) {
        g_screen = ScreenSize{c.width, 768};
        app_.smallScreen = c.small;
        EXPECT_EQ(c.hint, profile_->GetTableViewWidthHint()) << c.width << " small " << c.small;
    }
    // Restores the shared screen size for the tests that follow.
    g_screen = ScreenSize{1024, 768};
}

TEST_F(ProfileTest, PaneHeights) {
    struct Case {
        int small, mode, players;
        int operate, playerView, playerRows;
    };
    // Only the small screen in mode 2 doubles the operate height to 72. The player view is 32 per
    // player plus 72, or 16 plus 56 on a small screen; the rows are 24 per player plus 68, or 16
    // plus 68.
    const Case cases[] = {
        {0, 1, 3, 36, 3 * 32 + 72, 3 * 24 + 68}, {0, 2, 3, 36, 3 * 32 + 72, 3 * 24 + 68},
        {1, 1, 3, 36, 3 * 16 + 56, 3 * 16 + 68}, {1, 2, 3, 72, 3 * 16 + 56, 3 * 16 + 68},
        {1, 2, 4, 72, 4 * 16 + 56, 4 * 16 + 68},
    };
    for (const Case& c : cases) {
        app_.smallScreen = c.small;
        profile_->SetMode(c.mode);
        profile_->SetPlayerCount(c.players);
        EXPECT_EQ(c.operate, profile_->GetOperateViewHeight());
        EXPECT_EQ(c.playerView, profile_->GetPlayerViewHeight());
        EXPECT_EQ(c.playerRows, profile_->GetPlayerRowsHeight());
    }
    EXPECT_EQ(250, profile_->GetNamePlateWidth());
    EXPECT_EQ(24, profile_->GetBigTileGap());
    g_screen = ScreenSize{1024, 768};
    // 768 / 6 = 128.
    EXPECT_EQ(128, profile_->GetScreenHeightSixth());
}

TEST(MahjongProfileLayer, StoresNothing) {
    // The base layer alone refuses a round start, has no buffers, reads every field as 0, ignores
    // flag writes and gives an empty result line.
    CMJGameProfile base;
    std::vector<uint8_t> body(928, 1);
    EXPECT_FALSE(base.SetRoundStart(body.data(), body.size()));
    EXPECT_EQ(nullptr, base.GetRoundStart());
    EXPECT_EQ(nullptr, base.GetRoundResult());
    EXPECT_EQ(0, base.GetRoundNumber());
    EXPECT_EQ(0, base.GetStateValue(0));
    base.SetStateFlags(5);  // nowhere to write
    EXPECT_EQ(0, base.GetStateFlags());
    EXPECT_EQ("", base.GetResultLine());
}

}  // namespace
