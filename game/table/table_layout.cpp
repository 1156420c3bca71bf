// Where the parts of the table lie, by view position, in the compact
// (small-screen) and the normal layout. Halvings truncate toward zero.
#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/mj_table_scene.h"
#include "game/rules/tile_layout.h"

namespace {

const int kCompactCentreLift = 10;
const int kNormalCentreLift = 30;
// The clock square starts kClockInset inside the centre area's left edge and is kClockSize wide.
// GetInfoRect leaves one more inset after it, so with c.left 200 the info area starts at 200 + 10
// + 76 + 10 = 296.
const int kClockInset = 10;
const int kClockSize = 76;
// Added to the tile-width products in GetHandLength. The own hand adds kOwnHandLengthExtra; the
// other hands add kHandLengthExtra.
const int kHandLengthExtra = 10;
const int kOwnHandLengthExtra = 12;
const int kOwnHandThicknessExtra = 10;
// The compact layout keeps a fixed margin from the world edge. The normal layout clears the system
// bar height plus kSystemBarGap.
const int kCompactMargin = 10;
const int kSystemBarGap = 4;
// GetHandRect adds these lifts to GetCentreLift, so side hands rise together with the centre area.
const int kCompactSideLift = 16;
const int kNormalSideLift = 10;
const int kCompactDiscardGap = 2;
const int kNormalDiscardGap = 10;
// A discard area holds two rows of ten lying tiles; GetDiscardRect sizes it from these counts.
const int kDiscardRows = 2;
const int kDiscardRowLength = 10;
const int kDiscardLift = 10;
// In the normal layout the view-2 shown row ends this far above the hand's bottom. In the compact
// layout it ends this far above the own discard area's bottom.
const int kCompactShownRowCut = 30;
const int kNormalShownRowCut = 50;
const int kNormalShownRowInset = 40;
const int kBigTileSideGap = 20;
// Between a big tile and its hand without a game profile.
const int kDefaultBigTileGap = 24;
// The wall is cut into 2 * kWallSeats equal parts of tiles. GetWallSections takes size / 6 and
// size % 6 from it.
const int kWallSeats = 3;

// The rect getters clear their output and return on any view outside 0..kSceneViews-1.
bool ValidView(int view) { return view >= 0 && view < kSceneViews; }
// The top position (view 1) never holds a chair at a table of three.
const int kEmptyView = 1;
// Only the views that can hold a chair are mapped to wall sections.
bool SeatedView(int view) { return ValidView(view) && view != kEmptyView; }

}  // namespace

// Yields 1 only when app services exist and report a small screen. Without services the normal
// layout is used.
int MahjongTableScene::IsCompactLayout() const {
    AppServices* app = GetAppServices();
    return app && app->IsSmallScreen() ? 1 : 0;
}

int MahjongTableScene::GetCentreLift() { return IsCompactLayout() ? kCompactCentreLift : kNormalCentreLift; }

// Centres the centre area in the world, then raises it by the lift. Example: world 800x600, centre
// 400x300, normal lift 30 gives left 200, top 300 - 150 - 30 = 120, right 600, bottom 420.
void MahjongTableScene::GetCentreRect(RECT* out) {
    if (!out) return;
    const int w = GetWorldWidth();
    const int h = GetWorldHeight();
    out->left = w / 2 - GetCentreWidth() / 2;
    out->top = h / 2 - GetCentreHeight() / 2 - GetCentreLift();
    out->right = out->left + GetCentreWidth();
    out->bottom = out->top + GetCentreHeight();
}

// The info area shares the centre area's top, right and bottom. It begins one inset past the clock
// square.
void MahjongTableScene::GetInfoRect(RECT* out) {
    if (!out) return;
    RECT c;
    GetCentreRect(&c);
    const int clockRight = c.left + kClockInset + kClockSize;
    *out = RECT{clockRight + kClockInset, c.top, c.right, c.bottom};
}

