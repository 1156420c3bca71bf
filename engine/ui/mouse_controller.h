// Mouse controller: turns the host's raw input (moves, buttons, wheel, keys
// and a 100 ms tick) into control events of its own control, of the control
// of the entity under the cursor, and of the focus and modal controls.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core/core_object.h"
#include "engine/entities/entity.h"

// MouseState flags.
enum : uint32_t {
    MOUSE_LEFT_HELD = 0x10,
    MOUSE_RIGHT_HELD = 0x20,
    MOUSE_MOVE_PENDING = 0x1000,
    MOUSE_HOVER_HOLD = 0x10000,
    MOUSE_MIDDLE_HELD = 0x80000,
};
constexpr uint32_t kKeyHeldFlag = 0x10000000;

// Event slots.
enum : int {
    MOUSE_EVENT_MOVE = 1,
    MOUSE_EVENT_ENTER = 2,
    MOUSE_EVENT_LEAVE = 3,
    MOUSE_EVENT_LDOWN = 4,
    MOUSE_EVENT_LUP = 5,
    MOUSE_EVENT_RDOWN = 6,
    MOUSE_EVENT_RUP = 7,
    MOUSE_EVENT_CLICK = 8,
    MOUSE_EVENT_DBLCLICK = 9,
    MOUSE_EVENT_LDRAG = 10,
    MOUSE_EVENT_RDRAG = 11,
    MOUSE_EVENT_HOVER = 12,
    MOUSE_EVENT_HOVER_END = 13,
    MOUSE_EVENT_WHEEL_UP = 17,
    MOUSE_EVENT_WHEEL_DOWN = 18,
    MOUSE_EVENT_MDOWN = 19,
    MOUSE_EVENT_MUP = 20,
    MOUSE_EVENT_KEY_HELD = 21,
    MOUSE_EVENT_KEY_DOWN = 22,
    MOUSE_EVENT_KEY_UP = 23,
};

constexpr int kHoverThresholdMs = 1500;
constexpr int kDoubleClickMs = 500;  // also the key-hold threshold
constexpr int kMouseTickMs = 100;
constexpr int kNoPressMs = 5000;  // time since press after a move or a double click
constexpr int kMouseOutside = -10000;

// The data of every input event whose slot has no data of its own.
struct MouseState {
    int hoveredId;
    int hitId;
    int capturedId;
    int controlId;
    uint32_t flags;
    int x, y;
    int dx, dy;
    EntityPlacement placement;
    uint32_t keyFlags;
    int keyDown;
    int keyUp;
    int keyValue;
};

class MouseController : public EngineObject {
public:
    // Starts with the arrow cursor.
    MouseController();
    ~MouseController() override = default;

    void OnRegister() override { ResetState(); }

    virtual int OnMouseMove(int x, int y, UINT flags);
    virtual int OnMouseWheel(int x, int y, int delta, UINT flags);
    virtual int OnMButtonUp(int x, int y, UINT flags);
    virtual int OnMButtonDown(int x, int y, UINT flags);
    virtual int OnLButtonUp(int x, int y, UINT flags);
    virtual int OnLButtonDown(int x, int y, UINT flags);
    virtual int OnRButtonUp(int x, int y, UINT flags);
    virtual int OnRButtonDown(int x, int y, UINT flags);
    virtual int OnKeyDown(UINT key, UINT value, UINT flags);
    virtual int OnKeyUp(UINT key, UINT value, UINT flags);
    virtual int OnTick(UINT_PTR timerId);
    virtual int OnMouseLeave();

    // Re-tests the resting cursor (no button held).
    void Refresh();
    // Resets the own control's binding (Control::Reset), then refreshes.
    void ResetControl();
    void SetHoverTime(int ms) { hoverThreshold_ = ms; }

    void SetCursorByName(const char* name) override;
    void SetCursorFromResource(const char* name) override;
    // Sets the chosen cursor (the host calls it on its cursor request);
    // 0 when no cursor was chosen.
    int ApplyCursor();

    // Fires slot `slot` of the own control; the dispatch result.
    int PostEvent(int slot);
    // Fires slot `slot` of control `controlId`; 0 while another entity than
    // the hovered one is captured.
    int PostToTarget(int controlId, int slot);

    void ResetState();
    const MouseState& GetState() const { return state_; }

private:
    // Slot of the hovered entity's control (0 when it has none).
    int Target(int slot);
    bool HoveredControlExists();
    void LeaveHovered();

    MouseState state_ = {};
    int hoverThreshold_ = kHoverThresholdMs;
    int doubleClickThreshold_ = kDoubleClickMs;
    HCURSOR cursor_ = nullptr;
    int cursorSet_ = 0;
    int hoverTimer_ = 0;
    int sincePress_ = kNoPressMs;
    int keyHoldTimer_ = 0;
};
