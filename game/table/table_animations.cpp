// The table's animations: the dice of a round's start, the 胡 burst beside a
// winner and the waiting animation.
#include <cstdio>
#include <cstdlib>

#include "engine/entities/animation_request.h"
#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/pictures/engine_image.h"
#include "engine/entities/entity.h"
#include "engine/pictures/picture_animation.h"
#include "engine/media/resource_manager.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"
#include "game/rules/tile_rules.h"
#include "resources/resource_ids.h"

namespace {

// Dice values outside 1 to kDiceFaces are treated as unthrown, and a thrown die's face picks its
// frame list by value minus one.
const int kDiceFaces = 6;
// Dice 1 and 3 use the first set of face lists and sequence A, 2 and 4 the
// second set and sequence B.
const int kDiceLeftX = 53, kDiceRightX = 159, kDiceY = 49;
const double kDiceSpeed = 1.0;
const uint32_t kDiceFrameFlags = 4;
const int kDiceFrameTickMs = 60;
const int kDiceHideTickMs = 30;
const int32_t kDiceRequestFlags = 2;
// HideDieNextTick sets the counter to this start value and returns 0 without hiding; on a later
// call the counter is at or above kHideCounterDue, so the die is hidden and 1 is returned.
const int kHideCounterStart = 1000;
const int kHideCounterDue = 100;

const int kEffectLayer = 2;
// Passed as the last argument of every CreateSprite call in this file.
const COLORREF kKey = 0xff00ff;
// Moves the burst up from the marker for the own view, to the right for view 0 and to the left for
// view 2.
const int kBurstShift = 40;
const int kBurstZ = 5000;
const int kBurstGrowStep = 3;
// 5 cells times 10 delays gives 50 particles. Each cell is the 20-pixel slice at x = cell * 20 of
// the particle image, and delays run from 0 to 900 ms.
const int kParticleCells = 5;
const int kParticleSize = 20;
const int kParticleDelays = 10;
const int kParticleDelayStepMs = 100;
// Particles sit at Z 10001, above the burst at 5000.
const int kParticleRaise = 5001;
// A particle moves up by rise * speed pixels and fades at -1/speed per step. For example, speed 10
// and rise 3 move it 30 pixels and fade it at -0.1.
const int kParticleMaxSpeed = 30;
const int kParticleMaxRise = 4;

const int kWaitW = 295, kWaitH = 28;

// The frame player: starts the entity's frames, shows each frame and ends
// when the frames have run out.
int PlayFramesStep(Entity* entity, AnimParams*, CoreManager*, unsigned now) {
    // With no entity the step returns 1 at once.
    if (!entity) return 1;
    if (!AnimationEntity::IsPlaying(entity)) AnimationEntity::Play(entity);
    if (AnimationEntity::Advance(entity, now) == 1) {
        entity->Show();
        entity->Commit();
        return 0;
    }
    return 1;
}

}  // namespace

int GameTableScene::HideDieNextTick(Entity* entity, AnimParams* params, CoreManager*, unsigned) {
    // The counter lives in slot 6 of the request's parameters, so each hide request keeps its own
    // count.
    if (params->v(6) < kHideCounterDue) {
        params->v(6) = kHideCounterStart;
        return 0;
    }
    if (entity) {
        entity->Hide();
        entity->Commit();
    }
    return 1;
}

void GameTableScene::ThrowDice() {
    // With no profile all four values stay 0. No die is thrown, but the hide requests below are
    // still queued, so kEventDiceDone still fires.
    int dice[kDiceSprites] = {};
    if (CGameProfile* profile = GetGameProfile()) profile->GetDice(dice);
    RECT area = {};
    DiceRect(&area);
    // Even indexes go to the left column and odd ones to the right, all on one row.
    for (int i = 0; i < kDiceSprites; ++i)
        MoveEntity(Sprite(m_diceSpriteIds[i]), area.left + (i % 2 ? kDiceRightX : kDiceLeftX),
                   area.top + kDiceY);
    AppServices* app = GetAppServices();
    // In stand-alone mode the received values are written to chat and then replaced by
    // RandomInt(1, kDiceFaces).
    if (app && app->IsStandAloneMode()) {
        char line[64];
        std::snprintf(line, sizeof line, "%d,%d,%d,%d\r\n", dice[0], dice[1], dice[2], dice[3]);
        app->AppendChatLine(line);
        for (int& d : dice) d = RandomInt(1, kDiceFaces);
    }
    PlaySeatSound(kViewOwn, "dice.wav");
    // A value outside 1..6 (the server's) throws no die: it keeps no face list.
    bool thrown[kDiceSprites] = {};
    for (int i = 0; i < kDiceSprites; ++i) {
        thrown[i] = dice[i] >= 1 && dice[i] <= kDiceFaces;
        Entity* die = Sprite(m_diceSpriteIds[i]);
        if (thrown[i] && die)
            AnimationEntity::SetFrames(die, &m_diceFrames[(i % 2) * kDiceFaces + dice[i] - 1], kDiceSpeed,
                                       kDiceFrameFlags);
    }
    // The third and fourth dice are queued only when both are thrown. Otherwise only the first two
    // get requests, even if one of the later dice is valid.
    const int count = thrown[2] && thrown[3] ? kDiceSprites : 2;
    for (int i = 0; i < count; ++i) {
        // Dice 1 and 3 share one sequence and 2 and 4 the other, so within a sequence each die's
        // hide follows its own frames.
        const uint32_t sequence = m_diceEventIds[i % 2];
        const uint32_t id = m_diceSpriteIds[i];
        if (thrown[i]) {
            RequestRecord play = {id, {}, &PlayFramesStep, sequence, kDiceRequestFlags, 0, 0};
            InitAnimParams(&play.params, GetCoreManager(), kDiceFrameTickMs, 0, nullptr, 0);
            ApplyRequestInSequence(play);
        }
        // Only the final hide request carries kEventDiceDone. Hides are queued even for unthrown
        // dice, so the event always comes after the last queued die.
        const bool last = i == count - 1;
        RequestRecord hide = {id, {}, &GameTableScene::HideDieNextTick, sequence, kDiceRequestFlags, 0, 0};
        InitAnimParams(&hide.params, GetCoreManager(), kDiceHideTickMs, last ? kEventDiceDone : 0, nullptr,
                       0);
        ApplyRequestInSequence(hide);
    }
}

