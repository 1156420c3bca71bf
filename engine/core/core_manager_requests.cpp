// The core manager's animation requests: inbox, active list, stop, pause,
// restart, finishing and clean-up.
#include <cstdlib>

#include "engine/core/core_manager.h"
#include "engine/core/engine_log.h"

// Stopped requests still count as work until an update removes them.
int CoreManager::HasWork() const { return !inbox_.empty() || !active_.empty() ? 1 : 0; }

int CoreManager::GetRequestCount() const {
    // The active count includes stopped entries not yet removed; control messages waiting in the
    // inbox are not counted.
    int count = static_cast<int>(active_.size());
    for (const InboxEntry& entry : inbox_)
        if (!entry.isMessage) ++count;
    return count;
}

uint32_t CoreManager::AddRequest(uint32_t entityId, const AnimParams& params, AnimCallback callback,
                                 uint32_t sequenceId, int32_t flags, int32_t pauseCode, int32_t level) {
    // Entity id 0 makes a request with no entity; a named entity must exist and be on a layer.
    if (entityId != 0) {
        Entity* entity = FindEntity(entityId);
        if (!entity || !entity->IsOnLayer()) return 0;
    }
    InboxEntry entry;
    entry.request.id = NextApplyId();
    entry.request.flags = flags;
    entry.request.params = params;
    entry.request.entityId = entityId;
    entry.request.callback = callback;
    entry.request.sequenceId = sequenceId;
    entry.request.pauseCode = pauseCode;
    entry.request.level = level;
    // The request waits in the inbox, so FindActive, PauseRequest and RestartRequest cannot find
    // its id until the next ProcessInbox.
    inbox_.push_back(entry);
    return entry.request.id;
}

uint32_t CoreManager::AddRequestInSequence(uint32_t entityId, const AnimParams* params, AnimCallback callback,
                                           uint32_t sequenceId, int32_t flags, int32_t pauseCode,
                                           int32_t level) {
    // Sequence ids come from NextEventId, so anything above its counter was never issued; sequence
    // 0 passes and means no sequence.
    if (!params || sequenceId > sequenceCounter_) return 0;
    return AddRequest(entityId, *params, callback, sequenceId, flags, pauseCode, level);
}

void CoreManager::PostRequestMessage(const AnimControlMessage& message) {
    InboxEntry entry;
    entry.isMessage = 1;
    entry.message = message;
    // Messages share the inbox with additions, so a stop posted after an add applies to that
    // request.
    inbox_.push_back(entry);
}

void CoreManager::HandleMessage(const AnimControlMessage& message) {
    // Message types other than these two are ignored.
    if (message.type == kMessageStopEntity)
        StopEntityRequests(message.targetId, message.level, message.mode);
    else if (message.type == kMessagePauseRequest)
        PauseRequest(message.targetId, message.code);
}

void CoreManager::ProcessInbox() {
    // Entries are taken off one by one, in the order they were added.
    while (!inbox_.empty()) {
        InboxEntry entry = inbox_.front();
        inbox_.pop_front();
        if (entry.isMessage) {
            HandleMessage(entry.message);
            continue;
        }
        AnimRequest& request = entry.request;
        if (request.sequenceId != 0) {
            for (AnimRequest& other : active_) {
                // The new request is chained after the first live request of its sequence that has
                // no successor. Example: with A active in sequence 5, B is chained to A and starts
                // paused; C then finds B free and is chained to B.
                if (other.id != 0 && other.sequenceId == request.sequenceId && other.successorId == 0) {
                    other.successorId = request.id;
                    request.paused = 1;
                    break;
                }
            }
        }
        // A non-zero pause code also starts the request paused, even outside a sequence.
        if (request.pauseCode != 0) request.paused = 1;
        active_.push_back(request);
    }
}

AnimRequest* CoreManager::FindActive(uint32_t requestId) {
    // Stopped requests carry id 0, so 0 never matches and they cannot be found again.
    if (requestId == 0) return nullptr;
    for (AnimRequest& request : active_)
        if (request.id == requestId) return &request;
    return nullptr;
}

void CoreManager::RestartTiming(AnimRequest* request) {
    request->paused = 0;
    // A request that never ticked gets its start moved to now, so the time it waited paused is not
    // counted.
    if (request->params.start == request->params.lastTick) request->params.start = now_;
    request->params.lastTick = now_;
}

void CoreManager::StopEntityRequests(uint32_t entityId, int level, int mode) {
    if (entityId == 0) return;
    const int byte = mode & 0xff;
    for (AnimRequest& request : active_) {
        // Requests above the given level are left running; the stopped ones get id 0 and are
        // finished and removed by the next update.
        if (request.id == 0 || request.entityId != entityId || request.level > level) continue;
        request.id = 0;
        // Low byte of mode: 0 keeps the end command; 1 drops the code and frees its data; any
        // other value drops the code and leaves the data for FinishRequest to free.
        if (byte != 0) {
            request.params.endCode = 0;
            if (byte == 1) {
                FreeCommandData(request.params.endData);
                request.params.endData = nullptr;
            }
        }
    }
}

