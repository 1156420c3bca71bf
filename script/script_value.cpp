#include "script/script_value.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

enum class Arithmetic { Integer, Decimal, Text };

// Only the left operand decides; the right one is converted, so an int 1 plus "2x" adds
// ToInt("2x") = 2 and gives 3.
Arithmetic ArithmeticOf(const ScriptValue& left) {
    switch (left.GetType()) {
        case kScriptTypeInt:
        case kScriptTypeBool:
        case kScriptTypeUnsigned:
            return Arithmetic::Integer;
        case kScriptTypeDouble:
            return Arithmetic::Decimal;
        default:
            return Arithmetic::Text;
    }
}

std::string FormatDouble(double value) {
    int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%f", value);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string FormatInt(int32_t value) {
    // 16 bytes hold the longest result, "-2147483648" with its terminator, 12 bytes.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%ld", static_cast<long>(value));
    return buffer;
}

std::string FormatUnsigned(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%lu", static_cast<unsigned long>(value));
    return buffer;
}

// Two's complement wrap without signed overflow.
int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

// The same six bytes isspace accepts in the C locale, tested directly so neither locale nor char
// signedness matters.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Text subtraction: the first occurrence of the right text inside the left
// one, else the left operand unchanged.
ScriptValue TextSubtract(const ScriptValue& left, const ScriptValue& right) {
    if (left.GetText().find(right.GetText()) != std::string::npos)
        return ScriptValue(right.GetText(), kScriptTypeText, right.GetFlag());
    return left;
}

ScriptValue Concatenate(const ScriptValue& left, const ScriptValue& right) {
    // The result keeps the left operand's flag.
    return ScriptValue(left.GetText() + right.GetText(), kScriptTypeText, left.GetFlag());
}

