/*
 * Runs one compiled script text one statement at a time. Init stores the text and ParseHeader
 * reads the script name and parameter count. Each Step then reads a statement word at position_
 * and hands it to a Do handler, which moves position_ past its operands. The handlers share
 * params_ for arguments, operands and results, locals_ plus an optional shared globals map for
 * variables, and the fixed stack blocks_/depth_. That stack holds 0 for a plain block and, for a
 * loop, the position just after its start marker, so a closing brace can jump back. Failures set
 * state_ to kScriptError with the text in error_, and a function statement returns
 * kScriptCallPending with the callee in call_name_.
 */
#include "script/script_context.h"

#include <algorithm>
#include <cstring>

#include "script/script_lexer.h"
#include "script/script_words.h"

namespace {

// Alias for std::string::npos, compared against the results of the finds below and of
// FindSemicolon.
constexpr size_t kNone = std::string::npos;

// The position of the next ';' at or after from as ScriptLexer::FindUnquoted reports it, or kNone
// when there is none.
size_t FindSemicolon(std::string_view text, size_t from) {
    return ScriptLexer::FindUnquoted(text, from, ';');
}

// A loop's opening brace gives no line of its own; its start marker stands
// for it when block walks count braces, so that a walk passes over a whole
// nested loop. The length of the marker at i, or 0.
size_t LoopStartAt(std::string_view text, size_t i) {
    // Both markers are tried at i; compare limits the length to the text end, so a marker cut
    // short by the end does not match.
    for (const char* marker : {kMarkWhileStart, kMarkForStart}) {
        size_t length = std::strlen(marker);
        if (text.compare(i, length, marker) == 0) return length;
    }
    return 0;
}

// The bytes of a statement word that ReadWord refused (too long).
std::string_view WordAt(std::string_view text) {
    // Skips leading blanks and then takes bytes up to a blank, '(', ';', '{' or the text end; e.g.
    // "  abc(1);" gives "abc", used only in the error message.
    size_t start = ScriptLexer::SkipBlanks(text, 0);
    size_t end = start;
    while (end < text.size() && !ScriptLexer::IsBlank(text[end]) && text[end] != '(' && text[end] != ';' &&
           text[end] != '{')
        ++end;
    return text.substr(start, end - start);
}

}  // namespace

bool ScriptContext::Init(const ScriptValue& compiled) {
    // Earlier text means a used context, so Reset clears params, locals and the call name; Reset
    // leaves the block depth and parallel count as they are.
    if (!text_.IsEmpty()) Reset();
    std::string text = compiled.GetText();
    // Only the bytes before the first NUL are kept, so "ab\0cd" is stored as "ab".
    size_t nul = text.find('\0');
    if (nul != kNone) text.resize(nul);
    // The limit keeps every position within the 32 bits of position_ and of label values.
    if (text.size() > kMaxTextBytes) return false;
    text_ = ScriptValue(std::move(text), compiled.GetType(), compiled.GetFlag());
    version_ = 1.0;
    position_ = 0;
    state_ = 0;
    // Init's result is the header's result; the text stays stored even when the header fails.
    return ParseHeader();
}

bool ScriptContext::ParseHeader() {
    std::string_view text = text_.GetText();
    // The first begin word anywhere in the text counts, even with other text before it; without
    // one the header fails and error_ is left as it is.
    size_t begin = text.find(kWordScriptBegin);
    if (begin == kNone) return false;
    size_t after = begin + std::strlen(kWordScriptBegin);
    // ReadName reads the text after the word and may write its own error into error_;
    // name.consumed is relative to after.
    ScriptLexeme name = ScriptLexer::ReadName(text.substr(after), &error_);
    if (!name.Ok()) return false;
    if (name.value.IsEmpty()) {
        error_.AssignText(kMsgEmptyScriptName);
        return false;
    }
    name_ = name.value;
    size_t open = text.find('(', after + name.consumed);
    if (open == kNone) return false;
    size_t close = text.find(')', open + 1);
    if (close == kNone) return false;
    int count = ScriptLexer::CountArguments(text.substr(open + 1, close - open - 1));
    // The count is clamped to fit the byte field; e.g. 300 names are stored as 255.
    declared_params_ = static_cast<uint8_t>(std::min(count, 255));
    return true;
}