// The own view counts only its tiles at OwnTileW. Every other view counts two more tiles at
// StandW1. Example: 13 tiles at OwnTileW 40 gives 13 * 40 + 12 = 532; at StandW1 20 it gives 15 *
// 20 + 10 = 310.
int MahjongTableScene::GetHandLength(int view) {
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    if (view == kSceneViews - 1) return GetHandSize() * t[TileLayout::OwnTileW] + kOwnHandLengthExtra;
    return (GetHandSize() + 2) * t[TileLayout::StandW1] + kHandLengthExtra;
}

// Own hands are OwnTileH plus an extra. The others are one standing tile's rise plus step, which
// matches the side cell height in the picture code.
int MahjongTableScene::GetHandThickness(int view) {
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    if (view == kSceneViews - 1) return t[TileLayout::OwnTileH] + kOwnHandThicknessExtra;
    return t[TileLayout::StandRise0] + t[TileLayout::StandStep0];
}

// Views 0 and 2 stand upright at the left and right edges, centred vertically and then raised by
// s. View 1 lies along the top edge and the rest along the bottom, centred horizontally. Example,
// compact on a 600-high world with len 300: m is 10, s is 16 + 10 = 26, so top is 300 - 150 - 26 =
// 124 and bottom is 424.
void MahjongTableScene::GetHandRect(int view, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, 0, 0};
    if (!ValidView(view)) return;
    const int w = GetWorldWidth();
    const int h = GetWorldHeight();
    const int len = GetHandLength(view);
    const int thick = GetHandThickness(view);
    const bool compact = IsCompactLayout() != 0;
    // m is the gap between the world edge and the hand's outer side.
    const int m = compact ? kCompactMargin : GetSystemBarHeight() + kSystemBarGap;
    const int s = (compact ? kCompactSideLift : kNormalSideLift) + GetCentreLift();
    switch (view) {
        case 0:
            out->left = m;
            out->top = h / 2 - len / 2 - s;
            out->right = m + thick;
            break;
        case 2:
            out->left = w - m - thick;
            out->top = h / 2 - len / 2 - s;
            out->right = w - m;
            break;
        case 1:
            out->left = w / 2 - len / 2;
            out->top = m;
            out->bottom = m + thick;
            break;
        default:
            out->left = w / 2 - len / 2;
            out->top = h - m - thick;
            out->bottom = h - m;
            break;
    }
    // Each case set three sides; the fourth follows from the hand length, along Y for side views
    // and along X for end views.
    if (view == 0 || view == 2)
        out->bottom = out->top + len;
    else
        out->right = out->left + len;
}

// Only view 2 shifts melds. The offset thickness minus LyingW2 puts a lying tile's right side at
// the hand's thickness from its left.
int MahjongTableScene::GetMeldOffsetX(int view) {
    return view == 2 ? GetHandThickness(view) - m_tileLayout[TileLayout::LyingW2] : 0;
}

// For the own view a lying tile (edge plus face) is centred across the hand thickness. Example:
// thickness 70, edge 10, face 40 gives (70 - 50) / 2 = 10.
int MahjongTableScene::GetMeldOffsetY(int view) {
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    if (view == 1) return t[TileLayout::LyingEdge1];
    if (view == kSceneViews - 1)
        return (GetHandThickness(view) - t[TileLayout::LyingEdge3] - t[TileLayout::LyingFace3]) / 2;
    return 0;
}

// q is the stacks per section, two tiles to a stack. Remainder tiles add one stack to section 0 at
// r >= 2 and one to section 3 at r >= 4. Section 2 belongs to no chair and stays empty. Example:
// size 92 gives q 15, r 2, so 16, 15, 0, 15, which is 46 stacks or 92 tiles. out must hold four
// entries.
void MahjongTableScene::GetWallSections(int out[kSceneViews]) {
    const int size = GetWallSize();
    const int q = size / (2 * kWallSeats);
    const int r = size % (2 * kWallSeats);
    out[0] = r >= 2 ? q + 1 : q;
    out[1] = q;
    out[2] = 0;
    out[3] = r >= 4 ? q + 1 : q;
}

