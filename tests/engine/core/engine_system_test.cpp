// The engine's command pump: routing by target and code, handler results and
// the freeing of command data.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Records the command codes that reach each handler and returns results the test can set. Handling
// code 1000 posts 1001 with 4 bytes of data while the pump is still running.
class PumpScene : public EngineSystem {
public:
    int OnEvent(EngineCommand command) override {
        events.push_back(command.code);
        if (command.code == 1000) GetCoreManager()->PostCommand(1001, AllocCommandData(4));
        return eventResult;
    }
    int OnBuiltinCommand(EngineCommand command) override {
        builtins.push_back(command.code);
        return builtinResult;
    }
    std::vector<int> events;
    std::vector<int> builtins;
    int eventResult = 1;
    int builtinResult = 1;
};

struct RoutingCase {
    int code;
    bool builtin;
};

class PumpRoutingTest : public ::testing::TestWithParam<RoutingCase> {};

// A command posted with no target is routed by its code alone, either to OnBuiltinCommand or to
// OnEvent, never to both.
TEST_P(PumpRoutingTest, UntargetedCodeGoesToItsHandler) {
    PumpScene scene;
    scene.GetCoreManager()->PostCommand(GetParam().code, nullptr);
    scene.PumpCommands();
    if (GetParam().builtin) {
        EXPECT_EQ(scene.builtins, std::vector<int>{GetParam().code});
        EXPECT_TRUE(scene.events.empty());
    } else {
        EXPECT_EQ(scene.events, std::vector<int>{GetParam().code});
        EXPECT_TRUE(scene.builtins.empty());
    }
}

// By these cases, 31 and 96 go to the builtin handler, while 30, 97 and 210018 go to OnEvent.
INSTANTIATE_TEST_SUITE_P(Codes, PumpRoutingTest,
                         ::testing::Values(RoutingCase{30, false}, RoutingCase{31, true},
                                           RoutingCase{96, true}, RoutingCase{97, false},
                                           RoutingCase{210018, false}));

TEST(Pump, HandlerResultDecidesWhoFreesTheData) {
    struct Case {
        int code;
        int result;
        long leftAlive;
    } cases[] = {{97, 1, 0}, {97, 0, 1}, {40, 1, 0}, {40, 0, 1}};
    for (const Case& c : cases) {
        PumpScene scene;
        scene.eventResult = scene.builtinResult = c.result;
        long before = CommandDataLiveCount();
        void* data = AllocCommandData(32);
        scene.GetCoreManager()->PostCommand(c.code, data);
        scene.GetCoreManager()->PostCommand(c.code, nullptr);  // null is never freed
        scene.PumpCommands();
        EXPECT_EQ(CommandDataLiveCount() - before, c.leftAlive) << c.code << "/" << c.result;
        // Freeing it here keeps the live count balanced for the next case.
        if (c.leftAlive) FreeCommandData(data);  // the handler kept it
    }
}

TEST(Pump, TargetedCommandsReachTheOwnerAndFollowTheRule) {
    PumpScene scene;
    CoreManager* core = scene.GetCoreManager();
    Control* control = core->NewControl();
    auto* owner = new RecordingOwner(1);
    core->RegisterObject(owner);
    control->SetOwner(owner);
    long before = CommandDataLiveCount();
    // Both commands carry data. The first reaches the control's owner instead of the scene. The
    // second names no existing control.
    core->SendCommand(control->GetId(), 97, AllocCommandData(8), 2);  // queued, targeted
    core->SendCommand(12345, 98, AllocCommandData(8), 2);             // queued, no such control
    scene.PumpCommands();
    EXPECT_EQ(owner->codes, std::vector<int>{97});
    EXPECT_TRUE(scene.events.empty());
    EXPECT_EQ(CommandDataLiveCount(), before);  // freed by the owner's 1 and by the drop
}

TEST(Pump, CommandsQueuedWhilePumpingAreHandledInTheSamePump) {
    PumpScene scene;
    long before = CommandDataLiveCount();
    scene.GetCoreManager()->PostCommand(1000, nullptr);
    scene.PumpCommands();
    // 1001 was queued during the pump yet handled in the same call, which ends with the queue
    // empty and its data freed.
    EXPECT_EQ(scene.events, (std::vector<int>{1000, 1001}));
    EXPECT_EQ(scene.GetCoreManager()->GetQueuedCommandCount(), 0);
    EXPECT_EQ(CommandDataLiveCount(), before);
}

TEST(Pump, EmptyQueueEndsThePump) {
    PumpScene scene;
    scene.PumpCommands();
    EXPECT_TRUE(scene.events.empty());
    EXPECT_TRUE(scene.builtins.empty());
}