void ScriptContext::Reset() {
    params_.clear();
    locals_.clear();
    version_ = 0.0;
    position_ = 0;
    call_name_.ClearType();
    // The text keeps its type and flag but becomes empty, so Step at position 0 reports finished
    // (0 >= 0) until Init stores new text.
    text_ = ScriptValue(std::string(), text_.GetType(), text_.GetFlag());
}

std::string_view ScriptContext::Rest() const {
    // After a word whose statement already ended with ';', operand readers see nothing and so
    // cannot read into the next statement.
    if (word_ended_statement_) return std::string_view();
    std::string_view text = text_.GetText();
    return position_ < text.size() ? text.substr(position_) : std::string_view();
}

// Unlike Rest, ignores word_ended_statement_, so block walks and messages always see the text that
// follows.
std::string_view ScriptContext::Remaining() const {
    std::string_view text = text_.GetText();
    return position_ < text.size() ? text.substr(position_) : std::string_view();
}

int ScriptContext::Fail(std::string text) {
    error_.AssignText(text);
    // Step refuses to run only in the stopped and finished states, not in this one.
    state_ = kScriptError;
    return kScriptError;
}

int ScriptContext::FailLexer(const ScriptValue& error) {
    // The lexer's error value is copied whole, type included, rather than a message being built.
    error_ = error;
    state_ = kScriptError;
    return kScriptError;
}

void ScriptContext::MovePastSemicolon() {
    // Does nothing when the word already consumed the ';'; otherwise moves just past the next
    // unquoted ';', or to the text end, which Step then reports as finished.
    if (word_ended_statement_) return;
    std::string_view text = text_.GetText();
    size_t semicolon = FindSemicolon(text, position_);
    position_ = static_cast<uint32_t>(semicolon == kNone ? text.size() : semicolon + 1);
}

size_t ScriptContext::PushParam(const ScriptValue& value) {
    params_.push_back(value);
    // The new count, which is the 1-based index of the pushed value.
    return params_.size();
}

ScriptValue ScriptContext::PopParam() {
    // An empty stack yields a default ScriptValue rather than a failure.
    if (params_.empty()) return ScriptValue();
    ScriptValue last = params_.back();
    params_.pop_back();
    return last;
}

ScriptValue ScriptContext::GetParam(size_t index) const {
    return index < params_.size() ? params_[index] : ScriptValue();
}

size_t ScriptContext::SetParamsFromList(std::string_view list) {
    // Appends to the existing params without clearing them. Splits at commas outside double
    // quotes, and the quotes stay in the item. Leading spaces are trimmed from every item,
    // trailing spaces only from items before a comma. Empty middle items are kept but an empty
    // last item is dropped: "a, ,b" gives a, empty, b, and "a," gives only a.
    if (list.empty()) return params_.size();
    size_t from = 0;
    bool quoted = false;
    // Runs one step past the end so that the same code handles the last item.
    for (size_t i = 0; i <= list.size(); ++i) {
        bool last = i == list.size();
        if (!last) {
            if (list[i] == '"') quoted = !quoted;
            if (list[i] != ',' || quoted) continue;
        }
        std::string_view item = list.substr(from, i - from);
        size_t lead = 0;
        while (lead < item.size() && item[lead] == ' ') ++lead;
        item.remove_prefix(lead);
        if (last) {
            if (!item.empty()) params_.push_back(ScriptValue(std::string(item)));
        } else {
            while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
            params_.push_back(ScriptValue(std::string(item)));
            from = i + 1;
        }
    }
    return params_.size();
}

std::string ScriptContext::JoinParams() const {
    std::string joined;
    for (size_t i = 0; i < params_.size(); ++i) {
        // Values are joined with ',' and no spaces, and no quotes are added around them.
        if (i > 0) joined += ',';
        joined += params_[i].GetText();
    }
    return joined;
}

