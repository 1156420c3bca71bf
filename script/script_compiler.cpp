/*
 * Turns script source into flat compiled text. ExtractScript cuts one script out of a source,
 * StripComments removes line comments, and Compile walks the script statement by statement: it
 * copies some statements verbatim and rewrites conditions, loops and expression statements. Each
 * expression goes through a shunting-yard pass into postfix order in the fixed output array. A
 * second pass over that output then emits, for each operator or call, a give-out line of its
 * operands, an operate or function line, and usually a take-in of a temporary. The stacks, their
 * counts and the limit and empty flags are shared state; CompileExpression resets them, and
 * callers read them right after it returns.
 */
#include "script/script_compiler.h"

#include <cstring>

#include "script/script_words.h"

namespace {

constexpr size_t kNone = std::string::npos;

size_t FindSemicolon(std::string_view text, size_t from) {
    return ScriptLexer::FindUnquoted(text, from, ';');
}

size_t FindOpenBrace(std::string_view text, size_t from) {
    return ScriptLexer::FindUnquoted(text, from, '{');
}

// Joins the word, one space and the rest: Joined(w, "a,b") gives w followed by " a,b".
std::string Joined(const char* word, std::string_view rest) {
    std::string statement = word;
    statement += ' ';
    statement.append(rest.data(), rest.size());
    return statement;
}

// Name of the first temporary. Compile takes each condition's result into it before the if, or-if,
// while or for test line reads it.
std::string Temporary0() { return std::string(kTemporaryPrefix) + "0"; }

bool Is(std::string_view text, const char* word) { return text == word; }

// Statements that start with one of these words are copied as they stand, through their ';', with
// no expression compiled.
bool IsCopiedStatement(std::string_view word) {
    static const char* const kWords[] = {kWordInterpreter, kWordTakeIn,   kWordGiveOut, kWordVariable,
                                         kWordGlobal,      kWordFunction, kWordJump,    kWordLabel,
                                         kWordOperate,     kWordReturn,   kWordMatch};
    for (const char* w : kWords) {
        if (word == w) return true;
    }
    return false;
}

}  // namespace

std::string ScriptLine(std::string_view statement) {
    std::string line = ScriptCompiler::kIndent;
    line.append(statement.data(), statement.size());
    line += ";\r\n";
    return line;
}

// The begin and end markers are searched independently from *position. An end that comes before
// the next begin therefore yields a typed empty text, but *position still moves past that end's
// ';' so the next call goes on. A missing marker, or no ';' after the end, returns an untyped
// empty value and leaves *position unchanged.
ScriptValue ScriptCompiler::ExtractScript(const ScriptValue& source, size_t* position) {
    const std::string& text = source.GetText();
    size_t from = *position;
    if (from > text.size()) return ScriptValue();
    size_t begin = text.find(kWordScriptBegin, from);
    size_t end = text.find(kWordScriptEnd, from);
    if (begin == kNone || end == kNone) return ScriptValue();
    // The ';' is searched only after the whole end marker, so the extracted text runs from the
    // begin marker through that ';'.
    size_t semicolon = text.find(';', end + std::strlen(kWordScriptEnd));
    if (semicolon == kNone) return ScriptValue();
    *position = semicolon + 1;
    if (end < begin) return ScriptValue(std::string());
    return ScriptValue(text.substr(begin, semicolon + 1 - begin));
}

void ScriptCompiler::StripComments(ScriptValue* text) {
    const std::string& in = text->GetText();
    // Text with no "//" at all is left untouched and not copied.
    if (in.find("//") == kNone) return;
    std::string out;
    out.reserve(in.size());
    size_t from = 0;
    while (from < in.size()) {
        size_t comment = in.find("//", from);
        if (comment == kNone) {
            out.append(in, from, kNone);
            break;
        }
        // Keeps the text up to the comment. The line feed that ends the comment is dropped with
        // it, so the following line joins this one.
        out.append(in, from, comment - from);
        size_t line_feed = in.find('\n', comment + 2);
        // A comment with no line feed after it runs to the end of the text, so everything after it
        // is dropped.
        if (line_feed == kNone) break;
        from = line_feed + 1;
    }
    // The stripped text keeps the original type and flag.
    ScriptValue stripped(std::move(out), text->GetType(), text->GetFlag());
    *text = stripped;
}

