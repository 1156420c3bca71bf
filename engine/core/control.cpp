/*
 * Implements a control's event slots and their ownership of command data, owner notification, and
 * a growable zeroed array helper. The first SetEvent allocates all 30 slots at once. Setting a
 * slot frees the data it held, and TakeEventForFiring moves the data out so the block is never
 * freed twice. Setting any slot other than 0 makes the bound entity clickable, and a change to
 * slot 0 turns clickability off when no slot holds a code. A move swaps every field, and move
 * assignment frees the old contents through a temporary.
 */
#include "engine/core/control.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/core_object.h"
#include "engine/entities/entity.h"

Control::~Control() {
    FreeSlots();
    FreeUserData();
}

// The fields start at their defaults, so after the swap `other` holds nothing it could free.
Control::Control(Control&& other) noexcept { Swap(other); }

Control& Control::operator=(Control&& other) noexcept {
    if (this != &other) {
        // The old contents move into `gone` and are freed when it leaves scope. The swap then
        // takes over the other's fields and leaves `other` at defaults.
        Control gone(std::move(*this));
        Swap(other);
    }
    return *this;
}

void Control::Swap(Control& other) noexcept {
    std::swap(bindingFlags_, other.bindingFlags_);
    std::swap(parentId_, other.parentId_);
    std::swap(enabled_, other.enabled_);
    slots_.swap(other.slots_);
    std::swap(id_, other.id_);
    std::swap(entityId_, other.entityId_);
    std::swap(entity_, other.entity_);
    std::swap(owner_, other.owner_);
    std::swap(userData_, other.userData_);
    std::swap(userDataFree_, other.userDataFree_);
}

void Control::FreeSlots() {
    for (EngineCommand& slot : slots_) FreeCommandData(slot.data);
    slots_.clear();
}

int Control::SetEvent(int i, int code, int target, void* data) {
    if (i < 0 || i >= kControlSlotCount) return 0;
    if (slots_.empty()) slots_.assign(kControlSlotCount, EngineCommand{});
    EngineCommand& slot = slots_[static_cast<size_t>(i)];
    int previous = slot.code;
    // The data is freed only when it differs, so setting the same block again keeps it alive.
    if (slot.data != data) FreeCommandData(slot.data);
    slot = {code, data, target};
    if (entity_) {
        if (i != 0) {
            if (!entity_->IsClickable()) entity_->SetClickable(1);
        } else if (!HasEvents()) {
            entity_->SetClickable(0);
        }
    }
    // The previous code is returned; an out-of-range index returns 0 before any slot is touched.
    return previous;
}

int Control::SetEventOffset(int i, int base, int target, void* data) {
    return SetEvent(i, i + base, target, data);
}

const EngineCommand* Control::GetEvent(int i) const {
    if (!enabled_ || slots_.empty() || i < 0 || i >= kControlSlotCount) return nullptr;
    const EngineCommand& slot = slots_[static_cast<size_t>(i)];
    return slot.code != 0 ? &slot : nullptr;
}

bool Control::TakeEventForFiring(int i, EngineCommand* out) {
    if (!out || !GetEvent(i)) return false;
    EngineCommand& slot = slots_[static_cast<size_t>(i)];
    *out = slot;
    // The data is nulled so that a later SetEvent or FreeSlots does not release the block just
    // handed over.
    slot.data = nullptr;
    return true;
}

bool Control::HasEvents() const {
    for (const EngineCommand& slot : slots_)
        if (slot.code != 0) return true;
    return false;
}

bool Control::IsClickable() const { return GetEvent(8) != nullptr; }

void Control::SetEnabled(int flag) {
    enabled_ = flag;
    // The owner is told with code 70 on enable and 69 on disable; without an owner Notify returns
    // 0.
    NotifyOwner(flag ? NOTIFY_ENABLED : NOTIFY_DISABLED, nullptr);
}

int Control::NotifyOwner(int code, void* data) {
    EngineCommand command{code, data, 0};
    return Notify(&command);
}

int Control::Notify(EngineCommand* command) { return owner_ ? owner_->OnCommand(command) : 0; }

void Control::Reset() {
    id_ = 0;
    parentId_ = 0;
    if (entity_) {
        // Reset unbinds the entity and makes it unclickable. The slots and the owner are kept.
        entity_->SetClickable(0);
        entity_->SetControlId(0);
    }
    entity_ = nullptr;
    entityId_ = 0;
    // FreeUserData runs before the flags are cleared, because it frees only when
    // CONTROL_OWNS_USER_DATA is set.
    FreeUserData();
    bindingFlags_ = 0;
}

void Control::FreeUserData() {
    // Without that flag the pointer is only dropped, not freed.
    if ((bindingFlags_ & CONTROL_OWNS_USER_DATA) && userData_) {
        if (userDataFree_)
            userDataFree_(userData_);
        else
            FreeCommandData(userData_);
    }
    userData_ = nullptr;
    userDataFree_ = nullptr;
}

void Control::SetEntity(Entity* entity) {
    entity_ = entity;
    entityId_ = entity ? entity->GetId() : 0;
}

void Control::SetUserData(void* data, UserDataFreeFn freeFn) {
    userData_ = data;
    userDataFree_ = freeFn;
}

void* GrowArray(void* block, size_t elementSize, uint32_t* capacity, uint32_t extra) {
    if (!capacity || elementSize == 0) return block;
    uint32_t old = *capacity;
    // A capacity of 0 treats the passed block as empty: it is neither copied nor freed. With extra
    // 0 the count stays 0, and the call returns null.
    if (old == 0) block = nullptr;
    // Example: capacity 4 with extra 0 gives 8 zeroed elements, of which the first 4 are copied
    // from the old block.
    size_t count = extra != 0 ? static_cast<size_t>(old) + extra : static_cast<size_t>(old) * 2;
    void* grown = count ? std::calloc(count, elementSize) : nullptr;
    if (count && !grown) return block;  // keep the old block and capacity
    if (block && grown) std::memcpy(grown, block, static_cast<size_t>(old) * elementSize);
    std::free(block);
    *capacity = static_cast<uint32_t>(count);
    return grown;
}

void FreeGrownArray(void* block) { std::free(block); }
