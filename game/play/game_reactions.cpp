// The Mahjong layer's reactions to the server's notifications: the own hand,
// the claim and kong announcements, a flower replaced, the completed 碰 and
// 吃, the see-hand answer and the reveal of every hand at the round's end.
#include <cstring>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/mj_table_scene.h"
#include "engine/core/engine_log.h"
#include "game/profile/notification_body.h"

namespace {

// True only for 0..kSceneViews-1; every view taken from ViewOfChair is checked with it before it
// indexes m_bigTiles or m_hands or is handed on, so a bad chair in a body reaches no array.
bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// Least sizes of the bodies read here.
const size_t kHandNoteHead = 12;  // then 4 bytes per tile
// Peng and chi announcements read the acting chair at +12, so 16 bytes cover that word.
const size_t kAnnounceNoteSize = 16;
// Chair at +0, robbed chair at +4, tile at +8, kind at +12, then one option word per chair at
// +16..+28: 32 bytes in all.
const size_t kKongAnnounceSize = 16 + 4 * 4;  // the option words of four chairs
// Chair at +12, flower at +16, replacement at +20 and wall index at +24 end at byte 28.
const size_t kFlowerNoteSize = 28;
// The answer reads the words at +12, +16 and +20, which end at byte 24.
const size_t kSeeHandAnswerSize = 24;
// 44 bytes reach past the replacement word at +40 that MeldTilesValid checks.
const size_t kMeldNoteSize = 44;  // the tiles and the replacement

// Voice table indices of the announcements.
const int kVoicePeng = 1;
// A kong of kind 1 takes its own voice; every other kind uses kVoiceGang.
const int kVoiceGangKind1 = 5;
const int kVoiceGang = 7;
const int kVoiceChi = 9;
const int kVoiceFlower = 13;

// Bits of an option word.
const int kOptionHu = 0x8;
// Kind of a 杠 announcement whose turn waits for the claims.
const int kKongKindClaimed = 2;
// Bit of a result's flags: the winning tile is not in the final hand.
const size_t kResultNoSoundOffset = 700;
const size_t kResultWinningTileOffset = 684;

// Meld tiles at +20..+32 and the replacement at +40: a tile or none.
bool MeldTilesValid(const NotificationBody& b) {
    // Checks +20, +24, +28, +32 and +40; the word at +36 is skipped and never checked. One bad
    // word rejects the whole note.
    for (size_t at = 20; at <= 40; at += 4) {
        if (at == 36) continue;
        const int t = b.Int(at);
        if (t != kNoTile && !IsTableTile(t)) return false;
    }
    return true;
}

}  // namespace

// Out-of-range views are dropped silently, so callers may pass ViewOfChair results unchecked.
void MahjongTableScene::PlayActionVoiceAt(int index, int view) {
    if (!ValidView(view)) return;
    PlayActionVoice(view, GetActionVoiceName(index).c_str());
}

// Returns 1 only when CheckGang's result has the kCheckGang bit, else 0; a null hand or out gives
// 0 without calling it. Without a profile both joker tiles go in as -1.
int MahjongTableScene::CanKong(const int* hand, int tile, int* out) {
    if (!hand || !out) return 0;
    CGameProfile* profile = GetGameProfile();
    const int j1 = profile ? profile->GetJokerTile1() : -1;
    const int j2 = profile ? profile->GetJokerTile2() : -1;
    return (CheckGang(hand, kTileListSize, tile, j1, j2, GetRuleFlags(), out) & kCheckGang) ? 1 : 0;
}

// --- 221200 -------------------------------------------------------------------

void MahjongTableScene::OnHandNotify(const uint8_t* body, size_t length) {
    // Layout: chair at +4, count at +8, then count tile words from +12. Notes for any chair but
    // our own are ignored.
    NotificationBody b(body, length);
    if (!b.Fits(kMsgHand, kHandNoteHead)) return;
    AppServices* app = GetAppServices();
    if (!app || b.Int(4) != app->GetMyChair()) return;
    int n = b.Int(8);
    // The count is clamped before the second size check, so a count of -3 becomes 0 and only the
    // 12-byte head is required, while a huge count cannot overrun the list.
    n = n < 0 ? 0 : (n > kTileListSize ? kTileListSize : n);
    if (!b.Fits(kMsgHand, kHandNoteHead + 4 * size_t(n))) return;
    int list[kTileListSize];
    ClearTileList(list);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const int t = b.Int(kHandNoteHead + 4 * size_t(i));
        // Words that are not table tiles are skipped rather than left as holes, so list stays
        // packed from index 0.
        if (IsTableTile(t)) list[k++] = t;
    }
    PutHandTiles(kViewOwn, list);
    StartSortSweep();
    RefreshSeatHand(kViewOwn);
    PlayResourceSound(kSoundHandShown, kSoundSync);
}

// --- 229170, 229175, 229180 ------------------------------------------------------

void MahjongTableScene::OnPengNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgPengAnnounced, kAnnounceNoteSize)) return;
    // A claim ends the running turn timers before the voice plays.
    StopTurnTimers();
    PlayActionVoiceAt(kVoicePeng, ViewOfChair(b.Int(12)));
}

