// Tile ids, tile keys and the tile-rule library: plain functions over tiles,
// keys and count arrays that decide which claims (碰, 杠, 吃, 暗杠) may be
// offered, plus the flower and joker tests.
#pragma once

#include <cstdint>

// A physical tile: 0..151, kNoTile (-1) for an empty entry, kFaceDownTile (200)
// for an unseen tile.
typedef int TileId;
// A face: suit x 10 + rank (1-9, 11-19, 21-29 suits, 31-34 winds, 35-37
// dragons, 41-56 flowers); kNoTileKey (-10) for a tile without a face.
typedef int TileKey;
// The variant's rule word.
typedef std::uint32_t RuleFlags;

const TileId kNoTile = -1;
const TileId kFaceDownTile = 200;
const int kTileIdCount = 152;  // ids 0..151
const TileKey kNoTileKey = -10;
const int kTileKeyCount = 64;                   // entries of a count array, indexed by key
const TileKey kDefaultJokerSubstituteKey = 37;  // 白板

// Physical id ranges of the suits (first id of each).
const TileId kFirstBambooTile = 36;
const TileId kFirstDotTile = 72;
const TileId kFirstHonourTile = 108;
const TileId kFirstFlowerTile = 136;

// Rule bits the library tests.
const RuleFlags kRuleJokersOn = 0x1;     // tiles of a joker's key are wild
const RuleFlags kRuleSubstitute = 0x4;   // key 37 stands for the joker's face
const RuleFlags kRulePlainJokers = 0x8;  // jokers may be claimed and stay counted
const RuleFlags kRuleHonourChow = 0x20;  // winds and dragons may be chowed
const RuleFlags kRuleNoChow = 0x100;     // no 吃 at all

// Result bits of the hand checks.
const int kCheckPeng = 1;
const int kCheckGang = 2;
const int kCheckChi = 4;

// The face questions the library asks, through replaceable hooks.
struct TileRuleHooks {
    int (*isFlowerKey)(TileKey key);
    int (*isHonourKey)(TileKey key, TileId j1, TileId j2, RuleFlags flags);
    int (*isJokerKey)(TileKey key, TileId j1, TileId j2, RuleFlags flags);
    TileKey (*jokerSubstitute)(TileKey jokerKey1, TileKey jokerKey2);
    int (*tileSuit)(TileId tile, RuleFlags flags);
    int (*tileRank)(TileId tile, RuleFlags flags);
};

// The process-wide hook table; it starts at the defaults named in each slot.
TileRuleHooks& GetTileRuleHooks();
// The default table (IsFlowerKey, IsHonourKey, IsJokerKey,
// DefaultJokerSubstitute, TileSuit, TileRank).
TileRuleHooks DefaultTileRuleHooks();

// Faces.
int TileSuit(TileId tile, RuleFlags flags);
int TileRank(TileId tile, RuleFlags flags);
TileKey GetTileKey(TileId tile, RuleFlags flags);
TileKey MakeTileKey(int suit, int rank);
int SameTile(TileId a, TileId b, RuleFlags flags);

// Lists. `counts` always points at kTileKeyCount ints.
int CollectSameTiles(const TileId* list, int n, TileId tile, TileId* out, int max, RuleFlags flags);
int CollectTilesOfKey(const TileId* list, int n, TileKey key, TileId* out, int max, RuleFlags flags);
int CountTileKeys(const TileId* list, int n, int* counts, RuleFlags flags);

// Jokers.
int IsJokerKey(TileKey key, TileId j1, TileId j2, RuleFlags flags);
int IsJoker(TileId tile, TileId j1, TileId j2, RuleFlags flags);
int GetJokerKeys(TileId j1, TileId j2, RuleFlags flags, TileKey* key1, TileKey* key2);
TileKey DefaultJokerSubstitute(TileKey jokerKey1, TileKey jokerKey2);
TileKey GetJokerSubstituteKey(TileId j1, TileId j2, RuleFlags flags);
TileKey MatchJokerSubstitute(TileKey key, TileId j1, TileId j2, RuleFlags flags);
TileKey IsJokerSubstituteTile(TileId tile, TileId j1, TileId j2, RuleFlags flags);

// Flowers and honours.
int IsFlowerKey(TileKey key);
int IsFlowerTileByKey(TileId tile, TileId j1, TileId j2, RuleFlags flags);
TileKey IsWindKey(TileKey key);
TileKey IsDragonKey(TileKey key);
int IsHonourKey(TileKey key, TileId j1, TileId j2, RuleFlags flags);
int Is258Key(TileKey key);

// Count tests (the claimed tile is not in the counts).
int PengCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags);
int GangCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags);
int FindConcealedKong(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileKey* key);
int ChiCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags);
int AddTileForChi(int* counts, TileId tile, TileId j1, TileId j2, TileKey* key, RuleFlags flags, int first,
                  int* count2);
int HasRun(const int* counts, TileKey key, TileId j1, TileId j2, RuleFlags flags);
int HasSuitedRun(const int* counts, TileKey key);
int HasHonourRun(const int* counts, TileKey key, TileId j1, TileId j2, RuleFlags flags);

// Hand checks over n entries; `out` holds n entries.
int CheckPeng(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out);
int CheckGang(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out);
int CheckChi(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out);
int CheckConcealedKong(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags,
                       TileId* out);
int CheckConcealedKongHand(const TileId* hand, int n, TileId j1, TileId j2, RuleFlags flags, TileId* out);

// Helpers.
int RandomInt(int low, int high);
void FillMinusOne(int* list, int n);
int SumInts(const int* list, int n);
