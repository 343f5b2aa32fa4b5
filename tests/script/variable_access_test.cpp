/*
 * Checks how variables are read, stored and deleted by target, through the scope chain, and on
 * objects that are not instances. VariableTargetTest builds a room from a three-object family: a
 * of object 0, b of its child object 1, and a deactivated c of object 2. Targets — all, an object
 * index that takes in children, or an instance id — resolve against that room's active instances
 * and the global changed and activation lists. ScopeChainTest hangs an outer scope behind the
 * global object so lookups walk from the global object to its outer scope. BuiltinsOnObjectsTest
 * registers every built-in and checks that instance built-ins act as missing variables on any self
 * that is not an instance.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/runner/builtin_variable_table.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/ref_array.h"
#include "engine/instance/variable_access.h"
#include "engine/script/variable_names.h"
#include "tests/engine_fixture.h"
#include "tests/script/object_family_support.h"
#include "object_test_support.h"
#include "value_test_support.h"

namespace script_variable_access_test {

namespace {

using valuetest::ErrorCapture;

// The getter for the built-in x: it returns the instance's float x as a Real and ignores the array
// index.
bool GetX(CInstance* self, int32_t, ScriptValue* out) {
    out->setReal(self->x);
    return true;
}
// The setter for x takes value->real and narrows it to float; every store in these tests passes a
// Real.
bool SetX(CInstance* self, int32_t, const ScriptValue* value) {
    self->x = static_cast<float>(value->real);
    return true;
}
// No setter is registered with this getter, so id is read-only in these tests.
bool GetId(CInstance* self, int32_t, ScriptValue* out) {
    out->setReal(self->id);
    return true;
}

// Registered as sprite_exists; it always returns 7, so a test can tell that the builtin ran.
void Builtin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(7); }

// Objects: 0 "obj_parent", 1 "obj_child" (child of 0), 2 "obj_lonely".
// Instances in the room: a (object 0, id 100001, x 1) and b (object 1, id
// 100002, x 2); c (object 2, id 100003) is deactivated.
class VariableTargetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        objtest::StartClean(false);
        // The standard built-ins are registered before the two test ones. BuiltinCount is read
        // just before each add and kept as that entry's id.
        Variable_Init();
        BuiltinVariables_RegisterAll();
        xId = Variable_BuiltinCount();
        Variable_AddBuiltin("x", GetX, SetX);
        idId = Variable_BuiltinCount();
        Variable_AddBuiltin("id", GetId, nullptr);
        objtest::AddObjectFamily();
        Room_SetCurrent(&room);
        a = Make(100001, 0, 1.0f, true);
        b = Make(100002, 1, 2.0f, true);
        c = Make(100003, 2, 3.0f, false);
        // c is made outside the room, flagged Deactivated and put on the room's deactivated list,
        // so it is found only where deactivated instances count.
        c->flags |= InstanceFlag::Deactivated;
        room.AppendDeactivated(c);
    }
    void TearDown() override {
        // The global lists and the room's list pointers are emptied, and the current room unset,
        // before base teardown, so nothing global is left pointing at this fixture's room or
        // instances.
        g_ObjectChangedList.Clear();
        g_ActivationChangedList.Clear();
        room.activeFirst = room.activeLast = room.deactivatedFirst = room.deactivatedLast = nullptr;
        Room_SetCurrent(nullptr);
        EngineTest::TearDown();
        objtest::Finish();
    }
    CInstance* Make(int32_t id, int32_t object, float x, bool inRoom, bool inObjectList = true) {
        return objtest::MakeFamilyInstance(room, id, object, x, inRoom, inObjectList);
    }
    // A value of any other kind reads as -999, so a wrong kind fails the comparison.
    static double Read(const ScriptValue& v) { return v.is(ValueKind::Real) ? v.real : -999; }

    CRoom room;
    CInstance *a = nullptr, *b = nullptr, *c = nullptr;
    int32_t xId = -1, idId = -1;
};

TEST_F(VariableTargetTest, ReadsFindTheFirstInstanceATargetNames) {
    // Object 2, neither in the room nor on the object lists, reachable only through the changed
    // list; since c is deactivated, the object-2 case must find this one, with x 4.
    CInstance* changed = Make(100004, 2, 4.0f, false, false);  // object changed to 2 this step
    g_ObjectChangedList.AddUnique(changed);
    // In the room but flagged Deleted, so a lookup by its id finds nothing.
    CInstance* destroyed = Make(100005, 0, 5.0f, true);
    destroyed->flags |= InstanceFlag::Deleted;
    struct Case {
        const char* name;
        int32_t target;
        bool found;
        double x;
    };
    for (const Case& t : {Case{"all: first active instance", kTargetAll, true, 1},
                          Case{"other negative target", -1, false, 0},
                          Case{"object index", 0, true, 1},
                          Case{"child object", 1, true, 2},
                          Case{"object whose own instance is deactivated: changed list", 2, true, 4},
                          Case{"instance id", 100002, true, 2},
                          Case{"missing instance id", 100099, false, 0},
                          Case{"destroyed instance id", 100005, false, 0}}) {
        // The flag is preset to the opposite of the expected outcome, so the check below shows the
        // read itself set or cleared it.
        g_InstanceNotFound = !t.found;  // every read clears it first
        ScriptValue out = ScriptValue::Real(-1);
        EXPECT_EQ(Variable_GetOnTarget(t.target, xId, kNoArrayIndex, &out), t.found) << t.name;
        EXPECT_EQ(g_InstanceNotFound, !t.found) << t.name;
        if (t.found) {
            EXPECT_EQ(Read(out), t.x) << t.name;
        }
    }
}

TEST_F(VariableTargetTest, ParentTargetFindsChildInstancesAndPendingListsByAncestry) {
    // Only a child instance remains in the object lists.
    a->flags |= InstanceFlag::Deactivated;
    ScriptValue out;
    ASSERT_TRUE(Variable_GetOnTarget(0, xId, kNoArrayIndex, &out));
    EXPECT_EQ(Read(out), 2);

    // A child instance waiting on the activation list counts for the parent
    // by ancestry, but the user-slot read matches only its own object.
    b->flags |= InstanceFlag::Deactivated;
    // Neither in the room nor on the object lists, this instance of the child object sits only on
    // the activation list. Object 0 finds it by ancestry (x 6), but the user-slot read finds it
    // only for object 1.
    CInstance* pending = Make(100006, 1, 6.0f, false, false);
    g_ActivationChangedList.AddUnique(pending);
    ASSERT_TRUE(Variable_GetOnTarget(0, xId, kNoArrayIndex, &out));
    EXPECT_EQ(Read(out), 6);
    EXPECT_FALSE(Variable_GetUserOnTarget(0, 0, kNoArrayIndex, &out));
    EXPECT_TRUE(Variable_GetUserOnTarget(1, 0, kNoArrayIndex, &out));
}

TEST_F(VariableTargetTest, UserReadsOnTargetCreateTheCellPlainReadsDoNot) {
    ScriptValue out;
    // kUserVariableBase + 2 names user slot 2. A plain read of a missing slot fails and leaves no
    // slot behind.
    EXPECT_FALSE(Variable_GetValue(a, kUserVariableBase + 2, kNoArrayIndex, &out));
    EXPECT_EQ(a->FindSlot(2), nullptr) << "a plain read does not create the cell";
    // The flag is set beforehand so the failed user read on a missing id can be shown to leave it
    // set.
    g_InstanceNotFound = true;
    EXPECT_TRUE(Variable_GetUserOnTarget(100001, 2, kNoArrayIndex, &out));
    // The created cell reads as Unset.
    EXPECT_TRUE(out.is(ValueKind::Unset));
    EXPECT_NE(a->FindSlot(2), nullptr) << "the target read creates it";
    EXPECT_FALSE(Variable_GetUserOnTarget(100099, 2, kNoArrayIndex, &out));
    EXPECT_TRUE(g_InstanceNotFound) << "the user-slot read leaves the flag alone";
}

TEST_F(VariableTargetTest, StoresReachEveryInstanceTheTargetNames) {
    ErrorCapture errors;
    ScriptValue v = ScriptValue::Real(9);
    // Object 0 reaches a and its child b but not the deactivated c.
    EXPECT_TRUE(Variable_SetOnTarget(0, xId, kNoArrayIndex, &v));
    EXPECT_EQ(a->x, 9.0f);
    EXPECT_EQ(b->x, 9.0f) << "children count for their parent";
    EXPECT_EQ(c->x, 3.0f);
    v = ScriptValue::Real(11);
    EXPECT_TRUE(Variable_SetOnTarget(kTargetAll, xId, kNoArrayIndex, &v));
    EXPECT_EQ(a->x, 11.0f);
    EXPECT_EQ(b->x, 11.0f);
    EXPECT_EQ(c->x, 3.0f) << "deactivated instances are left alone";
    // id has no setter, so the store is refused.
    EXPECT_FALSE(Variable_SetOnTarget(100001, idId, kNoArrayIndex, &v)) << "read-only";
    // A user store by instance id puts the value in slot 1 of b.
    EXPECT_TRUE(Variable_SetOnTarget(100002, kUserVariableBase + 1, kNoArrayIndex, &v));
    ASSERT_NE(b->FindSlot(1), nullptr);
    EXPECT_EQ(b->FindSlot(1)->real, 11.0);
    // A negative target other than all fails without any message, as the empty capture afterwards
    // shows.
    EXPECT_FALSE(Variable_SetOnTarget(-7, xId, kNoArrayIndex, &v));
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

TEST_F(VariableTargetTest, StoresThatFindNoInstanceReportIt) {
    ErrorCapture errors;
    ScriptValue v = ScriptValue::Real(1);
    struct Case {
        const char* name;
        int32_t target;
        bool emptyRoom;
        std::string message;
    };
    // An object target's message gives the object's name, or "(null)" when there is no such
    // object. An instance id's message gives no name, and all shows up as '-3'.
    for (const Case& t :
         {Case{"only deactivated instances", 2, false, "Unable to find any instance for object index '2' name 'obj_lonely'"},
          Case{"no such object", 40, false, "Unable to find any instance for object index '40' name '(null)'"},
          Case{"missing instance", 100099, false, "Unable to find any instance for object index '100099'"},
          Case{"all in an empty room", kTargetAll, true, "Unable to find any instance for object index '-3'"}}) {
        errors.clear();
        // The empty-room case unsets the current room; the room is restored after each case.
        if (t.emptyRoom) Room_SetCurrent(nullptr);
        EXPECT_FALSE(Variable_SetOnTarget(t.target, xId, kNoArrayIndex, &v)) << t.name;
        ASSERT_EQ(errors.messages().size(), 1u) << t.name;
        EXPECT_EQ(errors.messages()[0], t.message) << t.name;
        Room_SetCurrent(&room);
    }
}

TEST_F(VariableTargetTest, UserStoresOnObjectTargetsSkipTheActivationList) {
    // Three instances reachable only through the lists: two on the changed list, of object 0 and
    // of its child, and one of object 0 on the activation list.
    CInstance* changedOwn = Make(100007, 0, 0.0f, false, false);
    CInstance* changedChild = Make(100008, 1, 0.0f, false, false);
    CInstance* activating = Make(100009, 0, 0.0f, false, false);
    g_ObjectChangedList.AddUnique(changedOwn);
    g_ObjectChangedList.AddUnique(changedChild);
    g_ActivationChangedList.AddUnique(activating);
    ScriptValue v = ScriptValue::Real(5);
    // A user store on object 0 reaches the in-room instances of the family, but of the changed
    // list only the instance of object 0 itself, and nothing on the activation list.
    EXPECT_TRUE(Variable_SetUserOnTarget(0, 3, kNoArrayIndex, &v));
    struct Case {
        const char* name;
        CInstance* instance;
        bool stored;
    };
    for (const Case& t : {Case{"own instance", a, true}, Case{"child instance", b, true},
                          Case{"changed, own object", changedOwn, true},
                          Case{"changed, child object", changedChild, false},
                          Case{"activation list", activating, false}}) {
        EXPECT_EQ(t.instance->FindSlot(3) != nullptr, t.stored) << t.name;
    }
    // A target of -1 fails, while a missing instance id succeeds without storing anything.
    EXPECT_FALSE(Variable_SetUserOnTarget(-1, 3, kNoArrayIndex, &v));
    EXPECT_TRUE(Variable_SetUserOnTarget(100099, 3, kNoArrayIndex, &v)) << "nothing reported";
}

TEST_F(VariableTargetTest, TargetNames) {
    struct Case {
        int32_t target;
        const char* name;
    };
    // all names the object of the first active instance, a's obj_parent. An instance id names its
    // instance's object, and an unknown target gives "<unknown_object>".
    for (const Case& t : {Case{kTargetAll, "obj_parent"}, Case{1, "obj_child"}, Case{100002, "obj_child"},
                          Case{100099, "<unknown_object>"}, Case{-1, "<unknown_object>"}}) {
        EXPECT_STREQ(Variable_GetTargetName(t.target), t.name) << t.target;
    }
    Room_SetCurrent(nullptr);
    g_InstanceNotFound = false;
    // With no current room, all finds no instance: the name is unknown and g_InstanceNotFound is
    // set.
    EXPECT_STREQ(Variable_GetTargetName(kTargetAll), "<unknown_object>");
    EXPECT_TRUE(g_InstanceNotFound);
}

// The global object and a scope object behind it (its outer scope).
class ScopeChainTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        objtest::StartClean(false);
        global = DVObjectBase_Alloc(4, ValueKind::Unset, false);
        GC_SetGlobalObject(global);
        scope = DVObjectBase_Alloc(4, ValueKind::Unset, false);
        // Lookups start at the global object and then walk to scope through outerScope.
        global->outerScope = scope;
    }
    void TearDown() override {
        GC_SetGlobalObject(nullptr);
        EngineTest::TearDown();
        objtest::Finish();
    }
    // Returns null when the object has no such slot.
    static ScriptValue* Cell(DVObjectBase* o, int32_t slot) { return o->FindSlot(slot); }

    DVObjectBase* global = nullptr;
    DVObjectBase* scope = nullptr;
};

TEST_F(ScopeChainTest, ReadsAndStoresFindTheObjectThatHoldsTheVariable) {
    // kUserVariableBase + n addresses slot n: held lives in the scope, and fresh lives nowhere
    // yet.
    const int32_t held = kUserVariableBase + 1;
    const int32_t fresh = kUserVariableBase + 2;
    ScriptValue v = ScriptValue::Real(3);
    ScriptValue_SetElement(scope->GetOrAddSlot(1), &v, kNoArrayIndex);
    // Writable alone, without Configurable, which the delete further down relies on.
    Cell(scope, 1)->flags = ValueFlag::Writable;

    ScriptValue out;
    EXPECT_TRUE(Variable_GetScoped(held, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 3.0);
    // A variable no object holds reads as Unset.
    Variable_GetScoped(fresh, kNoArrayIndex, &out);
    EXPECT_TRUE(out.is(ValueKind::Unset));

    v = ScriptValue::Real(4);
    // The store goes to the scope that holds the variable and keeps that cell's flags; the global
    // object gets nothing.
    Variable_SetScoped(held, kNoArrayIndex, &v);
    EXPECT_EQ(Cell(scope, 1)->real, 4.0) << "stored where the variable lives";
    EXPECT_EQ(Cell(scope, 1)->flags, ValueFlag::Writable) << "its flags are kept";
    EXPECT_TRUE(Cell(global, 1) == nullptr || Cell(global, 1)->is(ValueKind::Unset));
    // A variable no object holds is created on the global object with Enumerable, Configurable and
    // Writable.
    Variable_SetScoped(fresh, kNoArrayIndex, &v);
    ASSERT_NE(Cell(global, 2), nullptr);
    EXPECT_EQ(Cell(global, 2)->real, 4.0) << "a new variable goes to the global object";
    EXPECT_EQ(Cell(global, 2)->flags, ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable);

    // Deleting held fails because its cell lacks Configurable, and its value stays.
    EXPECT_FALSE(Variable_DeleteScoped(held, kNoArrayIndex)) << "not configurable";
    EXPECT_EQ(Cell(scope, 1)->real, 4.0);
    // The delete leaves the global cell Unset.
    EXPECT_TRUE(Variable_DeleteScoped(fresh, kNoArrayIndex));
    EXPECT_TRUE(Cell(global, 2)->is(ValueKind::Unset));
    // Deleting a variable no object holds reports success.
    EXPECT_TRUE(Variable_DeleteScoped(kUserVariableBase + 3, kNoArrayIndex)) << "nothing holds it";
}

// Holds the value the setter last received, so the test can check it.
ScriptValue g_SetterSaw;

void Getter(ScriptValue& result, DVObjectBase*, DVObjectBase*, int, ScriptValue*) { result.setReal(42); }
// Records the argument only when exactly one is passed.
void Setter(ScriptValue&, DVObjectBase*, DVObjectBase*, int argc, ScriptValue* args) {
    if (argc == 1) g_SetterSaw = args[0];
}

TEST_F(ScopeChainTest, AccessorPairsRunTheirGetterAndSetter) {
    // An accessor object of two slots: slot 0 holds the getter and slot 1 the setter, each a
    // script reference calling a native function.
    DVObjectBase* pair = DVObjectBase_Alloc(2, ValueKind::Unset, true);
    pair->objectKind = ObjectKind::Accessor;
    ScriptValue_MakeScriptRef(&pair->slots[0]);
    static_cast<CScriptRef*>(pair->slots[0].obj)->native = Getter;
    ScriptValue_MakeScriptRef(&pair->slots[1]);
    static_cast<CScriptRef*>(pair->slots[1].obj)->native = Setter;
    // Slot 0 of the scope is the variable kUserVariableBase.
    objtest::SetObject(scope->GetOrAddSlot(0), pair);

    ScriptValue out;
    EXPECT_TRUE(Variable_GetScoped(kUserVariableBase, kNoArrayIndex, &out));
    EXPECT_TRUE(out.is(ValueKind::Real));
    EXPECT_EQ(out.real, 42.0);

    g_SetterSaw.setUndefined();
    ScriptValue v = ScriptValue::Real(8);
    // The store goes to the setter, which receives 8, while the pair itself stays in the scope's
    // slot.
    Variable_SetScoped(kUserVariableBase, kNoArrayIndex, &v);
    EXPECT_EQ(g_SetterSaw.real, 8.0);
    EXPECT_EQ(Cell(scope, 0)->obj, pair) << "the pair itself stays";
}

TEST_F(ScopeChainTest, ScopeLoopDoesNotMakeTheWalkEndless) {
    // Scope now points back at the global object. The walk must still end: the read gives Unset,
    // the delete succeeds, and the store lands on the global object.
    scope->outerScope = global;
    ScriptValue out = ScriptValue::Real(1);
    Variable_GetScoped(kUserVariableBase + 1, kNoArrayIndex, &out);
    EXPECT_TRUE(out.is(ValueKind::Unset));
    EXPECT_TRUE(Variable_DeleteScoped(kUserVariableBase + 1, kNoArrayIndex));
    ScriptValue v = ScriptValue::Real(1);
    Variable_SetScoped(kUserVariableBase + 1, kNoArrayIndex, &v);
    EXPECT_EQ(Cell(global, 1)->real, 1.0);
    // The global object's prototype is no scope: its variables stay unseen.
    DVObjectBase* prototype = DVObjectBase_Alloc(4, ValueKind::Unset, false);
    // Slot 3 is set only on the prototype, which the scope walk does not visit, so the read stays
    // Unset.
    global->prototype = prototype;
    ScriptValue_SetElement(prototype->GetOrAddSlot(3), &v, kNoArrayIndex);
    Variable_GetScoped(kUserVariableBase + 3, kNoArrayIndex, &out);
    EXPECT_TRUE(out.is(ValueKind::Unset));
}

TEST_F(ScopeChainTest, UnassignedGlobalNamedLikeABuiltinReadsAsItsMethod) {
    // Turns on the new variable layout and binds two globals, one named after a builtin that is
    // then registered with Builtin.
    Code_Variable_SetNewLayout(true);
    Code_Variable_Init(4, 4);
    const int32_t named = Code_Variable_Bind("sprite_exists", kBindGlobal, 0);
    const int32_t plain = Code_Variable_Bind("lives_left", kBindGlobal, 1);
    Function_Register("sprite_exists", Builtin, 1);

    ScriptValue out;
    // The unassigned global named like a builtin reads as a script reference whose native function
    // runs that builtin.
    ASSERT_TRUE(Variable_GetGlobal(named, kNoArrayIndex, &out));
    ASSERT_TRUE(out.is(ValueKind::Object));
    ASSERT_EQ(out.obj->objectKind, ObjectKind::ScriptRef);
    auto* method = static_cast<CScriptRef*>(out.obj);
    ScriptValue result;
    result.setUndefined();
    ASSERT_NE(method->native, nullptr);
    method->native(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 7.0) << "the method calls the builtin";

    Variable_GetGlobal(plain, kNoArrayIndex, &out);
    EXPECT_TRUE(out.is(ValueKind::Unset)) << "not a builtin name";

    ScriptValue v = ScriptValue::Real(2);
    // Once assigned, the same global reads its own value instead of the method.
    Variable_SetGlobal(named, kNoArrayIndex, &v);
    ASSERT_TRUE(Variable_GetGlobal(named, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 2.0) << "an assigned global reads its value";
    // The new layout is switched back off.
    Code_Variable_SetNewLayout(false);
}

// Code runs with any script object as self (global code on the global
// object, methods on plain objects), but only instances have the instance
// built-ins: on anything else they act as a missing variable.
class BuiltinsOnObjectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        objtest::StartClean(false);
        Variable_Init();
        BuiltinVariables_RegisterAll();
        Run_InitState();
    }
    void TearDown() override {
        EngineTest::TearDown();
        objtest::Finish();
    }
    // An unknown name is reported by the EXPECT, but its id is still returned to the caller.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_FindBuiltin(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
};

TEST_F(BuiltinsOnObjectsTest, InstanceBuiltinsAreMissingOnObjectsThatAreNotInstances) {
    ErrorCapture errors;
    // Three kinds of self that are not instances: an object with flat slots, an object with a
    // property map, and a bare script reference.
    DVObjectBase* flat = DVObjectBase_Alloc(4, ValueKind::Unset, true);
    DVObjectBase* mapped = DVObjectBase_Alloc(4, ValueKind::Unset, false);
    auto* method = new CScriptRef();
    struct Target {
        const char* name;
        DVObjectBase* object;
    };
    struct Case {
        const char* name;
        int32_t index;
    };
    // alarm is read at index 3, and every other case without an index. Every one must read false
    // and Unset on these objects.
    const Case cases[] = {
        {"x", kNoArrayIndex},           {"y", kNoArrayIndex},         {"sprite_index", kNoArrayIndex},
        {"image_alpha", kNoArrayIndex}, {"alarm", 3},                 {"depth", kNoArrayIndex},
        {"solid", kNoArrayIndex},       {"bbox_left", kNoArrayIndex}, {"path_speed", kNoArrayIndex},
        {"timeline_index", kNoArrayIndex}, {"phy_rotation", kNoArrayIndex}, {"layer", kNoArrayIndex},
        {"id", kNoArrayIndex},          {"delta_time", kNoArrayIndex},
    };
    for (const Target& t : {Target{"flat slots", flat}, Target{"property map", mapped}, Target{"method", method}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ": " + c.name);
            ScriptValue out = ScriptValue::Real(-1);
            EXPECT_FALSE(Variable_GetValue(t.object, Id(c.name), c.index, &out));
            EXPECT_TRUE(out.is(ValueKind::Unset));
            ScriptValue five = ScriptValue::Real(5);
            // The store reports success but stores nothing, so a later read is still missing.
            EXPECT_TRUE(Variable_SetValue(t.object, Id(c.name), c.index, &five)) << "stores nothing, as without slots";
            EXPECT_FALSE(Variable_GetValue(t.object, Id(c.name), c.index, &out));
            EXPECT_TRUE(out.is(ValueKind::Unset));
        }
    }
    // The objects themselves are untouched.
    for (uint32_t i = 0; i < flat->slotCount; ++i) EXPECT_TRUE(flat->slots[i].is(ValueKind::Unset)) << i;
    EXPECT_EQ(mapped->propertyMap, nullptr);
    EXPECT_EQ(method->native, nullptr);
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();

    // Without any object the instance built-ins are missing too.
    ScriptValue out;
    // With a null self, reading x fails, while storing speed reports success.
    EXPECT_FALSE(Variable_GetBuiltinValue(nullptr, Id("x"), kNoArrayIndex, &out));
    ScriptValue one = ScriptValue::Real(1);
    EXPECT_TRUE(Variable_SetBuiltinValue(nullptr, Id("speed"), kNoArrayIndex, &one));
}

TEST_F(BuiltinsOnObjectsTest, InstancesKeepTheirBuiltinsAndGlobalBuiltinsWorkOnAnyObject) {
    DVObjectBase* plain = DVObjectBase_Alloc(2, ValueKind::Unset, true);
    // A real instance with x 3, as the read below expects.
    auto* instance = new CInstance(100001, -1, false, 3.0f, 4.0f);
    ScriptValue out;
    ASSERT_TRUE(Variable_GetValue(instance, Id("x"), kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 3.0);
    ScriptValue seven = ScriptValue::Real(7);
    EXPECT_TRUE(Variable_SetValue(instance, Id("y"), kNoArrayIndex, &seven));
    EXPECT_EQ(instance->y, 7.0f);
    // bbox_left accepts no store on an instance.
    EXPECT_FALSE(Variable_SetValue(instance, Id("bbox_left"), kNoArrayIndex, &seven)) << "read-only";

    ScriptValue twelve = ScriptValue::Real(12);
    // score is stored on, and read back from, a plain object. instance_count refuses a store on
    // any self.
    EXPECT_TRUE(Variable_SetValue(plain, Id("score"), kNoArrayIndex, &twelve));
    ASSERT_TRUE(Variable_GetValue(plain, Id("score"), kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 12.0);
    EXPECT_FALSE(Variable_SetValue(plain, Id("instance_count"), kNoArrayIndex, &twelve)) << "read-only global";
    delete instance;
}

}  // namespace

}  // namespace script_variable_access_test
