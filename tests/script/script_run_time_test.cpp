// The interpreter's run time inside a real engine: calls between scripts,
// suspension by 等待 and resumption by the engine, parallel calls, failures
// and their messages, and the limits of a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core_manager.h"
#include "engine/core/engine_command.h"
#include "engine/core/engine_log.h"
#include "tests/script/script_engine_fixture.h"
#include "tests/script/script_test_runner.h"

namespace {

// Each golden script states what 输出 must print ("期望:") and the texts the
// interpreter must report, in order ("期望报告:"), beside its statements.
struct Golden {
    // code is the value RunScript must return for the entry: finished, or failed for the rows
    // whose run ends in an error.
    const char* entry;
    int code;
    const char* source;
};

// "期望报告:" lines are matched in order as prefixes of the engine's reports. An empty marker, as in
// 不支持 and 参数不足, only demands that one more report exists. In 颜色, 红黄绿(256, 1, -1) keeps each
// component's low byte, 0, 1 and 255, giving 255 × 65536 + 1 × 256 = 16711936.
const Golden kGolden[] = {
    {"串行", kScriptFinished, R"(
脚本开始 两个(a, b);
  输出(a, b);                                // 期望: 1,2
  传出 b, a, "x";
脚本结束;
脚本开始 串行();
  p, q, r = 两个("1,2");                     // a text with ',' arrives as two
  输出(p, q, r);                             // 期望: 2,1,x
脚本结束;
)"},
    {"颜色", kScriptFinished, R"(
脚本开始 颜色();
  c = RGB(255, 0, 0);
  输出(c);                                   // 期望: 255
  输出(颜色(0, 0, 255));                     // 期望: 16711680
  输出(红黄绿(256, 1, -1));                  // 期望: 16711936
脚本结束;
)"},
    {"触发", kScriptFinished, R"(
脚本开始 n(a, b);
  输出("n", a, b);                           // 期望: n,1,2
脚本结束;
脚本开始 触发();
  触发脚本("n", 1, 2);
  RUNSCRIPT("无此脚本");                     // 期望报告: <break;break;>   脚本运行错误,无此脚本不存在!<break;break>
  输出("after");                             // 期望: after
脚本结束;
)"},
    {"不支持", kScriptError, R"(
脚本开始 不支持();
  输出("before");                            // 期望: before
  不存在(1);                                 // 期望报告: <color=255>脚本<rgb=0,0,255;>不支持<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>不存在
  输出("never");                             // 期望报告:
脚本结束;
)"},
    {"参数不足", kScriptError, R"(
脚本开始 参数不足();
  c = RGB(1, 2);                             // 期望报告: <color=255>脚本<rgb=0,0,255;>参数不足<rgb=255,255,255>调用函数<rgb=0,255,0>RGB<rgb=255,255,255>参数不足!
脚本结束;                                    // 期望报告:
)"},
    {"被调失败", kScriptError, R"(
脚本开始 除法(a);
  b = 0;
  c = a / b;                                 // 期望报告: 运算除数不能为0,
脚本结束;
脚本开始 被调失败();
  除法(1);                                   // 期望报告:
  输出("never");
脚本结束;
)"},
};

// Each row gets its own fixture, so the engine, its reports and the interpreter's running list
// start empty.
TEST(ScriptRunTime, GoldenScripts) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.entry);
        const std::string source = g.source;
        ScriptEngineFixture f;
        ASSERT_GT(f.interpreter()->LoadText(source.c_str()), 0);
        // An empty parameter string leaves the entry's stored parameters as they are.
        EXPECT_EQ(f.interpreter()->RunScript(g.entry, ""), g.code);
        EXPECT_EQ(f.interpreter()->output, ExpectedLines(source, "// 期望:"));
        const std::vector<std::string> expected = ExpectedLines(source, "// 期望报告:");
        const std::vector<std::string>& reports = f.Reports();
        // Sizes must match exactly before any prefix is checked, so extra or missing reports fail
        // even when every prefix would match.
        ASSERT_EQ(reports.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(reports[i].rfind(expected[i], 0), 0u) << reports[i];
        // A finished run must leave nothing in the running list; error rows may leave failed
        // contexts behind.
        if (g.code == kScriptFinished) {
            EXPECT_EQ(f.interpreter()->GetRunningCount(), 0);
        }
    }
}

// 主 calls 慢 serially, and 慢 waits 100 ms before returning 7, so the whole chain has to suspend and
// be resumed by the engine.
const char kWaitChain[] = R"(
脚本开始 慢();
  输出("慢 before");
  等待(100);
  输出("慢 after");
  传出 7;
