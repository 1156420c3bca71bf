// The own hand's order, hit test and drag, and the refresh of the hand, wall
// and table sprites.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/app_services.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/particle_emitter.h"
#include "engine/entities/picture_entity.h"
#include "game/profile/game_profile.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"
#include "game/rules/tile_layout.h"

namespace {

bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

int Clamp(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// A dragged tile gets this Z so it draws over the row; OnTileDragDrop restores the saved Z.
const int kDraggedTileZ = 2900;
// A resting tile sits this many pixels below a raised one.
const int kRestingLift = 10;
const int kSweepParticles = 5;
// StartSortSweep emits this many particles per hand place the sweep crosses.
const int kSweepParticlesPerPlace = 4;
const int kSweepParticleInterval = 10;
const int kSweepSpeed = 3;
const double kSweepGrowth = 0.3;
const double kSweepFadeStep = -0.05;
const int kDiceWidth = 106;
const int kDiceHeight = 99;

const int kSoundDeal = 29103;
const int kSoundDragDone = 29100;
const int kSoundSweep = 29108;

}  // namespace

// --- tile lists -------------------------------------------------------------

void MahjongTableScene::ClearTileList(int* list) {
    // Every entry becomes -1, the empty mark all tile lists here use.
    if (list)
        for (int i = 0; i < kTileListSize; ++i) list[i] = -1;
}

int MahjongTableScene::CountTileList(const int* list) {
    int n = 0;
    if (list)
        for (int i = 0; i < kTileListSize; ++i) n += list[i] != -1;
    return n;
}

// Clears every entry equal to tile, not just the first.
void MahjongTableScene::RemoveFromTileList(int* list, int tile) {
    if (list)
        for (int i = 0; i < kTileListSize; ++i)
            if (list[i] == tile) list[i] = -1;
}

// Appends the other TileIds of the same face into free (-1) entries, in the order GetFaceTileIds
// gives them, skipping -1 and tile itself. It stops when the list is full.
void MahjongTableScene::OtherCopiesOfFace(int tile, int* list) {
    if (!list) return;
    int faces[4];
    GetFaceTileIds(tile, faces);
    int at = 0;
    for (int face : faces) {
        if (face == -1 || face == tile) continue;
        while (at < kTileListSize && list[at] != -1) ++at;
        if (at == kTileListSize) return;
        list[at] = face;
    }
}

// --- order ------------------------------------------------------------------

int MahjongTableScene::SortKey(int t) {
    // With KeepSubstituteFace 0, a substitute sorts as if it were the first joker tile.
    if (IsJokerSubstitute(t)) {
        CGameProfile* profile = GetGameProfile();
        if (profile && profile->KeepSubstituteFace() == 0) t = profile->GetJokerTile1();
    }
    // Negative ids get key 0; otherwise the key is suit × 10 + rank. For example, tile 40 gives 1
    // × 10 + 5 = 15 and tile 110 gives 3 × 10 + 3 = 33.
    if (t < 0) return 0;
    return SuitOf(t) * 10 + RankOf(t);
}

void MahjongTableScene::SortHand(TileRecord* row, int start, int end) {
    // At least two places are needed; start and end are then pinned to real records.
    if (!row || start >= end) return;
    start = Clamp(start, kHandRecords - 1);
    end = Clamp(end, kHandRecords - 1);
    CGameProfile* profile = GetGameProfile();
    const int keepJoker = profile ? profile->KeepJokerPlace() : 0;
    // (key, visit order): a stable descending sort keeps every TileId once,
    // however many places share a key.
    struct Keyed {
        int key;
        int order;
        int face;
    };
    std::vector<Keyed> keys;
    int jokerKey = -1;
    for (int i = start; i <= end; ++i) {
        const int face = row[i].Face;
        int key;
        // With KeepJokerPlace 0, jokers get keys -1, -2 and so on, below every normal key, so they
        // end up last, in the order met.
        if (IsJokerTile(face) && keepJoker == 0) {
            key = jokerKey--;
        } else {
            key = SortKey(face);
        }
        keys.push_back({key, i, face});
    }
    // The sort is descending: keys 15, 33, joker, 15 become 33, 15, 15, joker, with the two 15s in
    // their first order.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    // Only Face is rewritten; Locked, JokerMark and the other fields stay with their places.
    for (int i = start; i <= end; ++i) row[i].Face = keys[i - start].face;
}

int MahjongTableScene::LastStandingIndex(int view) {
    if (!ValidView(view)) return -1;
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    for (int i = places - 1; i >= 0; --i)
        if (m_hands[view][i].Standing == 1 && m_hands[view][i].InUse == 1) return i;
    return -1;
}

int MahjongTableScene::HasLockedTile() {
    const int size = Clamp(GetHandSize(), kHandRecords);
    for (int i = 0; i < size; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        // While any standing tile is locked, dragging and the sort sweep are refused.
        if (r.Standing == 1 && r.InUse == 1 && r.Locked == 1) return 1;
    }
    return 0;
}

int MahjongTableScene::CollectHandExcept(int* out, int count, int except) {
    // A null out returns count unchanged.
    if (!out) return count;
    const int size = Clamp(GetHandSize(), kHandRecords);
    bool skipped = false;
    // Appends from index count, skipping only the first standing tile equal to except, and returns
    // the new count. For example, count 2, hand A B A and except A: B goes to 2, A to 3, and 4 is
    // returned. A negative count is advanced without writing.
    for (int i = 0; i < size && count < kTileListSize; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        if (r.Standing != 1 || r.InUse != 1) continue;
        if (!skipped && r.Face == except) {
            skipped = true;
            continue;
        }
        if (count >= 0) out[count] = r.Face;
        ++count;
    }
    return count;
}

void MahjongTableScene::ClearRaisedAndLocked() {
    const int size = Clamp(GetHandSize(), kHandRecords);
    for (int i = 0; i < size; ++i) {
        m_hands[kViewOwn][i].Raised = 0;
        m_hands[kViewOwn][i].Locked = 0;
    }
}

int MahjongTableScene::RaisedTileY() {
    RECT r;
    GetHandRect(kViewOwn, &r);
    // This is the raised tile's centre: half a tile below the hand's top; RestingTileY is 10
    // pixels lower.
    return r.top + BigTileHeight() / 2;
}

int MahjongTableScene::RestingTileY() { return RaisedTileY() + kRestingLift; }

int MahjongTableScene::IsHandVisible(int view) {
    // Judged by place 1 only: a face-down tile there means the hand is hidden.
    return ValidView(view) && m_hands[view][1].Face != kFaceDownTile ? 1 : 0;
}

int MahjongTableScene::CountShownTiles(int view) {
    if (!ValidView(view)) return 0;
    const int n = Clamp(GetShownRowSize(), kShownRecords);
    int count = 0;
    for (int i = 0; i < n; ++i) count += m_shown[view][i].InUse != 0;
    return count;
}

void MahjongTableScene::SetWallInUse(int value) {
    const int n = Clamp(GetWallSize(), kWallRecords);
    for (int i = 0; i < n; ++i) m_wall[i].InUse = value;
}

// --- sort sweep ---------------------------------------------------------------

int MahjongTableScene::StartSortSweep() {
    // A running sweep, a pending wait or a locked tile refuses the sweep with 0.
    if (m_sweepEventId && IsSequenceBusy(m_sweepEventId)) return 0;
    if (GetWaitState() != kWaitNone || HasLockedTile()) return 0;
    // The sound plays before the later checks, so it sounds even when the sweep is then refused
    // with -1 or 0.
    PlayResourceSound(kSoundSweep, kSoundAsyncNoStop);
    Entity* sweep = Sprite(m_sweepSpriteId);
    // The sweep sprite is three tiles wide and one tile tall.
    if (sweep) sweep->SetSize(3 * BigTileWidth(), BigTileHeight());
    const int a = LastStandingIndex(kViewOwn);
    if (a < 0) return -1;
    if (!sweep) return 0;
    RECT hand;
    GetHandRect(kViewOwn, &hand);
    const TileRecord* row = m_hands[kViewOwn];
    // The sweep starts a quarter tile below the hand top plus the last standing tile's Y, one tile
    // to the right of that tile.
    const int y = hand.top + BigTileHeight() / 4 + row[a].Y;
    sweep->SetAlpha(1.0);
    sweep->MoveTo(hand.left + row[a].X + BigTileWidth(), y);
    sweep->Commit();
    for (uint32_t id : m_sweepParticleIds) {
        Entity* emitter = Sprite(id);
        if (!emitter) continue;
        // Emission grows with the places crossed: a = 12 gives 48 particles at interval 10.
        ParticleEmitter::SetEmission(emitter, a * kSweepParticlesPerPlace, kSweepParticleInterval, nullptr);
        StartParticles(emitter, 0, 0, nullptr, 0);
    }
    // This end command makes OnMiscEvent sort the hand and fade the sweep once the move finishes.
    EngineCommand end;
    end.code = kEventSortSweepDone;
    // Moves leftward to place 0's X at the same height.
    AnimateMoveEx(sweep, m_sweepEventId, hand.left + row[0].X, y, kSweepSpeed, 0, 0, kSweepGrowth, 0, end, 0);
    return 1;
}

// --- refresh ------------------------------------------------------------------

void MahjongTableScene::RefreshSeatHand(int view) {
    if (!ValidView(view)) return;
    CheckTileBindings();
    RECT area;
    GetHandRect(view, &area);
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    for (int i = 0; i < places; ++i) {
        // Stops at the first place DrawTilePlace fails and logs one of two fixed messages, chosen
        // by whether view is 1.
        if (DrawTilePlace(kRecordStanding, view, i, area)) continue;
        Log(view == 1 ? "错误的游戏数据，1号位手上的麻将nFace不能为0"
                      : "错误的游戏数据，0号位手上的麻将nFace不能为0");
        break;
    }
    // Only the own hand's tiles carry controls, so only they are rebound.
    if (view == kViewOwn) RebindTileControls();
}

void MahjongTableScene::RefreshSeatWithSound(int view) {
    PlayResourceSound(kSoundDeal, kSoundAsync);
    RefreshSeatHand(view);
}

void MahjongTableScene::RefreshWall() {
    CheckTileBindings();
    const int n = Clamp(GetWallSize(), kWallRecords);
    for (int i = 0; i < n; ++i) {
        // Places that already have an nObject are skipped; only in-use places without one are
        // drawn.
        if (!m_wall[i].InUse || m_wall[i].nObject) continue;
        RECT area;
        GetWallRect(m_wall[i].View, &area);
        DrawTilePlace(kRecordWall, m_wall[i].View, i, area);
    }
}

void MahjongTableScene::RefreshTable(int part) {
    // kRefreshWholeTable also draws the background, turn clock and name plates; any other part
    // refreshes only places of that record kind.
    const bool all = part == kRefreshWholeTable;
    if (all) RefreshBackground();
    if (all || part == kRecordWall) RefreshWall();
    const int chairs = GetPlayerCount();
    for (int c = 0; c < chairs; ++c) {
        const int v = ViewOfChair(c);
        if (!ValidView(v)) continue;
        if (all || part == kRecordStanding) RefreshSeatHand(v);
        if (all || part == kRecordDiscard) RefreshDiscards(v);
        if (all || part == kRecordShown) RefreshShownRow(v);
        if (all || part == kRecordBigTile) RefreshBigTile(v);
    }
    if (all) {
        DrawTurnClock();
        for (int c = 0; c < chairs; ++c) {
            const int v = ViewOfChair(c);
            if (ValidView(v)) DrawNamePlate(v);
        }
    }
    // Commits the sprites of the first GetWallSize pool slots, clamped to the pool size, filtered
    // by kind unless the whole table is refreshed.
    const int visited = Clamp(GetWallSize(), kEntityPoolSize);
    for (int i = 0; i < visited; ++i) {
        if (!all && m_entityPool[i].kind != part) continue;
        if (Entity* sprite = Sprite(m_entityPool[i].spriteId)) sprite->Commit();
    }
}

void MahjongTableScene::ReleaseAllSprites() {
    for (EntitySlot& slot : m_entityPool) {
        // Slots with a control are unbound, cleared and marked kUnboundTile; every slot's kind is
        // reset and its sprite hidden.
        if (slot.control) {
            if (Control* control = GetPoolControl(slot.control)) {
                UnbindControl(control->GetId());
                control->SetUserData(nullptr);
            }
            slot.control = 0;
            slot.tile = kUnboundTile;
        }
        slot.kind = 0;
        if (Entity* sprite = Sprite(slot.spriteId)) ShowEntity(sprite, 0);
    }
}

void MahjongTableScene::ResetTableDisplay() {
    // Sprites are released before the places are laid out again, and the wall is marked in use
    // right after its layout.
    FlushDeletes();
    ReleaseAllSprites();
    LayoutWall();
    SetWallInUse(1);
    LayoutHands();
    LayoutDiscardRows();
    ResetBigTiles();
    LayoutShownRows();
    ResetClockState();
    ClearPlateIcons();
}

void MahjongTableScene::FillHandsFromProfile() {
    for (int v = 0; v < kSceneViews; ++v) {
        // The drawn place of every view is emptied; in the discard phase only the current chair's
        // view gets it back.
        m_hands[v][0].Standing = 0;
        m_hands[v][0].InUse = 0;
    }
    CGameProfile* profile = GetGameProfile();
    AppServices* app = GetAppServices();
    if (!profile || !app) return;
    if (profile->IsDiscardPhase()) {
        const int v = ViewOfChair(profile->GetCurrentChair());
        if (ValidView(v)) {
            m_hands[v][0].InUse = 1;
            m_hands[v][0].Standing = 1;
        }
    }
    // HasDrawnTile is asked only after the drawn places have been set above.
    const int s = HasDrawnTile(kViewOwn) ? 0 : 1;
    const int chair = app->GetMyChair();
    const int size = Clamp(GetHandSize(), kHandRecords);
    // The server's count, clamped to the standing places.
    const int n = chair >= 0 && chair < kStateValueCount ? Clamp(profile->GetStateValue(chair), size - s) : 0;
    int tiles[kTileListSize];
    ClearTileList(tiles);
    // Someone looking on gets face-down tiles, and the server tiles are not read.
    const bool looker = app->IsLookingOn() != 0;
    if (!looker) profile->GetStateTiles(tiles);
    for (int i = 0; i < n; ++i) {
        TileRecord& r = m_hands[kViewOwn][s + i];
        r.InUse = 1;
        r.Standing = 1;
        r.Face = looker ? kFaceDownTile : tiles[i];
    }
}

// --- hit test and drag ----------------------------------------------------------

int MahjongTableScene::HandColumnAt(int x, int y) {
    // x and y are relative to the hand rectangle, and y must lie within the hand thickness.
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    const int bottom = GetHandThickness(kViewOwn);
    for (int i = 0; i < places; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        if (!r.InUse || r.Standing != 1) continue;
        // Returns the first standing place whose tile width covers x; -1 when none does.
        if (x >= r.X && x < r.X + BigTileWidth() && y >= 0 && y < bottom) return i;
    }
    return -1;
}

TileRecord* MahjongTableScene::OwnPlaceOfSlot(const EntitySlot* slot) {
    // Only the own hand's standing slots map to a place; any other slot gives null and stops the
    // drag handlers.
    if (!slot || slot->kind != kRecordStanding || slot->view != kViewOwn) return nullptr;
    return GetTileRecord(kRecordStanding, kViewOwn, slot->index);
}

namespace {

bool DragRefused(MahjongTableScene* scene) {
    AppServices* app = GetAppServices();
    // Looking on, a pending wait or any locked tile refuses every drag step.
    return (app && app->IsLookingOn()) || scene->GetWaitState() != kWaitNone || scene->HasLockedTile();
}

}  // namespace

void MahjongTableScene::OnTileDragStart(const MouseState& mouse, EntitySlot* slot) {
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || DragRefused(this) || place->Locked || slot->locked || m_drag.Dragging) return;
    RECT hand;
    GetHandRect(kViewOwn, &hand);
    m_drag.Face = place->Face;
    m_drag.JokerMark = place->JokerMark;
    m_drag.Index = slot->index;
    // GrabDx is the cursor's offset from the tile's left edge; OnGdiRButtonUp uses it to finish
    // the drop.
    m_drag.GrabDx = mouse.x - hand.left - place->X;
    m_drag.SavedZ = place->Z;
    m_drag.Dragging = 1;
    if (Entity* sprite = Sprite(slot->spriteId)) {
        // The raised Z draws the tile over its neighbours; the old Z is kept in SavedZ.
        sprite->SetZ(kDraggedTileZ);
        sprite->Commit();
    }
}

