// A stand-in for the interpreter's run loop: steps a stored script, performs
// its calls (the function 输出 records its parameters; stored scripts are
// called serially) and records what was reported.
#pragma once

#include <string>
#include <vector>

#include "script/script_context.h"
#include "script/script_library.h"

struct ScriptRun {
    int code = 0;                     // 10000 finished, 13000 failed, -1 budget spent
    std::vector<std::string> output;  // one entry per call of 输出 (its parameters joined)
    std::string error;                // the failed context's error text
    ScriptContext last;               // the started context as it ended
};

class TestScriptRunner : public ScriptErrorSink {
public:
    static constexpr int kStepBudget = 200000;
    static constexpr int kMaxCallDepth = 32;

    explicit TestScriptRunner(int step_budget = kStepBudget)
        : library_(this, &globals_), step_budget_(step_budget) {}

    void ReportError(const ScriptValue& text) override { reported_.push_back(text.GetText()); }

    int Load(const std::string& source) { return library_.LoadText(ScriptValue(source)); }
    // Runs a stored script with the parameter list (as the run time's
    // RunScript does).
    ScriptRun Run(const std::string& name, const std::string& params = std::string());

    ScriptLibrary& Library() { return library_; }
    ScriptVariables& Globals() { return globals_; }
    const std::vector<std::string>& Reported() const { return reported_; }

private:
    int RunContext(ScriptContext* context, ScriptRun* run, int depth);
    int Call(ScriptContext* context, ScriptRun* run, int depth);

    ScriptVariables globals_;
    ScriptLibrary library_;
    std::vector<std::string> reported_;
    int step_budget_;
    int steps_ = 0;
};

// Texts of the comment lines of a script source that begin with the marker
// (for "// 期望: 3" and the marker "// 期望:" the text "3"), in order.
std::vector<std::string> ExpectedLines(const std::string& source, const std::string& marker);

// One compiled line: seven spaces, the statement, ';' and CR LF.
std::string CompiledLine(const std::string& statement);