// -1, 0 or 1 under the left operand's rule.
int Compare(const ScriptValue& left, const ScriptValue& right) {
    // A NaN on either side makes the decimal branch return 1, so such values are never equal and
    // never less.
    switch (ArithmeticOf(left)) {
        case Arithmetic::Integer: {
            int32_t a = left.ToInt(), b = right.ToInt();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case Arithmetic::Decimal: {
            double a = left.ToDouble(), b = right.ToDouble();
            return a < b ? -1 : (a == b ? 0 : 1);
        }
        default: {
            int c = left.GetText().compare(right.GetText());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
}

}  // namespace

// Division by zero and INT32_MIN / -1 are undefined in C++, so both are refused and result is left
// untouched. Division truncates toward zero: -7 / 2 gives -3.
bool ScriptQuotient(int32_t dividend, int32_t divisor, int32_t* result) {
    if (divisor == 0 || (dividend == INT32_MIN && divisor == -1)) return false;
    *result = dividend / divisor;
    return true;
}

// The remainder takes the dividend's sign: -7 % 2 gives -1.
bool ScriptRemainder(int32_t dividend, int32_t divisor, int32_t* result) {
    if (divisor == 0 || (dividend == INT32_MIN && divisor == -1)) return false;
    *result = dividend % divisor;
    return true;
}

// A null pointer gives empty text.
ScriptValue::ScriptValue(const char* text) : text_(text ? text : ""), type_(kScriptTypeText) {}

ScriptValue::ScriptValue(std::string text) : text_(std::move(text)), type_(kScriptTypeText) {}

ScriptValue::ScriptValue(std::string text, uint8_t type, uint8_t flag)
    : text_(std::move(text)), type_(type), flag_(flag) {}

ScriptValue ScriptValue::FromInt(int32_t value) { return ScriptValue(FormatInt(value), kScriptTypeInt); }

// Stored as the words "TRUE" and "FALSE", which ToBool recognises exactly.
ScriptValue ScriptValue::FromBool(bool value) {
    return ScriptValue(value ? "TRUE" : "FALSE", kScriptTypeBool);
}

ScriptValue ScriptValue::FromDouble(double value) {
    return ScriptValue(FormatDouble(value), kScriptTypeDouble);
}

ScriptValue ScriptValue::FromUnsigned(uint32_t value) {
    return ScriptValue(FormatUnsigned(value), kScriptTypeUnsigned);
}

// The result is text with flag 0, whatever the type and flag of value were.
ScriptValue ScriptValue::PrependText(const char* text, const ScriptValue& value) {
    std::string joined = text ? text : "";
    joined += value.text_;
    return ScriptValue(std::move(joined), kScriptTypeText, 0);
}

void ScriptValue::AssignText(const std::string& text) {
    text_ = text;
    type_ = kScriptTypeText;
    flag_ = 0;
}

void ScriptValue::AssignText(const char* text) {
    text_ = text ? text : "";
    type_ = kScriptTypeText;
}

// The value takes the appended value's type and flag, dropping its own.
ScriptValue& ScriptValue::Append(const ScriptValue& other) {
    text_ += other.text_;
    type_ = other.type_;
    flag_ = other.flag_;
    return *this;
}

// A null text appends nothing yet still makes the value text.
ScriptValue& ScriptValue::Append(const char* text) {
    if (text) text_ += text;
    type_ = kScriptTypeText;
    return *this;
}

ScriptValue& ScriptValue::Append(int32_t value) {
    text_ += FormatInt(value);
    type_ = kScriptTypeInt;
    return *this;
}

ScriptValue& ScriptValue::Append(double value) {
    text_ += FormatDouble(value);
    type_ = kScriptTypeDouble;
    return *this;
}

ScriptValue& ScriptValue::Append(uint32_t value) {
    text_ += FormatUnsigned(value);
    type_ = kScriptTypeUnsigned;
    return *this;
}

// Changes only the tags; the text is neither reformatted nor checked.
uint8_t ScriptValue::SetType(uint8_t type, uint8_t flag) {
    type_ = type;
    flag_ = flag;
    return type_;
}

// An index past the end yields '\0'.
char ScriptValue::CharAt(size_t index) const { return index < text_.size() ? text_[index] : '\0'; }

// Accepts leading C whitespace and one sign, then digits up to the first other byte, so "12ab"
// gives 12 and "" gives 0. It saturates: "99999999999" gives INT32_MAX, and "-2147483648" gives
// INT32_MIN exactly.
int32_t ScriptValue::ToInt() const {
    const char* p = text_.c_str();
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    // Accumulate the magnitude, stopping once it is past every 32-bit value.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Once past limit the magnitude stops growing, so int64 cannot overflow however many
        // digits follow; the most it reaches is 21474836489.
        if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative) return magnitude >= limit ? INT32_MIN : static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// Only a leading number is parsed; text without one gives 0.0.
double ScriptValue::ToDouble() const { return std::strtod(text_.c_str(), nullptr); }

// Only the exact uppercase words are words; "true" falls through to ToInt, which gives 0 and so
// false.
bool ScriptValue::ToBool() const {
    if (text_ == "TRUE") return true;
    if (text_ == "FALSE") return false;
    return ToInt() != 0;
}

// Digits, '.' and a sign at index 0 keep the text numeric, and any other byte makes it text:
// "-3.5" is double, "3-5" is text, empty text is int.
void ScriptValue::ClassifyNumber() {
    if (text_.empty()) {
        type_ = kScriptTypeInt;
        return;
    }
    bool decimal = false;
    for (size_t i = 0; i < text_.size(); ++i) {
        char c = text_[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            decimal = true;
            continue;
        }
        if ((c == '+' || c == '-') && i == 0) continue;
        type_ = kScriptTypeText;
        return;
    }
    type_ = decimal ? kScriptTypeDouble : kScriptTypeInt;
}

// A miss returns the text's size, not npos as ScriptLexer::FindUnquoted does, so a miss must be
// tested against the size.
size_t ScriptValue::FindUnquoted(char byte, size_t start) const {
    bool quoted = false;
    for (size_t i = start; i < text_.size(); ++i) {
        if (text_[i] == byte && !quoted) return i;
        if (text_[i] == '"') quoted = !quoted;
    }
    return text_.size();
}

// A null text never equals.
bool ScriptValue::EqualsText(const char* text) const { return text && text_ == text; }

ScriptValue ScriptValue::Add(const ScriptValue& left, const ScriptValue& right) {
    switch (ArithmeticOf(left)) {
        case Arithmetic::Integer:
            // Added as unsigned 32-bit values so overflow wraps: 2147483647 + 1 gives -2147483648.
            return FromInt(Wrap(static_cast<uint32_t>(left.ToInt()) + static_cast<uint32_t>(right.ToInt())));
        case Arithmetic::Decimal:
            return FromDouble(left.ToDouble() + right.ToDouble());
        default:
            return Concatenate(left, right);
    }
}

ScriptValue ScriptValue::Subtract(const ScriptValue& left, const ScriptValue& right) {
    switch (ArithmeticOf(left)) {
        case Arithmetic::Integer:
            return FromInt(Wrap(static_cast<uint32_t>(left.ToInt()) - static_cast<uint32_t>(right.ToInt())));
        case Arithmetic::Decimal:
            return FromDouble(left.ToDouble() - right.ToDouble());
        default:
            return TextSubtract(left, right);
    }
}

ScriptValue ScriptValue::Multiply(const ScriptValue& left, const ScriptValue& right) {
    switch (ArithmeticOf(left)) {
        case Arithmetic::Integer: {
            // The exact 64-bit product keeps its low 32 bits: 65536 * 65536 gives 0.
            int64_t product = static_cast<int64_t>(left.ToInt()) * right.ToInt();
            return FromInt(Wrap(static_cast<uint32_t>(static_cast<uint64_t>(product))));
        }
        case Arithmetic::Decimal:
            return FromDouble(left.ToDouble() * right.ToDouble());
        default:
            return Concatenate(left, right);
    }
}

// Division by zero or INT32_MIN / -1 sets *ok to false and returns an untyped empty value; the
// text branch always succeeds. A null ok is allowed.
ScriptValue ScriptValue::Divide(const ScriptValue& left, const ScriptValue& right, bool* ok) {
    if (ok) *ok = true;
    switch (ArithmeticOf(left)) {
        case Arithmetic::Integer: {
            int32_t quotient = 0;
            if (!ScriptQuotient(left.ToInt(), right.ToInt(), &quotient)) break;
            return FromInt(quotient);
        }
        case Arithmetic::Decimal: {
            double divisor = right.ToDouble();
            if (divisor == 0.0) break;
            return FromDouble(left.ToDouble() / divisor);
        }
        default:
            return TextSubtract(left, right);
    }
    if (ok) *ok = false;
    return ScriptValue();
}

bool ScriptValue::Equals(const ScriptValue& left, const ScriptValue& right) {
    return Compare(left, right) == 0;
}

bool ScriptValue::NotEquals(const ScriptValue& left, const ScriptValue& right) {
    return !Equals(left, right);
}

bool ScriptValue::Less(const ScriptValue& left, const ScriptValue& right) { return Compare(left, right) < 0; }

// Defined as not Less, so it follows Compare's rule; with a NaN decimal on the left it is true.
bool ScriptValue::GreaterOrEqual(const ScriptValue& left, const ScriptValue& right) {
    return !Less(left, right);
}
