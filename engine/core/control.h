// Control: 30 event slots fired by input on the bound entity, an owner told
// about events and state changes, user data and lifetime binding flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/engine_command.h"

class CoreObject;
class Entity;

constexpr int kControlSlotCount = 30;

// Binding flags.
enum : uint32_t {
    CONTROL_TAKES_ENTITY = 0x10,    // deleting the control deletes its bound entity
    CONTROL_OWNS_USER_DATA = 0x20,  // user data is freed with the control
    ENTITY_TAKES_CONTROL = 0x80,    // deleting the entity deletes the control
    CONTROL_BIND_BOTH = 0x90,
};

// Owner notification codes.
enum : int32_t {
    NOTIFY_MODAL_TOP = 15,
    NOTIFY_MODAL_LEFT = 16,
    NOTIFY_DISABLED = 69,
    NOTIFY_ENABLED = 70,
};

using UserDataFreeFn = void (*)(void* data);

class Control {
public:
    Control() = default;
    ~Control();
    Control(Control&& other) noexcept;
    Control& operator=(Control&& other) noexcept;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Slot i := {code, data, target}; the slot owns `data` (a command-data
    // block) until it fires. Returns the previous code; 0 for i > 29.
    int SetEvent(int i, int code, int target, void* data);
    int SetEventOffset(int i, int base, int target, void* data);
    // Null when disabled, without slots, or slot i is empty.
    const EngineCommand* GetEvent(int i) const;
    // Copies slot i for firing and hands its data over (the slot keeps none).
    // False when GetEvent(i) gives null.
    bool TakeEventForFiring(int i, EngineCommand* out);
    bool HasEvents() const;
    bool IsClickable() const;
    void SetEnabled(int flag);
    int IsEnabled() const { return enabled_; }

    int NotifyOwner(int code, void* data);
    int Notify(EngineCommand* command);

    void Reset();
    void FreeUserData();

    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }
    int GetParentId() const { return parentId_; }
    void SetParentId(int id) { parentId_ = id; }
    uint32_t GetBindingFlags() const { return bindingFlags_; }
    void SetBindingFlags(uint32_t flags) { bindingFlags_ = flags; }
    int GetEntityId() const { return entityId_; }
    Entity* GetEntity() const { return entity_; }
    void SetEntity(Entity* entity);  // null unbinds (id 0)
    CoreObject* GetOwner() const { return owner_; }
    void SetOwner(CoreObject* owner) { owner_ = owner; }
    void* GetUserData() const { return userData_; }
    // With CONTROL_OWNS_USER_DATA the data is released through `freeFn`
    // (default: FreeCommandData).
    void SetUserData(void* data, UserDataFreeFn freeFn = nullptr);
    bool HasSlots() const { return !slots_.empty(); }

private:
    void FreeSlots();
    void Swap(Control& other) noexcept;

    uint32_t bindingFlags_ = 0;
    int parentId_ = 0;
    int enabled_ = 1;
    std::vector<EngineCommand> slots_;
    int id_ = 0;
    int entityId_ = 0;
    Entity* entity_ = nullptr;
    CoreObject* owner_ = nullptr;
    void* userData_ = nullptr;
    UserDataFreeFn userDataFree_ = nullptr;
};

// Grows a zeroed block of `capacity` elements: to capacity + extra elements
// when extra is not 0, else to twice the capacity. The old elements are
// copied and the old block freed (FreeGrownArray). `capacity` is updated.
void* GrowArray(void* block, size_t elementSize, uint32_t* capacity, uint32_t extra);
void FreeGrownArray(void* block);