// With no sink, the report is dropped.
void ScriptCompiler::Report(const ScriptValue& text) {
    if (sink_) sink_->ReportError(text);
}

// Priority levels: ';' and '(' are 0, ',' is 1, && and || are 2, & and | are 3, comparisons are 4,
// binary + and - are 5, *, / and % are 10, a tight unary minus is 12, and function names and word
// statements are 15. So in a + b * c, the '*' (10) arriving over '+' (5) pops nothing, while a '+'
// arriving over '*' pops it.
int ScriptCompiler::Priority(const Entry& entry) {
    const std::string& t = entry.token.GetText();
    switch (entry.kind) {
        case ScriptTokenKind::Punct:
            if (t == ";") return 0;
            if (t == ",") return 1;
            return 0;  // '(' coming in
        case ScriptTokenKind::Operator:
            if (t == "&&" || t == "||") return 2;
            if (t == "&" || t == "|") return 3;
            if (t == "+" || t == "-") return entry.tight ? 12 : 5;
            if (t == "*" || t == "/" || t == "%") return 10;
            return 4;  // > < == >= <= !=
        default:
            return 15;  // function names and word statements
    }
}

// An open '(' on the stack is never popped by priority; only its matching ')' removes it, which
// keeps a bracketed group or a call's arguments together. Equal priority also pops, so operators
// of one level group from the left: a - b - c gives a b - c -.
bool ScriptCompiler::ShouldPop(const Entry& stacked, const Entry& incoming) {
    if (stacked.kind == ScriptTokenKind::Punct && stacked.token.EqualsText("(")) return false;
    return Priority(stacked) >= Priority(incoming);
}

// Classifies a '-' by the nearest non-blank character before it. Nothing, '(' or ',' makes it
// leading; an operator character makes it follow an operator; anything else makes it binary. In "a
// * -b" the character before the minus is '*'.
ScriptCompiler::Unary ScriptCompiler::UnaryAt(std::string_view text, size_t index) {
    size_t i = index;
    while (i > 0 && ScriptLexer::IsBlank(text[i - 1])) --i;
    if (i == 0) return Unary::Leading;
    char before = text[i - 1];
    if (before == '(' || before == ',') return Unary::Leading;
    if (std::strchr("!%&*+-/<=>|", before) != nullptr) return Unary::AfterOperator;
    return Unary::No;
}

// Each push checks its fixed array first. On overflow it records which limit was hit, so Reject
// can name it, and returns false so the caller stops at once.
bool ScriptCompiler::PushOutput(const Entry& entry) {
    if (output_count_ >= kMaxOutputEntries) {
        limit_hit_ = true;
        hit_limit_ = "kMaxOutputEntries";
        return false;
    }
    output_[output_count_++] = entry;
    return true;
}

bool ScriptCompiler::PushStack(const Entry& entry) {
    if (operator_count_ >= kMaxPendingOperators) {
        limit_hit_ = true;
        hit_limit_ = "kMaxPendingOperators";
        return false;
    }
    operators_[operator_count_++] = entry;
    return true;
}

bool ScriptCompiler::PushOperator(const Entry& entry) {
    bool is_punct = entry.kind == ScriptTokenKind::Punct;
    if (is_punct && entry.token.EqualsText("(")) return PushStack(entry);
    // A ')' moves operators to the output until it reaches the matching '(' and then discards both
    // brackets.
    if (is_punct && entry.token.EqualsText(")")) {
        while (operator_count_ > 0) {
            const Entry& top = operators_[operator_count_ - 1];
            if (top.kind == ScriptTokenKind::Punct && top.token.EqualsText("(")) {
                --operator_count_;
                return true;
            }
            if (!PushOutput(top)) return false;
            --operator_count_;
        }
        // With no '(' left, the ')' is reported as unbalanced, but compilation goes on with
        // whatever was moved to the output.
        Report(ScriptValue(kMsgUnbalanced));
        return true;
    }
    while (operator_count_ > 0 && ShouldPop(operators_[operator_count_ - 1], entry)) {
        if (!PushOutput(operators_[operator_count_ - 1])) return false;
        --operator_count_;
    }
    // A ',' only pops the previous argument's pending operators, down to the call's '('. It is
    // never stacked itself, so arguments stay separate on the output.
    if (is_punct && entry.token.EqualsText(",")) return true;
    // Every other token is stacked after popping. The closing ';' (priority 0) first pops every
    // pending operator except '(', then stays on the stack and never reaches the output.
    return PushStack(entry);
}

