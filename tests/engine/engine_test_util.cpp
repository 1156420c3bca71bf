#include "tests/engine/engine_test_util.h"

#include "script/script_run_time.h"

namespace {
// The test program's start-up installs the script library's interpreter, as
// the client's does; the engine library itself links without it.
const ScriptInterpreterFactory g_installed = SetScriptInterpreterFactory(NewScriptRunTime);

void CaptureLine(const char* text) { LogCapture::Lines().push_back(text); }
}  // namespace

LogCapture::LogCapture() {
    Lines().clear();
    SetEngineLogSink(CaptureLine);
}

LogCapture::~LogCapture() { SetEngineLogSink(nullptr); }

std::vector<std::string>& LogCapture::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Lines())
        if (line == text) ++n;
    return n;
}
