/*
 * Implements the engine kernel: entities and controls live by value in id-keyed maps, and the rest
 * of the code refers to them by id, looking them up again after any call that can run owner code.
 * Ids come from counters that start at 1 and only grow, so 0 means none and a stale id finds
 * nothing. Commands either reach a control's owner at once through Deliver or wait in the queue
 * for PopCommand. Deletion of entities, controls and registered objects is guarded by in-progress
 * sets and fresh lookups, because deleting one can notify owners that delete others.
 */
#include "engine/core/core_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/core_object.h"
#include "engine/core/engine_log.h"

namespace {

// Eight kinds are accepted; any other kind makes CreateEntity return null without using an id.
bool IsFactoryKind(int kind) {
    switch (kind) {
        case ENTITY_PLAIN:
        case BIT_SINGLE:
        case ENTITY_ANIMATION:
        case ENTITY_POINTS:
        case ENTITY_RECTS:
        case ENTITY_MIRROR:
        case ENTITY_PLANE:
        case ENTITY_PARTICLES:
            return true;
        default:
            return false;
    }
}

void DeleteGameLogIni() {
    char dir[MAX_PATH];
    // GetCurrentDirectoryA returns 0 on failure and the size it needs when the buffer is too
    // small, so both cases skip the delete rather than building a truncated path.
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return;
    std::string path(dir, n);
    path += "\\GameLog.ini";
    DeleteFileA(path.c_str());
}

}  // namespace

// The game log file in the current directory is removed each time a core is constructed.
CoreManager::CoreManager() : renderer_(new SceneRenderer) { DeleteGameLogIni(); }

CoreManager::~CoreManager() {
    // Requests go first, with their delete-entity flags cleared and end data freed, so no request
    // can act on entities or controls torn down below.
    ClearRequests();
    for (EngineCommand& command : queue_) FreeCommandData(command.data);
    queue_.clear();
    // What Clear has not taken goes with the core: registered objects,
    // controls, then entities (which leave the renderer before it goes).
    while (!objects_.empty()) UnregisterObject(objects_.front());
    controls_.clear();
    for (auto& entry : entities_) entry.second.Destroy();
    entities_.clear();
    renderer_.reset();
    sound_.Shutdown();  // the music closes, the effect library is let go
}

void CoreManager::SetRenderer(std::unique_ptr<SceneRenderer> renderer) {
    // A null renderer is ignored and the current one stays in place.
    if (renderer) renderer_ = std::move(renderer);
}

void CoreManager::Clear() {
    // Clearing requests first keeps any finishing request from deleting entities while the loop
    // below walks the controls.
    ClearRequests();
    while (!controls_.empty()) {
        // The smallest remaining id is taken each time, because DeleteControl can erase other
        // controls and their entities, which would invalidate an iterator.
        int id = controls_.begin()->first;
        DeleteControl(id);
        // A control that survived its own deletion would stall the loop.
        auto it = controls_.find(id);
        if (it != controls_.end()) DeleteControlRecord(id);
    }
    for (auto& entry : entities_) entry.second.Destroy();
    entities_.clear();
}

// --- entities -------------------------------------------------------------

Entity* CoreManager::CreateEntity(int kind, const char* name, int x, int y, int width, int height,
                                  double angle, int z, int visible, double alpha) {
    if (!IsFactoryKind(kind)) return nullptr;
    // The record is built on the stack and stored in the map under a fresh id; the returned
    // pointer is to the stored copy and stays valid until that entry is erased.
    Entity record(kind, DefaultFreeKindData);
    record.InitCommon(name, x, y, width, height, angle, z, visible, alpha);
    uint32_t id = ++entityCounter_;
    record.SetId(static_cast<int>(id));
    auto result = entities_.emplace(id, record);
    return &result.first->second;
}

Entity* CoreManager::FindEntity(uint32_t id) {
    auto it = entities_.find(id);
    return it == entities_.end() ? nullptr : &it->second;
}

