/*
 * Runs stored scripts without the engine. Run copies a script from the library, optionally
 * replaces its parameters, and hands it to RunContext, which steps it until it finishes, fails or
 * spends the step budget. When a step asks for a call, Call either records the parameters of 输出 or
 * runs a copy of the named stored script serially, one level deeper, then passes that script's
 * passed-out values back as the caller's parameters. The step counter is shared by every nested
 * call and reset at the start of each Run.
 */
#include "tests/script/script_test_runner.h"

// An unknown name fails at once with the runner's own message; nothing is stepped.
ScriptRun TestScriptRunner::Run(const std::string& name, const std::string& params) {
    ScriptRun run;
    const ScriptContext* stored = library_.Find(name);
    if (!stored) {
        run.code = kScriptError;
        run.error = "no script " + name;
        return run;
    }
    // Running a copy leaves the library's stored context untouched, so the same script can run
    // again from its start.
    ScriptContext context = *stored;
    if (!params.empty()) {
        context.ClearParams();
        context.SetParamsFromList(params);
    }
    steps_ = 0;
    run.code = RunContext(&context, &run, 0);
    // An error text already set by Call, the failing callee's, is kept. Otherwise the top
    // context's own error text is used.
    if (run.code == kScriptError && run.error.empty()) run.error = context.GetErrorText().GetText();
    run.last = context;
    return run;
}

// Returns finished, failed, -1 once the budget is spent, or whatever a failed call returned; any
// other step result just loops to the next step.
int TestScriptRunner::RunContext(ScriptContext* context, ScriptRun* run, int depth) {
    for (;;) {
        if (++steps_ > step_budget_) return -1;
        int result = context->Step();
        if (result == kScriptFinished) return kScriptFinished;
        if (result == kScriptError) return kScriptError;
        if (result == kScriptCallPending) {
            int called = Call(context, run, depth);
            if (called != kScriptContinue) return called;
        }
    }
}

int TestScriptRunner::Call(ScriptContext* context, ScriptRun* run, int depth) {
    const std::string name = context->GetCallName().GetText();
    if (name == "输出") {
        run->output.push_back(context->JoinParams());
        context->ClearParams();
        return kScriptContinue;
    }
    const ScriptContext* stored = library_.Find(name);
    // A missing script and nesting beyond 32 levels both fail here, which keeps runaway recursion
    // from exhausting the stack.
    if (!stored || depth >= kMaxCallDepth) {
        run->error = "cannot call " + name;
        return kScriptError;
    }
    ScriptContext callee = *stored;
    // The caller's parameters become the callee's arguments and are then cleared, so they do not
    // mix with the values the callee passes back.
    callee.ClearParams();
    callee.SetParamsFromList(context->JoinParams());
    context->ClearParams();
    callee.SetCaller(context);
    int result = RunContext(&callee, run, depth + 1);
    // A callee that failed or spent the budget ends the caller with the same code.
    if (result != kScriptFinished) {
        if (result == kScriptError) run->error = callee.GetErrorText().GetText();
        return result;
    }
    // The callee's passed-out values become the caller's parameters, which its next step assigns:
    // 两个(5) passing out 5 and 6 gives p = 5, q = 6.
    context->SetParamsFromList(callee.JoinParams());
    return kScriptContinue;
}

// For "// 期望: 3" and that marker, it skips the marker and the spaces after it, takes the text up
// to the line break and drops trailing CR and spaces, giving "3". A marker with nothing after it
// gives an empty entry.
std::vector<std::string> ExpectedLines(const std::string& source, const std::string& marker) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = source.find(marker, at)) != std::string::npos) {
        at += marker.size();
        while (at < source.size() && source[at] == ' ') ++at;
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
        at = end;
    }
    return lines;
}

std::string CompiledLine(const std::string& statement) { return "       " + statement + ";\r\n"; }
