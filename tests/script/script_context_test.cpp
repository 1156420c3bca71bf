/*
 * Tests ScriptContext by prefixing kHeader to statements built with CompiledLine, stepping the
 * text with Step until it stops returning kScriptContinue, then checking the final state, the
 * parameter stack, the variables and the error text. RunText drives a whole run, and Finish
 * continues a run that was stepped by hand. Table-driven cases cover operations, list splitting,
 * header parsing, passing and binding arguments, statement errors, block nesting, jumps, calls and
 * variable statements. Most cases build a fresh ScriptContext so no stack, block or error state
 * carries over between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_context.h"
#include "tests/script/script_test_runner.h"

namespace {

// Every compiled text starts with this header, which declares a script named t with no parameters;
// that is why later error texts contain "t:" or "脚本t". The first Step runs this header.
const char kHeader[] = "脚本开始 t();\r\n";

// Steps a hand-written compiled text until it stops going on.
int RunText(ScriptContext* context, const std::string& body, int max_steps = 1000) {
    // Returns -2 when Init rejects the text, so a test can tell it apart from a stepping result;
    // callers pass only statements because the header is added here.
    if (!context->Init(ScriptValue(kHeader + body))) return -2;
    int result = kScriptContinue;
    // max_steps keeps a text that never stops from hanging the test, in which case kScriptContinue
    // is returned; any other result (finished, error, call pending, stopped) ends the loop at
    // once.
    for (int i = 0; i < max_steps && result == kScriptContinue; ++i) result = context->Step();
    return result;
}

// Steps on while statements are done (a trailing line break is one more).
int Finish(ScriptContext* context) {
    int result = kScriptContinue;
    // Same loop as RunText, with a fixed bound of 100, for a context that was already initialised
    // and partly stepped by hand.
    for (int i = 0; i < 100 && result == kScriptContinue; ++i) result = context->Step();
    return result;
}

// One row of the operation table: an optional mode statement, two operands pushed by a single 传出,
// then 运算 with op.
struct OperateCase {
    const char* mode;  // a type-mode statement before the operation, or ""
    const char* left;
    const char* right;
    const char* op;
    const char* result;  // the result's text, or the start of the error text
    uint8_t type;        // the result's type; 0 when the operation fails
};

TEST(ScriptContext, OperateTable) {
    // Worked rows: -7 / 2 gives -3 and -7 % 3 gives -1, so results truncate toward zero and the
    // remainder follows the left sign. Under 字符, 1 + 2 joins to 12. Under 整数, 1.5 + 1.5 gives 2,
    // so each operand is cut to 1 before adding. -2147483648 / -1 overflows 32 bits and is an
    // error.
    const OperateCase cases[] = {
        {"", "1", "2", "+", "3", 10},
        {"字符", "1", "2", "+", "12", 5},
        {"小数", "1", "2", "+", "3.000000", 30},
        {"整数", "1.5", "1.5", "+", "2", 10},
        {"", "1.5", "2", "+", "3.500000", 30},
        {"", "ab", "3", "+", "ab3", 5},
        {"", "abcd", "bc", "-", "bc", 5},
        {"", "6", "7", "*", "42", 10},
        {"", "-7", "2", "/", "-3", 10},
        {"", "7", "3", "%", "1", 10},
        {"", "-7", "3", "%", "-1", 10},
        // Comparisons share one type rule, ">" included.
        {"", "1.5", "1.2", ">", "TRUE", 20},
        {"", "1.5", "1.2", "<", "FALSE", 20},
        {"", "1.5", "1.2", ">=", "TRUE", 20},
        {"", "1.5", "1.2", "<=", "FALSE", 20},
        {"", "1.5", "1.2", "==", "FALSE", 20},
        {"", "2", "2", "<=", "TRUE", 20},
        {"", "2", "2", ">", "FALSE", 20},
        {"", "b", "a", ">", "TRUE", 20},
        {"字符", "10", "9", "<", "TRUE", 20},
        {"", "10", "9", "<", "FALSE", 20},
        {"", "ab", "ab", "!=", "FALSE", 20},
        {"", "TRUE", "0", "&&", "FALSE", 20},
        {"", "TRUE", "0", "||", "TRUE", 20},
        {"句柄", "12", "10", "&", "8", 40},
        {"", "1", "4", "|", "5", 40},
        {"句柄", "3", "4", "+", "7", 10},
        // No result.
        {"", "1", "0", "/", "运算除数不能为0,", 0},
        {"", "1.5", "0", "/", "运算除数不能为0,", 0},
        {"", "7", "0", "%", "运算除数不能为0,", 0},
        {"", "-2147483648", "-1", "/", "运算结果溢出,", 0},
        {"", "-2147483648", "-1", "%", "运算结果溢出,", 0},
        {"", "1", "2", "^", "无法匹配的运算操作符^!", 0},
    };
    for (const OperateCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.left + " " + c.op + " " + c.right);
        std::string body;
        // The mode line comes first so that it governs the 运算 that follows.
        if (*c.mode) body += CompiledLine(c.mode);
        body += CompiledLine(std::string("传出 ") + c.left + "," + c.right);
        body += CompiledLine(std::string("运算 ") + c.op);
        ScriptContext context;
        int result = RunText(&context, body);
        if (c.type == 0) {
            EXPECT_EQ(result, kScriptError);
            // rfind(prefix, 0) == 0 checks only that the error text starts with the expected
            // message, because the rest of the statement is appended after it.
            EXPECT_EQ(context.GetErrorText().GetText().rfind(c.result, 0), 0u)
                << context.GetErrorText().GetText();
            continue;
        }
        EXPECT_EQ(result, kScriptFinished);
        // 运算 must replace both operands with exactly one result; ASSERT ends the case before
        // GetParam(0) can read a wrong stack.
        ASSERT_EQ(context.GetParamCount(), 1u);
        EXPECT_EQ(context.GetParam(0).GetText(), c.result);
        EXPECT_EQ(context.GetParam(0).GetType(), c.type);
    }
}

TEST(ScriptContext, OperateNeedsTwoParameters) {
    ScriptContext context;
    EXPECT_EQ(RunText(&context, CompiledLine("传出 1") + CompiledLine("运算 +")), kScriptError);
    std::string rest = "+;\r\n";
    // The message is followed by the untouched rest of the statement, "+;\r\n". The count of 1
    // shows that a failed operation leaves the lone operand on the stack.
    EXPECT_EQ(context.GetErrorText().GetText(), "运算传入参数不能小于2," + rest);
    EXPECT_EQ(context.GetParamCount(), 1u);
}

TEST(ScriptContext, SetParamsFromList) {
    // The rows show the splitting rules. An empty list adds nothing. Empty middle items are kept.
    // A single trailing empty item, even one made of spaces, is dropped. The last item keeps its
    // trailing space. Quotes keep a comma from splitting and stay in the text.
    struct {
        const char* list;
        std::vector<std::string> params;
    } cases[] = {
        {"", {}},
        {" a , b ", {"a", "b "}},  // the last item keeps its trailing space
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"a,   ", {"a"}},
        {"\"x,y\",z", {"\"x,y\"", "z"}},
    };
    for (const auto& c : cases) {
        ScriptContext context;
        context.PushParam(ScriptValue("first"));
        // SetParamsFromList appends after the existing "first" and returns the new total, hence
        // the + 1.
        EXPECT_EQ(context.SetParamsFromList(c.list), c.params.size() + 1) << c.list;
        ASSERT_EQ(context.GetParamCount(), c.params.size() + 1) << c.list;
        for (size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(context.GetParam(i + 1).GetText(), c.params[i]) << c.list;
            // Every item is typed as text, whatever it contains.
            EXPECT_EQ(context.GetParam(i + 1).GetType(), kScriptTypeText);
        }
    }
}

TEST(ScriptContext, ParametersAndVariables) {
    ScriptVariables globals;
    globals["g"] = ScriptValue("global");
    globals["both"] = ScriptValue("global");
    ScriptContext context;
    context.SetGlobals(&globals);
    // A local with the same name shadows the global "both".
    context.SetLocal(ScriptValue("both"), ScriptValue("local"));
    EXPECT_EQ(context.GetVariable(ScriptValue("both")).GetText(), "local");
    EXPECT_EQ(context.GetVariable(ScriptValue("g")).GetText(), "global");
    // A value that already has int type comes back as itself, text and type, rather than being
    // looked up as a name.
    ScriptValue name("12", kScriptTypeInt);
    EXPECT_EQ(context.GetVariable(name).GetText(), "12");
    EXPECT_EQ(context.GetVariable(name).GetType(), kScriptTypeInt);

    context.PushParam(ScriptValue("a"));
    context.PushParam(ScriptValue::FromInt(5));
    EXPECT_EQ(context.JoinParams(), "a,5");
    // An index past the end gives a none-typed value instead of failing.
    EXPECT_EQ(context.GetParam(7).GetType(), kScriptTypeNone);
    EXPECT_EQ(context.PopParam().GetText(), "5");
    EXPECT_EQ(context.GetParamCount(), 1u);
    // GetParamValue binds param 0 to the local named p.
    EXPECT_TRUE(context.GetParamValue(0, ScriptValue("p")));
    EXPECT_EQ(context.GetVariable(ScriptValue("p")).GetText(), "a");

    // Once Init has read a name, GetParamValue errors carry that name, here 名字, as the prefix.
    ASSERT_TRUE(context.Init(ScriptValue("脚本开始 名字();")));
    EXPECT_FALSE(context.GetParamValue(3, ScriptValue("q")));
    EXPECT_EQ(context.GetErrorText().GetText(), "名字:GetParamValue错误,传入参数不足!");
}

TEST(ScriptContext, InitParsesTheHeader) {
    // Rows: the name is the text between 脚本开始 and '(' with the spaces trimmed, and the count is
    // the number of comma-separated names. A missing '(' or ')' fails but keeps the name. An empty
    // name fails with a message. Text that does not start with the header fails with no message.
    struct {
        const char* text;
        bool ok;
        const char* name;
        int params;
        const char* error;
    } cases[] = {
        {"脚本开始 main(a, b, c);", true, "main", 3, ""},
        {"  脚本开始 x ();", true, "x", 0, ""},
        {"脚本开始 (a);", false, "", 0, "脚本名为空!"},
        {"脚本开始 main;", false, "main", 0, ""},
        {"脚本开始 main(;", false, "main", 0, ""},
        {"传出 1;", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        ScriptContext context;
        EXPECT_EQ(context.Init(ScriptValue(c.text)), c.ok) << c.text;
        EXPECT_EQ(context.GetName().GetText(), c.name) << c.text;
        EXPECT_EQ(context.GetDeclaredParamCount(), c.params) << c.text;
        EXPECT_EQ(context.GetErrorText().GetText(), c.error) << c.text;
        // Init sets the version to 1.0 whether or not it succeeds.
        EXPECT_EQ(context.GetVersion(), 1.0);
    }
}

TEST(ScriptContext, ResetKeepsStateAndBlocks) {
    ScriptContext context;
    // The block stays open when 函数 f suspends the run with kScriptCallPending, so depth is 1.
    EXPECT_EQ(RunText(&context, CompiledLine("{") + CompiledLine("传出 1") + CompiledLine("函数 f")),
              kScriptCallPending);
    EXPECT_EQ(context.GetBlockDepth(), 1u);
    // Reset clears params, version, position, call name and text but keeps the state and the block
    // stack. With no text left, the next Step reports finished.
    context.Reset();
    EXPECT_EQ(context.GetState(), kScriptCallPending);
    EXPECT_EQ(context.GetBlockDepth(), 1u);
    EXPECT_EQ(context.GetParamCount(), 0u);
    EXPECT_EQ(context.GetVersion(), 0.0);
    EXPECT_EQ(context.GetPosition(), 0u);
    EXPECT_EQ(context.GetCallName().GetType(), kScriptTypeNone);
    EXPECT_TRUE(context.GetText().IsEmpty());
    EXPECT_EQ(context.Step(), kScriptFinished);  // nothing left to run
}

TEST(ScriptContext, FinalStatesStay) {
    ScriptContext context;
    ASSERT_TRUE(context.Init(ScriptValue(std::string(kHeader) + CompiledLine("传出 1"))));
    // While stopped, Step returns the stored state without moving the position.
    context.SetState(kScriptStopped);
    EXPECT_EQ(context.Step(), kScriptStopped);
    EXPECT_EQ(context.GetPosition(), 0u);
    // After the stop is cleared, the two steps run the header and 传出 1, and Finish reaches the end
    // of the text. A finished context keeps answering finished.
    context.SetState(0);
    EXPECT_EQ(context.Step(), kScriptContinue);
    EXPECT_EQ(context.Step(), kScriptContinue);
    EXPECT_EQ(Finish(&context), kScriptFinished);  // the end of the text
    EXPECT_EQ(context.Step(), kScriptFinished);
}

TEST(ScriptContext, GiveOutArguments) {
    // 传出 replaces the stack, so "old" is gone. An empty slot gives an empty value of type 0.
    // Quotes are removed and protect commas and semicolons. A local name gives the local's value
    // and type, while the global g stays literal text. Only the first word of a slot counts.
    struct {
        const char* line;
        std::vector<std::string> texts;
        std::vector<int> types;
    } cases[] = {
        {"传出 a,,b", {"a", "", "b"}, {5, 0, 5}},
        {"传出 \"x,y\"", {"x,y"}, {5}},
        {"传出 \"a; b\", c", {"a; b", "c"}, {5, 5}},
        {"传出 v, g", {"local", "g"}, {10, 5}},  // locals are looked up, globals not
        {"传出 a b, c", {"a", "c"}, {5, 5}},     // the first argument of a slot counts
        {"传出 ,a", {"", "a"}, {0, 5}},
        {"传出", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptVariables globals;
        globals["g"] = ScriptValue("global");
        ScriptContext context;
        context.SetGlobals(&globals);
        ASSERT_TRUE(context.Init(ScriptValue(std::string(kHeader) + CompiledLine(c.line))));
        // The local and the stale param are set between the header step and the 传出 step, so that
        // step sees both.
        EXPECT_EQ(context.Step(), kScriptContinue);  // the header
        context.SetLocal(ScriptValue("v"), ScriptValue("local", kScriptTypeInt));
        context.PushParam(ScriptValue("old"));
        EXPECT_EQ(context.Step(), kScriptContinue);
        ASSERT_EQ(context.GetParamCount(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(context.GetParam(i).GetText(), c.texts[i]);
            EXPECT_EQ(context.GetParam(i).GetType(), c.types[i]);
        }
        EXPECT_EQ(Finish(&context), kScriptFinished);
    }
}

TEST(ScriptContext, TakeInBindsByPosition) {
    ScriptContext context;
    ASSERT_TRUE(context.Init(
        ScriptValue(std::string(kHeader) + CompiledLine("传出 1,2,3") + CompiledLine("传入 a, b c, d"))));
    // Three steps: the header, 传出, then 传入.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(context.Step(), kScriptContinue);
    EXPECT_EQ(context.GetVariable(ScriptValue("a")).GetText(), "1");
    EXPECT_EQ(context.GetVariable(ScriptValue("b")).GetText(), "2");
    // Each comma slot binds one name to the param at its position. In slot "b c" only b is bound,
    // so d takes the third value, and the unbound c reads back as its own name.
    EXPECT_EQ(context.GetVariable(ScriptValue("c")).GetText(), "c");  // not bound
    EXPECT_EQ(context.GetVariable(ScriptValue("d")).GetText(), "3");
    EXPECT_EQ(context.GetParamCount(), 3u);  // binding does not take them

    struct {
        const char* line;
        const char* error;
    } failures[] = {
        {"传入 ,a", "传入：接受参数名不能为空!"},
        {"传入 a,b", "t:GetParamValue错误,传入参数不足!"},
    };
    for (const auto& f : failures) {
        ScriptContext failing;
        EXPECT_EQ(RunText(&failing, CompiledLine("传出 1") + CompiledLine(f.line)), kScriptError);
        EXPECT_EQ(failing.GetErrorText().GetText(), f.error);
    }
}

TEST(ScriptContext, ScriptHeaderBindsParameters) {
    ScriptContext context;
    ASSERT_TRUE(context.Init(ScriptValue("脚本开始 s(x, y);\r\n")));
    context.PushParam(ScriptValue("7"));
    // The first Step binds the header's declared names x and y, and one pushed value is too few
    // for two names.
    EXPECT_EQ(context.Step(), kScriptError);
    EXPECT_EQ(context.GetErrorText().GetText(), "s:GetParamValue错误,传入参数不足!");
    ScriptContext ok;
    ASSERT_TRUE(ok.Init(ScriptValue("脚本开始 s(x, y);\r\n")));
    // With two values, y binds to the second one, "8".
    ok.SetParamsFromList("7,8");
    EXPECT_EQ(ok.Step(), kScriptContinue);
    EXPECT_EQ(ok.GetVariable(ScriptValue("y")).GetText(), "8");
}

TEST(ScriptContext, StatementErrors) {
    struct {
        // Some messages are followed by the compiled lines that came after the failing statement,
        // as in the else, if and break rows. The version row fails because 1.5 is above the 1.0
        // set by Init. The match-on-nothing row binds v to the empty value that 传出 "," produced.
        const char* name;
        std::string body;
        std::string error;
    } cases[] = {
        {"unknown word", CompiledLine("打印 x"), "脚本调用了一个无法识别的符号:打印!"},
        {"overlong word", CompiledLine("abcdefghijklmnopq"),
         "脚本调用了一个无法识别的符号:abcdefghijklmnopq!"},
        {"version", CompiledLine("解释器 1.5"), "脚本版本号过高,请换用更高级的脚本解释器!"},
        {"match without end", CompiledLine("匹配 x") + CompiledLine("标记 x"), "匹配错误，没有正确的结束语."},
        {"match on nothing", CompiledLine("传出 ,") + CompiledLine("传入 v") + CompiledLine("匹配 v"),
         "匹配语句不能匹配空."},
        {"else without condition", CompiledLine("否则") + CompiledLine("{") + CompiledLine("}"),
         "Else语法错误，缺乏前置条件\r\n       {;\r\n       };\r\n"},
        {"close without open", CompiledLine("}"), "右括号匹配错误!少了一个左括号,大哥!"},
        {"if without its brace",
         CompiledLine("传出 0") + CompiledLine("传入 c") + CompiledLine("如果 c") + CompiledLine("{"),
         "条件句括号匹配错误!\r\n       {;\r\n"},
        {"break without the loop's brace", CompiledLine("{") + CompiledLine("跳出"), "跳出失败!\r\n"},
        {"break out of plain blocks only",
         CompiledLine("{") + CompiledLine("跳出") + CompiledLine("}") + CompiledLine("}"),
         "跳出失败!\r\n       };\r\n       };\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptContext context;
        // Each row must fail both as Step's return value and as the stored state.
        EXPECT_EQ(RunText(&context, c.body), kScriptError);
        EXPECT_EQ(context.GetState(), kScriptError);
        EXPECT_EQ(context.GetErrorText().GetText(), c.error);
    }
}

TEST(ScriptContext, VersionIsRead) {
    ScriptContext context;
    // The 解释器 statement replaces the 1.0 that Init set.
    EXPECT_EQ(RunText(&context, CompiledLine("解释器 0.5")), kScriptFinished);
    EXPECT_DOUBLE_EQ(context.GetVersion(), 0.5);
}

TEST(ScriptContext, BlockNesting) {
    // Twelve open blocks is the limit. The thirteenth "{" fails and the depth stays at 12. Twelve
    // balanced pairs finish at depth 0 and leave TRUE as param 0.
    for (int depth : {12, 13}) {
        std::string body;
        for (int i = 0; i < depth; ++i) body += CompiledLine("{");
        for (int i = 0; i < depth; ++i) body += CompiledLine("}");
        ScriptContext context;
        int result = RunText(&context, body);
        if (depth == 12) {
            EXPECT_EQ(result, kScriptFinished);
            EXPECT_EQ(context.GetBlockDepth(), 0u);
            EXPECT_EQ(context.GetParam(0).GetText(), "TRUE");  // a closed block's mark
        } else {
            EXPECT_EQ(result, kScriptError);
            EXPECT_EQ(context.GetErrorText().GetText(), "段落嵌套过多!");
            EXPECT_EQ(context.GetBlockDepth(), 12u);
        }
    }
    ScriptContext context;
    // Calling PushBlock directly accepts exactly twelve pushes as well.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_TRUE(context.PushBlock(i));
    EXPECT_FALSE(context.PushBlock(0));
}

TEST(ScriptContext, JumpToALocalNumber) {
    // 跳转 goes to the byte offset that the local holds.
    std::string skipped = CompiledLine("传出 skipped");
    std::string target = CompiledLine("传出 landed");
    std::string head = std::string(kHeader) + CompiledLine("跳转 where");
    // Position is a byte offset into the whole text, header included: the header and jump line
    // plus the skipped line come before target.
    size_t offset = head.size() + skipped.size();
    ScriptContext context;
    ASSERT_TRUE(context.Init(ScriptValue(head + skipped + target)));
    EXPECT_EQ(context.Step(), kScriptContinue);
    context.SetLocal(ScriptValue("where"), ScriptValue::FromUnsigned(static_cast<uint32_t>(offset)));
    // The jump drops this open block, bringing the depth back to 0.
    ASSERT_TRUE(context.PushBlock(0));
    EXPECT_EQ(context.Step(), kScriptContinue);
    EXPECT_EQ(context.GetPosition(), offset);
    EXPECT_EQ(context.GetBlockDepth(), 0u);
    EXPECT_EQ(context.Step(), kScriptContinue);
    EXPECT_EQ(context.GetParam(0).GetText(), "landed");

    // A label not passed yet: the jump does nothing.
    ScriptContext ahead;
    // L has no value yet, so the jump does nothing. 标记 L then gives L an unsigned value.
    EXPECT_EQ(RunText(&ahead, CompiledLine("跳转 L") + CompiledLine("传出 1") + CompiledLine("标记 L")),
              kScriptFinished);
    EXPECT_EQ(ahead.GetParam(0).GetText(), "1");
    EXPECT_EQ(ahead.GetVariable(ScriptValue("L")).GetType(), kScriptTypeUnsigned);
}

TEST(ScriptContext, CallsAndParallel) {
    ScriptContext context;
    // 并行 is counted once per statement. 函数 @which calls the function named by the value of local
    // which. 函数 @none, with no such local, uses the bare name.
    std::string body = CompiledLine("并行") + CompiledLine("并行") + CompiledLine("变量 which = 目标") +
                       CompiledLine("函数 @which") + CompiledLine("函数 @none");
    EXPECT_EQ(RunText(&context, body), kScriptCallPending);
    EXPECT_EQ(context.GetCallName().GetText(), "目标");
    EXPECT_EQ(context.GetState(), kScriptCallPending);
    EXPECT_EQ(context.GetParallelCount(), 2);
    // Stepping after a pending call runs on to the next 函数.
    EXPECT_EQ(context.Step(), kScriptCallPending);  // the run loop goes on after the call
    EXPECT_EQ(context.GetCallName().GetText(), "none");
    EXPECT_EQ(Finish(&context), kScriptFinished);
}

TEST(ScriptContext, VariableStatements) {
    ScriptVariables globals;
    ScriptContext context;
    context.SetGlobals(&globals);
    // 变量 stores the raw text after '=' without evaluating it, and 变量 e with no '=' stores empty
    // text. 全局变量 writes into the globals map with its quotes kept. Defining g a second time is an
    // error naming script t and g.
    std::string body = CompiledLine("变量 a = b + 1") + CompiledLine("变量 e") + CompiledLine("传出 x") +
                       CompiledLine("全局变量 g = \"q\"") + CompiledLine("全局变量 g = 2");
    EXPECT_EQ(RunText(&context, body), kScriptError);
    EXPECT_EQ(context.GetVariable(ScriptValue("a")).GetText(), "b + 1");
    // Without '=' the value is empty and the next statement still runs.
    EXPECT_EQ(context.GetVariable(ScriptValue("e")).GetText(), "");
    EXPECT_EQ(context.GetVariable(ScriptValue("e")).GetType(), kScriptTypeText);
    EXPECT_EQ(context.GetParam(0).GetText(), "x");
    EXPECT_EQ(globals["g"].GetText(), "\"q\"");
    EXPECT_EQ(context.GetErrorText().GetText(), "脚本t全局变量g重复定义!");
}

TEST(ScriptContext, LexerMessagesEndTheStatement) {
    ScriptContext context;
    // A 300-character name is too long for the lexer. Its message starts the error text and ends
    // the run.
    std::string name(300, 'n');
    EXPECT_EQ(RunText(&context, CompiledLine("函数 " + name)), kScriptError);
    EXPECT_EQ(context.GetErrorText().GetText().rfind("前缀超长:", 0), 0u);
}

}  // namespace

namespace {

TEST(ScriptContext, StatementWithoutOperandsKeepsTheNextOne) {
    // "传出;" gives no parameters and the statement after it still runs.
    ScriptContext context;
    // A bare 传出 empties the stack and a bare 传入 binds nothing. Neither one swallows the statement
    // that follows it.
    EXPECT_EQ(RunText(&context, CompiledLine("传出 old") + CompiledLine("传出") + CompiledLine("变量 a = 1") +
                                    CompiledLine("传入") + CompiledLine("变量 b = 2")),
              kScriptFinished);
    EXPECT_EQ(context.GetParamCount(), 0u);
    EXPECT_EQ(context.GetVariable(ScriptValue("a")).GetText(), "1");
    EXPECT_EQ(context.GetVariable(ScriptValue("b")).GetText(), "2");
}

}  // namespace