void ScriptContext::PushArgument(std::string_view argument) {
    // Quotes are stripped only when there are at least two bytes and both ends are '"'; globals
    // are not consulted here, unlike in GetVariable.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
        params_.push_back(ScriptValue(std::string(argument.substr(1, argument.size() - 2))));
        return;
    }
    auto local = locals_.find(std::string(argument));
    if (local != locals_.end()) {
        params_.push_back(local->second);
        return;
    }
    params_.push_back(ScriptValue(std::string(argument)));
}

ScriptValue ScriptContext::GetVariable(const ScriptValue& name) const {
    // Locals shadow globals of the same name, and an unknown name evaluates to itself, so a
    // literal such as TRUE passes through unchanged.
    auto local = locals_.find(name.GetText());
    if (local != locals_.end()) return local->second;
    if (globals_) {
        auto global = globals_->find(name.GetText());
        if (global != globals_->end()) return global->second;
    }
    return name;
}

void ScriptContext::SetLocal(const ScriptValue& name, const ScriptValue& value) {
    locals_[name.GetText()] = value;
}

bool ScriptContext::GetParamValue(size_t index, const ScriptValue& name) {
    // Copies params_[index] into a local called name. With too few parameters, the error text
    // names the script but the state is left unchanged.
    if (index < params_.size()) {
        SetLocal(name, params_[index]);
        return true;
    }
    error_.AssignText(FormatScriptMessage(kMsgTooFewParams, name_.GetText()));
    return false;
}

bool ScriptContext::PushBlock(uint32_t entry) {
    // With kMaxBlockDepth 12, a push at depth 12 (a 13th entry) is refused; the message goes to
    // error_ and callers set the error state.
    if (depth_ >= kMaxBlockDepth) {
        error_.AssignText(kMsgTooDeep);
        return false;
    }
    blocks_[depth_++] = entry;
    return true;
}

// statement: word [operands] ";" | "{" | "}"; one per call, dispatched on
// the word (脚本结束 and 返回 end the script; 匹配完毕 and %ForBeGin% are
// passed; 并行 and the type words set a mode).
int ScriptContext::Step() {
    // Reaching or passing the text end finishes the script whatever the state is.
    if (position_ >= text_.GetLength()) {
        state_ = kScriptFinished;
        return kScriptFinished;
    }
    if (state_ == kScriptStopped || state_ == kScriptFinished) return state_;
    state_ = kScriptContinue;
    // Cleared before reading so that Rest returns the text after the position for ReadWord.
    word_ended_statement_ = false;
    ScriptLexeme read = ScriptLexer::ReadWord(Rest());
    if (!read.Ok()) return Fail(FormatScriptMessage(kMsgUnknownWord, WordAt(Rest())));
    position_ += static_cast<uint32_t>(read.consumed);
    const std::string& w = read.value.GetText();
    // The statement ended with the word when the byte just before the new position is ';'. Braces
    // and the empty word never set this flag. It empties Rest and turns MovePastSemicolon into a
    // no-op for this statement.
    word_ended_statement_ =
        !w.empty() && w != kWordOpenBlock && w != kWordCloseBlock && text_.GetText()[position_ - 1] == ';';

    if (w == kWordVariable) return DoVariable(false);
    if (w == kWordGlobal) return DoVariable(true);
    if (w == kWordTakeIn) return DoTakeIn();
    if (w == kWordGiveOut) return DoGiveOut();
    if (w == kWordFunction) return DoFunction();
    if (w == kWordJump) return DoJump();
    if (w == kWordLabel) return DoLabel();
    if (w == kWordOperate) return DoOperate();
    if (w == kWordScriptBegin) return DoScriptBegin();
    if (w == kWordScriptEnd || w == kWordReturn) {
        // The end and return words reset state and position to 0 but keep the text; the finished
        // code is returned without being stored in state_.
        state_ = 0;
        position_ = 0;
        return kScriptFinished;
    }
    if (w == kWordInterpreter) return DoInterpreter();
    if (w == kWordMatch) return DoMatch();
    // The match-end word and the for-begin marker have no action of their own.
    if (w == kWordMatchEnd || w == kMarkForBegin) return kScriptContinue;
    if (w == kWordIf || w == kWordOrIf) return DoIf();
    if (w == kWordElse) return DoElse();
    if (w == kMarkWhileStart) return DoLoopStart(false);
    if (w == kWordWhile) return DoWhile();
    if (w == kWordBreak) return DoBreak();
    if (w == kMarkForStart) return DoLoopStart(true);
    if (w == kMarkForIf) return DoForIf();
    if (w == kWordOpenBlock) return DoOpenBlock();
    if (w == kWordCloseBlock) return DoCloseBlock();
    if (w == kWordParallel) {
        // Each parallel word raises the count by one; it is read back through GetParallelCount.
        ++parallel_;
        return kScriptContinue;
    }
    static const char* const kModes[] = {kWordTypeDefault, kWordTypeInt, kWordTypeUnsigned, kWordTypeDouble,
                                         kWordTypeText};
    // The index of the matching type word becomes type_mode_. DoOperate maps modes 1 to 4 onto one
    // forced type and leaves mode 0 to ClassifyNumber.
    for (int mode = 0; mode < 5; ++mode) {
        if (w == kModes[mode]) {
            type_mode_ = mode;
            return kScriptContinue;
        }
    }
    if (w.empty()) {
        // The empty word stands for the lone ';', which this one-byte step passes.
        ++position_;  // a lone ';'
        return kScriptContinue;
    }
    return Fail(FormatScriptMessage(kMsgUnknownWord, w));
}