脚本结束;
脚本开始 主();
  x = 慢();
  输出("主", x);
脚本结束;
)";

// Both contexts stay running while suspended. The first frame brings the clock to 60 ms after the
// call, short of the 100 ms wait, so nothing new is printed. The second reaches 120 ms: 慢 resumes,
// passes 7 back, and 主 continues in the same pass.
TEST(ScriptRunTime, WaitSuspendsTheChainUntilTheEngineResumesIt) {
    ScriptEngineFixture f;
    ASSERT_EQ(f.interpreter()->LoadText(kWaitChain), 2);
    EXPECT_EQ(f.interpreter()->RunScript("主", ""), kScriptSuspended);
    EXPECT_EQ(f.interpreter()->output, std::vector<std::string>{"慢 before"});
    EXPECT_EQ(f.interpreter()->GetRunningCount(), 2);
    f.Frame(60);
    EXPECT_EQ(f.interpreter()->output.size(), 1u);
    f.Frame(60);  // 120 ms after the call
    EXPECT_EQ(f.interpreter()->output, (std::vector<std::string>{"慢 before", "慢 after", "主,7"}));
    EXPECT_EQ(f.interpreter()->GetRunningCount(), 0);
    EXPECT_TRUE(f.Reports().empty());
}

// 并行 turns the next call into a queued start that returns at once, so "主" prints before "子,5". The
// queued child keeps one running entry until PumpCommands starts it; its "result" goes nowhere,
// while the serial call's result is printed.
TEST(ScriptRunTime, ParallelCallStartsAtTheNextFrameAndDropsItsResults) {
    ScriptEngineFixture f;
    ASSERT_EQ(f.interpreter()->LoadText(R"(
脚本开始 子(v);
  输出("子", v);
  传出 "result";
脚本结束;
脚本开始 主();
  并行;
  子(5);
  输出("主");
  y = 子(6);
  输出(y);
脚本结束;
)"),
              2);
    EXPECT_EQ(f.interpreter()->RunScript("主", ""), kScriptFinished);
    // The parallel call returned at once; the second call was serial.
    EXPECT_EQ(f.interpreter()->output, (std::vector<std::string>{"主", "子,6", "result"}));
    EXPECT_EQ(f.interpreter()->GetRunningCount(), 1);
    f.engine.PumpCommands();
    EXPECT_EQ(f.interpreter()->output, (std::vector<std::string>{"主", "子,6", "result", "子,5"}));
    EXPECT_EQ(f.interpreter()->GetRunningCount(), 0);
}

// The callee fails only after its resume. Two reports are expected: the callee's division error,
// then the caller's interrupted-call message.
TEST(ScriptRunTime, ACalleeThatFailsAfterResumingEndsItsWaitingCaller) {
    ScriptEngineFixture f;
    ASSERT_EQ(f.interpreter()->LoadText(R"(
脚本开始 坏();
  等待(10);
  b = 0;
  c = 1 / b;
脚本结束;
脚本开始 主();
  坏();
  输出("never");
脚本结束;
)"),
              2);
    EXPECT_EQ(f.interpreter()->RunScript("主", ""), kScriptSuspended);
    f.Frame(50);
    const std::vector<std::string>& reports = f.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind("运算除数不能为0,", 0), 0u);
    EXPECT_EQ(reports[1], "<color=255>调用脚本<rgb=0,0,255;>坏<rgb=255,255,255>失败,串行调用被打断!");
    EXPECT_TRUE(f.interpreter()->output.empty());
    // Both stay in the list, failed; a stray resume of the caller runs nothing.
    EXPECT_EQ(f.interpreter()->GetRunningCount(), 2);
    // Serial 1 is the caller 主, the first context started in this fixture.
    ScriptContext* caller = f.interpreter()->FindRunning(1);
    ASSERT_NE(caller, nullptr);
    EXPECT_EQ(caller->GetState(), kScriptError);
    const uint32_t serial = 1;
    // The resume command carries a copied 32-bit serial. Sending one by hand for the failed caller
    // must print nothing, because its state is already the error state.
    f.core()->SendCommand(f.interpreter()->GetControlId(), kScriptResumeCommand,
                          CopyCommandData(&serial, sizeof serial), 0);
    EXPECT_TRUE(f.interpreter()->output.empty());
}

