/*
 * Checks ScriptValue's arithmetic, comparison, conversion and text helpers with table-driven
 * cases. Each case builds values from a text and a numeric type code, applies one operation, then
 * compares the result's text and type code. The tables show that the left operand's type code
 * picks the rule. Divide reports a missing result through its out flag. Integer parsing works like
 * atoi and clamps at the int32 ends. The free helpers ScriptRemainder and ScriptQuotient are
 * checked next to Divide.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "script/script_value.h"

namespace {

// Picks which static ScriptValue operation Apply calls.
enum class Op { Add, Subtract, Multiply, Divide };

// One row of the operator table: two operands and the expected result, each a text plus a type
// code, fed to ScriptValue's two-argument constructor.
struct OperatorCase {
    const char* left;
    uint8_t left_type;
    const char* right;
    uint8_t right_type;
    Op op;
    const char* result;
    uint8_t result_type;
};

// Calls the matching static operation. Only Divide can clear *ok, so the flag is preset to true
// for the other three. The final default return is reached only for an Op value outside the enum.
ScriptValue Apply(Op op, const ScriptValue& l, const ScriptValue& r, bool* ok) {
    *ok = true;
    switch (op) {
        case Op::Add:
            return ScriptValue::Add(l, r);
        case Op::Subtract:
            return ScriptValue::Subtract(l, r);
        case Op::Multiply:
            return ScriptValue::Multiply(l, r);
        case Op::Divide:
            return ScriptValue::Divide(l, r, ok);
    }
    return ScriptValue();
}

// Worked rows: with type 10 the right text "3.9" subtracts as 3. 2147483647 + 1 wraps to
// -2147483648, 65536 * 65536 wraps to 0, and -7 / 2 truncates toward zero to -3.
TEST(ScriptValue, OperatorTable) {
    const OperatorCase cases[] = {
        // The left operand's type chooses the rule; the right is read alike.
        {"12", 10, "3", 5, Op::Add, "15", 10},
        {"ab", 5, "3", 10, Op::Add, "ab3", 5},
        {"1.5", 30, "2", 5, Op::Add, "3.500000", 30},
        {"7", 40, "8", 5, Op::Add, "15", 10},
        {"TRUE", 20, "1", 10, Op::Add, "1", 10},
        {"abc", 0, "d", 5, Op::Add, "abcd", 5},
        {"2147483647", 10, "1", 10, Op::Add, "-2147483648", 10},
        {"10", 10, "3.9", 5, Op::Subtract, "7", 10},
        {"0.25", 30, "0.5", 30, Op::Subtract, "-0.250000", 30},
        {"abcd", 5, "bc", 5, Op::Subtract, "bc", 5},
        {"abcd", 5, "x", 5, Op::Subtract, "abcd", 5},
        {"abcd", 0, "x", 5, Op::Subtract, "abcd", 0},
        {"ab", 5, "cd", 5, Op::Multiply, "abcd", 5},
        {"65536", 10, "65536", 10, Op::Multiply, "0", 10},
        {"-3", 10, "4", 10, Op::Multiply, "-12", 10},
        {"1.5", 30, "3", 10, Op::Multiply, "4.500000", 30},
        {"7", 10, "2", 10, Op::Divide, "3", 10},
        {"-7", 10, "2", 10, Op::Divide, "-3", 10},
        {"1", 30, "4", 10, Op::Divide, "0.250000", 30},
        {"abcd", 5, "cd", 5, Op::Divide, "cd", 5},
        {"abcd", 5, "0", 10, Op::Divide, "abcd", 5},
    };
    for (const OperatorCase& c : cases) {
        ScriptValue l(c.left, c.left_type), r(c.right, c.right_type);
        // ok starts false, so EXPECT_TRUE below proves Apply set it.
        bool ok = false;
        ScriptValue v = Apply(c.op, l, r, &ok);
        // Labels any failure below with the operands, because all rows share one test.
        SCOPED_TRACE(std::string(c.left) + " op " + c.right);
        EXPECT_TRUE(ok);
        EXPECT_EQ(v.GetText(), c.result);
        EXPECT_EQ(v.GetType(), c.result_type);
    }
}

// No row has a defined quotient: division by zero (also "0.0" with a decimal left), a right text
// that reads as 0, and INT_MIN / -1, which overflows int32. Each must give an empty value of type
// kScriptTypeNone and clear ok.
TEST(ScriptValue, DivisionWithoutResultIsReportedNotTrapped) {
    struct {
        const char* left;
        uint8_t type;
        const char* right;
    } cases[] = {
        {"1", 10, "0"}, {"1", 10, "abc"}, {"-2147483648", 10, "-1"},
        {"5", 40, "0"}, {"1.5", 30, "0"}, {"1.5", 30, "0.0"},
    };
    for (const auto& c : cases) {
        // ok starts true, so EXPECT_FALSE proves Divide cleared it.
        bool ok = true;
        ScriptValue v = ScriptValue::Divide(ScriptValue(c.left, c.type), ScriptValue(c.right), &ok);
        EXPECT_FALSE(ok) << c.left << " / " << c.right;
        EXPECT_EQ(v.GetType(), kScriptTypeNone);
        EXPECT_TRUE(v.IsEmpty());
    }
    int32_t r = 0;
    // Both helpers return false instead of computing INT_MIN % -1 or x % 0. A valid call writes
    // the result through the pointer, as C++ truncating division gives it.
    EXPECT_FALSE(ScriptRemainder(INT_MIN, -1, &r));
    EXPECT_FALSE(ScriptRemainder(3, 0, &r));
    EXPECT_TRUE(ScriptRemainder(-7, 3, &r));
    EXPECT_EQ(r, -1);  // sign of the dividend
    EXPECT_TRUE(ScriptQuotient(INT_MIN, 1, &r));
    EXPECT_EQ(r, INT_MIN);
}

// Equals and NotEquals, and Less and GreaterOrEqual, are checked as exact complements on every
// row.
TEST(ScriptValue, ComparisonTable) {
    struct {
        const char* left;
        uint8_t left_type;
        const char* right;
        uint8_t right_type;
        bool equals, less;
    } cases[] = {
        {"10", 10, "10.9", 5, true, false},  // right read as an integer
        {"b", 5, "a", 5, false, false},
        {"10", 5, "9", 5, false, true},  // byte order of texts
        {"1.5", 30, "1.2", 30, false, false},
        {"1.5", 10, "1.2", 10, true, false},
        {"-3", 10, "2", 10, false, true},           // signed
        {"4294967295", 40, "1", 40, false, false},  // reads as INT_MAX once clamped
        {"\xb0\xa1", 5, "a", 5, false, false},      // bytes compare unsigned
        {"ab", 5, "ab", 10, true, false},
        {"", 0, "a", 5, false, true},
    };
    for (const auto& c : cases) {
        ScriptValue l(c.left, c.left_type), r(c.right, c.right_type);
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        EXPECT_EQ(ScriptValue::Equals(l, r), c.equals);
        EXPECT_EQ(ScriptValue::NotEquals(l, r), !c.equals);
        EXPECT_EQ(ScriptValue::Less(l, r), c.less);
        EXPECT_EQ(ScriptValue::GreaterOrEqual(l, r), !c.less);
    }
}

// FromInt writes decimal text, FromBool writes TRUE or FALSE, and FromDouble writes six decimals.
// A default-built value has type kScriptTypeNone and flag 0, and is empty.
TEST(ScriptValue, Constructors) {
    EXPECT_EQ(ScriptValue::FromInt(-5).GetText(), "-5");
    EXPECT_EQ(ScriptValue::FromInt(INT_MIN).GetText(), "-2147483648");
    EXPECT_EQ(ScriptValue::FromInt(7).GetType(), kScriptTypeInt);
    EXPECT_EQ(ScriptValue::FromBool(true).GetText(), "TRUE");
    EXPECT_EQ(ScriptValue::FromBool(false).GetText(), "FALSE");
    EXPECT_EQ(ScriptValue::FromBool(false).GetType(), kScriptTypeBool);
    EXPECT_EQ(ScriptValue::FromDouble(1.5).GetText(), "1.500000");
    EXPECT_EQ(ScriptValue::FromDouble(-0.25).GetText(), "-0.250000");
    EXPECT_EQ(ScriptValue::FromDouble(2.0).GetType(), kScriptTypeDouble);
    EXPECT_EQ(ScriptValue::FromUnsigned(4294967295u).GetText(), "4294967295");
    EXPECT_EQ(ScriptValue::FromUnsigned(1).GetType(), kScriptTypeUnsigned);
    ScriptValue none;
    EXPECT_EQ(none.GetType(), kScriptTypeNone);
    EXPECT_EQ(none.GetFlag(), 0);
    EXPECT_TRUE(none.IsEmpty());
}

// The third constructor argument is a flag kept apart from the type. Append and += join the text
// and take the appended value's type. Append also takes its flag, while += keeps the current one:
// 3 becomes 5 after Append, then stays 5.
TEST(ScriptValue, AssignAndAppendFamily) {
    ScriptValue v("a", kScriptTypeInt, 7);
    v.AssignText("b");  // a C text keeps the flag
    EXPECT_EQ(v.GetText(), "b");
    EXPECT_EQ(v.GetType(), kScriptTypeText);
    EXPECT_EQ(v.GetFlag(), 7);
    v.AssignText(std::string("c"));  // a string object clears it
    EXPECT_EQ(v.GetFlag(), 0);

    ScriptValue w("x", kScriptTypeText, 3);
    w.Append(ScriptValue("9", kScriptTypeUnsigned, 5));
    EXPECT_EQ(w.GetText(), "x9");
    EXPECT_EQ(w.GetType(), kScriptTypeUnsigned);
    EXPECT_EQ(w.GetFlag(), 5);
    w += "y";
    EXPECT_EQ(w.GetType(), kScriptTypeText);
    EXPECT_EQ(w.GetFlag(), 5);
    w += static_cast<int32_t>(-3);
    EXPECT_EQ(w.GetText(), "x9y-3");
    EXPECT_EQ(w.GetType(), kScriptTypeInt);
    w += 0.5;
    EXPECT_EQ(w.GetText(), "x9y-30.500000");
    EXPECT_EQ(w.GetType(), kScriptTypeDouble);
    w += static_cast<uint32_t>(4000000000u);
    EXPECT_EQ(w.GetText(), "x9y-30.5000004000000000");
    EXPECT_EQ(w.GetType(), kScriptTypeUnsigned);
    EXPECT_EQ(w.GetFlag(), 5);

    // SetType sets both type and flag and returns the new type. ClearType resets only the type.
    // CharAt past the end yields '\0'.
    EXPECT_EQ(w.SetType(kScriptTypeBool, 2), kScriptTypeBool);
    EXPECT_EQ(w.GetFlag(), 2);
    w.ClearType();
    EXPECT_EQ(w.GetType(), kScriptTypeNone);
    EXPECT_EQ(w.GetFlag(), 2);
    EXPECT_EQ(w.CharAt(0), 'x');
    EXPECT_EQ(w.CharAt(1000), '\0');

    // PrependText builds a new value of type kScriptTypeText with flag 0, whatever the operand's
    // type and flag.
    ScriptValue p = ScriptValue::PrependText("pre", ScriptValue("fix", kScriptTypeInt, 9));
    EXPECT_EQ(p.GetText(), "prefix");
    EXPECT_EQ(p.GetType(), kScriptTypeText);
    EXPECT_EQ(p.GetFlag(), 0);
}

// Parsing skips leading whitespace and takes one sign only when it comes right before the digits.
// It stops at the first non-digit, and it clamps out-of-range values to INT_MIN or INT_MAX instead
// of wrapping.
TEST(ScriptValue, ToIntReadsLikeAtoiAndClamps) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  42abc", 42},
        {"\t\n-17", -17},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"3.9", 3},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptValue(c.text).ToInt(), c.value) << c.text;
}

TEST(ScriptValue, ToDoubleAndToBool) {
    EXPECT_DOUBLE_EQ(ScriptValue("12").ToDouble(), 12.0);
    EXPECT_DOUBLE_EQ(ScriptValue("1.5x").ToDouble(), 1.5);
    EXPECT_DOUBLE_EQ(ScriptValue("abc").ToDouble(), 0.0);
    EXPECT_TRUE(ScriptValue("2").GreaterThanNumber(1.0));
    EXPECT_FALSE(ScriptValue("1.0").GreaterThanNumber(1.0));

    struct {
        const char* text;
        bool value;
    } cases[] = {
        {"TRUE", true}, {"FALSE", false}, {"true", false}, {"0", false},     {"-3", true},
        {"", false},    {"7", true},      {"abc", false},  {" TRUE", false},
    };
    // ToBool is true for the exact text TRUE or for a text that reads as a non-zero integer. Case
    // and a leading space make "true" and " TRUE" false.
    for (const auto& c : cases) {
        // The type code is ignored.
        EXPECT_EQ(ScriptValue(c.text, kScriptTypeBool).ToBool(), c.value) << c.text;
        EXPECT_EQ(ScriptValue(c.text, kScriptTypeText).ToBool(), c.value) << c.text;
    }
}

// ClassifyNumber changes only the type code; text and flag stay. An empty text, or '-' and digits,
// gives 10. A text with a decimal point, even several or the point alone, gives 30. Spaces, an
// exponent or an inner '-' give 5.
TEST(ScriptValue, ClassifyNumber) {
    struct {
        const char* text;
        uint8_t type;
    } cases[] = {
        {"", 10},  {"12", 10}, {"-12", 10}, {"-", 10}, {"+3.5", 30}, {"1.2.3", 30},
        {".", 30}, {"1e5", 5}, {" 5", 5},   {"5 ", 5}, {"1-2", 5},   {"ab", 5},
    };
    for (const auto& c : cases) {
        ScriptValue v(c.text, kScriptTypeUnsigned, 4);
        v.ClassifyNumber();
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        EXPECT_EQ(v.GetText(), c.text);
        EXPECT_EQ(v.GetFlag(), 4);
    }
}

// FindUnquoted returns the index of the first match outside double quotes. It returns the length
// when there is no match or when the start is past the end. From 0 the ';' at 2 sits inside
// quotes, so 5 is found.
TEST(ScriptValue, FindUnquotedAndEqualsText) {
    ScriptValue v("a\";\"b;");
    EXPECT_EQ(v.FindUnquoted(';', 0), 5u);
    EXPECT_EQ(v.FindUnquoted(';', 2), 2u);  // the walk starts outside quotes
    EXPECT_EQ(v.FindUnquoted('x', 0), v.GetLength());
    EXPECT_EQ(v.FindUnquoted(';', 100), v.GetLength());
    // EqualsText compares the whole text byte for byte, whatever the type code. A null pointer
    // compares unequal.
    ScriptValue k("跳出", kScriptTypeInt);
    EXPECT_TRUE(k.EqualsText("跳出"));
    EXPECT_TRUE(k.NotEqualsText("跳"));
    EXPECT_FALSE(k.EqualsText(nullptr));
}

}  // namespace
