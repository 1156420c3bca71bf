// Animation requests: the parameter block handed to a callback, the request
// record of the core manager's inbox and active lists, the control messages
// and the built-in action callbacks.
#pragma once

#include <cstdint>

class CoreManager;
class Entity;

// Unused target coordinate.
constexpr int32_t kNoTarget = -100;
// Flags of a request.
constexpr int32_t kRequestDeleteEntity = 0x1;
// Control message types.
constexpr int32_t kMessageStopEntity = 512;
constexpr int32_t kMessagePauseRequest = 8192;
// Level and pause code the engine system's builders use.
constexpr int32_t kBuilderLevel = 2;
// Level of the stop AnimateMoveEx posts, and of a deletion by id.
constexpr int32_t kMoveExStopLevel = 3;
constexpr int32_t kDeleteByIdStopLevel = 7;
constexpr int kPauseRequestPosted = 999999;

struct AnimParams {
    uint32_t lastTick;   // 0: time of the last due tick
    int32_t action;      // 1: delay, time limit or elapsed time, repeats
    uint32_t start;      // 2: start time
    uint32_t interval;   // 3: tick interval
    int32_t targetX;     // 4
    int32_t targetY;     // 5
    int32_t values[11];  // 6 .. 16
    void* ownedData;     // 17
    int32_t ownsData;    // 18: the block in 17 is freed when the request ends
    int32_t endCode;     // 19
    void* endData;       // 20
    int32_t endTarget;   // 21

    // Action value n (6 .. 16).
    int32_t& v(int n) { return values[n - 6]; }
    int32_t v(int n) const { return values[n - 6]; }
};

// Non-zero when the request is finished.
using AnimCallback = int (*)(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);

struct AnimRequest {
    uint32_t id = 0;  // 0: stopped
    int32_t flags = 0;
    AnimParams params = {};
    uint32_t entityId = 0;  // looked up at each tick; 0 = no entity
    AnimCallback callback = nullptr;
    uint32_t sequenceId = 0;
    int32_t pauseCode = 0;
    int32_t paused = 0;
    int32_t level = 0;
    uint32_t successorId = 0;
};

struct AnimControlMessage {
    int32_t type = 0;
    uint32_t targetId = 0;  // entity id (512) or request id (8192)
    int32_t level = 0;
    int32_t mode = 0;  // low byte only
    int32_t code = 0;
};

// Fills the block: last tick and start := the core's last clock reading,
// target unused, values and owned data zero, the end command given.
void InitAnimParams(AnimParams* params, CoreManager* core, uint32_t interval, int32_t endCode, void* endData,
                    int32_t endTarget);

// Built-in callbacks.
int ActionMoveTo(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionShow(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionFadeTo(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionDelay(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionDone(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionFrames(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
int ActionStepSize(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
// Sends the end command value 1 times, one per due tick. The end data stays
// the request's: each repeat hands over a copy of its first value-6 bytes
// (no data when value 6 is 0), and the block is freed once when it ends.
int ActionRepeatMessage(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
// Drives a particle emitter: waits while it is not emitting, updates it each
// due tick, and ends the tick after nothing is left to emit or alive. An
// entity that is not an emitter ends the request at once.
int ActionParticles(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);
