// Compiles script source into the flat statement text that ScriptContext
// runs: one simple statement per line, control structures rewritten into
// marker statements, expressions broken into two-operand steps that pass
// their operands through the parameter vector.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "script/script_lexer.h"
#include "script/script_value.h"

// Where the compiler and the loader send the texts the user must see; the
// interpreter's run time implements it (it shows them as floating text).
class ScriptErrorSink {
public:
    virtual ~ScriptErrorSink() = default;
    virtual void ReportError(const ScriptValue& text) = 0;
};

class ScriptCompiler {
public:
    // Fixed stacks of the expression compiler: the sizes the script language
    // is written for (scripts are outside input, so a deeper expression is
    // refused, naming the stack, instead of growing them). Operators waiting
    // for their right side, "(" included: 40 nested parentheses.
    static constexpr size_t kMaxPendingOperators = 40;
    // Tokens of one expression in postfix order: a call of 59 arguments.
    static constexpr size_t kMaxOutputEntries = 60;
    // Operands of one expression waiting for their operator.
    static constexpr size_t kMaxOperands = 60;
    // Temporaries 缓存0 to 缓存4: the names the run time keeps for partial
    // results (one digit after the prefix).
    static constexpr int kTemporaryCount = 5;
    // Indent of every compiled line but the header and the end line.
    static constexpr char kIndent[] = "       ";

    explicit ScriptCompiler(ScriptErrorSink* sink = nullptr) : sink_(sink) {}

    // The next script of a source (from 脚本开始 through the ';' after the
    // next 脚本结束, type 5; empty when that 脚本结束 stands before the
    // 脚本开始), moving *position past it; an untyped empty value when none
    // is left.
    static ScriptValue ExtractScript(const ScriptValue& source, size_t* position);
    // Deletes every "//" through the next line feed (inside quotes too).
    static void StripComments(ScriptValue* text);

    // The compiled text of one script; an untyped empty value when the
    // compilation fails (the reason has been reported).
    ScriptValue Compile(const ScriptValue& script);
    // Lines of one simple statement (an optional "target =" and an
    // expression, with or without the final ';').
    ScriptValue CompileStatement(std::string_view text);
    // Lines of an expression ending with ';'. An untyped empty value when it
    // yields no lines because it cannot be compiled; see LimitHit().
    ScriptValue CompileExpression(std::string_view text);
    // True when the last expression needed more than a fixed stack holds
    // (operators, output, operands, temporaries) and was rejected.
    bool LimitHit() const { return limit_hit_; }
    // The name of the limit that rejected it ("kMaxOperands", ...), or null.
    const char* HitLimit() const { return hit_limit_; }
    // True when the last expression was ended by a token that consumes no
    // byte (a lone '!' or '='): its statement then produces no lines at all.
    bool EndedEmpty() const { return ended_empty_; }

private:
    enum class Unary { No, Leading, AfterOperator };
    struct Entry {
        ScriptValue token;
        int count = 0;
        ScriptTokenKind kind = ScriptTokenKind::Operand;
        bool tight = false;  // a unary minus after an operator
    };

    void Report(const ScriptValue& text);
    void Report(const std::string& text) { Report(ScriptValue(text)); }
    static int Priority(const Entry& entry);
    static bool ShouldPop(const Entry& stacked, const Entry& incoming);
    static Unary UnaryAt(std::string_view text, size_t index);
    bool PushOutput(const Entry& entry);
    bool PushStack(const Entry& entry);
    bool PushOperator(const Entry& entry);
    bool PushOperand(const ScriptValue& operand);
    ScriptValue NewTemporary() const;
    ScriptValue Reject(std::string_view text);
    // Condition lines of 如果, 或者, 当 and 从; false (reported) when the
    // condition yields none.
    bool CompileCondition(std::string_view condition, std::string* out);
    bool CompileExpressionStatement(std::string_view text, size_t* consumed, std::string* out);

    ScriptErrorSink* sink_;
    std::array<Entry, kMaxPendingOperators> operators_;
    std::array<Entry, kMaxOutputEntries> output_;
    std::array<ScriptValue, kMaxOperands> operands_;
    size_t operator_count_ = 0;
    size_t output_count_ = 0;
    size_t operand_count_ = 0;
    bool limit_hit_ = false;
    const char* hit_limit_ = nullptr;
    bool ended_empty_ = false;
};

// One compiled line: the indent, the statement text, ';' and CR LF.
std::string ScriptLine(std::string_view statement);
