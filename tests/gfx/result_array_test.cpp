/*
 * Checks that ScriptValue_MakeRealArray and ScriptValue_MakeStringArray turn a result value into a
 * one-row array owned by that value, with a reference count of 1, replacing whatever it held
 * before. The real variant takes a count and then that many doubles. The string variant takes
 * count pairs of a real and a text, and stores the text when it is non-null and the real
 * otherwise.
 */
#include "engine/gfx/result_array.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/script/ref_array.h"

namespace gfx_result_array_test {

namespace {

TEST(ResultArray, RealsAndTextsFillOneRowOwnedByTheResult) {
    ScriptValue result = ScriptValue::Real(7);
    // The Real 7 held before is replaced; the count 3 is followed by exactly three doubles.
    ScriptValue_MakeRealArray(&result, 3, 1.5, -2.0, 1e300);
    ASSERT_TRUE(result.is(ValueKind::Array));
    ASSERT_EQ(result.arr->rowCount, 1);
    ASSERT_EQ(result.arr->rows[0].length, 3);
    EXPECT_EQ(result.arr->owner, &result);
    EXPECT_EQ(result.arr->refCount, 1);
    EXPECT_EQ(result.arr->rows[0].values[0].real, 1.5);
    EXPECT_EQ(result.arr->rows[0].values[2].real, 1e300);

    // Made again over an array: the old one is released, not leaked or kept.
    ScriptValue_MakeStringArray(&result, 3, 4.0, "four", 5.0, static_cast<const char*>(nullptr), 6.0, "");
    ASSERT_TRUE(result.is(ValueKind::Array));
    ASSERT_EQ(result.arr->rows[0].length, 3);
    const ScriptValue* v = result.arr->rows[0].values;
    ASSERT_TRUE(v[0].is(ValueKind::String));
    EXPECT_EQ(std::string(v[0].str->text), "four");
    ASSERT_TRUE(v[1].is(ValueKind::Real));
    EXPECT_EQ(v[1].real, 5.0);
    ASSERT_TRUE(v[2].is(ValueKind::String));
    EXPECT_EQ(v[2].str->refCount, 1) << "the array holds the only reference";
    ScriptValue_Clear(&result);

    ScriptValue empty = ScriptValue::Undefined();
    // A count of zero still yields an array value, so callers need not handle an empty result
    // apart.
    ScriptValue_MakeRealArray(&empty, 0);
    EXPECT_TRUE(empty.is(ValueKind::Array));
    ScriptValue_Clear(&empty);
}

}  // namespace

}  // namespace gfx_result_array_test
