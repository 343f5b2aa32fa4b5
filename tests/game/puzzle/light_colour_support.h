// Shared set-up of the Cornsweet, Munker and watercolour tests: instances
// of an object in figure order, reading and writing their variables, a
// puzzle room entered at a given score and difficulty, a pick by pointer,
// and the figure the controller chose.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace light_colour_test {

using puzzle_test::Num;
using puzzle_test::TestFrame;

inline std::vector<int32_t> All(harness::GameHarness& h, int32_t object) {
    std::vector<int32_t> out;
    const int n = h.Count(object);
    for (int k = 0; k < n; ++k) out.push_back(h.Find(object, k));
    return out;
}

template <typename Var>
double Get(int32_t id, Var var) {
    TestFrame t;
    return Num(t.F.on(id).get(var));
}
template <typename Var>
void Set(int32_t id, Var var, double value) {
    TestFrame t;
    t.F.on(id).set(var, value);
}

// The room after its controller's first Step (the set-up has run and the
// figures have drawn once). `brightness` is the setting the shaders get.
inline void Enter(harness::GameHarness& h, int32_t room, const puzzle_test::Start& s, double brightness = 0) {
    h.Step(1);
    puzzle_test::SetStartGlobals(h, s);
    h.SetGlobal(v::brightness, brightness);
    h.Goto(room);
    h.Step(1);
}

// The figure whose instance_find index is the controller's choice.
inline int32_t Chosen(harness::GameHarness& h, int32_t controller, int32_t figures) {
    const double rand = Get(All(h, controller)[0], v::rand);
    for (int32_t id : All(h, figures))
        if (Get(id, v::iid) == rand) return id;
    return -1;
}

// Moves the pointer to (x, y), then clicks there.
inline void ClickAt(harness::GameHarness& h, double x, double y) {
    h.MouseTo(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    h.Step(1);
    h.Click(harness::mb::Left);
}

// The calls of one name whose argument `at` equals `value`.
inline std::vector<harness::BuiltinCall> Where(harness::GameHarness& h, const char* name, size_t at, double value) {
    std::vector<harness::BuiltinCall> out;
    for (const auto& call : h.Calls().Named(name))
        if (std::fabs(call.Num(at) - value) < 1e-6) out.push_back(call);
    return out;
}

}  // namespace light_colour_test
