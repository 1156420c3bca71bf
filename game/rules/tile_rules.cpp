/*
 * Answers tile questions for the claim logic. Physical ids 0..151 map to a suit and a rank, and
 * the key suit×10+rank indexes 64-entry count arrays. Suit, rank, flower, honour, joker and
 * substitute questions go through one process-wide hook table, so replacing a hook changes every
 * function that calls it, GetTileKey included. The hand checks count a hand by key, test those
 * counts against the claimed tile (which is never in them) and copy the matching hand tiles into
 * out, which is first filled with -1. The 吃 path copies the counts, adds the claimed tile and
 * removes or remaps joker keys before it looks for a run.
 */
#include "game/rules/tile_rules.h"

#include <cstring>
#include <ctime>
#include <random>

namespace {

// Negative keys such as kNoTileKey (-10) and keys of 64 or more have no slot in a count array.
bool KeyInCounts(TileKey key) { return key >= 0 && key < kTileKeyCount; }

// A key outside the array reads as a count of 0, so the run windows below may step past either end
// without a bounds check.
int CountOf(const int* counts, TileKey key) { return KeyInCounts(key) ? counts[key] : 0; }

bool HasBit(RuleFlags flags, RuleFlags bit) { return (flags & bit) != 0; }

// Jokers are on, the tile is one and jokers may not be claimed.
bool BlockedJoker(TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    // A joker can be claimed only when kRulePlainJokers is set; with jokers off, nothing is
    // blocked.
    return HasBit(flags, kRuleJokersOn) && IsJoker(tile, j1, j2, flags) && !HasBit(flags, kRulePlainJokers);
}

// Which combinations of the honour-chow, plain-joker, substitute and joker
// bits leave the 吃 test running.
bool ChowFlagsAllowTest(RuleFlags flags) {
    // Truth table of the four bits. Without honour-chow and plain-jokers, the test runs unless the
    // substitute bit is set while jokers are off. Without honour-chow but with plain-jokers, it
    // needs jokers on. With honour-chow but no plain-jokers, it needs the substitute bit clear.
    // With both, it needs the substitute bit clear and jokers on.
    const bool honour = HasBit(flags, kRuleHonourChow);
    const bool plain = HasBit(flags, kRulePlainJokers);
    const bool subst = HasBit(flags, kRuleSubstitute);
    const bool jokers = HasBit(flags, kRuleJokersOn);
    if (!honour) {
        if (!plain) return !subst || jokers;
        return jokers;
    }
    if (!plain) return !subst;
    return !subst && jokers;
}

}  // namespace

TileRuleHooks DefaultTileRuleHooks() {
    TileRuleHooks hooks;
    hooks.isFlowerKey = &IsFlowerKey;
    hooks.isHonourKey = &IsHonourKey;
    hooks.isJokerKey = &IsJokerKey;
    hooks.jokerSubstitute = &DefaultJokerSubstitute;
    hooks.tileSuit = &TileSuit;
    hooks.tileRank = &TileRank;
    return hooks;
}

TileRuleHooks& GetTileRuleHooks() {
    // Function-local static: it is built from the defaults on first use, and later writes through
    // the returned reference stay for the rest of the process.
    static TileRuleHooks hooks = DefaultTileRuleHooks();
    return hooks;
}

// ---- faces ----

int TileSuit(TileId tile, RuleFlags) {
    // Ids 0..35 are suit 0, 36..71 suit 1, 72..107 suit 2, 108..135 honours (3) and 136..151
    // flowers (4); any other id gives -1.
    if (tile < 0 || tile >= kTileIdCount) return -1;
    if (tile < kFirstBambooTile) return 0;
    if (tile < kFirstDotTile) return 1;
    if (tile < kFirstHonourTile) return 2;
    if (tile < kFirstFlowerTile) return 3;
    return 4;
}