bool ScriptCompiler::PushOperand(const ScriptValue& operand) {
    if (operand_count_ >= kMaxOperands) {
        limit_hit_ = true;
        hit_limit_ = "kMaxOperands";
        return false;
    }
    operands_[operand_count_++] = operand;
    return true;
}

// Picks the lowest-numbered temporary that is not among the waiting operands, so a temporary is
// reused as soon as its value has been consumed. If all five names are still waiting, an untyped
// empty value signals failure.
ScriptValue ScriptCompiler::NewTemporary() const {
    for (int n = 0; n < kTemporaryCount; ++n) {
        std::string name = kTemporaryPrefix + std::to_string(n);
        bool taken = false;
        for (size_t i = 0; i < operand_count_ && !taken; ++i) taken = operands_[i].GetText() == name;
        if (!taken) return ScriptValue(name);
    }
    return ScriptValue();
}

ScriptValue ScriptCompiler::Reject(std::string_view text) {
    limit_hit_ = true;
    // A stack that ran full, or else the temporaries (no free 缓存 name left).
    if (!hit_limit_) hit_limit_ = "kTemporaryCount";
    std::string message = FormatScriptMessage(kMsgExpressionTooComplex, text);
    message += " [";
    message += hit_limit_;
    message += "]";
    // The report carries the rejected expression and, in brackets, the name of the limit. The
    // caller then gets an untyped empty value.
    Report(ScriptValue(message));
    return ScriptValue();
}

