#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/script/ref_array.h"
#include "engine/script/text_builder.h"
#include "tests/script/value_test_support.h"
#include "tests/hang_guard.h"

namespace script_value_text_test {

using namespace valuetest;

namespace {

std::string Printf2(double d) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", d);
    return buf;
}

TEST(TextForm, KindsAndNumbers) {
    ErrorCapture errors;
    const struct {
        ScriptValue v;
        std::string text;
    } cases[] = {
        {Real(3), "3"},
        {Real(3.14159), "3.14"},
        {Real(2.5), "2.50"},
        {Real(0.125), Printf2(0.125)},
        {Real(-0.0), "0"},
        {Real(-7), "-7"},
        {Real(NAN), "NaN"},
        {Real(INFINITY), Printf2(INFINITY)},
        {Real(1e300), Printf2(1e300)},
        {Real(1e19), Printf2(1e19)},
        {Real(-9223372036854775808.0), "-9223372036854775808"},
        {Real(9007199254740993.0), "9007199254740992"},
        {Bool(true), "1"},
        {Bool(false), "0"},
        {I32(-5), "-5"},
        {I64(-5000000000LL), "-5000000000"},
        {Undef(), "undefined"},
        {OfKind(ValueKind::String), ""},
        {OfKind(ValueKind::Null), ""},
        {OfKind(ValueKind::Vec3), ""},
        {OfKind(ValueKind::Object), "null"},
        {OfKind(ValueKind::Array), "{ undefined }"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(&c.v), c.text) << c.text;
    ScriptValue p = Ptr(reinterpret_cast<void*>(0x1234));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%p", p.ptr);
    EXPECT_EQ(TextOf(&p), expected);
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();

    ScriptValue unset = OfKind(ValueKind::Unset);
    EXPECT_EQ(TextOf(&unset), "");
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "STRING argument is unset");
}

TEST(TextForm, ArraysAndCycles) {
    ScriptValue a = Undef();
    ScriptValue one = Real(1), two = Real(2);
    ScriptValue_SetElement(&a, &one, ArrayIndex_Pack(0, 0));
    ScriptValue_SetElement(&a, &two, ArrayIndex_Pack(0, 1));
    EXPECT_EQ(TextOf(&a), "{ { 1,2 },  }");
    ScriptValue_SetElement(&a, &two, ArrayIndex_Pack(1, 0));
    EXPECT_EQ(TextOf(&a), "{ { 1,2 }, { 2 },  }");

    // An array that holds itself renders its inner occurrence as undefined,
    // and a second rendering starts afresh.
    ScriptValue self = Undef();
    ScriptValue_SetElement(&self, &one, 0);
    ScriptValue_SetElement(&self, &self, 1);
    EXPECT_EQ(TextOf(&self), "{ { 1,{ undefined } },  }");
    EXPECT_EQ(TextOf(&self), "{ { 1,{ undefined } },  }");
    // The same block twice side by side is visited once per rendering.
    ScriptValue pair = Undef();
    ScriptValue_SetElement(&pair, &a, 0);
    ScriptValue_SetElement(&pair, &a, 1);
    EXPECT_EQ(TextOf(&pair), "{ { { { 1,2 }, { 2 },  },{ undefined } },  }");

    // Break the cycle so the blocks can be released.
    ScriptValue* inner = ScriptValue_ElementForWrite(&self, 1);
    ScriptValue_Clear(inner);
    ScriptValue_Clear(&self);
    ScriptValue_Clear(&pair);
    ScriptValue_Clear(&a);
}

TEST(TextForm, BlocksMarkedBeforeThePassCounterWrappedAreRendered) {
    // A mark near the top of the counter is left from before it wrapped
    // round: it is not a visit of this rendering.
    ScriptValue a = Undef();
    ScriptValue one = Real(1);
    ScriptValue_SetElement(&a, &one, 0);
    for (int32_t stale : {-16, -1, 0x7FFFFFFF}) {
        a.arr->visitMark = stale;
        EXPECT_EQ(TextOf(&a), "{ { 1 },  }") << stale;
    }
    ScriptValue_Clear(&a);
}

TEST(TextBuilder, AppendsValuesAndGrows) {
    ErrorCapture errors;
    CTextBuilder t;
    EXPECT_STREQ(t.Text(), "");
    ScriptValue s = Str("x=");
    t.AppendValue(&s);
    ScriptValue n = Real(0.5);
    t.AppendValue(&n);
    t.AppendInt(-2147483647 - 1);
    EXPECT_STREQ(t.Text(), "x=0.50-2147483648");
    std::string big(1000, 'q');
    t.Append(big.c_str());
    EXPECT_EQ(t.Length(), 17 + 1000);
    ScriptValue u = Undef();
    t.AppendValue(&u);
    EXPECT_EQ(t.Length(), 17 + 1000);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "unable to add undefined to a string");
    ScriptValue_Clear(&s);
}

