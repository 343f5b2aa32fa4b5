/*
 * Tests the engine's internal builtins. It checks their registration order and argument counts in
 * the function table, and that the print and fail hooks write text verbatim. It also checks the
 * builtins that return self, other, the global object and null, building an object from name-value
 * pairs, and making getter/setter accessor pairs. Builtins are called directly with argument
 * arrays. The results are checked through the object cells, their attribute flags, the captured
 * console text and the captured errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_internal_builtins.h"
#include "engine/js/js_object.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "tests/capture_console.h"
#include "tests/js/js_test_support.h"

namespace js_internal_builtins_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// These are the attribute bits that a property built from a name-value pair is expected to carry.
constexpr uint32_t ECW = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

using InternalBuiltins = JSTest;

// The table is freed first, so it holds only these entries and index i is the i-th registration.
// Count starts at -5 so that an entry whose count is never written fails the comparison.
TEST_F(InternalBuiltins, RegisteredInTheirFixedOrder) {
    Function_FreeAll();
    JS_RegisterInternalBuiltins();
    const struct {
        const char* name;
        int32_t count;
    } expected[] = {
        {"$PRINT", 1},
        {"$FAIL", 1},
        {"$ERROR", 1},
        {"ERROR", 1},
        {"testFailed", 1},
        {"@@typeof@@", 1},
        {"@@new@@", 1},
        {"@@delete@@", 1},
        {"@@try_hook@@", 2},
        {"@@try_unhook@@", 0},
        {"@@throw@@", 1},
        {"@@finish_catch@@", 0},
        {"@@finish_finally@@", 0},
        {"@@script_ref@@", 0},
        {"@@instanceof@@", 2},
        {"@@This@@", 0},
        {"@@Null@@", 0},
        {"@@Other@@", 0},
        {"@@GlobalScope@@", 0},
        {"@@NewKRLArray@@", 0},
        {"@@NewArray@@", 0},
        {"@@NewObject@@", 0},
        {"@@NewProperty@@", 0},
        {"@@ForInIterator@@", 0},
        {"@@ForInIteratorGetNext@@", 0},
        {"@@ForInIteratorDelete@@", 0},
    };
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = -5;
        Function_GetEntry(i, &entry, &fn, &count);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, expected[i].name) << i;
        EXPECT_EQ(count, expected[i].count) << expected[i].name;
        EXPECT_NE(fn, nullptr) << expected[i].name;
    }
    Function_FreeAll();
}

// The text holds "%" and "%s" to show that no printf formatting is applied. Printing it twice
// shows that no line break is added between the calls. The console is restored before the checks
// so that a failing check does not leave it swapped.
TEST_F(InternalBuiltins, TestHooksTakeTheirTextLiterally) {
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    Held text(Str("100% %s done"));
    ScriptValue result = Undef();
    F_JS_Print(result, nullptr, nullptr, 1, text.get());
    F_JS_Print(result, nullptr, nullptr, 1, text.get());
    MainConsole = saved;
    EXPECT_EQ(console.text, "100% %s done100% %s done") << "no line break, no format";

    ErrorCapture errors;
    F_JS_Fail(result, nullptr, nullptr, 1, text.get());
    EXPECT_EQ(errors.joined(), "100% %s done");
}

// Self and other are plain objects passed as CInstance pointers. The global object is registered
// for @@GlobalScope@@ and cleared again at the end. @@Null@@ gives a Null value with a null
// object.
TEST_F(InternalBuiltins, SelfOtherGlobalAndNull) {
    DVObjectBase* self = NewObject();
    DVObjectBase* other = NewObject();
    DVObjectBase* global = NewObject();
    GC_SetGlobalObject(global);
    const struct {
        const char* what;
        BuiltinFunction fn;
        ValueKind kind;
        DVObjectBase* object;
    } cases[] = {
        {"@@This@@", F_JS_This, ValueKind::Object, self},
        {"@@Other@@", F_JS_Other, ValueKind::Object, other},
        {"@@GlobalScope@@", F_JS_GlobalScope, ValueKind::Object, global},
        {"@@Null@@", F_JS_Null, ValueKind::Null, nullptr},
    };
    for (const auto& c : cases) {
        ScriptValue result = Undef();
        c.fn(result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other), 0, nullptr);
        EXPECT_EQ(result.kind(), c.kind) << c.what;
        EXPECT_EQ(result.obj, c.object) << c.what;
    }
    GC_SetGlobalObject(nullptr);
}

TEST_F(InternalBuiltins, NewObjectFromNameValuePairs) {
    Held a(Str("a")), b(Str("b")), text(Str("shared"));
    // The pairs are (a,1), (b,"shared"), (a,3) and (7,8), followed by a lone b. So a ends at 3 and
    // the (7,8) pair is skipped because its name is not a string. The trailing b has no value, so
    // b keeps "shared" and the object has 2 properties.
    ScriptValue args[] = {a.value, Real(1), b.value, text.value, a.value, Real(3), Real(7), Real(8), b.value};
    ScriptValue result = Undef();
    F_JS_NewObject(result, nullptr, nullptr, static_cast<int>(std::size(args)), args);
    ASSERT_TRUE(result.is(ValueKind::Object));
    DVObjectBase* object = result.obj;
    EXPECT_STREQ(object->className, "Object");
    EXPECT_TRUE(object->IsExtensible());
    const ScriptValue av = Own(object, "a");
    EXPECT_EQ(av.real, 3) << "a later pair replaces an earlier one";
    EXPECT_EQ(av.flags, ECW);
    const ScriptValue bv = Own(object, "b");
    EXPECT_STREQ(ScriptValue_Text(&bv), "shared") << "the odd name at the end is no pair";
    EXPECT_EQ(bv.flags, ECW);
    EXPECT_EQ(bv.str, text->str) << "strings are shared";
    EXPECT_EQ(object->propertyMap->Count(), 2u) << "a pair without a string name is skipped";

    // With no arguments the result is an empty Object using the default own-property hook. Its
    // property map may be null, which the check counts as zero properties.
    ScriptValue empty = Undef();
    F_JS_NewObject(empty, nullptr, nullptr, 0, nullptr);
    ASSERT_TRUE(empty.is(ValueKind::Object));
    EXPECT_STREQ(empty.obj->className, "Object");
    EXPECT_EQ(empty.obj->getOwnProperty, JS_Object_GetOwnProperty);
    EXPECT_EQ(empty.obj->propertyMap == nullptr ? 0u : empty.obj->propertyMap->Count(), 0u);
}

// Counts setter runs and is reset before each case. The getter always yields 11, so a read shows
// whether it ran.
int g_SetterCalls = 0;
void Getter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(11); }
void Setter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { ++g_SetterCalls; }

// The arguments go setter first, then getter, but the pair stores the getter in slot 0 and the
// setter in slot 1. A setter that is not an object, such as undefined or a number, is stored as a
// null accessor.
TEST_F(InternalBuiltins, NewPropertyMakesAnAccessorPair) {
    ScriptValue getter = ObjectValue(JS_MakeBuiltinFunction(Getter, 0, false));
    ScriptValue setter = ObjectValue(JS_MakeBuiltinFunction(Setter, 1, false));
    const struct {
        const char* what;
        ScriptValue setterArgument, getterArgument;
        DVObjectBase* getter;
        DVObjectBase* setter;
    } cases[] = {
        {"both", setter, getter, getter.obj, setter.obj},
        {"a getter only", Undef(), getter, getter.obj, nullptr},
        {"a number as the setter", Real(12345.5), getter, getter.obj, nullptr},
    };
    for (const auto& c : cases) {
        ScriptValue args[2] = {c.setterArgument, c.getterArgument};
        ScriptValue result = Undef();
        F_JS_NewProperty(result, nullptr, nullptr, 2, args);
        ASSERT_TRUE(JS_IsAccessorPair(&result)) << c.what;
        DVObjectBase* pair = result.obj;
        EXPECT_TRUE(pair->slots[0].is(ValueKind::Accessor)) << c.what;
        EXPECT_TRUE(pair->slots[1].is(ValueKind::Accessor)) << c.what;
        EXPECT_EQ(pair->slots[0].obj, c.getter) << c.what;
        EXPECT_EQ(pair->slots[1].obj, c.setter) << c.what;

        // Defined as a property: reads run the getter; a missing setter
        // ignores assignments.
        DVObjectBase* object = NewObject();
        ScriptValue descriptor = result;
        // Only enumerable and configurable are set, since an accessor property has no writable
        // bit.
        descriptor.flags = ValueFlag::Enumerable | ValueFlag::Configurable;
        JS_DefineProperty(object, "p", &descriptor, false);
        ScriptValue read = Undef();
        EXPECT_EQ(JS_GetPropertyValue(object, &read, "p"), kJSDone);
        EXPECT_EQ(read.real, 11) << c.what;
        g_SetterCalls = 0;
        // JS_GetProperty fetches the stored accessor cell without running the getter.
        // JS_CallSetter then runs the setter from that cell, so the count is 1 only when a setter
        // was given.
        ScriptValue accessor;
        JS_GetProperty(object, &accessor, "p");
        const ScriptValue value = Real(1);
        JS_CallSetter(object, &value, &accessor);
        EXPECT_EQ(g_SetterCalls, c.setter ? 1 : 0) << c.what;
    }
}

}  // namespace

}  // namespace js_internal_builtins_test
