// The own turn: a click on a hand tile, the discard, the own draw and the
// swap of the flower 一条 for a tile of the wall.
#include <cstring>

#include "engine/core/app_services.h"
#include "engine/entities/picture_entity.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"
#include "game/rules/tile_layout.h"
#include "game/table/tile_pictures.h"

namespace {

// False when app services are missing, so the own seat then counts as a player.
bool IsLooker() {
    AppServices* app = GetAppServices();
    return app && app->IsLookingOn();
}

bool IsTileId(int tile) { return tile >= 0 && tile < kTileIdCount; }

// Codes after which the discard did not happen: the tile stays in the hand.
bool DiscardFailed(int code) {
    // Any other code counts as a sent discard and lets DiscardTile change the scene.
    return code == kReplySendFailed || code == kReplyDiscardRefused || code == kReplyTimedOut ||
           code == kReplyDisconnected;
}

const int kSoundDiscard = 29103;
const int kSoundDraw = 29104;
const int kVoiceFlower = 12;
const int kMovingTileZ = 1800;
const int kFlightOffset = 10;
const int kFlightSpeed = 4;
const int kReplacementPauseMs = 200;
// Clock positions: the own seat, and the seat after it in turn order.
const int kClockAtNextSeat = 4;

// Frame names for GetImageFrameByName: the first sheet is cut by face column for ordinary drawn
// tiles, and the second picture is used whole for jokers.
const char kLargeSheet[] = "正面大图";
const char kJokerPicture[] = "财神";

// False when app services or the profile are missing.
bool IsDealer() {
    AppServices* app = GetAppServices();
    CGameProfile* profile = app ? app->GetGameProfile() : nullptr;
    return profile && profile->GetDealerChair() == app->GetMyChair();
}

}  // namespace

// Lookers are ignored. A player's click zeroes m_timeoutCount, which OnClockTick compares with
// kAutoPlayTimeouts. A flower then goes to the swap chain and any other tile to the discard,
// unless the place is locked or the TanFeng phase is on.
void MahjongTableScene::OnHandTileClick(EntitySlot* slot) {
    if (IsLooker()) return;
    m_timeoutCount = 0;
    TileRecord* place = OwnPlaceOfSlot(slot);
    if (!place || place->Locked || InTanFengPhase()) return;
    if (IsFlowerTile(slot->tile))
        DiscardFlowerTile(slot->index);
    else
        DiscardTile(slot->index);
}

int MahjongTableScene::DiscardTile(int index) {
    TileRecord* place = GetTileRecord(kRecordStanding, kViewOwn, index);
    if (!place || !place->InUse) return kReplySendFailed;
    const int tile = place->Face;
    // The discard is sent before any scene change, so a failed send returns its code with the hand
    // untouched.
    const int code = SendDiscard(tile);
    if (DiscardFailed(code)) return code;
    TileRecord& big = m_bigTiles[kViewOwn];
    big.Face = tile;
    big.nFace = 1;
    big.InUse = 1;
    Entity* moving = Sprite(m_flightSpriteId);
    const EntitySlot* slot = GetEntitySlot(place->nObject);
    // With a zero nObject or no slot there is no hand sprite, and the flying tile keeps its
    // current picture and position.
    Entity* sprite = place->nObject && slot ? Sprite(slot->spriteId) : nullptr;
    if (sprite) {
        SinglePictureData* data = BitSingle::Data(sprite);
        if (moving && data)
            BitSingle::SetImage(moving, data->pictureId, data->sourceX, data->sourceY, data->width,
                                data->height, kSceneNoColour);
        if (moving) {
            moving->SetSize(sprite->GetWidth(), sprite->GetHeight());
            MoveEntity(moving, sprite->GetX(), sprite->GetY());
        }
        ShowEntity(sprite, 0);
    }
    DisableAllButtons();
    PlayResourceSound(kSoundDiscard, kSoundAsync);
    if (moving) {
        moving->SetZ(kMovingTileZ);
        ShowEntity(moving, 1);
    }
    SetWaitState(kWaitNone);
    // With the warning off, OnClockTick plays no countdown sounds during the claim time, which
    // starts here.
    m_clock.warning = 0;
    SetCountdown(ClaimSeconds());
    QV_MoveClockHand(kClockAtOwnSeat, kClockAtNextSeat);
    RemoveHandTile(kViewOwn, tile);
    SortDrawnTileIn(kViewOwn);
    SendCommand(kEventOwnDiscardShown, nullptr, 0, 0);
    return code;
}