TEST(KindNames, EveryKind) {
    const struct {
        ValueKind kind;
        const char* name;
    } cases[] = {
        {ValueKind::Real, "number"},   {ValueKind::String, "string"},      {ValueKind::Array, "array"},
        {ValueKind::Pointer, "ptr"},   {ValueKind::Vec3, "vec3"},          {ValueKind::Undefined, "undefined"},
        {ValueKind::Object, "object"}, {ValueKind::Int32, "int32"},        {ValueKind::Vec4, "vec4"},
        {ValueKind::Vec44, "vec44"},   {ValueKind::Int64, "int64"},        {ValueKind::Accessor, "accessor"},
        {ValueKind::Null, "null"},     {ValueKind::Bool, "bool"},          {ValueKind::Iterator, "iterator"},
        {ValueKind::Unset, "unknown"}, {static_cast<ValueKind>(15), "unknown"},
    };
    for (const auto& c : cases) {
        ScriptValue v = OfKind(c.kind);
        EXPECT_STREQ(ScriptValue_KindName(&v), c.name);
        v.kindWord |= KindMark::Map;
        EXPECT_STREQ(ScriptValue_KindName(&v), c.name) << "marks are masked";
    }
}

TEST(Hash, ByKind) {
    ErrorCapture errors;
    ScriptValue r = Real(3.9);
    EXPECT_EQ(ScriptValue_Hash(&r), 3u);
    ScriptValue nan = Real(NAN);
    EXPECT_EQ(ScriptValue_Hash(&nan), 0x80000000u);  // defined, not a trap
    ScriptValue s = Str("abc");
    EXPECT_EQ(ScriptValue_Hash(&s), 0xCADBBE3Du);
    ScriptValue_Clear(&s);
    ScriptValue none = OfKind(ValueKind::String);
    EXPECT_EQ(ScriptValue_Hash(&none), 0u);
    ScriptValue u = Undef();
    EXPECT_EQ(ScriptValue_Hash(&u), 1u);
    ScriptValue i = I64(0x123456789LL);
    EXPECT_EQ(ScriptValue_Hash(&i), 0x23456789u);
    EXPECT_TRUE(errors.messages().empty());
    ScriptValue unset = OfKind(ValueKind::Unset);
    ScriptValue_Hash(&unset);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "HASH argument is unset");
}

// The text form is built without measuring the text over again for every
// piece, and its block grows by doubling: a large array (2 MB of text in
// some two million pieces) renders in some twenty growths of the block.
// Measuring the whole text per piece took tens of seconds: only the hang
// guard times it here (bench/value_bench.cpp measures it).
TEST(TextForm, LargeArrayRendersInTimeProportionalToItsText) {
    constexpr int32_t kRows = 32;
    constexpr int32_t kColumns = 32000;
    ScriptValue a = Undef();
    ScriptValue seven = Real(7);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = kColumns - 1; c >= 0; --c) ScriptValue_SetElement(&a, &seven, ArrayIndex_Pack(r, c));
    }
    const auto start = std::chrono::steady_clock::now();
    const uint64_t growths = ScriptValue_TextBlockGrowths();
    CTextBuilder builder;
    builder.Append("a=");
    builder.AppendValue(&a);
    const std::string plain = TextOf(&a);
    const auto took = std::chrono::steady_clock::now() - start;
    // Two renderings of about 2 MB, each from a block of a few bytes.
    EXPECT_LE(ScriptValue_TextBlockGrowths() - growths, 2u * 24u);

    std::string row = "{ 7";
    for (int32_t c = 1; c < kColumns; ++c) row += ",7";
    row += " }, ";
    std::string expected = "{ ";
    for (int32_t r = 0; r < kRows; ++r) expected += row;
    expected += " }";
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(builder.Length(), static_cast<int32_t>(expected.size() + 2));
    EXPECT_EQ(std::string(builder.Text()), "a=" + expected);
    EXPECT_LT(took, test_support::HangGuard());
    ScriptValue_Clear(&a);
}

}  // namespace

}  // namespace script_value_text_test
