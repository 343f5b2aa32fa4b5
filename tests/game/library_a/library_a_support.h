// Support for the tests of script library A: the game runs in the harness,
// and a test calls the library's scripts as game code does, through a
// gs::Frame over an instance (or the global object), while the harness's
// call log sees every builtin call they make.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/script/gc.h"
#include "game/identity/identity.h"
#include "tests/game/harness/game_harness.h"

namespace library_a_test {

// What a compiled function of the game has: self, other and its frame.
struct Caller {
    DVObjectBase* self;
    DVObjectBase* other;
    gs::Frame F;
    explicit Caller(DVObjectBase* s) : self(s), other(s), F("krl_library_a_test", __LINE__, self, other) {}
};

// Code on the global object (self and other), as the start-up scripts run.
inline DVObjectBase* Global() { return GC_GetGlobalObject(); }
inline DVObjectBase* Instance(int32_t id) { return Instance_FindById(id); }

// Options that start the game in a room of its own holding one instance of
// `object` at (x, y), local name 1: an instance for scripts to run on.
inline harness::HarnessOptions OneInstance(int32_t object, int32_t x = 10, int32_t y = 10) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    harness::PlaceInstance(room, object, x, y, 1);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{rm::Startup, room};
    return o;
}

// The globals the game's controller sets up at its start and the library
// reads (the controller is not part of these tests): shaders on, brightness
// 0, the light palette, debug mode off.
inline void ControllerGlobals(harness::GameHarness& h) {
    h.SetGlobal(v::shaderssupported, 1);
    h.SetGlobal(v::brightness, 0);
    h.SetGlobal(v::darkmode, 0);
    h.SetGlobal(v::debug, 0);
}

// A one-dimensional array of the values (an empty array for none).
inline gs::Val Arr(harness::GameHarness& h, std::initializer_list<gs::Val> values) {
    gs::Val a = h.Call("array_create", {0});
    int32_t i = 0;
    for (const gs::Val& v : values) a.at(i++) = v;
    return a;
}

// A two-dimensional array of the rows.
inline gs::Val Arr2(harness::GameHarness& h, std::initializer_list<std::initializer_list<double>> rows) {
    gs::Val a = h.Call("array_create", {0});
    int32_t r = 0;
    for (const auto& row : rows) {
        int32_t c = 0;
        for (double v : row) a.at(r, c++) = v;
        ++r;
    }
    return a;
}

// The reals of row `row` of an array (through the engine's readers).
inline std::vector<double> Row(harness::GameHarness& h, const gs::Val& a, int32_t row = 0) {
    std::vector<double> out;
    const int32_t n = static_cast<int32_t>(h.Call("array_length_2d", {a, row}).num().value());
    for (int32_t i = 0; i < n; ++i) out.push_back(a(row, i).num().value());
    return out;
}

inline int32_t Height(harness::GameHarness& h, const gs::Val& a) {
    return static_cast<int32_t>(h.Call("array_height_2d", {a}).num().value());
}

// The calls of one builtin, as [arg0, arg1, ...] rows of reals.
inline std::vector<std::vector<double>> CallArgs(harness::GameHarness& h, const std::string& name) {
    std::vector<std::vector<double>> out;
    for (const harness::BuiltinCall& c : h.Calls().Named(name)) {
        std::vector<double> row;
        for (const harness::BuiltinCall::Arg& a : c.args) row.push_back(a.real);
        out.push_back(row);
    }
    return out;
}

}  // namespace library_a_test
