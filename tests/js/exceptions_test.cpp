/*
 * Tests the exception builtins by calling them straight through the function registry and checking
 * what the test interpreter records. Run looks each builtin up by name and calls it with no
 * instance and the given arguments; a name that is not found fails the test and leaves the result
 * undefined. The first test works through handler push and pop, throw, the finally ending and the
 * catch ending in order, all on one shared exception state. The other two check the report for
 * unhandled throws and the name, message and callstack of each error type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/script/builtin_registry.h"
#include "tests/js/js_test_support.h"

namespace js_exceptions_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

class Exceptions : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        // Registered for every test so that Function_Find in Run can find the exception builtins
        // by name.
        JS_RegisterExceptionBuiltins();
    }
    // Runs one of the exception builtins by name.
    static ScriptValue Run(const char* name, std::initializer_list<ScriptValue> args = {}) {
        // If the lookup fails, id stays -1 and fn stays null, so the call below is skipped and
        // undefined comes back.
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinFunction fn = nullptr;
        // Only the function pointer is asked for; the other two outputs are passed as null.
        Function_GetEntry(id, nullptr, &fn, nullptr);
        ScriptValue result = ScriptValue::Undefined();
        std::vector<ScriptValue> a(args);
        // Both instance arguments are null, and the builtin writes its answer into result.
        if (fn) fn(result, nullptr, nullptr, static_cast<int>(a.size()), a.data());
        return result;
    }
};

// A toString method that ignores its receiver and answers custom, which shows that the report text
// comes from the object's own method.
void ReturnsCustom(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "custom");
}

}  // namespace

TEST_F(Exceptions, ThrowCatchAndFinallyThroughTheHooks) {
    auto& interpreter = jstest::Interpreter();
    // With a handler reported found, a throw starts unwinding. In the unhandled test, where this
    // is left unset, a throw is reported instead.
    interpreter.handlerFound = true;
    // Each call pushes its two arguments as one pair onto the handler list, in call order.
    Run("@@try_hook@@", {Real(40), Real(-1)});
    Run("@@try_hook@@", {Real(-1), Real(88)});
    ASSERT_EQ(interpreter.handlers.size(), 2u);
    EXPECT_EQ(interpreter.handlers[0], std::make_pair(40, -1));
    EXPECT_EQ(interpreter.handlers[1], std::make_pair(-1, 88));

    Held boom(Str("boom"));
    Run("@@throw@@", {boom.value});
    EXPECT_TRUE(JS_ExceptionActive());
    EXPECT_TRUE(JS_IsUnwinding());
    // A throw runs exactly one handler search.
    EXPECT_EQ(interpreter.searches, 1);
    EXPECT_STREQ(ScriptValue_Text(&JS_ExceptionValue()), "boom");

    // The finally block ends while the exception is active: the search goes
    // on outward and the block gets the value.
    JS_EndUnwinding();  // the interpreter resumed at the handler
    // The count rises from 1 to 2 for the search that carries the exception on outward; the
    // returned copy is cleared by the test.
    ScriptValue rethrown = Run("@@finish_finally@@");
    EXPECT_EQ(interpreter.searches, 2);
    EXPECT_STREQ(ScriptValue_Text(&rethrown), "boom");
    ScriptValue_Clear(&rethrown);

    // A catch block finishes the exception; a later finally does not rethrow.
    Run("@@finish_catch@@");
    EXPECT_FALSE(JS_ExceptionActive());
    // No exception is active now, so finish_finally leaves its result undefined and runs no
    // search, and the count stays at 2.
    ScriptValue untouched = Run("@@finish_finally@@");
    EXPECT_TRUE(untouched.is(ValueKind::Undefined));
    EXPECT_EQ(interpreter.searches, 2);

    // Only two pairs were pushed, so the third unhook meets an empty list.
    Run("@@try_unhook@@");
    Run("@@try_unhook@@");
    Run("@@try_unhook@@");  // nothing left: nothing happens
    EXPECT_TRUE(interpreter.handlers.empty());
}

TEST_F(Exceptions, UnhandledExceptionsReportTheirTextAndCallstack) {
    ErrorCapture errors;
    DVObjectBase* withCallstack = NewObject();
    ScriptValue method = ObjectValue(JS_MakeBuiltinFunction(ReturnsCustom, 0, false));
    method.flags = ValueFlag::Configurable;
    JS_DefineProperty(withCallstack, "toString", &method, false);
    withCallstack->AddStringProperty("callstack", "at line 3", 0);
    // This object has no toString, and the table expects nothing to be reported for it.
    DVObjectBase* textless = NewObject();
    const struct {
        const char* what;
        ScriptValue value;
        const char* report;  // null: nothing reported
    } cases[] = {
        {"a string", Str("boom"), "Unable to find a handler for exception boom\nNO CALLSTACK\n"},
        {"a number", Real(1.5), "Unable to find a handler for exception 1.5\nNO CALLSTACK\n"},
        {"an object with toString and a callstack", ObjectValue(withCallstack),
         "Unable to find a handler for exception custom\nat line 3\n"},
        {"an object without a text", ObjectValue(textless), nullptr},
    };
    // handlerFound is left unset here, so every throw stays unhandled: nothing unwinds, yet the
    // exception is still active and one report is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // Thrown through a copy, which is cleared at the end of each case.
        ScriptValue v = c.value;
        JS_ThrowValue(&v);
        EXPECT_FALSE(JS_IsUnwinding());
        EXPECT_TRUE(JS_ExceptionActive());
        if (c.report) {
            ASSERT_EQ(errors.messages().size(), 1u);
            EXPECT_EQ(errors.messages()[0], c.report);
        } else {
            EXPECT_TRUE(errors.messages().empty()) << errors.joined();
        }
        ScriptValue_Clear(&v);
    }
    // The runtime's own errors carry an empty callstack text.
    errors.clear();
    JS_ThrowRangeError("too far");
    ASSERT_EQ(errors.messages().size(), 1u);
    // The callstack text is empty, so the report ends in two newlines: one after the message and
    // one after the empty callstack.
    EXPECT_EQ(errors.messages()[0], "Unable to find a handler for exception RangeError: too far\n\n");
}

TEST_F(Exceptions, ErrorTypesCarryTheirNamesAndMessages) {
    jstest::Interpreter().handlerFound = true;
    const struct {
        void (*thrower)(const char*);
        JSBuiltin constructor;
        const char* name;
    } cases[] = {
        {JS_ThrowTypeError, JS_TypeError_Call, "TypeError"},
        {JS_ThrowReferenceError, JS_ReferenceError_Call, "ReferenceError"},
        {JS_ThrowSyntaxError, JS_SyntaxError_Call, "SyntaxError"},
        {JS_ThrowRangeError, JS_RangeError_Call, "RangeError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each thrower builds an object of class Error whose text is the name, a colon and the
        // message.
        c.thrower("what went wrong");
        EXPECT_TRUE(JS_IsUnwinding());
        EXPECT_EQ(ThrownText(), std::string(c.name) + ": what went wrong");
        const ScriptValue& thrown = JS_ExceptionValue();
        ASSERT_TRUE(thrown.is(ValueKind::Object));
        EXPECT_STREQ(thrown.obj->className, "Error");
        // Own reads an own property; errors thrown by the runtime carry an empty callstack string.
        const ScriptValue callstack = Own(thrown.obj, "callstack");
        EXPECT_STREQ(ScriptValue_Text(&callstack), "");

        // The constructors' call routines build the same objects from their argument.
        ScriptValue args[] = {Real(12)};
        // made starts out Unset, so the object check below shows that the call routine wrote it.
        ScriptValue made = OfKind(ValueKind::Unset);
        c.constructor(made, nullptr, nullptr, 1, args);
        ASSERT_TRUE(made.is(ValueKind::Object));
        const ScriptValue name = Own(made.obj, "name");
        const ScriptValue message = Own(made.obj, "message");
        EXPECT_STREQ(ScriptValue_Text(&name), c.name);
        // A numeric argument is converted to text, so Real(12) gives the message 12.
        EXPECT_STREQ(ScriptValue_Text(&message), "12");
        // Called again with no arguments, reusing made; the new object's message is the empty
        // string.
        c.constructor(made, nullptr, nullptr, 0, nullptr);
        const ScriptValue empty = Own(made.obj, "message");
        EXPECT_STREQ(ScriptValue_Text(&empty), "");
        // Clears the active exception so each thrower starts from a clean state.
        JS_Exception_Reset();
    }
}

}  // namespace js_exceptions_test
