// Auto-play: the weights, the evaluation of a hand and the discard choice.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"

namespace {

// Section of the game INI file from which LoadAiWeights reads every weight.
const char kAiSection[] = "AI";

// Copies of each face in the game.
const int kCopiesPerFace = 4;
// Runs and partial runs start at keys 0..kLastRunStart.
const int kLastRunStart = 30;

// Key 0 and keys at or past kTileKeyCount are left out of every per-key count, so the count arrays
// below can be indexed by a key that passes this test.
bool CountableKey(TileKey key) { return key > 0 && key < kTileKeyCount; }

// Chat colours of the system lines.
const int kSystemTagColour = 255;
const int kSystemTextColour = 0x4B967D;
const char kAutoPlayOffLine[] = "<c=%d>[系统]<c=%d>系统托管终止!\r\n";
const char kAutoPlayOnLine[] = "<c=%d>[系统]<c=%d>游戏已进入系统托管状态，点击鼠标左键解除!\r\n";
// The time-out counter while auto-play is on.
const int kAutoPlayCounter = 3;

}  // namespace

// Auto-play is on exactly while the overlay sprite exists and is visible. No separate flag is
// kept, so showing or hiding the overlay is what switches the mode.
int MahjongTableScene::IsAutoPlayOn() {
    Entity* overlay = Sprite(m_overlayId);
    return overlay && overlay->IsVisible() ? 1 : 0;
}

void MahjongTableScene::ToggleAutoPlay() {
    AppServices* app = GetAppServices();
    // Onlookers can never switch auto-play.
    if (!app || app->IsLookingOn()) return;
    Entity* overlay = Sprite(m_overlayId);
    Control* button = GetAutoPlayButton();
    char line[160];
    if (IsAutoPlayOn()) {
        ShowEntity(overlay, 0);
        if (m_overlayRequestId) PauseRequest(m_overlayRequestId, 0);
        std::snprintf(line, sizeof line, kAutoPlayOffLine, kSystemTagColour, kSystemTextColour);
        app->AppendChatLine(line);
        // Leaving auto-play clears the time-out counter and both scene-wide mouse events, and
        // gives the button its click event back.
        m_timeoutCount = 0;
        SetMouseEvent(kMouseSlotClick, 0, nullptr);
        SetMouseEvent(kMouseSlotRightDown, 0, nullptr);
        if (button) SetControlEvent(button, kMouseSlotClick, kEventAutoPlayButton);
        return;
    }
    if (overlay) ShowEntity(overlay, 1);
    if (m_overlayRequestId) GetCoreManager()->RestartRequest(m_overlayRequestId);
    std::snprintf(line, sizeof line, kAutoPlayOnLine, kSystemTagColour, kSystemTextColour);
    app->AppendChatLine(line);
    // Entering sets the counter to kAutoPlayCounter (3) and takes the button's click away. It then
    // routes every scene click and right press to the auto-play events.
    m_timeoutCount = kAutoPlayCounter;
    if (button) SetControlEvent(button, kMouseSlotClick, 0);
    SetMouseEvent(kMouseSlotClick, kEventAutoPlayClick, nullptr);
    SetMouseEvent(kMouseSlotRightDown, kEventAutoPlayRightDown, nullptr);
}

// Each weight is read as an integer from the AI section; a key absent from the file yields the
// default written beside it.
void GameTableScene::LoadAiWeights() {
    std::string ini;
    if (AppServices* app = GetAppServices()) app->GetGameIniPath(ini);
    auto read = [&ini](const char* key, int fallback) {
        return static_cast<int>(GetPrivateProfileIntA(kAiSection, key, fallback, ini.c_str()));
    };
    m_aiWeights.shape = read("weight_shape", 1);
    m_aiWeights.Shun = read("weight_Shun", 50);
    m_aiWeights.Jiang = read("weight_Jiang", 100);
    m_aiWeights.PnPn = read("weight_PnPn", 200);
    m_aiWeights.Gang = read("weight_Gang", 205);
    m_aiWeights.w258Jiang = read("weight_258Jiang", 20);
    m_aiWeights.w258 = read("weight_258", 100);
    m_aiWeights.Feng = read("weight_Feng", 100);
    m_aiWeights.w7dui = read("weight_7dui", 200);
    m_aiWeights.use = read("weight_use", 5);
}

