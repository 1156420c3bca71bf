// Golden scripts: each one states the output it must print (one "期望:"
// comment per call of 输出, in order) or the start of the error text it
// must end with ("期望错误:"), beside the statements themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/script_test_runner.h"

namespace {

// Each row names the script to start (entry) and the whole source loaded with it, so one source
// can hold helper scripts that the entry calls.
struct Golden {
    const char* entry;
    const char* source;
};

// ExpectedLines reads markers by text position, not by which statement they sit on. In 当循环 the
// loop prints 0, 1 and 2, so the three "期望:" markers are spread over three lines of the loop body
// to give three expected entries in order.
const Golden kGolden[] = {
    {"如果否则", R"(
脚本开始 如果否则();
  如果 (1 > 2) { a = 1; } 否则 { a = 2; }
  输出(a);                                   // 期望: 2
  如果 (2 > 1) { a = 1; } 否则 { a = 2; }
  输出(a);                                   // 期望: 1
  如果 (0) { 输出("no"); } 否则 如果 (1) { 输出("else if"); } 否则 { 输出("no"); }
                                             // 期望: else if
脚本结束;
)"},
    {"或者链", R"(
脚本开始 或者链();
  x = 1; y = 1; n = 0;
  如果 (x) { n = n + 1; }
  或者 (y) { n = n + 10; }                   // 或者 tests only its own condition
  输出(n);                                   // 期望: 11
脚本结束;
)"},
    {"当循环", R"(
脚本开始 当循环();
  i = 0;
  当 (i < 3) {
    输出(i);                                 // 期望: 0
    i = i + 1;                               // 期望: 1
  }                                          // 期望: 2
  输出("after", i);                          // 期望: after,3
  当 (i < 0) { 输出("never"); }
  输出("done");                              // 期望: done
脚本结束;
)"},
    {"从循环", R"(
脚本开始 从循环();
  s = 0; n = 0;
  从 (i = 1; i <= 10; i = i + 1) {
    s = s + i;
    n = n + 1;
  }
  输出(s, n, i);                             // 期望: 55,10,11
  从 (j = 5; j < 5; j = j + 1) { 输出("never"); }
  输出(j);                                   // 期望: 5
脚本结束;
)"},
    {"跳出", R"(
脚本开始 跳出();
  i = 0;
  当 (1) {
    i = i + 1;
    如果 (i == 3) { 跳出; }
  }
  输出(i);                                   // 期望: 3
  count = 0;
  从 (a = 0; a < 3; a = a + 1) {
    从 (b = 0; b < 10; b = b + 1) {
      如果 (b == 2) { 跳出; }                // leaves the inner loop only
      count = count + 1;
    }
  }
  输出(count);                               // 期望: 6
脚本结束;
)"},
    {"跳过嵌套循环", R"(
脚本开始 跳过嵌套循环();
  如果 (0) {
    当 (1) { 输出("never"); }
  } 否则 {
    输出("else");                            // 期望: else
  }
  n = 0;
  当 (n < 2) {
    n = n + 1;
    从 (k = 0; k < 2; k = k + 1) { }
  }
  输出(n, k);                                // 期望: 2,2
  i = 0;
  当 (1) {
    i = i + 1;
    如果 (i == 2) { 跳出; }
    如果 (1) { 输出(i); }                    // 期望: 1
    当 (0) { }
  }
  输出("out", i);                            // 期望: out,2
脚本结束;
)"},
    {"循环在块中", R"(
脚本开始 循环在块中();
  如果 (1) {
    i = 0;
    当 (i < 2) { i = i + 1; }
    输出(i);                                 // 期望: 2
  } 否则 {
    输出("no");
  }
  输出("after");                             // 期望: after
脚本结束;
)"},
    {"匹配", R"(
脚本开始 匹配();
  v = 2;
  匹配 v;
    标记 1; 输出("one");
    标记 2; 输出("two");                     // 期望: two
    标记 3; 输出("three");                   // 期望: three
  匹配完毕;
  w = 1;
  匹配 w;
    标记 12; 输出("twelve");
    标记 1; 输出("one");                     // 期望: one
  匹配完毕;
  u = 9;
  匹配 u;
    标记 1; 输出("one");
  匹配完毕;
  输出("none matched");                      // 期望: none matched
脚本结束;
)"},
    {"标记跳转", R"(
脚本开始 标记跳转();
  n = 0;
  标记 again;
  n = n + 1;
  如果 (n < 3) { 跳转 again; }
  输出(n);                                   // 期望: 3
脚本结束;
)"},
    {"调用", R"(
脚本开始 加倍(x);
  r = x * 2;
  传出 r;
脚本结束;
脚本开始 两个(a);
  b = a + 1;
  传出 a, b;
脚本结束;
脚本开始 调用();
  y = 加倍(21);
  输出(y);                                   // 期望: 42
  p, q = 两个(5);
  输出(q, p);                                // 期望: 6,5
  z = 加倍(加倍(3)) + 1;
  输出(z);                                   // 期望: 13
脚本结束;
)"},
    {"类型", R"(
脚本开始 类型();
  字符;
  a = 1 + 2;
  默认类型;
  b = 1 + 2;
  小数;
  c = 1 + 2;
  整数;
  d = 1.5 + 1.5;
  输出(a, b, c, d);                          // 期望: 12,3,3.000000,2
脚本结束;
)"},
    {"传出", R"(
脚本开始 传出();
  传出 a,,b;
  函数 输出;                                 // 期望: a,,b
  传出 "x,y";
  函数 输出;                                 // 期望: x,y
  变量 t = "quoted text";
  传出 t, "s";
  函数 输出;                                 // 期望: "quoted text",s
脚本结束;
)"},
    {"表达式", R"(
脚本开始 表达式();
  输出(2 + 3 * 4);                           // 期望: 14
  输出((2 + 3) * 4);                         // 期望: 20
  a = 6; b = 7;
  输出(a * -b);                              // 期望: -42
  输出(a - -b);                              // 期望: 13
  输出(-a * b + 1);                          // 期望: -41
  输出(7 % 3, -7 / 2);                       // 期望: 1,-3
  输出(1.5 + 2);                             // 期望: 3.500000
  输出(1.5 > 1.2, 1.5 < 1.2, 1.5 >= 1.2);    // 期望: TRUE,FALSE,TRUE
  输出(10 == 10.9, 2 != 2, 3 <= 3);          // 期望: TRUE,FALSE,TRUE
  输出("ab" + "cd");                         // 期望: abcd
  输出(3 & 6, 1 | 4);                        // 期望: 2,5
  输出(1 && 0, 1 || 0);                      // 期望: FALSE,TRUE
  输出(1 + 2 == 3 && 2 * 2 > 3);             // 期望: TRUE
脚本结束;
)"},
    {"十二层", R"(
脚本开始 十二层();
  如果 (1) { { { { { { { { { { { {
    输出("deep");                            // 期望: deep
  } } } } } } } } } } } }
脚本结束;
)"},
    {"十三层", R"(
脚本开始 十三层();
  { { { { { { { { { { { { {
  } } } } } } } } } } } } }
脚本结束;                                    // 期望错误: 段落嵌套过多!
)"},
    {"除零", R"(
脚本开始 除零();
  a = 0;
  输出(7 / 2);                               // 期望: 3
  输出(7 / a);                               // 期望错误: 运算除数不能为0,
脚本结束;
)"},
    {"否则无前置", R"(
脚本开始 否则无前置();
  否则 { 输出("no"); }                       // 期望错误: Else语法错误，缺乏前置条件
脚本结束;
)"},
    {"版本", R"(
脚本开始 版本();
  解释器 1.0;
  输出("ok");                                // 期望: ok
  解释器 2.0;                                // 期望错误: 脚本版本号过高
脚本结束;
)"},
    {"全局", R"(
脚本开始 读全局();
  匹配 选择;
    标记 1; 输出("one");
    标记 2; 输出("two");                     // 期望: two
  匹配完毕;
脚本结束;
脚本开始 全局();
  全局变量 选择 = 2;
  读全局();
脚本结束;
)"},
};

TEST(ScriptGolden, Scripts) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.entry);
        // Copied once into a std::string because both ExpectedLines and the runner's Load take
        // strings.
        const std::string source = g.source;
        // A fresh runner per row keeps the library and globals from leaking between rows. 全局
        // defines 选择, and a second definition in a shared runner would fail, as
        // GlobalDefinedTwiceFailsTheSecondRun shows.
        TestScriptRunner runner;
        // Load returns how many scripts it stored; 0 would mean the source compiled to nothing.
        ASSERT_GT(runner.Load(source), 0);
        // Load-time problems go to the runner's ReportError sink. Error rows must still load
        // cleanly, because their failures are meant to happen at run time.
        EXPECT_TRUE(runner.Reported().empty());
        ScriptRun run = runner.Run(g.entry);
        // Output is compared even for rows that end in an error. 除零 must still print 3 before the
        // division by a fails.
        EXPECT_EQ(run.output, ExpectedLines(source, "// 期望:"));
        std::vector<std::string> errors = ExpectedLines(source, "// 期望错误:");
        if (errors.empty()) {
            // With no "期望错误:" marker the run must finish; the error text is streamed only to
            // explain a failure.
            EXPECT_EQ(run.code, kScriptFinished) << run.error;
            // Depth 0 at the end means every block the script opened was closed again.
            EXPECT_EQ(run.last.GetBlockDepth(), 0u);
        } else {
            EXPECT_EQ(run.code, kScriptError);
            // rfind(prefix, 0) == 0 is a starts-with test. The real message may carry more after
            // the expected start, such as the text following "运算除数不能为0,".
            EXPECT_EQ(run.error.rfind(errors[0], 0), 0u) << run.error;
        }
    }
}

