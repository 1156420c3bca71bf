/*
 * Built-in animation callbacks, each run on a request's due tick with its entity (possibly null),
 * its parameter block and the current time; a non-zero return ends the request. Each callback
 * keeps its state in the block, mostly in values 6 to 16 read through v(). Some rewrite interval
 * to set when the next tick falls due.
 */
#include "engine/entities/animation_request.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/entities/particle_emitter.h"
#include "engine/entities/picture_entity.h"

void InitAnimParams(AnimParams* params, CoreManager* core, uint32_t interval, int32_t endCode, void* endData,
                    int32_t endTarget) {
    if (!params) return;
    *params = AnimParams{};
    // The block is zeroed first, so values and owned data start at 0. Without a core, both times
    // are 0.
    uint32_t now = core ? core->GetLastNowMs() : 0;
    params->lastTick = now;
    params->start = now;
    params->action = 0;
    params->interval = interval;
    params->targetX = kNoTarget;
    params->targetY = kNoTarget;
    params->endCode = endCode;
    params->endData = endData;
    params->endTarget = endTarget;
}

int ActionMoveTo(Entity* entity, AnimParams* p, CoreManager*, unsigned) {
    if (!entity) return 1;
    int x = entity->GetX(), y = entity->GetY();
    const int tx = p->targetX, ty = p->targetY;
    if (x == tx && y == ty) return 1;
    // Value 7 is the speed in hundredths of a pixel per tick, so 250 gives a step of 2. A
    // horizontal move within one step falls to the general case and snaps to the target.
    const int step = p->v(7) / 100;
    if (x == tx) {
        if (std::abs(y - ty) > step)
            y += y < ty ? step : -step;
        else
            y = ty;
    } else if (y == ty && std::abs(x - tx) > step) {
        x += x < tx ? step : -step;
    } else {
        // From (0, 0) to (30, 40) with step 10, d is 50 and the entity moves by (6, 8). A step of
        // at least d lands on the target.
        double dx = static_cast<double>(tx - x), dy = static_cast<double>(ty - y);
        int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        if (step >= d) {
            x = tx;
            y = ty;
        } else {
            x += RoundHalfAway(step * dx / d);
            y += RoundHalfAway(step * dy / d);
        }
    }
    entity->MoveTo(x, y);
    entity->Commit();
    // Value 9 is then added to the speed and value 10 scales it in thousandths, so 1000 with 50
    // becomes 1050. A non-zero value 8 caps its size and keeps the sign.
    if (p->v(9) != 0) p->v(7) += p->v(9);
    if (p->v(10) != 0)
        p->v(7) = static_cast<int32_t>(static_cast<int64_t>(p->v(7)) * (1000 + p->v(10)) / 1000);
    if (p->v(8) != 0 && std::abs(p->v(7)) > std::abs(p->v(8)))
        p->v(7) = p->v(7) < 0 ? -std::abs(p->v(8)) : std::abs(p->v(8));
    return 0;
}

int ActionShow(Entity* entity, AnimParams* p, CoreManager*, unsigned) {
    if (!entity) return 1;
    if (p->v(7) != 0)
        entity->Show();
    else
        entity->Hide();
    entity->Commit();
    return 1;
}

int ActionFadeTo(Entity* entity, AnimParams* p, CoreManager*, unsigned) {
    if (!entity) return 1;
    double a = entity->GetAlpha();
    // Value 8 is the target alpha and value 7 the change per tick, both in percent: alpha 0.5,
    // target 80 and step 10 give 0.6. At or past the target in the step's direction, alpha snaps
    // there and the request ends.
    const double target = p->v(8) / 100.0;
    const int step = p->v(7);
    if ((a <= target && step < 0) || (a >= target && step > 0)) {
        entity->SetAlpha(target);
        entity->Commit();
        return 1;
    }
    if (step == 0) return 1;
    a += step / 100.0;
    if ((step > 0 && a > target) || (step < 0 && a < target)) a = target;
    entity->SetAlpha(a);
    entity->Commit();
    return 0;
}

int ActionDelay(Entity*, AnimParams* p, CoreManager*, unsigned now) {
    if (p->v(6) == 0) {
        p->v(6) = 1;
        p->v(7) = static_cast<int32_t>(now);
    }
    // Unsigned subtraction keeps the elapsed time right across a clock wrap: a start of 4294967290
    // and now 10 give 16.
    return static_cast<uint32_t>(now - static_cast<uint32_t>(p->v(7))) >= static_cast<uint32_t>(p->action)
               ? 1
               : 0;
}

