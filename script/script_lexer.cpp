/*
 * Reads pieces of script statements from the front of a string view: statement words, names,
 * conditions, the text before and after '=', and expression tokens. Each reader skips leading
 * blanks and reports consumed from the view's start, so advancing is left to the caller. Quote
 * tracking is a toggle on each '"' byte, so a quote opened and never closed hides every later
 * delimiter. Length limits come from ScriptLexer's constants, and failure messages are built by
 * FormatScriptMessage.
 */
#include "script/script_lexer.h"

#include <cstring>

#include "script/script_words.h"

namespace {

// A default lexeme is the failure value: its value is untyped, so Ok() is false, and consumed
// stays 0.
ScriptLexeme Fail() { return ScriptLexeme(); }

// Consumed is counted from the view's start, so it includes the skipped leading blanks.
ScriptLexeme Success(std::string_view text, size_t consumed) {
    ScriptLexeme lexeme;
    lexeme.value = ScriptValue(std::string(text));
    lexeme.consumed = consumed;
    return lexeme;
}

// A null error pointer drops the message; the whole input view, not only the offending piece,
// fills the message's "%s".
void SetError(ScriptValue* error, const char* format, std::string_view text) {
    if (error) error->AssignText(FormatScriptMessage(format, text));
}

// The '\0' guard is needed because strchr would otherwise match the set's own terminator.
bool IsOperandEnd(char c) { return c != '\0' && std::strchr(" !%&()*+,-/;<=>|", c) != nullptr; }

// '=' and '!' are absent, so they are operators here only as part of "==" and "!=".
bool IsOneByteOperator(char c) { return c != '\0' && std::strchr("+-*/%&|><", c) != nullptr; }

// Two bytes must remain: ">=1" matches at 0, while the last byte of a view returns false without
// reading past the end.
bool IsTwoByteOperator(std::string_view text, size_t at) {
    if (at + 1 >= text.size()) return false;
    static const char* const kOperators[] = {"==", "&&", "||", ">=", "<=", "!="};
    for (const char* op : kOperators) {
        if (text[at] == op[0] && text[at + 1] == op[1]) return true;
    }
    return false;
}

}  // namespace

// Shared by ReadName and CountArguments, where these bytes never count as argument content.
bool ScriptLexer::IsNameEnd(char c) {
    return c == '\0' || c == ' ' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=';
}

// Compares the whole word exactly; NextToken relies on this so that a keyword becomes a Word token
// instead of an operand or a function name.
bool ScriptLexer::IsWordStatement(std::string_view word) {
    static const char* const kWords[] = {
        kWordParallel,    kWordTypeInt,  kWordTypeDouble, kWordTypeUnsigned, kWordTypeText,
        kWordTypeDefault, kWordMatchEnd, kWordOpenBlock,  kWordCloseBlock,   kWordBreak};
    for (const char* w : kWords) {
        if (word == w) return true;
    }
    return false;
}

size_t ScriptLexer::SkipBlanks(std::string_view text, size_t from) {
    while (from < text.size() && IsBlank(text[from])) ++from;
    return from;
}

// The match test comes before the quote toggle, so a search for '"' returns the first quote. In
// the text a "b;c";d a search for ';' skips the quoted one and returns index 7.
size_t ScriptLexer::FindUnquoted(std::string_view text, size_t from, char c) {
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == c && !quoted) return i;
        if (text[i] == '"') quoted = !quoted;
    }
    return std::string_view::npos;
}

// Braces are words of their own, so "{x" yields "{" with consumed 1 past the blanks; otherwise
// "while(" stops before '('.
ScriptLexeme ScriptLexer::ReadWord(std::string_view text) {
    size_t start = SkipBlanks(text, 0);
    if (start < text.size() && (text[start] == '{' || text[start] == '}'))
        return Success(text.substr(start, 1), start + 1);
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '(' && text[end] != ';' &&
           text[end] != '{')
        ++end;
    // Checked before anything is consumed: a 17-byte word fails without a message.
    if (end - start > kMaxWordBytes) return Fail();
    size_t consumed = end;
    // Only a space or ';' right after a non-empty word is swallowed; '(' and '{' stay for the next
    // reader, and so do CR and LF.
    if (end > start && end < text.size() && (text[end] == ' ' || text[end] == ';')) ++consumed;
    return Success(text.substr(start, end - start), consumed);
}