int MahjongTableScene::DrawOwnTile() {
    uint8_t reply[kReply229000] = {};
    // A failed send, or a tile id outside 0..kTileIdCount-1, returns 0 before any scene change.
    if (!SendDraw(reply)) return 0;
    const int tile = ReadLE32(reply + kDrawReplyTileAt);
    if (!IsTileId(tile)) return 0;
    m_claimPending = 0;
    // The previous seat's discard was not claimed: it joins its row.
    TileRecord& big = m_bigTiles[0];
    // Read before clearing, so only a big tile that was shown is added to the discards.
    const bool wasShown = big.InUse != 0;
    big.InUse = 0;
    RefreshBigTile(0);
    PlayResourceSound(kSoundDraw, kSoundAsyncNoStop);
    if (wasShown) {
        AddDiscard(0, big.Face);
        RefreshDiscards(0);
    }
    TakeWallPlace(ReadLE32(reply + kDrawReplyWallAt));
    RefreshWall();

    TileRecord& place = m_hands[kViewOwn][0];
    if (Entity* moving = Sprite(m_flightSpriteId)) {
        const int w = m_tileLayout[TileLayout::OwnTileW];
        const int h = m_tileLayout[TileLayout::OwnTileH];
        if (IsJokerTile(tile)) {
            const FrameRect joker = GetImageFrameByName(kJokerPicture, 0);
            BitSingle::SetImage(moving, joker.pictureId, joker.sourceX, joker.sourceY, joker.width,
                                joker.height, kSceneNoColour);
        } else {
            const FrameRect sheet = GetImageFrameByName(kLargeSheet, 0);
            // The face is column FaceColumn(tile) of the sheet: with w 40, column 3 starts at x
            // 120.
            BitSingle::SetImage(moving, sheet.pictureId, FaceColumn(tile) * w, 0, w, h, kSceneNoColour);
        }
        moving->SetSize(w, h);
        moving->SetZ(place.Z);
        RECT hand;
        GetHandRect(kViewOwn, &hand);
        const int x = hand.left + place.X + w / 2;
        const int y = hand.top + place.Y + h / 2;
        // The flight starts kFlightOffset pixels up and left of the tile's centre and moves there
        // at kFlightSpeed; the landing sends kEventOwnDrawLanded.
        MoveEntity(moving, x - kFlightOffset, y - kFlightOffset);
        ShowEntity(moving, 1);
        moving->Commit();
        EngineCommand landed;
        landed.code = kEventOwnDrawLanded;
        AnimateMove(moving, m_flightEventId, x, y, kFlightSpeed, 0, landed);
    }
    place.Face = tile;
    place.Standing = 1;
    place.InUse = 1;
    // A nonzero result from LockNonFlowerTiles starts the flower swap chain at place 0; otherwise
    // declarations, shao adds and the self-drawn hu option from the reply are set.
    if (LockNonFlowerTiles()) {
        DiscardFlowerTile(0);
    } else {
        RecheckDeclarations();
        CheckShaoAdd();
        SetSelfDrawnHuOption(ReadLE32(reply + kDrawReplyOptionsAt));
    }
    return 1;
}

// Returns whether the first swap happened; each SwapFlower reports through next the place of a
// further flower, which is swapped in turn.
int MahjongTableScene::DiscardFlowerTile(int place) {
    // Each swap takes a wall tile: a wall that keeps giving flowers ends with the wall.
    const int limit = GetWallSize() > 0 ? GetWallSize() : 1;
    int next = -1;
    const int taken = SwapFlower(place, &next);
    // The chain stops on a failed swap, on no further flower, or after limit swaps: with a wall of
    // 0 the limit is 1, so only the first swap runs.
    for (int swaps = 1; taken && next >= 0 && swaps < limit; ++swaps) {
        place = next;
        if (!SwapFlower(place, &next)) break;
    }
    return taken;
}

