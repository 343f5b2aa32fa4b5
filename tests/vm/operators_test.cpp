// Operator instructions over the kind pairs: one table of programs
// "left <op> right", each run through the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/vm/vm_fixture.h"

namespace vm_operators_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

// An operand: its entry type, and for v values the type it is converted from.
struct Operand {
    // type is the entry type pushed onto the stack. number holds every numeric kind as a double,
    // so int64 operands stay exact only up to 2^53.
    Type type;
    double number = 0;
    const char* text = nullptr;
    Type valueFrom = D;  // for V: D (real), L (int64), B (bool) or S (string)
};
Operand Dv(double d) { return {D, d}; }
Operand Iv(int32_t i) { return {I, static_cast<double>(i)}; }
Operand Lv(int64_t l) { return {L, static_cast<double>(l)}; }
Operand Bv(bool b) { return {B, b ? 1.0 : 0.0}; }
Operand Sv(const char* s) { return {S, 0, s}; }
// Value operands record the type they start as; Push pushes that type and then converts it to V.
Operand Vreal(double d) { return {V, d, nullptr, D}; }
Operand Vlong(int64_t l) { return {V, static_cast<double>(l), nullptr, L}; }
Operand Vtext(const char* s) { return {V, 0, s, S}; }
// Push emits nothing for U. The one case using it expects the interpreter's undefined-value error.
Operand Undef() { return {U}; }

void Push(Assembler& a, const Operand& o) {
    // A V operand is pushed as its source type and converted afterwards, so Vtext("1.5") becomes a
    // text push followed by Conv(S, V).
    const Type t = o.type == V ? o.valueFrom : o.type;
    switch (t) {
        case D: a.PushD(o.number); break;
        case I: a.PushI(static_cast<int32_t>(o.number)); break;
        case L: a.PushL(static_cast<int64_t>(o.number)); break;
        case B: a.PushB(o.number != 0); break;
        case S: a.PushText(o.text); break;
        default: break;  // u occupies nothing
    }
    if (o.type == V) a.Conv(t, V);
}

// kind selects which field is compared. A non-null error means the run must fail instead, and kind
// is then left Unset.
struct Expect {
    ValueKind kind;
    double number = 0;
    const char* text = nullptr;   // string result
    const char* error = nullptr;  // the interpreter's error message, when it fails
};
Expect Real(double d) { return {ValueKind::Real, d}; }
Expect Long(int64_t l) { return {ValueKind::Int64, static_cast<double>(l)}; }
Expect Bool(bool b) { return {ValueKind::Bool, b ? 1.0 : 0.0}; }
Expect Text(const char* s) { return {ValueKind::String, 0, s}; }
Expect Fails(const char* message) { return {ValueKind::Unset, 0, nullptr, message}; }

struct Case {
    const char* what;
    Operand left;
    Op op;
    uint32_t kind;  // comparison kind for set, mode for the others
    Operand right;
    Expect expect;
};

