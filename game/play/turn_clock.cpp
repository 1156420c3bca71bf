// The turn clock: the countdown and its warning sounds, the hand's turn from
// seat to seat, and the clock's drawing.
#include "engine/entities/animation_request.h"
#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/core/engine_command.h"
#include "engine/entities/picture_entity.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/seat_map.h"
#include "resources/resource_ids.h"

namespace {

// Entries of a hand turn's frame list; -1 marks an empty entry.
const int kClockFrameListSize = 10;
// One picture of the hand's turn every 100 ms.
const uint32_t kClockStepMs = 100;
// Frames the list may carry: 0..7, and 8 for 0.
const int kClockFrameLimit = 8;
const int kClockCell = 76;
const int kDigitCellW = 13;
const int kDigitCellH = 20;
// Two digits: larger countdowns show as 99.
const int kMaxShownSeconds = 99;
const int kClockInset = 10;
// Warning sounds IDSND_CLOCK_0 + n for the countdowns n = 5 .. 0.
const int kWarningBelow = IDSND_CLOCK_5 - IDSND_CLOCK_0 + 1;
const int kClockGroup = 0, kClockHand = 1, kClockTens = 2, kClockUnits = 3;

bool ValidPosition(int position) { return position >= 0 && position < kClockPositions; }

// The hand's turn: sends a copy of the remaining frame list once per due
// tick, then strikes the frame just sent, so that every copy starts with the
// next frame. The request owns the list (its owned data).
int StepClockHand(Entity*, AnimParams* p, CoreManager* core, unsigned) {
    if (p->action <= 0) return 1;
    p->action -= 1;
    int* frames = static_cast<int*>(p->ownedData);
    if (!frames || !core) return 1;
    EngineCommand command;
    command.code = kEventClockHandStep;
    command.data = CopyCommandData(frames, sizeof(int) * kClockFrameListSize);
    core->DispatchCommand(&command, 0);
    for (int i = 0; i < kClockFrameListSize; ++i) {
        if (frames[i] >= 0 && frames[i] <= kClockFrameLimit) {
            frames[i] = -1;
            break;
        }
    }
    return 0;
}

}  // namespace

// --- countdown ----------------------------------------------------------------

void MahjongTableScene::SetCountdown(int seconds) { m_clock.countdown = seconds < 0 ? 0 : seconds; }

void MahjongTableScene::TickCountdown() {
    m_clock.countdown = m_clock.countdown > 0 ? m_clock.countdown - 1 : 0;
}

// --- the hand -----------------------------------------------------------------

void MahjongTableScene::QV_MoveClockHand(int from, int nEnd) {
    if (!ValidPosition(nEnd)) {
        Log("QV_MoveClockHand()ERROR,nEnd out of range");
        return;
    }
    m_clock.nPointTo = nEnd;
    if (from == kClockAtOwnSeat || nEnd == kClockAtOwnSeat) RebindTileControls();
    if (from == nEnd) return;
    if (nEnd % 2 == 1) Log("QV_MoveClockHand()ERROR,nEnd%2==1");
    int frames[kClockFrameListSize];
    for (int& f : frames) f = -1;
    int count = 0;
    const int d = from > nEnd ? from - nEnd : nEnd - from;
    if (ValidPosition(from)) {
        if (d == 4) {
            for (int k = 1; k <= 4; ++k) {
                const int f = from - k;
                frames[count++] = f < 0 ? f + kClockPositions : f;
            }
        } else if (d == 6) {
            frames[count++] = kClockPositions - 1;
            frames[count++] = nEnd;
        } else if (d == 2) {
            frames[count++] = nEnd > from ? from + 1 : from - 1;
            frames[count++] = nEnd;
        }
    }
    Entity* hand = Sprite(m_clockSpriteIds[kClockHand]);
    if (count > 0 && hand) {
        AnimParams p;
        InitAnimParams(&p, GetCoreManager(), kClockStepMs, 0, nullptr, 0);
        p.action = count;
        p.ownedData = CopyCommandData(frames, sizeof frames);
        p.ownsData = 1;
        ApplyRequest(static_cast<uint32_t>(hand->GetId()), p, StepClockHand, m_clockEventId, 0, 0,
                     kBuilderLevel);
    }
    m_clockHandMoved = 1;
}

