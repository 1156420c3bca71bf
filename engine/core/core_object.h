// Root classes of every engine object.
#pragma once

#include "engine/core/engine_command.h"

class CoreManager;
class Control;

class CoreObject {
public:
    CoreObject() = default;
    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;
    virtual ~CoreObject() = default;

    // Called by CoreManager::UnregisterObject just before it deletes the object.
    virtual void BeforeDelete() {}
    // Empty here; an EngineObject runs its destructor without freeing.
    // Nothing in the engine calls it.
    virtual void DestroyInPlace() {}
    // Owner notification from a control; non-zero lets the sender free the
    // command's data (engine_command.h).
    virtual int OnCommand(EngineCommand* command) {
        (void)command;
        return 1;
    }
    virtual void SetCore(CoreManager* core) { core_ = core; }
    // Called once the object is registered and owns its control.
    virtual void OnRegister() {}

    CoreManager* GetCore() const { return core_; }

protected:
    CoreManager* core_ = nullptr;
};

class EngineObject : public CoreObject {
public:
    EngineObject() = default;

    // Runs the destructor (the most derived one) and leaves the memory to the
    // caller; the object is gone when this returns.
    void DestroyInPlace() override;
    // Deletes the own control (which unregisters and deletes this object), or
    // unregisters the object itself when it has no control. The object is
    // gone when this returns.
    virtual void Release();
    virtual void SetCursorByName(const char* name);
    virtual void SetCursorFromResource(const char* name);

    // The own control, looked up by id (null when it has none or it is gone).
    int GetControlId() const { return controlId_; }
    Control* GetOwnControl() const;
    void SetOwnControlId(int id) { controlId_ = id; }

protected:
    int controlId_ = 0;
};