// Unlike the other readers, consumed stops at the name end, so the terminating byte such as '('
// stays for the caller. "(" alone gives an empty name with success.
ScriptLexeme ScriptLexer::ReadName(std::string_view text, ScriptValue* error) {
    size_t start = SkipBlanks(text, 0);
    if (start >= text.size()) return Fail();
    size_t end = start;
    while (end < text.size() && !IsNameEnd(text[end])) ++end;
    if (end - start > kMaxNameBytes) {
        SetError(error, kMsgNameTooLong, text);
        return Fail();
    }
    return Success(text.substr(start, end - start), end);
}

ScriptLexeme ScriptLexer::ReadCondition(std::string_view text, ScriptValue* error) {
    // The first '(' anywhere is taken, even one inside quotes, and quotes are not tracked while
    // matching.
    size_t open = text.find('(');
    if (open == std::string_view::npos) return Fail();
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        // An unclosed '(' with a short body fails with no message.
        if (i - open - 1 > kMaxConditionBytes) {
            SetError(error, kMsgConditionTooLong, text);
            return Fail();
        }
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            // Example: for "if (a>(b)) x" open is 3, depth reaches 2 at index 6 and 0 at index 9,
            // giving "a>(b)" with consumed 10.
            return Success(text.substr(open + 1, i - open - 1), i + 1);
        }
    }
    return Fail();
}

ScriptLexeme ScriptLexer::ReadPrefix(std::string_view text, ScriptValue* error) {
    size_t start = SkipBlanks(text, 0);
    size_t end = start;
    while (end < text.size() && text[end] != '=' && text[end] != ';') ++end;
    // The limit counts the untrimmed span, trailing spaces included.
    if (end - start > kMaxPrefixBytes) {
        SetError(error, kMsgPrefixTooLong, text);
        return Fail();
    }
    size_t consumed = end < text.size() ? end + 1 : end;
    // Example: "  x  = 5" has start 2 and end 5, so consumed is 6 and trimming gives "x". Only
    // spaces are trimmed, not CR or LF.
    size_t last = end;
    while (last > start && text[last - 1] == ' ') --last;
    return Success(text.substr(start, last - start), consumed);
}

ScriptLexeme ScriptLexer::ReadSuffix(std::string_view text, ScriptValue* error) {
    size_t start = SkipBlanks(text, 0);
    size_t end = start;
    bool quoted = false;
    while (end < text.size() && !(text[end] == ';' && !quoted)) {
        if (text[end] == '"') quoted = !quoted;
        ++end;
    }
    if (end - start > kMaxSuffixBytes) {
        SetError(error, kMsgSuffixTooLong, text);
        return Fail();
    }
    size_t consumed = end < text.size() ? end + 1 : end;
    size_t last = end;
    // When a quote is still open at the end, trailing spaces belong to the quoted text and are
    // kept.
    if (!quoted) {
        while (last > start && text[last - 1] == ' ') --last;
    }
    return Success(text.substr(start, last - start), consumed);
}

// Example: a, f(b, c), "x,y" has two top-level commas plus a last argument, giving 3; an empty
// list gives 0 and "a," gives 1.
int ScriptLexer::CountArguments(std::string_view list) {
    int commas = 0;
    bool quoted = false;
    int depth = 0;
    bool something = false;  // a byte of an argument since the last counted comma
    for (char c : list) {
        bool outside = !quoted;  // an opening quote stands outside, a closing one inside
        if (c == '"') quoted = !quoted;
        if (!outside) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A stray ')' at depth 0 is ignored rather than driving depth negative.
            if (depth > 0) --depth;
        } else if (depth == 0) {
            if (c == ',') {
                ++commas;
                something = false;
            } else if (!IsBlank(c) && !IsNameEnd(c)) {
                something = true;
            }
        }
    }
    return commas + (something ? 1 : 0);
}