// next is set to -1 first, so every early return ends the caller's chain.
int MahjongTableScene::SwapFlower(int index, int* next) {
    *next = -1;
    TileRecord* place = GetTileRecord(kRecordStanding, kViewOwn, index);
    if (!place || !place->InUse) return 0;
    const int tile = place->Face;
    PlayOwnActionVoice(kVoiceFlower);
    uint8_t reply[kReply229000] = {};
    // A failed send returns 0 before any button or scene change.
    if (!SendFlower(tile, reply)) return 0;

    DisableAllButtons();
    SetWaitState(kWaitNone);
    m_clock.warning = 0;
    SetCountdown(DiscardSeconds());
    // The hand turns to the own seat with the discard seconds, because the own turn goes on with
    // the replacement.
    QV_MoveClockHand(m_clock.nPointTo, kClockAtOwnSeat);
    PlayResourceSound(kSoundDraw, kSoundAsyncNoStop);
    AddShownTile(kViewOwn, tile);
    RefreshShownRow(kViewOwn);
    ClearRaisedAndLocked();
    RemoveHandTile(kViewOwn, tile);
    SortDrawnTileIn(kViewOwn);
    RefreshSeatHand(kViewOwn);

    const int replacement = ReadLE32(reply + kDrawReplyTileAt);
    // Without a valid replacement the turn passes as after a discard, with the claim seconds and
    // the hand at the next seat; returning 0 ends the chain.
    if (!IsTileId(replacement)) {
        SetCountdown(ClaimSeconds());
        QV_MoveClockHand(kClockAtOwnSeat, kClockAtNextSeat);
        return 0;
    }
    WaitMs(kReplacementPauseMs);
    TileRecord& drawn = m_hands[kViewOwn][0];
    drawn.Face = replacement;
    drawn.Standing = 1;
    drawn.InUse = 1;
    if (IsJokerTile(replacement)) StartJokerHighlight();
    TakeWallPlace(ReadLE32(reply + kDrawReplyWallAt));
    RefreshWall();
    const bool phase = InTanFengPhase() != 0;
    const bool dealer = IsDealer();
    // A non-dealer in the TanFeng phase has the replacement sorted into the hand, so it may no
    // longer sit at place 0.
    if (phase && !dealer) SortDrawnTileIn(kViewOwn);

    if (LockNonFlowerTiles()) {
        int at = phase && !dealer ? 1 : 0;
        // The named place may have been sorted away from the flower: take the flower's place.
        if (!IsFlowerTile(m_hands[kViewOwn][at].Face)) {
            const int size = GetHandSize() < kHandRecords ? GetHandSize() : kHandRecords;
            for (int i = 0; i < size; ++i) {
                const TileRecord& r = m_hands[kViewOwn][i];
                if (r.InUse && r.Standing && IsFlowerTile(r.Face)) {
                    at = i;
                    break;
                }
            }
        }
        *next = at;
    } else {
        RecheckDeclarations();
        CheckShaoAdd();
        SetSelfDrawnHuOption(ReadLE32(reply + kDrawReplyOptionsAt));
        // In the TanFeng phase kong is disabled and pass enabled; when neither Tan nor Shao is
        // possible, the pass is taken at once.
        if (phase) {
            EnableButton(kClaimKong, 0);
            EnableButton(kClaimPass, 1);
            if (!CheckTan() && !CheckShao()) OnPassButton();
        }
    }
    RefreshSeatHand(kViewOwn);
    return 1;
}

// --- the variant's additions ------------------------------------------------------------

int GameTableScene::DiscardTile(int index) {
    // These are cleared even when the base discard then fails.
    m_mayDeclareOpening = 0;
    for (int& key : m_shaoKeysThisTurn) key = -1;
    return MahjongTableScene::DiscardTile(index);
}

int GameTableScene::DrawOwnTile() {
    if (!MahjongTableScene::DrawOwnTile()) return 0;
    // Only a successful draw clears this turn's shao keys.
    for (int& key : m_shaoKeysThisTurn) key = -1;
    return 1;
}
