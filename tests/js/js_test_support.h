// Shared set-up of the object-runtime tests: a clean object table with a
// small name table behind the object services, captured runtime errors, and
// a stand-in interpreter whose handler search the tests control.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/foundation_lifecycle.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_lifecycle.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/script_lifecycle.h"
#include "tests/area_fixture.h"
#include "tests/script/object_test_support.h"
#include "tests/script/value_test_support.h"

namespace jstest {

// The stand-in interpreter: the handler search answers `handlerFound`, and
// the handler pushes and pops are recorded.
struct FakeInterpreter {
    bool handlerFound = false;
    int32_t searches = 0;
    std::vector<std::pair<int32_t, int32_t>> handlers;
};
inline FakeInterpreter& Interpreter() {
    static FakeInterpreter interpreter;
    return interpreter;
}

class JSTest : public AreaTest<Foundation_Lifecycle, Script_Lifecycle, Js_Lifecycle> {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        objtest::StartClean(false);
        // Ids 0 and 1 are the internal slots of function, accessor, Array
        // and Arguments objects: in a game they belong to declared variables
        // that runtime objects never use as property names.
        objtest::FindOrAddSlot("declared variable 0");
        objtest::FindOrAddSlot("declared variable 1");
        Interpreter() = FakeInterpreter{};
        JS_SetInterpreterHooks(JSInterpreterHooks{
            [] {
                ++Interpreter().searches;
                return Interpreter().handlerFound;
            },
            [](int32_t c, int32_t f) {
                Interpreter().handlers.push_back({c, f});
                return true;
            },
            [] {
                if (!Interpreter().handlers.empty()) Interpreter().handlers.pop_back();
            }});
        JS_SetFunctionRunner(nullptr);
    }
    void TearDown() override {
        JS_SetInterpreterHooks(JSInterpreterHooks{});
        JS_SetFunctionRunner(nullptr);
        JS_Exception_Reset();
        objtest::Finish();
        AreaTest::TearDown();
    }

    // A new ordinary object with the Object defaults.
    static DVObjectBase* NewObject() {
        ScriptValue v;
        JS_MakeObject(&v);
        return v.obj;
    }
    static ScriptValue ObjectValue(DVObjectBase* object) {
        ScriptValue v;
        v.obj = object;
        v.flags = 0;
        v.setKind(ValueKind::Object);
        return v;
    }
    // A data descriptor: the value with the attribute flags.
    static ScriptValue Data(ScriptValue v, uint32_t flags) {
        v.flags = flags;
        return v;
    }
    // The own cell of a property as the default hook reads it.
    static ScriptValue Own(DVObjectBase* object, const char* name) {
        ScriptValue v = valuetest::OfKind(ValueKind::Unset);
        JS_Object_GetOwnProperty(object, &v, name);
        return v;
    }
    // The "name" and "message" of the error object in flight.
    static std::string ThrownText() {
        const ScriptValue& v = JS_ExceptionValue();
        if (!v.is(ValueKind::Object) || !v.obj) return "<not an object>";
        const ScriptValue name = Own(v.obj, "name");
        const ScriptValue message = Own(v.obj, "message");
        const char* n = ScriptValue_Text(&name);
        const char* m = ScriptValue_Text(&message);
        return std::string(n ? n : "?") + ": " + (m ? m : "?");
    }
};

// The runtime set up on a global object of its own: every built-in
// constructor and prototype exists. Thrown exceptions find a handler, so a
// test reads the error in flight and clears it with ClearThrow.
class RuntimeTest : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        Interpreter().handlerFound = true;
        BeforeInit();
        global_ = DVObjectBase_Alloc(8, ValueKind::Unset, false);
        GC_SetGlobalObject(global_);
        JS_Runtime_Init();
    }
    void TearDown() override {
        GC_SetGlobalObject(nullptr);
        JSTest::TearDown();
    }
    // Runs before the set-up (registries a test wants the set-up to see).
    virtual void BeforeInit() {}

    // [[Get]] of a property (getters run); Unset when absent.
    static ScriptValue Get(DVObjectBase* object, const char* name) {
        ScriptValue v = valuetest::OfKind(ValueKind::Unset);
        JS_GetPropertyValue(object, &v, name);
        return v;
    }
    // The object a property holds (null when it holds none).
    static DVObjectBase* GetObject(DVObjectBase* object, const char* name) {
        const ScriptValue v = Get(object, name);
        return v.is(ValueKind::Object) ? v.obj : nullptr;
    }
    DVObjectBase* Global(const char* name) const { return GetObject(global_, name); }
    // Calls a function object with this and arguments.
    static ScriptValue Invoke(DVObjectBase* self, DVObjectBase* function, std::vector<ScriptValue> args = {}) {
        ScriptValue result = ScriptValue::Undefined();
        JS_CallFunctionObject(self, &result, function, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    // Calls the method `name` found along the chain of `self`.
    static ScriptValue CallMethod(DVObjectBase* self, const char* name, std::vector<ScriptValue> args = {}) {
        DVObjectBase* method = GetObject(self, name);
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr) return ScriptValue::Undefined();
        return Invoke(self, method, std::move(args));
    }
    // Constructs with a constructor's construct hook.
    static ScriptValue Construct(DVObjectBase* constructor, std::vector<ScriptValue> args = {}) {
        ScriptValue result = ScriptValue::Undefined();
        auto* ref = static_cast<CScriptRef*>(constructor);
        EXPECT_NE(ref->construct, nullptr);
        if (ref->construct) ref->construct(result, constructor, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
    static std::string Text(const ScriptValue& v) {
        const char* t = v.is(ValueKind::String) ? ScriptValue_Text(&v) : nullptr;
        return t ? t : "<not a string>";
    }
    static bool Threw() { return JS_ExceptionActive(); }
    // Forgets the exception in flight (the error prototypes stay).
    static void ClearThrow() { JS_ClearException(); }
    // "name: message" of the error in flight, then forgets it; "" when
    // nothing was thrown.
    static std::string TakeThrown() {
        if (!Threw()) return "";
        const std::string text = ThrownText();
        ClearThrow();
        return text;
    }
    static ScriptValue ObjectOrNull(DVObjectBase* object) {
        ScriptValue v;
        v.obj = object;
        v.flags = 0;
        v.setKind(object ? ValueKind::Object : ValueKind::Null);
        return v;
    }

    DVObjectBase* global_ = nullptr;
};

}  // namespace jstest
