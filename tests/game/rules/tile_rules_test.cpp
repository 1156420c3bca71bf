/*
 * Checks the tile rules from ids up: an id's suit, rank and key (suit × 10 + rank, -10 for a bad
 * id), the key class tests, counting tiles into a per-key array, and the claim checks for 碰, 杠, 吃
 * and concealed 杠 under their joker, substitute and honour-run flags. Id helpers follow the
 * physical layout so tables read as tiles, and one parameterised driver runs the table of hands.
 * Count-level functions get hand-made count arrays, often set between guard areas so any read or
 * write past the keys shows.
 */
#include "game/rules/tile_rules.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Ids from the physical layout: per suit four copies of nine ranks, rank
// fastest; honours four copies of seven; flowers one each after 135.
TileId Suited(int suit, int rank, int copy = 0) { return suit * 36 + copy * 9 + rank - 1; }
// Wan(5, 2) = 2 × 9 + 5 - 1 = 22, key 5 like every 五万 copy.
TileId Wan(int rank, int copy = 0) { return Suited(0, rank, copy); }
// Tiao(3) = 36 + 2 = 38, key 13.
TileId Tiao(int rank, int copy = 0) { return Suited(1, rank, copy); }
// Honour(kZhong, 3) = 108 + 21 + 4 = 133, the last 中.
TileId Honour(int index, int copy = 0) { return 108 + copy * 7 + index - 1; }  // 1 东 .. 7 白
TileId Flower(int index) { return 135 + index; }

// Honour indexes, giving keys 30 + index: 东 31, 中 35, 白 37.
const TileId kDong = 1, kNan = 2, kXi = 3, kZhong = 5, kFa = 6, kBai = 7;

struct FaceCase {
    TileId id;
    int suit;
    int rank;
    TileKey key;
};

class FaceTable : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceTable, SuitRankAndKey) {
    const FaceCase& c = GetParam();
    EXPECT_EQ(c.suit, TileSuit(c.id, 0)) << c.id;
    EXPECT_EQ(c.rank, TileRank(c.id, 0)) << c.id;
    EXPECT_EQ(c.key, GetTileKey(c.id, 0)) << c.id;
}

// Rows pin the range ends: ids 0..35 give keys 1..9, 36..71 keys 11..19, 72..107 keys 21..29,
// 108..135 keys 31..37 and 136..151 keys 41..56. Any other id gives suit -1, rank 0, key -10.
INSTANTIATE_TEST_SUITE_P(
    RangeBoundaries, FaceTable,
    ::testing::Values(FaceCase{0, 0, 1, 1}, FaceCase{8, 0, 9, 9}, FaceCase{9, 0, 1, 1}, FaceCase{35, 0, 9, 9},
                      FaceCase{36, 1, 1, 11}, FaceCase{71, 1, 9, 19}, FaceCase{72, 2, 1, 21},
                      FaceCase{107, 2, 9, 29}, FaceCase{108, 3, 1, 31}, FaceCase{114, 3, 7, 37},
                      FaceCase{115, 3, 1, 31}, FaceCase{135, 3, 7, 37}, FaceCase{136, 4, 1, 41},
                      FaceCase{143, 4, 8, 48}, FaceCase{151, 4, 16, 56}, FaceCase{152, -1, 0, -10},
                      FaceCase{-1, -1, 0, -10}, FaceCase{-2, -1, 0, -10}, FaceCase{200, -1, 0, -10}));

TEST(TileKeys, MakeTileKeyAndSameTile) {
    // A suit of -1 or a rank of 0 gives key 0, not a combined value.
    EXPECT_EQ(25, MakeTileKey(2, 5));
    EXPECT_EQ(0, MakeTileKey(-1, 5));
    EXPECT_EQ(0, MakeTileKey(1, 0));
    // SameTile compares keys: copies of 五万 match, 九万 (9) and 一条 (11) do not.
    EXPECT_EQ(1, SameTile(Wan(5, 0), Wan(5, 3), 0));
    EXPECT_EQ(0, SameTile(Wan(9), Tiao(1), 0));
}

