// What the settings-screen tests share: the level select entered from the
// game's start with its controller (its buttons risen into place), the
// instances of an object, their variables by name, and events run on an
// instance as the engine runs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/script/gc.h"
#include "tests/game/harness/game_harness.h"

namespace menustest {

using gs::Val;

inline double Num(const Val& v) { return v.num().value(); }
inline std::string Text(const Val& v) { return v.text() ? v.text() : std::string("<not a string>"); }

inline Val First(harness::GameHarness& h, int32_t object) { return gs::Val(h.Find(object, 0)); }
inline Val Var(harness::GameHarness& h, const Val& id, const char* name) {
    return h.Call("variable_instance_get", {id, name});
}
inline double N(harness::GameHarness& h, const Val& id, const char* name) { return Num(Var(h, id, name)); }
inline void SetVar(harness::GameHarness& h, const Val& id, const char* name, const Val& value) {
    h.Call("variable_instance_set", {id, name, value});
}

// event_perform(type, number) with the instance as self: 6, 7 is the left
// release on it, 7, 10 + n its user event n.
inline void Perform(const Val& id, int32_t type, int32_t number) {
    DVObjectBase* self = Instance_FindById(static_cast<int32_t>(Num(id)));
    DVObjectBase* other = self;
    gs::Frame F("menus_test", 0, self, other);
    F.call(bi::event_perform, type, number);
}
inline void UserEvent(const Val& id, int32_t n) { Perform(id, 7, 10 + n); }

// A press begun on a level-select style button, then its left release.
inline void Press(harness::GameHarness& h, const Val& id) {
    SetVar(h, id, "i_held", 1);
    Perform(id, 6, 7);
    SetVar(h, id, "i_held", 0);
}

// The game from its start, in the level select with every button risen.
inline void EnterLevelSelect(harness::GameHarness& h) {
    h.Step(2);
    h.Goto(rm::LevelSelect);
    h.Step(70);
}

}  // namespace menustest