// Scores the hand with place skip left out; a higher score is a better hand to keep. Pairs,
// triplets, complete runs, two-tile runs still open at one end, and a suit-shape bonus each add to
// it. held counts the suit slots that have entries in suits, and best is the last of them.
int GameTableScene::EvaluateHand(const int* hand, const int* remaining, const int* suits, int skip) {
    if (!hand || !remaining || !suits) return 0;
    const AiWeights& w = m_aiWeights;
    int held = 0;
    int best = -1;
    for (int s = 0; s < kSuitSlots; ++s)
        if (suits[s] != 0) {
            ++held;
            best = s;
        }

    // Only the first GetHandSize() entries are read, capped at the list size. keys stays
    // kNoTileKey for the skipped, empty and uncountable places, so the bonus loop passes over
    // them.
    const int entries = GetHandSize() < kTileListSize ? GetHandSize() : kTileListSize;
    int count[kTileKeyCount] = {};
    int suitCount[kSuitSlots] = {};
    TileKey keys[kTileListSize];
    for (int i = 0; i < kTileListSize; ++i) keys[i] = kNoTileKey;
    for (int i = 0; i < entries; ++i) {
        if (i == skip || hand[i] == -1) continue;
        const TileKey k = GetTileKey(hand[i], 0);
        if (!CountableKey(k)) continue;
        keys[i] = k;
        ++count[k];
        // k / 10 is the suit slot; key 23, for example, counts in slot 2.
        ++suitCount[k / 10];
    }
    int bonus[kTileListSize] = {};
    for (int i = 0; i < entries; ++i) {
        const TileKey k = keys[i];
        if (k == kNoTileKey) continue;
        // With no held suit, every tile earns its suit's tile count times weight_shape. With
        // exactly one held suit, only tiles of that suit do, and with two or more held suits none
        // do. For example, four tiles in slot 1 with weight 1 earn 4 each.
        if (held == 0 || (held == 1 && k / 10 == best)) bonus[i] = suitCount[k / 10] * w.shape;
    }

    int score = 0;
    int pairs = 0;
    int livePairs = 0;
    for (int k = 0; k < kTileKeyCount; ++k)
        if (count[k] == 2) {
            ++pairs;
            if (remaining[k] > 0) ++livePairs;
        }
    if (pairs > 0) {
        // When every pair still has an unseen copy, one pair loses the live bonus. For example, 3
        // live pairs with Jiang 100 and use 5 give 100 + 2 * 105 = 310.
        if (livePairs == pairs) --livePairs;
        score = w.Jiang + livePairs * (w.Jiang + w.use);
    }
    for (int k = 0; k < kTileKeyCount; ++k)
        if (count[k] == 3) {
            // A triplet is zeroed out of the counts so the run passes below cannot reuse its
            // tiles; a still unseen fourth copy adds weight_use.
            count[k] = 0;
            score += remaining[k] > 0 ? w.PnPn + w.use : w.PnPn;
        }
    // Complete runs are taken greedily from the lowest key, each worth 2 * weight_Shun; the last
    // start, 30, reads count[32].
    for (int k = 0; k <= kLastRunStart; ++k)
        while (count[k] > 0 && count[k + 1] > 0 && count[k + 2] > 0) {
            --count[k];
            --count[k + 1];
            --count[k + 2];
            score += 2 * w.Shun;
        }
    // Two-tile runs use only the tiles left after complete runs, and count only while the third
    // key has a copy not yet seen.
    for (int k = 0; k <= kLastRunStart; ++k)
        while (count[k] > 0 && count[k + 1] > 0 && remaining[k + 2] > 0) {
            --count[k];
            --count[k + 1];
            score += w.Shun;
        }
    for (int i = 0; i < kTileListSize; ++i)
        if (i != skip) score += bonus[i];
    return score;
}