void CoreManager::DeleteEntityById(uint32_t id) {
    // Only requests of level 7 or below are stopped here, with mode 0, so they keep their end
    // commands, which are sent when the next update finishes them.
    StopEntityRequests(id, 7, 0);
    Entity* entity = FindEntity(id);
    if (!entity) return;
    // A modal entity leaves the renderer's modal stack before it goes, so the stack names no
    // deleted entity.
    if (entity->GetLayer() == kModalLayer) renderer_->RemoveModal(entity->GetItem());
    DeleteEntity(entity);
}

void CoreManager::DeleteEntity(Entity* entity) {
    if (!entity) return;
    uint32_t id = static_cast<uint32_t>(entity->GetId());
    // A pointer that is not the stored record for its id, such as a copy, is ignored.
    if (FindEntity(id) != entity) return;              // not one of ours
    if (!deletingEntities_.insert(id).second) return;  // already going

    // Every reference that names the entity goes with it.
    StopEntityRequests(id, 0x7fffffff, 0);

    // Children: LINK_DELETE ones are deleted, the others unlinked.
    while (entity->GetLinkCount() > 0) {
        // The link is copied because deleting the child can change the parent's link list.
        const ChildLink link = *entity->GetLink(0);
        uint32_t before = entity->GetLinkCount();
        if (link.flags & LINK_DELETE) DeleteEntityById(static_cast<uint32_t>(link.childId));
        // When the child's deletion did not already remove this link, it is unlinked here, so each
        // pass removes one link and the loop ends.
        if (entity->GetLinkCount() == before && entity->GetLink(0) &&
            entity->GetLink(0)->childId == link.childId)
            entity->UnlinkChild(link.childId);  // plain child, or a stale link
    }

    // The bound control.
    if (entity->GetControlId() != 0) {
        Control* control = GetControl(entity->GetControlId());
        if (control && control->GetEntity() == entity) {
            // ENTITY_TAKES_CONTROL means the control record dies with the entity; otherwise the
            // control survives, unbound.
            if (control->GetBindingFlags() & ENTITY_TAKES_CONTROL)
                DeleteControlRecord(entity->GetControlId());
            else
                UnbindControlRecord(control);
        }
        // The id is cleared even when the control is missing or bound to another entity.
        entity->SetControlId(0);
    }

    // A handler run above may have deleted the entity already.
    Entity* still = FindEntity(id);
    if (still) {
        still->Destroy();
        entities_.erase(id);
    }
    deletingEntities_.erase(id);
}

uint32_t CoreManager::NextApplyId() {
    uint32_t id = ++requestCounter_;
    // Ids past two billion are still returned; a log line is written for each one.
    if (id > kIdWarningThreshold) WriteGameLog("Apply数量超过2亿，警戒!");
    return id;
}

uint32_t CoreManager::NextEventId() {
    uint32_t id = ++sequenceCounter_;
    if (id > kIdWarningThreshold) WriteGameLog("Event数量超过2亿，警戒!");
    return id;
}

// --- controls -------------------------------------------------------------

Control* CoreManager::NewControl() {
    int id = static_cast<int>(++controlCounter_);
    // operator[] default-constructs the record under the new id, which is then stamped into it.
    Control& control = controls_[id];
    control.SetId(id);
    return &control;
}

