/*
 * Tests the script built-ins that test, read, write and list variables by name, on the global
 * object and on instances. SetUp registers a small built-in variable table: the ones added before
 * Variable_BeginGlobalBuiltins are instance built-ins and the ones added after are global. It then
 * binds two globals and one instance variable, installs a fresh global object and builds three
 * instances of a three-object family in a member room. Each test calls the built-in functions
 * directly through Call or CallText, with self a and other b. TearDown clears the room's lists,
 * the changed list and the global object before the engine fixture is torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/ref_array.h"
#include "engine/instance/variable_access.h"
#include "engine/builtins/variable_builtins.h"
#include "engine/script/variable_names.h"
#include "tests/engine_fixture.h"
#include "tests/script/object_family_support.h"
#include "tests/script/object_test_support.h"
#include "tests/script/value_test_support.h"

namespace script_variable_builtins_test {

using namespace valuetest;

namespace {

// A small built-in table: two instance built-ins, then two global ones.
double g_Room = 0;
// Copies the instance's x into out; returning true means a value was produced, while GetNothing
// shows the false case.
bool GetX(CInstance* self, int32_t, ScriptValue* out) {
    out->setReal(self->x);
    return true;
}
bool SetX(CInstance* self, int32_t, const ScriptValue* value) {
    self->x = static_cast<float>(value->real);
    return true;
}
bool GetBboxLeft(CInstance* self, int32_t, ScriptValue* out) {
    out->setReal(self->bboxLeft);
    return true;
}
// The room getter and setter ignore the instance and read or write g_Room, so a test can see a
// store arrive through the setter.
bool GetRoom(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(g_Room);
    return true;
}
bool SetRoom(CInstance*, int32_t, const ScriptValue* value) {
    g_Room = value->real;
    return true;
}
// Gives a constant and is registered with no setter, which makes fps read-only in
// GlobalStoresByName.
bool GetFps(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(60);
    return true;
}
// A global built-in that has nothing to give.
bool GetNothing(CInstance*, int32_t, ScriptValue*) { return false; }

// Registered in GlobalReadsByName so that a global bound under the same name reads back as a
// method object.
void SomeBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }

// Globals "declared" (slot 0, never assigned) and "total" (slot 1, 5);
// instance variable "hp" (slot 0). Objects 0 "obj_parent", 1 "obj_child"
// (child of 0), 2 "obj_lonely". Instances: a (object 0, id 100001, no
// variables), b (object 1, id 100002, hp 7), c (object 2, id 100003, hp 9,
// deactivated).
class VariableBuiltinsTest : public EngineTest {
protected:
    // Variable_Free empties any table left from an earlier test before the built-ins are added, so
    // each test sees exactly these five entries.
    void SetUp() override {
        EngineTest::SetUp();
        objtest::StartClean(false);
        Variable_Free();
        Variable_AddBuiltin("x", GetX, SetX);
        Variable_AddBuiltin("bbox_left", GetBboxLeft, nullptr);
        Variable_BeginGlobalBuiltins();
        Variable_AddBuiltin("room", GetRoom, SetRoom);
        Variable_AddBuiltin("fps", GetFps, nullptr);
        Variable_AddBuiltin("nothing_here", GetNothing, nullptr);
        // Reset on every test because the room setter changes it; reads expect "2" unless a test
        // stores something else.
        g_Room = 2;

        // The name tables are reset and configured before any Bind call, so the slot numbers
        // passed to Bind start from a clean state.
        Code_Variable_Reset();
        Code_Variable_SetNewLayout(true);
        Code_Variable_SetObjectModel(false);
        Code_Variable_Init(4, 4);
        Code_Variable_Bind("declared", kBindGlobal, 0);
        total = Code_Variable_Bind("total", kBindGlobal, 1);
        hp = Code_Variable_Bind("hp", kBindInstance, 0);

        // The global object has to be installed with GC_SetGlobalObject before Variable_SetGlobal
        // can store total = 5 into it.
        global = DVObjectBase_Alloc(8, ValueKind::Unset, false);
        GC_SetGlobalObject(global);
        Held five(Real(5));
        Variable_SetGlobal(total, kNoArrayIndex, five.get());

        // The current room is set before Make because each instance is linked into that room's
        // lists.
        objtest::AddObjectFamily();
        Room_SetCurrent(&room);
        a = Make(100001, 0, 1.0f);
        b = Make(100002, 1, 2.0f);
        c = Make(100003, 2, 3.0f);
        // a is given no hp, so it has no property cell; the "no cell" cases depend on that.
        SetHp(b, 7);
        SetHp(c, 9);
        // c is deactivated only after its hp is set. It still holds 9, which reads return, but
        // exists skips it.
        c->flags |= InstanceFlag::Deactivated;
    }
    // room is a fixture member, so its list heads are nulled and it stops being current before the
    // fixture's memory goes away. The changed list is cleared because
    // InstanceExistsWalksEveryInstanceATargetNames adds to it.
    void TearDown() override {
        g_ObjectChangedList.Clear();
        room.activeFirst = room.activeLast = room.deactivatedFirst = room.deactivatedLast = nullptr;
        Room_SetCurrent(nullptr);
        GC_SetGlobalObject(nullptr);
        EngineTest::TearDown();
        objtest::Finish();
    }
    // Passing false for inRoom and inObjectList builds an instance that no list reaches yet, like
    // one whose object changed this step.
    CInstance* Make(int32_t id, int32_t object, float x, bool inRoom = true, bool inObjectList = true) {
        return objtest::MakeFamilyInstance(room, id, object, x, inRoom, inObjectList);
    }
    // Stores through the bound hp slot with no array index, which creates the instance's property
    // cell.
    void SetHp(CInstance* i, double v) {
        Held value(Real(v));
        Variable_SetValue(i, hp, kNoArrayIndex, value.get());
    }

    // Calls a builtin with self a and other b; the caller releases the result.
    ScriptValue Call(BuiltinFunction fn, std::vector<ScriptValue> args) {
        // The arguments belong to this vector and are cleared after the call; the result is
        // returned uncleared.
        ScriptValue result = Undef();
        fn(result, a, b, static_cast<int>(args.size()), args.data());
        for (ScriptValue& v : args) ScriptValue_Clear(&v);
        return result;
    }
    // The result as text ("undefined", a number, a quoted string...).
    std::string CallText(BuiltinFunction fn, std::vector<ScriptValue> args) {
        ScriptValue r = Call(fn, std::move(args));
        // Bool is tested before the TextOf fallback so that booleans show as true or false rather
        // than a number. Strings are quoted so that "5" is told apart from 5.
        std::string s = r.is(ValueKind::Undefined) ? "undefined"
                        : r.is(ValueKind::Unset)   ? "unset"
                        : r.is(ValueKind::String)  ? "\"" + TextOf(&r) + "\""
                        : r.is(ValueKind::Bool)    ? (r.real != 0 ? "true" : "false")
                                                   : TextOf(&r);
        ScriptValue_Clear(&r);
        return s;
    }

    CRoom room;
    DVObjectBase* global = nullptr;
    CInstance *a = nullptr, *b = nullptr, *c = nullptr;
    int32_t total = -1, hp = -1;
};

// Each name is asked both ways, and exists is false wherever get gives undefined. That includes an
// instance built-in asked as a global and a global built-in whose getter returns false.
TEST_F(VariableBuiltinsTest, GlobalReadsByName) {
    Function_Register("some_builtin", SomeBuiltin, 0);
    // some_builtin is bound to global slot 2 but never assigned, so the read falls back to the
    // registered function.
    Code_Variable_Bind("some_builtin", kBindGlobal, 2);
    struct Case {
        const char* name;
        std::string get;
        std::string exists;
    };
    for (const Case& t : {Case{"x", "undefined", "false"},          // an instance built-in
                          Case{"room", "2", "true"},                // a global built-in
                          Case{"nothing_here", "undefined", "false"},  // its getter gives nothing
                          Case{"total", "5", "true"},
                          Case{"declared", "undefined", "false"},  // declared, never assigned
                          Case{"missing", "undefined", "false"}}) {
        EXPECT_EQ(CallText(F_VariableGlobalGet, {Str(t.name)}), t.get) << t.name;
        EXPECT_EQ(CallText(F_VariableGlobalExists, {Str(t.name)}), t.exists) << t.name;
    }
    ScriptValue method = Call(F_VariableGlobalGet, {Str("some_builtin")});
    EXPECT_TRUE(method.is(ValueKind::Object)) << "an unassigned global named like a builtin reads as its method";
    ScriptValue_Clear(&method);
}

TEST_F(VariableBuiltinsTest, GlobalStoresByName) {
    // Collects engine errors; the last check expects none from these stores, including the ones
    // that are refused.
    ErrorCapture errors;
    Call(F_VariableGlobalSet, {Str("room"), Real(3)});
    EXPECT_EQ(g_Room, 3.0) << "through the built-in setter";
    Call(F_VariableGlobalSet, {Str("fps"), Real(1)});
    EXPECT_EQ(CallText(F_VariableGlobalGet, {Str("fps")}), "60") << "read-only: unchanged";
    // x is an instance built-in, so a global store of it neither reaches SetX on a nor creates a
    // global.
    Call(F_VariableGlobalSet, {Str("x"), Real(3)});
    EXPECT_EQ(a->x, 1.0f) << "an instance built-in is not a global";
    EXPECT_EQ(CallText(F_VariableGlobalExists, {Str("x")}), "false");

    // Storing an unknown name adds a slot for it to the global object, with the enumerable,
    // configurable and writable flags.
    Call(F_VariableGlobalSet, {Str("fresh"), Str("new")});
    const int32_t slot = Code_Variable_FindSlot(global, "fresh");
    ASSERT_GE(slot, 0) << "the name joins the global list";
    EXPECT_EQ(CallText(F_VariableGlobalGet, {Str("fresh")}), "\"new\"");
    EXPECT_EQ(CallText(F_VariableGlobalExists, {Str("fresh")}), "true");
    EXPECT_EQ(global->FindSlot(slot)->flags, ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable);

    // declared was bound but never assigned; a store is enough to make it readable.
    Call(F_VariableGlobalSet, {Str("declared"), Real(4)});
    EXPECT_EQ(CallText(F_VariableGlobalGet, {Str("declared")}), "4");
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

TEST_F(VariableBuiltinsTest, InstanceExistsWalksEveryInstanceATargetNames) {
    // Its object changed to a child of 0 this step; not relinked yet.
    CInstance* changed = Make(100004, 1, 4.0f, false, false);
    SetHp(changed, 1);
    CInstance* dead = Make(100005, 2, 5.0f);
    SetHp(dead, 1);
    dead->flags |= InstanceFlag::Deleted;
    struct Case {
        int32_t target;
        const char* name;
        const char* expected;
    };
    // The target may be an instance id or an object index, which takes in instances of child
    // objects. It may also be kTargetAll, -1 for self (a) or -2 for other (b). Traced: target 0 is
    // obj_parent, b belongs to its child obj_child and holds hp 7, giving true. Target 2 reaches
    // only c, which is deactivated, and dead, which is deleted, giving false.
    for (const Case& t : {Case{100002, "hp", "true"},
                          Case{100001, "hp", "false"},   // no cell
                          Case{100003, "hp", "false"},   // deactivated
                          Case{100005, "hp", "false"},   // marked destroyed
                          Case{100099, "hp", "false"},   // no such instance
                          Case{0, "hp", "true"},         // b, an instance of a child object
                          Case{1, "hp", "true"},
                          Case{2, "hp", "false"},        // its instances are deactivated or destroyed
                          Case{kTargetAll, "hp", "true"},
                          Case{-1, "hp", "false"},       // self: a
                          Case{-2, "hp", "true"},        // other: b
                          Case{-4, "hp", "false"},
                          Case{100001, "x", "true"},     // built-ins have a value
                          Case{100001, "undeclared", "false"}}) {
        EXPECT_EQ(CallText(F_VariableInstanceExists, {Real(t.target), Str(t.name)}), t.expected)
            << t.target << " " << t.name;
    }

    // Only the pending instance has the variable now.
    Call(F_VariableInstanceSet, {Real(100002), Str("hp"), OfKind(ValueKind::Unset)});
    // b now holds hp as Unset, which counts as absent. The only holder left is changed, which is
    // in neither room nor object list, so object 0 says false until changed joins
    // g_ObjectChangedList.
    EXPECT_EQ(CallText(F_VariableInstanceExists, {Real(0), Str("hp")}), "false") << "not in the changed list yet";
    g_ObjectChangedList.AddUnique(changed);
    EXPECT_EQ(CallText(F_VariableInstanceExists, {Real(0), Str("hp")}), "true") << "found by ancestry";
    // changed is an instance of object 1, so object 2 still has no live holder.
    EXPECT_EQ(CallText(F_VariableInstanceExists, {Real(2), Str("hp")}), "false");
}

// Unlike exists, reads accept only instance ids: an object index, self (-1) and an unknown id all
// give undefined. A deactivated instance still answers.
TEST_F(VariableBuiltinsTest, InstanceReadsTakeOnlyInstanceIds) {
    struct Case {
        int32_t target;
        const char* name;
        const char* expected;
    };
    for (const Case& t : {Case{100002, "hp", "7"},
                          Case{100003, "hp", "9"},          // deactivated instances still answer
                          Case{100002, "x", "2"},
                          Case{100002, "room", "2"},         // global built-ins too
                          Case{100001, "hp", "undefined"},   // no cell
                          Case{100002, "undeclared", "undefined"},
                          Case{1, "hp", "undefined"},        // an object index is not an instance
                          Case{-1, "hp", "undefined"},
                          Case{100099, "hp", "undefined"}}) {
        EXPECT_EQ(CallText(F_VariableInstanceGet, {Real(t.target), Str(t.name)}), t.expected)
            << t.target << " " << t.name;
    }
    // a has no variables, so a failed read must not leave a property map behind.
    ASSERT_EQ(a->propertyMap, nullptr) << "a read creates no cell";
}

TEST_F(VariableBuiltinsTest, InstanceStoresByName) {
    ErrorCapture errors;
    // The new name "mana" joins the instance name table, but only the target instance gets a
    // value.
    Call(F_VariableInstanceSet, {Real(100001), Str("mana"), Real(12)});
    const int32_t slot = Code_Variable_FindInstance("mana");
    ASSERT_GE(slot, 0) << "a new name joins the instance names";
    EXPECT_EQ(CallText(F_VariableInstanceGet, {Real(100001), Str("mana")}), "12");
    EXPECT_EQ(CallText(F_VariableInstanceGet, {Real(100002), Str("mana")}), "undefined");

    // x is written through SetX; bbox_left has no setter, so its value stays 4.
    Call(F_VariableInstanceSet, {Real(100002), Str("x"), Real(30)});
    EXPECT_EQ(b->x, 30.0f);
    b->bboxLeft = 4;
    Call(F_VariableInstanceSet, {Real(100002), Str("bbox_left"), Real(99)});
    EXPECT_EQ(b->bboxLeft, 4) << "read-only";
    // A global built-in can also be stored through an instance target.
    Call(F_VariableInstanceSet, {Real(100002), Str("room"), Real(6)});
    EXPECT_EQ(g_Room, 6.0);

    // These targets are self, two object indexes and an unknown id. None of them changes hp: a
    // still has no hp and b keeps 7, and no error is raised.
    for (int32_t target : {-1, 0, 1, 100099}) {
        Call(F_VariableInstanceSet, {Real(target), Str("hp"), Real(50)});
    }
    EXPECT_EQ(CallText(F_VariableInstanceGet, {Real(100001), Str("hp")}), "undefined");
    EXPECT_EQ(CallText(F_VariableInstanceGet, {Real(100002), Str("hp")}), "7");
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

TEST_F(VariableBuiltinsTest, NamesOfTheGlobalObjectAndOfInstances) {
    Call(F_VariableInstanceSet, {Real(100002), Str("mana"), Real(1)});
    struct Case {
        int32_t target;
        const char* count;
        std::vector<std::string> names;  // in map entry order, compared as a set
    };
    // The global count is 1 because only total has been assigned. A count of -1 with an empty
    // array means the target has no property map or is not an instance id or the global target.
    for (const Case& t : {Case{kTargetGlobal, "1", {"total"}},
                          Case{100002, "2", {"hp", "mana"}},
                          Case{100001, "-1", {}},  // no property map
                          Case{-1, "-1", {}},
                          Case{1, "-1", {}},
                          Case{100099, "-1", {}}}) {
        EXPECT_EQ(CallText(F_VariableInstanceNamesCount, {Real(t.target)}), t.count) << t.target;
        ScriptValue r = Call(F_VariableInstanceGetNames, {Real(t.target)});
        ASSERT_TRUE(r.is(ValueKind::Array)) << t.target;
        ASSERT_NE(r.arr, nullptr);
        std::vector<std::string> got;
        // Names come back as a single row of strings; they are sorted before comparing because map
        // order is not fixed.
        if (r.arr->rowCount > 0) {
            EXPECT_EQ(r.arr->rowCount, 1);
            for (int32_t col = 0; col < r.arr->rows[0].length; ++col) got.push_back(TextOf(&r.arr->rows[0].values[col]));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, t.names) << t.target;
        ScriptValue_Clear(&r);
    }
}

// Each function receives one argument fewer than it needs while arg holds "total", which would
// read as 5 or true. The expected results show that nothing past argc is read.
TEST_F(VariableBuiltinsTest, MissingArgumentsAreNotRead) {
    ScriptValue arg = Str("total");
    struct Case {
        BuiltinFunction fn;
        int argc;
        const char* expected;
    };
    for (const Case& t : {Case{F_VariableGlobalExists, 0, "false"}, Case{F_VariableGlobalGet, 0, "undefined"},
                          Case{F_VariableGlobalSet, 1, "undefined"}, Case{F_VariableInstanceExists, 1, "false"},
                          Case{F_VariableInstanceGet, 1, "undefined"}, Case{F_VariableInstanceSet, 2, "undefined"},
                          Case{F_VariableInstanceNamesCount, 0, "-1"}}) {
        ScriptValue result = Undef();
        // The same arg is reused by every case, so it is cleared only once, after the loop.
        t.fn(result, a, b, t.argc, &arg);
        std::string text = result.is(ValueKind::Undefined) ? "undefined"
                           : result.is(ValueKind::Bool)    ? (result.real != 0 ? "true" : "false")
                                                           : TextOf(&result);
        EXPECT_EQ(text, t.expected);
        ScriptValue_Clear(&result);
    }
    ScriptValue_Clear(&arg);
}

TEST_F(VariableBuiltinsTest, RegisteredInOrderWithTheirArgumentCounts) {
    // The registry is emptied first, so Function_Count covers only the eight entries that
    // VariableBuiltins_Register adds, checked in order.
    Function_FreeAll();
    VariableBuiltins_Register();
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"variable_global_exists", 1},   {"variable_global_get", 1},
        {"variable_global_set", 2},      {"variable_instance_exists", 2},
        {"variable_instance_get", 2},    {"variable_instance_set", 3},
        {"variable_instance_names_count", 1}, {"variable_instance_get_names", 1}};
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        Function_GetEntry(i, &entry, nullptr, nullptr);
        EXPECT_EQ(entry->name, expected[i].first);
        EXPECT_EQ(entry->argumentCount, expected[i].second);
    }
}

}  // namespace

}  // namespace script_variable_builtins_test
