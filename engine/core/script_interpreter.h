// The script interpreter as the engine sees it: an engine object the engine
// creates at start-up, registers and gives its own control. The interpreter
// proper derives from this class in the script library; the program installs
// that library's factory at start-up (SetScriptInterpreterFactory), so the
// engine neither includes nor links anything of it.
#pragma once

#include <cstdint>

#include "engine/core/builtin_commands.h"
#include "engine/core/core_object.h"

class EngineSystem;

// Untargeted engine command that carries a script error text (heap copy):
// the engine shows it as a floating text.
constexpr int kScriptErrorCommand = BUILTIN_FLOAT_TEXT;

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

    // The engine system that made the interpreter (null outside an engine):
    // the built-in functions reach the engine through it.
    void SetEngine(EngineSystem* engine) { engine_ = engine; }
    EngineSystem* GetEngine() const { return engine_; }

private:
    uint32_t features_ = 0;
    EngineSystem* engine_ = nullptr;
};

// Makes the interpreter the engine creates. Installed once at start-up by the
// program; null leaves the engine the plain interpreter above. Returns the
// factory it replaces, so that a test can put it back.
using ScriptInterpreterFactory = ScriptInterpreter* (*)();
ScriptInterpreterFactory SetScriptInterpreterFactory(ScriptInterpreterFactory factory);
// The installed factory's interpreter, else a plain one that compiles nothing.
ScriptInterpreter* NewScriptInterpreter();
