/*
 * Runs frame-list animations and mirror links stored in an entity's kind block. Create replaces
 * any old block, installs FreeAnimationData and hands off to SetFrames, which totals the list,
 * copies its first picture and frame size into the block and resets playback. AdvanceFrames turns
 * real time into scaled time by the speed. It consumes whole passes of the list through repeats,
 * the next list in the chain, or an end, then walks frames to the one covering that time and
 * publishes it in the AnimationData. MirrorEntity::SetSource records a mirror's source item and
 * layer.
 */
#include "engine/pictures/picture_animation.h"

#include <cstdint>
#include <new>

#include "engine/media/resource_manager.h"

namespace {

// This is the free function Create installs, and it ignores the size argument. Only with
// ANIM_MEMRES are the current list and its frame array handed back to the resource manager. The
// frames go first because their pointer is read out of the list. Otherwise only the AnimationData
// record is deleted.
void FreeAnimationData(void* data, int) {
    auto* d = static_cast<AnimationData*>(data);
    if (!d) return;
    if ((d->flags & ANIM_MEMRES) && d->list) {
        ResourceManager* resources = ResourceManager::GetInstance();
        resources->FreeMemRes(d->list->frames);
        resources->FreeMemRes(d->list);
    }
    delete d;
}

// Scales a real span by the speed and clamps it into uint32_t: products of 0 or below give 0 and
// products past the 32-bit range give 0xFFFFFFFF instead of wrapping. Example: speed 1.5 and 1000
// ms give 1500.
uint32_t ScaledTime(double speed, uint32_t real) {
    double c = speed * static_cast<double>(real);
    if (c <= 0) return 0;
    if (c >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(c);
}

// With no frames, the block's resource keeps whatever value it had before.
void FillKindBlock(EntityKindBlock* block, AnimationFrameList* list) {
    if (list->count > 0 && list->frames)
        block->resource = static_cast<uintptr_t>(static_cast<uint32_t>(list->frames[0].pictureId));
    block->width = list->frameWidth;
    block->height = list->frameHeight;
}

}  // namespace

// Only positive durations are added, so zero or negative frames do not shorten a pass. The sum is
// cached in list->total for AdvanceFrames. Example: durations 100, -5, 50 give 150. A null frame
// array sums to 0.
int SumFrameDurations(AnimationFrameList* list) {
    if (!list) return 0;
    int total = 0;
    for (int i = 0; i < list->count && list->frames; ++i)
        if (list->frames[i].duration > 0) total += list->frames[i].duration;
    list->total = total;
    return total;
}

// Time runs from d->start, and the first call after a reset (start 0) starts the clock at now.
// While ANIM_PLAYING is clear, start is slid so that now - start equals elapsed, which holds the
// playhead where it stopped until Play sets the flag again.
int AdvanceFrames(AnimationData* d, uint32_t now) {
    if (!d) return 0;
    if (d->start == 0) d->start = now;
    if (!(d->flags & ANIM_PLAYING)) {
        d->start = now - d->elapsed;
        return kAnimationStopped;
    }
    // Speed 0 holds the animation: nothing advances, 0 is returned and the last published frame
    // stays in place.
    if (d->speed == 0) return 0;
    // c is the scaled time since start, e.g. speed 2 and 300 ms real give 600.
    uint32_t c = ScaledTime(d->speed, now - d->start);
    // Each pass of this loop consumes one whole pass of the current list. Example: total 400,
    // speed 1, c 1000 with a repeat left: two passes are consumed, start moves by 800 ms and c
    // drops to 200 for the frame walk below.
    while (d->list && c >= static_cast<uint32_t>(d->list->total)) {
        const uint32_t total = static_cast<uint32_t>(d->list->total);
        if (total == 0) {
            // Nothing to time a pass by: the animation ends.
            d->valid = 0;
            d->flags &= ~ANIM_PLAYING;
            return 0;
        }
        // start moves by the pass length in real time (total / speed), so the next call's c is
        // measured from the new pass.
        d->start += ScaledTime(1.0 / d->speed, total);
        c -= total;
        d->index = 0;
        d->elapsed = 0;
        // After a pass, a remaining repeat replays the same list, otherwise the chain moves to the
        // next list, otherwise the animation ends unless ANIM_REPLAY_LAST is set. With that flag
        // none of these branches runs, and the last list plays again.
        if (d->repeats != 0) {
            --d->repeats;
        } else if (d->list->next) {
            d->list = d->list->next;
            // A chained list that has not been totalled yet is summed here, because SetFrames sums
            // only the list it attaches.
            if (d->list->total == 0) SumFrameDurations(d->list);
        } else if (!(d->flags & ANIM_REPLAY_LAST)) {
            d->valid = 0;
            d->flags &= ~ANIM_PLAYING;
            // Without ANIM_REWIND the end returns 0. With it, the playhead goes back to frame 0
            // with the clock cleared, and the call returns kAnimationRewound only with
            // ANIM_REWIND_SIGNAL, else 1.
            if (!(d->flags & ANIM_REWIND)) return 0;
            d->index = 0;
            d->elapsed = 0;
            d->start = 0;
            return (d->flags & ANIM_REWIND_SIGNAL) ? kAnimationRewound : 1;
        }
    }
    AnimationFrameList* list = d->list;
    // Walks frames from index, adding each duration to elapsed, until a frame's span [elapsed,
    // elapsed + duration) contains c, then publishes that frame. Example: durations 100 and 200
    // with c 150: frame 0 ends at 100, so frame 1 is current with elapsed 100. index and elapsed
    // persist between calls, so the walk resumes where the last call stopped.
    while (list && list->frames && d->index >= 0 && d->index < list->count) {
        const AnimationFrame& frame = list->frames[d->index];
        const uint32_t duration = frame.duration > 0 ? static_cast<uint32_t>(frame.duration) : 0;
        if (d->elapsed + duration > c) {
            d->pictureId = frame.pictureId;
            d->x = frame.x;
            d->y = frame.y;
            d->width = list->frameWidth;
            d->height = list->frameHeight;
            d->valid = 1;
            return 1;
        }
        d->elapsed += duration;
        ++d->index;
    }
    // This is reached when the list has no frames or the index ran past the last frame without
    // covering c, so nothing is drawable.
    d->valid = 0;
    return 0;
}

// Any earlier frame array is freed with delete[] first, so frames must be null or a new[] array.
// Frame i gets x = frameWidth * i and y 0: four frames 32 wide start at x 0, 32, 64, 96. total is
// cleared so it is summed afresh when attached, and the chain is cut.
void BuildStripFrames(AnimationFrameList* list, int count, int pictureId, int frameWidth, int frameHeight,
                      int duration) {
    if (!list) return;
    delete[] list->frames;
    list->frames = nullptr;
    list->count = 0;
    if (count > 0) {
        list->frames = new AnimationFrame[static_cast<size_t>(count)];
        for (int i = 0; i < count; ++i) list->frames[i] = {pictureId, frameWidth * i, 0, duration};
        list->count = count;
    }
    (void)frameHeight;
    list->total = 0;
    list->next = nullptr;
}

namespace AnimationEntity {

// Returns null unless the entity is an animation with a kind block. The block's data is then taken
// to be an AnimationData.
AnimationData* Data(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_ANIMATION || !entity->GetKindBlock()) return nullptr;
    return static_cast<AnimationData*>(entity->GetKindBlock()->data);
}

// Returns 0 only for a null or non-animation entity, otherwise kAnimationDone.
int Create(Entity* entity, AnimationFrameList* list, double speed, uint32_t flags) {
    if (!entity || entity->GetKind() != ENTITY_ANIMATION) return 0;
    // The old block's data is released through the entity's current free function before the
    // animation's own free function replaces it, so that data is freed by the code that made it.
    if (EntityKindBlock* old = entity->GetKindBlock()) {
        if (entity->GetFreeFn()) entity->GetFreeFn()(old->data, old->dataSize);
        old->data = nullptr;
        delete old;
        entity->SetKindBlock(nullptr);
    }
    entity->SetFreeFn(FreeAnimationData);
    auto* block = new EntityKindBlock{};
    block->kind = ENTITY_ANIMATION;
    block->dataSize = 64;
    block->data = new AnimationData{};
    if (list && list->count > 0 && list->frames)
        block->resource = static_cast<uintptr_t>(static_cast<uint32_t>(list->frames[0].pictureId));
    entity->SetKindBlock(block);
    SetFrames(entity, list, speed, flags);
    return kAnimationDone;
}

// Attaching a list restarts playback. start 0 makes the next AdvanceFrames start the clock. flags
// are replaced outright, so ANIM_PLAYING comes only from the caller or a later Play. pictureId 0
// means nothing is drawn until a frame is published. A null list or a non-animation entity changes
// nothing.
int SetFrames(Entity* entity, AnimationFrameList* list, double speed, uint32_t flags) {
    AnimationData* d = Data(entity);
    if (!d || !list) return kAnimationDone;
    SumFrameDurations(list);
    FillKindBlock(entity->GetKindBlock(), list);
    d->list = list;
    d->speed = speed;
    d->start = 0;
    d->index = 0;
    d->elapsed = 0;
    d->flags = flags;
    d->valid = 1;
    d->pictureId = 0;
    return kAnimationDone;
}

// A null or non-animation entity reaches AdvanceFrames as null and gives 0.
int Advance(Entity* entity, uint32_t now) { return AdvanceFrames(Data(entity), now); }

void Play(Entity* entity) {
    if (AnimationData* d = Data(entity)) d->flags |= ANIM_PLAYING;
}

int IsPlaying(Entity* entity) {
    AnimationData* d = Data(entity);
    return d && (d->flags & ANIM_PLAYING) ? 1 : 0;
}

}  // namespace AnimationEntity

