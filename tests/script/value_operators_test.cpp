/*
 * Tests the compound assignment operators +=, -=, *=, /= and %= on every operand kind, then their
 * scalar variants, the two-operand helpers that write into a separate result, and the length limit
 * on text repetition. Table rows describe operands by kind plus a number or text, and
 * Operand::Make builds fresh values for each run. The table test checks that each operator changes
 * and returns its left operand, compares the resulting kind and value through CheckResult, and
 * matches the expected error as a substring of the first message. The later tests follow the rule
 * that the left operand's kind, together with how a scalar is passed, decides the result kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/script/script_value.h"
#include "tests/script/value_test_support.h"

namespace script_value_operators_test {

using namespace valuetest;

namespace {

// An operand written in a table: a kind and the number or text it holds.
struct Operand {
    // Kind of the value to build; number and text are read only for the kinds that use them.
    ValueKind kind;
    double number = 0;
    const char* text = nullptr;

    // Int32 and Int64 operands truncate the number through a cast, a pointer is built from the
    // number as an address, and kinds with no payload get the default value OfKind gives.
    ScriptValue Make() const {
        switch (kind) {
            case ValueKind::Real: return Real(number);
            case ValueKind::Int32: return I32(static_cast<int32_t>(number));
            case ValueKind::Int64: return I64(static_cast<int64_t>(number));
            // A Bool is made false and its real overwritten, so a row can start from a Bool
            // holding 2 or 5, as the *= and %= rows do.
            case ValueKind::Bool: { ScriptValue v = Bool(false); v.real = number; return v; }
            case ValueKind::String: return Str(text);
            case ValueKind::Pointer: return Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(number)));
            default: return OfKind(kind);
        }
    }
};

// One-letter factories keep each table row on one line; K gives a bare value of a kind with no
// payload.
Operand R(double d) { return {ValueKind::Real, d}; }
Operand I(double n) { return {ValueKind::Int32, n}; }
Operand L(double n) { return {ValueKind::Int64, n}; }
Operand B(double d) { return {ValueKind::Bool, d}; }
Operand S(const char* s) { return {ValueKind::String, 0, s}; }
Operand P(double p) { return {ValueKind::Pointer, p}; }
Operand K(ValueKind k) { return {k}; }

using Compound = ScriptValue* (*)(ScriptValue*, const ScriptValue*);

// resultKind is the kind the left operand must have afterwards; only the field matching that kind,
// number or text, is checked.
struct OperatorCase {
    const char* name;
    Compound op;
    Operand a;
    Operand b;
    ValueKind resultKind;
    double number;       // expected number (Real, Bool, Int32, Int64 results)
    const char* text;    // expected text (String results)
    const char* error;   // expected error text, or null for none
};

// Bool results are read through real like Real ones, and any kind other than these five is checked
// by kind alone.
void CheckResult(const OperatorCase& c, ScriptValue* r) {
    ASSERT_EQ(r->kind(), c.resultKind) << c.name;
    switch (c.resultKind) {
        case ValueKind::Real:
        case ValueKind::Bool:
            // NaN never equals itself, so an expected NaN is checked with isnan instead of
            // EXPECT_DOUBLE_EQ.
            if (std::isnan(c.number)) EXPECT_TRUE(std::isnan(r->real)) << c.name;
            else EXPECT_DOUBLE_EQ(r->real, c.number) << c.name;
            break;
        case ValueKind::Int32: EXPECT_EQ(r->i32, static_cast<int32_t>(c.number)) << c.name; break;
        case ValueKind::Int64: EXPECT_EQ(r->i64, static_cast<int64_t>(c.number)) << c.name; break;
        case ValueKind::String: EXPECT_STREQ(ScriptValue_Text(r), c.text) << c.name; break;
        default: break;
    }
}

// Short names so the table rows stay readable.
constexpr double kNaN = NAN;
const ValueKind kReal = ValueKind::Real, kStr = ValueKind::String, kI32 = ValueKind::Int32,
                kI64 = ValueKind::Int64, kBool = ValueKind::Bool;

// A refused operation leaves the left operand as it was and reports, e.g. 1 + 'x' stays 1.
// Unreadable text on the left reads as 0, so 'x' - 2 gives -2. Int32 keeps its kind against Int64
// and wraps: 4294967299 is 2^32 + 3, so 2 plus its low 32 bits gives 5, and 2147483647 + 1 gives
// -2147483648. Integer division or modulo by 0 gives 0 silently, while a real modulo by 0 gives
// NaN with a message. A number times text repeats it, the count truncated (2.9 gives two copies)
// and never below zero copies.
const OperatorCase kCases[] = {
    // +=
    {"real+real", ScriptValue_AddAssign, R(1.5), R(2), kReal, 3.5, nullptr, nullptr},
    {"real+int32", ScriptValue_AddAssign, R(1.5), I(2), kReal, 3.5, nullptr, nullptr},
    {"real+digit text", ScriptValue_AddAssign, R(1), S("2.5"), kReal, 3.5, nullptr, nullptr},
    {"real+bad text", ScriptValue_AddAssign, R(1), S("x"), kReal, 1, nullptr, "unable to convert string \"x\" to number"},
    {"real+undefined", ScriptValue_AddAssign, R(1), K(ValueKind::Undefined), kReal, 1, nullptr, "REAL argument is undefined"},
    {"real+array", ScriptValue_AddAssign, R(1), K(ValueKind::Array), kReal, 1, nullptr, "REAL argument is array"},
    {"real+unset", ScriptValue_AddAssign, R(1), K(ValueKind::Unset), kReal, 1, nullptr, "REAL argument is unset"},
    {"real+null", ScriptValue_AddAssign, R(1), K(ValueKind::Null), kReal, 1, nullptr, "REAL argument incorrect type 12"},
    {"bool+1 stays bool", ScriptValue_AddAssign, B(1), R(1), kBool, 2, nullptr, nullptr},
    {"text+text", ScriptValue_AddAssign, S("ab"), S("cd"), kStr, 0, "abcd", nullptr},
    {"text+number refused", ScriptValue_AddAssign, S("ab"), R(1), kStr, 0, "ab", "unable to add a number to string"},
    {"int32+real becomes real", ScriptValue_AddAssign, I(2), R(0.5), kReal, 2.5, nullptr, nullptr},
    {"int32+int64 stays int32", ScriptValue_AddAssign, I(2), L(4294967299.0), kI32, 5, nullptr, nullptr},
    {"int32 wraps", ScriptValue_AddAssign, I(2147483647), I(1), kI32, -2147483648.0, nullptr, nullptr},
    {"int64+int32", ScriptValue_AddAssign, L(1e12), I(5), kI64, 1e12 + 5, nullptr, nullptr},
    {"int64+real becomes real", ScriptValue_AddAssign, L(10), R(0.25), kReal, 10.25, nullptr, nullptr},
    {"int32+text", ScriptValue_AddAssign, I(1), S("41"), kI32, 42, nullptr, nullptr},
    {"undefined+1", ScriptValue_AddAssign, K(ValueKind::Undefined), R(1), ValueKind::Undefined, 0, nullptr,
     "unable to add undefined to a string"},
    {"null+1", ScriptValue_AddAssign, K(ValueKind::Null), R(1), ValueKind::Null, 0, nullptr,
     "invalid type for += lhs= (type=12), rhs=1 (type=0)"},
    {"ptr+1", ScriptValue_AddAssign, P(0), R(2.5), ValueKind::Pointer, 0, nullptr, "invalid type for += lhs="},
    // -=
    {"real-real", ScriptValue_SubtractAssign, R(5), R(1.5), kReal, 3.5, nullptr, nullptr},
    {"bool-real", ScriptValue_SubtractAssign, B(1), R(3), kBool, -2, nullptr, nullptr},
    {"text-number", ScriptValue_SubtractAssign, S("7"), R(2), kReal, 5, nullptr, nullptr},
    {"bad text-number", ScriptValue_SubtractAssign, S("x"), R(2), kReal, -2, nullptr, "unable to convert string \"x\" to number"},
    {"int32-real", ScriptValue_SubtractAssign, I(3), R(0.5), kReal, 2.5, nullptr, nullptr},
    {"int32-int32", ScriptValue_SubtractAssign, I(3), I(5), kI32, -2, nullptr, nullptr},
    {"int64-int32", ScriptValue_SubtractAssign, L(3), I(5), kI64, -2, nullptr, nullptr},
    {"int64-int64", ScriptValue_SubtractAssign, L(10), L(3), kI64, 7, nullptr, nullptr},
    {"int64-real becomes real", ScriptValue_SubtractAssign, L(10), R(0.5), kReal, 9.5, nullptr, nullptr},
    {"string-text", ScriptValue_SubtractAssign, S("10"), S("4"), kReal, 6, nullptr, nullptr},
    {"vec3-1", ScriptValue_SubtractAssign, K(ValueKind::Vec3), R(1), ValueKind::Vec3, 0, nullptr,
     "invalid type for -= lhs= (type=4), rhs=1 (type=0)"},
    // *=
    {"real*real", ScriptValue_MultiplyAssign, R(1.5), R(4), kReal, 6, nullptr, nullptr},
    {"3*text repeats", ScriptValue_MultiplyAssign, R(3), S("ab"), kStr, 0, "ababab", nullptr},
    {"int32 3*text", ScriptValue_MultiplyAssign, I(3), S("ab"), kStr, 0, "ababab", nullptr},
    {"0*text", ScriptValue_MultiplyAssign, R(0), S("ab"), kStr, 0, "", nullptr},
    {"-1*text", ScriptValue_MultiplyAssign, R(-1), S("ab"), kStr, 0, "", nullptr},
    {"text*3 refused", ScriptValue_MultiplyAssign, S("ab"), R(3), kStr, 0, "ab",
     "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
    {"int32*int32", ScriptValue_MultiplyAssign, I(-4), I(5), kI32, -20, nullptr, nullptr},
    {"int32*int64 becomes int64", ScriptValue_MultiplyAssign, I(-3), L(1e12), kI64, -3e12, nullptr, nullptr},
    {"int32*real becomes real", ScriptValue_MultiplyAssign, I(3), R(0.5), kReal, 1.5, nullptr, nullptr},
    {"int64*int32", ScriptValue_MultiplyAssign, L(1e12), I(-2), kI64, -2e12, nullptr, nullptr},
    {"int64*real", ScriptValue_MultiplyAssign, L(3), R(0.5), kReal, 1.5, nullptr, nullptr},
    {"int64*int64", ScriptValue_MultiplyAssign, L(-3), L(4), kI64, -12, nullptr, nullptr},
    {"bool*real stays bool", ScriptValue_MultiplyAssign, B(1), R(3), kBool, 3, nullptr, nullptr},
    {"bool*text repeats", ScriptValue_MultiplyAssign, B(2), S("xy"), kStr, 0, "xyxy", nullptr},
    {"int64*text repeats", ScriptValue_MultiplyAssign, L(2), S("ab"), kStr, 0, "abab", nullptr},
    {"2.9*text truncates the count", ScriptValue_MultiplyAssign, R(2.9), S("ab"), kStr, 0, "abab", nullptr},
    {"3*empty text", ScriptValue_MultiplyAssign, R(3), S(""), kStr, 0, "", nullptr},
    {"text*text refused", ScriptValue_MultiplyAssign, S("ab"), S("cd"), kStr, 0, "ab",
     "invalid type for *= lhs=ab (type=1), rhs=cd (type=1)"},
    {"array*2 refused", ScriptValue_MultiplyAssign, K(ValueKind::Array), R(2), ValueKind::Array, 0, nullptr,
     "invalid type for *= lhs={ undefined } (type=2), rhs=2 (type=0)"},
    {"undefined*2 refused", ScriptValue_MultiplyAssign, K(ValueKind::Undefined), R(2), ValueKind::Undefined, 0,
     nullptr, "unable to add undefined to a string"},
    // /=
    {"real/real", ScriptValue_DivideAssign, R(7), R(2), kReal, 3.5, nullptr, nullptr},
    {"real/0", ScriptValue_DivideAssign, R(1), R(0), kReal, INFINITY, nullptr, nullptr},
    {"real/ptr refused", ScriptValue_DivideAssign, R(1), P(0), kReal, 1, nullptr, "invalid type for /= lhs=1 (type=0)"},
    {"text/number", ScriptValue_DivideAssign, S("9"), R(2), kReal, 4.5, nullptr, nullptr},
    {"int32/int32 truncates", ScriptValue_DivideAssign, I(-7), I(2), kI32, -3, nullptr, nullptr},
    {"int32/int32 zero", ScriptValue_DivideAssign, I(7), I(0), kI32, 0, nullptr, nullptr},
    {"int32 min/-1", ScriptValue_DivideAssign, I(-2147483648.0), I(-1), kI32, -2147483648.0, nullptr, nullptr},
    {"int32/int64", ScriptValue_DivideAssign, I(7), L(2), kI64, 3, nullptr, nullptr},
    {"int32/real", ScriptValue_DivideAssign, I(7), R(2), kReal, 3.5, nullptr, nullptr},
    {"int64/int32", ScriptValue_DivideAssign, L(-9), I(2), kI64, -4, nullptr, nullptr},
    {"int64/int64 zero", ScriptValue_DivideAssign, L(9), L(0), kI64, 0, nullptr, nullptr},
    {"int64/ptr refused", ScriptValue_DivideAssign, L(9), P(0), kI64, 9, nullptr, "invalid type for /="},
    {"int64/real becomes real", ScriptValue_DivideAssign, L(9), R(2), kReal, 4.5, nullptr, nullptr},
    {"int64 min/-1", ScriptValue_DivideAssign, L(-9223372036854775808.0), L(-1), kI64, -9223372036854775808.0,
     nullptr, nullptr},
    {"int32/ptr reads the pointer", ScriptValue_DivideAssign, I(8), P(2), kReal, 4, nullptr, nullptr},
    {"bool/real stays bool", ScriptValue_DivideAssign, B(1), R(4), kBool, 0.25, nullptr, nullptr},
    {"bool/ptr refused", ScriptValue_DivideAssign, B(1), P(0), kBool, 1, nullptr, "invalid type for /= lhs=1 (type=13)"},
    {"undefined/1 refused", ScriptValue_DivideAssign, K(ValueKind::Undefined), R(1), ValueKind::Undefined, 0,
     nullptr, "unable to add undefined to a string"},
    {"array/1", ScriptValue_DivideAssign, K(ValueKind::Iterator), R(1), ValueKind::Iterator, 0, nullptr,
     "invalid type for /= lhs= (type=14), rhs=1 (type=0)"},
    // %=
    {"5.5%2", ScriptValue_ModuloAssign, R(5.5), R(2), kReal, 1.5, nullptr, nullptr},
    {"-5%3", ScriptValue_ModuloAssign, R(-5), R(3), kReal, -2, nullptr, nullptr},
    {"real%0", ScriptValue_ModuloAssign, R(5), R(0), kReal, kNaN, nullptr, "unable to mod by 0"},
    {"real%ptr refused", ScriptValue_ModuloAssign, R(5), P(0), kReal, 5, nullptr, "invalid type for %="},
    {"text%number", ScriptValue_ModuloAssign, S("7"), R(4), kReal, 3, nullptr, nullptr},
    {"text%0", ScriptValue_ModuloAssign, S("7"), R(0), kReal, kNaN, nullptr, "unable to mod by 0"},
    {"int32%int32", ScriptValue_ModuloAssign, I(-7), I(3), kI32, -1, nullptr, nullptr},
    {"int32%0", ScriptValue_ModuloAssign, I(7), I(0), kI32, 0, nullptr, nullptr},
    {"int32 min%-1", ScriptValue_ModuloAssign, I(-2147483648.0), I(-1), kI32, 0, nullptr, nullptr},
    {"int32%int64", ScriptValue_ModuloAssign, I(7), L(4), kI64, 3, nullptr, nullptr},
    {"int32%real", ScriptValue_ModuloAssign, I(7), R(2.5), kReal, 2, nullptr, nullptr},
    {"int32%real 0", ScriptValue_ModuloAssign, I(7), R(0), kReal, kNaN, nullptr, "unable to mod by 0"},
    {"int64%int32", ScriptValue_ModuloAssign, L(-7), I(4), kI64, -3, nullptr, nullptr},
    {"int64%ptr refused", ScriptValue_ModuloAssign, L(7), P(0), kI64, 7, nullptr, "invalid type for %="},
    {"int64%int64", ScriptValue_ModuloAssign, L(-7), L(4), kI64, -3, nullptr, nullptr},
    {"int64%real becomes real", ScriptValue_ModuloAssign, L(7), R(2.5), kReal, 2, nullptr, nullptr},
    {"int64%real 0", ScriptValue_ModuloAssign, L(7), R(0), kReal, kNaN, nullptr, "unable to mod by 0"},
    {"int64%int64 zero", ScriptValue_ModuloAssign, L(7), L(0), kI64, 0, nullptr, nullptr},
    {"int32%ptr refused", ScriptValue_ModuloAssign, I(7), P(0), kI32, 7, nullptr, "invalid type for %= lhs=7 (type=7)"},
    {"bool%real stays bool", ScriptValue_ModuloAssign, B(5), R(3), kBool, 2, nullptr, nullptr},
    {"text%bad text", ScriptValue_ModuloAssign, S("7"), S("x"), kReal, kNaN, nullptr,
     "unable to convert string \"x\" to number"},
    {"null%1", ScriptValue_ModuloAssign, K(ValueKind::Null), R(1), ValueKind::Null, 0, nullptr,
     "invalid type for %= lhs= (type=12), rhs=1 (type=0)"},
};

// Parameterized fixture over OperatorCase with no state of its own.
class OperatorTable : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTable, ResultKindValueAndError) {
    const OperatorCase& c = GetParam();
    ErrorCapture errors;
    Held a(c.a.Make());
    Held b(c.b.Make());
    // The operator changes its left operand in place and must return that same pointer.
    ScriptValue* returned = c.op(a.get(), b.get());
    EXPECT_EQ(returned, a.get());
    CheckResult(c, a.get());
    // Only the first message is searched, and only for a substring, so several rows list just the
    // start of the message and further messages are ignored.
    if (c.error) {
        ASSERT_FALSE(errors.messages().empty()) << c.name;
        EXPECT_NE(errors.messages().front().find(c.error), std::string::npos) << c.name << ": " << errors.joined();
    } else {
        EXPECT_TRUE(errors.messages().empty()) << c.name << ": " << errors.joined();
    }
}

// Turns each label into a valid test name by replacing every non-alphanumeric character with '_'
// and appending the index, e.g. "real+real" at 0 becomes "real_real_0"; the index keeps rows with
// equal labels apart.
INSTANTIATE_TEST_SUITE_P(Compound, OperatorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n + "_" + std::to_string(info.index);
                         });

// Scalar compound forms: each takes its right side as a C++ value, and the left kind decides the
// result as each block shows.
TEST(ScalarCompound, TableOfLeftKinds) {
    ErrorCapture errors;
    {
        Held a(I32(5));
        ScriptValue_AddAssignReal(a.get(), 2.7);  // truncated first: the Real 7, not 7.7
        EXPECT_TRUE(a->is(ValueKind::Real));
        EXPECT_DOUBLE_EQ(a->real, 7.0);
    }
    {
        Held a(I64(5));
        ScriptValue_AddAssignReal(a.get(), 2.5);
        EXPECT_TRUE(a->is(ValueKind::Real));
        EXPECT_DOUBLE_EQ(a->real, 7.5);
    }
    {
        Held a(I32(5));
        // AddAssignInt keeps the Int32: 5 + -7 gives -2.
        ScriptValue_AddAssignInt(a.get(), -7);
        EXPECT_TRUE(a->is(ValueKind::Int32));
        EXPECT_EQ(a->i32, -2);
    }
    {
        Held a(Bool(true));
        // The Bool now holds 2 in real, yet its text form is still "1".
        ScriptValue_AddAssignInt(a.get(), 1);
        EXPECT_TRUE(a->is(ValueKind::Bool));
        EXPECT_EQ(a->real, 2.0);
        EXPECT_EQ(TextOf(a.get()), "1");
    }
    {
        Held a(Real(1));
        // The text "2" is read as a number, and the Real left stays a Real: 1 + 2 gives 3.
        ScriptValue_AddAssignString(a.get(), "2");
        EXPECT_TRUE(a->is(ValueKind::Real));
        EXPECT_EQ(a->real, 3.0);
    }
    {
        Held a(Str("ab"));
        ScriptValue_AddAssignString(a.get(), "cd");
        EXPECT_STREQ(ScriptValue_Text(a.get()), "abcd");
    }
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();

    // Left values and scalar operations that must each raise exactly one message, matched in full;
    // the real 2.5 appears as "2.50" in the message.
    const struct {
        ScriptValue (*make)();
        void (*op)(ScriptValue*);
        const char* error;
    } refusals[] = {
        {[] { return Str("ab"); }, [](ScriptValue* a) { ScriptValue_AddAssignInt(a, 1); }, "unable to add a number to string"},
        {[] { return Str("ab"); }, [](ScriptValue* a) { ScriptValue_AddAssignReal(a, 1.5); }, "unable to add a number to string"},
        {[] { return OfKind(ValueKind::Null); }, [](ScriptValue* a) { ScriptValue_AddAssignInt(a, 3); },
         "invalid type for += lhs= (type=12), rhs=3 (type=0)"},
        {[] { return OfKind(ValueKind::Null); }, [](ScriptValue* a) { ScriptValue_AddAssignReal(a, 2.5); },
         "invalid type for += lhs= (type=12), rhs=2.50 (type=0)"},
        {[] { return OfKind(ValueKind::Null); }, [](ScriptValue* a) { ScriptValue_AddAssignString(a, "s"); },
         "invalid type for += lhs= (type=12), rhs=s (type=1)"},
    };
    for (const auto& r : refusals) {
        // Cleared per row so the single-message check counts only that row's output.
        errors.clear();
        Held a(r.make());
        r.op(a.get());
        ASSERT_EQ(errors.messages().size(), 1u) << r.error;
        EXPECT_EQ(errors.messages()[0], r.error);
    }
}

// Two-operand forms write a new value into r, and the scalar side's type decides how it meets the
// other operand.
TEST(TwoOperandForms, ScalarSidesFollowTheLeftKind) {
    ErrorCapture errors;
    Held five(Str("5"));
    Held ab(Str("ab"));
    ScriptValue r;

    ScriptValue_IntAdd(&r, 1, five.get());  // left is a Real: the text is read as a number
    EXPECT_TRUE(r.is(ValueKind::Real));
    EXPECT_EQ(r.real, 6.0);

    // An integer on the left repeats the text three times, as the compound *= does.
    ScriptValue_IntMultiply(&r, 3, ab.get());
    EXPECT_STREQ(ScriptValue_Text(&r), "ababab");
    // r holds text here, so it is cleared before being reused.
    ScriptValue_Clear(&r);

    ScriptValue_MultiplyInt(&r, ab.get(), 3);  // a String on the left is never repeated
    EXPECT_STREQ(ScriptValue_Text(&r), "ab");
    ScriptValue_Clear(&r);
    // Only the refused String-times-3 raised a message.
    ASSERT_EQ(errors.messages().size(), 1u);
    errors.clear();

    Held i(I32(7));
    ScriptValue_SubtractInt(&r, i.get(), 2);  // n as a Real turns the Int32 into a Real
    EXPECT_TRUE(r.is(ValueKind::Real));
    EXPECT_EQ(r.real, 5.0);
    // 7 + 2 gives the Int32 9.
    ScriptValue_AddInt(&r, i.get(), 2);  // the scalar form keeps the Int32
    EXPECT_TRUE(r.is(ValueKind::Int32));
    EXPECT_EQ(r.i32, 9);
    // 0.5 - 7 gives -6.5.
    ScriptValue_FloatSubtract(&r, 0.5f, i.get());
    EXPECT_EQ(r.real, -6.5);
    ScriptValue_RealDivide(&r, 1.0, i.get());
    EXPECT_DOUBLE_EQ(r.real, 1.0 / 7.0);
    // The scalar 4 is taken as a Real, so 7 % 4 gives the Real 3.
    ScriptValue_ModuloInt(&r, i.get(), 4);
    EXPECT_TRUE(r.is(ValueKind::Real));
    EXPECT_EQ(r.real, 3.0);

    // The left operand is untouched and a shared string keeps its count.
    EXPECT_EQ(i->i32, 7);
    Held left(Str("x"));
    Held right(Str("y"));
    ScriptValue_Add(&r, left.get(), right.get());
    EXPECT_STREQ(ScriptValue_Text(&r), "xy");
    EXPECT_STREQ(ScriptValue_Text(left.get()), "x");
    // The result got its own text, so the left string's count stays at 1.
    EXPECT_EQ(left->str->refCount, 1);
    ScriptValue_Clear(&r);

    // The destination may be the left operand itself.
    ScriptValue acc = Real(1);
    // Destination and left operand are the same value: 1 + 2.5 gives 3.5.
    ScriptValue_AddReal(&acc, &acc, 2.5);
    EXPECT_EQ(acc.real, 3.5);
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

// Each two-operand helper is wired to its compound operator and turns its
// scalar the documented way. The Int32 7 on the left tells a scalar taken as
// a Real (the result becomes a Real) from one handed to a scalar compound
// form (AddAssignInt keeps the Int32, AddAssignReal truncates first).
TEST(TwoOperandForms, EachHelperAndItsScalar) {
    ErrorCapture errors;
    Held seven(I32(7));
    Held two(I32(2));
    const ScriptValue* a = seven.get();
    const ScriptValue* b = two.get();
    // Each row runs one helper on the Int32 7 and the Int32 2, or on 7 and its own scalar. For
    // example AddReal truncates 2.7 to 2 and yields the Real 9, AddInt keeps the Int32 9,
    // SubtractInt yields the Real 5, and IntAdd turns 5 + 2 into the Real 7.
    const struct {
        const char* name;
        ScriptValue (*run)(const ScriptValue*, const ScriptValue*);
        ValueKind kind;
        double number;
    } cases[] = {
        {"Add", [](const ScriptValue* x, const ScriptValue* y) { ScriptValue r; ScriptValue_Add(&r, x, y); return r; }, ValueKind::Int32, 9},
        {"AddInt", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_AddInt(&r, x, 2); return r; }, ValueKind::Int32, 9},
        {"AddReal", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_AddReal(&r, x, 2.7); return r; }, ValueKind::Real, 9},
        {"AddFloat", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_AddFloat(&r, x, 2.7f); return r; }, ValueKind::Real, 9},
        {"IntAdd", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_IntAdd(&r, 5, y); return r; }, ValueKind::Real, 7},
        {"RealAdd", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_RealAdd(&r, 0.5, y); return r; }, ValueKind::Real, 2.5},
        {"Subtract", [](const ScriptValue* x, const ScriptValue* y) { ScriptValue r; ScriptValue_Subtract(&r, x, y); return r; }, ValueKind::Int32, 5},
        {"SubtractInt", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_SubtractInt(&r, x, 2); return r; }, ValueKind::Real, 5},
        {"SubtractReal", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_SubtractReal(&r, x, 0.5); return r; }, ValueKind::Real, 6.5},
        {"SubtractFloat", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_SubtractFloat(&r, x, 0.1f); return r; }, ValueKind::Real, 7.0 - static_cast<double>(0.1f)},
        {"IntSubtract", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_IntSubtract(&r, 10, y); return r; }, ValueKind::Real, 8},
        {"RealSubtract", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_RealSubtract(&r, 0.5, y); return r; }, ValueKind::Real, -1.5},
        {"FloatSubtract", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_FloatSubtract(&r, 0.1f, y); return r; }, ValueKind::Real, static_cast<double>(0.1f) - 2},
        {"Multiply", [](const ScriptValue* x, const ScriptValue* y) { ScriptValue r; ScriptValue_Multiply(&r, x, y); return r; }, ValueKind::Int32, 14},
        {"MultiplyInt", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_MultiplyInt(&r, x, 2); return r; }, ValueKind::Real, 14},
        {"MultiplyReal", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_MultiplyReal(&r, x, 0.5); return r; }, ValueKind::Real, 3.5},
        {"IntMultiply", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_IntMultiply(&r, 3, y); return r; }, ValueKind::Real, 6},
        {"RealMultiply", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_RealMultiply(&r, 0.25, y); return r; }, ValueKind::Real, 0.5},
        {"Divide", [](const ScriptValue* x, const ScriptValue* y) { ScriptValue r; ScriptValue_Divide(&r, x, y); return r; }, ValueKind::Int32, 3},
        {"DivideReal", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_DivideReal(&r, x, 2.0); return r; }, ValueKind::Real, 3.5},
        {"RealDivide", [](const ScriptValue*, const ScriptValue* y) { ScriptValue r; ScriptValue_RealDivide(&r, 5.0, y); return r; }, ValueKind::Real, 2.5},
        {"Modulo", [](const ScriptValue* x, const ScriptValue* y) { ScriptValue r; ScriptValue_Modulo(&r, x, y); return r; }, ValueKind::Int32, 1},
        {"ModuloInt", [](const ScriptValue* x, const ScriptValue*) { ScriptValue r; ScriptValue_ModuloInt(&r, x, 2); return r; }, ValueKind::Real, 1},
    };
    // Besides kind and value, every row checks that neither operand was changed.
    for (const auto& c : cases) {
        Held r(c.run(a, b));
        ASSERT_EQ(r->kind(), c.kind) << c.name;
        // Only Int32 rows are read through i32; every other row expects a Real.
        if (c.kind == ValueKind::Int32) EXPECT_EQ(r->i32, static_cast<int32_t>(c.number)) << c.name;
        else EXPECT_EQ(r->real, c.number) << c.name;
        EXPECT_EQ(seven->i32, 7) << c.name << " left operand changed";
        EXPECT_EQ(two->i32, 2) << c.name << " right operand changed";
    }
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

// Scalar and text adds keep Int64 and Int32 kinds, and a Real stays a Real.
TEST(ScalarCompound, IntegerKindsKeepTheirKind) {
    ErrorCapture errors;
    Held big(I64(5000000000LL));
    // 5000000000 - 1 gives 4999999999, still an Int64.
    ScriptValue_AddAssignInt(big.get(), -1);
    ASSERT_TRUE(big->is(ValueKind::Int64));
    EXPECT_EQ(big->i64, 4999999999LL);
    ScriptValue_AddAssignString(big.get(), "1");  // read as a number, kind kept
    ASSERT_TRUE(big->is(ValueKind::Int64));
    EXPECT_EQ(big->i64, 5000000000LL);
    Held small(I32(2));
    // "40" is read as a number: 2 + 40 gives the Int32 42.
    ScriptValue_AddAssignString(small.get(), "40");
    ASSERT_TRUE(small->is(ValueKind::Int32));
    EXPECT_EQ(small->i32, 42);
    Held real(Real(1.5));
    ScriptValue_AddAssignInt(real.get(), 2);
    EXPECT_EQ(real->real, 3.5);
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

// 1e9 copies of eight characters would need 8e9 characters, so the repeat is refused with one
// message and the count stays a Real instead of becoming text.
TEST(Repeat, ResultTooLongIsRefusedNotOverflowed) {
    ErrorCapture errors;
    Held text(Str("abcdefgh"));
    Held count(Real(1e9));
    ScriptValue_MultiplyAssign(count.get(), text.get());
    EXPECT_TRUE(count->is(ValueKind::Real));
    EXPECT_EQ(errors.messages().size(), 1u);
}

}  // namespace

}  // namespace script_value_operators_test
