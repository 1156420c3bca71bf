// Melds laid into the hand row by seat: 吃, 碰 and the three kongs, the
// tiles they take out of the hand, and the hands laid open at the round
// result. The standing tiles fill the row from place 0 upward, the melds
// fill it from the top downward in groups of four places.
#include "game/table/melds.h"

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/mj_table_scene.h"
#include "game/rules/seat_map.h"
#include "game/rules/tile_layout.h"
#include "game/rules/tile_rules.h"

namespace {

const int kGroupPlaces = 4;
// A group's three lower tiles and the fourth of a kong.
const int kRunTiles = 3;

// MeldMarks of the places a meld takes.
const int kMarkPeng = 1;
const int kMarkKong = 2;
const int kMarkChi = 3;

// Pixel offsets of the layouts beside the laid-tile sizes of the table.
const int kRunLead0 = 10;     // view 0: a 吃 or 碰 starts below its group's edge
const int kLead2 = 32;        // view 2: a group starts this far from the row's end
const int kTurnedLead2 = 36;  // ... and this far when it holds a turned tile
const int kTurnedShift2 = 7;  // view 2: a turned tile lies to the right
const int kTurnedDrop3 = 4;   // view 3: a turned tile lies lower
// Revealed hands.
const int kRevealEnd0 = 22;
const int kRevealLead0 = 8;
const int kRevealLead2 = 19;
const int kRevealSkip3 = 5;
const int kRevealLead3 = 12;
const int kWinningSlots3 = 5;

bool MeldView(int view) { return view == kViewNext || view == kViewPrev || view == kViewOwn; }

int Clamp(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// The sheet every tile of a seat's melds is drawn with (the view opposite's).
int SeatSheet(int view) {
    switch (view) {
        case kViewNext:
            return kViewPrev;
        case kViewPrev:
            return kViewNext;
        default:
            return kViewOpposite;
    }
}

// Where view 2's column starts: further in when the group holds a tile
// turned toward the own seat.
int Lead2(int r) { return r == kViewOwn ? kTurnedLead2 : kLead2; }

// Sheet of a drawn place after a kong: (v + 2) mod 4.
int DrawnSheet(int view) { return (view + 2) % kSceneViews; }

int At(const uint8_t* body, size_t offset) { return ReadLE32(body + offset); }

// A laid place of a meld: in use, lying, with the seat's sheet.
void Lay(TileRecord* r, int view, int face, int nFace) {
    r->InUse = 1;
    r->Standing = 0;
    r->nFace = nFace;
    r->Face = face;
    r->Orientation = SeatSheet(view);
}

// The sizes the layouts are written in, from the tile layout table.
struct MeldSizes {
    int len;      // hand length of the view
    int offX;     // view 2's meld column
    int offY;     // view 3's meld row
    int face;     // face step of views 0 and 2 (21)
    int step3;    // width of a view-3 tile (26)
    int wide3;    // width of a turned view-3 tile (33)
    int edge;     // the tile's edge (11)
    int group02;  // one group of views 0 and 2 (67)
    int group3;   // one group of view 3 (85)
};

}  // namespace

MeldRecord ReadRunMeld(const uint8_t* body) {
    MeldRecord m = {-1, -1, -1, -1, -1, -1};
    if (!body) return m;
    m.source = At(body, kMeldSourceOffset);
    m.a = At(body, kMeldTileOffset);
    m.b = At(body, kMeldTileOffset + 4);
    m.c = At(body, kMeldTileOffset + 8);
    return m;
}

MeldRecord ReadKongMeld(const uint8_t* body) {
    MeldRecord m = ReadRunMeld(body);
    if (!body) return m;
    m.d = At(body, kMeldTileOffset + 12);
    m.replacement = At(body, kMeldReplacementOffset);
    return m;
}

namespace {

MeldSizes SizesOf(MahjongTableScene* scene, const int (&t)[kTileLayoutEntries], int view) {
    MeldSizes s;
    s.len = scene->GetHandLength(view);
    s.offX = scene->GetMeldOffsetX(kViewPrev);
    s.offY = scene->GetMeldOffsetY(kViewOwn);
    s.face = t[TileLayout::LyingFace0];
    s.step3 = t[TileLayout::LyingW3];
    s.wide3 = t[TileLayout::LyingW2];
    s.edge = t[TileLayout::LyingEdge0];
    s.group02 = t[TileLayout::LyingFace3] + 2 * t[TileLayout::LyingFace0];
    s.group3 = t[TileLayout::LyingW2] + 2 * t[TileLayout::LyingW3];
    return s;
}

}  // namespace

// --- groups ---------------------------------------------------------------------

int MahjongTableScene::MeldNumber(int top) const {
    return (Clamp(GetHandPlaces(), kHandRecords) - 1 - top) / kGroupPlaces;
}

int MahjongTableScene::FreeMeldGroup(int view) {
    if (!MeldView(view)) return -1;
    for (int t = Clamp(GetHandPlaces(), kHandRecords) - 1; t - 3 >= 1; t -= kGroupPlaces)
        if (!m_hands[view][t].InUse) return t;
    return -1;
}

int MahjongTableScene::LaidMeldGroup(int view, int tile) {
    if (!MeldView(view)) return -1;
    const int key = SortKey(tile);
    for (int t = Clamp(GetHandPlaces(), kHandRecords) - 1; t - 3 >= 1; t -= kGroupPlaces) {
        // A standing tile at a group's top place is no laid group.
        const TileRecord& top = m_hands[view][t];
        if (top.InUse && !top.Standing && SortKey(top.Face) == key) return t;
    }
    return -1;
}

int MahjongTableScene::LowestMeldPlace(int view) {
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    int lowest = places;
    for (int t = places - 1; t - 3 >= 1; t -= kGroupPlaces) {
        const TileRecord& top = m_hands[view][t];
        if (top.InUse && !top.Standing) lowest = t - 3;
    }
    return lowest;
}

void MahjongTableScene::SetDrawnPlace(int view) {
    m_hands[view][0].InUse = 1;
    m_hands[view][0].Standing = 1;
}

void MahjongTableScene::EmptyLastStanding(int view, int count) {
    for (int k = 0; k < count; ++k) {
        const int i = LastStandingIndex(view);
        if (i < 0) return;
        m_hands[view][i].InUse = 0;
        m_hands[view][i].Standing = 0;
    }
}

int MahjongTableScene::ConcealedTopFace(int view) {
    AppServices* app = GetAppServices();
    if (view == kViewOwn && !(app && app->IsLookingOn())) return 1;
    CGameProfile* profile = GetGameProfile();
    // The server's mode: face up or face down, nothing else for a laid tile.
    return profile && profile->GetHandFaceMode() == 1 ? 1 : 0;
}

// --- hand steps -------------------------------------------------------------------

void MahjongTableScene::TakeChiPengTiles(int view, const uint8_t* body) {
    if (!MeldView(view) || !body) return;
    const MeldRecord m = ReadRunMeld(body);
    if (IsHandVisible(view)) {
        RemoveHandTile(view, m.b);
        RemoveHandTile(view, m.c);
        ShiftHandIntoDrawnPlace(view);
        return;
    }
    EmptyLastStanding(view, kRunTiles);
    SetDrawnPlace(view);
}

void MahjongTableScene::DrawReplacement(int view, int tile) {
    TileRecord& drawn = m_hands[view][0];
    SetDrawnPlace(view);
    drawn.nFace = 1;
    drawn.Face = tile;
    drawn.Orientation = DrawnSheet(view);
}

// The rebuild's step of both kongs: the hand copies leave (A too for a
// concealed kong), the replacement is drawn.
void MahjongTableScene::TakeRebuiltKongTiles(int view, const uint8_t* body, int concealed) {
    if (!MeldView(view) || !body) return;
    const MeldRecord m = ReadKongMeld(body);
    if (!IsHandVisible(view)) {
        EmptyLastStanding(view, kRunTiles);
        SetDrawnPlace(view);
        return;
    }
    RemoveHandTile(view, m.b);
    RemoveHandTile(view, m.c);
    RemoveHandTile(view, m.d);
    if (concealed) {
        RemoveHandTile(view, m.a);
        SortDrawnTileIn(view);
    }
    DrawReplacement(view, m.replacement);
}

void MahjongTableScene::TakeExposedKongTiles(int view, const uint8_t* body) {
    TakeRebuiltKongTiles(view, body, 0);
}

void MahjongTableScene::TakeConcealedKongTiles(int view, const uint8_t* body) {
    TakeRebuiltKongTiles(view, body, 1);
}

void MahjongTableScene::TakeAddedKongTile(int view, const uint8_t* body) {
    if (!MeldView(view) || !body) return;
    const MeldRecord m = ReadKongMeld(body);
    if (IsHandVisible(view)) {
        RemoveHandTile(view, m.a);
        SortDrawnTileIn(view);
        m_hands[view][0].Face = m.replacement;
    }
    SetDrawnPlace(view);
}

// During play the group of three is upgraded: nothing leaves the hand.
void GameTableScene::TakeExposedKongTiles(int view, const uint8_t* body) {
    if (m_restoringLayout) {
        MahjongTableScene::TakeExposedKongTiles(view, body);
        return;
    }
    if (!MeldView(view) || !body) return;
    SetDrawnPlace(view);
    if (IsHandVisible(view)) DrawReplacement(view, ReadKongMeld(body).replacement);
}

void GameTableScene::TakeConcealedKongTiles(int view, const uint8_t* body) {
    if (m_restoringLayout) {
        MahjongTableScene::TakeConcealedKongTiles(view, body);
        return;
    }
    if (!MeldView(view) || !body) return;
    const MeldRecord m = ReadKongMeld(body);
    if (!IsHandVisible(view)) {
        SetDrawnPlace(view);
        return;
    }
    RemoveHandTile(view, m.a);
    SortDrawnTileIn(view);
    DrawReplacement(view, m.replacement);
}

// --- 吃 and 碰 -------------------------------------------------------------------------

namespace {

// Lays a 吃 or 碰 into the group with top place n: the claimed tile A first
// when it came from the claimer's left, last from its right, in the middle
// and not turned from across.
void LayRun(TileRecord* row, int n, int view, int r, int m, int mark, const MeldRecord& t,
            const MeldSizes& s) {
    TileRecord* p[kRunTiles] = {&row[n], &row[n - 1], &row[n - 2]};
    int faces[kRunTiles] = {t.b, t.a, t.c};
    int turned = -1;
    switch (view) {
        case kViewNext:
            if (r == kViewOwn) {
                faces[1] = t.c;
                faces[2] = t.a;
                turned = 2;
            }
            for (int i = 0; i < kRunTiles; ++i) {
                p[i]->X = 0;
                p[i]->Y = s.group02 * m + kRunLead0 + s.face * i;
            }
            break;
        case kViewPrev: {
            const int lead = Lead2(r);
            if (r == kViewOwn) {
                faces[0] = t.a;
                faces[1] = t.b;
                turned = 0;
            }
            for (int i = 0; i < kRunTiles; ++i) {
                p[i]->X = s.offX;
                p[i]->Y = s.len - s.group02 * m - lead - s.face * i;
            }
            if (turned == 0) p[0]->X = s.offX + kTurnedShift2;
            break;
        }
        default: {
            int next = s.step3;
            if (r == kViewNext) {
                faces[0] = t.a;
                faces[1] = t.b;
                turned = 0;
                next = s.wide3;
            } else if (r == kViewPrev) {
                faces[1] = t.c;
                faces[2] = t.a;
                turned = 2;
            }
            for (int i = 0; i < kRunTiles; ++i) p[i]->Y = s.offY;
            p[0]->X = s.group3 * m;
            p[1]->X = p[0]->X + next;
            p[2]->X = p[1]->X + s.step3;
            if (turned >= 0) p[turned]->Y = s.offY + kTurnedDrop3;
            break;
        }
    }
    for (int i = 0; i < kRunTiles; ++i) {
        Lay(p[i], view, faces[i], 1);
        p[i]->MeldMark = mark;
    }
    if (turned >= 0) p[turned]->Orientation = r;
}

}  // namespace

void MahjongTableScene::LayRunMeld(int view, const uint8_t* body, int mark) {
    if (!MeldView(view) || !body) return;
    TakeChiPengTiles(view, body);
    const int n = FreeMeldGroup(view);
    if (n < 0) return;
    const MeldRecord t = ReadRunMeld(body);
    LayRun(m_hands[view], n, view, ViewOfChair(t.source), MeldNumber(n), mark, t,
           SizesOf(this, m_tileLayout, view));
}

void MahjongTableScene::LayChi(int view, const uint8_t* body) { LayRunMeld(view, body, kMarkChi); }

void MahjongTableScene::LayPeng(int view, const uint8_t* body) { LayRunMeld(view, body, kMarkPeng); }

// --- kongs --------------------------------------------------------------------------

namespace {

// Views 0 and 2 place the three lower tiles of a kong down (view 0: n,
// n-1, n-2) or up (view 2: n-1, n-2, n-3) their column, and the fourth on
// the middle one, one edge toward the back.
void PlaceKongColumn(TileRecord* row, int n, int view, int m, int lead, const MeldSizes& s) {
    if (view == kViewNext) {
        const int y = s.group02 * m;
        for (int i = 0; i < kRunTiles; ++i) {
            row[n - i].X = 0;
            row[n - i].Y = y + s.face * i;
        }
        row[n - 3].X = 0;
        row[n - 3].Y = y + s.face - s.edge;
        return;
    }
    const int f = s.len - s.group02 * m - lead;
    for (int i = 0; i < kGroupPlaces; ++i) row[n - i].X = s.offX;
    row[n - 1].Y = f;
    row[n - 2].Y = f - s.face;
    row[n - 3].Y = f - 2 * s.face;
    row[n].Y = f - s.face - s.edge;
}

// Turns an exposed kong's claimed tile toward the view r it came from.
void TurnKongTile(TileRecord* row, int n, int view, int r) {
    int p = -1;
    if (view == kViewNext && r == kViewOwn) p = n - 2;
    if (view == kViewPrev && r == kViewOwn) {
        p = n - 1;
        row[p].X += kTurnedShift2;
    }
    if (view == kViewOwn) {
        p = r == kViewNext ? n : (r == kViewPrev ? n - 2 : -1);
        if (p >= 0) row[p].Y += kTurnedDrop3;
    }
    if (p >= 0) row[p].Orientation = r;
}

}  // namespace

void MahjongTableScene::LayExposedKong(int view, const uint8_t* body) {
    if (!MeldView(view) || !body) return;
    TakeExposedKongTiles(view, body);
    const int n = FreeMeldGroup(view);
    if (n < 0) return;
    const MeldRecord t = ReadKongMeld(body);
    const int r = ViewOfChair(t.source);
    const int m = MeldNumber(n);
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    TileRecord* row = m_hands[view];
    int faces[kGroupPlaces] = {t.b, t.c, t.d, t.a};  // places n, n-1, n-2, n-3
    if (view == kViewPrev) {
        faces[0] = t.a;
        faces[1] = t.b;
        faces[2] = t.c;
        faces[3] = t.d;
    }
    for (int i = 0; i < kGroupPlaces; ++i) Lay(&row[n - i], view, faces[i], 1);
    if (view != kViewOwn) {
        PlaceKongColumn(row, n, view, m, view == kViewPrev ? Lead2(r) : 0, s);
    } else {
        for (int i = 0; i < kRunTiles; ++i) row[n - i].Y = s.offY;
        row[n - 3].Y = s.offY - s.edge;
        row[n].X = s.group3 * m;
        row[n - 1].X = row[n].X + (r == kViewNext ? s.wide3 : s.step3);
        row[n - 2].X = row[n - 1].X + s.step3;
        row[n - 3].X = row[n - 1].X;
        for (int i = 0; i < kGroupPlaces; ++i) row[n - i].MeldMark = kMarkKong;
    }
    TurnKongTile(row, n, view, r);
}

void MahjongTableScene::LayConcealedKong(int view, const uint8_t* body) {
    if (!MeldView(view) || !body) return;
    TakeConcealedKongTiles(view, body);
    const int n = FreeMeldGroup(view);
    if (n < 0) return;
    const MeldRecord t = ReadKongMeld(body);
    const int m = MeldNumber(n);
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    TileRecord* row = m_hands[view];
    int faces[kGroupPlaces] = {t.a, t.b, t.c, t.d};  // places n, n-1, n-2, n-3
    int top = n - 3;
    if (view == kViewOwn) {
        faces[0] = t.b;
        faces[1] = t.c;
        faces[2] = t.d;
        faces[3] = t.a;
    } else if (view == kViewPrev) {
        top = n;
    }
    const int topFace = ConcealedTopFace(view);
    for (int i = 0; i < kGroupPlaces; ++i) Lay(&row[n - i], view, faces[i], n - i == top ? topFace : 0);
    if (view != kViewOwn) {
        PlaceKongColumn(row, n, view, m, kLead2, s);
        return;
    }
    for (int i = 0; i < kRunTiles; ++i) {
        row[n - i].Y = s.offY;
        row[n - i].X = s.group3 * m + s.step3 * i;
    }
    row[n - 3].Y = s.offY - s.edge;
    row[n - 3].X = row[n - 1].X;
    for (int i = 0; i < kGroupPlaces; ++i) row[n - i].MeldMark = kMarkKong;
}

void MahjongTableScene::LayAddedKong(int view, const uint8_t* body) {
    if (!MeldView(view) || !body) return;
    TakeAddedKongTile(view, body);
    const MeldRecord t = ReadKongMeld(body);
    const int n = LaidMeldGroup(view, t.a);
    if (n < 0) return;
    const int edge = m_tileLayout[TileLayout::LyingEdge0];
    TileRecord* row = m_hands[view];
    for (int i = 0; i < kGroupPlaces; ++i) row[n - i].MeldMark = kMarkKong;
    Lay(&row[n - 3], view, t.a, 1);
    row[n - 3].Y = row[n - 1].Y - edge;
    row[n - 3].X = view == kViewNext ? 0 : row[n - 1].X;
    if (view == kViewPrev) row[n - 3].Z = row[n].Z + 1;
}

namespace {

// The own 韶 that a kong completes no longer counts as one.
void ForgetShaoKey(int* keys, int count, int key) {
    for (int i = 0; i < count; ++i) {
        if (keys[i] == key) {
            keys[i] = -1;
            return;
        }
    }
}

}  // namespace

int GameTableScene::TakeKongOnGroup(int view, const uint8_t* body, int concealed) {
    if (!MeldView(view) || !body) return -1;
    const MeldRecord t = ReadKongMeld(body);
    if (view == kViewOwn) ForgetShaoKey(m_shaoKeys, kShaoKeySlots, GetTileKey(t.a, GetRuleFlags()));
    if (concealed)
        TakeConcealedKongTiles(view, body);
    else
        TakeExposedKongTiles(view, body);
    return LaidMeldGroup(view, t.a);
}

void GameTableScene::LayExposedKong(int view, const uint8_t* body) {
    if (m_restoringLayout) {
        MahjongTableScene::LayExposedKong(view, body);
        return;
    }
    const int n = TakeKongOnGroup(view, body, 0);
    if (n < 0) return;
    const MeldRecord t = ReadKongMeld(body);
    const int r = ViewOfChair(t.source);
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    TileRecord* row = m_hands[view];
    for (int i = 0; i < kGroupPlaces; ++i) row[n - i].nFace = 1;
    Lay(&row[n - 3], view, t.a, 1);
    switch (view) {
        case kViewNext:
            row[n - 3].X = 0;
            row[n - 3].Y = row[n].Y + s.face - s.edge;
            break;
        case kViewPrev:
            PlaceKongColumn(row, n, view, MeldNumber(n), Lead2(r), s);
            break;
        default:
            row[n - 3].MeldMark = kMarkKong;
            row[n - 3].Y = s.offY - s.edge;
            row[n - 3].X = row[n - 1].X;
            break;
    }
    TurnKongTile(row, n, view, r);
}

void GameTableScene::LayConcealedKong(int view, const uint8_t* body) {
    if (m_restoringLayout) {
        MahjongTableScene::LayConcealedKong(view, body);
        return;
    }
    const int n = TakeKongOnGroup(view, body, 1);
    if (n < 0) return;
    const MeldRecord t = ReadKongMeld(body);
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    TileRecord* row = m_hands[view];
    Lay(&row[n - 3], view, t.a, ConcealedTopFace(view));
    switch (view) {
        case kViewNext:
            row[n - 3].X = 0;
            row[n - 3].Y = row[n].Y + s.face - s.edge;
            break;
        case kViewPrev:
            row[n - 3].X = s.offX;
            row[n - 3].Y = row[n - 1].Y - s.edge;
            row[n - 3].Z = row[n].Z + 1;
            break;
        default:
            for (int i = 0; i < kGroupPlaces; ++i) row[n - i].MeldMark = kMarkKong;
            row[n - 3].Y = s.offY - s.edge;
            row[n - 3].X = row[n - 1].X;
            break;
    }
}

// --- revealed hands --------------------------------------------------------------------

namespace {

// Where laid-open hand place p lies.
void PlaceRevealed(TileRecord* r, int view, int p, const MeldSizes& s) {
    switch (view) {
        case kViewNext:
            r->X = 0;
            r->Y = s.len - kRevealEnd0 - s.face * (p + 1) - kRevealLead0;
            break;
        case kViewPrev:
            r->X = s.offX;
            r->Y = s.face * p + kRevealLead2;
            break;
        default:
            r->X = s.len - s.step3 * (p + kRevealSkip3) - kRevealLead3;
            r->Y = s.offY;
            break;
    }
}

}  // namespace

namespace {

// The list cut so that it fills no place of a laid group: at most `room`
// tiles.
void CutList(const int* list, int room, int* out) {
    MahjongTableScene::ClearTileList(out);
    int kept = 0;
    for (int i = 0; i < kTileListSize && kept < room; ++i)
        if (list[i] != -1) out[kept++] = list[i];
}

}  // namespace

void MahjongTableScene::RevealHand(int view, const int* list) {
    if (!MeldView(view) || !list) return;
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    // Places 1 .. below the lowest laid group take the server's tiles.
    int tiles[kTileListSize];
    CutList(list, LowestMeldPlace(view) - 1, tiles);
    const int k = FillHandFromPlace1(view, tiles);
    if (k == 0) return;
    TileRecord* row = m_hands[view];
    SortHand(row, 1, k);
    for (int i = 1; i < places; ++i) row[i].nFace = 1;
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    for (int p = 1; p <= k; ++p) {
        Lay(&row[p], view, row[p].Face, 1);
        PlaceRevealed(&row[p], view, p, s);
    }
}

void MahjongTableScene::RevealHandWithDrawn(int view, const int* list) {
    if (!MeldView(view) || !list) return;
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    int tiles[kTileListSize];
    CutList(list, LowestMeldPlace(view), tiles);
    const int k = FillHandFromPlace0(view, tiles);
    if (k == 0) return;
    TileRecord* row = m_hands[view];
    SortHand(row, 0, k - 1);
    for (int i = 0; i < places; ++i) row[i].nFace = 1;
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    for (int p = 1; p < k; ++p) {
        Lay(&row[p], view, row[p].Face, 1);
        PlaceRevealed(&row[p], view, p, s);
    }
    ShowWinningTile(view, row[0].Face);
}

void MahjongTableScene::ShowWinningTile(int view, int tile) {
    if (!MeldView(view)) return;
    const MeldSizes s = SizesOf(this, m_tileLayout, view);
    TileRecord& r = m_hands[view][0];
    Lay(&r, view, tile, 1);
    switch (view) {
        case kViewNext:
            r.X = 0;
            r.Y = s.len - s.edge - s.face;
            break;
        case kViewPrev:
            r.X = s.offX;
            r.Y = 0;
            break;
        default:
            r.X = s.len - kWinningSlots3 * s.step3;
            r.Y = s.offY;
            break;
    }
}
