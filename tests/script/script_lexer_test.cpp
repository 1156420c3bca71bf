/*
 * Table-driven checks of the static readers in ScriptLexer. Each case gives an input, whether the
 * read succeeds, the text it yields and how many characters it moves past, and every reader is
 * probed exactly at its length limit: word 16, name 32, prefix 256, condition and suffix 1024. On
 * failure the reader fills the optional error value with a fixed prefix followed by the whole
 * input. The remaining tests pin argument counting, assignment detection, bracket matching,
 * tokenising and message formatting.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/script_lexer.h"

namespace {

// consumed counts everything the read moved past, including leading blanks and any terminator it
// swallowed, so a caller can advance by it.
struct LexCase {
    std::string text;
    bool ok;
    std::string value;
    size_t consumed;
};

// A successful read must also produce a text-typed value, even when the word looks like a number
// or is empty.
void CheckLexeme(const LexCase& c, const ScriptLexeme& got) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(got.Ok(), c.ok);
    EXPECT_EQ(got.value.GetText(), c.value);
    EXPECT_EQ(got.consumed, c.consumed);
    if (c.ok) {
        EXPECT_EQ(got.value.GetType(), kScriptTypeText);
    }
}

// A 17-character word fails and consumes nothing, while 16 fits (17 consumed with its space). A
// lone ";" yields an empty word with nothing consumed, but after a word the ';' is taken along, as
// "跳出;" shows.
TEST(ScriptLexer, ReadWord) {
    const std::string w16(16, 'w'), w17(17, 'w');
    const LexCase cases[] = {
        {"  变量 a = 1;", true, "变量", 2 + 4 + 1},  // the ending space is consumed
        {"跳出;", true, "跳出", 5},                  // and so is an ending ';'
        {"如果(x)", true, "如果", 4},                // a '(' is not
        {"否则{", true, "否则", 4},
        {"{;", true, "{", 1},
        {"\r\n}", true, "}", 3},
        {"a\r\nb", true, "a", 1},  // nor a line break
        {";", true, "", 0},
        {"   ", true, "", 3},
        {w16 + " ", true, w16, 17},
        {w17 + " ", false, "", 0},
    };
    for (const LexCase& c : cases) CheckLexeme(c, ScriptLexer::ReadWord(c.text));
}

// Reading stops at '(' or '=' without consuming it, and leading blanks count: "  main(a, b)" gives
// 6. Text made only of blanks, or no text at all, fails, while an empty name before '(' succeeds.
TEST(ScriptLexer, ReadName) {
    const std::string n32(32, 'n'), n33(33, 'n');
    const LexCase cases[] = {
        {"  main(a, b)", true, "main", 6}, {"(a)", true, "", 0},  {"x=1", true, "x", 1},
        {n32 + "()", true, n32, 32},       {"   ", false, "", 0}, {"", false, "", 0},
    };
    for (const LexCase& c : cases) CheckLexeme(c, ScriptLexer::ReadName(c.text, nullptr));

    // The error text quotes the entire input, its leading space included, after "函数名超长:".
    ScriptValue error;
    std::string text = " " + n33 + "(a)";
    EXPECT_FALSE(ScriptLexer::ReadName(text, &error).Ok());
    EXPECT_EQ(error.GetText(), "函数名超长:" + text);
}

// Brackets are matched by depth, so "(a > (b))" ends at the outer ')'. Quotes are ignored: in
// "(\")\")" the first ')' closes it. A missing '(' or an unbalanced text fails; 1024 characters
// inside fit, consuming 1026 with both brackets.
TEST(ScriptLexer, ReadCondition) {
    const std::string inside1024(1024, 'c'), inside1025(1025, 'c');
    const LexCase cases[] = {
        {" (a > (b)) {", true, "a > (b)", 10},
        {"(\")\")", true, "\"", 3},  // quotes are not considered
        {"()", true, "", 2},
        {"x {", false, "", 0},
        {"(a + (b)", false, "", 0},
        {"(" + inside1024 + ")", true, inside1024, 1026},
    };
    for (const LexCase& c : cases) CheckLexeme(c, ScriptLexer::ReadCondition(c.text, nullptr));

    ScriptValue error;
    std::string text = "(" + inside1025 + ")";
    EXPECT_FALSE(ScriptLexer::ReadCondition(text, &error).Ok());
    EXPECT_EQ(error.GetText(), "条件超长:" + text);
}

// The prefix runs to the first '=' or ';' and consumes that sign. Trailing blanks are trimmed from
// the value but not from the count: "  x  = 1;" yields x with 6 consumed. Text with neither sign
// is read whole.
TEST(ScriptLexer, ReadPrefix) {
    const std::string p256(256, 'p'), p257(257, 'p');
    const LexCase cases[] = {
        {"  x  = 1;", true, "x", 6}, {"name;rest", true, "name", 5}, {"t1, t2 = f(a)", true, "t1, t2", 8},
        {"abc", true, "abc", 3},     {"\r\n ;", true, "", 4},        {p256 + ";", true, p256, 257},
    };
    for (const LexCase& c : cases) CheckLexeme(c, ScriptLexer::ReadPrefix(c.text, nullptr));

    ScriptValue error;
    std::string text = p257 + "=1;";
    EXPECT_FALSE(ScriptLexer::ReadPrefix(text, &error).Ok());
    EXPECT_EQ(error.GetText(), "前缀超长:" + text);
}

// The suffix ends at a ';' outside quotes, consuming it: " a + b  ;x" yields "a + b" with 9
// consumed. Trailing blanks are trimmed unless a quote is still open, as in "\"a  ".
TEST(ScriptLexer, ReadSuffix) {
    const std::string s1024(1024, 's'), s1025(1025, 's');
    const LexCase cases[] = {
        {" a + b  ;x", true, "a + b", 9},
        {"\"a;b\" ;", true, "\"a;b\"", 7},
        {"\"a  ", true, "\"a  ", 4},  // spaces inside an open quote stay
        {"x", true, "x", 1},
        {";", true, "", 1},
        {s1024 + ";", true, s1024, 1025},
    };
    for (const LexCase& c : cases) CheckLexeme(c, ScriptLexer::ReadSuffix(c.text, nullptr));

    ScriptValue error;
    std::string text = s1025 + ";";
    EXPECT_FALSE(ScriptLexer::ReadSuffix(text, &error).Ok());
    EXPECT_EQ(error.GetText(), "后缀超长:" + text);
}

// Only commas at the top level count, and a trailing comma adds nothing. A lone "," counts one
// argument, and an empty slot between two commas counts ("a,,b" is 3). Commas inside brackets or
// quotes do not split.
TEST(ScriptLexer, CountArguments) {
    struct {
        const char* list;
        int count;
    } cases[] = {
        {"", 0},  {"  ", 0},   {"a", 1},          {"a, b", 2},    {"a,", 1},   {"a, ", 1},
        {",", 1}, {"a,,b", 3}, {"g(x, y), z", 2}, {"\"x,y\"", 1}, {"\"\"", 1}, {"(x)", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptLexer::CountArguments(c.list), c.count) << c.list;
}

// Only a single '=' counts, not one inside ==, >=, <= or != or inside quotes. Only the first
// statement is examined: in "f(a); x = 1;" the text stops at the first ';'.
TEST(ScriptLexer, HasAssignment) {
    struct {
        const char* text;
        bool value;
    } cases[] = {
        {"x = 1;", true},    {"x == 1;", false},      {"x >= 1;", false},    {"x <= 1", false},
        {"\"a=b\";", false}, {"f(a); x = 1;", false}, {"x=\"=\";", true},    {"t1, t2 = f(a);", true},
        {"f(a);", false},    {"f(a != b);", false},   {"x = a != b;", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptLexer::HasAssignment(c.text), c.value) << c.text;
}

// The search starts inside an already open bracket and returns the index of the ')' that closes
// it: in "a, (b)) c" the inner pair is skipped, giving 6. A ')' inside quotes is skipped; -1 means
// no closing bracket.
TEST(ScriptLexer, FindClosingParen) {
    EXPECT_EQ(ScriptLexer::FindClosingParen("a, (b)) c"), 6);
    EXPECT_EQ(ScriptLexer::FindClosingParen("\")\")"), 3);
    EXPECT_EQ(ScriptLexer::FindClosingParen("a("), -1);
    EXPECT_EQ(ScriptLexer::FindClosingParen(""), -1);
}

// count is 2 for operators, -1 for operands and the argument count for functions. A function token
// consumes through its '(' ("f (a, b)" gives 3). A lone '!' is not an operator, so "!x" yields an
// empty operand with nothing consumed.
TEST(ScriptLexer, NextToken) {
    struct {
        const char* text;
        ScriptTokenKind kind;
        const char* token;
        int count;
        size_t consumed;
    } cases[] = {
        {"  == b", ScriptTokenKind::Operator, "==", 2, 4},
        {"!=b", ScriptTokenKind::Operator, "!=", 2, 2},
        {"+x", ScriptTokenKind::Operator, "+", 2, 1},
        {"<= 1", ScriptTokenKind::Operator, "<=", 2, 2},
        {"< 1", ScriptTokenKind::Operator, "<", 2, 1},
        {"(a", ScriptTokenKind::Punct, "(", 0, 1},
        {" ;", ScriptTokenKind::Punct, ";", 0, 2},
        {"abc + 1", ScriptTokenKind::Operand, "abc", -1, 3},
        {"1.5)", ScriptTokenKind::Operand, "1.5", -1, 3},
        {"\"a b+c\"+1", ScriptTokenKind::Operand, "\"a b+c\"", -1, 7},
        {"f (a, b) + 1", ScriptTokenKind::Function, "f", 2, 3},
        {"g()", ScriptTokenKind::Function, "g", 0, 2},
        {"跳出;", ScriptTokenKind::Word, "跳出", 0, 4},
        {"\r\n ", ScriptTokenKind::End, "", 0, 3},
        {"!x", ScriptTokenKind::Operand, "", -1, 0},
    };
    for (const auto& c : cases) {
        ScriptToken t = ScriptLexer::NextToken(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.text.GetText(), c.token);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.consumed, c.consumed);
        EXPECT_FALSE(t.unclosed);
    }
    // unclosed flags a function call whose argument list never finds its ')'.
    EXPECT_TRUE(ScriptLexer::NextToken("h(x;").unclosed);
}

// Each %s takes the next argument in order. Inserted text is not scanned again, so an argument
// "%s" stays literal; a format without %s comes back unchanged.
TEST(ScriptLexer, FormatScriptMessage) {
    EXPECT_EQ(FormatScriptMessage("脚本%s全局变量%s重复定义!", "s", "g"), "脚本s全局变量g重复定义!");
    EXPECT_EQ(FormatScriptMessage("a%sb", "%s"), "a%sb");
    EXPECT_EQ(FormatScriptMessage("no place", "x"), "no place");
}

}  // namespace
