// Calling a registered builtin by its name in tests, and the string
// arguments such calls take.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace test_support {

// Calls the builtin registered as `name` with bitwise copies of the
// arguments, which stay the caller's to release; the result belongs to the
// caller.
inline ScriptValue CallBuiltinBorrowed(const char* name, std::vector<ScriptValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    ScriptValue result = ScriptValue::Undefined();
    if (id < 0) return result;
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t argc = 0;
    Function_GetEntry(id, &entry, &fn, &argc);
    fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    return result;
}

// The same for arguments made for the call: they are released after it.
inline ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args) {
    ScriptValue result = CallBuiltinBorrowed(name, args);
    for (ScriptValue& a : args) ScriptValue_Free(&a);
    return result;
}

// The real a builtin answers; -999 for anything else.
inline double CallNum(const char* name, std::vector<ScriptValue> args) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const double v = r.is(ValueKind::Real) ? r.real : -999.0;
    ScriptValue_Free(&r);
    return v;
}

// The text a builtin answers; "<not a string>" for anything else.
inline std::string CallText(const char* name, std::vector<ScriptValue> args) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const std::string s = r.is(ValueKind::String) && r.str && r.str->text ? r.str->text : "<not a string>";
    ScriptValue_Free(&r);
    return s;
}

inline ScriptValue Str(const char* s) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, s);
    return v;
}

}  // namespace test_support