// Case i becomes code index i. For example, "shift counts use the low bits" gives 1 << (33 & 31) =
// 2, and "rem of ints" truncates -7 / 2 to -3.
const Case kCases[] = {
    {"real add", Dv(2.5), kAdd, 0, Dv(1.5), Real(4)},
    {"int add", Iv(7), kAdd, 0, Iv(5), Real(12)},
    {"int add wraps", Iv(2147483647), kAdd, 0, Iv(1), Real(-2147483648.0)},
    {"long with int gives long", Lv(1ll << 40), kAdd, 0, Iv(1), Long((1ll << 40) + 1)},
    {"value long with value real gives real", Vlong(3), kAdd, 0, Vreal(0.5), Real(3.5)},
    {"real plus text truncates the parsed text", Vreal(2), kAdd, 0, Vtext("1.5"), Real(3)},
    {"long plus text parses an integer", Vlong(5), kAdd, 0, Vtext("12"), Long(17)},
    {"text plus text concatenates", Sv("ab"), kAdd, 0, Sv("cd"), Text("abcd")},
    {"text plus number fails", Vtext("ab"), kAdd, 0, Vreal(1), Fails("DoAdd :: Execution Error")},
    {"undefined right operand", Vreal(1), kAdd, 0, Undef(), Fails("DoAdd :1: undefined value")},
    {"sub", Dv(10), kSub, 0, Iv(4), Real(6)},
    {"sub reads text as real", Vtext("10"), kSub, 0, Iv(4), Real(6)},
    {"sub of unparsable text", Vtext("ten"), kSub, 0, Iv(4),
     Fails("DoSub :: Execution Engine - Cannot operate on string type")},
    {"number times text repeats", Vreal(3), kMul, 0, Vtext("ab"), Text("ababab")},
    {"zero times text is empty", Vreal(0), kMul, 0, Vtext("ab"), Text("")},
    {"text times number fails", Vtext("ab"), kMul, 0, Vreal(2), Fails("DoMul :: Execution Error")},
    {"int div truncates", Iv(7), kDiv, 0, Iv(2), Real(3)},
    {"real div", Dv(7), kDiv, 0, Iv(2), Real(3.5)},
    {"real div by zero is IEEE", Dv(1), kDiv, 0, Dv(0), Real(std::numeric_limits<double>::infinity())},
    {"int div by zero", Iv(7), kDiv, 0, Iv(0), Fails("DoDiv :: Divide by zero")},
    {"long div by zero", Lv(7), kDiv, 0, Iv(0), Fails("DoDiv :: Divide by zero")},
    {"rem of reals is the truncated quotient", Dv(7.9), kRem, 0, Dv(2), Real(3)},
    {"rem of ints", Iv(-7), kRem, 0, Iv(2), Real(-3)},
    {"rem by zero", Dv(7), kRem, 0, Dv(0.5), Fails("DoRem :: Divide by zero")},
    {"mod of ints", Iv(7), kMod, 0, Iv(3), Real(1)},
    {"mod of reals", Dv(7.5), kMod, 0, Dv(2), Real(1.5)},
    {"mod by zero", Iv(7), kMod, 0, Iv(0), Fails("DoMod :: Divide by zero")},
    {"and", Iv(12), kAnd, 0, Iv(10), Real(8)},
    {"or", Iv(12), kOr, 0, Iv(10), Real(14)},
    {"xor of reals truncates", Dv(12.7), kXor, 0, Dv(10.2), Real(6)},
    {"bool and bool is a bool", Bv(true), kAnd, 0, Bv(true), Bool(true)},
    {"shl", Iv(1), kShl, 0, Iv(4), Real(16)},
    {"shl of a real", Dv(1.9), kShl, 0, Iv(3), Real(8)},
    {"shr is arithmetic", Iv(-16), kShr, 0, Iv(2), Real(-4)},
    {"shift counts use the low bits", Iv(1), kShl, 0, Iv(33), Real(2)},
    {"long shl", Lv(1), kShl, 0, Iv(40), Long(1ll << 40)},
    {"equal within the epsilon", Dv(0.1 + 0.2), kSet, EQ, Dv(0.3), Bool(true)},
    {"ints compare exactly", Iv(1), kSet, EQ, Iv(2), Bool(false)},
    {"less", Dv(1), kSet, LT, Iv(2), Bool(true)},
    {"greater or equal", Lv(5), kSet, GE, Lv(5), Bool(true)},
    {"texts by byte order", Sv("abc"), kSet, LT, Sv("abd"), Bool(true)},
    {"text against a number", Vtext("10"), kSet, EQ, Dv(10), Bool(true)},
    {"strict equality of kinds", Vtext("1"), kSet, 14, Vreal(1), Bool(false)},
    // Script comparisons go through the object runtime's operators.
    {"script less of texts is by text", Vtext("10"), kSet, 7, Vtext("9"), Bool(true)},
    {"script less of a text and a number is by number", Vtext("10"), kSet, 7, Vreal(9), Bool(false)},
    {"script greater", Vtext("b"), kSet, 8, Vtext("a"), Bool(true)},
    {"script greater with NaN", Vreal(std::nan("")), kSet, 8, Vreal(1), Bool(false)},
    {"script less-or-equal with NaN", Vreal(1), kSet, 9, Vreal(std::nan("")), Bool(false)},
    {"script less-or-equal", Vreal(2), kSet, 9, Vreal(2), Bool(true)},
    {"script greater-or-equal", Vreal(1), kSet, 10, Vreal(2), Bool(false)},
    {"script equality converts the text", Vtext("0x10"), kSet, 12, Vreal(16), Bool(true)},
    {"script inequality", Vtext("1"), kSet, 13, Vreal(1), Bool(false)},
    {"strict equality counts a bool as a number", {V, 1, nullptr, B}, kSet, 14, Vreal(1), Bool(true)},
    {"strict inequality across number kinds", Vlong(7), kSet, 15, Vreal(7), Bool(false)},
    {"script add mode concatenates", Vtext("a"), kAdd, 1, Vreal(1), Text("a1")},
    {"script sub mode converts", Vtext("8"), kSub, 1, Vtext("2"), Real(6)},
};