// First pass: tokens become postfix entries in output_. Second pass: the output is walked like a
// stack machine to emit lines. For example, "a + b * c;" gives the postfix a b c * +. The '*'
// gives out "b,c", operates, and takes in the first temporary. The '+' then gives out a and that
// temporary and operates, leaving its result untaken for the caller's own take-in.
ScriptValue ScriptCompiler::CompileExpression(std::string_view text) {
    // All shared state is reset, so LimitHit and EndedEmpty describe only this call.
    operator_count_ = 0;
    output_count_ = 0;
    operand_count_ = 0;
    limit_hit_ = false;
    hit_limit_ = nullptr;
    ended_empty_ = false;

    size_t position = 0;
    for (;;) {
        ScriptToken token = ScriptLexer::NextToken(text.substr(position));
        if (token.kind == ScriptTokenKind::End) break;
        // A lone '!' or '=' reads as an empty operand: no expression.
        if (token.kind == ScriptTokenKind::Operand && token.text.IsEmpty()) {
            ended_empty_ = true;
            return ScriptValue();
        }
        // token.start and token.consumed are relative to the substring, so they are shifted by
        // position to index text. at is where the token begins and is used to look behind a minus.
        size_t at = position + token.start;
        position += token.consumed;

        Entry entry;
        entry.token = token.text;
        entry.count = token.count;
        entry.kind = token.kind;
        bool pushed = true;
        switch (token.kind) {
            case ScriptTokenKind::Operator:
            case ScriptTokenKind::Word:
                if (token.kind == ScriptTokenKind::Operator && token.text.EqualsText("-")) {
                    Unary unary = UnaryAt(text, at);
                    // A leading minus, or one after an operator, first outputs a "0" operand so
                    // that the minus works as a binary subtraction: -b becomes 0 b -.
                    if (unary != Unary::No) {
                        Entry zero;
                        zero.token = ScriptValue("0");
                        zero.count = -1;
                        pushed = PushOutput(zero);
                    }
                    if (unary == Unary::AfterOperator) {
                        // Binds tighter than the operator before it: a * -b is
                        // a * (0 - b). It pops nothing when it comes in.
                        entry.tight = true;
                        pushed = pushed && PushStack(entry);
                        break;
                    }
                }
                pushed = pushed && PushOperator(entry);
                break;
            case ScriptTokenKind::Punct:
                // Punctuation never takes operands in the second pass, so its count is cleared.
                entry.count = 0;
                pushed = PushOperator(entry);
                break;
            case ScriptTokenKind::Operand:
                pushed = PushOutput(entry);
                break;
            case ScriptTokenKind::Function: {
                // A call without its closing ')' gives an untyped empty value, with nothing
                // reported and no limit flag set.
                if (token.unclosed) return ScriptValue();
                Entry open;
                open.token = ScriptValue("(");
                open.kind = ScriptTokenKind::Punct;
                // The function name is stacked with a '(' of its own above it. The call's ')'
                // closes that '(', and the next operator or ';' then pops the name to the output
                // after its arguments.
                pushed = PushOperator(entry) && PushOperator(open);
                break;
            }
            case ScriptTokenKind::End:
                break;
        }
        // Any failed push ends the expression through Reject.
        if (!pushed) return Reject(text);
    }

    std::string lines;
    for (size_t i = 0; i < output_count_; ++i) {
        const Entry& entry = output_[i];
        // Operands wait on operands_ until an operator or a call takes them.
        if (entry.kind == ScriptTokenKind::Operand) {
            if (!PushOperand(entry.token)) return Reject(text);
            continue;
        }
        // Entries without an operand count emit a single line: a word statement as it stands, or
        // anything else as a function line with no give-out before it.
        if (entry.count <= 0) {
            if (entry.kind == ScriptTokenKind::Word)
                lines += ScriptLine(entry.token.GetText());
            else
                lines += ScriptLine(Joined(kWordFunction, entry.token.GetText()));
            continue;
        }
        size_t n = static_cast<size_t>(entry.count);
        // Too few waiting operands gives an untyped empty value, with no report and no limit flag.
        if (operand_count_ < n) return ScriptValue();
        std::string arguments;
        // The last n waiting operands, oldest first, become the given-out arguments; with b and c
        // on top, the line gives out "b,c".
        for (size_t k = operand_count_ - n; k < operand_count_; ++k) {
            if (k > operand_count_ - n) arguments += ',';
            arguments += operands_[k].GetText();
        }
        lines += ScriptLine(Joined(kWordGiveOut, arguments));
        operand_count_ -= n;
        // The temporary is chosen after the n operands are dropped, so a temporary just consumed
        // can hold this result.
        ScriptValue temporary = NewTemporary();
        if (temporary.GetType() == kScriptTypeNone) return Reject(text);
        const char* word = entry.kind == ScriptTokenKind::Operator ? kWordOperate : kWordFunction;
        lines += ScriptLine(Joined(word, entry.token.GetText()));
        // The result is taken into a temporary only when more follows. The final operation leaves
        // its result for the caller's take-in, such as a target or the first temporary of a
        // condition.
        if (i + 1 < output_count_ || operand_count_ > 0) {
            lines += ScriptLine(Joined(kWordTakeIn, temporary.GetText()));
            if (!PushOperand(temporary)) return Reject(text);
        }
    }
    // Operands left over, as in a bare "a;" or a top-level comma list, are given out together as
    // the expression's result.
    if (operand_count_ > 0) {
        std::string arguments;
        for (size_t k = 0; k < operand_count_; ++k) {
            if (k > 0) arguments += ',';
            arguments += operands_[k].GetText();
        }
        lines += ScriptLine(Joined(kWordGiveOut, arguments));
    }
    return ScriptValue(std::move(lines));
}