void MahjongTableScene::OnTileDragMove(const MouseState& mouse, EntitySlot* slot) {
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || DragRefused(this) || place->Locked || slot->locked || !m_drag.Dragging) return;
    // A move on a tile other than the one grabbed cancels the drag and puts the sprites back.
    if (slot->index != m_drag.Index) {
        ResetHandSpritePositions();
        m_drag.Dragging = 0;
        return;
    }
    RECT hand;
    GetHandRect(kViewOwn, &hand);
    const POINT cursor = {mouse.x, mouse.y};
    // Leaving the hand rectangle drops the tile where it is.
    if (!PtInRect(&hand, cursor)) {
        OnTileDragDrop(mouse, slot);
        return;
    }
    if (Entity* sprite = Sprite(slot->spriteId)) {
        // Only x follows the cursor; the tile keeps its height.
        sprite->MoveTo(mouse.x, sprite->GetY());
        sprite->Commit();
    }
}

void MahjongTableScene::OnTileDragDrop(const MouseState& mouse, EntitySlot* slot) {
    (void)mouse;
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || DragRefused(this) || place->Locked || slot->locked || !m_drag.Dragging) return;
    Entity* sprite = Sprite(slot->spriteId);
    RECT hand;
    GetHandRect(kViewOwn, &hand);
    // Without a sprite both values stay -1, HandColumnAt finds nothing, and MoveDraggedTile sends
    // the tile to the last standing place.
    int x = -1, y = -1;
    if (sprite) {
        x = sprite->GetX() - hand.left;
        y = sprite->GetY() - hand.top;
        sprite->SetZ(m_drag.SavedZ);
        sprite->Commit();
    }
    MoveDraggedTile(HandColumnAt(x, y));
    m_drag.Dragging = 0;
}

