// ControlObject: an engine object that owns one control and drives the entity
// bound to it. Every entity change is committed at once and followed by a
// hover check, so a resting cursor gets its enter and leave events.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core/builtin_commands.h"
#include "engine/core/core_object.h"

class EngineSystem;
class Entity;
struct MouseState;

// Untargeted engine command that re-tests the resting cursor.
constexpr int kCommandRefreshMouse = BUILTIN_REFRESH_MOUSE;
// Binding flags of a control object's own control.
constexpr uint32_t kControlObjectBinding = 0x90;

class ControlObject : public EngineObject {
public:
    ControlObject() = default;
    ~ControlObject() override;

    // --- overridable operations, in table order ---
    virtual int BindEntity(Entity* entity);
    virtual void MoveBy(int dx, int dy);
    virtual void MoveTo(int x, int y);
    virtual void SetZ(int z);
    virtual void SetSize(int width, int height);
    virtual void Scale(double fx, double fy);
    virtual void SetAlpha(double alpha);  // no hover check
    virtual void SetDrawFlags(uint32_t flags);
    virtual void SetClipRect(const RECT& rect);  // no hover check
    virtual void RotateBy(double degrees);
    virtual void RotateTo(double degrees);
    virtual void RotateAbout(int cx, int cy, double degrees);
    virtual void Show();
    virtual void Hide();
    // Enables the own control (the owner hears 69 or 70); no entity change.
    virtual void SetEnabled(int flag);
    virtual void PushModal();
    virtual void PopModal();
    virtual void SetFocus();
    virtual void KillFocus();
    virtual int SetParentById(int parentControlId);
    virtual void SetParent(Control* parent);
    // Own slot i := {code, or i when code is 0; data; target = own control}.
    // The slot owns `data` (a command-data block).
    virtual void SetEvent(int i, int code, void* data);
    // Queues a mouse refresh when the bound entity's hover state is stale.
    virtual void CheckHover();

    // --- plain operations ---
    // The bound entity, looked up by id (null when unbound or gone).
    Entity* GetBoundEntity() const;
    // The engine system that made the object (its helpers, animations).
    void SetEngine(EngineSystem* engine) { engine_ = engine; }
    EngineSystem* GetEngine() const { return engine_; }

protected:
    // The engine's mouse state (null without a mouse controller).
    const MouseState* CurrentMouseState() const;
    // Applies `change` to the bound entity, commits it and, with `hover`,
    // checks the hover state. Nothing without a bound entity.
    template <typename Change>
    void ChangeEntity(bool hover, Change change);

    EngineSystem* engine_ = nullptr;
};
