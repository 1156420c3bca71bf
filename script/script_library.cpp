/*
 * Turns a resource text into named script templates, compiling each script found and keeping it in
 * a map under the name from its context.
 */
#include "script/script_library.h"

#include <utility>

ScriptLibrary::ScriptLibrary(ScriptErrorSink* sink, ScriptVariables* globals)
    : sink_(sink), globals_(globals), compiler_(sink) {}

int ScriptLibrary::LoadText(const ScriptValue& source) {
    // The resource text ends at its first NUL byte.
    ScriptValue text = source;
    size_t nul = text.GetText().find('\0');
    if (nul != std::string::npos)
        text = ScriptValue(text.GetText().substr(0, nul), text.GetType(), text.GetFlag());

    int count = 0;
    size_t position = 0;
    for (;;) {
        // ExtractScript advances position; an untyped result means no script is left.
        ScriptValue script = ScriptCompiler::ExtractScript(text, &position);
        if (script.GetType() == kScriptTypeNone) break;
        ++count;
        ScriptCompiler::StripComments(&script);
        ScriptValue compiled = compiler_.Compile(script);
        ScriptContext context;
        context.SetGlobals(globals_);
        // A failure stops the load and returns -1 instead of the count, keeping templates stored
        // before it.
        if (!context.Init(compiled)) {
            if (sink_) sink_->ReportError(context.GetErrorText());
            return -1;
        }
        std::string name = context.GetName().GetText();
        if (!templates_.count(name)) templates_.emplace(std::move(name), std::move(context));
    }
    return count;
}

const ScriptContext* ScriptLibrary::Find(const std::string& name) const {
    auto found = templates_.find(name);
    return found == templates_.end() ? nullptr : &found->second;
}