void GameTableScene::ShowHuBurst(int view) {
    if (view < 0 || view >= kSceneViews) return;
    POINT at = GetMarkerPosition(view);
    if (view == kViewOwn) at.y -= kBurstShift;
    if (view == 0) at.x += kBurstShift;
    if (view == 2) at.x -= kBurstShift;
    const FrameRect hu = GetImageFrameByName("胡牌", 0);
    Entity* burst = CreateSprite(kEffectLayer, at.x, at.y, hu.pictureId, 0, 0, hu.width, hu.height, "", kKey);
    if (burst) {
        // The delete is queued right after creation. The burst then grows from 1 by 1 to full size
        // in steps of 3.
        QueueEntityDelete(static_cast<uint32_t>(burst->GetId()));
        burst->SetZ(kBurstZ);
        burst->Show();
        AnimateStepSize(burst, 1, 1, hu.width, hu.height, kBurstGrowStep, kBurstGrowStep, 0, 0,
                        EngineCommand{});
    }
    const int particles = GetResourceManager()->FindImageId("粒子");
    for (int cell = 0; cell < kParticleCells; ++cell)
        for (int d = 0; d < kParticleDelays; ++d) {
            // The offset falls between -width/2 and width - width/2 - 1. The guard avoids taking a
            // remainder by zero when the frame has no width.
            const int dx = hu.width > 0 ? std::rand() % hu.width - hu.width / 2 : 0;
            const int dy = hu.height > 0 ? std::rand() % hu.height - hu.height / 2 : 0;
            Entity* p = CreateSprite(kEffectLayer, at.x + dx, at.y + dy, particles, cell * kParticleSize, 0,
                                     kParticleSize, kParticleSize, "", kKey);
            if (!p) continue;
            p->SetZ(kBurstZ + kParticleRaise);
            const int speed = RandomInt(1, kParticleMaxSpeed);
            const int rise = RandomInt(1, kParticleMaxRise);
            const int delay = d * kParticleDelayStepMs;
            // Shown, then faded, in one sequence; moved after the same delay in another.
            const uint32_t fading = NextEventId();
            const uint32_t moving = NextEventId();
            AnimateShow(p, 1, fading, delay, 0, nullptr, 0);
            AnimateFade(p, -1.0 / speed, 0.0, fading, 0, EngineCommand{}, 0);
            AnimateDelay(delay, EngineCommand{}, moving);
            AnimateMove(p, moving, p->GetX(), p->GetY() - rise * speed, rise, 0, EngineCommand{});
            QueueEntityDelete(static_cast<uint32_t>(p->GetId()));
        }
    PlayResourceSound(IDSND_HU_BURST, kSoundAsyncNoStop);
}

void GameTableScene::CreateWaitSprite() {
    m_waitPicture = GetResourceManager()->FindImageId("等待");
    Entity* sprite = CreateSprite(kEffectLayer, GetViewWidth() / 2, GetViewHeight() * 3 / 4, m_waitPicture, 0,
                                  0, kWaitW, kWaitH, "", kKey);
    // The id stays 0 when creation fails, and ShowWaitAnimation then returns early if no sprite is
    // found.
    m_waitSpriteId = sprite ? static_cast<uint32_t>(sprite->GetId()) : 0;
}

void GameTableScene::ShowWaitAnimation() {
    Entity* sprite = Sprite(m_waitSpriteId);
    if (!sprite) return;
    AnimateFrames(sprite, 0, -1, 0, 0, EngineCommand{});
    ShowEntity(sprite, 1);
}

void GameTableScene::HideWaitAnimation() {
    if (Entity* sprite = Sprite(m_waitSpriteId)) ShowEntity(sprite, 0);
}
