// How property names map to slots: declared variables keep the slots the
// loader bound, every other name (built-in variable names included) gets a
// slot of its own, and a declaration that arrives later takes its name and
// slot back together with the cells stored under them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/runner/startup.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "tests/runner/loader_fixture.h"

namespace runner_property_slots_test {

using namespace loader_test;

namespace {

bool FpsGetter(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(60);
    return true;
}

class PropertySlotsTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        Code_Variable_SetNewLayout(true);
        Code_Variable_SetObjectModel(false);
    }
    void TearDown() override {
        Code_Variable_SetNewLayout(true);
        Code_Variable_SetObjectModel(false);
        LoaderTest::TearDown();
    }

    // A plain object keyed by property ids, holding `value` under `slot`.
    static DVObjectBase* ObjectWith(int32_t slot, double value) {
        DVObjectBase* object = DVObjectBase_Alloc(0, ValueKind::Unset, false);
        object->GetOrAddSlot(slot)->setReal(value);
        return object;
    }
    static double RealAt(DVObjectBase* object, int32_t slot) {
        const ScriptValue* cell = object->FindSlot(slot);
        return cell != nullptr && cell->is(ValueKind::Real) ? cell->real : -1;
    }
    static bool UnsetAt(DVObjectBase* object, int32_t slot) {
        const ScriptValue* cell = object->FindSlot(slot);
        return cell == nullptr || cell->is(ValueKind::Unset);
    }
};

}  // namespace

// A game whose header turns the object model on, loaded through the real
// loader with the runner's object services: the global object gets
// "undefined", the "kr" namespace the accessors of global built-in variables,
// and no two names share a slot.
TEST_F(PropertySlotsTest, ObjectModelGameHasEveryRuntimeNameInASlotOfItsOwn) {
    Variable_AddBuiltin("fps", FpsGetter, nullptr);
    gamepack::GameDescription g = SmallGame();
    g.header.infoFlags = 1u << 15;
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    Runner_InstallServices();
    ASSERT_TRUE(Load(file));
    DVObjectBase* global = GC_GetGlobalObject();
    ASSERT_NE(global, nullptr);
    ASSERT_NE(JS_Intrinsic(JSIntrinsic::KrObject), nullptr);

    ScriptValue undefined;
    JS_Object_GetOwnProperty(global, &undefined, "undefined");
    EXPECT_TRUE(undefined.is(ValueKind::Undefined)) << "the global \"undefined\"";
    for (const char* name : {"fps", "room", "x"}) {
        SCOPED_TRACE(name);
        ScriptValue own;
        JS_Object_GetOwnProperty(JS_Intrinsic(JSIntrinsic::KrObject), &own, name);
        if (JS_IsGlobalBuiltinName(name)) {
            ASSERT_TRUE(own.is(ValueKind::Object)) << "an accessor on kr";
            EXPECT_EQ(own.obj->objectKind, ObjectKind::Accessor);
        } else {
            EXPECT_TRUE(own.is(ValueKind::Unset)) << "an instance built-in is no global accessor";
        }
    }
    ScriptValue fps;
    ASSERT_EQ(JS_GetPropertyValue(JS_Intrinsic(JSIntrinsic::KrObject), &fps, "fps"), kJSDone)
        << "read through its accessor";
    EXPECT_TRUE(fps.is(ValueKind::Real));
    EXPECT_EQ(fps.real, 60);

    // Declared names keep the slots compiled code uses; every other name has
    // a slot above them; no slot serves two names.
    const ObjectServices& services = Object_GetServices();
    EXPECT_EQ(services.findSlot("score_total"), 0);
    EXPECT_EQ(services.findSlot("faker"), 1);
    std::set<int32_t> slots;
    const char* names[] = {"score_total", "faker", "undefined", "NaN", "length",
                           "constructor", "kr", "global", "fps", "room", "x", "show_debug_message"};
    for (const char* name : names) {
        const int32_t slot = services.findSlot(name);
        SCOPED_TRACE(name);
        ASSERT_GE(slot, 0);
        EXPECT_TRUE(slots.insert(slot).second) << "slot " << slot << " taken twice";
        EXPECT_STREQ(services.slotName(slot), name);
        if (slot > 1) {
            EXPECT_GE(slot, kRuntimeSlotBase);
        }
    }
    // A name added now is new and stays; variable builtins see the same slot.
    const int32_t fresh = services.findOrAddSlot("made_at_run_time");
    EXPECT_TRUE(slots.insert(fresh).second);
    EXPECT_EQ(services.findOrAddSlot("made_at_run_time"), fresh);
    EXPECT_EQ(Code_Variable_FindOrAddSlot(global, "made_at_run_time"), fresh) << "the global object uses the map";
    EXPECT_STREQ(Code_Variable_GetName(nullptr, kBindInstance, kUserVariableBase + fresh), "made_at_run_time");
}