TEST(Pump, DefaultBuiltinLogsTheWarningWithTheCodeWhileTheLogIsOn) {
    LogCapture log;
    EngineSystem engine;
    engine.GetCoreManager()->PostCommand(33, nullptr);
    engine.PumpCommands();
    // Code 33 is pumped while logging is off and leaves no line. Code 34 is pumped after the
    // switch is on and is logged once.
    engine.SetLogSwitch(1);
    engine.GetCoreManager()->PostCommand(34, nullptr);
    engine.PumpCommands();
    EXPECT_EQ(log.Count("警告：一个未响应的系统回调命令:33"), 0);
    EXPECT_EQ(log.Count("警告：一个未响应的系统回调命令:34"), 1);
}

TEST(Pump, NothingIsPumpedAfterCleanup) {
    PumpScene scene;
    scene.Init();
    scene.Cleanup();
    long before = CommandDataLiveCount();
    // After Cleanup the pump hands out nothing, so this command and its 4 bytes stay queued.
    scene.GetCoreManager()->PostCommand(97, AllocCommandData(4));
    scene.PumpCommands();
    EXPECT_TRUE(scene.events.empty());
    EXPECT_EQ(CommandDataLiveCount() - before, 1);  // still queued; the core frees it at the end
}

TEST(EngineLog, TextIsWrittenAsItStands) {
    LogCapture log;
    EngineSystem engine;
    engine.SetLogSwitch(1);
    // The text contains %s and %n. Counting it back unchanged shows it is written as-is, not used
    // as a format string.
    engine.Log("100% %s %n done");
    EXPECT_EQ(log.Count("100% %s %n done"), 1);
    engine.SetLogSwitch(0);
    // With the switch off, Log writes nothing.
    engine.Log("quiet");
    EXPECT_EQ(log.Count("quiet"), 0);
}

TEST(EngineInit, RegistersOneInterpreterWithAllBuiltinGroups) {
    EngineSystem engine;
    engine.Init();
    CoreManager* core = engine.GetCoreManager();
    // Init registers exactly two core objects.
    EXPECT_EQ(core->GetObjectCount(), 2);  // mouse controller and interpreter
    ScriptInterpreter* interpreter = engine.GetScriptInterpreter();
    ASSERT_NE(interpreter, nullptr);
    EXPECT_EQ(interpreter->GetFeatures(), 7u);
    EXPECT_EQ(interpreter->GetRunningCount(), 0);
    EXPECT_EQ(interpreter->GetLoadedCount(), 0);
    // The interpreter's own control must exist and name the interpreter as its owner.
    Control* own = core->GetControl(interpreter->GetControlId());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetOwner(), static_cast<CoreObject*>(interpreter));
    ASSERT_NE(engine.GetMouseController(), nullptr);
    EXPECT_EQ(core->GetMouseControlId(), engine.GetMouseController()->GetControlId());
    EXPECT_EQ(engine.GetAnimInterval(), 30u);
    EXPECT_EQ(core->GetAnimInterval(), 30u);
    engine.Cleanup();
    // Cleanup clears both pointers, so callers see nullptr rather than freed objects.
    EXPECT_EQ(engine.GetScriptInterpreter(), nullptr);
    EXPECT_EQ(engine.GetMouseController(), nullptr);
}

TEST(EngineInit, InterpreterErrorReachesTheEngineAsCommand88) {
    EngineSystem engine;
    engine.Init();
    long before = CommandDataLiveCount();
    engine.GetScriptInterpreter()->ReportError("第3行: 语法错误");
    // ReportError posts an untargeted command 88 carrying a copy of the text. Popping it directly
    // hands the data to the test, which frees it.
    EngineCommand command = engine.GetCoreManager()->PopCommand();
    EXPECT_EQ(command.code, 88);
    EXPECT_EQ(command.target, 0);
    ASSERT_NE(command.data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(command.data), "第3行: 语法错误");
    FreeCommandData(command.data);
    EXPECT_EQ(CommandDataLiveCount(), before);
    engine.Cleanup();
}

}  // namespace

namespace {

TEST(EngineScreen, ZeroLogicalSizeIsWarnedAndHarmless) {
    LogCapture log;
    EngineSystem engine;
    engine.Init();
    engine.SetLogSwitch(1);
    // A fixed logical size of 0 x 0 makes InitScreen warn once. It still marks the screen ready
    // but allocates no back buffer.
    engine.SetFixedLogicalSize(0, 0);
    HDC screen = GetDC(nullptr);
    engine.InitScreen(screen, 64, 48);
    EXPECT_EQ(log.Count("警告，0值初始化逻辑屏幕!"), 1);
    EXPECT_TRUE(engine.IsReady());
    EXPECT_EQ(engine.GetBackBuffer().pixels.pixels, nullptr);
    // Draw and Present still run on the empty screen. Present returns 0.
    engine.Draw();
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_EQ(engine.Present(memory), 0);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    engine.Cleanup();
    // Cleanup writes its closing line to the log once.
    EXPECT_EQ(log.Count("Lumbra系统清理完毕...!"), 1);
}

}  // namespace