namespace {

// Wall section of a chair: chair 1 the first, chair 2 the second, chair 0
// the fourth; the third has no chair.
int WallSectionOfChair(int chair) {
    // Any chair but 0, 1 or 2 yields -1, which callers treat as no wall.
    switch (chair) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 0:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

// The empty view, and any view whose chair has no section, gets no stacks.
int MahjongTableScene::GetWallStacks(int view) {
    const int section = WallSectionOfChair(SeatedView(view) ? ChairOfView(view) : -1);
    if (section < 0) return 0;
    int sections[kSceneViews];
    GetWallSections(sections);
    return sections[section];
}

// Returns the index of the view's first wall record: two records per stack, summed over the
// earlier sections. Example with sections 16, 15, 0, 15: chair 0 (section 3) starts at 2 * (16 +
// 15 + 0) = 62.
int MahjongTableScene::GetWallStart(int view) {
    const int section = WallSectionOfChair(SeatedView(view) ? ChairOfView(view) : -1);
    if (section < 0) return 0;
    int sections[kSceneViews];
    GetWallSections(sections);
    int start = 0;
    for (int i = 0; i < section; ++i) start += 2 * sections[i];
    return start;
}

// The strip hugs the centre area. View 0 is to its left and view 2 to its right, both ending at
// c.bottom and reaching up by n steps. View 1 is above, aligned to the right edge. Other views are
// below, centred. A view with no stacks gets a strip of zero length.
void MahjongTableScene::GetWallRect(int view, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, 0, 0};
    if (!ValidView(view)) return;
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int n = GetWallStacks(view);
    // The strip is extended by twice WallLift beyond the stacks' steps.
    const int lift2 = 2 * t[TileLayout::WallLift];
    RECT c;
    GetCentreRect(&c);
    switch (view) {
        case 0:
            *out = RECT{c.left - t[TileLayout::WallSideWidth],
                        c.bottom - lift2 - n * t[TileLayout::WallSideStep], c.left, c.bottom};
            break;
        case 2:
            *out = RECT{c.right, c.bottom - lift2 - n * t[TileLayout::WallSideStep],
                        c.right + t[TileLayout::WallSideWidth], c.bottom};
            break;
        case 1:
            *out = RECT{c.right - n * t[TileLayout::WallEndStep],
                        c.top - lift2 - t[TileLayout::WallEndHeight], c.right, c.top};
            break;
        default:
            out->left = c.left + (c.right - c.left) / 2 - (n * t[TileLayout::WallEndStep]) / 2;
            out->top = c.bottom;
            out->right = out->left + n * t[TileLayout::WallEndStep];
            out->bottom = c.bottom + t[TileLayout::WallEndHeight] + lift2;
            break;
    }
}

// Each discard area lies outside its view's wall strip, g away from it. Side areas are two lying
// tiles wide and ten faces plus an edge tall, with the bottom kDiscardLift above the wall's
// bottom. End areas are ten tiles wide and two faces plus an edge deep. Because the wall strip
// depends on GetWallStacks, this rect follows the wall size.
void MahjongTableScene::GetDiscardRect(int view, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, 0, 0};
    if (!ValidView(view)) return;
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int g = IsCompactLayout() ? kCompactDiscardGap : kNormalDiscardGap;
    RECT a;
    GetWallRect(view, &a);
    const int sideHeight = kDiscardRowLength * t[TileLayout::LyingFace2] + t[TileLayout::LyingEdge0];
    switch (view) {
        case 0:
            out->left = a.left - g - kDiscardRows * t[TileLayout::LyingW0];
            out->right = a.left - g;
            out->bottom = a.bottom - kDiscardLift;
            out->top = out->bottom - sideHeight;
            break;
        case 2:
            out->left = a.right + g;
            out->right = a.right + g + kDiscardRows * t[TileLayout::LyingW2];
            out->bottom = a.bottom - kDiscardLift;
            out->top = out->bottom - sideHeight;
            break;
        case 1:
            out->left = a.right - g - kDiscardRowLength * t[TileLayout::LyingW1];
            out->right = a.right - g;
            out->bottom = a.top - g;
            out->top = out->bottom - kDiscardRows * t[TileLayout::LyingFace1] - t[TileLayout::LyingEdge1];
            break;
        default:
            out->left = a.left + (a.right - a.left) / 2 - (kDiscardRowLength * t[TileLayout::LyingW3]) / 2;
            out->top = a.bottom + g;
            out->right = out->left + kDiscardRowLength * t[TileLayout::LyingW3];
            out->bottom = a.bottom + g + kDiscardRows * t[TileLayout::LyingFace3] + t[TileLayout::LyingEdge3];
            break;
    }
}