// Returns the own hand place whose removal leaves the best EvaluateHand score. remaining[] is 4
// minus every copy this seat can see: face-up discards (nFace 1), the laid tiles of all seats, and
// the own standing tiles.
int GameTableScene::ChooseDiscard() {
    const int size = GetHandSize() < kHandRecords ? GetHandSize() : kHandRecords;
    const int places = GetHandPlaces() < kHandRecords ? GetHandPlaces() : kHandRecords;
    // Keys are taken here with rule flags 0, whereas the declaration checks use GetRuleFlags().
    const RuleFlags flags = 0;
    int candidates[kTileListSize];
    ClearTileList(candidates);
    const TileRecord* own = m_hands[kViewOwn];
    for (int i = 0; i < size && i < kTileListSize; ++i)
        if (own[i].Standing && own[i].InUse && !IsJokerTile(own[i].Face)) candidates[i] = own[i].Face;

    int seen[kTileKeyCount] = {};
    auto see = [&seen, flags](int tile) {
        const TileKey k = GetTileKey(tile, flags);
        if (CountableKey(k)) ++seen[k];
    };
    const int chairs = GetPlayerCount() < kSceneViews ? GetPlayerCount() : kSceneViews;
    for (int chair = 0; chair < chairs; ++chair) {
        const int v = ViewOfChair(chair);
        if (v < 0 || v >= kSceneViews) continue;
        for (const TileRecord& place : m_discards[v])
            if (place.InUse && place.nFace == 1) see(place.Face);
        for (int i = 0; i < places; ++i)
            if (m_hands[v][i].InUse && !m_hands[v][i].Standing) see(m_hands[v][i].Face);
    }
    for (int i = 0; i < places; ++i)
        if (own[i].InUse && own[i].Standing) see(own[i].Face);
    int remaining[kTileKeyCount];
    // For example, a key with one copy discarded and two in the own hand has 4 - 3 = 1 left.
    for (int k = 0; k < kTileKeyCount; ++k) remaining[k] = kCopiesPerFace - seen[k];

    int suits[kSuitSlots] = {};
    for (int i = 0; i < places; ++i)
        if (own[i].InUse && !own[i].Standing) {
            const TileKey k = GetTileKey(own[i].Face, flags);
            if (CountableKey(k)) ++suits[k / 10];
        }

    int scores[kTileListSize] = {};
    for (int i = 0; i < kTileListSize; ++i)
        if (candidates[i] != -1) scores[i] = EvaluateHand(candidates, remaining, suits, i);
    // Only a strictly higher score replaces the choice, so ties keep the lowest place.
    int best = 0;
    for (int i = 0; i < kTileListSize; ++i)
        if (scores[i] > scores[best]) best = i;
    return best;
}

// --- the decisions -------------------------------------------------------------

namespace {

using DeclareFn = int (GameTableScene::*)(int place);

// MeldMark of the first other copy: a 碰 takes an added kong, a declared
// set (韶) a concealed kong.
const int kMeldMarkPeng = 1;
const int kMeldMarkDeclared = 6;

}  // namespace