void MahjongTableScene::QV_Moveing(int* frames) {
    if (!frames) {
        Log("一个错误的数据QV_Moveing");
        return;
    }
    for (int i = 0; i < kClockFrameListSize; ++i) {
        const int f = frames[i];
        if (f < 0 || f > kClockFrameLimit) continue;
        m_clock.shownFrame = f == kClockFrameLimit ? 0 : f;
        frames[i] = -1;
        DrawTurnClock();
        return;
    }
}

void MahjongTableScene::StartTurnClock() {
    if (TableHostPane* pane = GetTableViewWnd()) pane->StartClockTimer();
    m_clock.visible = 1;
    m_clock.warning = 1;
    if (m_clockHandMoved) return;
    CGameProfile* profile = GetGameProfile();
    if (!profile) return;
    // A chair the table does not seat keeps the hand where it is.
    const int v = ViewOfChair(profile->GetCurrentChair());
    if (v >= 0 && v < kSceneViews) {
        m_clock.nPointTo = 2 * v;
        m_clock.shownFrame = 2 * v;
    } else {
        Log("StartTurnClock():the current chair has no seat");
    }
    if (QV_GetPointTo() == kClockAtOwnSeat) RebindTileControls();
    SetCountdown(profile->IsDiscardPhase() ? profile->GetDiscardSeconds() : profile->GetClaimSeconds());
}

// --- drawing --------------------------------------------------------------------

RECT GameTableScene::GetTurnClockRect() {
    RECT c;
    GetCentreRect(&c);
    RECT r;
    r.left = c.left + kClockInset;
    r.top = c.top + (c.bottom - c.top - kClockCell) / 2;
    r.right = r.left + kClockCell;
    r.bottom = r.top + kClockCell;
    return r;
}

namespace {

// Shows one cell of the sprite's own picture.
void ShowCell(Entity* sprite, int sourceX, int width, int height) {
    SinglePictureData* data = sprite ? BitSingle::Data(sprite) : nullptr;
    if (!data) return;
    BitSingle::SetImage(sprite, data->pictureId, sourceX, 0, width, height, kSceneNoColour);
}

}  // namespace

void GameTableScene::DrawTurnClock() {
    Entity* group = Sprite(m_clockSpriteIds[kClockGroup]);
    if (!group) return;
    if (!m_clock.visible) {
        ShowEntity(group, 0);
        return;
    }
    const RECT r = GetTurnClockRect();
    const int frame = ValidPosition(m_clock.shownFrame) ? m_clock.shownFrame : 0;
    ShowCell(Sprite(m_clockSpriteIds[kClockHand]), kClockCell * frame, kClockCell, kClockCell);
    const int shown = m_clock.countdown > kMaxShownSeconds ? kMaxShownSeconds : m_clock.countdown;
    ShowCell(Sprite(m_clockSpriteIds[kClockTens]), kDigitCellW * (shown / 10), kDigitCellW, kDigitCellH);
    ShowCell(Sprite(m_clockSpriteIds[kClockUnits]), kDigitCellW * (shown % 10), kDigitCellW, kDigitCellH);
    // Top-left corner one pixel inside the rectangle's.
    MoveEntity(group, r.left + 1 + (group->GetWidth() + 1) / 2, r.top + 1 + (group->GetHeight() + 1) / 2);
    ShowEntity(group, 1);
}

// --- the one-second tick ----------------------------------------------------------

void GameTableScene::OnClockTick() {
    AppServices* app = GetAppServices();
    if (app && app->IsStandAloneMode()) return;
    if (GetCountdown() > 0) {
        TickCountdown();
        DrawTurnClock();
        const int left = GetCountdown();
        if (IsClockWarning() == 1 && left < kWarningBelow)
            PlayResourceSound(IDSND_CLOCK_0 + left, kSoundAsync);
        if (IsSeatOffline(m_clock.nPointTo / 2)) {
            TableHostPane* pane = GetTableViewWnd();
            ScheduleSeatPlay(pane ? pane->GetPaneWindow() : nullptr);
        } else if (left == 0) {
            OnTurnTimeout();
        }
    }
    if (m_timeoutCount >= kAutoPlayTimeouts) AutoPlayStep();
}