// A '=' outside quotes marks a "target =" prefix. The expression after it is compiled, and a
// take-in of the target follows, so the expression's final result lands there. Compile uses this
// for the first and third parts of a for header.
ScriptValue ScriptCompiler::CompileStatement(std::string_view text) {
    limit_hit_ = false;
    hit_limit_ = nullptr;
    std::string lines;
    std::string_view rest = text;
    ScriptValue target;
    bool has_target = false;
    if (ScriptValue(std::string(text)).FindUnquoted('=', 0) < text.size()) {
        ScriptLexeme prefix = ScriptLexer::ReadPrefix(text, nullptr);
        // A target that cannot be read gives a typed empty text.
        if (!prefix.Ok()) return ScriptValue(std::string());
        target = prefix.value;
        has_target = true;
        rest = text.substr(prefix.consumed);
    }
    ScriptLexeme expression = ScriptLexer::ReadSuffix(rest, nullptr);
    if (expression.Ok()) {
        // The appended ';' is what pops the remaining operators to the output; without it they
        // would stay stacked and never produce lines.
        ScriptValue compiled = CompileExpression(expression.value.GetText() + ";");
        if (limit_hit_) return ScriptValue();
        // Unlike a limit, which gives an untyped value, an expression ended early gives a typed
        // empty text, so the statement adds no lines, not even the target take-in.
        if (ended_empty_) return ScriptValue(std::string());
        lines += compiled.GetText();
    }
    if (has_target) lines += ScriptLine(Joined(kWordTakeIn, target.GetText()));
    return ScriptValue(std::move(lines));
}

bool ScriptCompiler::CompileCondition(std::string_view condition, std::string* out) {
    std::string text(condition);
    text += ';';
    ScriptValue lines = CompileExpression(text);
    // A rejected expression has already been reported by Reject.
    if (limit_hit_) return false;
    // An expression that yields no lines, such as one with too few operands, an unclosed call, or
    // a lone '!' or '=', is reported as a bad condition.
    if (lines.IsEmpty()) {
        Report(FormatScriptMessage(kMsgBadCondition, condition));
        return false;
    }
    *out += lines.GetText();
    return true;
}

// Works like CompileStatement, but it reports lexer errors and returns through *consumed how much
// of text the statement used, so Compile can continue after it. It returns false only for a target
// that cannot be read or a rejected expression.
bool ScriptCompiler::CompileExpressionStatement(std::string_view text, size_t* consumed, std::string* out) {
    ScriptValue error;
    size_t used = 0;
    ScriptValue target;
    bool has_target = false;
    if (ScriptLexer::HasAssignment(text)) {
        ScriptLexeme prefix = ScriptLexer::ReadPrefix(text, &error);
        if (!prefix.Ok()) {
            Report(error);
            return false;
        }
        target = prefix.value;
        has_target = true;
        used = prefix.consumed;
    }
    ScriptLexeme expression = ScriptLexer::ReadSuffix(text.substr(used), &error);
    if (expression.Ok()) {
        used += expression.consumed;
        ScriptValue lines = CompileExpression(expression.value.GetText() + ";");
        if (limit_hit_) return false;
        // A statement ended by a lone '!' or '=' is consumed without any lines, its target take-in
        // included.
        if (ended_empty_) {
            *consumed = used;
            return true;
        }
        *out += lines.GetText();
    } else {
        // The statement is left out; go on after its ';'.
        Report(error);
        size_t semicolon = FindSemicolon(text, used);
        used = semicolon == kNone ? text.size() : semicolon + 1;
    }
    if (has_target) *out += ScriptLine(Joined(kWordTakeIn, target.GetText()));
    *consumed = used;
    return true;
}