// Globals live in the runner, not in the copied context, so they survive from one Run to the next;
// the second Run of 定义 meets g already defined.
TEST(ScriptGolden, GlobalDefinedTwiceFailsTheSecondRun) {
    TestScriptRunner runner;
    ASSERT_EQ(runner.Load("脚本开始 定义(); 全局变量 g = 1; 脚本结束;"), 1);
    EXPECT_EQ(runner.Run("定义").code, kScriptFinished);
    // Global values are compared as text, so the integer 1 reads back as "1".
    EXPECT_EQ(runner.Globals()["g"].GetText(), "1");
    ScriptRun second = runner.Run("定义");
    EXPECT_EQ(second.code, kScriptError);
    EXPECT_EQ(second.error, "脚本定义全局变量g重复定义!");
}

// The parameter string is split at commas into the script's parameters: "2, 40" gives a = 2 and b
// = 40, so s is 42. With only "2", b has no value and the run fails with a message naming the
// script.
TEST(ScriptGolden, ParametersOfARun) {
    TestScriptRunner runner;
    ASSERT_EQ(runner.Load("脚本开始 和(a, b);\n s = a + b;\n 输出(s);\n脚本结束;"), 1);
    ScriptRun run = runner.Run("和", "2, 40");
    EXPECT_EQ(run.code, kScriptFinished);
    EXPECT_EQ(run.output, std::vector<std::string>{"42"});
    ScriptRun missing = runner.Run("和", "2");
    EXPECT_EQ(missing.code, kScriptError);
    EXPECT_EQ(missing.error, "和:GetParamValue错误,传入参数不足!");
}

}  // namespace