// Example: "a==b" gives false, since its first '=' precedes '=' and its second follows '='; "x =
// a>=b" gives true at its first '='.
bool ScriptLexer::HasAssignment(std::string_view statement) {
    bool quoted = false;
    for (size_t i = 0; i < statement.size(); ++i) {
        char c = statement[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // A ';' outside quotes ends the statement, so an '=' in a later statement is never seen.
        if (c == ';') return false;
        if (c != '=') continue;
        char before = i > 0 ? statement[i - 1] : '\0';
        char after = i + 1 < statement.size() ? statement[i + 1] : '\0';
        // '!' too: the '=' of "!=" is no assignment either.
        if (before == '>' || before == '<' || before == '=' || before == '!' || after == '=') continue;
        return true;
    }
    return false;
}

// The index is relative to the view: "a,(b))" returns 5.
long ScriptLexer::FindClosingParen(std::string_view after_paren) {
    bool quoted = false;
    long depth = 1;
    for (size_t i = 0; i < after_paren.size(); ++i) {
        char c = after_paren[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Both start and consumed are measured from the view's start.
ScriptToken ScriptLexer::NextToken(std::string_view text) {
    ScriptToken token;
    size_t start = SkipBlanks(text, 0);
    token.start = start;
    if (start >= text.size()) {
        token.kind = ScriptTokenKind::End;
        token.consumed = start;
        return token;
    }
    // Tested before one-byte operators so that ">=" is not split into '>' and a following '='.
    if (IsTwoByteOperator(text, start)) {
        token.kind = ScriptTokenKind::Operator;
        token.text = ScriptValue(std::string(text.substr(start, 2)));
        token.count = 2;
        token.consumed = start + 2;
        return token;
    }
    char c = text[start];
    if (IsOneByteOperator(c)) {
        token.kind = ScriptTokenKind::Operator;
        token.text = ScriptValue(std::string(1, c));
        token.count = 2;
        token.consumed = start + 1;
        return token;
    }
    if (c == '(' || c == ')' || c == ',' || c == ';') {
        token.kind = ScriptTokenKind::Punct;
        token.text = ScriptValue(std::string(1, c));
        token.count = 0;
        token.consumed = start + 1;
        return token;
    }
    // An operand runs to the next operand end outside quotes, so "a b" in quotes followed by +1
    // yields the quoted text as one operand.
    size_t end = start;
    bool quoted = false;
    while (end < text.size() && !(IsOperandEnd(text[end]) && !quoted)) {
        if (text[end] == '"') quoted = !quoted;
        ++end;
    }
    std::string_view operand = text.substr(start, end - start);
    token.text = ScriptValue(std::string(operand));
    token.consumed = end;
    // The keyword test precedes the '(' test, so a keyword followed by '(' stays a Word.
    if (IsWordStatement(operand)) {
        token.kind = ScriptTokenKind::Word;
        token.count = 0;
        return token;
    }
    size_t next = SkipBlanks(text, end);
    // Example: "max (a, b) + 1" gives Function "max" with count 2 and consumed 5, past the '(' so
    // the caller continues with the arguments.
    if (!operand.empty() && next < text.size() && text[next] == '(') {
        token.kind = ScriptTokenKind::Function;
        token.consumed = next + 1;
        std::string_view rest = text.substr(next + 1);
        long close = FindClosingParen(rest);
        // Without a closing ')' the arguments cannot be counted, so count is 0 and unclosed tells
        // the caller.
        if (close < 0) {
            token.unclosed = true;
            token.count = 0;
        } else {
            token.count = CountArguments(rest.substr(0, static_cast<size_t>(close)));
        }
        return token;
    }
    token.kind = ScriptTokenKind::Operand;
    token.count = -1;
    return token;
}

// Only "%s" is a placeholder; any other '%' is copied. Example: "x:%s,%s" with "ab" alone gives
// "x:ab,".
std::string FormatScriptMessage(const char* format, std::string_view first, std::string_view second) {
    std::string out;
    int used = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            std::string_view arg = used == 0 ? first : (used == 1 ? second : std::string_view());
            out.append(arg.data(), arg.size());
            ++used;
            // Skips the placeholder's 's'; reading p[1] is within the string because p[0] is '%',
            // not the terminator.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
