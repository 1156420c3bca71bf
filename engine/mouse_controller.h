// Mouse controller: turns the host's raw input into control events. This
// form keeps the input state and the cursor; hover tracking and event firing
// come with the controller proper.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core_object.h"
#include "engine/entity.h"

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
    MouseController() = default;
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

    void SetCursorByName(const char* name) override;
    void SetCursorFromResource(const char* name) override;
    // Sets the chosen cursor (the host calls it on its cursor request);
    // 0 when no cursor was chosen.
    int ApplyCursor();

    void ResetState();
    const MouseState& GetState() const { return state_; }

private:
    MouseState state_ = {};
    HCURSOR cursor_ = nullptr;
    int cursorSet_ = 0;
};