// The shown row runs beside the hand on its table side, holding GetShownRowSize tiles. In the
// compact layout views 2, 1 and the own view take one end from another view's discard area: view
// 3's bottom, view 2's right and view 0's left, respectively. In the normal layout they take it
// from their own hand rect.
void MahjongTableScene::GetShownRowRect(int view, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, 0, 0};
    if (!ValidView(view)) return;
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int n = GetShownRowSize();
    RECT hd;
    GetHandRect(view, &hd);
    const bool compact = IsCompactLayout() != 0;
    switch (view) {
        case 0:
            out->left = hd.right;
            // Compact view 0 starts one face below the hand's top.
            out->top = compact ? hd.top + t[TileLayout::LyingFace0] : hd.top;
            out->right = hd.right + t[TileLayout::LyingW0];
            out->bottom = out->top + n * t[TileLayout::LyingFace0] + t[TileLayout::LyingEdge0];
            break;
        case 2: {
            out->left = hd.left - t[TileLayout::LyingW2];
            out->right = hd.left;
            if (compact) {
                RECT d;
                GetDiscardRect(3, &d);
                out->bottom = d.bottom - kCompactShownRowCut;
            } else {
                out->bottom = hd.bottom - kNormalShownRowCut;
            }
            out->top = out->bottom - n * t[TileLayout::LyingFace2] - t[TileLayout::LyingEdge2];
            break;
        }
        case 1: {
            if (compact) {
                RECT d;
                GetDiscardRect(2, &d);
                out->right = d.right;
            } else {
                out->right = hd.right;
            }
            out->left = out->right - n * t[TileLayout::LyingW1];
            out->top = hd.bottom;
            out->bottom = hd.bottom + t[TileLayout::LyingEdge1] + t[TileLayout::LyingFace1];
            break;
        }
        default: {
            if (compact) {
                RECT d;
                GetDiscardRect(0, &d);
                out->left = d.left;
            } else {
                out->left = hd.left + kNormalShownRowInset;
            }
            out->top = hd.top - t[TileLayout::LyingEdge3] - t[TileLayout::LyingFace3];
            out->right = out->left + n * t[TileLayout::LyingW3];
            out->bottom = hd.top;
            break;
        }
    }
}

// The big tile lies beside the hand, centred along its length and gap away from it. Side views add
// kBigTileSideGap. Example: hand length 300 and th 60 put the top at hd.top + 120. Without a game
// profile the gap is kDefaultBigTileGap.
void MahjongTableScene::GetBigTileRect(int view, RECT* out) {
    if (!out) return;
    *out = RECT{0, 0, 0, 0};
    if (!ValidView(view)) return;
    const int tw = m_tileLayout[TileLayout::OwnTileW];
    const int th = m_tileLayout[TileLayout::OwnTileH];
    RECT hd;
    GetHandRect(view, &hd);
    const int len = GetHandLength(view);
    CGameProfile* profile = GetGameProfile();
    const int gap = profile ? profile->GetBigTileGap() : kDefaultBigTileGap;
    switch (view) {
        case 0:
            out->left = hd.right + gap + kBigTileSideGap;
            out->top = hd.top + (len - th) / 2;
            break;
        case 2:
            out->left = hd.left - gap - kBigTileSideGap - tw;
            out->top = hd.top + (len - th) / 2;
            break;
        case 1:
            out->left = hd.left + (len - tw) / 2;
            out->top = hd.bottom + gap;
            break;
        default:
            out->left = hd.left + (len - tw) / 2;
            out->top = hd.top - gap - th;
            break;
    }
    out->right = out->left + tw;
    out->bottom = out->top + th;
}

