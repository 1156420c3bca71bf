// The engine library linked alone (with base/ and the platform stand-ins, no
// script, network, game or shell library): it starts, makes its plain
// interpreter, and cleans up. Built and run by ctest as "engine_alone".
#include <cstdio>

#include "engine/engine.h"

int main() {
    EngineSystem engine;
    engine.Init();
    ScriptInterpreter* interpreter = engine.GetScriptInterpreter();
    const bool ok = interpreter != nullptr && interpreter->LoadText("脚本开始 记(); 脚本结束;") == 0;
    engine.Cleanup();
    std::printf("engine alone: %s\n", ok ? "ok" : "no plain interpreter");
    return ok ? 0 : 1;
}