void MahjongTableScene::MoveDraggedTile(int t) {
    const int from = m_drag.Index;
    TileRecord* row = m_hands[kViewOwn];
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    // A stale index puts the sprites back and leaves the row as it is.
    if (from < 0 || from >= places) {
        ResetHandSpritePositions();
        return;
    }
    const TileRecord& origin = row[from];
    // The place must still hold the grabbed face, standing and unlocked, or nothing moves.
    if (!origin.InUse || origin.Locked || !origin.Standing || origin.Face != m_drag.Face) return;
    if (t == -1) t = LastStandingIndex(kViewOwn);
    // Place 0 accepts a tile only when it holds a standing drawn tile; otherwise the drop goes to
    // place 1.
    if (t == 0 && (!row[0].Standing || !HasDrawnTile(kViewOwn))) t = 1;
    if (t == from || t < 0 || t >= places) {
        ResetHandSpritePositions();
        return;
    }
    // The tiles between shift one place toward from, moving Face, Locked and JokerMark together.
    // For example, from 2 to 5: places 2..4 take the tiles of 3..5 and the grabbed tile goes to 5.
    if (from < t) {
        for (int k = from; k < t; ++k) {
            row[k].Face = row[k + 1].Face;
            row[k].Locked = row[k + 1].Locked;
            row[k].JokerMark = row[k + 1].JokerMark;
        }
    } else {
        for (int k = from; k > t; --k) {
            row[k].Face = row[k - 1].Face;
            row[k].Locked = row[k - 1].Locked;
            row[k].JokerMark = row[k - 1].JokerMark;
        }
    }
    row[t].Face = m_drag.Face;
    row[t].JokerMark = m_drag.JokerMark;
    // The moved tile always ends up unlocked.
    row[t].Locked = 0;
    RefreshSeatHand(kViewOwn);
    PlayResourceSound(kSoundDragDone, kSoundAsyncNoStop);
    m_drag.Dragging = 0;
    m_drag.Index = -1;
}