TEST(ScriptRunTime, LimitsEndARunWithAnError) {
    ScriptEngineFixture f;
    ASSERT_EQ(f.interpreter()->LoadText(R"(
脚本开始 递归(n);
  m = n + 1;
  递归(m);
脚本结束;
脚本开始 永远();
  当 (1) { i = 1; }
脚本结束;
)"),
              2);
    // Each recursive call adds a running context until the depth limit fails the run. The entry
    // plus kMaxCallDepth callees remain in the list, hence kMaxCallDepth + 1.
    EXPECT_EQ(f.interpreter()->RunScript("递归", "0"), kScriptError);
    ASSERT_FALSE(f.Reports().empty());
    EXPECT_EQ(f.Reports()[0], "<color=255>脚本<rgb=0,0,255;>递归<rgb=255,255,255>调用层数过多!");
    EXPECT_EQ(f.interpreter()->GetRunningCount(), ScriptRunTime::kMaxCallDepth + 1);

    // With a budget of 500 steps, the endless 当 loop must end in exactly one new report rather
    // than hang.
    f.interpreter()->SetStepBudget(500);
    const size_t before = f.Reports().size();
    EXPECT_EQ(f.interpreter()->RunScript("永远", ""), kScriptError);
    ASSERT_EQ(f.Reports().size(), before + 1);
    EXPECT_EQ(f.Reports().back(), "<color=255>脚本<rgb=0,0,255;>永远<rgb=255,255,255>运行步数超出限制!");
}

TEST(ScriptRunTime, PendingResumeOutlivesItsInterpreterHarmlessly) {
    ScriptEngineFixture f;
    ASSERT_EQ(f.interpreter()->LoadText("脚本开始 等(); 等待(100); 输出(\"late\"); 脚本结束;"), 1);
    // The live count of command data blocks is sampled before the run, so the suspension's one
    // pending resume block can be measured against it.
    const long blocks = CommandDataLiveCount();
    EXPECT_EQ(f.interpreter()->RunScript("等", ""), kScriptSuspended);
    EXPECT_EQ(CommandDataLiveCount(), blocks + 1);  // the pending resume
    // Releasing the interpreter must also clear the engine's pointer to it, which the next line
    // checks.
    f.interpreter()->Release();
    EXPECT_EQ(f.engine.GetScriptInterpreter(), nullptr);
    // 200 ms is past the 100 ms wait, so the pending resume is delivered, finds no receiver, and
    // its block must be freed rather than leak.
    f.Frame(200);  // the resume finds no receiver: its block is freed
    EXPECT_EQ(CommandDataLiveCount(), blocks);
}

// The engine's own start-up makes the full interpreter the program installed.
TEST(ScriptRunTime, EngineCreatesTheInterpreterAndRunsAScript) {
    std::vector<std::string> lines;
    // The log sink takes a captureless lambda, so it reaches lines through a static pointer
    // instead of a capture.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    SetEngineLogSink([](const char* text) { sink->push_back(text); });
    {
        // A fixed clock value makes the time stamp predictable: 时间戳 must log "4321:hello %s", with
        // the %s in the parameter left unformatted.
        ManualClock clock(4321);
        ReportingEngine engine;
        engine.GetCoreManager()->SetClock(&clock);
        engine.Init();
        auto* interpreter = dynamic_cast<ScriptRunTime*>(engine.GetScriptInterpreter());
        ASSERT_NE(interpreter, nullptr);
        EXPECT_EQ(interpreter->GetFeatures(), 7u);
        EXPECT_EQ(interpreter->LoadText("脚本开始 记(t); 时间戳(t); 无此函数(); 脚本结束;"), 1);
        EXPECT_EQ(interpreter->GetLoadedCount(), 1);
        engine.GetCoreManager()->NowMs();
        // The script logs, then fails at the unsupported 无此函数; its reports reach engine.reports
        // only after PumpCommands.
        EXPECT_EQ(interpreter->RunScript("记", "hello %s"), kScriptError);
        engine.PumpCommands();
        ASSERT_EQ(engine.reports.size(), 2u);
        EXPECT_EQ(engine.reports[0],
                  "<color=255>脚本<rgb=0,0,255;>记<rgb=255,255,255>调用了一个不支持的函数"
                  "<rgb=0,255,0>无此函数");
        // Cleanup runs while the clock is still attached, and the clock is detached before it goes
        // out of scope with the block.
        engine.Cleanup();
        engine.GetCoreManager()->SetClock(nullptr);
    }
    // The sink is cleared so later tests do not write through the static pointer into lines.
    SetEngineLogSink(nullptr);
    int stamped = 0;
    for (const std::string& line : lines) stamped += line == "4321:hello %s";
    EXPECT_EQ(stamped, 1);
}

}  // namespace
