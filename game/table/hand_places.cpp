// Putting tiles into the hand, discard, shown and big-tile places and taking
// them out again, and the scene's small tile queries.
#include <cstring>

#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/mj_table_scene.h"
#include "game/rules/tile_rules.h"

namespace {

// Views are 0..kSceneViews-1; every per-view array below is indexed only after this check.
bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// Pins n into 0..limit, so a negative count gives 0 and a count above the array size gives the
// array size.
int Clamp(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// Round-state block: each chair's discards and shown tiles.
const size_t kDiscardTilesOffset = 3440;     // 36 TileIds per chair
// The block is 3440 + 4 chairs × 36 TileIds × 4 bytes = 4016, so the counts sit right after the
// discard lists; 4032 and 4608 repeat that layout for the first shown list.
const size_t kDiscardCountsOffset = 4016;    // one int per chair
const size_t kShownFirstTilesOffset = 4032;  // 36 TileIds per chair
const size_t kShownFirstCountsOffset = 4608;
const size_t kShownSecondTilesOffset = 6572;  // 32 TileIds per chair
const size_t kShownSecondCountsOffset = 6956;
// Each chair's second shown list is 32 four-byte TileIds, 128 bytes, hence the 128 * c stride in
// FillShownRows.
const int kShownSecondListSize = 32;
// Chairs read from the block are clamped to this, whatever GetPlayerCount reports.
const int kRoundStateChairs = 4;

// The view that follows another in turn order (the seat before it plays).
int FollowingView(int view) {
    // Views map 0→2, 1→2, 2→3 and 3→0 as listed; an out-of-range view gives -1, which callers
    // reject with ValidView.
    static const int kNext[kSceneViews] = {2, 2, 3, 0};
    return ValidView(view) ? kNext[view] : -1;
}

// Stop mark of SortDrawnTileIn: the tile with the highest sort key.
const int kStopMarkTile = 151;
// GameTableScene::IsFlowerTile counts a tile as a flower only when its key equals this.
const int kOneBambooKey = 11;

}  // namespace

// Scans from the top place down, so when two in-use places hold the same TileId the higher index
// is returned. Places from GetHandPlaces up are never looked at.
int MahjongTableScene::FindHandTile(int view, int tile) {
    if (!ValidView(view)) return -1;
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    for (int i = places - 1; i >= 0; --i)
        if (m_hands[view][i].InUse && m_hands[view][i].Face == tile) return i;
    return -1;
}

void MahjongTableScene::RemoveHandTile(int view, int tile) {
    const int found = FindHandTile(view, tile);
    if (found < 0) return;
    TileRecord* row = m_hands[view];
    // Raised is cleared at the found place even when that tile turns out to be held only by a meld
    // place.
    row[found].Raised = 0;
    const int size = Clamp(GetHandSize(), kHandRecords);
    int at = -1;
    // The removal itself uses the first standing place from the bottom that holds the TileId,
    // searched within GetHandSize.
    for (int i = 0; i < size; ++i) {
        if (row[i].Standing == 1 && row[i].Face == tile) {
            at = i;
            break;
        }
    }
    if (at < 0) return;  // only a meld place holds it
    // Place 0 is the drawn-tile place, so emptying it needs no shift.
    if (at == 0) {
        row[0].InUse = 0;
        row[0].Standing = 0;
        return;
    }
    // Pulls each later standing tile down one place, carrying Face and Locked; other fields stay
    // with their places. For example, standing places 1..4 = A B C D with B removed become A C D,
    // and place 4 is freed.
    int i = at;
    while (i + 1 < size && row[i + 1].Standing == 1) {
        row[i].Face = row[i + 1].Face;
        row[i].Locked = row[i + 1].Locked;
        ++i;
    }
    row[i].InUse = 0;
    row[i].Standing = 0;
}

void MahjongTableScene::PutHandTiles(int view, const int* list) {
    if (!ValidView(view) || !list) return;
    // Only the standing places: the meld places above them stay untouched.
    const int size = Clamp(GetHandSize(), kHandRecords);
    // Filling starts at place 0 only when a drawn tile is present.
    int place = HasDrawnTile(view) ? 0 : 1;
    // An entry of -1 marks the current place unused but does not advance, so the next real TileId
    // lands in that same place and sets it in use again. Places past the last tile keep their old
    // state.
    for (int i = 0; i < kTileListSize && place < size; ++i) {
        TileRecord& r = m_hands[view][place];
        if (list[i] != -1) {
            r.Face = list[i];
            r.InUse = 1;
            ++place;
        } else {
            r.InUse = 0;
        }
    }
}

namespace {

// Writes only Face, skipping -1 entries, and returns how many places were written; InUse and
// Standing are left as they were.
int FillFrom(TileRecord* row, int first, int size, const int* list) {
    int place = first;
    for (int i = 0; i < kTileListSize && place < size; ++i)
        if (list[i] != -1) row[place++].Face = list[i];
    return place - first;
}

}  // namespace

int MahjongTableScene::FillHandFromPlace1(int view, const int* list) {
    if (!ValidView(view) || !list) return 0;
    return FillFrom(m_hands[view], 1, Clamp(GetHandSize(), kHandRecords), list);
}

int MahjongTableScene::FillHandFromPlace0(int view, const int* list) {
    if (!ValidView(view) || !list) return 0;
    return FillFrom(m_hands[view], 0, Clamp(GetHandSize(), kHandRecords), list);
}

void MahjongTableScene::ShiftHandIntoDrawnPlace(int view) {
    if (!ValidView(view)) return;
    TileRecord* row = m_hands[view];
    // Nothing to do when the drawn place is already filled.
    if (row[0].InUse) return;
    const int size = Clamp(GetHandSize(), kHandRecords);
    row[0].InUse = 1;
    row[0].Standing = 1;
    // Place 0 takes its nFace and Orientation from place 1 before the shift, so the new bottom
    // place draws like the rest of the row.
    row[0].nFace = row[1].nFace;
    row[0].Orientation = row[1].Orientation;
    int i = 0;
    // This is the same shift as in RemoveHandTile, but starting at place 0: each standing tile
    // moves down one place and the topmost standing place is freed.
    while (i + 1 < size && row[i + 1].Standing) {
        row[i].Face = row[i + 1].Face;
        row[i].Locked = row[i + 1].Locked;
        ++i;
    }
    row[i].InUse = 0;
    row[i].Standing = 0;
    // For the own hand, a flower now in the row locks every other tile.
    if (view == kViewOwn) LockNonFlowerTiles();
}

void MahjongTableScene::SortDrawnTileIn(int view) {
    if (!ValidView(view)) return;
    TileRecord* row = m_hands[view];
    if (!row[0].InUse) return;
    const int t = row[0].Face;
    // n is the last standing place; the drawn tile grows the row by one, into n + 1.
    const int n = LastStandingIndex(view);
    const int size = Clamp(GetHandSize(), kHandRecords);
    // The place after the last standing tile must be a standing place.
    if (n + 1 >= size) return;
    row[0].InUse = 0;
    row[0].Standing = 0;
    row[n + 1].InUse = 1;
    row[n + 1].Standing = 1;
    CGameProfile* profile = GetGameProfile();
    const int keepJoker = profile ? profile->KeepJokerPlace() : 0;
    // With KeepJokerPlace 0, a drawn joker goes to the end of the row, after the jokers SortHand
    // already put there, and is flagged with JokerMark.
    if (IsJokerTile(t) && keepJoker == 0) {
        row[n + 1].Face = t;
        row[n + 1].JokerMark = 1;
        return;
    }
    const int k = SortKey(t);
    // Place 0 gets the stop mark, whose key (5 × 10 + 8 = 58) is above any other tile's, so the
    // scan below stops at i = 0 at the latest.
    row[0].Face = kStopMarkTile;
    // Keys run in descending order, as SortHand leaves them, so scanning down from n finds the
    // last place whose key is not below k and inserts the tile after it. For example, with keys 30
    // 20 10 at places 1..3 and k = 15: i = 3 is skipped, i = 2 matches, 10 moves to place 4 and
    // the tile goes to place 3.
    for (int i = n; i >= 0; --i) {
        // Jokers at the end are stepped over, so the tile goes in before them.
        if (i > 0 && IsJokerTile(row[i].Face) && keepJoker == 0) continue;
        if (SortKey(row[i].Face) < k) continue;
        for (int j = n; j >= i + 1; --j) row[j + 1].Face = row[j].Face;
        row[i + 1].Face = t;
        break;
    }
    // The emptied drawn place is left showing the face-down tile.
    row[0].Face = kFaceDownTile;
}

int MahjongTableScene::LockNonFlowerTiles() {
    TileRecord* row = m_hands[kViewOwn];
    const int size = Clamp(GetHandSize(), kHandRecords);
    // The first pass unlocks every standing tile and counts flowers; with no flowers the hand
    // stays unlocked and 0 is returned.
    int flowers = 0;
    for (int i = 0; i < size; ++i) {
        if (!row[i].Standing || !row[i].InUse) continue;
        if (IsFlowerTile(row[i].Face)) ++flowers;
        row[i].Locked = 0;
    }
    if (flowers == 0) return 0;
    // With at least one flower, every other standing tile is locked and lowered and all buttons
    // are disabled; the flower count is returned.
    for (int i = 0; i < size; ++i) {
        if (!row[i].Standing || !row[i].InUse) continue;
        row[i].Locked = IsFlowerTile(row[i].Face) ? 0 : 1;
        row[i].Raised = 0;
    }
    DisableAllButtons();
    return flowers;
}

int MahjongTableScene::ListStandingTiles(int view, int* out) {
    if (!out) return 0;
    // out is cleared to -1 first, so an invalid view returns an empty list.
    ClearTileList(out);
    if (!ValidView(view)) return 0;
    const int size = Clamp(GetHandSize(), kHandRecords);
    int n = 0;
    for (int i = 0; i < size && n < kTileListSize; ++i)
        if (m_hands[view][i].Standing && m_hands[view][i].InUse) out[n++] = m_hands[view][i].Face;
    return n;
}

int MahjongTableScene::ListRaisedTiles(int* out) {
    if (!out) return 0;
    int at = 0;
    while (at < kTileListSize && out[at] != -1) ++at;
    const int size = Clamp(GetHandSize(), kHandRecords);
    int n = 0;
    for (int i = 0; i < size && at < kTileListSize; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        if (r.Standing && r.InUse && r.Raised) {
            out[at++] = r.Face;
            ++n;
        }
    }
    return n;
}

void MahjongTableScene::AddDiscard(int view, int tile) {
    if (!ValidView(view)) return;
    // Takes the first free record; when every discard place is in use, the tile is dropped.
    for (TileRecord& r : m_discards[view]) {
        if (r.InUse) continue;
        r.InUse = 1;
        r.Face = tile;
        // The new discard takes its nFace from the view's big-tile record.
        r.nFace = m_bigTiles[view].nFace;
        return;
    }
}

int MahjongTableScene::LastDiscardIndex(int view) {
    if (!ValidView(view)) return -1;
    // Gives -1 when the view has no discard in use.
    for (int i = kDiscardRecords - 1; i >= 0; --i)
        if (m_discards[view][i].InUse == 1) return i;
    return -1;
}

namespace {

// Writes a list of the round-state block into places first.. of a row;
// stops at the count (clamped to the list's size), an entry -1 or the row's end.
int WriteStateList(const uint8_t* state, size_t tilesOffset, size_t countOffset, int listSize,
                   TileRecord* row, int first, int rowSize) {
    int count = ReadLE32(state + countOffset);
    // A negative or oversized count from the block is pinned to 0..listSize before any tile is
    // read.
    count = count < 0 ? 0 : (count > listSize ? listSize : count);
    int place = first;
    for (int i = 0; i < count && place < rowSize; ++i) {
        const int tile = ReadLE32(state + tilesOffset + 4 * i);
        if (tile == -1) break;
        row[place].InUse = 1;
        row[place].Face = tile;
        ++place;
    }
    // Returns the place after the last one written, not a count, so a second list can continue
    // where the first stopped. For example, a count of 5 into a row of size 3 from place 0 writes
    // 3 tiles and returns 3.
    return place;
}

}  // namespace

void MahjongTableScene::RestoreDiscardRows() {
    CGameProfile* profile = GetGameProfile();
    const uint8_t* state = profile ? profile->GetRoundState() : nullptr;
    if (!state) return;
    const int chairs = Clamp(GetPlayerCount(), kRoundStateChairs);
    for (int c = 0; c < chairs; ++c) {
        const int v = ViewOfChair(c);
        if (!ValidView(v)) continue;
        // Each discard row is overwritten from place 0; places past the stored count are not
        // cleared here.
        WriteStateList(state, kDiscardTilesOffset + 144 * c, kDiscardCountsOffset + 4 * c, kDiscardRecords,
                       m_discards[v], 0, kDiscardRecords);
    }
}

void MahjongTableScene::RestoreBigTile() {
    CGameProfile* profile = GetGameProfile();
    // Only outside the discard phase does a last discard go back to the big tile.
    if (!profile || profile->IsDiscardPhase()) return;
    // The view is the one FollowingView gives for the current chair's view; its last discard moves
    // to the big tile and leaves the discard row.
    const int v = FollowingView(ViewOfChair(profile->GetCurrentChair()));
    if (!ValidView(v)) return;
    const int last = LastDiscardIndex(v);
    if (last < 0) return;
    m_bigTiles[v].InUse = 1;
    m_bigTiles[v].Face = m_discards[v][last].Face;
    m_discards[v][last].InUse = 0;
}

void MahjongTableScene::AddShownTile(int view, int tile) {
    if (!ValidView(view)) return;
    // The usable length is GetShownRowSize clamped to kShownRecords; when the row is full, the
    // tile is dropped.
    const int n = Clamp(GetShownRowSize(), kShownRecords);
    for (int i = 0; i < n; ++i) {
        TileRecord& r = m_shown[view][i];
        if (r.InUse) continue;
        r.InUse = 1;
        r.Face = tile;
        return;
    }
}

void GameTableScene::FillShownRows() {
    CGameProfile* profile = GetGameProfile();
    const uint8_t* state = profile ? profile->GetRoundState() : nullptr;
    if (!state) return;
    const int rowSize = Clamp(GetShownRowSize(), kShownRecords);
    const int chairs = Clamp(GetPlayerCount(), kRoundStateChairs);
    for (int c = 0; c < chairs; ++c) {
        const int v = ViewOfChair(c);
        if (!ValidView(v)) continue;
        // The second list continues from the place where the first list ended, within the same
        // row.
        const int next =
            WriteStateList(state, kShownFirstTilesOffset + 144 * c, kShownFirstCountsOffset + 4 * c,
                           kShownRecords, m_shown[v], 0, rowSize);
        WriteStateList(state, kShownSecondTilesOffset + 128 * c, kShownSecondCountsOffset + 4 * c,
                       kShownSecondListSize, m_shown[v], next, rowSize);
    }
}

int MahjongTableScene::IsBigTileShown(int view) { return ValidView(view) ? m_bigTiles[view].InUse : 0; }

// Ranks by band: 0..107 run nine ranks (tile 40 gives 40 % 9 + 1 = 5), 108..135 run seven, and
// 136..143 and 144..151 run eight each; anything else gives 0.
int MahjongTableScene::RankOf(int t) const {
    if (t >= 0 && t < 108) return t % 9 + 1;
    if (t >= 108 && t < 136) return (t - 108) % 7 + 1;
    if (t >= 136 && t < 144) return (t - 136) % 8 + 1;
    if (t >= 144 && t < 152) return (t - 144) % 8 + 1;
    return 0;
}

// Bands of 36 give suits 0..2, and the next bands give 3, 4 and 5. Negative ids fall into suit 0,
// and ids from 152 up give -1.
int MahjongTableScene::SuitOf(int t) const {
    if (t < 36) return 0;
    if (t < 72) return 1;
    if (t < 108) return 2;
    if (t < 136) return 3;
    if (t < 144) return 4;
    if (t < 152) return 5;
    return -1;
}

int MahjongTableScene::CanChi(const int* hand, int tile, int* out) {
    if (!hand || !out) return 0;
    CGameProfile* profile = GetGameProfile();
    // Without a profile, both joker tiles are passed as -1.
    const int j1 = profile ? profile->GetJokerTile1() : -1;
    const int j2 = profile ? profile->GetJokerTile2() : -1;
    // Returns 1 only when the returned flags have kCheckChi set; out receives whatever CheckChi
    // writes.
    return (CheckChi(hand, kTileListSize, tile, j1, j2, GetRuleFlags(), out) & kCheckChi) ? 1 : 0;
}

int MahjongTableScene::CanPeng(const int* hand, int tile, int* out) {
    if (!hand || !out) return 0;
    CGameProfile* profile = GetGameProfile();
    const int j1 = profile ? profile->GetJokerTile1() : -1;
    const int j2 = profile ? profile->GetJokerTile2() : -1;
    return (CheckPeng(hand, kTileListSize, tile, j1, j2, GetRuleFlags(), out) & kCheckPeng) ? 1 : 0;
}

int MahjongTableScene::IsJokerTile(int tile) {
    CGameProfile* profile = GetGameProfile();
    if (!profile) return 0;
    return IsJoker(tile, profile->GetJokerTile1(), profile->GetJokerTile2(), GetRuleFlags()) ? 1 : 0;
}

int MahjongTableScene::IsJokerSubstitute(int tile) {
    CGameProfile* profile = GetGameProfile();
    if (!profile) return 0;
    return IsJokerSubstituteTile(tile, profile->GetJokerTile1(), profile->GetJokerTile2(), GetRuleFlags())
               ? 1
               : 0;
}

int MahjongTableScene::IsFlowerTile(int tile) {
    // Whether a tile is a flower comes from its rule key under the current rule flags.
    return IsFlowerKey(GetTileKey(tile, GetRuleFlags())) ? 1 : 0;
}

int GameTableScene::IsFlowerTile(int tile) {
    // GameTableScene uses a different test: only the key kOneBambooKey counts.
    return GetTileKey(tile, GetRuleFlags()) == kOneBambooKey ? 1 : 0;
}