// Makes one decision every m_autoPlayWait qualifying calls. The offered buttons are tried in a
// fixed order: hu, 摊, 韶, kong with pass, 碰, kong with a drawn tile, chi, pass. A drawn tile with
// none of these left leads to the scored discard.
void GameTableScene::AutoPlayStep() {
    AppServices* app = GetAppServices();
    if (!app || app->IsLookingOn()) return;
    auto offered = [this](int number) {
        Control* button = GetOperationButton(number);
        return button && button->IsClickable();
    };
    // Acts only on the own turn, or when a pass button is offered off turn.
    if (QV_GetPointTo() != kClockAtOwnSeat && !offered(kClaimPass)) return;
    // The pace runs on over the clock's waits: every call here counts.
    if (++m_autoPlayTicks < m_autoPlayWait) return;
    m_autoPlayTicks = 0;

    const int size = GetHandSize() < kHandRecords ? GetHandSize() : kHandRecords;
    TileRecord* own = m_hands[kViewOwn];
    // A place is choosable when it stands, is in use and is not locked; ToggleChoice locks every
    // tile that is not a candidate.
    auto choosable = [&own](int i) { return own[i].Standing && own[i].InUse && !own[i].Locked; };
    auto lastFree = [&]() {
        for (int i = size - 1; i >= 0; --i)
            if (choosable(i)) return i;
        return -1;
    };
    // 摊 and 韶: the choice, then the last free tile when it is loose.
    auto declare = [&](DeclareFn fn) {
        const int last = lastFree();
        if (last < 0) return;
        // The last free face is looked up again with FindHandTile, and the declaration is sent
        // only if that place carries no meld mark (MeldMark 0).
        const int place = FindHandTile(kViewOwn, own[last].Face);
        if (place >= 0 && own[place].MeldMark == 0) (this->*fn)(place);
    };

    if (offered(kClaimHu)) {
        OnHuButton();
        return;
    }
    // The button call opens the choice and locks the tiles that are not candidates, so lastFree
    // then lands on a candidate.
    if (offered(kClaimTan)) {
        OnTanButton();
        declare(&GameTableScene::DeclareTan);
        return;
    }
    if (offered(kClaimShao)) {
        OnShaoButton();
        declare(&GameTableScene::DeclareShao);
        return;
    }
    if (offered(kClaimKong) && offered(kClaimPass)) {
        OnGangButton();
        return;
    }
    if (offered(kClaimPeng)) {
        OnPengButton();
        return;
    }
    // The kong kind follows the mark on the first other copy of the last free tile. A laid 韶 (6)
    // gives a concealed kong, a 碰 (1) an added kong, and any other mark sends nothing.
    if (offered(kClaimKong) && HasDrawnTile(kViewOwn)) {
        OnGangButton();
        const int last = lastFree();
        if (last < 0) return;
        const int tile = own[last].Face;
        int copies[kTileListSize];
        ClearTileList(copies);
        OtherCopiesOfFace(tile, copies);
        const int place = copies[0] == -1 ? -1 : FindHandTile(kViewOwn, copies[0]);
        if (place < 0) return;
        if (own[place].MeldMark == kMeldMarkDeclared)
            ConcealedKong(tile);
        else if (own[place].MeldMark == kMeldMarkPeng)
            AddedKong(tile);
    }
    // While the chi button is already choosing, this step only presses it again.
    if (IsButtonChoosing(kClaimChi) && offered(kClaimChi)) {
        OnChiButton();
        return;
    }
    // Tries every pair of free places, lowest first, by raising both and asking CanChi with the
    // offered tile. The first pair that fits is claimed while still raised; each pair that fails
    // is lowered again.
    if (offered(kClaimChi)) {
        OnChiButton();
        const ClaimOption* chi = GetClaimOption(kClaimChi);
        const int tile = chi ? chi->tile : -1;
        for (int i = 0; i < size; ++i) {
            if (!choosable(i)) continue;
            own[i].Raised = 1;
            for (int j = i + 1; j < size; ++j) {
                if (!choosable(j)) continue;
                own[j].Raised = 1;
                // The list is emptied for each pair: the collector appends.
                int raised[kTileListSize];
                ClearTileList(raised);
                int pair[kTileListSize];
                if (ListRaisedTiles(raised) == 2 && CanChi(raised, tile, pair)) {
                    ChiClaim();
                    return;
                }
                own[j].Raised = 0;
            }
            own[i].Raised = 0;
        }
        return;
    }
    if (offered(kClaimPass)) {
        OnPassButton();
        return;
    }
    // With no button offered, a discard is made only while the own seat holds its drawn tile.
    if (HasDrawnTile(kViewOwn)) {
        const int place = ChooseDiscard();
        PlayOwnTile(place);
    }
}

// A place with no standing record plays nothing; flower faces go through the flower discard, all
// others through DiscardTile.
void GameTableScene::PlayOwnTile(int place) {
    const TileRecord* own = GetTileRecord(kRecordStanding, kViewOwn, place);
    if (!own) return;
    if (IsFlowerTile(own->Face))
        DiscardFlowerTile(place);
    else
        DiscardTile(place);
}