TEST(TileKeys, KeyClassTests) {
    struct Row {
        TileKey key;
        int flower, wind, dragon, honour, is258;
    };
    // Wind keys 31..34 and dragon keys 35..37 answer with the key itself, not 1. Ranks 2, 5 and 8
    // of each suit are 258 keys. Keys 30 and 38 fall in no class, and flower keys only in the
    // flower class.
    const Row rows[] = {
        {-10, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},   {1, 0, 0, 0, 0, 0},   {2, 0, 0, 0, 0, 1},
        {5, 0, 0, 0, 0, 1},   {8, 0, 0, 0, 0, 1},   {9, 0, 0, 0, 0, 0},   {12, 0, 0, 0, 0, 1},
        {15, 0, 0, 0, 0, 1},  {18, 0, 0, 0, 0, 1},  {22, 0, 0, 0, 0, 1},  {25, 0, 0, 0, 0, 1},
        {28, 0, 0, 0, 0, 1},  {29, 0, 0, 0, 0, 0},  {30, 0, 0, 0, 0, 0},  {31, 0, 31, 0, 1, 0},
        {34, 0, 34, 0, 1, 0}, {35, 0, 0, 35, 1, 0}, {37, 0, 0, 37, 1, 0}, {38, 0, 0, 0, 0, 0},
        {32, 0, 32, 0, 1, 0}, {41, 1, 0, 0, 0, 0},  {56, 1, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.flower, IsFlowerKey(r.key)) << r.key;
        EXPECT_EQ(r.wind, IsWindKey(r.key)) << r.key;
        EXPECT_EQ(r.dragon, IsDragonKey(r.key)) << r.key;
        EXPECT_EQ(r.honour, IsHonourKey(r.key, -1, -1, 0)) << r.key;
        EXPECT_EQ(r.is258, Is258Key(r.key)) << r.key;
    }
    // IsFlowerTileByKey takes a tile id: Flower(1) is id 136, key 41.
    EXPECT_EQ(1, IsFlowerTileByKey(Flower(1), -1, -1, 0));
    EXPECT_EQ(0, IsFlowerTileByKey(Tiao(1), -1, -1, 0));
}

TEST(TileCounts, SkipsEmptyFaceDownAndBadIds) {
    // The count array sits between guard areas; keys outside 0..63 would land there.
    int area[16 + kTileKeyCount + 16];
    for (int& v : area) v = 0x5a5a;
    int* counts = area + 16;
    for (int k = 0; k < kTileKeyCount; ++k) counts[k] = 0;
    // Face-down, no-tile and ids 152, -7 and 9999 are skipped untouched, leaving 3 counted:
    // counts[5] = 2 and counts[11] = 1.
    const TileId list[] = {kFaceDownTile, kNoTile, Wan(5), 152, -7, Tiao(1), Wan(5, 2), 9999};
    EXPECT_EQ(3, CountTileKeys(list, 8, counts, 0));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(0x5a5a, area[i]);
        EXPECT_EQ(0x5a5a, area[16 + kTileKeyCount + i]);
    }
    for (int k = 0; k < kTileKeyCount; ++k) {
        EXPECT_EQ(k == 5 ? 2 : k == 11 ? 1 : 0, counts[k]) << k;
    }
}

// ---- hand checks as a table of hands -> results ----

typedef int (*HandCheck)(const TileId*, int, TileId, TileId, TileId, RuleFlags, TileId*);

