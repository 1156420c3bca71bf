// The engine system's animation builders.
#include "engine/core/engine_system.h"
#include "engine/entities/particle_emitter.h"
#include "engine/entities/picture_entity.h"

namespace {

// Zero and negative intervals both fall back; e.g. interval -5 with fallback 40 gives 40, while
// interval 16 is kept as 16.
uint32_t IntervalOr(int interval, uint32_t fallback) {
    return interval > 0 ? static_cast<uint32_t>(interval) : fallback;
}

// A null entity maps to id 0, the same id the delay and notify builders pass when a request has no
// entity.
uint32_t EntityIdOf(Entity* entity) { return entity ? static_cast<uint32_t>(entity->GetId()) : 0; }

}  // namespace

// A sequenceId of 0 means a standalone request. Any other value appends the request to that
// sequence. The sequence path passes the params by pointer and the standalone path passes them by
// reference with a sequence argument of 0. The return value is whatever the core returns.
uint32_t EngineSystem::ApplyRequest(uint32_t entityId, const AnimParams& params, AnimCallback callback,
                                    uint32_t sequenceId, int32_t flags, int32_t pauseCode, int32_t level) {
    if (sequenceId != 0)
        return coreManager_.AddRequestInSequence(entityId, &params, callback, sequenceId, flags, pauseCode,
                                                 level);
    return coreManager_.AddRequest(entityId, params, callback, 0, flags, pauseCode, level);
}

// No zero check on record.sequenceId here, so a record always takes the in-sequence path, even
// when its sequenceId is 0.
uint32_t EngineSystem::ApplyRequestInSequence(const RequestRecord& record) {
    return coreManager_.AddRequestInSequence(record.entityId, &record.params, record.callback,
                                             record.sequenceId, record.flags, record.pauseCode, record.level);
}

uint32_t EngineSystem::AnimateMoveEx(Entity* entity, uint32_t sequenceId, int targetX, int targetY, int speed,
                                     int speedLimit, int acceleration, double growth, int interval,
                                     EngineCommand end, int deleteWhenDone) {
    if (!entity) return 0;
    // Only a standalone move first posts a stop message for the entity's animations, at
    // kMoveExStopLevel with mode 1. A move built into a sequence leaves the entity's other
    // requests alone.
    if (sequenceId == 0) StopEntityAnimations(EntityIdOf(entity), kMoveExStopLevel, 1);
    AnimParams p;
    InitAnimParams(&p, &coreManager_, IntervalOr(interval, coreManager_.GetAnimInterval()), end.code,
                   end.data, end.target);
    p.targetX = targetX;
    p.targetY = targetY;
    // Speed is stored in hundredths and growth in thousandths; e.g. speed 3 becomes 300 and growth
    // 1.25 becomes 1250. The cast truncates toward zero, so growth 0.0004 becomes 0.
    p.v(7) = speed * 100;
    p.v(8) = speedLimit;
    p.v(9) = acceleration;
    p.v(10) = static_cast<int32_t>(growth * 1000);
    // A nonzero deleteWhenDone adds kRequestDeleteEntity to the request flags. Otherwise the flags
    // are 0.
    return ApplyRequest(EntityIdOf(entity), p, ActionMoveTo, sequenceId,
                        deleteWhenDone ? kRequestDeleteEntity : 0, 0, kBuilderLevel);
}

// Same move as AnimateMoveEx, but it posts no stop message, never sets delete flags, and leaves
// v(8) to v(10) as InitAnimParams left them.
uint32_t EngineSystem::AnimateMove(Entity* entity, uint32_t sequenceId, int targetX, int targetY, int speed,
                                   int interval, EngineCommand end) {
    if (!entity) return 0;
    AnimParams p;
    InitAnimParams(&p, &coreManager_, IntervalOr(interval, coreManager_.GetAnimInterval()), end.code,
                   end.data, end.target);
    p.targetX = targetX;
    p.targetY = targetY;
    p.v(7) = speed * 100;
    return ApplyRequest(EntityIdOf(entity), p, ActionMoveTo, sequenceId, 0, 0, kBuilderLevel);
}

