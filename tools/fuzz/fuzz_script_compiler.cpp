// Script source through the compiler as the library loads it: comments
// stripped, each script cut out and compiled, the result's header parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/script_compiler.h"
#include "script/script_context.h"

namespace {

class NullSink : public ScriptErrorSink {
public:
    void ReportError(const ScriptValue&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptValue source(std::string(reinterpret_cast<const char*>(data), size));
    ScriptCompiler::StripComments(&source);
    NullSink sink;
    ScriptCompiler compiler(&sink);
    size_t position = 0;
    for (int scripts = 0; scripts < 64; ++scripts) {
        size_t before = position;
        ScriptValue script = ScriptCompiler::ExtractScript(source, &position);
        if (script.GetType() == kScriptTypeNone || position <= before) break;
        ScriptValue compiled = compiler.Compile(script);
        if (compiled.IsEmpty()) continue;
        ScriptContext context;
        context.Init(compiled);
    }
    // The same bytes as one statement and as one expression.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    compiler.CompileStatement(text);
    compiler.CompileExpression(text);
    return 0;
}