// Names given out before or after declarations: each keeps one slot, and a
// declaration that comes later takes the name or the slot from a run-time
// name, moving the cells stored under it.
TEST_F(PropertySlotsTest, LateDeclarationsTakeTheirNamesAndSlotsWithTheCells) {
    Code_Variable_Init(3, 3);
    Code_Variable_Bind("a", kBindInstance, 0);
    Code_Variable_Bind("b", kBindInstance, 1);
    Code_Variable_Bind("g", kBindGlobal, 2);

    // Run-time names, a built-in variable's name among them, never land on a
    // declared slot nor on each other's.
    std::set<int32_t> slots = {0, 1, 2};
    for (const char* name : {"n1", "n2", "x", "room", "late"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Code_Variable_FindPropertySlot(name), -1);
        const int32_t slot = Code_Variable_FindOrAddPropertySlot(name);
        EXPECT_GE(slot, kRuntimeSlotBase);
        EXPECT_TRUE(slots.insert(slot).second);
        EXPECT_EQ(Code_Variable_FindOrAddPropertySlot(name), slot);
        EXPECT_STREQ(Code_Variable_PropertySlotName(slot), name);
    }
    EXPECT_EQ(Code_Variable_FindPropertySlot("a"), 0);
    EXPECT_EQ(Code_Variable_Find("x", kFindAny), Variable_FindBuiltin("x")) << "ids of built-ins are unchanged";

    const int32_t lateSlot = Code_Variable_FindPropertySlot("late");
    const int32_t n2Slot = Code_Variable_FindPropertySlot("n2");
    DVObjectBase* holder = ObjectWith(lateSlot, 7);
    holder->GetOrAddSlot(n2Slot)->setReal(8);

    // The data file's variable table comes after the runtime named things:
    // run-time names survive the new map, "late" becomes declared at 3 and a
    // declaration at n2's slot moves n2 away.
    Code_Variable_Init(4, 4);
    EXPECT_EQ(Code_Variable_FindPropertySlot("n1"), *std::next(slots.begin(), 3)) << "kept across the new map";
    Code_Variable_Bind("late", kBindInstance, 3);
    Code_Variable_Bind("wide", kBindInstance, n2Slot);
    struct Case {
        const char* name;
        int32_t slot;  // -1: any new slot
        double value;
    };
    const Case cases[] = {{"late", 3, 7}, {"wide", n2Slot, -1}, {"n2", -1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t slot = Code_Variable_FindPropertySlot(c.name);
        if (c.slot >= 0) {
            EXPECT_EQ(slot, c.slot);
        } else {
            EXPECT_TRUE(slots.count(slot) == 0 && slot >= kRuntimeSlotBase) << slot;
        }
        EXPECT_STREQ(Code_Variable_PropertySlotName(slot), c.name);
        EXPECT_EQ(RealAt(holder, slot), c.value);
    }
    EXPECT_TRUE(UnsetAt(holder, lateSlot)) << "the old cell is empty";
    EXPECT_EQ(Code_Variable_PropertySlotName(lateSlot), nullptr) << "the old slot is nobody's";
    EXPECT_EQ(Code_Variable_FindOrAddPropertySlot("again"), Code_Variable_FindPropertySlot("n2") + 1)
        << "later names start above every slot given so far";
    EXPECT_EQ(Code_Variable_Bind("huge", kBindInstance, 0x7FFFFFFF), -1) << "a slot without an id";
    EXPECT_GE(Code_Variable_FindOrAddPropertySlot("still"), kRuntimeSlotBase) << "takes no slots away";
    DVObjectBase_Free(holder, false);
}

// Files of version 14 and below declare their variables in the run-time
// list: those positions are the names' property slots.
TEST_F(PropertySlotsTest, OlderFilesUseTheRunTimeListPositions) {
    Code_Variable_SetNewLayout(false);
    const int32_t early = Code_Variable_FindOrAddPropertySlot("legacy");
    ASSERT_GE(early, kRuntimeSlotBase);
    DVObjectBase* holder = ObjectWith(early, 5);
    EXPECT_EQ(Code_Variable_FindOrAdd("first"), kUserVariableBase + 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("legacy"), kUserVariableBase + 1);
    EXPECT_EQ(Code_Variable_FindPropertySlot("first"), 0);
    EXPECT_EQ(Code_Variable_FindPropertySlot("legacy"), 1);
    EXPECT_STREQ(Code_Variable_PropertySlotName(0), "first");
    EXPECT_STREQ(Code_Variable_PropertySlotName(1), "legacy");
    EXPECT_EQ(RealAt(holder, 1), 5);
    EXPECT_TRUE(UnsetAt(holder, early));
    const int32_t later = Code_Variable_FindOrAddPropertySlot("later");
    EXPECT_GE(later, kRuntimeSlotBase);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, kBindInstance, kUserVariableBase + later), "later");
    DVObjectBase_Free(holder, false);
}

// A list re-sized smaller keeps its count; the next name goes after it.
TEST_F(PropertySlotsTest, GlobalListShrunkBelowItsCountStillTakesNames) {
    Code_Variable_Init(10, 0);
    for (int i = 0; i < 10; ++i) Code_Variable_AddGlobalName(("v" + std::to_string(i)).c_str());
    Code_Variable_Init(2, 0);
    Code_Variable_Bind("p", kBindGlobal, 0);
    Code_Variable_Bind("q", kBindGlobal, 1);
    EXPECT_EQ(Code_Variable_AddGlobalName("z"), 10);
    EXPECT_STREQ(Code_Variable_GlobalName(10), "z");
}

}  // namespace runner_property_slots_test