int TileRank(TileId tile, RuleFlags) {
    if (tile < 0 || tile >= kTileIdCount) return 0;
    // Suited ids run through ranks 1..9 four times. For example, id 40 gives 40%9+1 = 5, and with
    // suit 1 that is key 15. Honours cycle 1..7, and flowers take ranks 1..16 (keys 41..56).
    if (tile < kFirstHonourTile) return tile % 9 + 1;
    if (tile < kFirstFlowerTile) return (tile - kFirstHonourTile) % 7 + 1;
    return tile - (kFirstFlowerTile - 1);
}

TileKey GetTileKey(TileId tile, RuleFlags flags) {
    const TileRuleHooks& hooks = GetTileRuleHooks();
    // An out-of-range id gives suit -1 and rank 0, which is -10 (kNoTileKey). The count and
    // collect functions skip that key.
    return hooks.tileSuit(tile, flags) * 10 + hooks.tileRank(tile, flags);
}

TileKey MakeTileKey(int suit, int rank) {
    // Returns 0 rather than a negative key when the suit or rank is missing, so an absent joker
    // gives key 0, which never equals a real face.
    if (suit < 0 || rank <= 0) return 0;
    return suit * 10 + rank;
}

int SameTile(TileId a, TileId b, RuleFlags flags) {
    return GetTileKey(a, flags) == GetTileKey(b, flags) ? 1 : 0;
}

// ---- lists ----

int CollectTilesOfKey(const TileId* list, int n, TileKey key, TileId* out, int max, RuleFlags flags) {
    int found = 0;
    // Stops once max tiles are written, so out needs only max entries. Returns how many were
    // written, in list order.
    for (int i = 0; i < n && found < max; ++i) {
        if (list[i] == kNoTile) continue;
        if (GetTileKey(list[i], flags) == key) out[found++] = list[i];
    }
    return found;
}

int CollectSameTiles(const TileId* list, int n, TileId tile, TileId* out, int max, RuleFlags flags) {
    return CollectTilesOfKey(list, n, GetTileKey(tile, flags), out, max, flags);
}

int CountTileKeys(const TileId* list, int n, int* counts, RuleFlags flags) {
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] == kNoTile) continue;
        const TileKey key = GetTileKey(list[i], flags);
        // counts is only added to, never cleared, so the caller zeroes it first; the hand checks
        // do this with an empty initializer.
        if (!KeyInCounts(key)) continue;  // face-down or bad ids have no count
        ++counts[key];
        ++counted;
    }
    return counted;
}

// ---- jokers ----

int IsJokerKey(TileKey key, TileId j1, TileId j2, RuleFlags flags) {
    // A key is a joker only when jokers are on and j1 is present. It matches by splitting the key
    // back into suit and rank and comparing them with each joker's face.
    if (key <= 0 || !HasBit(flags, kRuleJokersOn) || j1 == kNoTile) return 0;
    const TileRuleHooks& hooks = GetTileRuleHooks();
    const int suit = key / 10;
    const int rank = key % 10;
    if (j1 >= 0 && suit == hooks.tileSuit(j1, flags) && rank == hooks.tileRank(j1, flags)) return 1;
    if (j2 >= 0 && suit == hooks.tileSuit(j2, flags) && rank == hooks.tileRank(j2, flags)) return 1;
    return 0;
}

int IsJoker(TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    if (tile < 0) return 0;
    return GetTileRuleHooks().isJokerKey(GetTileKey(tile, flags), j1, j2, flags);
}

int GetJokerKeys(TileId j1, TileId j2, RuleFlags flags, TileKey* key1, TileKey* key2) {
    int written = 0;
    if (j1 >= 0) {
        *key1 = GetTileKey(j1, flags);
        ++written;
    }
    if (j2 >= 0) {
        *key2 = GetTileKey(j2, flags);
        ++written;
    }
    return written;
}

// The default hook ignores both joker keys and always names key 37 as the substitute.
TileKey DefaultJokerSubstitute(TileKey, TileKey) { return kDefaultJokerSubstituteKey; }

