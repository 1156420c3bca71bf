/*
 * Turns raw input into control events. Each handler updates MouseState, posts to the controller's
 * own control, then forwards to a target: the hovered entity's control for moves, buttons and
 * hover, the modal control for the wheel, and the focus control for keys. OnMouseMove hit-tests
 * the renderer to track hoveredId, and capturedId records the entity pressed with the left or
 * middle button. OnTick ages the double-click, hover and key-hold timers by 100 ms per call.
 */
#include "engine/ui/mouse_controller.h"

#include "engine/core/control.h"
#include "engine/core/core_manager.h"
#include "engine/media/resource_manager.h"

MouseController::MouseController() { SetCursorByName(IDC_ARROW); }

int MouseController::PostEvent(int slot) {
    if (!core_ || controlId_ == 0) return 0;
    return core_->FireEvent(controlId_, slot, &state_, sizeof state_);
}

int MouseController::PostToTarget(int controlId, int slot) {
    if (!core_ || controlId == 0) return 0;
    // A capture set by a press blocks all targets until the cursor is back over the captured
    // entity.
    if (state_.capturedId != 0 && state_.capturedId != state_.hoveredId) return 0;
    return core_->FireEvent(controlId, slot, &state_, sizeof state_);
}

// True only when the hovered entity carries a control that still exists.
bool MouseController::HoveredControlExists() {
    return core_ && state_.hoveredId != 0 && state_.controlId != 0 &&
           core_->GetControl(state_.controlId) != nullptr;
}

int MouseController::Target(int slot) {
    return HoveredControlExists() ? PostToTarget(state_.controlId, slot) : 0;
}

void MouseController::LeaveHovered() {
    PostEvent(MOUSE_EVENT_LEAVE);
    Target(MOUSE_EVENT_LEAVE);
    // Hover end goes out only if the hover rest had fired.
    if (state_.flags & MOUSE_HOVER_HOLD) Target(MOUSE_EVENT_HOVER_END);
    hoverTimer_ = 0;
    state_.flags &= ~MOUSE_HOVER_HOLD;
    state_.hoveredId = 0;
    state_.controlId = 0;
}

int MouseController::OnMouseMove(int x, int y, UINT) {
    if (x != state_.x || y != state_.y) {
        // Real movement closes any double-click window, so a press after moving is never a double
        // click. MOUSE_MOVE_PENDING stays set until a target takes a move or drag.
        sincePress_ = kNoPressMs;
        state_.flags |= MOUSE_MOVE_PENDING;
    }
    state_.dx = x - state_.x;
    state_.dy = y - state_.y;
    state_.x = x;
    state_.y = y;

    PostEvent(MOUSE_EVENT_MOVE);
    if (state_.flags & MOUSE_LEFT_HELD) PostEvent(MOUSE_EVENT_LDRAG);
    if (state_.flags & MOUSE_RIGHT_HELD) PostEvent(MOUSE_EVENT_RDRAG);
    // While the hover rest holds, every move also sends hover end to the own control; the flag is
    // cleared only by a leave or a button.
    if (state_.flags & MOUSE_HOVER_HOLD) PostEvent(MOUSE_EVENT_HOVER_END);
    if (!core_) return 0;

    // A right drag is offered before a left drag. A target that takes it ends the move here, so no
    // hit test runs and the hovered entity stays hovered through the drag.
    if ((state_.flags & MOUSE_RIGHT_HELD) && (state_.flags & MOUSE_MOVE_PENDING) &&
        Target(MOUSE_EVENT_RDRAG)) {
        state_.flags &= ~MOUSE_MOVE_PENDING;
        return 0;
    }
    if ((state_.flags & MOUSE_LEFT_HELD) && (state_.flags & MOUSE_MOVE_PENDING) &&
        Target(MOUSE_EVENT_LDRAG)) {
        state_.flags &= ~MOUSE_MOVE_PENDING;
        return 0;
    }

    SceneRenderer* renderer = core_->GetRenderer();
    state_.hitId = renderer ? renderer->HitTest(x, y) : 0;

    if (state_.hoveredId != 0) {
        // A deleted entity is no longer hit, so it counts as left.
        if (state_.hitId == state_.hoveredId && core_->FindEntity(static_cast<uint32_t>(state_.hoveredId))) {
            if (HoveredControlExists()) {
                Target(MOUSE_EVENT_MOVE);
                state_.flags &= ~MOUSE_MOVE_PENDING;
            }
            return 0;
        }
        LeaveHovered();
    }

    state_.hoveredId = state_.hitId;
    // A miss, or a hit on an entity already gone, leaves nothing hovered.
    if (state_.hoveredId == 0) return 0;
    Entity* entity = core_->FindEntity(static_cast<uint32_t>(state_.hoveredId));
    if (!entity) {
        state_.hoveredId = 0;
        return 0;
    }
    state_.controlId = entity->GetControlId();
    state_.placement = entity->GetPlacement();
    if (HoveredControlExists()) {
        Target(MOUSE_EVENT_ENTER);
        if (state_.flags & MOUSE_MOVE_PENDING) {
            Target(MOUSE_EVENT_MOVE);
            state_.flags &= ~MOUSE_MOVE_PENDING;
        }
    }
    return 0;
}

