// ScriptRunTime: the engine's script interpreter. It owns the compiled
// scripts and the running contexts, runs them statement by statement,
// performs their calls (built-in functions, a hook, other scripts, serially
// or in parallel) and suspends and resumes them through engine commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "engine/core/script_interpreter.h"
#include "script/script_compiler.h"
#include "script/script_context.h"
#include "script/script_library.h"
#include "script/script_value.h"

class Entity;

// Engine commands of the interpreter. Their data is a command block holding
// the serial of the context to run (never the context itself, so that a
// command that outlives its context or the interpreter is harmless).
constexpr int kScriptResumeCommand = 131;    // the wait of 等待 has passed
constexpr int kScriptParallelCommand = 132;  // a parallel call starts

// Codes of ReportCallError.
constexpr int kCallTooFewArguments = 1;
constexpr int kCallFailed = 10;
constexpr int kCallBadArgument = 20;
constexpr int kCallSerialBroken = 30;

// Defaults of built-in functions.
constexpr int kScriptDefaultLayer = 4;
constexpr int kScriptOffView = -100000;
constexpr uint32_t kScriptColourKey = 0xFF00FF;

class ScriptRunTime : public ScriptInterpreter, private ScriptErrorSink {
public:
    // Serial calls (and 触发脚本) nest on the C stack: at most this deep, so
    // that a script calling itself ends with "调用层数过多" before the stack does.
    static constexpr int kMaxCallDepth = 64;
    // Statements one engine entry (RunScript from outside, a command) may run
    // ("运行步数超出限制" beyond): a script that loops forever cannot hang the
    // frame loop.
    static constexpr uint32_t kDefaultStepBudget = 1000000;

    ScriptRunTime();
    ~ScriptRunTime() override;

    // Commands 131 and 132 run the context their block names.
    int OnCommand(EngineCommand* command) override;

    // --- the interpreter's virtual operations ---
    virtual int Run(ScriptContext* context);
    virtual int CallFunction(ScriptContext* context);
    // Hook for derived interpreters; 15000 here.
    virtual int CallUserFunction(ScriptContext* context);
    using ScriptInterpreter::ReportError;
    void ReportError(const ScriptValue& text) override;
    // Reports the message of the code and returns 13000.
    virtual int ReportCallError(const ScriptContext* context, int code);

    // Starts a stored script on its own with a parameter list.
    int RunScript(const std::string& name, const std::string& params);
    int CallBuiltin(ScriptContext* context);
    int CallCoreBuiltin(ScriptContext* context);
    int CallCreateBuiltin(ScriptContext* context);
    int CallEntityBuiltin(ScriptContext* context);
    int CallResourceBuiltin(ScriptContext* context);

    int LoadText(const char* text) override;
    int GetLoadedCount() override { return static_cast<int>(library_.GetLoadedCount()); }
    int GetRunningCount() override { return static_cast<int>(running_.size()); }
    uint32_t NextSerial() { return ++serial_; }

    ScriptVariables& GetGlobals() { return globals_; }
    // The running context with that serial, or null.
    ScriptContext* FindRunning(uint32_t serial) const;
    void SetStepBudget(uint32_t steps) { stepBudget_ = steps; }

private:
    // A new running context copied from a template.
    ScriptContext* StartContext(const ScriptContext& stored);
    void Finish(ScriptContext* context);
    // Ends the callers that wait, up the chain, on a context that failed.
    void FailWaitingCallers(ScriptContext* failed);
    int FailRun(ScriptContext* context, const char* format);
    // A command block holding the context's serial.
    static void* NewResumeBlock(const ScriptContext* context);

    // Built-in functions of more than a few lines.
    int BuiltinWait(ScriptContext* context);
    int BuiltinCreatePlane(ScriptContext* context);
    int BuiltinCreatePicture(ScriptContext* context);
    int BuiltinOperateEntity(ScriptContext* context);
    int BuiltinReadEntity(ScriptContext* context);
    int BuiltinLinkEntity(ScriptContext* context);
    int BuiltinUnlinkEntity(ScriptContext* context);
    int BuiltinDrawPicture(ScriptContext* context);
    int BuiltinOperatePicture(ScriptContext* context);
    int BuiltinOperatePlane(ScriptContext* context);
    // The entity an argument names, or null.
    Entity* ArgumentEntity(const ScriptContext* context, size_t index) const;

    uint32_t serial_ = 0;
    ScriptVariables globals_;
    ScriptLibrary library_;
    std::list<std::unique_ptr<ScriptContext>> running_;
    int depth_ = 0;
    uint32_t steps_ = 0;
    uint32_t stepBudget_ = kDefaultStepBudget;
};

// The full interpreter, for SetScriptInterpreterFactory at the program's start-up.
ScriptInterpreter* NewScriptRunTime();