// 变量 name [= value];  全局变量 name [= value];
int ScriptContext::DoVariable(bool global) {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    std::string_view rest = Rest();
    // Without '=' the value is empty and the next statement stays unread.
    bool has_value = name.consumed > 0 && name.consumed <= rest.size() && rest[name.consumed - 1] == '=';
    position_ += static_cast<uint32_t>(name.consumed);
    // Without a value the variable holds an empty string.
    ScriptValue value{std::string()};
    if (has_value) {
        ScriptLexeme text = ScriptLexer::ReadSuffix(Rest(), &error);
        if (!text.Ok()) return FailLexer(error);
        position_ += static_cast<uint32_t>(text.consumed);
        value = text.value;
    }
    if (!global) {
        // Locals are overwritten silently; only globals reject a second definition.
        SetLocal(name.value, value);
        return kScriptContinue;
    }
    // A context without a globals map ignores global definitions.
    if (!globals_) return kScriptContinue;
    // The globals map is shared by the interpreter's contexts, so a name defined twice fails even
    // when the value is the same.
    if (globals_->count(name.value.GetText()))
        return Fail(FormatScriptMessage(kMsgGlobalTwice, name_.GetText(), name.value.GetText()));
    (*globals_)[name.value.GetText()] = value;
    return kScriptContinue;
}

