/*
 * Gives an object that owns one control calls that change the control's bound entity, modal state,
 * focus, parent and event slots through the CoreManager `core_`. Each entity change looks the
 * entity up by the control's entity id and commits it. Most of these changes then check whether
 * the hover state is stale and post a mouse refresh. Calls that may notify an owner first copy
 * `core_` and the control id into locals, because a handler may release this object.
 */
#include "engine/core/control_object.h"

#include "engine/core/control.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/ui/mouse_controller.h"

ControlObject::~ControlObject() {
    // A control that outlives its owner (the object was unregistered on its
    // own) must not call back into freed memory.
    if (Control* control = GetOwnControl())
        if (control->GetOwner() == this) control->SetOwner(nullptr);
}

// Entity id 0 means no binding. The entity is found through the core rather than through the
// control's stored pointer.
Entity* ControlObject::GetBoundEntity() const {
    Control* control = GetOwnControl();
    if (!control || control->GetEntityId() == 0) return nullptr;
    return core_->FindEntity(static_cast<uint32_t>(control->GetEntityId()));
}

// The state comes from the control the core names as the mouse control, and only when that
// control's owner is a MouseController; otherwise the result is null.
const MouseState* ControlObject::CurrentMouseState() const {
    if (!core_) return nullptr;
    Control* control = core_->GetControl(core_->GetMouseControlId());
    auto* mouse = control ? dynamic_cast<MouseController*>(control->GetOwner()) : nullptr;
    return mouse ? &mouse->GetState() : nullptr;
}

template <typename Change>
void ControlObject::ChangeEntity(bool hover, Change change) {
    // Without a bound entity nothing changes and nothing is committed.
    Entity* entity = GetBoundEntity();
    if (!entity) return;
    change(entity);
    entity->Commit();
    if (hover) CheckHover();
}

int ControlObject::BindEntity(Entity* entity) {
    if (!core_) return 0;
    // Binds with the kControlObjectBinding flags; returns 0 when no core is set.
    return core_->BindControl(GetOwnControl(), entity, kControlObjectBinding);
}

void ControlObject::MoveBy(int dx, int dy) {
    ChangeEntity(true, [&](Entity* e) { e->MoveBy(dx, dy); });
}

void ControlObject::MoveTo(int x, int y) {
    ChangeEntity(true, [&](Entity* e) { e->MoveTo(x, y); });
}

void ControlObject::SetZ(int z) {
    ChangeEntity(true, [&](Entity* e) { e->SetZ(z); });
}

void ControlObject::SetSize(int width, int height) {
    ChangeEntity(true, [&](Entity* e) { e->SetSize(width, height); });
}

void ControlObject::Scale(double fx, double fy) {
    ChangeEntity(true, [&](Entity* e) { e->Scale(fx, fy); });
}

void ControlObject::SetAlpha(double alpha) {
    // Alpha and clip-rect changes pass false and skip the hover check.
    ChangeEntity(false, [&](Entity* e) { e->SetAlpha(alpha); });
}

void ControlObject::SetDrawFlags(uint32_t flags) {
    ChangeEntity(true, [&](Entity* e) { e->SetDrawFlags(flags); });
}

void ControlObject::SetClipRect(const RECT& rect) {
    ChangeEntity(false, [&](Entity* e) { e->SetClipRect(rect); });
}

void ControlObject::RotateBy(double degrees) {
    ChangeEntity(true, [&](Entity* e) { e->RotateBy(degrees); });
}

void ControlObject::RotateTo(double degrees) {
    ChangeEntity(true, [&](Entity* e) { e->RotateTo(degrees); });
}

void ControlObject::RotateAbout(int cx, int cy, double degrees) {
    ChangeEntity(true, [&](Entity* e) { e->RotateAbout(cx, cy, degrees); });
}

void ControlObject::Show() {
    ChangeEntity(true, [](Entity* e) { e->Show(); });
}

void ControlObject::Hide() {
    ChangeEntity(true, [](Entity* e) { e->Hide(); });
}

void ControlObject::SetEnabled(int flag) {
    Control* control = GetOwnControl();
    if (!control) return;
    CoreManager* core = core_;
    // `this` is used after the notification only when the control still exists and still names
    // this object as owner.
    const int id = controlId_;
    control->SetEnabled(flag);
    // The owner's handler of 69/70 may have released the object.
    Control* still = core->GetControl(id);
    if (still && still->GetOwner() == this) CheckHover();
}

void ControlObject::PushModal() {
    if (!GetBoundEntity()) return;
    CoreManager* core = core_;  // the modal notifications may release the object
    core->PushModal(controlId_);
    // A mouse refresh is queued after the modal change, so hover is worked out again once the
    // change has taken effect.
    core->PostCommand(kCommandRefreshMouse, nullptr);
}

void ControlObject::PopModal() {
    if (!GetBoundEntity()) return;
    CoreManager* core = core_;
    // Pops this control's id and queues the same refresh as PushModal.
    core->PopModal(controlId_);
    core->PostCommand(kCommandRefreshMouse, nullptr);
}

void ControlObject::SetFocus() {
    if (GetOwnControl()) core_->SetFocusControl(controlId_);
}

void ControlObject::KillFocus() {
    // Focus id 0 clears the focus; this needs only the core, not the object's own control.
    if (core_) core_->SetFocusControl(0);
}

int ControlObject::SetParentById(int parentControlId) {
    if (!GetOwnControl()) return 0;
    // Returns the core's result, or 0 when the object has no control.
    return core_->AddChildControlById(parentControlId, controlId_);
}

void ControlObject::SetParent(Control* parent) {
    if (core_) core_->AddChildControl(parent, GetOwnControl());
}

void ControlObject::SetEvent(int i, int code, void* data) {
    Control* control = GetOwnControl();
    if (!control || i < 0 || i >= kControlSlotCount) {
        FreeCommandData(data);  // the slot would have owned it
        return;
    }
    // A code of 0 becomes the slot index, so SetEvent(5, 0, d) stores code 5. The target is always
    // this object's control id.
    control->SetEvent(i, code != 0 ? code : i, controlId_, data);
}

void ControlObject::CheckHover() {
    Entity* entity = GetBoundEntity();
    // Hidden or unclickable entities are treated alike here: an unclickable entity is never
    // checked.
    if (!entity || !entity->IsClickable()) return;
    const MouseState* state = CurrentMouseState();
    if (!state) return;
    const bool inside = entity->HitTest(state->x, state->y, 0) != 0;
    const bool hovered = state->hoveredId == entity->GetId();
    // Stale means one of two cases: the entity marked hovered is now hidden or no longer contains
    // the cursor, or an unmarked visible entity now contains it. Either case queues a refresh.
    const bool stale = hovered ? (!entity->IsVisible() || !inside) : (entity->IsVisible() && inside);
    if (stale) core_->PostCommand(kCommandRefreshMouse, nullptr);
}