void MahjongTableScene::OnChiNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgChiAnnounced, kAnnounceNoteSize)) return;
    StopTurnTimers();
    PlayActionVoiceAt(kVoiceChi, ViewOfChair(b.Int(12)));
    // Only chi restarts the countdown, with the claim seconds; without a profile the countdown is
    // left as it was.
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetClaimSeconds());
}

void MahjongTableScene::OnGangNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgKongAnnounced, kKongAnnounceSize)) return;
    const int kind = b.Int(12);
    // The speaking chair here is at +0, not at +12 as in peng and chi.
    PlayActionVoiceAt(kind == 1 ? kVoiceGangKind1 : kVoiceGang, ViewOfChair(b.Int(0)));
    CGameProfile* profile = GetGameProfile();
    // Only a kong of kKongKindClaimed restarts the countdown with the claim seconds.
    if (kind == kKongKindClaimed && profile) SetCountdown(profile->GetClaimSeconds());
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn()) return;
    const int me = app->GetMyChair();
    // Looking-on clients and chairs outside 0..3 never get the option. Our own option word sits at
    // +16 + 4*chair, so chair 2 reads +24, and only its kOptionHu bit counts.
    if (me < 0 || me >= 4 || !(b.Int(16 + 4 * size_t(me)) & kOptionHu)) return;
    const int robbed = b.Int(4);
    const int tile = b.Int(8);
    // A robbed chair outside the current player count or a tile outside the tile ids leaves the
    // claim unarmed.
    if (!IsChairOf(robbed, GetPlayerCount()) || tile < 0 || tile >= kTileIdCount) return;
    // Arms the 胡 claim with the kong kind, tile and robbed chair, then enables 胡 and pass so the
    // player can take or decline it.
    ClaimOption& hu = m_claims[kClaimHu];
    hu.kongType = kind;
    hu.tile = tile;
    hu.chair = robbed;
    hu.enabled = 1;
    EnableButton(kClaimHu, 1);
    EnableButton(kClaimPass, 1);
}

// --- 229210 -------------------------------------------------------------------------

void MahjongTableScene::OnFlowerNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgFlower, kFlowerNoteSize)) return;
    const int v = ViewOfChair(b.Int(12));
    const int flower = b.Int(16);
    const int replacement = b.Int(20);
    const int wallIndex = b.Int(24);
    // Any out-of-range field drops the whole note with a log line before any state changes.
    if (!ValidView(v) || flower < 0 || flower >= kTileIdCount ||
        (replacement != kNoTile && !IsTableTile(replacement))) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgFlower);
        return;
    }
    StopTurnTimers();
    PlayActionVoiceAt(kVoiceFlower, v);
    // Hand records change only for a visible hand; the flower still joins every view's shown row
    // below.
    if (IsHandVisible(v)) {
        RemoveHandTile(v, flower);
        SortDrawnTileIn(v);
        if (replacement != kNoTile) {
            // Record 0 takes the replacement face, standing and in use, after the flower is
            // removed and the drawn tile sorted in.
            TileRecord& drawn = m_hands[v][0];
            drawn.Face = replacement;
            drawn.Standing = 1;
            drawn.InUse = 1;
        }
        RefreshSeatHand(v);
    }
    AddShownTile(v, flower);
    RefreshShownRow(v);
    CGameProfile* profile = GetGameProfile();
    m_clock.warning = 0;
    if (profile) SetCountdown(profile->GetDiscardSeconds());
    QV_MoveClockHand(QV_GetPointTo(), 2 * v);
    // With no replacement the claim seconds override the discard seconds just set, the clock hand
    // moves on from 2*v to 2*PrevView(v), and the wall is left alone.
    if (replacement == kNoTile) {
        if (profile) SetCountdown(profile->GetClaimSeconds());
        const int next = PrevView(v);
        if (ValidView(next)) QV_MoveClockHand(2 * v, 2 * next);
        return;
    }
    // With a replacement its wall place is taken and the meld choice ends.
    TakeWallPlace(wallIndex);
    RefreshWall();
    EndMeldChoice();
}

void MahjongTableScene::ShowBigTile(int view, int tile) {
    if (!ValidView(view)) return;
    TileRecord& big = m_bigTiles[view];
    big.InUse = 1;
    big.Face = tile;
    big.nFace = 1;
    RefreshBigTile(view);
}

// --- 221160 -------------------------------------------------------------------------

void MahjongTableSceneBase::HideHand(int view) {
    // Only in-use standing records within the hand size, capped at kHandRecords, turn face down;
    // record 0 turns face down regardless, even when size is 0 because this is not a
    // MahjongTableScene.
    if (view < 0 || view >= kSceneViews) return;
    auto* scene = dynamic_cast<MahjongTableScene*>(this);
    int size = scene ? scene->GetHandSize() : 0;
    if (size > kHandRecords) size = kHandRecords;
    for (int i = 0; i < size; ++i) {
        TileRecord& r = m_hands[view][i];
        if (r.InUse && r.Standing) r.Face = kFaceDownTile;
    }
    m_hands[view][0].Face = kFaceDownTile;
}

