// Lexers shared by the script compiler and the statement executor. Each one
// reads from the start of the view it is given (the view runs to the end of
// the whole text) and reports how many bytes it consumed. A failing lexer
// returns an untyped empty value and, where it has a message, writes it into
// the caller's error text.
//
// A blank is a space, CR or LF. A byte stands outside quotes when an even
// number of '"' bytes precede it in the text being read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/script_value.h"

struct ScriptLexeme {
    ScriptValue value;    // type 5 on success, untyped and empty on failure
    size_t consumed = 0;  // bytes consumed from the start, leading blanks included
    bool Ok() const { return value.GetType() != kScriptTypeNone; }
};

enum class ScriptTokenKind {
    End,       // nothing left but blanks
    Operator,  // + - * / % & | > < == && || >= <= != (count 2)
    Punct,     // ( ) , ; (count 0)
    Word,      // a word statement such as 跳出 (count 0)
    Function,  // a name followed by '(' (count: its arguments)
    Operand,   // anything else (count -1)
};

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::End;
    ScriptValue text;
    int count = 0;
    size_t start = 0;       // offset of the token after the leading blanks
    size_t consumed = 0;    // leading blanks included; a function's '(' included
    bool unclosed = false;  // a function whose '(' has no closing ')'
};

class ScriptLexer {
public:
    // Longest statement word: the longest keyword or marker ("%WhileStart%")
    // with room to spare; a longer word is an unknown word.
    static constexpr size_t kMaxWordBytes = 16;
    // Longest script or function name ("函数名超长" beyond), the size of the
    // language's name fields.
    static constexpr size_t kMaxNameBytes = 32;
    // Longest condition of 如果, 当 and 从 ("条件超长" beyond).
    static constexpr size_t kMaxConditionBytes = 1024;
    // Longest text before '=' or ';' ("前缀超长" beyond): a name or a target.
    static constexpr size_t kMaxPrefixBytes = 256;
    // Longest text after '=' ("后缀超长" beyond): a value or an expression.
    static constexpr size_t kMaxSuffixBytes = 1024;

    static bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }
    // NUL, space, '(', ')', ',', ';', '='.
    static bool IsNameEnd(char c);
    // 并行, 整数, 小数, 句柄, 字符, 默认类型, 匹配完毕, "{", "}", 跳出.
    static bool IsWordStatement(std::string_view word);
    static size_t SkipBlanks(std::string_view text, size_t from);
    // First byte c at or after from that stands outside quotes (the walk
    // starts outside quotes), or npos.
    static size_t FindUnquoted(std::string_view text, size_t from, char c);

    // A statement word: "{" or "}" alone, else the bytes up to a blank, '(',
    // ';', '{' or the end. A space or ';' ending a word is consumed. More than
    // 16 bytes fail with nothing consumed and no message.
    static ScriptLexeme ReadWord(std::string_view text);
    // Bytes up to a name end, not consumed; more than 32 fail with
    // "函数名超长:%s"; nothing left fails. An empty name is a success.
    static ScriptLexeme ReadName(std::string_view text, ScriptValue* error);
    // Between the first '(' and the ')' closing it, consumed through that
    // ')'; more than 1024 bytes inside fail with "条件超长:%s".
    static ScriptLexeme ReadCondition(std::string_view text, ScriptValue* error);
    // Up to '=' or ';' (consumed) or the end, trailing spaces dropped; more
    // than 256 bytes fail with "前缀超长:%s".
    static ScriptLexeme ReadPrefix(std::string_view text, ScriptValue* error);
    // Up to the first ';' outside quotes (consumed) or the end, trailing
    // spaces outside quotes dropped; more than 1024 bytes fail with
    // "后缀超长:%s".
    static ScriptLexeme ReadSuffix(std::string_view text, ScriptValue* error);

    // Commas outside quotes and nested parentheses, plus one when something
    // other than blanks and name ends follows the last of them.
    static int CountArguments(std::string_view list);
    // An '=' outside quotes before the first ';' outside quotes, neither after
    // '>', '<', '=' or '!' nor before '='.
    static bool HasAssignment(std::string_view statement);
    // Index of the ')' closing a '(' just before the view; -1 when none.
    static long FindClosingParen(std::string_view after_paren);
    // The next expression token.
    static ScriptToken NextToken(std::string_view text);
};

// Fills the "%s" places of a message in order (missing arguments give empty
// text; further arguments are ignored).
std::string FormatScriptMessage(const char* format, std::string_view first = {},
                                std::string_view second = {});
