/*
 * Runs script contexts one Step at a time. When a step asks for a call, CallFunction tries
 * built-ins, then the user hook, then stored scripts; a serial call runs the callee in a nested
 * Run with the caller linked, while a parallel call sends command 132 carrying only the callee's
 * serial. OnCommand finds a context by that serial and runs it, and Finish returns the callee's
 * parameters to its caller, dispatches any completion command, drops the context and resumes a
 * caller waiting on it. Depth and step count are shared by every nested Run within one entry.
 */
#include "script/script_run_time.h"

#include <cstring>
#include <utility>

#include "engine/core/core_manager.h"
#include "engine/core/engine_command.h"
#include "script/script_builtin_words.h"
#include "script/script_lexer.h"

namespace {

// Counts the nesting of Run on the C stack.
class DepthGuard {
public:
    // Every return out of Run, early error returns included, lowers depth_ again through the
    // destructor.
    explicit DepthGuard(int* depth) : depth_(depth) { ++*depth_; }
    ~DepthGuard() { --*depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int* depth_;
};

}  // namespace

ScriptInterpreter* NewScriptRunTime() { return new ScriptRunTime; }

// library_ reports to this object as its sink; globals_ is declared before library_ and so is
// constructed first.
ScriptRunTime::ScriptRunTime() : library_(this, &globals_) {}

// Running contexts first (they point at the globals), then the templates.
ScriptRunTime::~ScriptRunTime() { running_.clear(); }

// A null text loads as an empty text.
int ScriptRunTime::LoadText(const char* text) { return library_.LoadText(ScriptValue(text ? text : "")); }

void ScriptRunTime::ReportError(const ScriptValue& text) { ReportError(text.c_str()); }

// The message takes the script's name first and the called function's name second; an unknown code
// reports an empty message yet still returns the error code.
int ScriptRunTime::ReportCallError(const ScriptContext* context, int code) {
    const std::string name = context->GetName().GetText();
    const std::string function = context->GetCallName().GetText();
    const char* format = nullptr;
    switch (code) {
        case kCallTooFewArguments:
            format = kMsgCallTooFewArguments;
            break;
        case kCallFailed:
            format = kMsgCallFailed;
            break;
        case kCallBadArgument:
            format = kMsgCallBadArgument;
            break;
        case kCallSerialBroken:
            format = kMsgSerialCallBroken;
            break;
        default:
            break;
    }
    ReportError(format ? FormatScriptMessage(format, name, function).c_str() : "");
    return kScriptError;
}

ScriptContext* ScriptRunTime::FindRunning(uint32_t serial) const {
    // NextSerial pre-increments, so serials start at 1 and 0 matches nothing.
    if (serial == 0) return nullptr;
    for (const auto& context : running_)
        if (context->GetSerial() == serial) return context.get();
    return nullptr;
}

void* ScriptRunTime::NewResumeBlock(const ScriptContext* context) {
    const uint32_t serial = context->GetSerial();
    // Only the serial travels, so a command arriving after its context has finished finds nothing
    // in FindRunning and does nothing.
    return CopyCommandData(&serial, sizeof serial);
}

int ScriptRunTime::OnCommand(EngineCommand* command) {
    if (!command || (command->code != kScriptResumeCommand && command->code != kScriptParallelCommand))
        return 1;
    // The engine frees the block once this returns non-zero.
    if (!command->data) return 1;
    uint32_t serial = 0;
    // memcpy reads the serial without assuming the block's alignment.
    std::memcpy(&serial, command->data, sizeof serial);
    ScriptContext* context = FindRunning(serial);
    // A context awaiting a callee is resumed by that callee's Finish, not by a command; every path
    // returns 1.
    if (!context || context->GetAwaitedSerial() != 0) return 1;
    const int state = context->GetState();
    // A waiting context resumes after its call; a parallel one starts fresh.
    const bool runnable = command->code == kScriptResumeCommand
                              ? (state == kScriptCallPending || state == kScriptSuspended)
                              : state == 0;
    if (runnable) Run(context);
    return 1;
}

ScriptContext* ScriptRunTime::StartContext(const ScriptContext& stored) {
    // The template is copied, so the stored one stays unchanged; std::list keeps the returned
    // pointer valid until Finish removes it.
    auto context = std::make_unique<ScriptContext>(stored);
    context->SetGlobals(&globals_);
    context->SetCaller(nullptr);
    context->SetSerial(NextSerial());
    context->SetAwaitedSerial(0);
    running_.push_back(std::move(context));
    return running_.back().get();
}

int ScriptRunTime::RunScript(const std::string& name, const std::string& params) {
    const ScriptContext* stored = library_.Find(name);
    if (!stored) {
        ReportError(FormatScriptMessage(kMsgNoSuchScript, name).c_str());
        return kScriptError;
    }
    ScriptContext* context = StartContext(*stored);
    // An empty parameter text leaves the template's own parameters in place.
    if (!params.empty()) {
        context->ClearParams();
        context->SetParamsFromList(params);
    }
    return Run(context);
}

int ScriptRunTime::FailRun(ScriptContext* context, const char* format) {
    context->SetState(kScriptError);
    ReportError(FormatScriptMessage(format, context->GetName().GetText()).c_str());
    FailWaitingCallers(context);
    return kScriptError;
}

int ScriptRunTime::Run(ScriptContext* context) {
    // Steps reset only at the outermost entry, so nested calls share one budget; with the default,
    // step 1000001 fails.
    if (depth_ == 0) steps_ = 0;
    // Checked before the guard, so a refused run leaves depth_ unchanged.
    if (depth_ >= kMaxCallDepth) return FailRun(context, kMsgCallsTooDeep);
    DepthGuard guard(&depth_);
    for (;;) {
        if (++steps_ > stepBudget_) return FailRun(context, kMsgStepsSpent);
        const int result = context->Step();
        if (result == kScriptFinished) break;
        if (result == kScriptCallPending) {
            const int called = CallFunction(context);
            // A suspended or stopped run returns without Finish, so the context stays in running_
            // for a later command.
            if (called == kScriptSuspended || called == kScriptStopped) return called;
            if (called != kScriptError) continue;
        } else if (result != kScriptError) {
            continue;
        }
        context->SetState(kScriptError);
        ReportError(context->GetErrorText());
        FailWaitingCallers(context);
        return kScriptError;
    }
    Finish(context);
    return kScriptFinished;
}

void ScriptRunTime::Finish(ScriptContext* context) {
    // Read before the context goes.
    ScriptContext* caller = context->GetCaller();
    const uint32_t serial = context->GetSerial();
    // The callee's parameters become the caller's, which is how values come back from a call.
    if (caller) caller->SetParamsFromList(context->JoinParams());
    const ScriptCompletionCommand& completion = context->GetCompletion();
    if (completion.present && core_) {
        EngineCommand command{completion.code, completion.data, completion.target};
        core_->DispatchCommand(&command, 1);
    }
    // After removal context points at a destroyed object, which is why caller and serial were read
    // first.
    running_.remove_if([context](const std::unique_ptr<ScriptContext>& c) { return c.get() == context; });
    // A caller in a nested serial call has awaited serial 0 and carries on in its own Run loop;
    // only a caller suspended on this serial is resumed here.
    if (caller && caller->GetAwaitedSerial() != 0 && caller->GetAwaitedSerial() == serial) {
        caller->SetAwaitedSerial(0);
        Run(caller);
    }
}

// Walks up while each caller awaits the context below it, reporting once with the failed context's
// names; a caller not waiting sees the error as the result of its nested Run instead.
void ScriptRunTime::FailWaitingCallers(ScriptContext* failed) {
    bool reported = false;
    for (ScriptContext *callee = failed, *caller = failed->GetCaller();
         caller && caller->GetAwaitedSerial() != 0 && caller->GetAwaitedSerial() == callee->GetSerial();
         callee = caller, caller = caller->GetCaller()) {
        if (!reported) ReportCallError(failed, kCallSerialBroken);
        reported = true;
        caller->SetAwaitedSerial(0);
        caller->SetState(kScriptError);
    }
}

int ScriptRunTime::CallFunction(ScriptContext* context) {
    int result = CallBuiltin(context);
    if (result != kScriptNotFound) return result;
    result = CallUserFunction(context);
    if (result != kScriptNotFound) return result;

    const std::string function = context->GetCallName().GetText();
    const ScriptContext* stored = library_.Find(function);
    if (!stored) {
        ReportError(
            FormatScriptMessage(kMsgUnsupportedFunction, context->GetName().GetText(), function).c_str());
        return kScriptError;
    }
    ScriptContext* callee = StartContext(*stored);
    // The caller's parameters become the callee's arguments, and the caller's list is emptied for
    // results to come back into.
    callee->ClearParams();
    callee->SetParamsFromList(context->JoinParams());
    context->ClearParams();

    // A parallel call uses one of the caller's parallel slots and leaves the callee without a
    // caller, so its finish resumes nobody; it starts when command 132 reaches OnCommand with
    // state 0.
    if (context->GetParallelCount() > 0) {
        context->SetParallelCount(context->GetParallelCount() - 1);
        if (core_) core_->SendCommand(GetControlId(), kScriptParallelCommand, NewResumeBlock(callee), 1);
        return kScriptContinue;
    }
    callee->SetCaller(context);
    const uint32_t serial = callee->GetSerial();
    // If the callee suspends, the caller records its serial and suspends too, so that the callee's
    // Finish resumes it later.
    const int done = Run(callee);
    if (done == kScriptError) return kScriptError;
    if (done == kScriptSuspended) {
        context->SetAwaitedSerial(serial);
        context->SetState(kScriptSuspended);
        return kScriptSuspended;
    }
    return kScriptContinue;
}

int ScriptRunTime::CallUserFunction(ScriptContext* context) {
    (void)context;
    // Not found lets CallFunction fall through to stored scripts.
    return kScriptNotFound;
}

int ScriptRunTime::CallBuiltin(ScriptContext* context) {
    // Core built-ins are always tried, the other groups only with their feature bit, in this
    // order; the first group that knows the name decides.
    int result = CallCoreBuiltin(context);
    const uint32_t features = GetFeatures();
    if (result == kScriptNotFound && (features & SCRIPT_CREATE_BUILTINS)) result = CallCreateBuiltin(context);
    if (result == kScriptNotFound && (features & SCRIPT_ENTITY_BUILTINS)) result = CallEntityBuiltin(context);
    if (result == kScriptNotFound && (features & SCRIPT_RESOURCE_BUILTINS))
        result = CallResourceBuiltin(context);
    return result;
}
