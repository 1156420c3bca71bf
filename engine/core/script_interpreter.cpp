/*
 * Holds the factory that makes the engine's interpreter, and the base interpreter's defaults: it
 * compiles nothing, and error texts are posted to its core as commands.
 */
#include "engine/core/script_interpreter.h"

#include "engine/core/core_manager.h"
#include "engine/media/resource_manager.h"

namespace {
ScriptInterpreterFactory g_factory = nullptr;
}

ScriptInterpreter::~ScriptInterpreter() {
    ResourceManager* resources = ResourceManager::GetInstance();
    // The registration is cleared only while it still points here, so another interpreter's
    // registration stays.
    if (resources->GetScriptInterpreter() == this) resources->SetScriptInterpreter(nullptr);
}

int ScriptInterpreter::LoadText(const char* text) {
    (void)text;
    return 0;
}

void ScriptInterpreter::ReportError(const char* text) {
    if (!core_) return;
    char* copy = CopyCommandText(text);
    // The copy is freed here only when posting fails.
    if (!core_->PostCommand(kScriptErrorCommand, copy)) FreeCommandData(copy);
}

ScriptInterpreterFactory SetScriptInterpreterFactory(ScriptInterpreterFactory factory) {
    ScriptInterpreterFactory previous = g_factory;
    g_factory = factory;
    return previous;
}

ScriptInterpreter* NewScriptInterpreter() { return g_factory ? g_factory() : new ScriptInterpreter; }
