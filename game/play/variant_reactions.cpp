// The variant's reactions to the server's notifications: the round's start
// and result, another seat's discard with the own claim options, a draw, the
// end of a seat's time, the kongs, the system notices, a player's readiness
// and the wait for a new table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chat_escape.h"
#include "engine/core/app_services.h"
#include "engine/core/engine_log.h"
#include "engine/entities/entity.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/profile/notification_body.h"
#include "game/scene/seat_plates.h"

namespace {

bool ValidView(int view) { return view >= 0 && view < kSceneViews; }

// Least sizes of the bodies read here.
const size_t kDiscardNoteSize = 88;
const size_t kDrawNoteSize = 12;
const size_t kKongNoteSize = 48;
const size_t kSystemNoteSize = 24;

// Option words of 221170: one per chair at +24.
const size_t kDiscardOptionsOffset = 24;
// Chair n's option word is the 4 bytes at 24 + 4n, so chair 2 reads offset 32.
const int kDiscardOptionChairs = 4;
const int kOptionPeng = 0x1, kOptionKong = 0x2, kOptionChi = 0x4, kOptionHu = 0x8;
const int kOptionPass = 0x20;

// Voice table indices of the kongs.
const int kVoiceKongOfDiscard = 4;
const int kVoiceAddedKong = 6;
const int kVoiceConcealedKong = 3;
// Seconds a concealed kong adds to the countdown.
const int kConcealedKongSeconds = 3;

// Result fields the variant reads.
const size_t kResultDiscarderOffset = 676;

// 229500 types.
const int kSystemBack = 1;
const int kSystemOffline = 2;
const int kSystemOfflineToo = 7;
const int kSystemTanFengTurn = 8;
const int kSystemTanFengOver = 9;
// Both colours go into the <c=%d> tags of the chat line.
const int kSystemNameColour = 255;
const int kSystemTextColour = 4953725;  // 0x4B967D

}  // namespace

// The name stays empty when app services are missing or the chair is outside 0..kSeatCount-1; it
// is passed through EscapeChatMarkup with the resume tag before it reaches a chat line.
std::string ChatSafeSeatName(int chair, const char* resumeTag) {
    std::string name;
    AppServices* app = GetAppServices();
    if (app && chair >= 0 && chair < kSeatCount) app->GetSeatName(name, chair);
    return EscapeChatMarkup(name.c_str(), resumeTag);
}

// --- 211040 -------------------------------------------------------------------------

void GameTableScene::OnRoundStart() {
    // Lookers have an open settlement closed by force. Offline marks, ready icons, the wait
    // animation and the move history are then cleared, and the rows and hands are refilled. The
    // dice are thrown last, once the table is rebuilt.
    AppServices* app = GetAppServices();
    if (app && app->IsLookingOn()) CloseSettlement(1);
    for (int& seat : m_offlineSeat) seat = 0;
    ShowStartControl(0);
    for (uint32_t id : m_readyIconIds)
        if (Entity* icon = Sprite(id)) ShowEntity(icon, 0);
    HideWaitAnimation();
    ClearMoveHistory();
    ResetTableDisplay();
    FillShownRows();
    FillHandsFromProfile();
    if (Entity* plate = Sprite(m_infoPlaneId)) ShowEntity(plate, 0);
    if (Entity* clock = Sprite(m_clockSpriteIds[0])) ShowEntity(clock, 0);
    RefreshTable(kRecordWall);
    SetRoundRunning();
    ThrowDice();
}

// --- 211080 -------------------------------------------------------------------------

void GameTableScene::OnRoundResult(const uint8_t* body, size_t length) {
    // The size check comes before the base handling, so a short body changes nothing.
    NotificationBody b(body, length);
    if (!b.Fits(kMsgRoundResult, kRoundResultSize)) return;
    MahjongTableScene::OnRoundResult(body, length);
    const int winner = b.Int(kResultWinnerOffset);
    // A winner of -1 is a drawn round, whose sound plays at the own view. Otherwise the winner's
    // view plays the self-drawn sound when the discarder is -1, and the hu sound when it is not.
    if (winner == -1) {
        PlaySeatSound(kViewOwn, "liuju.wav");
    } else {
        const int w = ViewOfChair(winner);
        if (ValidView(w)) PlaySeatSound(w, b.Int(kResultDiscarderOffset) == -1 ? "zimo.wav" : "hu1.wav");
    }
    ClearSeatPlateMarks();
    AppServices* app = GetAppServices();
    // Only players get the start control back; the settlement opens last.
    if (!app || !app->IsLookingOn()) ShowStartControl(1);
    ShowSettlement();
}