// Each case becomes one program: push left, push right, apply the operator, then Ret(V). All
// programs go into one file through a single Load.
TEST_F(VMTest, BinaryOperatorsOverKindPairs) {
    std::vector<Program> programs;
    const std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    for (const Case& c : cases) {
        Program p{c.what, Assembler()};
        Push(p.code, c.left);
        Push(p.code, c.right);
        // The right operand's type is named first because the right operand is the top entry. set
        // takes the comparison kind where the other operators take a mode.
        if (c.op == kSet) p.code.SetKind(c.kind, c.right.type, c.left.type);
        else p.code.Binary(c.op, c.right.type, c.left.type, c.kind);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Errors and exit status are cleared before each run, so a failing case cannot break the
        // next case's empty-errors check.
        ClearErrors();
        ScriptValue r = Run(static_cast<int32_t>(i));
        if (c.expect.error) {
            // The fixture's exit hook records -1 instead of ending the process, which lets the
            // loop go on to the next case.
            EXPECT_EQ(g_ExitStatus, -1);
            EXPECT_NE(Errors().find(c.expect.error), std::string::npos) << Errors();
            continue;
        }
        EXPECT_TRUE(Errors().empty()) << Errors();
        ASSERT_EQ(r.kind(), c.expect.kind);
        switch (r.kind()) {
            // A null text is compared as "". EXPECT_STREQ treats null and "" as different, and
            // "zero times text is empty" expects "".
            case ValueKind::String: EXPECT_STREQ(ScriptValue_Text(&r) ? ScriptValue_Text(&r) : "", c.expect.text); break;
            case ValueKind::Int64: EXPECT_EQ(r.i64, static_cast<int64_t>(c.expect.number)); break;
            // Real and Bool results both land here and are read through real, matching the 1.0 or
            // 0.0 that Bool() stores.
            default: EXPECT_EQ(r.real, c.expect.number); break;
        }
        // The result can own string storage, so each passing case frees it.
        ScriptValue_Free(&r);
    }
}

// conv, neg and not: one entry in, one out.
struct UnaryCase {
    const char* what;
    Operand in;
    int op;  // kConv (to `to`), kNeg or kNot
    Type to;
    Expect expect;
};

// Value inputs are converted to V before the unary instruction. That is why "value text TRUE to
// bool" gives false while the plain text push of TRUE gives true.
const UnaryCase kUnary[] = {
    {"text TRUE to bool", Sv("TRUE"), kConv, B, Bool(true)},
    {"text false to bool", Sv("false"), kConv, B, Bool(false)},
    {"text yes to bool fails", Sv("yes"), kConv, B, Fails("unable to convert string \"yes\" to bool")},
    {"NaN to bool is true", Dv(std::nan("")), kConv, B, Bool(true)},
    {"0.5 to bool is false", Dv(0.5), kConv, B, Bool(false)},
    {"value text true to bool", Vtext("true"), kConv, B, Bool(true)},
    {"value text TRUE to bool", Vtext("TRUE"), kConv, B, Bool(false)},
    {"real to int truncates", Dv(-2.7), kConv, I, Real(-2)},
    {"long to int keeps the low bits", Lv((1ll << 32) + 5), kConv, I, Real(5)},
    {"text to real", Sv("2.25"), kConv, D, Real(2.25)},
    {"unparsable text to real", Sv("x"), kConv, D, Fails("unable to convert string \"x\" to float")},
    {"int to text", Iv(-12), kConv, S, Text("-12")},
    {"long to value keeps int64", Lv(1ll << 40), kConv, V, Long(1ll << 40)},
    {"bool to text", Bv(true), kConv, S, Text("true")},
    {"neg int", Iv(5), kNeg, V, Real(-5)},
    {"neg value long", Vlong(5), kNeg, V, Long(-5)},
    {"neg text value", Vtext("2.5"), kNeg, V, Real(-2.5)},
    {"not bool", Bv(false), kNot, V, Bool(true)},
    {"not int complements", Iv(5), kNot, V, Real(-6)},
    {"not real complements the truncation", Dv(5.9), kNot, V, Real(-6)},
};