// Binds names to parameters by slot. The first name in each comma-separated slot gets
// params_[slot], and later names in the same slot are ignored. The walk stops at ')' or ';'. E.g.
// "a, b)" binds a to param 0 and b to param 1, while ",b" fails at the first comma.
int ScriptContext::BindNames(std::string_view list) {
    size_t slot = 0;
    bool named = false;
    size_t i = 0;
    while (i < list.size()) {
        char c = list[i];
        if (c == ')' || c == ';') break;
        if (c == ',') {
            if (!named) return Fail(kMsgEmptyParamName);
            ++slot;
            named = false;
            ++i;
            continue;
        }
        // Bytes that IsNameEnd accepts separate names and are skipped.
        if (ScriptLexer::IsNameEnd(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < list.size() && !ScriptLexer::IsNameEnd(list[end])) ++end;
        if (!named) {
            // A missing parameter leaves its message in error_, and FailLexer turns that into the
            // error state.
            if (!GetParamValue(slot, ScriptValue(std::string(list.substr(i, end - i)))))
                return FailLexer(error_);
            named = true;
        }
        i = end;
    }
    return kScriptContinue;
}

// 传入 name [, name]...;  (the parameters, in order, into locals)
int ScriptContext::DoTakeIn() {
    // Names are bound before the position moves, and the whole list is then skipped up to its ';'.
    int result = BindNames(Rest());
    if (result != kScriptContinue) return result;
    MovePastSemicolon();
    return kScriptContinue;
}

// 传出 value [, value]...;  (a value: a name, a number or "text")
int ScriptContext::DoGiveOut() {
    // All parameters are replaced by the listed values, which become the arguments of a call or
    // the script's results.
    ClearParams();
    std::string_view list = Rest();
    bool quoted = false;
    bool given = false;
    size_t i = 0;
    while (i < list.size()) {
        char c = list[i];
        if (c == ';') break;
        if (c == ',') {
            // A slot with nothing before its comma pushes a default value, so later values keep
            // their index; e.g. "a,,b" gives a, default, b.
            if (!given) params_.push_back(ScriptValue());
            given = false;
            ++i;
            continue;
        }
        if (c != '"' && ScriptLexer::IsNameEnd(c)) {
            ++i;
            continue;
        }
        // A value runs to the next IsNameEnd byte outside quotes, so a quoted text with blanks
        // stays one value; PushArgument then strips its quotes.
        size_t end = i;
        while (end < list.size()) {
            char d = list[end];
            if (d == '"') {
                quoted = !quoted;
            } else if (!quoted && ScriptLexer::IsNameEnd(d)) {
                break;
            }
            ++end;
        }
        if (!given) {
            PushArgument(list.substr(i, end - i));
            given = true;
        }
        i = end;
    }
    MovePastSemicolon();
    return kScriptContinue;
}

// 函数 name;  函数 @variable;  (the call of the given parameters)
int ScriptContext::DoFunction() {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(name.consumed);
    // An '@' takes the callee name from the variable's value, or from the bare name if it is
    // unset; e.g. @f with local f holding Show calls Show.
    if (name.value.CharAt(0) == '@')
        call_name_ = GetVariable(ScriptValue(name.value.GetText().substr(1)));
    else
        call_name_ = name.value;
    // Step returns the pending code with call_name_ set.
    state_ = kScriptCallPending;
    return kScriptCallPending;
}

// 跳转 label;
int ScriptContext::DoJump() {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(name.consumed);
    // Labels live among the locals as positions stored by DoLabel. A jump resets the block depth
    // to 0, forgetting open blocks and loops. An unknown label is ignored and execution goes on.
    auto label = locals_.find(name.value.GetText());
    if (label != locals_.end()) {
        depth_ = 0;
        position_ = static_cast<uint32_t>(label->second.ToInt());
    }
    return kScriptContinue;
}

// 标记 label;
int ScriptContext::DoLabel() {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(name.consumed);
    // Stores the position just past the label name, in the same map as variables, so a variable of
    // the same name is overwritten.
    SetLocal(name.value, ScriptValue::FromUnsigned(position_));
    return kScriptContinue;
}

// 运算 operator;  (on the first two parameters; the result the only one)
int ScriptContext::DoOperate() {
    std::string_view rest = Rest();
    // The two operands must already be parameters 0 and 1, e.g. left there by a give-out
    // statement.
    if (params_.size() < 2) return Fail(FormatScriptMessage(kMsgOperandsMissing, Remaining()));
    ScriptValue error;
    ScriptLexeme op = ScriptLexer::ReadSuffix(rest, &error);
    if (!op.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(op.consumed);

    // Copies, so retyping leaves the stored parameters unchanged; any parameters beyond the first
    // two are dropped with the others at the end.
    ScriptValue left = params_[0];
    ScriptValue right = params_[1];
    static const uint8_t kModeTypes[] = {kScriptTypeNone, kScriptTypeInt, kScriptTypeUnsigned,
                                         kScriptTypeDouble, kScriptTypeText};
    // Modes 1 to 4 force both operands to one type; mode 0 lets ClassifyNumber type each value.
    if (type_mode_ >= 1 && type_mode_ <= 4) {
        left.SetType(kModeTypes[type_mode_], left.GetFlag());
        right.SetType(kModeTypes[type_mode_], right.GetFlag());
    } else {
        left.ClassifyNumber();
        right.ClassifyNumber();
    }

    const std::string& o = op.value.GetText();
    ScriptValue result;
    if (o == "+") {
        result = ScriptValue::Add(left, right);
    } else if (o == "-") {
        result = ScriptValue::Subtract(left, right);
    } else if (o == "*") {
        result = ScriptValue::Multiply(left, right);
    } else if (o == "/" || o == "%") {
        bool ok = true;
        if (o == "/") {
            result = ScriptValue::Divide(left, right, &ok);
        } else {
            int32_t remainder = 0;
            // '%' always works on the integer values whatever the mode, and ScriptRemainder
            // reports failure instead of giving a result.
            ok = ScriptRemainder(left.ToInt(), right.ToInt(), &remainder);
            if (ok) result = ScriptValue::FromInt(remainder);
        }
        if (!ok) {
            // A zero divisor reports division by zero; it is compared as a double for double
            // division and as an int otherwise. Any other failure reports overflow.
            bool by_zero = (o == "/" && left.GetType() == kScriptTypeDouble) ? right.ToDouble() == 0.0
                                                                             : right.ToInt() == 0;
            return Fail(FormatScriptMessage(by_zero ? kMsgDivideByZero : kMsgOverflow, Remaining()));
        }
    } else if (o == "==") {
        result = ScriptValue::FromBool(ScriptValue::Equals(left, right));
    } else if (o == "!=") {
        result = ScriptValue::FromBool(ScriptValue::NotEquals(left, right));
    } else if (o == "<") {
        result = ScriptValue::FromBool(ScriptValue::Less(left, right));
    } else if (o == ">=") {
        result = ScriptValue::FromBool(ScriptValue::GreaterOrEqual(left, right));
    } else if (o == "<=") {
        // Built from Less and Equals rather than from a comparison of its own.
        result = ScriptValue::FromBool(ScriptValue::Less(left, right) || ScriptValue::Equals(left, right));
    } else if (o == ">") {
        // Under the same type rule as the other comparisons.
        result = ScriptValue::FromBool(!ScriptValue::Less(left, right) && !ScriptValue::Equals(left, right));
    } else if (o == "&&") {
        result = ScriptValue::FromBool(left.ToBool() && right.ToBool());
    } else if (o == "||") {
        result = ScriptValue::FromBool(left.ToBool() || right.ToBool());
    } else if (o == "&") {
        // Works on the 32-bit patterns of the integer values and gives an unsigned result; e.g. -1
        // & 6 gives 6.
        result = ScriptValue::FromUnsigned(static_cast<uint32_t>(left.ToInt()) &
                                           static_cast<uint32_t>(right.ToInt()));
    } else if (o == "|") {
        result = ScriptValue::FromUnsigned(static_cast<uint32_t>(left.ToInt()) |
                                           static_cast<uint32_t>(right.ToInt()));
    } else {
        return Fail(FormatScriptMessage(kMsgUnknownOperator, o));
    }
    // Nothing is stored in a variable; later statements see the result only as parameter 0.
    ClearParams();
    PushParam(result);
    return kScriptContinue;
}

// 脚本开始 name [(name [, name]...)];
int ScriptContext::DoScriptBegin() {
    // ReadName writes its error straight into error_, so only the state needs setting here.
    ScriptLexeme name = ScriptLexer::ReadName(Rest(), &error_);
    if (!name.Ok()) {
        state_ = kScriptError;
        return kScriptError;
    }
    if (name.value.IsEmpty()) return Fail(kMsgEmptyScriptName);
    name_ = name.value;
    position_ += static_cast<uint32_t>(name.consumed);
    // The names in parentheses take the parameters the caller pushed, as in the take-in statement.
    int result = BindNames(Rest());
    if (result != kScriptContinue) return result;
    MovePastSemicolon();
    return kScriptContinue;
}

// 解释器 version;
int ScriptContext::DoInterpreter() {
    ScriptValue error;
    ScriptLexeme version = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!version.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(version.consumed);
    // A version above kInterpreterVersion fails; an equal or lower version becomes the context's
    // version.
    if (version.value.GreaterThanNumber(kInterpreterVersion)) return Fail(kMsgVersionTooHigh);
    version_ = version.value.ToDouble();
    return kScriptContinue;
}

// 匹配 variable; ... 标记 value; ... 匹配完毕;
int ScriptContext::DoMatch() {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(name.consumed);
    ScriptValue value = GetVariable(name.value);
    // An unknown name evaluates to itself by GetVariable, so only a value whose type is none fails
    // here.
    if (value.GetType() == kScriptTypeNone) return Fail(kMsgMatchNone);
    std::string_view after = Remaining();
    size_t end = after.find(kWordMatchEnd);
    if (end == kNone) return Fail(kMsgMatchNoEnd);
    // The label must be the whole statement: "标记 1;" and never "标记 12;".
    std::string label = kWordLabel;
    label += ' ';
    label += value.GetText();
    label += ';';
    // The limit reaches one byte past the end word; e.g. a 9-byte end word found at 40 gives 50.
    size_t limit = end + std::strlen(kWordMatchEnd) + 1;
    size_t found = after.find(label);
    // A label starting before the limit resumes execution right after it. Otherwise execution
    // moves past the end word and one more byte, clamped to the text.
    if (found != kNone && found < limit)
        position_ += static_cast<uint32_t>(found + label.size());
    else
        position_ += static_cast<uint32_t>(std::min(limit, after.size()));
    return kScriptContinue;
}

int ScriptContext::ReadTemporary(ScriptValue* value) {
    ScriptValue error;
    ScriptLexeme name = ScriptLexer::ReadPrefix(Rest(), &error);
    if (!name.Ok()) return FailLexer(error);
    position_ += static_cast<uint32_t>(name.consumed);
    *value = GetVariable(name.value);
    return kScriptContinue;
}

bool ScriptContext::SkipBlock(int start_count, bool stop_at_one) {
    std::string_view text = text_.GetText();
    int count = start_count;
    bool quoted = false;
    for (size_t i = position_; i < text.size(); ++i) {
        char c = text[i];
        // Braces inside double quotes do not count; the quote state starts fresh at the position.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // A loop start marker counts as an opening brace and is passed over whole.
        size_t marker = c == '%' ? LoopStartAt(text, i) : 0;
        if (c == '{' || marker > 0) {
            ++count;
            if (marker > 0) i += marker - 1;
            continue;
        }
        if (c != '}') continue;
        bool found;
        // E.g. with start 0, "{ a; { b; } }" counts 1 at the first '{' and 2 at the second. It
        // drops back to 1 at the inner '}' and stops at the outer one.
        if (stop_at_one) {
            found = count == 1;
            if (!found) --count;
        } else {
            --count;
            found = count < 0;
        }
        if (found) {
            position_ = static_cast<uint32_t>(i + 1);
            MovePastSemicolon();
            return true;
        }
    }
    return false;
}

// 如果 temporary; { ... }  或者 temporary; { ... }
int ScriptContext::DoIf() {
    ScriptValue condition;
    if (ReadTemporary(&condition) != kScriptContinue) return kScriptError;
    // A true condition runs the block: the next Step reads its '{', which DoOpenBlock pushes as a
    // plain block.
    if (condition.ToBool()) return kScriptContinue;
    // Copied before SkipBlock moves the position, so the message shows where the skip started.
    std::string rest(Remaining());
    if (!SkipBlock(0, true)) return Fail(FormatScriptMessage(kMsgIfBraces, rest));
    return kScriptContinue;
}

// 否则 { ... }  (after the block of 如果 or 或者, whose result it pops)
int ScriptContext::DoElse() {
    if (params_.empty()) return Fail(FormatScriptMessage(kMsgElseWithoutIf, Remaining()));
    // Pops the value the if chain left. A plain block's '}' leaves TRUE, so after a branch that
    // ran, the else block is skipped.
    if (!PopParam().ToBool()) return kScriptContinue;
    std::string rest(Remaining());
    if (!SkipBlock(0, true)) return Fail(FormatScriptMessage(kMsgElseBraces, rest));
    return kScriptContinue;
}

// %WhileStart% condition 当 temporary; { ... }
// %ForStart% step %ForBeGin% condition %ForIF% temporary; { ... }
int ScriptContext::DoLoopStart(bool for_loop) {
    // Pushes the position just after the marker, so the loop's closing '}' comes back here to test
    // the condition again.
    if (!PushBlock(position_)) {
        state_ = kScriptError;
        return kScriptError;
    }
    // A for loop jumps past the for-begin marker on its first pass, skipping the step part. Each
    // later pass returns to the marker and runs the step first.
    if (for_loop) {
        std::string_view text = text_.GetText();
        size_t begin = text.find(kMarkForBegin, position_);
        position_ = static_cast<uint32_t>(begin == kNone ? text.size() : begin + std::strlen(kMarkForBegin));
    }
    return kScriptContinue;
}

// The while form walks from count 1 with stop_at_one; the for form walks from 0 and stops below 0.
int ScriptContext::SkipBlockUnless(int skipFrom, bool loop, const char* bracesMessage) {
    ScriptValue condition;
    if (ReadTemporary(&condition) != kScriptContinue) return kScriptError;
    if (condition.ToBool()) return kScriptContinue;
    std::string rest(Remaining());
    if (!SkipBlock(skipFrom, loop)) return Fail(FormatScriptMessage(bracesMessage, rest));
    // A skipped loop block leaves the loop, so the entry DoLoopStart pushed is popped.
    if (depth_ > 0) --depth_;
    return kScriptContinue;
}

// 当 temporary; { ... }
int ScriptContext::DoWhile() { return SkipBlockUnless(1, true, kMsgWhileBraces); }

// %ForIF% temporary; { ... }
int ScriptContext::DoForIf() { return SkipBlockUnless(0, false, kMsgIfBraces); }

// 跳出;
int ScriptContext::DoBreak() {
    // Outside any block or loop, a break does nothing.
    if (depth_ == 0) return kScriptContinue;
    std::string_view text = text_.GetText();
    std::string rest(Remaining());
    int count = 0;
    bool quoted = false;
    for (size_t i = position_; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        size_t marker = c == '%' ? LoopStartAt(text, i) : 0;
        if (c == '{' || marker > 0) {
            ++count;
            if (marker > 0) i += marker - 1;
            continue;
        }
        // Only a '}' that closes an enclosing block (the count goes below 0)
        // ends a step of the walk; whole blocks after 跳出 are passed over.
        if (c != '}' || --count >= 0) continue;
        // Blocks left on the way out of the innermost loop; none left at all
        // means there was no loop to leave.
        if (depth_ == 0) break;
        // A nonzero entry is a loop start: execution resumes just past the '}' that closes it, and
        // the entry is popped. Plain blocks met on the way are popped, and the count restarts for
        // the next level out.
        if (blocks_[depth_ - 1] != 0) {
            position_ = static_cast<uint32_t>(i + 1);
            --depth_;
            return kScriptContinue;
        }
        --depth_;
        count = 0;
    }
    // Reaching the text end without finding a loop fails; the message shows the text after the
    // break.
    return Fail(FormatScriptMessage(kMsgBreakFailed, rest));
}

// {
int ScriptContext::DoOpenBlock() {
    // A 0 entry marks a plain block, which DoCloseBlock and DoBreak tell apart from a loop.
    if (!PushBlock(0)) {
        state_ = kScriptError;
        return kScriptError;
    }
    MovePastSemicolon();
    return kScriptContinue;
}

// }  (a loop's block goes back to its start marker)
int ScriptContext::DoCloseBlock() {
    if (depth_ == 0) return Fail(kMsgCloseWithoutOpen);
    uint32_t top = blocks_[depth_ - 1];
    // A loop's entry stays on the stack while the position returns just after its marker. It is
    // popped only when its condition is false or by a break.
    if (top != 0) {
        position_ = top;
        return kScriptContinue;
    }
    // The end of a plain block leaves TRUE as the only parameter, which a following else pops to
    // learn that a branch ran.
    ClearParams();
    PushParam(ScriptValue("TRUE"));
    --depth_;
    return kScriptContinue;
}
