#include "tests/engine/engine_test_util.h"

namespace {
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