// The request has no entity (id 0). The delay length travels in p.action rather than the interval,
// and the interval is always the core default.
uint32_t EngineSystem::AnimateDelay(int delayMs, EngineCommand end, uint32_t sequenceId) {
    AnimParams p;
    InitAnimParams(&p, &coreManager_, coreManager_.GetAnimInterval(), end.code, end.data, end.target);
    p.action = delayMs;
    p.v(6) = 0;
    return ApplyRequest(0, p, ActionDelay, sequenceId, 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::AnimateNotify(int interval, EngineCommand end, uint32_t sequenceId) {
    AnimParams p;
    // A negative interval is clamped to 0. Unlike IntervalOr, 0 is passed on as it is instead of
    // being replaced by the default.
    InitAnimParams(&p, &coreManager_, static_cast<uint32_t>(interval < 0 ? 0 : interval), end.code, end.data,
                   end.target);
    return ApplyRequest(0, p, ActionDone, sequenceId, 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::AnimateFrames(Entity* entity, int mode, int count, int startFrame, uint32_t sequenceId,
                                     EngineCommand end) {
    // A null entity, or a mode outside 0..3, returns 0 without building anything.
    if (!entity || mode < 0 || mode > 3) return 0;
    // The tick interval is the duration SelectFrame returns for the start frame. If that is 0 or
    // less, the core default is used instead.
    int duration = BitSingle::SelectFrame(entity, startFrame);
    AnimParams p;
    InitAnimParams(&p, &coreManager_,
                   duration > 0 ? static_cast<uint32_t>(duration) : coreManager_.GetAnimInterval(), end.code,
                   end.data, end.target);
    p.v(7) = mode;
    p.v(8) = count;
    // A finite count in mode 0 becomes a time limit: the rest of the first
    // pass from the start frame plus count - 1 further passes.
    if (mode == 0 && count > 0) {
        int total = BitSingle::TotalDuration(entity);
        int before = BitSingle::SumDurations(entity, 0, BitSingle::GetFrame(entity));
        // before sums the durations of the frames ahead of the current frame; e.g. total 1000,
        // count 3, before 250 gives a limit of 3000 - 250 = 2750. With total 0, p.action keeps its
        // initial value.
        if (total > 0) p.action = total * count - before;
    }
    return ApplyRequest(EntityIdOf(entity), p, ActionFrames, sequenceId, 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::AnimateDelete(Entity* entity, uint32_t sequenceId, EngineCommand end) {
    if (!entity) return 0;
    AnimParams p;
    InitAnimParams(&p, &coreManager_, coreManager_.GetAnimInterval(), end.code, end.data, end.target);
    // Deleting relies only on the kRequestDeleteEntity flag. The action itself is the same
    // ActionDone used by AnimateNotify.
    return ApplyRequest(EntityIdOf(entity), p, ActionDone, sequenceId, kRequestDeleteEntity, 0,
                        kBuilderLevel);
}

uint32_t EngineSystem::AnimateShow(Entity* entity, int show, uint32_t sequenceId, int interval, int endCode,
                                   void* endData, int deleteWhenDone) {
    if (!entity) return 0;
    AnimParams p;
    // This builder takes the end code and data separately and always passes 0 as the end target.
    InitAnimParams(&p, &coreManager_, IntervalOr(interval, coreManager_.GetAnimInterval()), endCode, endData,
                   0);
    p.v(7) = show ? 1 : 0;
    return ApplyRequest(EntityIdOf(entity), p, ActionShow, sequenceId,
                        deleteWhenDone ? kRequestDeleteEntity : 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::AnimateFade(Entity* entity, double step, double targetAlpha, uint32_t sequenceId,
                                   int interval, EngineCommand end, int deleteWhenDone) {
    if (!entity) return 0;
    AnimParams p;
    InitAnimParams(&p, &coreManager_, IntervalOr(interval, coreManager_.GetAnimInterval()), end.code,
                   end.data, end.target);
    // Both values are stored in hundredths; e.g. step 0.05 becomes 5 and targetAlpha 0.8 becomes
    // 80. Values below 0.01 truncate to 0.
    p.v(7) = static_cast<int32_t>(step * 100);
    p.v(8) = static_cast<int32_t>(targetAlpha * 100);
    return ApplyRequest(EntityIdOf(entity), p, ActionFadeTo, sequenceId,
                        deleteWhenDone ? kRequestDeleteEntity : 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::AnimateStepSize(Entity* entity, int startWidth, int startHeight, int targetWidth,
                                       int targetHeight, int widthStep, int heightStep, uint32_t sequenceId,
                                       int interval, EngineCommand end) {
    if (!entity) return 0;
    // The start size is applied and committed now, while the request is being built. In a
    // sequence, the entity therefore takes this size before its step is reached.
    entity->SetSize(startWidth, startHeight);
    entity->Commit();
    AnimParams p;
    InitAnimParams(&p, &coreManager_, IntervalOr(interval, coreManager_.GetAnimInterval()), end.code,
                   end.data, end.target);
    p.v(7) = targetWidth;
    p.v(8) = targetHeight;
    p.v(9) = widthStep;
    p.v(10) = heightStep;
    return ApplyRequest(EntityIdOf(entity), p, ActionStepSize, sequenceId, 0, 0, kBuilderLevel);
}

uint32_t EngineSystem::StartParticles(Entity* emitter, uint32_t sequenceId, int endCode, void* endData,
                                      int32_t flags) {
    if (!ParticleEmitter::Data(emitter)) return 0;
    // The emitter is started at the core's last time stamp before the request is queued. Unlike
    // the other builders, the caller's flags are passed through unchanged.
    ParticleEmitter::Start(emitter, 1, coreManager_.GetLastNowMs());
    AnimParams p;
    InitAnimParams(&p, &coreManager_, coreManager_.GetAnimInterval(), endCode, endData, 0);
    return ApplyRequest(EntityIdOf(emitter), p, ActionParticles, sequenceId, flags, 0, kBuilderLevel);
}

void EngineSystem::StopEntityAnimations(uint32_t entityId, int level, int mode) {
    AnimControlMessage message;
    message.type = kMessageStopEntity;
    message.targetId = entityId;
    message.level = level;
    message.mode = mode;
    // Stopping goes through the core's message queue rather than touching requests directly. level
    // and mode are forwarded as given.
    coreManager_.PostRequestMessage(message);
}

int EngineSystem::PauseRequest(uint32_t requestId, int code) {
    AnimControlMessage message;
    message.type = kMessagePauseRequest;
    message.targetId = requestId;
    message.code = code;
    coreManager_.PostRequestMessage(message);
    // The same value is returned whatever happens to the message, since this call only posts it.
    return kPauseRequestPosted;
}