void MahjongTableSceneBase::OnSeeHandAnswer(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgSeeHandAnswer, kSeeHandAnswerSize)) return;
    AppServices* app = GetAppServices();
    // Only a looking-on client acts, and only when +12 and +16 match its own chair and user id and
    // +20 is 0.
    if (!app || !app->IsLookingOn()) return;
    if (b.Int(12) != app->GetMyChair() || b.Int(16) != app->GetMyUserId() || b.Int(20) != 0) return;
    auto* scene = dynamic_cast<MahjongTableScene*>(this);
    // Nothing is hidden unless the own hand is currently visible.
    if (!scene || !scene->IsHandVisible(kViewOwn)) return;
    HideHand(kViewOwn);
    scene->RefreshSeatHand(kViewOwn);
    PlayResourceSound(kSoundHandShown, 5);
}

// --- 211080 -------------------------------------------------------------------------

void MahjongTableScene::OnRoundResult(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgRoundResult, kRoundResultSize)) return;
    // The round-over sound plays only when that word is 0.
    if (b.Int(kResultNoSoundOffset) == 0) PlayResourceSound(kSoundRoundOver, kSoundSync);
    DisableAllButtons();
    ClearRaisedAndLocked();
    const int winningTile = b.Int(kResultWinningTileOffset);
    const bool tileApart = (b.Int(0) & kResultWinningTileApart) != 0;
    int chairs = GetPlayerCount();
    // The chair count is capped at kResultHandChairs, so no chair beyond the body's hand blocks is
    // read.
    if (chairs > kResultHandChairs) chairs = kResultHandChairs;
    for (int c = 0; c < chairs; ++c) {
        const int w = ViewOfChair(c);
        if (!ValidView(w)) continue;
        int list[kTileListSize];
        ClearTileList(list);
        int k = 0;
        for (int i = 0; i < kTileListSize; ++i) {
            // Each chair has a 128-byte block of tile words; chair 1, tile 3 reads
            // kResultHandsOffset + 128 + 12. Words that are not table tiles are skipped, so the
            // list stays packed.
            const int t = b.Int(kResultHandsOffset + 128 * size_t(c) + 4 * size_t(i));
            if (IsTableTile(t)) list[k++] = t;
        }
        // A positive win flag shows the burst, removes one copy of the winning tile when the flag
        // bit says it stands apart, reveals the rest and shows that tile separately.
        if (b.Int(kResultWinFlagsOffset + 4 * size_t(c)) > 0) {
            ShowHuBurst(w);
            if (tileApart) RemoveFromTileList(list, winningTile);
            RevealHand(w, list);
            if (IsTableTile(winningTile)) ShowWinningTile(w, winningTile);
        } else if (HasDrawnTile(w)) {
            RevealHandWithDrawn(w, list);
        } else {
            RevealHand(w, list);
        }
        RefreshSeatHand(w);
    }
    // The round is marked as not running only after every hand is revealed.
    ClearRoundRunning();
}

// --- 229185, 229190 -------------------------------------------------------------------

int MahjongTableScene::ReadMeldNote(int id, const uint8_t* body, size_t length, size_t least,
                                    uint8_t* record) {
    NotificationBody b(body, length);
    // Returns -1 for a short body or a failed chair or tile check, otherwise the view of the chair
    // at +12.
    if (!b.Fits(id, least)) return -1;
    const int w = ViewOfChair(b.Int(12));
    if (!ValidView(w) || !MeldTilesValid(b)) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", id);
        return -1;
    }
    // The record is zeroed, then filled with at most kMeldRecordSize bytes, so a short body leaves
    // a zero tail and a long one is cut.
    std::memset(record, 0, kMeldRecordSize);
    std::memcpy(record, body, length < kMeldRecordSize ? length : kMeldRecordSize);
    return w;
}

void MahjongTableScene::OnMeldDone(int id, const uint8_t* body, size_t length) {
    uint8_t record[kMeldRecordSize];
    const int w = ReadMeldNote(id, body, length, kMeldNoteSize, record);
    if (w < 0) return;
    StopTurnTimers();
    // kMsgChiDone lays a 吃; any other id lays a 碰.
    if (id == kMsgChiDone)
        LayChi(w, record);
    else
        LayPeng(w, record);
    RefreshSeatHand(w);
    // The big tile of the chair at +16 is taken down.
    const int d = ViewOfChair(NotificationBody(body, length).Int(16));
    if (ValidView(d)) {
        m_bigTiles[d].InUse = 0;
        RefreshBigTile(d);
    }
    // As after a flower replacement, the warning clears, the discard countdown starts and the
    // clock hand points at 2*w.
    m_clock.warning = 0;
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetDiscardSeconds());
    QV_MoveClockHand(QV_GetPointTo(), 2 * w);
    EndMeldChoice();
}

void MahjongTableScene::OnPengDoneNotify(const uint8_t* body, size_t length) {
    OnMeldDone(kMsgPengDone, body, length);
}

void MahjongTableScene::OnChiDoneNotify(const uint8_t* body, size_t length) {
    OnMeldDone(kMsgChiDone, body, length);
}
