// The script interpreter as the engine sees it: an engine object the engine
// creates at start-up, registers and gives its own control. The interpreter
// proper derives from this class and installs its factory.
#pragma once

#include <cstdint>

#include "engine/core_object.h"

// Untargeted engine command that carries a script error text (heap copy).
constexpr int kScriptErrorCommand = 88;

// Feature bits: groups of built-in functions scripts may call.
enum : uint32_t {
    SCRIPT_CREATE_BUILTINS = 1,
    SCRIPT_ENTITY_BUILTINS = 2,
    SCRIPT_RESOURCE_BUILTINS = 4,
};

class ScriptInterpreter : public EngineObject {
public:
    ScriptInterpreter() = default;
    // Leaves the resource manager when it was the one handed to it.
    ~ScriptInterpreter() override;

    virtual void EnableCreateBuiltins() { features_ |= SCRIPT_CREATE_BUILTINS; }
    virtual void EnableEntityBuiltins() { features_ |= SCRIPT_ENTITY_BUILTINS; }
    virtual void EnableResourceBuiltins() { features_ |= SCRIPT_RESOURCE_BUILTINS; }
    uint32_t GetFeatures() const { return features_; }

    virtual int GetRunningCount() { return 0; }
    virtual int GetLoadedCount() { return 0; }
    // Compiles the text's script blocks; the number of blocks, or -1 as soon
    // as one fails (after reporting the error). This form compiles nothing.
    virtual int LoadText(const char* text);

    // Posts the error text to the engine as command 88.
    void ReportError(const char* text);

private:
    uint32_t features_ = 0;
};

// Makes the interpreter the engine creates; null restores this base form.
using ScriptInterpreterFactory = ScriptInterpreter* (*)();
void SetScriptInterpreterFactory(ScriptInterpreterFactory factory);
ScriptInterpreter* NewScriptInterpreter();
