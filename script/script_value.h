// The script interpreter's one datum: a text with a type code.
// Numbers live as their decimal text and are read again by each operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Type codes. The code is advisory: any reader may read any text.
constexpr uint8_t kScriptTypeNone = 0;  // unset, or a failed lexer's result
constexpr uint8_t kScriptTypeText = 5;
constexpr uint8_t kScriptTypeInt = 10;       // signed 32-bit decimal
constexpr uint8_t kScriptTypeBool = 20;      // "TRUE" / "FALSE"
constexpr uint8_t kScriptTypeDouble = 30;    // "%f"
constexpr uint8_t kScriptTypeUnsigned = 40;  // unsigned 32-bit decimal (ids, colours)

class ScriptValue {
public:
    ScriptValue() = default;
    // A text value (type 5, flag 0).
    explicit ScriptValue(const char* text);
    explicit ScriptValue(std::string text);
    ScriptValue(std::string text, uint8_t type, uint8_t flag = 0);

    static ScriptValue FromInt(int32_t value);
    static ScriptValue FromBool(bool value);
    static ScriptValue FromDouble(double value);
    static ScriptValue FromUnsigned(uint32_t value);
    // The C text followed by the value's text; type 5, flag 0.
    static ScriptValue PrependText(const char* text, const ScriptValue& value);

    ScriptValue Copy() const { return *this; }
    void Assign(const ScriptValue& other) { *this = other; }
    // From a string object: type 5, flag 0. From a C text: type 5, flag kept.
    void AssignText(const std::string& text);
    void AssignText(const char* text);

    // Appending a value takes over its type and flag; the others set the
    // type of what they append (5, 10, 30, 40) and keep the flag.
    ScriptValue& Append(const ScriptValue& other);
    ScriptValue& Append(const char* text);
    ScriptValue& Append(int32_t value);
    ScriptValue& Append(double value);
    ScriptValue& Append(uint32_t value);
    ScriptValue& operator+=(const ScriptValue& other) { return Append(other); }
    ScriptValue& operator+=(const char* text) { return Append(text); }
    ScriptValue& operator+=(int32_t value) { return Append(value); }
    ScriptValue& operator+=(double value) { return Append(value); }
    ScriptValue& operator+=(uint32_t value) { return Append(value); }

    uint8_t SetType(uint8_t type, uint8_t flag);
    void ClearType() { type_ = kScriptTypeNone; }
    // The byte at the index; 0 past the end.
    char CharAt(size_t index) const;

    const std::string& GetText() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    size_t GetLength() const { return text_.size(); }
    bool IsEmpty() const { return text_.empty(); }
    uint8_t GetType() const { return type_; }
    uint8_t GetFlag() const { return flag_; }

    // C atoi: blanks, a sign, digits. Out-of-range numbers clamp to the
    // nearest 32-bit limit.
    int32_t ToInt() const;
    // C atof.
    double ToDouble() const;
    // "TRUE" true, "FALSE" false (case-sensitive), else ToInt() != 0.
    bool ToBool() const;
    // Type from the text: 10 for an integer (or empty), 30 with a '.', else 5.
    void ClassifyNumber();
    // First index at or after start where the byte stands outside double
    // quotes (the walk starts outside quotes); the length when none.
    size_t FindUnquoted(char byte, size_t start) const;
    bool EqualsText(const char* text) const;
    bool NotEqualsText(const char* text) const { return !EqualsText(text); }
    bool GreaterThanNumber(double number) const { return ToDouble() > number; }

    // Two-operand operators; the left operand's type chooses the arithmetic
    // (integer for 10, 20, 40; decimal for 30; text for anything else).
    static ScriptValue Add(const ScriptValue& left, const ScriptValue& right);
    static ScriptValue Subtract(const ScriptValue& left, const ScriptValue& right);
    static ScriptValue Multiply(const ScriptValue& left, const ScriptValue& right);
    // Division by 0 (integer or decimal) and INT_MIN / -1 have no result:
    // an untyped empty value comes back and *ok (when given) is false.
    static ScriptValue Divide(const ScriptValue& left, const ScriptValue& right, bool* ok = nullptr);
    static bool Equals(const ScriptValue& left, const ScriptValue& right);
    static bool NotEquals(const ScriptValue& left, const ScriptValue& right);
    static bool Less(const ScriptValue& left, const ScriptValue& right);
    static bool GreaterOrEqual(const ScriptValue& left, const ScriptValue& right);

private:
    std::string text_;
    uint8_t type_ = kScriptTypeNone;
    uint8_t flag_ = 0;
};

// Integer remainder with the sign of the dividend; false (no result) for a
// divisor of 0 and for INT_MIN % -1.
bool ScriptRemainder(int32_t dividend, int32_t divisor, int32_t* result);
// Integer quotient truncated toward zero; false for a divisor of 0 and for
// INT_MIN / -1.
bool ScriptQuotient(int32_t dividend, int32_t divisor, int32_t* result);