// One hand-table row: check gets the hand padded to 32 by -1, the claimed tile, jokers j1 and j2
// and flags, and must return result.
struct HandCase {
    const char* name;
    HandCheck check;
    std::vector<TileId> hand;
    TileId tile;
    TileId j1, j2;
    // As the rows show: 0x1 jokers, 0x4 白板 substitute, 0x8 plain jokers, 0x20 honour runs, 0x100
    // no 吃.
    RuleFlags flags;
    // 1 for 碰, 2 for either 杠, 4 for 吃, 0 when no claim fits.
    int result;
    std::vector<TileId> out;  // leading entries; the rest must be -1
};

// Out lists hand tiles in hand order, so three 五万 yield the first two, and 吃 lists each run as a
// pair: 1-2, 2-4 and 4-5 around 三条. Keys 9 and 11 never join across suits. Concealed 杠 takes the
// lowest key held four times, skips a joker key under 0x1 unless 0x8 is set, and never counts the
// claimed tile. Honours run only under 0x20, winds and dragons apart, while flowers run by key
// without it. Face-down or missing tiles never match.
std::vector<HandCase> HandCases() {
    return {
        {"PengTwoFive",
         CheckPeng,
         {Tiao(3), Wan(5, 0), Tiao(7), Wan(5, 1)},
         Wan(5, 2),
         -1,
         -1,
         0,
         1,
         {Wan(5, 0), Wan(5, 1)}},
        {"PengThreeFiveTakesTwo",
         CheckPeng,
         {Wan(5, 0), Wan(5, 1), Wan(5, 3)},
         Wan(5, 2),
         -1,
         -1,
         0,
         1,
         {Wan(5, 0), Wan(5, 1)}},
        {"PengOneFive", CheckPeng, {Wan(5, 0), Wan(6)}, Wan(5, 2), -1, -1, 0, 0, {}},
        {"PengFaceDown",
         CheckPeng,
         {kFaceDownTile, kFaceDownTile, kFaceDownTile},
         kFaceDownTile,
         -1,
         -1,
         0,
         0,
         {}},
        {"PengNoTile", CheckPeng, {Wan(1)}, kNoTile, -1, -1, 0, 0, {}},
        {"GangThree",
         CheckGang,
         {Honour(kZhong, 0), Wan(2), Honour(kZhong, 1), Honour(kZhong, 2)},
         Honour(kZhong, 3),
         -1,
         -1,
         0,
         2,
         {Honour(kZhong, 0), Honour(kZhong, 1), Honour(kZhong, 2)}},
        {"GangTwo", CheckGang, {Honour(kZhong, 0), Honour(kZhong, 1)}, Honour(kZhong, 3), -1, -1, 0, 0, {}},
        {"ChiPairsOfThreeTiao",
         CheckChi,
         {Tiao(1), Tiao(2), Tiao(4), Tiao(5)},
         Tiao(3),
         -1,
         -1,
         0,
         4,
         {Tiao(1), Tiao(2), Tiao(2), Tiao(4), Tiao(4), Tiao(5)}},
        {"ChiEdgeOne", CheckChi, {Wan(2), Wan(3), Wan(4)}, Wan(1), -1, -1, 0, 4, {Wan(2), Wan(3)}},
        {"ChiNineWanNeverUsesOneTiao", CheckChi, {Wan(8), Tiao(1), Tiao(2)}, Wan(9), -1, -1, 0, 0, {}},
        {"ChiOneTiaoNeverUsesEightNineWan", CheckChi, {Wan(8), Wan(9)}, Tiao(1), -1, -1, 0, 0, {}},
        {"ChiNineWanWithSevenEight",
         CheckChi,
         {Tiao(1), Wan(7), Wan(8)},
         Wan(9),
         -1,
         -1,
         0,
         4,
         {Wan(7), Wan(8)}},
        {"ChiWindsWithoutHonourBit", CheckChi, {Honour(kNan), Honour(kXi)}, Honour(kDong), -1, -1, 0, 0, {}},
        {"ChiWindsWithHonourBit",
         CheckChi,
         {Honour(kNan), Honour(kXi)},
         Honour(kDong),
         -1,
         -1,
         0x20,
         4,
         {Honour(kNan), Honour(kXi)}},
        {"ChiOneOtherWindIsNoRun",
         CheckChi,
         {Honour(kNan), Honour(kNan, 1)},
         Honour(kDong),
         -1,
         -1,
         0x20,
         0,
         {}},
        {"ChiDragons",
         CheckChi,
         {Honour(kFa), Honour(kBai)},
         Honour(kZhong),
         -1,
         -1,
         0x20,
         4,
         {Honour(kFa), Honour(kBai)}},
        {"ChiWindAndDragonsDoNotMix",
         CheckChi,
         {Honour(kZhong), Honour(kFa)},
         Honour(kDong),
         -1,
         -1,
         0x20,
         0,
         {}},
        {"ChiFlowersRunByTheirKeys",
         CheckChi,
         {Flower(1), Flower(2)},
         Flower(3),
         -1,
         -1,
         0,
         4,
         {Flower(1), Flower(2)}},
        {"ChiFaceDownClaimMakesNoRun", CheckChi, {Wan(1), Wan(2)}, kFaceDownTile, -1, -1, 0, 0, {}},
        {"ChiNoTileClaimMakesNoRun", CheckChi, {Wan(1), Wan(2)}, kNoTile, -1, -1, 0, 0, {}},
        {"ChiFaceDownInHand", CheckChi, {kFaceDownTile, Wan(2), kFaceDownTile}, Wan(3), -1, -1, 0, 0, {}},
        {"ChiForbidden", CheckChi, {Wan(1), Wan(2)}, Wan(3), -1, -1, 0x100, 0, {}},
        {"ConcealedKongLowestKey",
         CheckConcealedKong,
         {Tiao(4, 0), Tiao(4, 1), Tiao(4, 2), Tiao(4, 3), Wan(2, 0), Wan(2, 1), Wan(2, 2), Wan(2, 3)},
         kNoTile,
         -1,
         -1,
         0,
         2,
         {Wan(2, 0), Wan(2, 1), Wan(2, 2), Wan(2, 3)}},
        {"ConcealedKongNeedsFourInHand",
         CheckConcealedKong,
         {Wan(2, 0), Wan(2, 1), Wan(2, 2)},
         Wan(2, 3),
         -1,
         -1,
         0,
         0,
         {}},
        {"ConcealedKongSkipsJokerKey",
         CheckConcealedKong,
         {Tiao(4, 0), Tiao(4, 1), Tiao(4, 2), Tiao(4, 3), Wan(2, 0), Wan(2, 1), Wan(2, 2), Wan(2, 3)},
         kNoTile,
         Wan(2, 0),
         -1,
         0x1,
         2,
         {Tiao(4, 0), Tiao(4, 1), Tiao(4, 2), Tiao(4, 3)}},
        {"ConcealedKongPlainJoker",
         CheckConcealedKong,
         {Tiao(4, 0), Tiao(4, 1), Tiao(4, 2), Tiao(4, 3), Wan(2, 0), Wan(2, 1), Wan(2, 2), Wan(2, 3)},
         kNoTile,
         Wan(2, 0),
         -1,
         0x9,
         2,
         {Wan(2, 0), Wan(2, 1), Wan(2, 2), Wan(2, 3)}},
        {"PengJokerRefused", CheckPeng, {Wan(5, 1), Wan(5, 2)}, Wan(5, 3), Wan(5, 0), -1, 0x1, 0, {}},
        {"PengSecondJokerRefused",
         CheckPeng,
         {Wan(5, 1), Wan(5, 2)},
         Wan(5, 3),
         Tiao(9),
         Wan(5, 0),
         0x1,
         0,
         {}},
        {"PengPlainJoker",
         CheckPeng,
         {Wan(5, 1), Wan(5, 2)},
         Wan(5, 3),
         Wan(5, 0),
         -1,
         0x9,
         1,
         {Wan(5, 1), Wan(5, 2)}},
        {"PengJokerBitOffIgnoresJoker",
         CheckPeng,
         {Wan(5, 1), Wan(5, 2)},
         Wan(5, 3),
         Wan(5, 0),
         -1,
         0,
         1,
         {Wan(5, 1), Wan(5, 2)}},
        {"ChiJokerRefused", CheckChi, {Wan(4), Wan(6)}, Wan(5, 1), Wan(5, 0), -1, 0x1, 0, {}},
        {"ChiPlainJoker", CheckChi, {Wan(4), Wan(6)}, Wan(5, 1), Wan(5, 0), -1, 0x9, 4, {Wan(4), Wan(6)}},
        // 白板 stands for the joker's face (五万) when the substitute bit is set.
        {"ChiSubstituteStandsForJoker",
         CheckChi,
         {Wan(4), Honour(kBai)},
         Wan(6),
         Wan(5, 0),
         -1,
         0x5,
         4,
         {Wan(4), Honour(kBai)}},
        {"ChiNoSubstituteWithoutBit", CheckChi, {Wan(4), Honour(kBai)}, Wan(6), Wan(5, 0), -1, 0x1, 0, {}},
    };
}

