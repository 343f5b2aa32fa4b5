// Shared set-up of the puzzle-core tests: the game's start values of the
// globals the puzzle core reads (until the game controller makes them), a
// frame to read and write instance variables and to call scripts, and the
// checker-shadow room entered at a given seed, difficulty and score.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/harness/game_harness.h"

namespace puzzle_test {

inline double Num(const gs::Val& v) { return v.num().value(); }

// A frame outside any instance, for F.on(id), F.with(...) and F.script(...).
struct TestFrame {
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F{"puzzle_test", __LINE__, self, other};
};

// The ids of every instance of `object`, in instance_find order.
inline std::vector<int32_t> All(harness::GameHarness& h, int32_t object) { return h.All(object); }

// An instance variable of instance `id`, as a number.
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

struct Start {
    double points = 0;
    std::vector<int> flags = {0, 0, 0, 0, 0};
    double darkmode = 0;
    double debug = 0;
    double diffmultiplier = 1.25;
    double prevrandom = -1;
    double inputmethod = 0;  // 1: focus controls (a key press then switches nothing)
};

inline gs::Val Array(const std::vector<double>& values) {
    gs::Val a;
    for (size_t i = 0; i < values.size(); ++i) a.at(static_cast<int32_t>(i)) = values[i];
    return a;
}

// The game controller's start values of the globals the puzzle core uses.
inline void SetStartGlobals(harness::GameHarness& h, const Start& s) {
    h.SetGlobal(v::points, s.points);
    h.SetGlobal(v::pointsperhit, 5);
    h.SetGlobal(v::pointspermiss, -1);
    h.SetGlobal(v::pointstowin, 25);
    h.SetGlobal(v::won, 0);
    h.SetGlobal(v::prevrandom, s.prevrandom);
    h.SetGlobal(v::shufflemode, 0);
    h.SetGlobal(v::shuffletype, -4);
    h.SetGlobal(v::endlessmode, 0);
    h.SetGlobal(v::level, 1);
    h.SetGlobal(v::blink, 0);
    h.SetGlobal(v::consecutivewins, 0);
    h.SetGlobal(v::infinitewins, 0);
    h.SetGlobal(v::difficultwins, 0);
    h.SetGlobal(v::diffmultiplier, s.diffmultiplier);
    h.SetGlobal(v::showids, 1);
    h.SetGlobal(v::temphideids, 0);
    h.SetGlobal(v::debug, s.debug);
    h.SetGlobal(v::darkmode, s.darkmode);
    h.SetGlobal(v::inputmethod, s.inputmethod);
    h.SetGlobal(v::cursorhover, 0);
    h.SetGlobal(v::set_cursor, 0);
    h.SetGlobal(v::fartmode, 0);
    std::vector<double> flags(s.flags.begin(), s.flags.end());
    h.SetGlobal(v::distractions, Array(flags));
    h.SetGlobal(v::progress, Array(std::vector<double>(25, 0)));
    h.SetGlobal(v::completed, Array(std::vector<double>(25, -2)));
}

// The checker-shadow room after its controller's first Step.
inline void EnterCheckerRoom(harness::GameHarness& h, const Start& s) {
    h.Step(1);
    SetStartGlobals(h, s);
    h.Goto(rm::CheckerShadow);
    h.Step(1);
}

// The squares in figure order.
inline std::vector<int32_t> Squares(harness::GameHarness& h) {
    std::vector<int32_t> out;
    const int n = h.Count(obj::o_checkergridsquare);
    for (int k = 0; k < n; ++k)
        out.push_back(h.Find(obj::o_checkergridsquare, k));
    return out;
}

// A fixture for the checker-shadow room: the game's window-sized room with
// the background layers the controller looks up.
inline gamepack::RoomDesc CheckerFixtureRoom() {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    const char* const names[] = {lay::Background, lay::Background_Moving, lay::Background_Radial,
                                 lay::Background_Finish, lay::Foreground_Blocker};
    int32_t id = 1000002, depth = 1000;
    for (const char* name : names) {
        gamepack::RoomLayerDesc layer;
        layer.name = name;
        layer.id = id++;
        layer.type = 1;
        layer.depth = depth;
        depth -= 100;
        room.layers.push_back(layer);
    }
    return room;
}

inline int32_t Controller(harness::GameHarness& h) {
    return h.Find(obj::o_checkercontrol, 0);
}

}  // namespace puzzle_test
