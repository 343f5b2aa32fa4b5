// What the focus tests share: a fixture room of widgets, the globals the
// game controller sets up (the controller is not part of these tests), the
// focus variables the two widget families' parents give their instances, a
// focus manager made as the controller makes it, and reading and writing
// variables of instances.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/library/input_codes.h"
#include "tests/game/library/library_support.h"

namespace focustest {

using gs::Val;
using libtest::Num;

inline constexpr int32_t kNoone = -4;

// A fixture room (it replaces `room`) with one instance per entry: object,
// x, y; local names 1, 2, ... in order.
struct Placed {
    int32_t object, x, y;
};
inline harness::HarnessOptions Room(const std::vector<Placed>& placed, int32_t room = rm::Startup) {
    gamepack::RoomDesc desc = harness::NewFixtureRoom();
    int32_t local = 1;
    for (const Placed& p : placed) harness::PlaceInstance(desc, p.object, p.x, p.y, local++);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{room, desc};
    return o;
}

// A 3 x 3 grid of interactables 300 apart around the room's centre, local
// names 1 to 9 row by row (5 is the centre).
inline std::vector<Placed> Grid(int32_t object = obj::o_shape) {
    std::vector<Placed> out;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) out.push_back({object, 340 + 300 * c, 160 + 200 * r});
    return out;
}

inline DVObjectBase* Inst(int32_t id) { return Instance_FindById(id); }

inline Val Get(int32_t id, gs::GameVar var) { return libtest::InstanceVar(Inst(id), var); }
inline void Set(int32_t id, gs::GameVar var, const Val& value) { libtest::SetInstanceVar(Inst(id), var, value); }
inline Val GetB(int32_t id, gs::BuiltinVar var) {
    DVObjectBase* self = Inst(id);
    DVObjectBase* other = self;
    gs::Frame F("focus_test", 0, self, other);
    return F.me(var);
}
inline void SetB(int32_t id, gs::BuiltinVar var, const Val& value) {
    DVObjectBase* self = Inst(id);
    DVObjectBase* other = self;
    gs::Frame F("focus_test", 0, self, other);
    F.me(var) = value;
}

// The globals the controller's start-up gives the game: keys or gamepad in
// use (or the mouse), a gamepad with every button up, the basic and default
// key maps, a seeded random list, no win, the game's own pointer.
inline void ControllerGlobals(harness::GameHarness& h, int32_t inputMethod = 1) {
    h.SetGlobal(v::inputmethod, inputMethod);
    h.SetGlobal(v::won, 0);
    h.SetGlobal(v::fartmode, 0);
    h.SetGlobal(v::gamepad, 1);
    h.SetGlobal(v::buttoncount, pad::Count);
    h.SetGlobal(v::buttonspressed, libtest::Filled(pad::Count, 0));
    h.SetGlobal(v::prevbuttonspressed, libtest::Filled(pad::Count, 0));
    h.SetGlobal(v::cursorhover, 0);
    h.SetGlobal(v::set_cursor, 1);
    h.SetGlobal(v::shaderssupported, 1);
    h.SetGlobal(v::brightness, 0);
    h.SetGlobal(v::darkmode, 0);
    h.SetGlobal(v::debug, 0);
    const Val list = h.Call("ds_list_create");
    for (double u : {0.25, 0.5, 0.75, 0.1, 0.9}) h.Call("ds_list_add", {list, u});
    h.SetGlobal(v::randomlist, list);
    h.SetGlobal(v::randompointer, 0);
    libtest::Script(krl_Script_key_basicmap);
    libtest::Script(krl_Script_key_defaultmap);
}

// The focus variables both families' parents set at creation.
inline void Widget(int32_t id) {
    for (auto [var, value] : std::vector<std::pair<gs::GameVar, double>>{
             {v::i_keyover, 0},       {v::i_held, 0},         {v::i_mouseover, 0},     {v::usestartpos, 0},
             {v::upoverwrite, -4},    {v::downoverwrite, -4}, {v::leftoverwrite, -4},  {v::rightoverwrite, -4},
             {v::unfocusable, 0},     {v::wraphorizontal, 0}, {v::cursorposx, 0},      {v::cursorposy, 0},
             {v::i_right, 32},        {v::i_bottom, 32},      {v::i_drawgui, 0},       {v::i_cantbefaker, 0},
             {v::accusedstate, 0},    {v::iid, -4},           {v::target, 0},          {v::locked, 0}})
        Set(id, var, value);
}

// A focus manager made as the controller makes it: at the room's centre,
// 1000 above the controller's depth. Answers its id.
inline int32_t MakeManager(harness::GameHarness& h) {
    return static_cast<int32_t>(Num(h.Call("instance_create_depth", {640, 360, -1000, obj::o_focus})));
}

// The manager's focus as the fixture's local name (0 for noone, -1 for an
// id that is no fixture instance).
inline int32_t FocusLocal(harness::GameHarness& h, int32_t manager, int32_t locals = 32) {
    const int32_t id = static_cast<int32_t>(Num(Get(manager, v::focusedinstance)));
    if (id == kNoone) return 0;
    for (int32_t l = 1; l <= locals; ++l)
        if (h.FixtureId(l) == id) return l;
    return -1;
}

// A gamepad button's state now and in the step before, as the controller's
// gamepad update leaves it.
inline void Pad(harness::GameHarness& h, int32_t index, double now, double before) {
    Val a = h.Global(v::buttonspressed);
    Val b = h.Global(v::prevbuttonspressed);
    a.at(index) = now;
    b.at(index) = before;
    h.SetGlobal(v::buttonspressed, a);
    h.SetGlobal(v::prevbuttonspressed, b);
}

// A started game in a fixture room of widgets with a collected manager
// (keys in use): every fixture instance gets the widget variables.
struct Scene {
    explicit Scene(const std::vector<Placed>& placed, int32_t room = rm::Startup, int32_t inputMethod = 1)
        : h(Room(placed, room)), count(static_cast<int32_t>(placed.size())) {
        EXPECT_TRUE(h.Started());
        if (room != rm::Startup) {
            h.Goto(room);
            h.Step(1);
        }
        ControllerGlobals(h, inputMethod);
        for (int32_t l = 1; l <= count; ++l) Widget(Id(l));
        manager = MakeManager(h);
        h.Step(3);  // the collection runs 3 steps after creation
    }
    int32_t Id(int32_t local) const { return h.FixtureId(local); }
    int32_t Focus() { return FocusLocal(h, manager, count); }
    void FocusOn(int32_t local) {
        libtest::Script(krl_Script_move_focus, Id(local), 0);
    }
    void Tap(int key) {
        h.Press(key);
        h.Step(1);
        h.Release(key);
        h.Step(1);
    }
    harness::GameHarness h;
    int32_t count;
    int32_t manager = -1;
};

}  // namespace focustest