// --- 221170 -------------------------------------------------------------------------

void GameTableScene::OnDiscardNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgDiscard, kDiscardNoteSize)) return;
    // The discarder's chair is at 4 and the tile at 84; an unseated chair or a bad tile is logged
    // and dropped before any timer or scene change.
    const int c = b.Int(4);
    const int t = b.Int(84);
    const int v = ViewOfChair(c);
    if (!ValidView(v) || t < 0 || t >= kTileIdCount) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgDiscard);
        return;
    }
    StopTurnTimers();
    AppServices* app = GetAppServices();
    const bool looker = !app || app->IsLookingOn();
    const int me = app ? app->GetMyChair() : -1;
    // For the own chair, the notice is shown only while the own hand still has a drawn tile.
    if (!looker && c == me && !HasDrawnTile(kViewOwn)) return;
    ShowPlayedTile(v, t);
    SetWaitState(kWaitNone);
    m_clock.warning = 0;
    CGameProfile* profile = GetGameProfile();
    if (profile) SetCountdown(profile->GetClaimSeconds());
    // The seat after the discarder is PrevView of its view; clock positions are twice the views,
    // so view 3 points at position 6.
    const int next = PrevView(v);
    if (ValidView(next)) QV_MoveClockHand(2 * v, 2 * next);
    // Lookers and the own discard get no claim options; chairs outside 0..3 read no options.
    if (looker || v == kViewOwn) return;

    auto optionsOf = [&b](int chair) {
        return chair >= 0 && chair < kDiscardOptionChairs ? b.Int(kDiscardOptionsOffset + 4 * size_t(chair))
                                                          : 0;
    };
    const int own = optionsOf(me);
    int a = -1, other = -1;
    GetOtherViews(v, &a, &other);
    // Quick pass: when nobody holds an option and the hand is at the own seat, a countdown of 1
    // lets the next OnClockTick reach 0 and call OnTurnTimeout, unless that seat is offline.
    if (profile && profile->GetQuickPass() && optionsOf(ChairOfView(a)) == 0 &&
        optionsOf(ChairOfView(other)) == 0 && own == 0 && QV_GetPointTo() == kClockAtOwnSeat) {
        SetCountdown(1);
        return;
    }
    int standing[kTileListSize];
    // Claims are reset to this chair and tile, and peng candidates come from the own standing
    // tiles, which standing keeps for the chi check.
    OpenClaimsOn(c, t, kClaimPeng, kClaimPass, true, standing);
    int shaoTiles[kTileListSize];
    // Kong candidates come only from own hand tiles sharing the discard's key; chi is offered only
    // when the own view plays next.
    CollectShaoKongTiles(shaoTiles, GetTileKey(t, GetRuleFlags()));
    CanKong(shaoTiles, t, m_claims[kClaimKong].candidates);
    m_claims[kClaimKong].count = CountTileList(m_claims[kClaimKong].candidates);
    if (next == kViewOwn) {
        CanChi(standing, t, m_claims[kClaimChi].candidates);
        m_claims[kClaimChi].count = CountTileList(m_claims[kClaimChi].candidates);
    }
    // bits[i] is the option bit of claim index i, so its order must follow the claim indices; a
    // button is enabled only when the own option word has its bit.
    const int bits[] = {0, kOptionPeng, kOptionKong, kOptionChi, kOptionHu, kOptionPass};
    for (int i = kClaimPeng; i <= kClaimPass; ++i) {
        m_claims[i].enabled = (own & bits[i]) ? 1 : 0;
        EnableButton(i, m_claims[i].enabled);
    }
}

// Visible hands lose the real tile, and every view's drawn place 0 is emptied before the tile is
// shown big.
void GameTableScene::ShowPlayedTile(int view, int tile) {
    PlayResourceSound(kSoundDiscardShown, kSoundSync);
    PlayTileVoice(view, tile);
    if (IsHandVisible(view)) {
        RemoveHandTile(view, tile);
        SortDrawnTileIn(view);
    }
    m_hands[view][0].InUse = 0;
    RefreshSeatHand(view);
    ShowBigTile(view, tile);
}