class HandChecks : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandChecks, ResultAndOut) {
    const HandCase& c = GetParam();
    TileId hand[32];
    TileId out[32];
    for (int i = 0; i < 32; ++i) {
        hand[i] = i < static_cast<int>(c.hand.size()) ? c.hand[i] : -1;
        // 12345 marks unwritten entries; the checks must set every one of the count entries, -1
        // past the tiles used.
        out[i] = 12345;
    }
    EXPECT_EQ(c.result, c.check(hand, 32, c.tile, c.j1, c.j2, c.flags, out));
    for (int i = 0; i < 32; ++i) {
        const TileId want = i < static_cast<int>(c.out.size()) ? c.out[i] : -1;
        EXPECT_EQ(want, out[i]) << "entry " << i;
    }
}

// Each row becomes its own test named by name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, HandChecks, ::testing::ValuesIn(HandCases()),
                         [](const ::testing::TestParamInfo<HandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HandChecks, ChiPairsStopWhenOutIsFull) {
    // Four entries give room for two pairs although three pass.
    const TileId hand[4] = {Tiao(1), Tiao(2), Tiao(4), Tiao(5)};
    TileId out[6] = {7, 7, 7, 7, 7, 7};
    // The count 4 bounds out too: two pairs fit, out[4] and out[5] keep 7, and the result is still
    // 4.
    EXPECT_EQ(4, CheckChi(hand, 4, Tiao(3), -1, -1, 0, out));
    const TileId want[6] = {Tiao(1), Tiao(2), Tiao(2), Tiao(4), 7, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(want[i], out[i]) << i;
}

TEST(HandChecks, ConcealedKongHandUsesNoClaimedTile) {
    TileId hand[32];
    FillMinusOne(hand, 32);
    hand[0] = Wan(3, 0);
    hand[1] = Wan(3, 1);
    hand[2] = Wan(3, 2);
    TileId out[32];
    // No claimed-tile argument: three 三万 give 0, and the fourth must be in hand for 2, listed last
    // in out.
    EXPECT_EQ(0, CheckConcealedKongHand(hand, 32, -1, -1, 0, out));
    hand[3] = Wan(3, 3);
    EXPECT_EQ(2, CheckConcealedKongHand(hand, 32, -1, -1, 0, out));
    EXPECT_EQ(Wan(3, 3), out[3]);
}

// The 吃 test runs only for these combinations of 0x20, 0x8, 0x4 and 0x1.
TEST(ChiCountTest, FlagCombinationTable) {
    struct Row {
        int honour, plain, subst, jokers;  // -1: any
        bool goesOn;
    };
    // Read off the rows: 0x8 goes on only with 0x1, 0x4 only with 0x1 and without 0x20, and
    // everything else goes on.
    const Row rows[] = {
        {0, 0, 0, -1, true},  {0, 0, 1, 1, true},   {0, 0, 1, 0, false},  {0, 1, -1, 1, true},
        {0, 1, -1, 0, false}, {1, 0, 0, -1, true},  {1, 0, 1, -1, false}, {1, 1, 0, 1, true},
        {1, 1, 0, 0, false},  {1, 1, 1, -1, false},
    };
    // Keys 1 and 2 held, so claiming 三万 gives the run 1-2-3 whenever the flags let the test go on.
    int counts[kTileKeyCount] = {};
    counts[1] = 1;  // 一万
    counts[2] = 1;  // 二万
    for (int bits = 0; bits < 16; ++bits) {
        // bits 10 → honour 1, plain 0, subst 1, jokers 0, flags 0x24, matching only {1, 0, 1, -1,
        // false}: 0 expected.
        const int honour = (bits >> 3) & 1, plain = (bits >> 2) & 1, subst = (bits >> 1) & 1,
                  jokers = bits & 1;
        const RuleFlags flags =
            (honour ? 0x20u : 0u) | (plain ? 0x8u : 0u) | (subst ? 0x4u : 0u) | (jokers ? 0x1u : 0u);
        int matches = 0;
        bool goesOn = false;
        for (const Row& r : rows) {
            if (r.honour == honour && r.plain == plain && (r.subst < 0 || r.subst == subst) &&
                (r.jokers < 0 || r.jokers == jokers)) {
                ++matches;
                goesOn = r.goesOn;
            }
        }
        // Each of the 16 combinations must match one row exactly, so the table has no gaps or
        // overlaps.
        ASSERT_EQ(1, matches) << "flags " << flags;
        EXPECT_EQ(goesOn ? 4 : 0, ChiCountTest(counts, Wan(3), -1, -1, flags)) << "flags " << flags;
        // 0x100 stops every combination.
        EXPECT_EQ(0, ChiCountTest(counts, Wan(3), -1, -1, flags | 0x100)) << "flags " << flags;
    }
}

// The windows by the key's last digit r: r 1 looks up, r 9 down, r 2 and 8
// one step each way beside the middle, any other digit (0 too) all three.
// The key's own count is held, as the 吃 test adds the claimed tile first.
TEST(SuitedRun, WindowsByTheLastDigitOfAnyKey) {
    struct Case {
        std::vector<TileKey> held;  // besides the key itself
        TileKey key;
        int run;
    };
    // Flower keys 41..56 follow the same last-digit windows, as the rows for 48 to 50 show.
    const Case cases[] = {
        {{2, 3}, 1, 1},    {{8, 9}, 7, 1},    {{12, 13}, 14, 1}, {{8, 11}, 9, 0},  // 9 looks only down
        {{9, 12}, 11, 0},                                                          // 11 looks only up
        {{42, 43}, 41, 1},                                                         // flower keys: 春 夏 秋
        {{41, 42}, 43, 1}, {{39, 40}, 41, 0},                                      // 41 looks only up
        {{49, 50}, 48, 0},                                        // 48 looks down and one each way
        {{46, 47}, 48, 1}, {{47, 48}, 49, 1}, {{50, 51}, 49, 0},  // 49 looks only down
        {{48, 49}, 50, 1},                                        // the digit 0 takes every window
        {{49, 51}, 50, 1}, {{51, 52}, 50, 1}, {{54, 55}, 56, 1}, {{55, 57}, 56, 1},
        {{61, 62}, 63, 1}, {{}, 63, 0},  // nothing past the last counter is read
        {{1, 2}, -10, 0},                // nor anything before the first
    };
    // One window at a time by digit: below (k-2, k-1), around (k-1, k+1) and
    // above (k+1, k+2).
    const Case windows[] = {
        {{7, 8}, 9, 1},    {{8, 10}, 9, 0},   {{10, 11}, 9, 0},  {{48, 50}, 49, 0},  // 9
        {{9, 10}, 11, 0},  {{10, 12}, 11, 0}, {{12, 13}, 11, 1},                     // 1
        {{10, 11}, 12, 0}, {{11, 13}, 12, 1}, {{13, 14}, 12, 1},                     // 2
        {{16, 17}, 18, 1}, {{17, 19}, 18, 1}, {{19, 20}, 18, 0},                     // 8
        {{3, 4}, 5, 1},    {{4, 6}, 5, 1},    {{6, 7}, 5, 1},                        // 5
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(windows), std::end(windows));
    // The count array sits between guard areas that would make runs.
    int area[16 + kTileKeyCount + 16];
    int* counts = area + 16;
    for (const Case& c : all) {
        // Guards hold 1 so a read past the counters would find a run: key 63 takes every window,
        // and its upper one (64, 65) lies in the guard, yet 0 is expected.
        for (int& v : area) v = 1;
        for (int k = 0; k < kTileKeyCount; ++k) counts[k] = 0;
        for (TileKey k : c.held) counts[k] = 1;
        // Key -10 stays uncounted; counting it would write into the front guard.
        if (c.key > 0) counts[c.key] = 1;
        EXPECT_EQ(c.run, HasSuitedRun(counts, c.key)) << c.key;
        if (c.run) {
            // Dropping the first held key must leave no window filled.
            counts[c.held[0]] = 0;  // one tile short
            EXPECT_EQ(0, HasSuitedRun(counts, c.key)) << c.key;
        }
    }
}

TEST(CountTests, PengGangBoundaries) {
    int counts[kTileKeyCount] = {};
    // Key 15 is 五条: two held give 碰 (1) but no 杠, three give 杠 (2).
    counts[15] = 2;
    EXPECT_EQ(1, PengCountTest(counts, Tiao(5), -1, -1, 0));
    EXPECT_EQ(0, GangCountTest(counts, Tiao(5), -1, -1, 0));
    counts[15] = 3;
    EXPECT_EQ(2, GangCountTest(counts, Tiao(5), -1, -1, 0));
    // A face-down claim or an id out of range answers 0.
    EXPECT_EQ(0, PengCountTest(counts, kFaceDownTile, -1, -1, 0));
    EXPECT_EQ(0, GangCountTest(counts, 9999, -1, -1, 0));
    TileKey key = 99;
    // With no key held four times, key is overwritten with 0, not left at 99.
    EXPECT_EQ(0, FindConcealedKong(counts, -1, -1, -1, 0, &key));
    EXPECT_EQ(0, key);
    counts[15] = 5;  // exactly four is required
    EXPECT_EQ(0, FindConcealedKong(counts, -1, -1, -1, 0, &key));
}

TEST(Jokers, KeysAndSubstitute) {
    EXPECT_EQ(0, IsJokerKey(5, Wan(5), -1, 0));  // jokers off
    EXPECT_EQ(1, IsJokerKey(5, Wan(5), -1, 0x1));
    EXPECT_EQ(0, IsJokerKey(5, -1, Wan(5), 0x1));  // no joker 1: none at all
    // Joker 2 matches as well: 37 is 白板's key.
    EXPECT_EQ(1, IsJokerKey(37, Tiao(2), Honour(kBai), 0x1));
    EXPECT_EQ(0, IsJokerKey(0, Wan(5), -1, 0x1));
    EXPECT_EQ(0, IsJoker(-1, Wan(5), -1, 0x1));
    // IsJoker compares keys, so copy 3 of 五万 matches a joker given as copy 0; id -1 never does.
    EXPECT_EQ(1, IsJoker(Wan(5, 3), Wan(5), -1, 0x1));

    TileKey k1 = 0, k2 = 0;
    // GetJokerKeys counts the jokers that have a key and writes both, even with flags 0: 五万 → 5, 中
    // → 35.
    EXPECT_EQ(0, GetJokerKeys(-1, -1, 0, &k1, &k2));
    EXPECT_EQ(2, GetJokerKeys(Wan(5), Honour(kZhong), 0, &k1, &k2));
    EXPECT_EQ(5, k1);
    EXPECT_EQ(35, k2);

    // With no jokers or flags the substitute key is 37; Match echoes only 37, and any 白板 copy
    // answers 37.
    EXPECT_EQ(37, GetJokerSubstituteKey(-1, -1, 0));
    EXPECT_EQ(37, MatchJokerSubstitute(37, Wan(5), -1, 0));
    EXPECT_EQ(0, MatchJokerSubstitute(36, Wan(5), -1, 0));
    EXPECT_EQ(37, IsJokerSubstituteTile(Honour(kBai, 2), -1, -1, 0));
    EXPECT_EQ(0, IsJokerSubstituteTile(Honour(kFa), -1, -1, 0));
}

TEST(Jokers, AddTileForChiTakesJokersOut) {
    int counts[kTileKeyCount] = {};
    counts[5] = 2;   // joker 1's face
    counts[19] = 1;  // joker 2's face
    counts[37] = 1;  // the substitute
    TileKey key = -1;
    int count2 = -1;
    // Jokers on, substitute on: joker-1 tiles come out, joker-2 tiles go to
    // count 2, and the substitute's count moves to joker 1's key.
    EXPECT_EQ(2, AddTileForChi(counts, Wan(7), Wan(5), Tiao(9), &key, 0x5, 1, &count2));
    // Traced: 七万 sets counts[7] = 1 and key 7. Both joker-1 tiles leave key 5, matching the 2
    // returned, and joker 2's one tile goes to count2. The substitute's 1 then lands on key 5,
    // which ends at 1.
    EXPECT_EQ(7, key);
    EXPECT_EQ(1, count2);
    EXPECT_EQ(1, counts[7]);
    EXPECT_EQ(1, counts[5]);
    EXPECT_EQ(0, counts[19]);
    EXPECT_EQ(0, counts[37]);

    // Plain jokers on the first call keep their counts.
    int plain[kTileKeyCount] = {};
    plain[5] = 2;
    // kNoTile adds nothing and sets key 0.
    EXPECT_EQ(0, AddTileForChi(plain, kNoTile, Wan(5), -1, &key, 0x9, 1, &count2));
    EXPECT_EQ(0, key);
    EXPECT_EQ(2, plain[5]);
    // With 0 as that argument the same flags take both joker tiles out, counts[5] going from 2 to
    // 0.
    EXPECT_EQ(2, AddTileForChi(plain, kNoTile, Wan(5), -1, &key, 0x9, 0, &count2));
    EXPECT_EQ(0, plain[5]);
}

TEST(Helpers, RandomIntFillAndSum) {
    // Bounds are inclusive: equal bounds return that value.
    EXPECT_EQ(3, RandomInt(3, 3));
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int v = RandomInt(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    // Seeded once: calls in the same second differ.
    EXPECT_GT(seen.size(), 1u);
    // High below low returns low.
    EXPECT_EQ(5, RandomInt(5, 4));

    int list[4] = {1, 2, 3, 4};
    // Counts of 0 or below write nothing, so the sum stays 1 + 2 + 3 + 4 = 10.
    FillMinusOne(list, 0);
    FillMinusOne(list, -3);
    EXPECT_EQ(10, SumInts(list, 4));
    // Only the first three become -1: -1 × 3 + 4 = 1.
    FillMinusOne(list, 3);
    EXPECT_EQ(-1, list[2]);
    EXPECT_EQ(4, list[3]);
    EXPECT_EQ(1, SumInts(list, 4));
    // An empty list sums to 0.
    EXPECT_EQ(0, SumInts(list, 0));
}

}  // namespace
