// CoreManager: the engine's kernel. Owns the scene renderer, every entity and
// control (by value, keyed by id), the command queue, the object registry,
// the id counters, the focus control and the frame gate.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/entities/animation_request.h"
#include "engine/core/clock.h"
#include "engine/core/control.h"
#include "engine/core/engine_command.h"
#include "engine/entities/entity.h"
#include "engine/render/scene_renderer.h"
#include "engine/media/sound_manager.h"

class EngineObject;

constexpr uint32_t kCoreInitialInterval = 40;
constexpr uint32_t kIdWarningThreshold = 2000000000u;
constexpr int kAddChildControlSuccess = 999999;

class CoreManager {
public:
    CoreManager();
    ~CoreManager();
    CoreManager(const CoreManager&) = delete;
    CoreManager& operator=(const CoreManager&) = delete;

    // Controls, entities and requests go; the command queue stays.
    void Clear();

    // Renderer (replaceable for tests and the layer renderer).
    SceneRenderer* GetRenderer() const { return renderer_.get(); }
    void SetRenderer(std::unique_ptr<SceneRenderer> renderer);

    // Entities.
    Entity* CreateEntity(int kind, const char* name, int x, int y, int width, int height, double angle, int z,
                         int visible, double alpha);
    Entity* FindEntity(uint32_t id);
    void DeleteEntityById(uint32_t id);
    void DeleteEntity(Entity* entity);
    size_t GetEntityCount() const { return entities_.size(); }
    uint32_t NextEntityId() const { return entityCounter_ + 1; }
    uint32_t NextControlId() const { return controlCounter_ + 1; }
    uint32_t NextApplyId();
    uint32_t NextEventId();
    // Active plus inbox requests.
    int GetRequestCount() const;
    int GetQueuedCommandCount() const { return static_cast<int>(queue_.size()); }
    int GetObjectCount() const { return static_cast<int>(objects_.size()); }
    // Stops and detaches every animation request that names the entity; a
    // stopped request never deletes its entity again.
    void StopEntityRequests(uint32_t entityId, int level, int mode);

    // Controls.
    Control* NewControl();
    Control* GetControl(int id);
    Control* CreateControl(uint32_t entityId, uint32_t bindingFlags);
    int BindControl(Control* control, Entity* entity, uint32_t bindingFlags);
    int UnbindControl(int controlId);
    int UnbindControlRecord(Control* control);
    int DeleteControl(int controlId);
    // Drops the record stored under `id` (a reset record keeps its key) and
    // unregisters its owner.
    int DeleteControlRecord(int id);
    size_t GetControlCount() const { return controls_.size(); }
    int AddChildControl(Control* parent, Control* child);
    int AddChildControlById(int parentId, int childId);
    int LinkChildById(uint32_t parentId, uint32_t childId, uint32_t flags);
    int LinkChild(Entity* parent, Entity* child, uint32_t flags);
    void UnlinkChild(uint32_t parentId, uint32_t childId);
    void PushModal(int controlId);
    void PopModal(int controlId);
    int GetModalControl();
    int SetFocusControl(int id);
    int GetFocusControl() const { return focusId_; }
    // Fires slot `slot` of the control: the slot's command with its data
    // handed over, or a copy of `state` (stateSize bytes) when it has none,
    // dispatched in mode 0. 0 when nothing was fired.
    int FireEvent(int controlId, int slot, const void* state, size_t stateSize);

    // Commands (ownership of data: engine_command.h).
    int PostCommand(int code, void* data);
    int SendCommand(int target, int code, void* data, int mode);
    int DispatchCommand(const EngineCommand* command, int mode);
    EngineCommand PopCommand();
    // Animation requests (animation_request_core.cpp).
    int HasWork() const;
    void UpdateRequests();
    // Request id, 0 when the entity is named but missing or on no layer.
    uint32_t AddRequest(uint32_t entityId, const AnimParams& params, AnimCallback callback,
                        uint32_t sequenceId, int32_t flags, int32_t pauseCode, int32_t level);
    // As AddRequest; 0 for a sequence id never issued.
    uint32_t AddRequestInSequence(uint32_t entityId, const AnimParams* params, AnimCallback callback,
                                  uint32_t sequenceId, int32_t flags, int32_t pauseCode, int32_t level);
    void PostRequestMessage(const AnimControlMessage& message);
    void ProcessInbox();
    void FinishRequest(AnimRequest* request, int dispatchEndCommand);
    void ClearRequests();
    int PauseRequest(uint32_t requestId, int32_t code);
    int RestartRequest(uint32_t requestId);
    int IsSequenceBusy(uint32_t sequenceId) const;
    uint32_t GetLastSequenceId() const { return sequenceCounter_; }

    // Frame gate and clock.
    int IsFrameDue();
    void SetAnimInterval(uint32_t ms) { interval_ = ms; }
    uint32_t GetAnimInterval() const { return interval_; }
    int Render(HDC target);
    uint32_t NowMs();
    uint32_t GetLastNowMs() const { return now_; }
    // Null restores the system clock. The clock is not owned.
    void SetClock(Clock* clock) { clock_ = clock ? clock : DefaultClock(); }

    // Object registry.
    EngineObject* RegisterObject(EngineObject* object);
    void UnregisterObject(EngineObject* object);
    bool IsRegistered(const EngineObject* object) const;

    SoundManager* GetSoundManager() { return &sound_; }

    int GetMouseControlId() const { return mouseControlId_; }
    void SetMouseControlId(int id) { mouseControlId_ = id; }

private:
    // Delivers at once to the owner of `target`; frees the data when the
    // owner returns non-zero or there is nobody to take it.
    int Deliver(int target, int code, void* data);
    void Enqueue(const EngineCommand& command);

    std::unique_ptr<SceneRenderer> renderer_;
    std::map<uint32_t, Entity> entities_;
    std::map<int, Control> controls_;
    std::deque<EngineCommand> queue_;
    std::vector<EngineObject*> objects_;
    uint32_t entityCounter_ = 0;
    uint32_t requestCounter_ = 0;
    uint32_t sequenceCounter_ = 0;
    uint32_t controlCounter_ = 0;
    int focusId_ = 0;
    uint32_t now_ = 0;
    uint32_t interval_ = kCoreInitialInterval;
    uint32_t lastFrame_ = 0;
    int mouseControlId_ = 0;
    SoundManager sound_;
    Clock* clock_ = DefaultClock();
    // Deletions in progress, so a handler or destructor that asks again
    // cannot delete the same entity or object twice.
    std::set<uint32_t> deletingEntities_;
    std::set<const EngineObject*> deletingObjects_;

    // Animation requests: additions wait in the inbox until the next update.
    struct InboxEntry {
        int isMessage = 0;
        AnimRequest request;
        AnimControlMessage message;
    };
    void HandleMessage(const AnimControlMessage& message);
    AnimRequest* FindActive(uint32_t requestId);
    void RestartTiming(AnimRequest* request);
    std::list<InboxEntry> inbox_;
    std::list<AnimRequest> active_;
    int walkingRequests_ = 0;
};