// --- places inside the areas ------------------------------------------------

namespace {

// Depth values per view group. For views 0 and 2 the wall index a is subtracted or added, so
// neighbouring stacks get distinct depths.
const int kWallUpperZ0 = 1400, kWallLowerZ0 = 1200;  // left and right walls, by wall index
const int kWallUpperZ1 = 1200, kWallLowerZ1 = 1000;  // top wall
const int kWallUpperZ3 = 1600, kWallLowerZ3 = 1400;  // own wall
const int kHandZ = 2400;
const int kOwnHandZ = 2800;
// Hand places start kHandEndGap from one end of the hand; the top hand starts at kTopHandGap.
const int kHandEndGap = 12;
const int kTopHandGap = 10;
const int kOwnHandY = 10;
// Discard records: two rows of ten at 0..19, a third row of nine at 20..28 and a fourth of seven
// at 29..35.
const int kDiscardRowPlaces = 10;
const int kThirdRowPlaces = 9;
const int kFourthRowPlaces = 7;
const int kThirdRowStart = 20;
const int kFourthRowStart = 29;
const int kShownZ = 1000;
const int kBigTileZ = 3000;

// Keeps a count within 0..limit so the loops below stay inside their record arrays.
int Clamp(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

void SetPlace(TileRecord* r, int x, int y, int z) {
    r->X = x;
    r->Y = y;
    r->Z = z;
}

}  // namespace

// Every wall record is cleared first, so records no stack reaches stay zero. Each stack fills an
// upper record a and a lower record a + 1, starting at GetWallStart. The loop stops before a pair
// would pass kWallRecords.
void MahjongTableScene::LayoutWall() {
    std::memset(m_wall, 0, sizeof m_wall);
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int side = t[TileLayout::WallSideStep];
    const int end = t[TileLayout::WallEndStep];
    const int lift = t[TileLayout::WallLift];
    // Side walls step along Y by WallSideStep and end walls step along X by WallEndStep. Views 0
    // and 3 count j from the far end. Example: view 0 with 15 stacks puts j = 0 at Y = 14 * side.
    for (int v = 0; v < kSceneViews; ++v) {
        const int n = GetWallStacks(v);
        const int start = GetWallStart(v);
        for (int j = 0; j < n; ++j) {
            const int a = start + 2 * j;
            if (a < 0 || a + 1 >= kWallRecords) break;
            TileRecord* upper = &m_wall[a];
            TileRecord* lower = &m_wall[a + 1];
            upper->View = lower->View = v;
            switch (v) {
                case 0:
                    SetPlace(upper, 0, (n - 1 - j) * side, kWallUpperZ0 - a);
                    // The lower record sits lift below its upper one; view 0 uses lift - 1.
                    SetPlace(lower, 0, upper->Y + lift - 1, kWallLowerZ0 - a);
                    break;
                case 1:
                    SetPlace(upper, j * end, 0, kWallUpperZ1);
                    SetPlace(lower, j * end, lift, kWallLowerZ1);
                    break;
                case 2:
                    SetPlace(upper, 0, j * side, kWallUpperZ0 + a);
                    SetPlace(lower, 0, upper->Y + lift, kWallLowerZ0 + a);
                    break;
                default:
                    SetPlace(upper, (n - 1 - j) * end, 0, kWallUpperZ3);
                    SetPlace(lower, (n - 1 - j) * end, lift, kWallLowerZ3);
                    break;
            }
        }
    }
}

// Places are clamped to kHandRecords and standing tiles to places. Every place gets its view and
// depth; only standing ones get a position. Standing tiles are face down, with nFace 2 for other
// views and 1 for the own view; that nFace value selects the side sheet in the picture code.
// Positions count from one end of the hand. Place 0 is then moved to the end.
void MahjongTableScene::LayoutHands() {
    std::memset(m_hands, 0, sizeof m_hands);
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    const int standing = Clamp(GetHandSize(), places);
    for (int v = 0; v < kSceneViews; ++v) {
        const int len = GetHandLength(v);
        const int thick = GetHandThickness(v);
        TileRecord* row = m_hands[v];
        for (int i = 0; i < places; ++i) {
            row[i].View = v;
            row[i].Z = v == 0 ? kHandZ - i : (v == kSceneViews - 1 ? kOwnHandZ - i : kHandZ + i);
        }
        for (int i = 0; i < standing; ++i) {
            TileRecord& r = row[i];
            r.Face = kFaceDownTile;
            r.Standing = 1;
            r.nFace = v == kSceneViews - 1 ? 1 : 2;
            switch (v) {
                case 0:
                    r.X = 0;
                    r.Y = len - kHandEndGap - (i + 1) * t[TileLayout::StandStep0] - t[TileLayout::StandRise0];
                    break;
                case 1:
                    r.X = t[TileLayout::LyingW1] * i + kTopHandGap;
                    r.Y = 0;
                    break;
                case 2:
                    r.X = thick - t[TileLayout::StandWidth2];
                    r.Y = t[TileLayout::StandStep2] * i + kHandEndGap;
                    break;
                default:
                    // Example for the own view with 13 tiles, OwnTileW 40 and len 532: place 1
                    // lies at X 532 - 12 - 80 = 440. Place 0 is first put at 480, then moved to
                    // 492.
                    r.X = len - kHandEndGap - (i + 1) * t[TileLayout::OwnTileW];
                    r.Y = kOwnHandY;
                    break;
            }
        }
        // With no standing tiles place 0 keeps its zero position.
        if (standing == 0) continue;
        // The drawn-tile place lies one step beyond place 1.
        switch (v) {
            case 0:
                row[0].Y = len - t[TileLayout::StandRise0] - t[TileLayout::StandStep0];
                break;
            case 1:
                row[0].X = 0;
                break;
            case 2:
                row[0].Y = 0;
                break;
            default:
                row[0].X = len - t[TileLayout::OwnTileW];
                break;
        }
    }
}

// Each view's records get the view and nFace 1; nFace 1 picks a face-up laid cell. The first two
// rows place k and k + 10 side by side. Views 1 and 2 run from the far end through last - k.
// Example, view 3: k = 2 puts place 2 at (2 * w3, 0) and place 12 at (2 * w3, f3).
void MahjongTableScene::LayoutDiscardRows() {
    std::memset(m_discards, 0, sizeof m_discards);
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int w0 = t[TileLayout::LyingW0], f0 = t[TileLayout::LyingFace0];
    const int w2 = t[TileLayout::LyingW2], f2 = t[TileLayout::LyingFace2];
    const int w1 = t[TileLayout::LyingW1], f1 = t[TileLayout::LyingFace1];
    const int w3 = t[TileLayout::LyingW3], f3 = t[TileLayout::LyingFace3];
    const int last = kDiscardRowPlaces - 1;
    for (int v = 0; v < kSceneViews; ++v) {
        TileRecord* row = m_discards[v];
        for (int i = 0; i < kDiscardRecords; ++i) {
            row[i].View = v;
            row[i].nFace = 1;
        }
        for (int k = 0; k < kDiscardRowPlaces; ++k) {
            TileRecord* first = &row[k];
            TileRecord* second = &row[kDiscardRowPlaces + k];
            switch (v) {
                case 0:
                    SetPlace(first, w0, f0 * k, 100 + k);
                    SetPlace(second, 0, f0 * k, 110 + k);
                    break;
                case 1:
                    SetPlace(first, w1 * (last - k), f1, 100 - k);
                    SetPlace(second, w1 * (last - k), 0, 90 - k);
                    break;
                case 2:
                    SetPlace(first, 0, f2 * (last - k), 100 - k);
                    SetPlace(second, w2, f2 * (last - k), 90 - k);
                    break;
                default:
                    SetPlace(first, w3 * k, 0, 100 + k);
                    SetPlace(second, w3 * k, f3, 110 + k);
                    break;
            }
        }
        // Third-row places sit half a tile over the first rows with a 4-unit shift. Example, view
        // 3: m = 0 is at (w3 / 2, f3 / 2 - 4).
        for (int m = 0; m < kThirdRowPlaces; ++m) {
            TileRecord* r = &row[kThirdRowStart + m];
            switch (v) {
                case 0:
                    SetPlace(r, w0 / 2, f0 * m + f0 / 2 - 4, 200 + m);
                    break;
                case 1:
                    SetPlace(r, w1 * (last - m) - w1 / 2, f1 / 2 - 4, 200);
                    break;
                case 2:
                    SetPlace(r, w2 / 2, f2 * (last - 1 - m) + 4, 200 - m);
                    break;
                default:
                    SetPlace(r, w3 * m + w3 / 2, f3 / 2 - 4, 200);
                    break;
            }
        }
        // Fourth-row places get depth 300, above the third row's 200 and the first rows' 100-range
        // values.
        for (int j = 0; j < kFourthRowPlaces; ++j) {
            TileRecord* r = &row[kFourthRowStart + j];
            switch (v) {
                case 0:
                    SetPlace(r, w0 / 2, f0 * (j + 1) - 4, 300);
                    break;
                case 1:
                    SetPlace(r, w1 * (last - 1 - j), 0, 300);
                    break;
                case 2:
                    SetPlace(r, w2 / 2, f2 * (last - 2 - j) + 4, 300);
                    break;
                default:
                    SetPlace(r, w3 * j + w3, 0, 300);
                    break;
            }
        }
    }
}

// n is clamped to kShownRecords. Views 1 and 2 put place 0 at the far end and lower the depth as i
// grows; views 0 and 3 start at the origin and raise it.
void MahjongTableScene::LayoutShownRows() {
    std::memset(m_shown, 0, sizeof m_shown);
    const int(&t)[kTileLayoutEntries] = m_tileLayout;
    const int n = Clamp(GetShownRowSize(), kShownRecords);
    for (int v = 0; v < kSceneViews; ++v) {
        for (int i = 0; i < n; ++i) {
            TileRecord* r = &m_shown[v][i];
            r->View = v;
            switch (v) {
                case 0:
                    SetPlace(r, 0, t[TileLayout::LyingFace0] * i, kShownZ + i);
                    break;
                case 1:
                    SetPlace(r, (n - 1 - i) * t[TileLayout::LyingW1], 0, kShownZ - i);
                    break;
                case 2:
                    SetPlace(r, 0, (n - 1 - i) * t[TileLayout::LyingFace2], kShownZ - i);
                    break;
                default:
                    SetPlace(r, t[TileLayout::LyingW3] * i, 0, kShownZ + i);
                    break;
            }
        }
    }
}

// Big tiles share one depth above every other kind's and keep zero offsets; TileSpriteCentre
// ignores the offsets for this kind.
void MahjongTableScene::ResetBigTiles() {
    std::memset(m_bigTiles, 0, sizeof m_bigTiles);
    for (int v = 0; v < kSceneViews; ++v) {
        m_bigTiles[v].View = v;
        m_bigTiles[v].Z = kBigTileZ;
        m_bigTiles[v].nFace = 1;
    }
}
