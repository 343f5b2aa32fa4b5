// What the focus tests share: a fixture room of widgets entered from the
// game's start with its controller, the focus variables the two widget
// families' parents give their instances, and reading and writing variables
// of instances.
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
inline harness::HarnessOptions Room(const std::vector<Placed>& placed, int32_t room) {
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

// The manager's focus as the fixture's local name (0 for noone, -1 for an
// id that is no fixture instance).
inline int32_t FocusLocal(harness::GameHarness& h, int32_t manager, int32_t locals = 32) {
    const int32_t id = static_cast<int32_t>(Num(Get(manager, v::focusedinstance)));
    if (id == kNoone) return 0;
    for (int32_t l = 1; l <= locals; ++l)
        if (h.FixtureId(l) == id) return l;
    return -1;
}

// The game started with its controller (room 0), then the fixture room
// (replacing `room`) entered: the controller's focus manager collects the
// room's widgets, every fixture instance with the widget variables. With
// keys the controller's switch to focus controls has run.
struct Scene {
    explicit Scene(const std::vector<Placed>& placed, int32_t room = rm::EndScreen, bool keys = true)
        : h(Options(placed, room)), count(static_cast<int32_t>(placed.size())) {
        EXPECT_TRUE(h.Started());
        h.Step(1);
        h.Goto(room);
        h.Step(1);
        for (int32_t l = 1; l <= count; ++l) Widget(Id(l));
        manager = h.Find(obj::o_focus, 0);
        if (keys) libtest::Script(krl_Script_input_keys);
        h.Step(2);  // the collection runs the step after the room starts
    }
    static harness::HarnessOptions Options(const std::vector<Placed>& placed, int32_t room) {
        harness::HarnessOptions o = Room(placed, room);
        o.gamepad = true;
        return o;
    }
    int32_t Id(int32_t local) const { return h.FixtureId(local); }
    int32_t Focus() { return FocusLocal(h, manager, count); }
    void FocusOn(int32_t local) { libtest::Script(krl_Script_move_focus, Id(local), 0); }
    void Tap(int key) {
        h.Press(key);
        h.Step(1);
        h.Release(key);
        h.Step(1);
    }
    void TapPad(int gpButton) {
        h.PadDown(gpButton);
        h.Step(1);
        h.PadUp(gpButton);
        h.Step(1);
    }
    harness::GameHarness h;
    int32_t count;
    int32_t manager = -1;
};

}  // namespace focustest