int ActionDone(Entity*, AnimParams*, CoreManager*, unsigned) { return 1; }

int ActionFrames(Entity* entity, AnimParams* p, CoreManager* core, unsigned now) {
    if (p->v(6) == 0) p->start = now;
    ++p->v(6);
    // Value 7 picks the mode. Mode 0 plays by time until action ms pass, or until value 8 counts
    // down on ticks that find the last frame (a negative value loops). Mode 2 plays by time for
    // value 8 ms. Mode 1 steps value 8 frames, each after its own duration. Mode 3 shows frame
    // value 8 & 0xffff.
    const int mode = p->v(7);
    switch (mode) {
        case 0: {
            if (BitSingle::GetFrameCount(entity) == 0) return 1;
            if (p->action != 0 && static_cast<uint32_t>(now - p->start) > static_cast<uint32_t>(p->action)) {
                BitSingle::SelectFrame(entity, BitSingle::GetFrameCount(entity) - 1);
                return 1;
            }
            if (BitSingle::GetFrame(entity) == BitSingle::GetFrameCount(entity) - 1 && p->v(8) >= 0) {
                p->v(8) -= 1;
                if (p->v(8) <= 0) return 1;
            }
            break;
        }
        case 1: {
            if (p->v(8) <= 0) return 1;
            p->v(8) -= 1;
            int duration = BitSingle::NextFrame(entity);
            p->interval = static_cast<uint32_t>(duration);
            return p->v(8) == 0 ? 1 : 0;
        }
        case 2:
            p->action = static_cast<int32_t>(now - p->start);
            if (p->v(8) >= 0 && p->action > p->v(8)) return 1;
            break;
        case 3:
            BitSingle::SelectFrame(entity, p->v(8) & 0xffff);
            return 1;
        default:
            return 1;
    }
    // The frame chosen for the elapsed time sets the next interval from its duration, or from the
    // core's interval when that is 0 or less.
    if (now != p->start) {
        int duration = BitSingle::SelectFrameAtTime(entity, now - p->start);
        p->interval =
            duration > 0 ? static_cast<uint32_t>(duration) : (core ? core->GetAnimInterval() : p->interval);
    }
    return 0;
}

int ActionStepSize(Entity* entity, AnimParams* p, CoreManager*, unsigned) {
    if (!entity) return 1;
    int w = entity->GetWidth(), h = entity->GetHeight();
    const int tw = p->v(7), th = p->v(8);
    if (w == tw && h == th) return 1;
    // Values 7 and 8 are the target size and values 9 and 10 the change per tick, clamped at the
    // target: width 10, target 25 and step 10 go to 20, then 25.
    auto stepTo = [](int value, int step, int target) {
        value += step;
        if (step > 0 ? value > target : value < target) value = target;
        return value;
    };
    w = stepTo(w, p->v(9), tw);
    h = stepTo(h, p->v(10), th);
    entity->SetSize(w, h);
    entity->Commit();
    return 0;
}

int ActionRepeatMessage(Entity*, AnimParams* p, CoreManager* core, unsigned) {
    // Action holds the repeats left, so a count of 0 ends at once without sending. After the last
    // repeat, the next tick ends here.
    if (p->action == 0) return 1;
    p->action -= 1;
    if (core && p->endCode != 0) {
        EngineCommand command;
        command.code = p->endCode;
        command.target = p->endTarget;
        const int size = p->v(6);
        command.data =
            p->endData && size > 0 ? CopyCommandData(p->endData, static_cast<size_t>(size)) : nullptr;
        core->DispatchCommand(&command, 0);
    }
    if (p->action == 0) p->endCode = 0;
    return 0;
}

int ActionParticles(Entity* entity, AnimParams*, CoreManager*, unsigned now) {
    EmitterData* d = ParticleEmitter::Data(entity);
    if (!d) return 1;
    if (!d->emitting) return 0;
    if (d->finished) {
        ParticleEmitter::Start(entity, 0, now);
        d->finished = 0;
        return 1;
    }
    ParticleEmitter::Update(entity, now);
    if (d->toEmit == 0 && d->live == 0) d->finished = 1;
    return 0;
}