TileKey GetJokerSubstituteKey(TileId j1, TileId j2, RuleFlags flags) {
    const TileRuleHooks& hooks = GetTileRuleHooks();
    const TileKey k1 = MakeTileKey(hooks.tileSuit(j1, flags), hooks.tileRank(j1, flags));
    const TileKey k2 = MakeTileKey(hooks.tileSuit(j2, flags), hooks.tileRank(j2, flags));
    return hooks.jokerSubstitute(k1, k2);
}

TileKey MatchJokerSubstitute(TileKey key, TileId j1, TileId j2, RuleFlags flags) {
    // Returns the key itself on a match and 0 otherwise, so callers can use the result as a truth
    // value or as a key.
    return key == GetJokerSubstituteKey(j1, j2, flags) ? key : 0;
}

TileKey IsJokerSubstituteTile(TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    return MatchJokerSubstitute(GetTileKey(tile, flags), j1, j2, flags);
}

// ---- flowers and honours ----

int IsFlowerKey(TileKey key) { return key / 10 >= 4 ? 1 : 0; }

int IsFlowerTileByKey(TileId tile, TileId, TileId, RuleFlags flags) {
    return GetTileRuleHooks().isFlowerKey(GetTileKey(tile, flags));
}

TileKey IsWindKey(TileKey key) { return key >= 31 && key <= 34 ? key : 0; }

TileKey IsDragonKey(TileKey key) { return key >= 35 && key <= 37 ? key : 0; }

int IsHonourKey(TileKey key, TileId, TileId, RuleFlags) { return IsWindKey(key) || IsDragonKey(key) ? 1 : 0; }

int Is258Key(TileKey key) {
    // Only the three suited suits (keys below 30) can be 2, 5 or 8; honours and flowers always
    // give 0.
    if (key <= 0 || key / 10 > 2) return 0;
    const int rank = key % 10;
    return rank == 2 || rank == 5 || rank == 8 ? 1 : 0;
}

// ---- count tests ----

int PengCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    if (BlockedJoker(tile, j1, j2, flags)) return 0;
    // For example, a hand with two tiles of key 15 gives counts[15] = 2, so a discarded tile of
    // key 15 passes and returns kCheckPeng.
    return CountOf(counts, GetTileKey(tile, flags)) >= 2 ? kCheckPeng : 0;
}

int GangCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    if (BlockedJoker(tile, j1, j2, flags)) return 0;
    return CountOf(counts, GetTileKey(tile, flags)) >= 3 ? kCheckGang : 0;
}

int FindConcealedKong(const int* counts, TileId, TileId j1, TileId j2, RuleFlags flags, TileKey* key) {
    *key = 0;
    const TileRuleHooks& hooks = GetTileRuleHooks();
    // Scans keys upward and takes the first with exactly four tiles that is acceptable. A joker
    // key is skipped only when jokers are on and plain jokers are off. The tile argument plays no
    // part.
    for (TileKey k = 1; k < kTileKeyCount; ++k) {
        if (counts[k] != 4) continue;
        const bool acceptable = !HasBit(flags, kRuleJokersOn) || HasBit(flags, kRulePlainJokers) ||
                                !hooks.isJokerKey(k, j1, j2, flags);
        if (acceptable) {
            *key = k;
            return kCheckGang;
        }
    }
    return 0;
}

int ChiCountTest(const int* counts, TileId tile, TileId j1, TileId j2, RuleFlags flags) {
    if (HasBit(flags, kRuleNoChow)) return 0;
    if (BlockedJoker(tile, j1, j2, flags)) return 0;
    if (!ChowFlagsAllowTest(flags)) return 0;
    // Works on a copy, because AddTileForChi adds the claimed tile and zeroes or remaps joker
    // slots, and the caller's counts must stay as counted.
    int copy[kTileKeyCount];
    std::memcpy(copy, counts, sizeof(copy));
    TileKey key = 0;
    int count2 = 0;
    AddTileForChi(copy, tile, j1, j2, &key, flags, 1, &count2);
    return HasRun(copy, key, j1, j2, flags) ? kCheckChi : 0;
}

