#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/js/js_array_builtins.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace js_array_builtins_test {

using namespace valuetest;

namespace {

int32_t RefCount(RefString* s) { return std::atomic_ref<int32_t>(s->refCount).load(); }

}  // namespace

// An array literal: row 0 holds copies of the arguments in order (a string
// gains a reference, a nested array is shared), and the result owns the new
// block; no arguments give an empty array without rows.
class NewKRLArray : public EngineTest {};

TEST_F(NewKRLArray, ArrayOfItsArgumentsOwnedByTheResult) {
    Held text(Str("two"));
    Held inner(ScriptValue::Undefined());
    ScriptValue one = Real(7);
    ScriptValue_SetElement(inner.get(), &one, 0);
    const int32_t textRefs = RefCount(text->str);

    ScriptValue args[3] = {Real(1.5), text.value, inner.value};
    Held made(ScriptValue::Undefined());
    F_NewKRLArray(made.value, nullptr, nullptr, 3, args);
    ASSERT_TRUE(made->is(ValueKind::Array));
    RefArray* block = made->arr;
    EXPECT_EQ(block->owner, made.get());
    ASSERT_EQ(block->rowCount, 1);
    ASSERT_EQ(block->rows[0].length, 3);
    EXPECT_EQ(block->rows[0].values[0].real, 1.5);
    EXPECT_STREQ(ScriptValue_Text(&block->rows[0].values[1]), "two");
    EXPECT_EQ(RefCount(text->str), textRefs + 1);
    EXPECT_EQ(block->rows[0].values[2].arr, inner->arr);

    Held empty(ScriptValue::Undefined());
    F_NewKRLArray(empty.value, nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(empty->is(ValueKind::Array));
    ASSERT_NE(empty->arr, nullptr);
    EXPECT_EQ(empty->arr->rowCount, 0);
    EXPECT_EQ(empty->arr->owner, empty.get());

    // Releasing the literal gives the string its reference back.
    ScriptValue_Clear(made.get());
    EXPECT_EQ(RefCount(text->str), textRefs);
}

// Compiled code finds it by its registered name and calls it by index.
TEST_F(NewKRLArray, RegisteredUnderItsName) {
    JS_RegisterArrayBuiltins();
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@NewKRLArray@@", &id));
    ScriptValue a = Real(4);
    ScriptValue b = Real(5);
    ScriptValue* arguments[2] = {&a, &b};
    Held result(ScriptValue::Undefined());
    Function_CallByIndex(nullptr, nullptr, result.get(), 2, id, arguments);
    ASSERT_TRUE(result->is(ValueKind::Array));
    ASSERT_EQ(result->arr->rows[0].length, 2);
    EXPECT_EQ(result->arr->rows[0].values[1].real, 5);
}

}  // namespace js_array_builtins_test