int MouseController::OnLButtonDown(int, int, UINT) {
    state_.flags |= MOUSE_LEFT_HELD;
    state_.flags &= ~MOUSE_HOVER_HOLD;
    // sincePress_ counts up in 100 ms ticks from the last press: presses 300 ms apart give 300 <
    // 500, a double click, while presses 600 ms apart do not.
    const bool doubleClick = sincePress_ < doubleClickThreshold_;
    if (doubleClick) {
        sincePress_ = kNoPressMs;
        // The own control gets LDOWN instead when its double-click dispatch returns 0.
        if (!PostEvent(MOUSE_EVENT_DBLCLICK)) PostEvent(MOUSE_EVENT_LDOWN);
    } else {
        PostEvent(MOUSE_EVENT_LDOWN);
    }
    if (HoveredControlExists() && doubleClick && Target(MOUSE_EVENT_DBLCLICK)) return 0;
    // Unless a target took the double click, the window restarts from this press.
    sincePress_ = 0;
    // The target gets the press, and the hovered entity is captured, only when no move is waiting
    // undelivered.
    if (HoveredControlExists() && (state_.flags & MOUSE_LEFT_HELD) && !(state_.flags & MOUSE_MOVE_PENDING)) {
        Target(MOUSE_EVENT_LDOWN);
        state_.capturedId = state_.hoveredId;
    }
    return 0;
}

int MouseController::OnLButtonUp(int, int, UINT) {
    state_.flags &= ~(MOUSE_LEFT_HELD | MOUSE_HOVER_HOLD);
    PostEvent(MOUSE_EVENT_LUP);
    PostEvent(MOUSE_EVENT_CLICK);
    // Both ids are 0 when nothing was hovered or captured, which also takes this branch. The
    // capture is cleared first so PostToTarget lets the up and the click through.
    if (state_.hoveredId == state_.capturedId) {
        state_.capturedId = 0;
        Target(MOUSE_EVENT_LUP);
        Target(MOUSE_EVENT_CLICK);
    } else {
        // On a release away from the captured entity, the hover is dropped without leave events,
        // and Refresh hit-tests again, which sends enter to whatever lies under the cursor unless
        // the right button is held.
        state_.hoveredId = 0;
        state_.controlId = 0;
        state_.capturedId = 0;
        Refresh();
    }
    return 0;
}

int MouseController::OnRButtonDown(int, int, UINT) {
    state_.flags |= MOUSE_RIGHT_HELD;
    state_.flags &= ~MOUSE_HOVER_HOLD;
    // Unlike the left and middle buttons, a right press captures nothing.
    PostEvent(MOUSE_EVENT_RDOWN);
    if (HoveredControlExists() && (state_.flags & MOUSE_RIGHT_HELD) && !(state_.flags & MOUSE_MOVE_PENDING))
        Target(MOUSE_EVENT_RDOWN);
    return 0;
}

int MouseController::OnRButtonUp(int, int, UINT) {
    state_.flags &= ~(MOUSE_RIGHT_HELD | MOUSE_HOVER_HOLD);
    PostEvent(MOUSE_EVENT_RUP);
    Target(MOUSE_EVENT_RUP);
    return 0;
}

int MouseController::OnMButtonDown(int, int, UINT) {
    state_.flags |= MOUSE_MIDDLE_HELD;
    state_.flags &= ~MOUSE_HOVER_HOLD;
    PostEvent(MOUSE_EVENT_MDOWN);
    if (HoveredControlExists() && (state_.flags & MOUSE_MIDDLE_HELD) &&
        !(state_.flags & MOUSE_MOVE_PENDING)) {
        Target(MOUSE_EVENT_MDOWN);
        state_.capturedId = state_.hoveredId;
    }
    return 0;
}

int MouseController::OnMButtonUp(int, int, UINT) {
    state_.flags &= ~(MOUSE_MIDDLE_HELD | MOUSE_HOVER_HOLD);
    PostEvent(MOUSE_EVENT_MUP);
    Target(MOUSE_EVENT_MUP);
    return 0;
}