TEST_F(VMTest, ConversionsAndUnaryOperators) {
    std::vector<Program> programs;
    for (const UnaryCase& c : kUnary) {
        Program p{c.what, Assembler()};
        Push(p.code, c.in);
        // For V inputs, Push has already converted, so Conv starts from V. The field to matters
        // only here; neg and not take just the input type.
        if (c.op == kConv) p.code.Conv(c.in.type, c.to);
        else if (c.op == kNeg) p.code.Neg(c.in.type);
        else p.code.Not(c.in.type);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    for (size_t i = 0; i < std::size(kUnary); ++i) {
        const UnaryCase& c = kUnary[i];
        SCOPED_TRACE(c.what);
        ClearErrors();
        ScriptValue r = Run(static_cast<int32_t>(i));
        if (c.expect.error) {
            EXPECT_NE(Errors().find(c.expect.error), std::string::npos) << Errors();
            // Only a non-zero status is required here, not -1 as in the binary test.
            EXPECT_NE(g_ExitStatus, 0);
            continue;
        }
        EXPECT_TRUE(Errors().empty()) << Errors();
        ASSERT_EQ(r.kind(), c.expect.kind);
        switch (r.kind()) {
            case ValueKind::String: EXPECT_STREQ(ScriptValue_Text(&r), c.expect.text); break;
            case ValueKind::Int64: EXPECT_EQ(r.i64, static_cast<int64_t>(c.expect.number)); break;
            default: EXPECT_EQ(r.real, c.expect.number); break;
        }
        ScriptValue_Free(&r);
    }
}

TEST_F(VMTest, DupCopiesAndSwapsEntries) {
    std::vector<Program> programs;
    // 1 2, dup of the top two -> 1 2 1 2; three subs: 1 2 -1 -> 1 3 -> -2
    {
        Program p{"dup_pair", Assembler()};
        p.code.PushD(1);
        p.code.PushD(2);
        // Argument 1 copies the top two entries, as the trace above shows.
        p.code.Dup(D, 1);
        p.code.Binary(kSub, D, D);
        // Each sub takes the top entry from the one below it: after the first gives -1, this one
        // gives 2 - (-1) = 3.
        p.code.Binary(kSub, D, D);
        p.code.Binary(kSub, D, D);
        p.code.Conv(D, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // Swap mode: with 1 on top of 10 and 100, the top value moves below the
    // next two: 10 on top of 100 and 1; two subs give 1 - (100 - 10).
    {
        Program p{"swap", Assembler()};
        for (double v : {100.0, 10.0, 1.0}) {
            p.code.PushD(v);
            p.code.Conv(D, V);
        }
        // 0x0100 is the swap mode named above. The stack then reads 1 100 10 from the bottom, and
        // 100 - 10 = 90 followed by 1 - 90 gives -89.
        p.code.Dup(V, 0x0100 | (1 << 4) | 2);
        p.code.Binary(kSub, V, V);
        p.code.Binary(kSub, V, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    EXPECT_DOUBLE_EQ(Run(0).real, -2);
    // 100 10 1 -> 1 100 10 -> 1 - (100 - 10) = -89
    EXPECT_DOUBLE_EQ(Run(1).real, -89);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

}  // namespace
}  // namespace vm_operators_test
