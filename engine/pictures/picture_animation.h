// Frame-list animations (kind ENTITY_ANIMATION) and mirrors (ENTITY_MIRROR).
#pragma once

#include <cstdint>

#include "engine/entities/entity.h"
#include "engine/render/render_layer_kind_data.h"

struct AnimationFrame {
    int pictureId;
    int x, y;
    int duration;  // ms
};

struct AnimationFrameList {
    int frameWidth, frameHeight;
    AnimationFrame* frames;
    int count;
    int total;  // sum of the durations, set when the list is attached
    int reserved;
    AnimationFrameList* next;  // null ends the chain
};

// Animation flags.
enum : uint32_t {
    ANIM_PLAYING = 0x1,
    ANIM_RENDERER_ADVANCES = 0x2,
    ANIM_REPLAY_LAST = 0x8,
    ANIM_MEMRES = 0x10,  // the current list and its frames are NewMemRes blocks
    ANIM_REWIND_SIGNAL = 0x20,
    ANIM_REWIND = 0x40,
};
constexpr int kAnimationRewound = 4096;
constexpr int kAnimationStopped = 2;
constexpr int kAnimationDone = 999999;

struct AnimationData {
    int valid;
    AnimationFrameList* list;
    uint32_t start;  // 0: not started
    int index;
    uint32_t elapsed;  // scaled time at which the current frame begins
    int repeats;
    int pictureId;  // 0: nothing to draw
    int x, y;
    int width, height;
    double speed;  // 0 stops the animation
    uint32_t flags;
};

// Sum of the list's durations (stored as its total); 0 for a null list.
int SumFrameDurations(AnimationFrameList* list);
// Steps the animation to `now`: 1 a frame is current, 0 ended or nothing
// due, 2 stopped, 4096 rewound with ANIM_REWIND_SIGNAL.
int AdvanceFrames(AnimationData* data, uint32_t now);
// Fills the list with count frames cut side by side from one picture; the
// frame array is made with new[] and the old one freed with delete[].
void BuildStripFrames(AnimationFrameList* list, int count, int pictureId, int frameWidth, int frameHeight,
                      int duration);

namespace AnimationEntity {
AnimationData* Data(Entity* entity);
int Create(Entity* entity, AnimationFrameList* list, double speed, uint32_t flags);
int SetFrames(Entity* entity, AnimationFrameList* list, double speed, uint32_t flags);
int Advance(Entity* entity, uint32_t now);
void Play(Entity* entity);
int IsPlaying(Entity* entity);
}  // namespace AnimationEntity

namespace MirrorEntity {
MirrorData* Data(Entity* entity);
// Refuses a null source and a source that is itself a mirror.
int SetSource(Entity* mirror, Entity* source, int copy);
}  // namespace MirrorEntity