void GameTableScene::OpenClaimsOn(int chair, int tile, int first, int last, bool range, int* standing) {
    std::memset(m_claims, 0, sizeof m_claims);
    // With range set, the claims first..last are all reset; otherwise only first and last are. For
    // example, first 1 and last 5 give a step of 4 and reset 1 and 5.
    const int step = range || last <= first ? 1 : last - first;
    for (int i = first; i <= last; i += step) {
        m_claims[i].chair = chair;
        m_claims[i].tile = tile;
        ClearTileList(m_claims[i].candidates);
    }
    ListStandingTiles(kViewOwn, standing);
    CanPeng(standing, tile, m_claims[kClaimPeng].candidates);
    m_claims[kClaimPeng].count = CountTileList(m_claims[kClaimPeng].candidates);
}

int GameTableScene::CollectShaoKongTiles(int* out, int key) {
    if (!out) return 0;
    ClearTileList(out);
    // A key that cannot be added gives an empty list; otherwise at most kTileListSize faces are
    // collected and their count is returned.
    if (!IsAddableShaoKey(key)) return 0;
    int n = 0;
    const int places = GetHandPlaces() < kHandRecords ? GetHandPlaces() : kHandRecords;
    for (int i = 0; i < places && n < kTileListSize; ++i) {
        const TileRecord& r = m_hands[kViewOwn][i];
        if (r.InUse && GetTileKey(r.Face, GetRuleFlags()) == key) out[n++] = r.Face;
    }
    return n;
}

// --- 229160 -------------------------------------------------------------------------

void GameTableScene::OnDrawNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgDraw, kDrawNoteSize)) return;
    // The drawing chair is at 0, the tile at 4 and the wall place at 8.
    const int c = b.Int(0);
    const int t = b.Int(4);
    const int wallIndex = b.Int(8);
    const int v = ViewOfChair(c);
    if (!ValidView(v) || !IsTableTile(t)) {
        WriteGameLogF("notification %d dropped: chair or tile out of range", kMsgDraw);
        return;
    }
    StopTurnTimers();
    const int p = NextView(v);
    AppServices* app = GetAppServices();
    // An own flower starts the swap chain at place 0, and an own draw is skipped when the own hand
    // already has a drawn tile.
    if (app && !app->IsLookingOn() && c == app->GetMyChair()) {
        if (IsFlowerTile(t)) {
            DiscardFlowerTile(0);
            return;
        }
        if (HasDrawnTile(kViewOwn)) return;
    }
    // The big tile of NextView(v), the previous discarder, was not claimed, so it joins that
    // seat's discard row.
    if (ValidView(p) && m_bigTiles[p].InUse) {
        m_bigTiles[p].InUse = 0;
        RefreshBigTile(p);
        PlayResourceSound(kSoundToDiscardRow, kSoundAsyncNoStop);
        AddDiscard(p, m_bigTiles[p].Face);
        RefreshDiscards(p);
    }
    TileRecord& drawn = m_hands[v][0];
    drawn.InUse = 1;
    drawn.Standing = 1;
    // Only a visible hand gets the drawn tile's face.
    if (IsHandVisible(v)) {
        drawn.nFace = 1;
        drawn.Face = t;
    }
    RefreshSeatHand(v);
    // The drawing seat gets the warning sounds and the discard seconds, and the hand turns to it.
    m_clock.warning = 1;
    if (CGameProfile* profile = GetGameProfile()) SetCountdown(profile->GetDiscardSeconds());
    QV_MoveClockHand(QV_GetPointTo(), 2 * v);
    TakeWallPlace(wallIndex);
    RefreshWall();
    EndMeldChoice();
}

// --- 229165 -------------------------------------------------------------------------

void GameTableScene::OnTimeOverNotify() {
    // A zero countdown makes OnClockTick skip its tick, so the timeout runs only here.
    SetCountdown(0);
    OnTurnTimeout();
}

// --- 229195, 229197, 229199 -----------------------------------------------------------