Control* CoreManager::GetControl(int id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

Control* CoreManager::CreateControl(uint32_t entityId, uint32_t bindingFlags) {
    Entity* entity = FindEntity(entityId);
    if (!entity) {
        WriteGameLog("控件申请失败，未能获取指定实体");
        return nullptr;
    }
    // An entity already bound keeps only the new binding: the old control loses its entity pointer
    // and the entity's control id is overwritten below.
    if (entity->GetControlId() != 0) {
        Control* other = GetControl(entity->GetControlId());
        if (other) {
            WriteGameLog("控件申请冲突，申请绑定实体已被其他控件绑定!");
            WriteGameLog("强制解除原有绑定，可能造成逻辑错误，care!");
            other->SetEntity(nullptr);
        }
    }
    Control* control = NewControl();
    control->SetEntity(entity);
    entity->SetControlId(control->GetId());
    control->SetBindingFlags(bindingFlags);
    return control;
}

int CoreManager::BindControl(Control* control, Entity* entity, uint32_t bindingFlags) {
    if (!control) {
        WriteGameLog("控件绑定失败，控件不存在");
        return 0;
    }
    if (!entity) {
        WriteGameLog("控件绑定失败，指定实体不能为空");
        return 0;
    }
    // A control bound elsewhere lets go of its old entity first.
    if (control->GetEntity() && control->GetEntity() != entity &&
        control->GetEntity()->GetControlId() == control->GetId())
        control->GetEntity()->SetControlId(0);
    control->SetEntity(entity);
    if (entity->GetControlId() != 0 && entity->GetControlId() != control->GetId()) {
        Control* other = GetControl(entity->GetControlId());
        if (other) {
            WriteGameLog("控件申请冲突，申请绑定实体已被其他控件绑定!");
            WriteGameLog("强制解除原有绑定，可能造成逻辑错误，care!");
            other->SetEntity(nullptr);
        }
    }
    entity->SetControlId(control->GetId());
    // An entity bound to a control with events becomes clickable so it can receive input.
    if (!entity->IsClickable() && control->HasEvents()) entity->SetClickable(1);
    control->SetBindingFlags(bindingFlags);
    return 1;
}

int CoreManager::UnbindControl(int controlId) {
    Control* control = GetControl(controlId);
    if (!control) {
        WriteGameLog("控件解除失败，控件不存在");
        return 0;
    }
    return UnbindControlRecord(control);
}

int CoreManager::UnbindControlRecord(Control* control) {
    if (!control) {
        WriteGameLog("控件解除失败，控件不存在");
        return 0;
    }
    if (control->GetEntityId() != 0) {
        Entity* entity = FindEntity(static_cast<uint32_t>(control->GetEntityId()));
        // When the entity named by the control no longer exists, the call fails with 0 and the
        // control keeps its binding.
        if (!entity) {
            WriteGameLog("控件解除失败，未能获取指定实体");
            return 0;
        }
        if (entity->GetControlId() == control->GetId()) entity->SetControlId(0);
        // The entity stops being clickable even when its control id named another control.
        entity->SetClickable(0);
    }
    control->SetEntity(nullptr);
    control->SetBindingFlags(0);
    return 1;
}

int CoreManager::DeleteControl(int controlId) {
    Control* control = GetControl(controlId);
    if (!control) {
        WriteGameLog("控件删除错误：目标控件不存在");
        return 0;
    }
    // CONTROL_TAKES_ENTITY deletes the entity first; that can delete this record through
    // ENTITY_TAKES_CONTROL, in which case DeleteControlRecord below finds nothing and returns 0,
    // while this call still returns 1.
    if ((control->GetBindingFlags() & CONTROL_TAKES_ENTITY) && control->GetEntity() &&
        control->GetEntity()->GetControlId() == controlId)
        DeleteEntityById(static_cast<uint32_t>(control->GetEntityId()));
    DeleteControlRecord(controlId);
    return 1;
}

int CoreManager::DeleteControlRecord(int id) {
    auto it = controls_.find(id);
    if (it == controls_.end()) return 0;
    Control* control = &it->second;
    Entity* entity = control->GetEntity();
    // The entity pointer is used only when it is still the stored record, so a deleted entity is
    // not touched.
    if (entity && FindEntity(static_cast<uint32_t>(control->GetEntityId())) == entity) {
        entity->SetClickable(0);
        if (entity->GetControlId() == id) entity->SetControlId(0);
    }
    // The record goes before its owner, so an owner that releases itself
    // while being deleted finds no control to delete again.
    CoreObject* owner = control->GetOwner();
    control->SetOwner(nullptr);
    controls_.erase(it);
    if (focusId_ == id) focusId_ = 0;
    if (owner) {
        // Only owners that are engine objects are unregistered and deleted; other owners are only
        // let go.
        EngineObject* object = dynamic_cast<EngineObject*>(owner);
        if (object) UnregisterObject(object);
    }
    return 1;
}

int CoreManager::AddChildControl(Control* parent, Control* child) {
    if (!parent || !child) return 0;
    return AddChildControlById(parent->GetId(), child->GetId());
}

int CoreManager::AddChildControlById(int parentId, int childId) {
    Control* parent = GetControl(parentId);
    if (!parent) {
        WriteGameLog("控件添加错误：父控件不存在");
        return 0;
    }
    Control* child = GetControl(childId);
    if (!child) {
        WriteGameLog("控件添加错误：子控件不存在");
        return 0;
    }
    child->SetParentId(parentId);
    // Success is reported as 999999, not 1.
    return kAddChildControlSuccess;
}

int CoreManager::LinkChildById(uint32_t parentId, uint32_t childId, uint32_t flags) {
    Entity* parent = FindEntity(parentId);
    if (!parent) {
        WriteGameLog("添加子实体错误，父体不存在");
        return 0;
    }
    Entity* child = FindEntity(childId);
    if (!child) {
        WriteGameLog("添加子实体错误，子体不存在");
        return 0;
    }
    return parent->LinkChild(child, flags);
}

int CoreManager::LinkChild(Entity* parent, Entity* child, uint32_t flags) {
    return parent ? parent->LinkChild(child, flags) : 0;
}

void CoreManager::UnlinkChild(uint32_t parentId, uint32_t childId) {
    Entity* parent = FindEntity(parentId);
    if (!parent) {
        WriteGameLog("去除子实体错误，父体不存在");
        return;
    }
    parent->UnlinkChild(static_cast<int>(childId));
}

void CoreManager::PushModal(int controlId) {
    Control* control = GetControl(controlId);
    if (!control || !control->GetEntity()) return;
    Entity* entity = control->GetEntity();
    if (entity->GetLayer() != kModalLayer) return;
    // The item is read before the notification, which may delete the entity.
    uint32_t item = entity->GetItem();
    int top = GetModalControl();
    // The current top control is told it has left the top before the new entity is pushed.
    if (top != 0) SendCommand(top, NOTIFY_MODAL_LEFT, nullptr, 0);
    // The notified owner may have deleted this control or its entity.
    control = GetControl(controlId);
    if (!control || control->GetEntity() != entity || !FindEntity(entity->GetId())) return;
    renderer_->PushModal(item);
    SendCommand(controlId, NOTIFY_MODAL_TOP, nullptr, 0);
}

void CoreManager::PopModal(int controlId) {
    Control* control = GetControl(controlId);
    if (!control || !control->GetEntity()) return;
    Entity* entity = control->GetEntity();
    if (entity->GetLayer() != kModalLayer) return;
    renderer_->RemoveModal(entity->GetItem());
    // The popped control is told it left, then whichever control is now on top is told it is top
    // again.
    SendCommand(controlId, NOTIFY_MODAL_LEFT, nullptr, 0);
    int top = GetModalControl();
    if (top != 0) SendCommand(top, NOTIFY_MODAL_TOP, nullptr, 0);
}

int CoreManager::GetModalControl() {
    // The renderer's modal top is an entity id; the result is that entity's control id, or 0 when
    // there is no modal entity or it has been deleted.
    int entityId = renderer_->GetModalTop();
    if (entityId == 0) return 0;
    Entity* entity = FindEntity(static_cast<uint32_t>(entityId));
    return entity ? entity->GetControlId() : 0;
}

int CoreManager::SetFocusControl(int id) {
    // The id is stored unchecked; the previous focus id is returned so a caller can restore it.
    int previous = focusId_;
    focusId_ = id;
    return previous;
}

int CoreManager::FireEvent(int controlId, int slot, const void* state, size_t stateSize) {
    Control* control = GetControl(controlId);
    EngineCommand command;
    if (!control || !control->TakeEventForFiring(slot, &command)) return 0;
    // A slot that has its own data keeps it; otherwise the caller's state is copied, so the
    // caller's buffer is never handed on.
    if (!command.data) command.data = CopyCommandData(state, stateSize);
    // Mode 0 delivers a targeted command at once and queues an untargeted one.
    return DispatchCommand(&command, 0);
}

// --- commands -------------------------------------------------------------

void CoreManager::Enqueue(const EngineCommand& command) { queue_.push_back(command); }

int CoreManager::Deliver(int target, int code, void* data) {
    Control* control = GetControl(target);
    if (!control || !control->GetOwner()) {
        FreeCommandData(data);  // nobody to take it
        return 0;
    }
    // The owner may delete the control (or itself) while handling; nothing
    // of either is touched after the call.
    if (control->NotifyOwner(code, data) != 0) FreeCommandData(data);
    return 1;
}

int CoreManager::PostCommand(int code, void* data) {
    // Code 0 is refused and the data stays the caller's.
    if (code == 0) return 0;
    Enqueue({code, data, 0});
    return 1;
}

int CoreManager::SendCommand(int target, int code, void* data, int mode) {
    if (code == 0) return 0;
    // A targeted command in mode 0 is delivered at once; an untargeted one, or any other mode, is
    // queued with its target.
    if (target != 0 && mode == 0) return Deliver(target, code, data);
    Enqueue({code, data, target});
    return 1;
}

int CoreManager::DispatchCommand(const EngineCommand* command, int mode) {
    if (!command || command->code == 0) return 0;
    // Mode 1 queues even a targeted command, delaying delivery until it is popped.
    if (command->target == 0 || mode == 1) {
        Enqueue(*command);
        return 1;
    }
    return Deliver(command->target, command->code, command->data);
}

EngineCommand CoreManager::PopCommand() {
    // An empty queue yields a default-constructed command.
    if (queue_.empty()) return EngineCommand{};
    EngineCommand command = queue_.front();
    queue_.pop_front();
    return command;
}

// --- frame gate and clock -------------------------------------------------

uint32_t CoreManager::NowMs() {
    // The time is cached in now_, which Render and the request timing read without asking the
    // clock again.
    now_ = clock_->NowMs();
    return now_;
}

int CoreManager::IsFrameDue() {
    uint32_t now = NowMs();
    // Unsigned subtraction survives clock wrap: lastFrame_ 4294967290 and now 10 give 16, below
    // the default 40, so no frame is due.
    if (static_cast<uint32_t>(now - lastFrame_) < interval_) return 0;
    lastFrame_ = now;
    return 1;
}

// The frame is drawn at the time last read by NowMs, not a fresh reading.
int CoreManager::Render(HDC target) { return renderer_->RenderFrame(now_, target); }

// --- object registry ------------------------------------------------------

EngineObject* CoreManager::RegisterObject(EngineObject* object) {
    // A duplicate or null pointer is not added; the pointer is returned either way.
    if (object && !IsRegistered(object)) objects_.push_back(object);
    return object;
}

bool CoreManager::IsRegistered(const EngineObject* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void CoreManager::UnregisterObject(EngineObject* object) {
    if (!object) return;
    // A destructor or BeforeDelete that asks to unregister the same object again returns here
    // instead of deleting it twice.
    if (deletingObjects_.count(object)) return;  // already being deleted
    deletingObjects_.insert(object);
    if (IsRegistered(object)) {
        object->BeforeDelete();
        auto it = std::find(objects_.begin(), objects_.end(), object);
        if (it != objects_.end()) objects_.erase(it);
    }
    // The object is deleted even when it was never registered; only registered objects get
    // BeforeDelete.
    delete object;
    deletingObjects_.erase(object);
}