int AddTileForChi(int* counts, TileId tile, TileId j1, TileId j2, TileKey* key, RuleFlags flags, int first,
                  int* count2) {
    TileKey jokerKey1 = 0;
    TileKey jokerKey2 = 0;
    GetJokerKeys(j1, j2, flags, &jokerKey1, &jokerKey2);
    const TileRuleHooks& hooks = GetTileRuleHooks();
    *key = 0;
    const int suit = hooks.tileSuit(tile, flags);
    const int rank = hooks.tileRank(tile, flags);
    // The claimed tile is added only when it has a valid suit and rank and its key fits the array;
    // otherwise *key stays 0 and HasRun sees key 0.
    if (suit != -1 && rank != 0) {
        const TileKey tileKey = suit * 10 + rank;
        if (KeyInCounts(tileKey)) {
            ++counts[tileKey];
            *key = tileKey;
        }
    }
    *count2 = 0;
    int taken = 0;
    // *key and *count2 are already set on this early return, but with jokers off no joker slot is
    // changed and the substitute step is skipped too.
    if (!HasBit(flags, kRuleJokersOn)) return 0;
    // Joker slots are emptied unless plain jokers are on and this is the first call. The first
    // joker's count is returned, and the second's is added to *count2.
    if (!(HasBit(flags, kRulePlainJokers) && first != 0)) {
        if (j1 >= 0 && KeyInCounts(jokerKey1)) {
            taken = counts[jokerKey1];
            counts[jokerKey1] = 0;
        }
        if (j2 >= 0 && KeyInCounts(jokerKey2)) {
            *count2 += counts[jokerKey2];
            counts[jokerKey2] = 0;
        }
    }
    // After the joker slot is emptied, it takes over the substitute's count and the substitute
    // slot goes to 0. The substitute tiles then count as the joker's own face when a run is looked
    // for.
    if (HasBit(flags, kRuleSubstitute)) {
        const TileKey subst = GetJokerSubstituteKey(j1, j2, flags);
        if (KeyInCounts(jokerKey1) && KeyInCounts(subst)) {
            counts[jokerKey1] = counts[subst];
            counts[subst] = 0;
        }
    }
    return taken;
}

int HasRun(const int* counts, TileKey key, TileId j1, TileId j2, RuleFlags flags) {
    const TileRuleHooks& hooks = GetTileRuleHooks();
    // A claimed substitute tile is looked up as the first joker's face, matching the remap done in
    // AddTileForChi.
    if (HasBit(flags, kRuleSubstitute) && key == GetJokerSubstituteKey(j1, j2, flags))
        key = MakeTileKey(hooks.tileSuit(j1, flags), hooks.tileRank(j1, flags));
    if (hooks.isHonourKey(key, j1, j2, flags)) {
        return HasBit(flags, kRuleHonourChow) ? HasHonourRun(counts, key, j1, j2, flags) : 0;
    }
    return HasSuitedRun(counts, key);
}

int HasSuitedRun(const int* counts, TileKey key) {
    // The windows follow the rank digit of any key, flower keys too; a key
    // below or beyond the array counts as 0.
    const int r = key % 10;
    auto c = [&](int d) { return CountOf(counts, key + d) != 0; };
    // Each window needs a nonzero count at all three keys. Rank 1 can only start a run, rank 9 can
    // only end one, and ranks 2 and 8 drop the window that would cross rank 1 or 9.
    const bool low = c(0) && c(1) && c(2);     // key, key+1, key+2
    const bool mid = c(-1) && c(0) && c(1);    // key-1, key, key+1
    const bool high = c(-2) && c(-1) && c(0);  // key-2, key-1, key
    switch (r) {
        case 1:
            return low ? 1 : 0;
        case 2:
            return mid || low ? 1 : 0;
        case 8:
            return mid || high ? 1 : 0;
        case 9:
            return high ? 1 : 0;
        default:
            // For example, key 14 with counts at 12 and 13 passes through the high window (12, 13,
            // 14).
            return high || mid || low ? 1 : 0;
    }
}