// Each round reads the word at position and picks one form: a copied statement, a word statement,
// if or or-if, while or for, else, or otherwise an expression statement. next is where the
// following round starts.
ScriptValue ScriptCompiler::Compile(const ScriptValue& script) {
    const std::string_view text = script.GetText();
    std::string out;
    size_t position = 0;
    while (position < text.size()) {
        size_t word_start = ScriptLexer::SkipBlanks(text, position);
        if (word_start >= text.size()) break;
        size_t next = position;
        ScriptLexeme word = ScriptLexer::ReadWord(text.substr(position));
        std::string_view w = word.Ok() ? std::string_view(word.value.GetText()) : std::string_view();
        size_t after_word = position + word.consumed;
        ScriptValue error;

        // Copied statements are written from their word through the next unquoted ';'. Only the
        // begin and end markers are left unindented.
        if (word.Ok() && (Is(w, kWordScriptBegin) || Is(w, kWordScriptEnd) || IsCopiedStatement(w))) {
            size_t semicolon = FindSemicolon(text, word_start);
            size_t stop = semicolon == kNone ? text.size() : semicolon + 1;
            if (!Is(w, kWordScriptBegin) && !Is(w, kWordScriptEnd)) out += kIndent;
            out.append(text.data() + word_start, stop - word_start);
            out += "\r\n";
            next = stop;
        } else if (word.Ok() && ScriptLexer::IsWordStatement(w)) {
            out += ScriptLine(w);
            next = after_word;
        } else if (word.Ok() &&
                   (Is(w, kWordIf) || Is(w, kWordOrIf) || Is(w, kWordWhile) || Is(w, kWordFor))) {
            ScriptLexeme condition = ScriptLexer::ReadCondition(text.substr(after_word), &error);
            if (!condition.Ok()) {
                if (error.IsEmpty())
                    Report(FormatScriptMessage(kMsgIfBraces, text.substr(word_start)));
                else
                    Report(error);
                return ScriptValue();
            }
            size_t after_condition = after_word + condition.consumed;
            std::string_view c = condition.value.GetText();
            // CompileExpression leaves the condition's final result untaken, so this take-in
            // stores it in the first temporary, which the test line that follows then reads.
            const std::string take_temporary = ScriptLine(Joined(kWordTakeIn, Temporary0()));
            if (Is(w, kWordIf) || Is(w, kWordOrIf)) {
                if (!CompileCondition(c, &out)) return ScriptValue();
                out += take_temporary;
                out += ScriptLine(Joined(w.data(), Temporary0()));
                // For if and or-if, the text after the condition, including any brace, is left to
                // later rounds.
                next = after_condition;
            } else {
                if (Is(w, kWordWhile)) {
                    out += ScriptLine(kMarkWhileStart);
                    if (!CompileCondition(c, &out)) return ScriptValue();
                    out += take_temporary;
                    out += ScriptLine(Joined(kWordWhile, Temporary0()));
                } else {
                    // The for header splits at its two unquoted semicolons. For "i=0;i<3;i=i+1", u
                    // is 3 and v is 7, so the init is "i=0;", the condition is "i<3" and the step
                    // is "i=i+1".
                    size_t u = FindSemicolon(c, 0);
                    size_t v = u == kNone ? kNone : FindSemicolon(c, u + 1);
                    // Fewer than two semicolons in the header is reported as a bad condition.
                    if (v == kNone) {
                        Report(FormatScriptMessage(kMsgBadCondition, c));
                        return ScriptValue();
                    }
                    ScriptValue init = CompileStatement(c.substr(0, u + 1));
                    if (limit_hit_) return ScriptValue();
                    ScriptValue step = CompileStatement(c.substr(v + 1));
                    if (limit_hit_) return ScriptValue();
                    // Lines go out in this order: init, start marker, step, begin marker,
                    // condition, then the for-if test.
                    out += init.GetText();
                    out += ScriptLine(kMarkForStart);
                    out += step.GetText();
                    out += ScriptLine(kMarkForBegin);
                    if (!CompileCondition(c.substr(u + 1, v - u - 1), &out)) return ScriptValue();
                    out += take_temporary;
                    out += ScriptLine(Joined(kMarkForIf, Temporary0()));
                }
                // The loop's own opening brace gives no line.
                size_t brace = FindOpenBrace(text, after_condition);
                // A loop with no '{' after its condition is reported, and the whole compilation
                // fails.
                if (brace == kNone) {
                    Report(FormatScriptMessage(kMsgBadCondition, text.substr(word_start)));
                    return ScriptValue();
                }
                // Compilation resumes just after the loop's opening brace.
                next = brace + 1;
            }
        } else if (word.Ok() && Is(w, kWordElse)) {
            out += ScriptLine(kWordElse);
            next = after_word;
        } else {
            size_t consumed = 0;
            // Anything else is an expression statement that starts at the word. It reports its own
            // lexer errors, and only an unreadable target or a rejected expression fails the
            // compilation.
            if (!CompileExpressionStatement(text.substr(word_start), &consumed, &out)) return ScriptValue();
            next = word_start + consumed;
        }
        // Every round moves on, whatever a lexer consumed.
        position = next > position ? next : position + 1;
    }
    return ScriptValue(std::move(out));
}
