// What the level-flow tests share: the globals the game controller makes at
// start-up (the controller is not part of these tests), scripts called as
// game code calls them, and the level-select buttons as a test reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/script/gc.h"
#include "tests/game/harness/game_harness.h"

namespace levels_test {

using gs::Val;

inline double Num(const Val& v) { return v.num().value(); }
inline std::string Text(const Val& v) { return v.text() ? v.text() : std::string("<not a string>"); }

// A game script called with its arguments by code on the global object.
template <typename... A>
Val Script(CompiledScriptFunction fn, const A&... args) {
    DVObjectBase* self = GC_GetGlobalObject();
    DVObjectBase* other = self;
    gs::Frame F("levels_test", 0, self, other);
    const std::vector<Val> values{Val(args)...};
    std::vector<const ScriptValue*> raw;
    for (const Val& a : values) raw.push_back(a.raw());
    return F.CallScript(fn, static_cast<int32_t>(raw.size()), raw.data());
}

// An instance's variable (game or built-in, by name), and the instances of
// an object (children included) in the engine's order.
inline Val Var(harness::GameHarness& h, const Val& id, const char* name) {
    return h.Call("variable_instance_get", {id, name});
}
inline void SetVar(harness::GameHarness& h, const Val& id, const char* name, const Val& value) {
    h.Call("variable_instance_set", {id, name, value});
}
inline std::vector<Val> Instances(harness::GameHarness& h, int32_t object) {
    std::vector<Val> out;
    for (int i = 0; i < h.Count(object); ++i) out.push_back(gs::Val(h.Find(object, i)));
    return out;
}

// Global array elements.
inline Val At(harness::GameHarness& h, gs::GameVar array, int32_t i) { return h.Global(array)[i]; }
inline void SetAt(harness::GameHarness& h, gs::GameVar array, int32_t i, const Val& value) {
    Val a = h.Global(array);
    a.at(i) = value;
    h.SetGlobal(array, a);
}

// The globals the game controller's start-up makes (new game: nothing beaten),
// with the level table built on fresh grids, and the library's settings with
// shaders off.
inline void NewGame(harness::GameHarness& h) {
    const std::pair<gs::GameVar, double> values[] = {
        {v::pointstowin, 25},   {v::endlessunlocked, 10}, {v::side_b_unlocked, 33}, {v::activeset, 0},
        {v::visited_side_b, 0}, {v::endlessmode, 0},      {v::visitedendless, 0},   {v::shufflemode, 0},
        {v::shuffletype, -4},   {v::lastenteredroom, 4},  {v::camx, 0},             {v::ui, 1},
        {v::level, 1},          {v::points, 0},           {v::won, 0},              {v::prevrandom, -1},
        {v::set_unlock_all, 0}, {v::prevdiffcompleted, 0}, {v::debug, 0},           {v::inputmethod, 0},
        {v::cursorhover, 0},    {v::shaderssupported, 0}, {v::brightness, 0},       {v::darkmode, 0},
        {v::fartmode, 0},       {v::promptstodisplay, 0}, {v::clip_mask, -1},       {v::set_cursor, 0},
    };
    for (const auto& [var, value] : values) h.SetGlobal(var, value);
    h.SetGlobal(v::l_side_a, "To the A-side");
    h.SetGlobal(v::l_side_b, "To the B-side");
    // The seeded random list: an even spread over [0, 1).
    const Val list = h.Call("ds_list_create");
    for (int i = 0; i < 1000; ++i) {
        const double u = static_cast<double>((i * 617) % 1000) / 1000.0;
        h.Call("ds_list_add", {list, u});
    }
    h.SetGlobal(v::randomlist, list);
    h.SetGlobal(v::randompointer, 0);
    h.SetGlobal(v::gamepad, 0);
    Script(krl_Script_key_basicmap);
    Script(krl_Script_key_defaultmap);
    Script(krl_Script_disable_distractions);
    h.SetGlobal(v::levelset, h.Call("ds_grid_create", {7, 6}));
    h.SetGlobal(v::altlevelset, h.Call("ds_grid_create", {7, 6}));
    Script(krl_Script_initvalues);
}

// Marks the first `n` levels of the list (a level's full count at a time,
// the rest as progress) as beaten, so that the total is n.
inline void Beat(harness::GameHarness& h, int total) {
    const Val list = h.Global(v::illusionlist);
    for (int i = 0; total > 0 && i < 21; ++i) {
        const int32_t id = static_cast<int32_t>(Num(list[i]));
        const int diffs = static_cast<int>(Num(At(h, v::difficulties, id)));
        if (total >= diffs) {
            SetAt(h, v::completed, id, 0);
            total -= diffs;
        } else {
            SetAt(h, v::progress, id, 25 * total);
            total = 0;
        }
    }
}

// Runs user event n of an instance, as code on it would.
inline void UserEvent(const Val& id, int n) {
    DVObjectBase* self = Instance_FindById(static_cast<int32_t>(Num(id)));
    DVObjectBase* other = self;
    gs::Frame F("levels_test", 0, self, other);
    F.call(bi::event_user, n);
}

// How often a text appears in the log.
inline int Occurrences(const std::string& log, const std::string& part) {
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
}

// A level-select button as the test sees it.
struct Button {
    int32_t object;
    double x, ystart;
    double target, locked, isNew;
};
inline std::vector<Button> Buttons(harness::GameHarness& h) {
    std::vector<Button> out;
    for (const Val& id : Instances(h, obj::o_levelsparent))
        out.push_back({static_cast<int32_t>(Num(Var(h, id, "object_index"))), Num(Var(h, id, "x")),
                       Num(Var(h, id, "ystart")), Num(Var(h, id, "target")), Num(Var(h, id, "locked")),
                       Num(Var(h, id, "new"))});
    return out;
}
// The button of a level id (-1 when none).
inline Val ButtonOf(harness::GameHarness& h, double target) {
    for (const Val& id : Instances(h, obj::o_levelsparent))
        if (Num(Var(h, id, "target")) == target) return id;
    return Val(-1);
}

}  // namespace levels_test