void MahjongTableScene::ResetHandSpritePositions() {
    RECT hand;
    GetHandRect(kViewOwn, &hand);
    const int places = Clamp(GetHandPlaces(), kHandRecords);
    for (int i = 0; i < places; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        // Skips places without an object, meld-marked places and non-standing places; each
        // remaining sprite moves to its place's centre.
        if (!r.InUse || !r.nObject || r.MeldMark || !r.Standing) continue;
        const EntitySlot* slot = GetEntitySlot(r.nObject);
        if (Entity* sprite = slot ? Sprite(slot->spriteId) : nullptr)
            MoveEntity(sprite, hand.left + r.X + BigTileWidth() / 2, hand.top + r.Y + BigTileHeight() / 2);
    }
}

void MahjongTableScene::FinishDragAtCursor() {
    if (!m_drag.Dragging) return;
    POINT p = {};
    GetCursorPos(&p);
    TableHostPane* host = GetTableViewWnd();
    // Turns the screen cursor into pane client coordinates; without a pane it stays in screen
    // coordinates.
    if (HWND pane = host ? host->GetPaneWindow() : nullptr) ScreenToClient(pane, &p);
    OnGdiRButtonUp(0, p.x, p.y);
}

int MahjongTableScene::OnGdiRButtonUp(UINT flags, int x, int y) {
    (void)flags;
    if (m_drag.Dragging) {
        RECT r;
        GetHandRect(kViewOwn, &r);
        // Converts the cursor to the grabbed tile's left edge relative to the hand, minus one:
        // cursor 210, GrabDx 10 and hand left 100 give 99.
        MoveDraggedTile(HandColumnAt(x - m_drag.GrabDx - r.left - 1, y - r.top));
        m_drag.Dragging = 0;
    }
    // Capture is released whether or not a drag was running.
    ReleaseCapture();
    return 0;
}

void MahjongTableScene::OnTileHover(EntitySlot* slot, int entered) {
    // A selected slot never moves; a locked one may lower but never rise.
    if (!slot || slot->selected == 1) return;
    if (entered && slot->locked != 0) return;
    Entity* sprite = Sprite(slot->spriteId);
    if (sprite) MoveEntity(sprite, sprite->GetX(), entered ? RaisedTileY() : RestingTileY());
}

void MahjongTableScene::DiceRect(RECT* rect) {
    if (!rect) return;
    GetCentreRect(rect);
    const int w = GetCentreWidth();
    const int h = GetCentreHeight();
    // Centres a 212 × 99 box: with a centre rect starting at 0 and a width of 400, left = 200 −
    // 106 = 94 and right = 306.
    rect->left += w / 2 - kDiceWidth;
    rect->right = rect->left + 2 * kDiceWidth;
    rect->top += h / 2 - (kDiceHeight / 2);
    rect->bottom = rect->top + kDiceHeight;
}
