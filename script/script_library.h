// The compiled scripts of an interpreter, stored by name, and the loader of
// ".script" resource texts.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "script/script_compiler.h"
#include "script/script_context.h"
#include "script/script_value.h"

class ScriptLibrary {
public:
    // Errors go to the sink (may be null); every stored template shares the
    // globals map (may be null).
    ScriptLibrary(ScriptErrorSink* sink, ScriptVariables* globals);

    // Splits the source into scripts, compiles each and stores it under its
    // name (a name stored already keeps its first script). Returns the number
    // of scripts found, or -1 at the first one that fails to compile or has
    // no valid header (its error text is reported; earlier ones stay).
    int LoadText(const ScriptValue& source);

    // The template of that name, or null.
    const ScriptContext* Find(const std::string& name) const;
    size_t GetLoadedCount() const { return templates_.size(); }
    ScriptCompiler& GetCompiler() { return compiler_; }

private:
    ScriptErrorSink* sink_;
    ScriptVariables* globals_;
    ScriptCompiler compiler_;
    std::map<std::string, ScriptContext> templates_;
};
