/*
 * Keeps the latest pointer position, movement and key data in a MouseState, and holds the cursor
 * that ApplyCursor sets. OnMouseMove and the key handlers write into state_, and ResetState zeroes
 * it. SetCursorByName loads a system cursor and applies it at once.
 */
#include "engine/mouse_controller.h"

int MouseController::OnMouseMove(int x, int y, UINT flags) {
    (void)flags;
    // The deltas are measured against the previous position. After ResetState, a first move to
    // (30,40) gives dx 30 and dy 40.
    state_.dx = x - state_.x;
    state_.dy = y - state_.y;
    state_.x = x;
    state_.y = y;
    return 0;
}

int MouseController::OnMouseWheel(int, int, int, UINT) { return 0; }
int MouseController::OnMButtonUp(int, int, UINT) { return 0; }
int MouseController::OnMButtonDown(int, int, UINT) { return 0; }
int MouseController::OnLButtonUp(int, int, UINT) { return 0; }
int MouseController::OnLButtonDown(int, int, UINT) { return 0; }
int MouseController::OnRButtonUp(int, int, UINT) { return 0; }
int MouseController::OnRButtonDown(int, int, UINT) { return 0; }

int MouseController::OnKeyDown(UINT key, UINT value, UINT flags) {
    // keyDown holds the last pressed key until any key-up zeroes it.
    state_.keyDown = static_cast<int>(key);
    state_.keyValue = static_cast<int>(value);
    state_.keyFlags = flags;
    return 0;
}

int MouseController::OnKeyUp(UINT key, UINT value, UINT flags) {
    (void)value;
    state_.keyUp = static_cast<int>(key);
    state_.keyDown = 0;
    state_.keyFlags = flags;
    return 0;
}

int MouseController::OnTick(UINT_PTR) { return 0; }

int MouseController::OnMouseLeave() { return 0; }

void MouseController::SetCursorByName(const char* name) {
    // A null module means the name selects a predefined system cursor.
    cursor_ = LoadCursorA(nullptr, name);
    cursorSet_ = 1;
    ApplyCursor();
}

void MouseController::SetCursorFromResource(const char* name) {
    (void)name;  // resource cursors come with the resource manager
}

int MouseController::ApplyCursor() {
    // Before any cursor is chosen, the call returns 0 and leaves the current cursor unchanged.
    if (!cursorSet_) return 0;
    SetCursor(cursor_);
    return 1;
}

void MouseController::ResetState() { state_ = MouseState{}; }
