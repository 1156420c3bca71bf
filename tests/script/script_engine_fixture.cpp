/*
 * Provides test support for running scripts inside a full engine. At program start it installs the
 * script library's interpreter factory. Each fixture briefly swaps in a factory that builds a
 * RecordingInterpreter, so the engine set up in the constructor uses it, then restores the
 * installed one. RecordingInterpreter records 输出 calls as joined parameter text, ReportingEngine
 * collects script error commands, and Frame advances a manual clock before updating requests.
 */
#include "tests/script/script_engine_fixture.h"

#include <gtest/gtest.h>

#include "engine/media/resource_manager.h"

namespace {
// The test program's start-up installs the script library's interpreter, as
// the client's does.
const ScriptInterpreterFactory g_installed = SetScriptInterpreterFactory(NewScriptRunTime);
}  // namespace

int RecordingInterpreter::CallUserFunction(ScriptContext* context) {
    // Only calls named 输出 are handled. Their params are joined and recorded, then cleared so the
    // next call starts with an empty stack.
    if (context->GetCallName().GetText() != "输出") return kScriptNotFound;
    output.push_back(context->JoinParams());
    context->ClearParams();
    return kScriptContinue;
}

int ReportingEngine::OnBuiltinCommand(EngineCommand command) {
    if (command.code != kScriptErrorCommand) return EngineSystem::OnBuiltinCommand(command);
    // Null data is recorded as "<null>" so that the report is still counted; returning 1 handles
    // the command without the base class.
    reports.push_back(command.data ? static_cast<const char*>(command.data) : "<null>");
    return 1;
}

ScriptEngineFixture::ScriptEngineFixture(Screen screen) {
    // The swap has to be in place while the engine below is set up, and the installed factory is
    // restored afterward so later engines get the library's interpreter.
    ScriptInterpreterFactory installed =
        SetScriptInterpreterFactory([]() -> ScriptInterpreter* { return new RecordingInterpreter; });
    engine.GetCoreManager()->SetClock(&clock);
    if (screen == Screen::Window) {
        host = std::make_unique<EngineTestHost>(kViewWidth, kViewHeight);
        services.tableView = host.get();
        EXPECT_TRUE(host->Attach(&engine));
        host->FirstUpdate();
        host->EnterGame();
    } else {
        engine.Init();
    }
    SetScriptInterpreterFactory(installed);
    // The cast only succeeds if the engine took its interpreter from the swapped factory.
    interpreter_ = dynamic_cast<RecordingInterpreter*>(engine.GetScriptInterpreter());
    EXPECT_NE(interpreter_, nullptr);
    // Registered by name only; the sprite code finds its pixels by id.
    pictureId_ = ResourceManager::GetInstance()->AddResource("ball.bmp", "球", kTypeImage, 0, 1);
    pictures.Add(pictureId_, kPictureFrames, kPictureHeight);
    // Reading the clock here works like the start of a frame, so waits are measured from this
    // point.
    core()->NowMs();  // as a frame would: waits count from here
}

ScriptEngineFixture::~ScriptEngineFixture() {
    if (host)
        host->Destroy();
    else
        engine.Cleanup();
    // The resource is removed and the clock detached only after the engine is torn down.
    ResourceManager::GetInstance()->RemoveResource(pictureId_);
    engine.GetCoreManager()->SetClock(nullptr);
}

const std::vector<std::string>& ScriptEngineFixture::Reports() {
    // Queued commands are pumped first so that pending error reports reach reports.
    engine.PumpCommands();
    return engine.reports;
}

void ScriptEngineFixture::Frame(uint32_t ms) {
    clock.Advance(ms);
    core()->NowMs();
    core()->UpdateRequests();
}

// Builds the expected colored error text for a failed call. For example, code 10 with script s and
// function f gives the header naming s and f followed by 失败!. Any code other than 1, 10 or 20
// gives an empty string.
std::string CallErrorText(int code, const std::string& script, const std::string& function) {
    const std::string head = "<color=255>脚本<rgb=0,0,255;>" + script +
                             "<rgb=255,255,255>调用函数<rgb=0,255,0>" + function + "<rgb=255,255,255>";
    switch (code) {
        case 1:
            return head + "参数不足!";
        case 10:
            return head + "失败!";
        case 20:
            return head + "失败,参数不合法!";
        default:
            return "";
    }
}