int MouseController::OnMouseWheel(int, int, int delta, UINT) {
    // Only the low 16 bits count, read as signed: positive means wheel up, and zero sends nothing.
    const int16_t d = static_cast<int16_t>(delta);
    if (d == 0) return 0;
    const int code = d > 0 ? MOUSE_EVENT_WHEEL_UP : MOUSE_EVENT_WHEEL_DOWN;
    PostEvent(code);
    // The wheel goes to the modal control, not to the hovered one.
    if (core_) PostToTarget(core_->GetModalControl(), code);
    return 0;
}

int MouseController::OnKeyDown(UINT key, UINT value, UINT flags) {
    state_.keyFlags = flags;
    state_.keyDown = static_cast<int>(key);
    // A key pressed again after its release stops being the last released key.
    if (state_.keyUp == static_cast<int>(key)) state_.keyUp = 0;
    state_.keyValue = static_cast<int>(value);
    PostEvent(MOUSE_EVENT_KEY_DOWN);
    if (core_) PostToTarget(core_->GetFocusControl(), MOUSE_EVENT_KEY_DOWN);
    keyHoldTimer_ = 0;
    return 0;
}

int MouseController::OnKeyUp(UINT key, UINT value, UINT flags) {
    (void)value;
    state_.keyFlags = flags;
    state_.keyUp = static_cast<int>(key);
    if (state_.keyDown == static_cast<int>(key)) state_.keyDown = 0;
    PostEvent(MOUSE_EVENT_KEY_UP);
    if (core_) PostToTarget(core_->GetFocusControl(), MOUSE_EVENT_KEY_UP);
    keyHoldTimer_ = 0;
    return 0;
}

int MouseController::OnTick(UINT_PTR) {
    // The double-click counter stops counting once it reaches 5000 ms.
    if (sincePress_ < kNoPressMs) sincePress_ += kMouseTickMs;
    if (state_.hoveredId != 0) {
        if (core_ && !core_->FindEntity(static_cast<uint32_t>(state_.hoveredId))) {
            LeaveHovered();  // deleted under the cursor
        } else {
            hoverTimer_ += kMouseTickMs;
            // With the 1500 ms default, the rest fires on the 16th tick over one entity (1600 >
            // 1500). It fires once per hover, since HOVER_HOLD blocks repeats.
            if (hoverTimer_ > hoverThreshold_ && !(state_.flags & MOUSE_HOVER_HOLD)) {
                state_.flags |= MOUSE_HOVER_HOLD;
                PostEvent(MOUSE_EVENT_HOVER);
                Target(MOUSE_EVENT_HOVER);
            }
        }
    }
    if (state_.keyDown != 0) {
        keyHoldTimer_ += kMouseTickMs;
        // A key held past the double-click time (600 ms at 100 ms ticks) sends KEY_HELD on every
        // tick until its release or another key event resets the timer.
        if (keyHoldTimer_ > doubleClickThreshold_) {
            state_.keyFlags |= kKeyHeldFlag;
            PostEvent(MOUSE_EVENT_KEY_HELD);
            if (core_) PostToTarget(core_->GetFocusControl(), MOUSE_EVENT_KEY_HELD);
        }
    }
    return 0;
}

int MouseController::OnMouseLeave() {
    // Held left and right buttons are released first, then the move to a far-off point drops the
    // hover; a held middle button is left as it is.
    if (state_.flags & MOUSE_RIGHT_HELD) OnRButtonUp(0, 0, 0);
    if (state_.flags & MOUSE_LEFT_HELD) OnLButtonUp(0, 0, 0);
    OnMouseMove(kMouseOutside, kMouseOutside, 0);
    return 0;
}

void MouseController::Refresh() {
    // Skipped while the left or right button is held, so a drag keeps its target.
    if (state_.flags & (MOUSE_LEFT_HELD | MOUSE_RIGHT_HELD)) return;
    if (!core_ || !core_->GetRenderer()) return;
    OnMouseMove(state_.x, state_.y, 0);
}

void MouseController::ResetControl() {
    if (Control* control = GetOwnControl()) control->Reset();
    Refresh();
}

void MouseController::SetCursorByName(const char* name) {
    cursor_ = LoadCursorA(nullptr, name);
    cursorSet_ = 1;
    ApplyCursor();
}

void MouseController::SetCursorFromResource(const char* name) {
    int handle = ResourceManager::GetInstance()->FindHandle(name);
    // The resource handle is used directly as the cursor handle.
    cursor_ = reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(handle));
    cursorSet_ = 1;
    ApplyCursor();
}

int MouseController::ApplyCursor() {
    if (!cursorSet_) return 0;
    SetCursor(cursor_);
    return 1;
}

// Clears the state and timers; the double-click window starts closed.
void MouseController::ResetState() {
    state_ = MouseState{};
    hoverTimer_ = 0;
    sincePress_ = kNoPressMs;
    keyHoldTimer_ = 0;
}