void GameTableScene::OnKongNotify(int id, const uint8_t* body, size_t length) {
    uint8_t record[kMeldRecordSize];
    const int w = ReadMeldNote(id, body, length, kKongNoteSize, record);
    // A negative view ends the handling before any timer stops.
    if (w < 0) return;
    NotificationBody b(body, length);
    CGameProfile* profile = GetGameProfile();
    const int discardSeconds = profile ? profile->GetDiscardSeconds() : 0;
    StopTurnTimers();
    switch (id) {
        case kMsgKongOfDiscard: {
            PlayActionVoiceAt(kVoiceKongOfDiscard, w);
            LayExposedKong(w, record);
            RefreshSeatHand(w);
            // The claimed discard's chair is at 16; its big tile is hidden because the tile now
            // lies in the kong.
            const int d = ViewOfChair(b.Int(16));
            if (ValidView(d)) {
                m_bigTiles[d].InUse = 0;
                RefreshBigTile(d);
            }
            m_clock.warning = 0;
            SetCountdown(discardSeconds);
            break;
        }
        case kMsgAddedKong:
            PlayActionVoiceAt(kVoiceAddedKong, w);
            LayAddedKong(w, record);
            RefreshSeatHand(w);
            SetCountdown(discardSeconds);
            break;
        case kMsgConcealedKong:
            PlayActionVoiceAt(kVoiceConcealedKong, w);
            LayConcealedKong(w, record);
            RefreshSeatHand(w);
            // A concealed kong adds to the time left, so 7 seconds become 10.
            SetCountdown(GetCountdown() + kConcealedKongSeconds);
            break;
        default:
            break;
    }
    QV_MoveClockHand(QV_GetPointTo(), 2 * w);
    // The wall place at 44 lies inside the kKongNoteSize of 48 bytes.
    const int wallIndex = b.Int(44);
    TakeWallPlace(wallIndex);
    RefreshWall();
    EndMeldChoice();
}

// --- 229500 -------------------------------------------------------------------------

void GameTableScene::OnSystemNotify(const uint8_t* body, size_t length) {
    NotificationBody b(body, length);
    if (!b.Fits(kMsgSystem, kSystemNoteSize)) return;
    // The chair is at 12 and the type at 16. TanFeng types go to OnTanFengNotify with the value at
    // 20, and other types are ignored.
    const int chair = b.Int(12);
    const int type = b.Int(16);
    const char* format = nullptr;
    int offline = 0;
    switch (type) {
        case kSystemBack:
            format = "<c=%d>[系统]<c=%d>%s重新回到了游戏!\r\n";
            break;
        case kSystemOffline:
        case kSystemOfflineToo:
            format = "<c=%d>[系统]<c=%d>%s断线!\r\n";
            offline = 1;
            break;
        case kSystemTanFengTurn:
        case kSystemTanFengOver:
            OnTanFengNotify(type, chair, b.Int(20));
            return;
        default:
            return;
    }
    char resume[32];
    // The resume tag is the text colour's <c=...> tag.
    std::snprintf(resume, sizeof resume, "<c=%d>", kSystemTextColour);
    const std::string name = ChatSafeSeatName(chair, resume);
    // The buffer holds the name, the format, and 32 bytes for the two colour numbers and the
    // terminator.
    std::vector<char> line(name.size() + std::strlen(format) + 32);
    std::snprintf(line.data(), line.size(), format, kSystemNameColour, kSystemTextColour, name.c_str());
    if (AppServices* app = GetAppServices()) app->AppendChatLine(line.data());
    const int v = ViewOfChair(chair);
    // Offline types set the seat's mark and the return type clears it; views outside kOfflineSeats
    // are skipped.
    if (v >= 0 && v < kOfflineSeats) m_offlineSeat[v] = offline;
}

// --- 201160, 211300 -----------------------------------------------------------------

void GameTableScene::ShowReadyIcon(int chair) {
    // Unseated chairs are ignored, and the whole scene is invalidated after the icon is shown.
    const int v = ViewOfChair(chair);
    if (!ValidView(v)) return;
    if (Entity* icon = Sprite(m_readyIconIds[v])) ShowEntity(icon, 1);
    InvalidateAll();
}

void GameTableScene::OnWaitForTable() {
    // The start control, the dealer and active marks and the ready icons are cleared, and each
    // plate's name is repainted before the wait animation.
    ShowStartControl(0);
    ClearSeatPlateMarks();
    for (int v = 0; v < kSceneViews; ++v) {
        if (Entity* icon = Sprite(m_readyIconIds[v])) ShowEntity(icon, 0);
        RepaintPlateName(v);
    }
    ShowWaitAnimation();
}

// --- seat plates ----------------------------------------------------------------------

void GameTableScene::ClearSeatPlateMarks() {
    AppServices* app = GetAppServices();
    if (CGameSeatPlates* plates = app ? app->GetSeatPlates() : nullptr) {
        plates->SetAllDealer(0);
        plates->SetAllActive(0);
    }
}

void GameTableScene::RepaintPlateName(int view) {
    AppServices* app = GetAppServices();
    if (CGameSeatPlates* plates = app ? app->GetSeatPlates() : nullptr) plates->RepaintName(view);
}