int CoreManager::PauseRequest(uint32_t requestId, int32_t code) {
    AnimRequest* request = FindActive(requestId);
    if (!request) return 0;
    request->paused = 1;
    // The pause code in effect is returned; pausing request 42 with code 0 stores and returns 42.
    request->pauseCode = code != 0 ? code : static_cast<int32_t>(requestId);
    return request->pauseCode;
}

int CoreManager::RestartRequest(uint32_t requestId) {
    AnimRequest* request = FindActive(requestId);
    if (!request) return 0;
    RestartTiming(request);
    return 1;
}

int CoreManager::IsSequenceBusy(uint32_t sequenceId) const {
    // Only active entries are checked, including stopped ones not yet removed; requests still in
    // the inbox do not count.
    for (const AnimRequest& request : active_)
        if (request.sequenceId == sequenceId) return 1;
    return 0;
}

void CoreManager::FinishRequest(AnimRequest* request, int dispatchEndCommand) {
    if (!request) return;
    AnimParams& p = request->params;
    // The end command's data is the request's until it is handed on; a
    // command that is not sent takes its data with it.
    if (dispatchEndCommand && p.endCode != 0) {
        EngineCommand command;
        command.code = p.endCode;
        command.data = p.endData;
        command.target = p.endTarget;
        p.endData = nullptr;
        DispatchCommand(&command, 0);
    } else {
        FreeCommandData(p.endData);
        p.endData = nullptr;
    }
    // The dispatch may have stopped or restarted requests; the successor is
    // found by id.
    if (request->successorId != 0) {
        AnimRequest* next = FindActive(request->successorId);
        request->successorId = 0;
        if (next) RestartTiming(next);
    }
    // Owned data is freed only when the request owns it; the pointer is cleared either way.
    if (p.ownsData && p.ownedData) FreeCommandData(p.ownedData);
    p.ownedData = nullptr;
    p.ownsData = 0;
    if ((request->flags & kRequestDeleteEntity) && request->entityId != 0) {
        // Ids are never reused: an entity deleted meanwhile is not found.
        uint32_t entityId = request->entityId;
        request->entityId = 0;
        Entity* entity = FindEntity(entityId);
        if (entity) DeleteEntity(entity);
    }
}

void CoreManager::UpdateRequests() {
    // A nested call from a callback or a dispatched command returns here, so the list is not
    // walked twice at once.
    if (walkingRequests_) return;  // a callback asked for an update
    // One time reading is shared by every request in this pass.
    uint32_t now = NowMs();
    // Requests and messages added since the last update join the active list before the walk.
    ProcessInbox();
    walkingRequests_ = 1;
    for (auto it = active_.begin(); it != active_.end();) {
        AnimRequest& request = *it;
        bool finished = false;
        if (request.id == 0) {
            finished = true;
        } else if (request.paused) {
            ++it;
            continue;
        } else if (static_cast<uint32_t>(now - request.params.lastTick) < request.params.interval) {
            ++it;
            continue;
        } else {
            request.params.lastTick = now;
            Entity* entity = nullptr;
            if (request.entityId != 0) entity = FindEntity(request.entityId);
            if (request.entityId != 0 && !entity) {
                finished = true;  // its entity is gone
            } else if (!request.callback) {
                finished = true;
            } else {
                int result = request.callback(entity, &request.params, this, now);
                // A callback that stopped its own request (by deleting its
                // entity) ends it too.
                finished = result != 0 || request.id == 0;
            }
        }
        if (finished) {
            // Finishing can deliver commands that stop or pause other
            // requests; the node stays in the list until it is done.
            FinishRequest(&request, 1);
            // Erasing one list node leaves the iterators to the others valid, so the walk goes on
            // after requests that were changed during the finish.
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    walkingRequests_ = 0;
}

void CoreManager::ClearRequests() {
    ProcessInbox();
    for (AnimRequest& request : active_) {
        request.successorId = 0;  // every request goes: nothing restarts
        // End data is freed without sending its command.
        FreeCommandData(request.params.endData);
        request.params.endData = nullptr;
        if (request.params.ownsData) FreeCommandData(request.params.ownedData);
        request.params.ownedData = nullptr;
        request.params.ownsData = 0;
        request.id = 0;
        request.params.endCode = 0;
        // The delete-entity flag is cleared so finishing these requests deletes no entity.
        request.flags &= ~kRequestDeleteEntity;
    }
    // Inside an update the walk removes the stopped entries itself.
    if (!walkingRequests_) active_.clear();
}
