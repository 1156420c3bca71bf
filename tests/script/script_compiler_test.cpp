/*
 * These tests check that ScriptCompiler rewrites each statement as lines of a small stack
 * language. 传出 gives operands out, 运算 applies an operator, 函数 calls, and 传入 stores into a target
 * or a numbered temporary 缓存N. Header and end lines are copied, and errors go to the sink given at
 * construction. Golden texts are built with Expected and CompiledLine, so expected output always
 * uses the same line format as the compiler. Further tests cover comment stripping, cutting
 * scripts out of a source, the fixed limits on operators, output entries and temporaries, and
 * failures that drop a statement or the whole script. The last tests cover ScriptLibrary, which
 * strips comments, compiles, and stores scripts by name.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "script/script_compiler.h"
#include "script/script_library.h"
#include "tests/script/script_test_runner.h"

namespace {

// Keeps every reported text in order, so tests can count reports and compare the first or last
// one.
class RecordingSink : public ScriptErrorSink {
public:
    void ReportError(const ScriptValue& text) override { texts.push_back(text.GetText()); }
    std::vector<std::string> texts;
};

const char kHeader[] = "脚本开始 t();";
const char kEnd[] = "脚本结束;";

// A script around the body, as the loader hands it to the compiler.
std::string Script(const std::string& body) { return std::string(kHeader) + "\r\n" + body + "\r\n" + kEnd; }

// The compiled text of such a script: header, the lines, end.
std::string Expected(std::initializer_list<const char*> statements) {
    // Only the body's statements go through CompiledLine. The header and end get a bare "\r\n", as
    // the compiler writes them.
    std::string text = std::string(kHeader) + "\r\n";
    for (const char* s : statements) text += CompiledLine(s);
    return text + kEnd + "\r\n";
}

struct GoldenCase {
    const char* name;
    std::string body;
    std::string compiled;
};

// Operators bind by precedence. For "x = a + b * c", b*c runs first into 缓存0, then a+缓存0 goes into
// x. A temporary is free again once read: in the nested case 缓存0 holds a+b, is read, and then
// takes the product. Unary minus becomes 0 minus its operand. After an operator it binds tightly,
// but leading before a product it applies last: -a*b gives 0-(a*b). Loops emit markers: the for
// init comes before %ForStart%, the step sits between %ForStart% and %ForBeGin%, and the condition
// feeds %ForIF%. A stray ')' is skipped.
TEST(ScriptCompiler, GoldenTexts) {
    const GoldenCase cases[] = {
        {"precedence", "x = a + b * c;",
         Expected({"传出 b,c", "运算 *", "传入 缓存0", "传出 a,缓存0", "运算 +", "传入 x"})},
        {"call", "f(a, 1);", Expected({"传出 a,1", "函数 f"})},
        {"call without arguments", "g();", Expected({"函数 g"})},
        {"if", "如果 (n > 1) {\r\n  y = 1;\r\n}",
         Expected({"传出 n,1", "运算 >", "传入 缓存0", "如果 缓存0", "{", "传出 1", "传入 y", "}"})},
        {"condition of one operand", "如果 (x) {\r\n}",
         Expected({"传出 x", "传入 缓存0", "如果 缓存0", "{", "}"})},
        {"or-if and else", "或者 (a) {\r\n} 否则 {\r\n}",
         Expected({"传出 a", "传入 缓存0", "或者 缓存0", "{", "}", "否则", "{", "}"})},
        {"leading minus", "y = -x;", Expected({"传出 0,x", "运算 -", "传入 y"})},
        // A minus after an operator binds to its operand: a * (0 - b).
        {"minus after an operator", "z = a * -b;",
         Expected({"传出 0,b", "运算 -", "传入 缓存0", "传出 a,缓存0", "运算 *", "传入 z"})},
        {"minus after a minus", "c = a - -b;",
         Expected({"传出 0,b", "运算 -", "传入 缓存0", "传出 a,缓存0", "运算 -", "传入 c"})},
        {"leading minus before a product", "c = -a * b;",
         Expected({"传出 a,b", "运算 *", "传入 缓存0", "传出 0,缓存0", "运算 -", "传入 c"})},
        {"parentheses", "z = (a + b) * c;",
         Expected({"传出 a,b", "运算 +", "传入 缓存0", "传出 缓存0,c", "运算 *", "传入 z"})},
        {"nested parentheses", "r = ((a + b) * (c - d)) / e;",
         Expected({"传出 a,b", "运算 +", "传入 缓存0", "传出 c,d", "运算 -", "传入 缓存1", "传出 缓存0,缓存1",
                   "运算 *", "传入 缓存0", "传出 缓存0,e", "运算 /", "传入 r"})},
        {"logic", "c = a > 1 && b < 2 || d;",
         Expected({"传出 a,1", "运算 >", "传入 缓存0", "传出 b,2", "运算 <", "传入 缓存1", "传出 缓存0,缓存1",
                   "运算 &&", "传入 缓存0", "传出 缓存0,d", "运算 ||", "传入 c"})},
        {"call inside an expression", "x = f(a, b + 1) * 2;",
         Expected({"传出 b,1", "运算 +", "传入 缓存0", "传出 a,缓存0", "函数 f", "传入 缓存0", "传出 缓存0,2",
                   "运算 *", "传入 x"})},
        {"several targets", "t1, t2 = f(a);", Expected({"传出 a", "函数 f", "传入 t1, t2"})},
        {"quoted operand", "s = \"a, b\" + c;", Expected({"传出 \"a, b\",c", "运算 +", "传入 s"})},
        {"copied statements", "变量 a = b + 1;\r\n  匹配 x;\r\n标记 1;\r\n函数 g;\r\n返回;",
         Expected({"变量 a = b + 1", "匹配 x", "标记 1", "函数 g", "返回"})},
        {"word statements", "整数;\r\n跳出 ;\r\n并行;匹配完毕;",
         Expected({"整数", "跳出", "并行", "匹配完毕"})},
        {"while", "当 (i < 3) {\r\n  i = i + 1;\r\n}",
         Expected({"%WhileStart%", "传出 i,3", "运算 <", "传入 缓存0", "当 缓存0", "传出 i,1", "运算 +",
                   "传入 i", "}"})},
        {"for", "从 (i = 0; i < 3; i = i + 1) {\r\n  s = s + i;\r\n}",
         Expected({"传出 0", "传入 i", "%ForStart%", "传出 i,1", "运算 +", "传入 i", "%ForBeGin%", "传出 i,3",
                   "运算 <", "传入 缓存0", "%ForIF% 缓存0", "传出 s,i", "运算 +", "传入 s", "}"})},
        {"for with empty parts", "从 (; go; ) {\r\n}",
         Expected({"%ForStart%", "%ForBeGin%", "传出 go", "传入 缓存0", "%ForIF% 缓存0", "}"})},
        {"loop inside a block", "如果 (a) {\r\n 当 (b) {\r\n  跳出;\r\n }\r\n}",
         Expected({"传出 a", "传入 缓存0", "如果 缓存0", "{", "%WhileStart%", "传出 b", "传入 缓存0",
                   "当 缓存0", "跳出", "}", "}"})},
        {"long word", "abcdefghijklmnopqrstuvwxyz = 1;",
         Expected({"传出 1", "传入 abcdefghijklmnopqrstuvwxyz"})},
        {"lone semicolons", ";;x = 1;;", Expected({"传出 1", "传入 x"})},
        {"unbalanced parenthesis", "x = a);", Expected({"传出 a", "传入 x"})},
    };
    // Each case gets a new compiler and sink, so temporary numbering and reports start fresh.
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ScriptCompiler compiler(&sink);
        ScriptValue compiled = compiler.Compile(ScriptValue(Script(c.body)));
        EXPECT_EQ(compiled.GetType(), kScriptTypeText);
        EXPECT_EQ(compiled.GetText(), c.compiled);
    }
}

// A lone '!' or '=' reads as a token of no bytes: it ends the expression and
// the whole statement, target included, gives no line (the target would
// otherwise take whatever the parameter vector holds). The next statement
// compiles as usual.
TEST(ScriptCompiler, TokenOfNoBytesDropsTheWholeStatement) {
    // In the for case only the step statement is dropped, so %ForStart% is followed directly by
    // %ForBeGin%, while init and condition compile as usual.
    const GoldenCase cases[] = {
        {"lone '!' between operands", "x = a ! b;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"leading '!'", "x = !a;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"'!' after an operator", "x = a + !;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"second '='", "x = a = b;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"without a target", "f(a) ! g;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"several targets", "t1, t2 = f(a) ! 2;\r\ny = 1;", Expected({"传出 1", "传入 y"})},
        {"step of a for loop", "从 (i = 0; i < 3; i = i ! 1) {\r\n}",
         Expected({"传出 0", "传入 i", "%ForStart%", "%ForBeGin%", "传出 i,3", "运算 <", "传入 缓存0",
                   "%ForIF% 缓存0", "}"})},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ScriptCompiler compiler(&sink);
        EXPECT_EQ(compiler.Compile(ScriptValue(Script(c.body))).GetText(), c.compiled);
    }
    // Without a sink, CompileStatement alone must give empty text for these statements, including
    // one with no closing semicolon.
    ScriptCompiler compiler;
    for (const char* statement : {"x = a ! b;", "x = !a", "x = a = b;", "a ! b;"}) {
        ScriptValue lines = compiler.CompileStatement(statement);
        EXPECT_TRUE(lines.IsEmpty()) << statement << ": " << lines.GetText();
    }
}

// Spaces inside the header and before the end's semicolon are kept. The lone "\n" becomes "\r\n",
// and the spaces in front of the end line are dropped.
TEST(ScriptCompiler, HeaderAndEndAreCopiedUnchanged) {
    ScriptCompiler compiler;
    ScriptValue compiled = compiler.Compile(ScriptValue("脚本开始  加倍( n ,m );\n  脚本结束 ;"));
    EXPECT_EQ(compiled.GetText(), "脚本开始  加倍( n ,m );\r\n脚本结束 ;\r\n");
}

// A stray ')' gives one report, and both statements still compile in full.
TEST(ScriptCompiler, UnbalancedParenthesisIsReportedAndCompilationGoesOn) {
    RecordingSink sink;
    ScriptCompiler compiler(&sink);
    ScriptValue compiled = compiler.Compile(ScriptValue(Script("x = a);\r\ny = 2;")));
    EXPECT_EQ(compiled.GetText(), Expected({"传出 a", "传入 x", "传出 2", "传入 y"}));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "运算格式括号不匹配!");
}

// A comment runs from the first "//" through the next line feed, which is removed too, or to the
// end of the text. Quotes do not protect "//". In "a///c\n/b" the cut starts at the first two
// slashes and leaves "a/b".
TEST(ScriptCompiler, StripComments) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a = 1; // one\nb = 2;", "a = 1; b = 2;"},
        {"s = \"a//b\";\nt = 1;", "s = \"at = 1;"},  // inside quotes too
        {"x; // no line feed", "x; "},
        {"a///c\n/b", "a/b"},
        {"no comment", "no comment"},
    };
    for (const auto& c : cases) {
        ScriptValue v(c.in);
        ScriptCompiler::StripComments(&v);
        EXPECT_EQ(v.GetText(), c.out) << c.in;
    }
}

// Each call starts at position and returns the text from 脚本开始 through the end's semicolon, keeping
// a space before it. It then moves position past that text. When no script is left the type is
// None, while an end found before any beginning gives an empty Text.
TEST(ScriptCompiler, ExtractScript) {
    ScriptValue source("junk 脚本开始 a(); x; 脚本结束; between 脚本开始 b(); 脚本结束 ; tail");
    size_t position = 0;
    ScriptValue first = ScriptCompiler::ExtractScript(source, &position);
    EXPECT_EQ(first.GetText(), "脚本开始 a(); x; 脚本结束;");
    EXPECT_EQ(first.GetType(), kScriptTypeText);
    ScriptValue second = ScriptCompiler::ExtractScript(source, &position);
    EXPECT_EQ(second.GetText(), "脚本开始 b(); 脚本结束 ;");
    ScriptValue none = ScriptCompiler::ExtractScript(source, &position);
    EXPECT_EQ(none.GetType(), kScriptTypeNone);

    // An end before the next beginning gives an empty script.
    ScriptValue stray("脚本结束; 脚本开始 c(); 脚本结束;");
    position = 0;
    ScriptValue empty = ScriptCompiler::ExtractScript(stray, &position);
    EXPECT_EQ(empty.GetType(), kScriptTypeText);
    EXPECT_TRUE(empty.IsEmpty());
}

// Expressions beyond the fixed stacks are rejected and fail the script.
struct LimitCase {
    const char* name;
    std::string body;
    bool compiles;
    const char* limit = nullptr;  // the limit the error names
};

// Wraps a in depth pairs of parentheses. The limit cases show 40 pending '(' fit and 41 exceed
// kMaxPendingOperators.
std::string Nested(int depth) {
    return "x = " + std::string(depth, '(') + "a" + std::string(depth, ')') + ";";
}

// Builds a call with arguments a0 to a(n-1). The case names count one output entry more than the
// arguments, so 59 arguments fit and 60 do not.
std::string CallWith(int arguments) {
    std::string s = "f(";
    for (int i = 0; i < arguments; ++i) s += (i ? ",a" : "a") + std::to_string(i);
    return s + ");";
}

// With n pairs, n sums wait at once in temporaries, so five pairs fit kTemporaryCount and six
// exceed it.
std::string Pairs(int pairs) {
    // (a0+b0) * ((a1+b1) * (...)): every pair's sum waits in a temporary.
    std::string s = "(a0 + b0)";
    for (int i = 1; i < pairs; ++i)
        s = "(a" + std::to_string(i) + " + b" + std::to_string(i) + ") * (" + s + ")";
    return "x = " + s + ";";
}

TEST(ScriptCompiler, Limits) {
    const LimitCase cases[] = {
        {"40 open parentheses", Nested(40), true},
        {"41 open parentheses", Nested(41), false, "kMaxPendingOperators"},
        {"59 call arguments (60 output entries)", CallWith(59), true},
        {"60 call arguments (61 output entries)", CallWith(60), false, "kMaxOutputEntries"},
        {"five temporaries", Pairs(5), true},
        {"six temporaries", Pairs(6), false, "kTemporaryCount"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ScriptCompiler compiler(&sink);
        ScriptValue compiled = compiler.Compile(ScriptValue(Script(c.body)));
        // A script that compiles has a type other than None, even when its text is short.
        EXPECT_EQ(compiled.GetType() != kScriptTypeNone, c.compiles);
        if (!c.compiles) {
            ASSERT_EQ(sink.texts.size(), 1u);
            // The one report starts with 表达式过于复杂: and ends with the broken limit's name in square
            // brackets.
            EXPECT_EQ(sink.texts[0].rfind("表达式过于复杂:", 0), 0u) << sink.texts[0];
            const std::string named = std::string("[") + c.limit + "]";
            const std::string& text = sink.texts[0];
            EXPECT_TRUE(text.size() >= named.size() &&
                        text.compare(text.size() - named.size(), named.size(), named) == 0)
                << text;
        }
    }
}

TEST(ScriptCompiler, LongCallCompilesToOneGiveOut) {
    ScriptCompiler compiler;
    // All 59 arguments are given out in a single 传出 line, not split across several.
    ScriptValue lines = compiler.CompileExpression(CallWith(59));
    std::string arguments;
    for (int i = 0; i < 59; ++i) arguments += (i ? ",a" : "a") + std::to_string(i);
    EXPECT_EQ(lines.GetText(), CompiledLine("传出 " + arguments) + CompiledLine("函数 f"));
}

// Each of these failures drops the whole script: the result is None and empty, with exactly one
// report that starts with the given prefix. A too-long target fails the script this way, while a
// too-long right-hand side only loses its own lines, as the next test shows.
TEST(ScriptCompiler, FailuresOfConditionsAndTargetsFailTheScript) {
    struct {
        const char* name;
        std::string body;
        std::string message_start;
    } cases[] = {
        {"condition without parentheses", "如果 x {\r\n y = 1;\r\n}", "条件句括号匹配错误!"},
        {"condition too long", "如果 (" + std::string(1100, 'c') + ") {\r\n}", "条件超长:"},
        {"empty condition", "如果 () {\r\n y = 1;\r\n}", "条件表达式错误:"},
        {"condition that does not lex", "当 (!x) {\r\n}", "条件表达式错误:"},
        {"for without its two semicolons", "从 (i = 0; i < 3) {\r\n}", "条件表达式错误:"},
        {"while without a brace", "当 (x) y = 1;", "条件表达式错误:"},
        {"target too long", std::string(300, 't') + " = 1;", "前缀超长:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ScriptCompiler compiler(&sink);
        ScriptValue compiled = compiler.Compile(ScriptValue(Script(c.body)));
        EXPECT_EQ(compiled.GetType(), kScriptTypeNone);
        EXPECT_TRUE(compiled.IsEmpty());
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(sink.texts[0].rfind(c.message_start, 0), 0u) << sink.texts[0];
    }
}

TEST(ScriptCompiler, OverlongStatementIsLeftOutAndCompilationGoesOn) {
    RecordingSink sink;
    ScriptCompiler compiler(&sink);
    // The 2048-byte operand is over the compiler's length for an expression. Its lines are left
    // out but 传入 x remains, and y = 2 compiles after one 后缀超长: report.
    std::string body = "x = " + std::string(2048, 'e') + ";\r\ny = 2;";
    ScriptValue compiled = compiler.Compile(ScriptValue(Script(body)));
    EXPECT_EQ(compiled.GetText(), Expected({"传入 x", "传出 2", "传入 y"}));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0].rfind("后缀超长:", 0), 0u);
}

// About 500 operands joined by '+'. The script must fail with at least one report rather than
// overrun the output queue.
TEST(ScriptCompiler, LongExpressionOfManyOperatorsDoesNotOverrun) {
    // 2 KB of "a+a+...": far more output entries than the queue holds.
    std::string expression = "a";
    while (expression.size() < 1000) expression += "+a";
    RecordingSink sink;
    ScriptCompiler compiler(&sink);
    ScriptValue compiled = compiler.Compile(ScriptValue(Script("x = " + expression + ";")));
    EXPECT_EQ(compiled.GetType(), kScriptTypeNone);
    EXPECT_FALSE(sink.texts.empty());
}

// Loading resource texts.
TEST(ScriptLibrary, LoadText) {
    RecordingSink sink;
    ScriptVariables globals;
    ScriptLibrary library(&sink, &globals);
    // A text with no script loads nothing and returns 0.
    EXPECT_EQ(library.LoadText(ScriptValue("no scripts here")), 0);
    EXPECT_EQ(library.GetLoadedCount(), 0u);

    // The first of two scripts of one name is stored; both are counted.
    EXPECT_EQ(library.LoadText(ScriptValue("脚本开始 a(x); 传出 1; 脚本结束;\n"
                                           "脚本开始 a(); 传出 2; 脚本结束;")),
              2);
    ASSERT_EQ(library.GetLoadedCount(), 1u);
    // Only the first a(x) is kept. Its declared parameter count comes from the header, and it
    // shares the globals passed to the library.
    const ScriptContext* a = library.Find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetText().GetText(), "脚本开始 a(x);\r\n" + CompiledLine("传出 1") + "脚本结束;\r\n");
    EXPECT_EQ(a->GetDeclaredParamCount(), 1);
    EXPECT_EQ(a->GetGlobals(), &globals);
    EXPECT_TRUE(sink.texts.empty());

    // Comments go before compiling.
    EXPECT_EQ(library.LoadText(ScriptValue("脚本开始 c();\n a = 1; // note\n b = 2;\n脚本结束;")), 1);
    ASSERT_NE(library.Find("c"), nullptr);
    EXPECT_EQ(library.Find("c")->GetText().GetText(), "脚本开始 c();\r\n" + CompiledLine("传出 1") +
                                                          CompiledLine("传入 a") + CompiledLine("传出 2") +
                                                          CompiledLine("传入 b") + "脚本结束;\r\n");
}

// A failing script makes LoadText return -1 and keeps the scripts stored before it. After an empty
// name the last report is 脚本名为空!. The other three failures leave an empty text as the last report.
TEST(ScriptLibrary, FailedScriptStopsTheLoadAndKeepsEarlierOnes) {
    struct {
        const char* name;
        std::string source;
        std::string report;
    } cases[] = {
        {"empty name", "脚本开始 ok(); 脚本结束; 脚本开始 (a); 脚本结束; 脚本开始 z(); 脚本结束;",
         "脚本名为空!"},
        {"no parameter parentheses", "脚本开始 ok(); 脚本结束; 脚本开始 b; 脚本结束;", ""},
        {"failed compilation", "脚本开始 ok(); 脚本结束; 脚本开始 b(); 如果 x { } 脚本结束;", ""},
        {"end before beginning", "脚本开始 ok(); 脚本结束; 脚本结束; 脚本开始 b(); 脚本结束;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ScriptLibrary library(&sink, nullptr);
        EXPECT_EQ(library.LoadText(ScriptValue(c.source)), -1);
        EXPECT_EQ(library.GetLoadedCount(), 1u);
        EXPECT_NE(library.Find("ok"), nullptr);
        ASSERT_FALSE(sink.texts.empty());
        EXPECT_EQ(sink.texts.back(), c.report);
    }
}

// Loading stops at the first NUL, so only a is loaded and b is never found.
TEST(ScriptLibrary, SourceEndsAtNul) {
    ScriptLibrary library(nullptr, nullptr);
    std::string source = "脚本开始 a(); 脚本结束;";
    source += '\0';
    source += "脚本开始 b(); 脚本结束;";
    EXPECT_EQ(library.LoadText(ScriptValue(source)), 1);
    EXPECT_EQ(library.Find("b"), nullptr);
}

}  // namespace
