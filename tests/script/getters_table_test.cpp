/*
 * Checks the argument getters (the DVG family), the ScriptValue_To* conversions and the string
 * parsers against tables of value kinds. The fixture names the current builtin "test_fn", so every
 * refusal message begins with that name. On teardown it restores the previous name and empties the
 * temporary string area. The errors_ capture collects reported messages and is cleared between
 * checks. A cross-table test runs every getter on every kind: an accepted kind must report
 * nothing, and a refused one must report exactly one message in a fixed format. The other tests
 * pin fallback values, integer wrapping, the bool threshold, number-to-text formatting and the
 * exact conversion error texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/temp_string.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_getters_table_test {

using namespace valuetest;

namespace {

class GetterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The previous name is saved so that TearDown can put it back.
        saved_ = Function_CurrentBuiltinName();
        Function_SetCurrentBuiltinName("test_fn");
    }
    void TearDown() override {
        Function_SetCurrentBuiltinName(saved_);
        // DVGS number texts live in the temporary area, and emptying it here keeps one test's
        // texts from carrying into the next.
        TempString_Reset();
        EngineTest::TearDown();
    }
    // Shared by all tests. Each clears it before any check that counts messages.
    ErrorCapture errors_;

private:
    const char* saved_ = nullptr;
};

// Describes one value kind: make builds a fresh value, and kindName is how refusal messages name
// that kind.
struct KindRow {
    const char* label;
    ScriptValue (*make)();
    const char* kindName;
};

// The "unset" kind is named "unknown" in messages.
const KindRow kKinds[] = {
    {"real", [] { return Real(2); }, "number"},
    {"bool", [] { return Bool(true); }, "bool"},
    {"int32", [] { return I32(2); }, "int32"},
    {"int64", [] { return I64(2); }, "int64"},
    {"digits", [] { return Str("2"); }, "string"},
    {"text", [] { return Str("-2"); }, "string"},
    {"empty", [] { return Str(""); }, "string"},
    {"noblock", [] { return OfKind(ValueKind::String); }, "string"},
    {"object", [] { return OfKind(ValueKind::Object); }, "object"},
    {"undefined", Undef, "undefined"},
    {"array", [] { return OfKind(ValueKind::Array); }, "array"},
    {"ptr", [] { return Ptr(reinterpret_cast<void*>(2)); }, "ptr"},
    {"vec3", [] { return OfKind(ValueKind::Vec3); }, "vec3"},
    {"null", [] { return OfKind(ValueKind::Null); }, "null"},
    {"accessor", [] { return OfKind(ValueKind::Accessor); }, "accessor"},
    {"iterator", [] { return OfKind(ValueKind::Iterator); }, "iterator"},
    {"unset", [] { return OfKind(ValueKind::Unset); }, "unknown"},
};

struct GetterColumn {
    const char* name;
    // Runs the getter on argument index 1 of a two-slot array.
    void (*call)(ScriptValue* args);
    const char* accepts;   // labels of the kind rows it takes, space separated
    const char* expecting; // tail of the refusal message
};

// The refusal tails differ by getter: DVGI64, DVGPtrOrInt and DVGPtr have no parenthesised name.
// DVGB takes undefined but not digit strings or objects. Only DVGS takes every string row.
const GetterColumn kGetters[] = {
    {"DVGR", [](ScriptValue* a) { DVGR(a, 1); }, "real bool int32 int64 digits object", "a Number (DVGR)"},
    {"DVGF", [](ScriptValue* a) { DVGF(a, 1); }, "real bool int32 int64 digits object", "a Number (DVGF)"},
    {"DVGI32", [](ScriptValue* a) { DVGI32(a, 1); }, "real bool int32 int64 digits object", "a Number (DVGI32)"},
    {"DVGU32", [](ScriptValue* a) { DVGU32(a, 1); }, "real bool int32 int64 digits object", "a Number (DVGU32)"},
    {"DVGI64", [](ScriptValue* a) { DVGI64(a, 1); }, "real bool int32 int64 digits object", "a Number"},
    {"DVGB", [](ScriptValue* a) { DVGB(a, 1); }, "real bool int32 int64 undefined", "a Number (DVGB)"},
    {"DVGPtrOrInt", [](ScriptValue* a) { DVGPtrOrInt(a, 1); }, "real int32 int64 ptr", "a Number or Pointer"},
    {"DVGPtr", [](ScriptValue* a) { DVGPtr(a, 1); }, "ptr", "a Pointer"},
    {"DVGS", [](ScriptValue* a) { DVGS(a, 1); }, "real bool int32 int64 digits text empty noblock object",
     "a String (DVGS)"},
};

// Padding both the list and the label with spaces makes only whole labels match, so "int" would
// not match inside "int32".
bool Accepts(const GetterColumn& g, const char* label) {
    std::string list = std::string(" ") + g.accepts + " ";
    return list.find(std::string(" ") + label + " ") != std::string::npos;
}

TEST_F(GetterTest, KindsAgainstGetters) {
    for (const GetterColumn& g : kGetters) {
        for (const KindRow& k : kKinds) {
            errors_.clear();
            // Slot 0 is filler, so the getter reads slot 1, and messages report it one-based as
            // "argument 2".
            ScriptValue args[2] = {Real(0), k.make()};
            g.call(args);
            if (Accepts(g, k.label)) {
                EXPECT_TRUE(errors_.messages().empty()) << g.name << " of " << k.label << ": " << errors_.joined();
            } else {
                // E.g. DVGPtr given a real must report "test_fn argument 2 incorrect type (number)
                // expecting a Pointer".
                std::string expected = std::string("test_fn argument 2 incorrect type (") + k.kindName +
                                       ") expecting " + g.expecting;
                ASSERT_EQ(errors_.messages().size(), 1u) << g.name << " of " << k.label;
                EXPECT_EQ(errors_.messages()[0], expected);
            }
            // Releases whatever make created, such as a string, before the next row.
            ScriptValue_Clear(&args[1]);
        }
    }
}

// Each refused array argument yields a fixed fallback (0, 0, false, -1, null, empty text), and
// each of the six calls reports one message.
TEST_F(GetterTest, FallbacksAfterARefusal) {
    ScriptValue a = OfKind(ValueKind::Array);
    EXPECT_EQ(DVGR(&a, 0), 0.0);
    EXPECT_EQ(DVGI32(&a, 0), 0);
    EXPECT_EQ(DVGB(&a, 0), false);
    EXPECT_EQ(DVGPtrOrInt(&a, 0), -1);
    EXPECT_EQ(DVGPtr(&a, 0), nullptr);
    EXPECT_STREQ(DVGS(&a, 0), "");
    EXPECT_EQ(errors_.messages().size(), 6u);
}

// Reals truncate toward zero. The 32-bit getters keep the low 32 bits, e.g. 4294967301.0 = 2^32 +
// 5 gives 5, and -3.99 gives -3, read unsigned as 0xFFFFFFFD. For NaN and 1e30 the table expects 0
// from the 32-bit getters and INT64_MIN from DVGI64. Digit strings are parsed, including "0x10" as
// 16, but " 7" with a leading space is refused.
TEST_F(GetterTest, IntegerConversions) {
    const struct {
        ScriptValue (*make)();
        int32_t i32;
        uint32_t u32;
        int64_t i64;
    } cases[] = {
        {[] { return Real(3.99); }, 3, 3, 3},
        {[] { return Real(-3.99); }, -3, 0xFFFFFFFDu, -3},
        {[] { return Real(4294967296.0); }, 0, 0, 4294967296LL},
        {[] { return Real(4294967301.0); }, 5, 5, 4294967301LL},
        {[] { return Real(-1.0); }, -1, 4294967295u, -1},
        {[] { return Real(-3e9); }, static_cast<int32_t>(static_cast<uint64_t>(-3000000000LL)), 0x80000000u, -3000000000LL},
        {[] { return Real(NAN); }, 0, 0, INT64_MIN},
        {[] { return Real(1e30); }, 0, 0, INT64_MIN},
        {[] { return Bool(true); }, 1, 1, 1},
        {[] { return I64(0x1FFFFFFFFLL); }, -1, 0xFFFFFFFFu, 0x1FFFFFFFFLL},
        {[] { return I32(-2); }, -2, 0xFFFFFFFEu, -2},
        {[] { return Str("42"); }, 42, 42, 42},
        {[] { return Str("0x10"); }, 16, 16, 16},
        {[] { return Str(" 7"); }, 0, 0, 0},  // not a digit string: refused
    };
    for (const auto& c : cases) {
        ScriptValue v = c.make();
        EXPECT_EQ(DVGI32(&v, 0), c.i32);
        EXPECT_EQ(DVGU32(&v, 0), c.u32);
        EXPECT_EQ(DVGI64(&v, 0), c.i64);
        ScriptValue_Clear(&v);
    }
    EXPECT_EQ(errors_.messages().size(), 3u);  // the three refusals of " 7"
}

// Index 2 is reported as argument 3. Only DVGI32 reports the NaN produced from this text.
TEST_F(GetterTest, NanFromTextIsReportedByDVGI32Only) {
    ScriptValue args[3] = {Real(0), Real(0), Str("12abc")};
    EXPECT_EQ(DVGI32(args, 2), 0);
    ASSERT_EQ(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.messages()[0],
              "test_fn argument 3 unable to convert to integer from provided string (12abc), result is nan");
    errors_.clear();
    // DVGR returns the NaN and DVGI64 returns INT64_MIN, both without a message.
    EXPECT_TRUE(std::isnan(DVGR(args, 2)));
    EXPECT_EQ(DVGI64(args, 2), INT64_MIN);
    EXPECT_TRUE(errors_.messages().empty());
    ScriptValue_Clear(&args[2]);
}

TEST_F(GetterTest, BoolAndText) {
    // DVGB treats a real as true only above 0.5: 0.5 is false and 0.51 is true. Undefined is
    // false.
    ScriptValue v[] = {Real(0.5), Real(0.51), Undef(), I32(0), I64(2), Bool(false)};
    EXPECT_FALSE(DVGB(v, 0));
    EXPECT_TRUE(DVGB(v, 1));
    EXPECT_FALSE(DVGB(v, 2));
    EXPECT_FALSE(DVGB(v, 3));
    EXPECT_TRUE(DVGB(v, 4));
    EXPECT_FALSE(DVGB(v, 5));

    ScriptValue t[] = {Real(3.0), Real(0.126), Bool(true), I64(-9), Str("plain"), OfKind(ValueKind::String)};
    EXPECT_STREQ(DVGS(t, 0), "3");
    // Whole numbers print without a point, and 0.126 prints as 0.13.
    EXPECT_STREQ(DVGS(t, 1), "0.13");
    EXPECT_STREQ(DVGS(t, 2), "1");
    EXPECT_STREQ(DVGS(t, 3), "-9");
    EXPECT_EQ(DVGS(t, 4), t[4].str->text);  // a String's own text, not a copy
    EXPECT_STREQ(DVGS(t, 5), "");
    // Number texts stay where they are until the temporary area is emptied,
    // however many texts follow them.
    const char* first = DVGS(t, 1);
    for (int i = 0; i < 100000; ++i) DVGS(t, 0);
    EXPECT_STREQ(first, "0.13");
    EXPECT_TRUE(errors_.messages().empty()) << errors_.joined();
    ScriptValue_Clear(&t[4]);

    ScriptValue p = Ptr(reinterpret_cast<void*>(0x40));
    EXPECT_EQ(DVGPtr(&p, 0), reinterpret_cast<void*>(0x40));
    // A pointer passes through DVGPtrOrInt as its address value.
    EXPECT_EQ(DVGPtrOrInt(&p, 0), 0x40);
    ScriptValue neg = Real(-2.7);
    // A negative real truncates toward zero, so -2.7 gives -2.
    EXPECT_EQ(DVGPtrOrInt(&neg, 0), -2);
}

// Gives the expected result of each ScriptValue_To* conversion, plus the exact message each must
// report, where nullptr means no message.
struct ConversionCase {
    const char* label;
    ScriptValue (*make)();
    double real;
    int32_t i32;
    int64_t i64;
    int64_t ptr;
    bool boolean;
    const char* realError;
    const char* i32Error;
    const char* i64Error;
    const char* ptrError;
    const char* boolError;
};

// Conversions differ from the getters in places: " 12" is accepted with its leading space, and
// ToPtr reads text as hex (" 12" gives 0x12 and "ff" gives 255). The kinds null and vec4 are
// reported by the numbers 12 and 8. 3e9 converts to INT32_MIN for int32.
const ConversionCase kConversions[] = {
    {"real", [] { return Real(2.7); }, 2.7, 2, 2, 2, true, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"real 0.5", [] { return Real(0.5); }, 0.5, 0, 0, 0, false, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"real out of int32 range", [] { return Real(3e9); }, 3e9, INT32_MIN, 3000000000LL, 3000000000LL, true, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"bool", [] { return Bool(true); }, 1, 1, 1, 1, true, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"int32", [] { return I32(-4); }, -4, -4, -4, -4, false, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"int64", [] { return I64(0x100000003LL); }, 4294967299.0, 3, 0x100000003LL, 0x100000003LL, true, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {"text ' 12'", [] { return Str(" 12"); }, 12, 12, 12, 0x12, true, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"text 'ff'", [] { return Str("ff"); }, 0, 0, 0, 255, false, "unable to convert string \"ff\" to number",
     "unable to convert string \"ff\" to integer", "unable to convert string \"ff\" to int64", nullptr,
     "unable to convert string \"ff\" to bool"},
    {"text 'TRUE'", [] { return Str("TRUE"); }, 0, 0, 0, 0, true, "unable to convert string \"TRUE\" to number",
     "unable to convert string \"TRUE\" to integer", "unable to convert string \"TRUE\" to int64", nullptr, nullptr},
    {"text '0.7'", [] { return Str("0.7"); }, 0.7, 0, 0, 0, true, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"no block", [] { return OfKind(ValueKind::String); }, 0, 0, 0, 0, false, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"pointer", [] { return Ptr(reinterpret_cast<void*>(0x1000000005LL)); }, 68719476741.0, 5, 0x1000000005LL,
     0x1000000005LL, false, nullptr, nullptr, nullptr, nullptr, "bool argument is ptr"},
    {"undefined", Undef, 0, 0, 0, 0, false, "REAL argument is undefined", "I32 argument is undefined",
     "I64 argument is undefined", "PTR argument is undefined", nullptr},
    {"array", [] { return OfKind(ValueKind::Array); }, 0, 0, 0, 0, false, "REAL argument is array",
     "I32 argument is array", "INT64 argument is array", "PTR argument is array", "bool argument is array"},
    {"unset", [] { return OfKind(ValueKind::Unset); }, 0, 0, 0, 0, false, "REAL argument is unset",
     "I32 argument is unset", "I64 argument is unset", "PTR argument is unset", "bool argument is unset"},
    {"null", [] { return OfKind(ValueKind::Null); }, 0, 0, 0, 0, false, "REAL argument incorrect type 12",
     "I32 argument incorrect type 12", "I64 argument incorrect type 12", "PTR argument incorrect type 12",
     "bool argument incorrect type 12"},
    {"vec4", [] { return OfKind(ValueKind::Vec4); }, 0, 0, 0, 0, false, "REAL argument incorrect type 8",
     "I32 argument incorrect type 8", "I64 argument incorrect type 8", "PTR argument incorrect type 8",
     "bool argument incorrect type 8"},
};

TEST_F(GetterTest, ValueConversionsTable) {
    for (const ConversionCase& c : kConversions) {
        ScriptValue v = c.make();
        // got is a callable, so the conversion runs only after the capture is cleared, which keeps
        // each conversion's messages apart.
        auto check = [&](const char* what, auto got, auto want, const char* error) {
            errors_.clear();
            EXPECT_EQ(got(), want) << c.label << " " << what;
            if (error) {
                ASSERT_EQ(errors_.messages().size(), 1u) << c.label << " " << what;
                EXPECT_EQ(errors_.messages()[0], error);
            } else {
                EXPECT_TRUE(errors_.messages().empty()) << c.label << " " << what << ": " << errors_.joined();
            }
        };
        check("real", [&] { return ScriptValue_ToReal(&v); }, c.real, c.realError);
        check("i32", [&] { return ScriptValue_ToInt32(&v); }, c.i32, c.i32Error);
        check("i64", [&] { return ScriptValue_ToInt64(&v); }, c.i64, c.i64Error);
        check("ptr", [&] { return ScriptValue_ToPtr(&v); }, c.ptr, c.ptrError);
        check("bool", [&] { return ScriptValue_ToBool(&v); }, c.boolean, c.boolError);
        ScriptValue_Clear(&v);
    }
}

// String_ParseReal succeeds on a numeric prefix ("1.5e3xyz" gives 1500) and fails on empty or
// non-numeric text. Int32 parsing keeps the low 32 bits. Bool parsing takes "False" and numbers,
// with "0.6" giving true, but refuses "yes".
TEST(StringParsers, CLocaleAndPartialReads) {
    double d = 0;
    EXPECT_TRUE(String_ParseReal("1.5e3xyz", &d));
    EXPECT_EQ(d, 1500.0);
    EXPECT_FALSE(String_ParseReal("", &d));
    EXPECT_FALSE(String_ParseReal("abc", &d));
    int32_t i = 0;
    EXPECT_TRUE(String_ParseInt32("4294967297", &i));
    EXPECT_EQ(i, 1);  // low 32 bits
    int64_t l = 0;
    EXPECT_TRUE(String_ParseInt64("-9000000000", &l));
    EXPECT_EQ(l, -9000000000LL);
    bool b = false;
    EXPECT_TRUE(String_ParseBool("False", &b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(String_ParseBool("0.6", &b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(String_ParseBool("yes", &b));
}

}  // namespace

}  // namespace script_getters_table_test
