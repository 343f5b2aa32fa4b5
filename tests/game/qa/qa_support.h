// What the automated tester's tests share: the real game booted past its
// first room, a tester created as its creators make one (flags set in the
// step of creation), and its variables and alarms read and written from
// outside any instance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/harness/game_harness.h"

namespace qa_test {

using gs::Val;

inline double Num(const Val& v) { return v.num().value(); }
inline std::string Text(const Val& v) { return v.text() ? v.text() : std::string("<not a string>"); }

// A frame outside any instance, for F.on(id) and F.script(...).
struct TestFrame {
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F{"qa_test", __LINE__, self, other};
};

inline int32_t First(harness::GameHarness& h, int32_t object) {
    return h.Find(object, 0);
}
inline std::vector<int32_t> All(harness::GameHarness& h, int32_t object) {
    std::vector<int32_t> out;
    for (int k = 0; k < h.Count(object); ++k)
        out.push_back(h.Find(object, k));
    return out;
}

template <typename Var>
Val Get(int32_t id, Var var) {
    TestFrame t;
    return t.F.on(id).get(var);
}
template <typename Var>
void Set(int32_t id, Var var, const Val& value) {
    TestFrame t;
    t.F.on(id).set(var, value);
}
inline double Alarm(int32_t id, int n) {
    TestFrame t;
    return Num(t.F.on(id).get(bv::alarm, n));
}

// The game booted (the controller made its globals) and standing in the
// level select, with a fixed seed.
inline void Boot(harness::GameHarness& h) {
    ASSERT_TRUE(h.Started());
    h.Step(2);
    h.Goto(rm::LevelSelect);
    h.Step(1);
}

// A tester created at (0, 0), depth 0, with its creator's flags set in the
// same step (before its first room step).
inline int32_t StartTester(harness::GameHarness& h, std::vector<std::pair<gs::GameVar, double>> flags = {}) {
    const Val id = h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA});
    const auto tester = static_cast<int32_t>(Num(id));
    for (const auto& [var, value] : flags) Set(tester, var, value);
    return tester;
}

// The tester's variable as a number.
inline double T(harness::GameHarness& h, gs::GameVar var) { return Num(Get(First(h, obj::o_autoQA), var)); }

// Steps one at a time until `done` holds (at most `limit` steps); answers
// whether it held.
template <typename Pred>
bool StepUntil(harness::GameHarness& h, int limit, Pred done) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (h.Step(1) == 0) return false;
    }
    return done();
}

// The controller's chosen faker (instance_find index) and the figures of the
// room's puzzle.
inline int32_t Controller(harness::GameHarness& h) { return First(h, obj::o_controllerparent); }

}  // namespace qa_test