namespace MirrorEntity {

MirrorData* Data(Entity* entity) {
    if (!entity || entity->GetKind() != ENTITY_MIRROR || !entity->GetKindBlock()) return nullptr;
    return static_cast<MirrorData*>(entity->GetKindBlock()->data);
}

// The mirror refers to its source by item id and layer, not by pointer. It returns 1 once the link
// is stored.
int SetSource(Entity* mirror, Entity* source, int copy) {
    if (!mirror || mirror->GetKind() != ENTITY_MIRROR) return 0;
    if (!source || source->GetKind() == ENTITY_MIRROR) return 0;
    EntityKindBlock* block = mirror->GetKindBlock();
    // A mirror without a kind block gets a new one holding a zero-initialised MirrorData.
    if (!block) {
        block = new EntityKindBlock{};
        uint8_t* bytes = new uint8_t[sizeof(MirrorData)]();
        block->data = new (bytes) MirrorData{};
    }
    auto* data = static_cast<MirrorData*>(block->data);
    data->sourceItem = static_cast<int>(source->GetItem());
    data->sourceLayer = source->GetLayer();
    block->kind = ENTITY_MIRROR;
    block->dataSize = static_cast<int>(sizeof(MirrorData));
    mirror->SetKindBlock(block);
    // With copy, the mirror takes the source's size, angle and alpha, and Commit runs once all
    // three are set.
    if (copy) {
        mirror->SetSize(source->GetWidth(), source->GetHeight());
        mirror->RotateTo(source->GetAngle());
        mirror->SetAlpha(source->GetAlpha());
        mirror->Commit();
    }
    return 1;
}

}  // namespace MirrorEntity
