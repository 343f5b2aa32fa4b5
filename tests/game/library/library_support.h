// What the tests of the script library share: scripts called directly in
// the running game (as code on the global object or on an instance would
// call them), numbers and texts of values, and the rows and recorded calls
// they compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/script/gc.h"
#include "tests/game/harness/game_harness.h"

namespace libtest {

using gs::Val;

inline double Num(const Val& v) { return v.num().value(); }
inline std::string Text(const Val& v) { return v.text() ? v.text() : std::string("<not a string>"); }

// A game script called with its arguments by code running on `self`.
inline Val ScriptOnWith(DVObjectBase* self, CompiledScriptFunction fn, const std::vector<Val>& args) {
    DVObjectBase* other = self;
    gs::Frame F("library_test", 0, self, other);
    std::vector<const ScriptValue*> raw;
    for (const Val& a : args) raw.push_back(a.raw());
    return F.CallScript(fn, static_cast<int32_t>(raw.size()), raw.data());
}
inline Val ScriptWith(CompiledScriptFunction fn, const std::vector<Val>& args) {
    return ScriptOnWith(GC_GetGlobalObject(), fn, args);
}
template <typename... A>
Val ScriptOn(DVObjectBase* self, CompiledScriptFunction fn, const A&... args) {
    return ScriptOnWith(self, fn, {Val(args)...});
}
template <typename... A>
Val Script(CompiledScriptFunction fn, const A&... args) {
    return ScriptWith(fn, {Val(args)...});
}

// An instance by the id a builtin answered.
inline DVObjectBase* Instance(const Val& id) { return Instance_FindById(static_cast<int32_t>(Num(id))); }

// A variable of an instance, read and written as its own code would.
inline Val InstanceVar(DVObjectBase* self, gs::GameVar var) {
    DVObjectBase* other = self;
    gs::Frame F("library_test", 0, self, other);
    return F.me(var);
}
inline void SetInstanceVar(DVObjectBase* self, gs::GameVar var, const Val& value) {
    DVObjectBase* other = self;
    gs::Frame F("library_test", 0, self, other);
    F.me(var) = value;
}

// A built-in variable as code on the global object reads it.
inline Val GlobalBuiltin(gs::BuiltinVar var) {
    DVObjectBase* self = GC_GetGlobalObject();
    DVObjectBase* other = self;
    gs::Frame F("library_test", 0, self, other);
    return F.me(var);
}

// One row of a two-dimensional array, as numbers (empty when the row does
// not exist).
inline std::vector<double> Row(harness::GameHarness& h, const Val& array, int32_t row) {
    std::vector<double> out;
    const int32_t n = static_cast<int32_t>(Num(h.Call("array_length_2d", {array, row})));
    for (int32_t s = 0; s < n; ++s) out.push_back(Num(array(row, s)));
    return out;
}

// A one-dimensional array of `count` copies of a number.
inline Val Filled(int32_t count, double value) {
    Val a;
    for (int32_t i = 0; i < count; ++i) a.at(i) = value;
    return a;
}

// The numbers of a recorded call's arguments.
inline std::vector<double> Args(const harness::BuiltinCall& c) {
    std::vector<double> out;
    for (const harness::BuiltinCall::Arg& a : c.args) out.push_back(a.real);
    return out;
}

}  // namespace libtest
