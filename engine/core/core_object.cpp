/*
 * Implements EngineObject's own-control lookup, release and cursor calls, all through the core
 * manager it was given. The own control is found by id. Cursor requests go to whichever object
 * owns the core's mouse control.
 */
#include "engine/core/core_object.h"

#include "engine/core/core_manager.h"
#include "engine/ui/mouse_controller.h"

Control* EngineObject::GetOwnControl() const {
    // Id 0 counts as no control, and without a core the lookup is skipped.
    return core_ && controlId_ ? core_->GetControl(controlId_) : nullptr;
}

void EngineObject::DestroyInPlace() { this->~EngineObject(); }

void EngineObject::Release() {
    CoreManager* core = core_;
    if (core && GetOwnControl())
        core->DeleteControl(controlId_);
    else if (core)
        core->UnregisterObject(this);
    else
        delete this;
}

namespace {
// Null when there is no core, no mouse control, or its owner is no MouseController; the cursor
// setters below then do nothing.
MouseController* EngineMouseController(CoreManager* core) {
    if (!core) return nullptr;
    Control* control = core->GetControl(core->GetMouseControlId());
    return control ? dynamic_cast<MouseController*>(control->GetOwner()) : nullptr;
}
}  // namespace

void EngineObject::SetCursorByName(const char* name) {
    if (MouseController* mouse = EngineMouseController(core_)) mouse->SetCursorByName(name);
}

void EngineObject::SetCursorFromResource(const char* name) {
    if (MouseController* mouse = EngineMouseController(core_)) mouse->SetCursorFromResource(name);
}