int HasHonourRun(const int* counts, TileKey key, TileId, TileId, RuleFlags flags) {
    if (!HasBit(flags, kRuleHonourChow)) return 0;
    // Winds form the group 31..34, and any other key is treated as a dragon in 35..37. The claimed
    // key passes when at least two other keys of its group are held; for example, key 32 with 31
    // and 34 held passes.
    const bool wind = key >= 31 && key <= 34;
    const TileKey first = wind ? 31 : 35;
    const TileKey last = wind ? 34 : 37;
    int others = 0;
    for (TileKey k = first; k <= last; ++k) {
        if (k != key && counts[k] != 0) ++others;
    }
    return others >= 2 ? 1 : 0;
}

// ---- hand checks ----

int CheckPeng(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out) {
    FillMinusOne(out, n);
    int counts[kTileKeyCount] = {};
    CountTileKeys(hand, n, counts, flags);
    if (!PengCountTest(counts, tile, j1, j2, flags)) return 0;
    // The min() keeps the copy within n entries when the hand is shorter than the meld; only the
    // first two matching tiles are copied.
    CollectSameTiles(hand, n, tile, out, n < 2 ? n : 2, flags);
    return kCheckPeng;
}

int CheckGang(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out) {
    FillMinusOne(out, n);
    int counts[kTileKeyCount] = {};
    CountTileKeys(hand, n, counts, flags);
    if (!GangCountTest(counts, tile, j1, j2, flags)) return 0;
    CollectSameTiles(hand, n, tile, out, n < 3 ? n : 3, flags);
    return kCheckGang;
}

int CheckConcealedKong(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags,
                       TileId* out) {
    FillMinusOne(out, n);
    int counts[kTileKeyCount] = {};
    CountTileKeys(hand, n, counts, flags);
    TileKey key = 0;
    if (!FindConcealedKong(counts, tile, j1, j2, flags, &key)) return 0;
    // Copies the four tiles of the key found, not of the tile argument; CheckConcealedKongHand
    // passes kNoTile for that argument.
    CollectTilesOfKey(hand, n, key, out, n < 4 ? n : 4, flags);
    return kCheckGang;
}

int CheckConcealedKongHand(const TileId* hand, int n, TileId j1, TileId j2, RuleFlags flags, TileId* out) {
    return CheckConcealedKong(hand, n, kNoTile, j1, j2, flags, out);
}

int CheckChi(const TileId* hand, int n, TileId tile, TileId j1, TileId j2, RuleFlags flags, TileId* out) {
    FillMinusOne(out, n);
    int counts[kTileKeyCount] = {};
    CountTileKeys(hand, n, counts, flags);
    // The result comes from the full hand, while the pairs below are gathered separately. Each
    // pair of entries whose own two-tile counts pass the same test is appended, up to n entries,
    // whatever the result.
    const int result = ChiCountTest(counts, tile, j1, j2, flags);
    int written = 0;
    for (int i = 0; i < n; ++i) {
        if (hand[i] == kNoTile) continue;
        for (int j = i + 1; j < n && written + 2 <= n; ++j) {
            if (hand[j] == kNoTile) continue;
            int pair[kTileKeyCount] = {};
            const TileId two[2] = {hand[i], hand[j]};
            CountTileKeys(two, 2, pair, flags);
            if (ChiCountTest(pair, tile, j1, j2, flags)) {
                out[written++] = hand[i];
                out[written++] = hand[j];
            }
        }
    }
    return result;
}

// ---- helpers ----

int RandomInt(int low, int high) {
    if (low == high) return low;
    // The range includes both ends. The generator is seeded from the clock on its first call only.
    // The span is computed in long long so that a range as wide as the whole int range does not
    // overflow.
    if (high < low) return low;  // an empty range has no value to draw
    static std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)));
    const long long span = static_cast<long long>(high) - low + 1;
    return static_cast<int>(low + static_cast<long long>(generator() % span));
}

void FillMinusOne(int* list, int n) {
    for (int i = 0; i < n; ++i) list[i] = -1;
}

int SumInts(const int* list, int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += list[i];
    return sum;
}
