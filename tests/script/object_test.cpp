/*
 * Exercises the script object layer. DVObjectBase_Alloc and DVObjectBase_Free manage entries in a
 * global object table, with a free list of recycled objects. Each object keeps its values either
 * in flat slots or in a CPropertyMap of cells keyed by slot id. The tests cover table indexing and
 * growth, property access by id and by name, prototype lookup, typed setters and flags, copying,
 * the dispose hook run on free, and returning cells to the value-cell pool through ClearContents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/script_value.h"
#include "object_test_support.h"
#include "tests/engine_fixture.h"

namespace script_object_test {

namespace {

using objtest::Store;

class ObjectTest : public EngineTest {
protected:
    // objtest::StartClean runs after EngineTest::SetUp, and Finish runs before
    // EngineTest::TearDown, so object state lives strictly inside the engine's setup.
    void SetUp() override { EngineTest::SetUp(); objtest::StartClean(false); }
    void TearDown() override { objtest::Finish(); EngineTest::TearDown(); }
};

TEST_F(ObjectTest, AllocEntersTheTableWithSlotsOfTheDefaultKind) {
    // In a fresh table, indexes follow allocation order: 0, then 1.
    DVObjectBase* a = DVObjectBase_Alloc(3, ValueKind::Unset, true);
    DVObjectBase* b = DVObjectBase_Alloc(2, ValueKind::Undefined, true);
    EXPECT_EQ(a->tableIndex, 0);
    EXPECT_EQ(b->tableIndex, 1);
    EXPECT_EQ(ObjectTable_View().entries[0], a);
    EXPECT_EQ(ObjectTable_View().live, 2);
    // An Unset default kind is written into every slot.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(a->slots[i].kind(), ValueKind::Unset);
    EXPECT_EQ(b->slots[1].kindWord, 0u) << "Undefined leaves the zeroed slots as they are";
    EXPECT_EQ(a->slotCount, 3u);
    EXPECT_TRUE(a->IsExtensible());
    // A new object starts at generation 0.
    EXPECT_EQ(a->generation, 0);
}

TEST_F(ObjectTest, FreedObjectIsReusedAtTheLowestFreeIndexWithFreshSlots) {
    std::vector<DVObjectBase*> objs;
    for (int i = 0; i < 5; ++i) objs.push_back(DVObjectBase_Alloc(2, ValueKind::Unset, true));
    // Gives objs[1] a string, so reuse shows whether old slot contents survive.
    ScriptValue_MakeString(&objs[1]->slots[0], "kept?");
    // Freeing 3 first and then 1 puts 1 at the head of the free list.
    DVObjectBase_Free(objs[3], true);
    DVObjectBase_Free(objs[1], true);
    EXPECT_EQ(ObjectTable_View().live, 3);
    EXPECT_EQ(DVObjectBase_RecycledCount(), 2);
    // A freed object leaves the table and records index -1.
    EXPECT_EQ(objs[1]->tableIndex, -1);

    DVObjectBase* reused = DVObjectBase_Alloc(4, ValueKind::Undefined, true);
    EXPECT_EQ(reused, objs[1]) << "the free list is used first, newest first";
    EXPECT_EQ(reused->tableIndex, 1) << "lowest empty index at or above the hint";
    EXPECT_EQ(reused->slotCount, 4u);
    // Reuse resets the slots to real values whatever default kind was asked for, so the old string
    // is gone.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(reused->slots[i].kind(), ValueKind::Real) << i;
    DVObjectBase* next = DVObjectBase_Alloc(1, ValueKind::Unset, false);
    // objs[3] comes next from the free list and takes index 3, the lowest still empty.
    EXPECT_EQ(next->tableIndex, 3);
}

TEST_F(ObjectTest, TableGrowsByHalfWhenFull) {
    // 128 objects fill the initial capacity exactly.
    for (int i = 0; i < 128; ++i) DVObjectBase_Alloc(0, ValueKind::Unset, false);
    EXPECT_EQ(ObjectTable_View().capacity, 128);
    DVObjectBase* extra = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // Growth adds half: 128 + 64 = 192, and the new object takes the first new index.
    EXPECT_EQ(ObjectTable_View().capacity, 192);
    EXPECT_EQ(extra->tableIndex, 128);
    EXPECT_EQ(ObjectTable_View().live, 129);
}

TEST_F(ObjectTest, PropertiesByIdAndByName) {
    DVObjectBase* o = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // Finding does not create the slot; GetOrAddSlot does, and it sets up an 8-slot map.
    EXPECT_EQ(o->FindSlot(4), nullptr);
    ScriptValue* cell = o->GetOrAddSlot(4);
    ASSERT_NE(o->propertyMap, nullptr);
    EXPECT_EQ(o->propertyMap->Capacity(), 8u);
    EXPECT_EQ(cell->kind(), ValueKind::Unset);
    EXPECT_EQ(o->GetSlotRef(4), cell);
    EXPECT_EQ(o->FindSlot(4), cell);

    EXPECT_EQ(o->FindProperty("hp"), nullptr) << "a name without a slot has no property";
    EXPECT_FALSE(o->HasProperty("hp"));
    // Registers the name as a slot id and adds an Unset cell for it.
    ScriptValue* hp = o->GetOrAddProperty("hp");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(o->FindProperty("hp"), hp);
    EXPECT_FALSE(o->HasProperty("hp")) << "an unset cell is not a property";
    hp->setReal(10);
    EXPECT_TRUE(o->HasProperty("hp"));
    // The name resolves to a slot id, and the cell sits under that id in the map.
    EXPECT_EQ(o->FindSlot(objtest::FindSlot("hp")), hp);

    // Objects with flat slots answer by slot index.
    DVObjectBase* flat = DVObjectBase_Alloc(4, ValueKind::Unset, true);
    // With flat slots, the slot id is also the array index.
    EXPECT_EQ(flat->FindProperty("hp"), &flat->slots[objtest::FindSlot("hp")]);
}

TEST_F(ObjectTest, LookupFollowsThePrototypeChain) {
    DVObjectBase* base = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    DVObjectBase* mid = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    DVObjectBase* leaf = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    leaf->prototype = mid;
    mid->prototype = base;
    // speed exists only on base; size exists on both mid and leaf, with different values.
    base->AddRealProperty("speed", 3, 0);
    mid->AddRealProperty("size", 2, 0);
    leaf->AddRealProperty("size", 1, 0);
    const int32_t speed = objtest::FindSlot("speed");
    const int32_t size = objtest::FindSlot("size");
    ASSERT_NE(leaf->LookupSlot(speed), nullptr);
    EXPECT_EQ(leaf->LookupSlot(speed)->real, 3.0);
    EXPECT_EQ(leaf->LookupSlot(size)->real, 1.0) << "the own value shadows the prototype's";
    // FindOrAddSlot registers "none", so the lookup uses a valid id that no object in the chain
    // holds.
    EXPECT_EQ(leaf->LookupSlot(objtest::FindOrAddSlot("none")), nullptr);
    base->prototype = leaf;  // a cycle must not hang the lookup
    EXPECT_EQ(leaf->LookupSlot(objtest::FindSlot("none")), nullptr);
    // Opens the loop again before teardown frees the objects.
    base->prototype = nullptr;
}

TEST_F(ObjectTest, TypedSettersStoreKindsAndAttributes) {
    DVObjectBase* o = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    DVObjectBase* other = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // The Writable and Enumerable flags are stored on the cell as given.
    o->AddIntProperty("i", 7, ValueFlag::Writable);
    o->AddBoolProperty("b", true, 0);
    o->AddInt64Property("l", int64_t{1} << 40, 0);
    o->AddStringProperty("s", "text", ValueFlag::Enumerable);
    o->AddNullProperty("n", 0);
    o->AddObjectProperty("o", other, 0);
    int x = 0;
    o->AddPointerProperty("p", &x, 0);

    // AddIntProperty stores a real, not an Int32.
    EXPECT_EQ(o->FindProperty("i")->kind(), ValueKind::Real);
    EXPECT_EQ(o->FindProperty("i")->real, 7.0);
    EXPECT_EQ(o->FindProperty("i")->flags, ValueFlag::Writable);
    EXPECT_EQ(o->FindProperty("b")->kind(), ValueKind::Bool);
    // A bool property reads back true through the ordinary conversions.
    EXPECT_TRUE(ScriptValue_ToBool(o->FindProperty("b")));
    EXPECT_EQ(ScriptValue_ToReal(o->FindProperty("b")), 1.0);
    EXPECT_EQ(o->FindProperty("l")->i64, int64_t{1} << 40);
    EXPECT_EQ(o->FindProperty("s")->kind(), ValueKind::String);
    EXPECT_STREQ(o->FindProperty("s")->str->text, "text");
    EXPECT_EQ(o->FindProperty("s")->flags, ValueFlag::Enumerable);
    EXPECT_EQ(o->FindProperty("n")->kind(), ValueKind::Null);
    EXPECT_EQ(o->FindProperty("o")->obj, other);
    EXPECT_EQ(o->FindProperty("p")->ptr, &x);

    // Overwriting a string releases it.
    ScriptValue keep = ScriptValue::Undefined();
    ScriptValue_Copy(&keep, o->FindProperty("s"));
    // One reference comes from the property and one from keep.
    ASSERT_EQ(keep.str->refCount, 2);
    o->AddRealProperty("s", 1.5, 0);
    // Replacing the string with a real dropped the property's reference.
    EXPECT_EQ(keep.str->refCount, 1);
    ScriptValue_Free(&keep);

    // A non-extensible object takes nothing new and changes nothing.
    o->flags &= static_cast<uint8_t>(~ObjectFlag::Extensible);
    o->AddRealProperty("i", 99, 0);
    o->AddRealProperty("fresh", 1, 0);
    EXPECT_EQ(o->FindProperty("i")->real, 7.0);
    EXPECT_FALSE(o->HasProperty("fresh"));
}

TEST_F(ObjectTest, CopyPropertiesSharesStringsAndCopiesValues) {
    DVObjectBase* src = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    DVObjectBase* dst = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    src->AddStringProperty("name", "hero", 0);
    src->AddRealProperty("hp", 12, 0);
    dst->AddRealProperty("old", 1, 0);
    // CopyProperties replaces dst's contents: old is gone, and only src's two properties remain.
    DVObjectBase::CopyProperties(dst, src);
    EXPECT_EQ(dst->propertyMap->Count(), 2u);
    EXPECT_FALSE(dst->HasProperty("old"));
    EXPECT_EQ(dst->FindProperty("hp")->real, 12.0);
    EXPECT_NE(dst->FindProperty("hp"), src->FindProperty("hp")) << "new cells";
    // Strings are shared by reference: one block with a count of 2.
    EXPECT_EQ(dst->FindProperty("name")->str, src->FindProperty("name")->str);
    EXPECT_EQ(src->FindProperty("name")->str->refCount, 2);
}

// The call count and the last self seen by Dispose; the test that uses them resets them first.
int g_disposeCalls = 0;
DVObjectBase* g_disposeSelf = nullptr;
// A native hook with the script-function signature that records only the call and its self.
void Dispose(ScriptValue&, DVObjectBase* self, DVObjectBase*, int, ScriptValue*) {
    ++g_disposeCalls;
    g_disposeSelf = self;
}

TEST_F(ObjectTest, FreeCallsDisposeOnceWithTheObjectAsSelf) {
    g_disposeCalls = 0;
    DVObjectBase* o = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    auto* fn = new CScriptRef();
    fn->native = Dispose;
    // Stored under the name dispose; DVObjectBase_Free finds it and calls it with o as self.
    o->AddObjectProperty("dispose", fn, 0);
    DVObjectBase_Free(o, true);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_EQ(g_disposeSelf, o);

    // Through the prototype chain too; objects with flat slots have none.
    DVObjectBase* proto = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // The same script reference now also serves as the prototype's dispose.
    proto->AddObjectProperty("dispose", fn, 0);
    DVObjectBase* child = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    child->prototype = proto;
    DVObjectBase* flat = DVObjectBase_Alloc(2, ValueKind::Unset, true);
    flat->prototype = proto;
    DVObjectBase_Free(flat, true);
    // Still 1: freeing the flat object did not reach the prototype's dispose.
    EXPECT_EQ(g_disposeCalls, 1);
    DVObjectBase_Free(child, true);
    EXPECT_EQ(g_disposeCalls, 2);
    EXPECT_EQ(g_disposeSelf, child);
}

TEST_F(ObjectTest, ScriptReferencesAreDeletedNotRecycled) {
    auto* ref = new CScriptRef();
    EXPECT_EQ(ref->objectKind, ObjectKind::ScriptRef);
    // Constructing the reference already enters it in the object table.
    EXPECT_GE(ref->tableIndex, 0);
    EXPECT_EQ(ref->boundThis.kind(), ValueKind::Unset);
    const int32_t live = ObjectTable_View().live;
    DVObjectBase_Free(ref, true);
    EXPECT_EQ(ObjectTable_View().live, live - 1);
    // Nothing joins the free list, unlike objects made by DVObjectBase_Alloc.
    EXPECT_EQ(DVObjectBase_RecycledCount(), 0);
}

TEST_F(ObjectTest, ClearContentsReturnsCellsAndKeepsOnlySmallMaps) {
    DVObjectBase* small = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    small->AddRealProperty("a", 1, 0);
    small->AddStringProperty("b", "s", 0);
    CPropertyMap* map = small->propertyMap;
    // Records the value-cell pool's size first, so the test counts only what it adds.
    const int32_t recycled = ValueCell_RecycledCount();
    // With no head and tail outputs, the two cells go straight to the pool.
    small->ClearContents(true, nullptr, nullptr);
    EXPECT_EQ(small->propertyMap, map) << "an unchanged 8-entry map stays";
    EXPECT_EQ(map->Count(), 0u);
    EXPECT_EQ(ValueCell_RecycledCount(), recycled + 2);

    DVObjectBase* big = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // Ten properties push the map past 8 slots.
    for (int i = 0; i < 10; ++i) big->AddRealProperty(("p" + std::to_string(i)).c_str(), i, 0);
    ASSERT_GT(big->propertyMap->Capacity(), 8u);
    ScriptValue* head = nullptr;
    ScriptValue* tail = nullptr;
    const int32_t before = ValueCell_RecycledCount();
    // Passing head and tail makes ClearContents hand the cells over as a linked list; the larger
    // map is freed rather than kept.
    big->ClearContents(true, &head, &tail);
    EXPECT_EQ(ValueCell_RecycledCount(), before) << "cells go to the caller's list, not the pool";
    EXPECT_EQ(big->propertyMap, nullptr);
    int n = 0;
    // The list is linked through each cell's ptr field and ends at null.
    for (ScriptValue* c = head; c != nullptr; c = static_cast<ScriptValue*>(c->ptr)) ++n;
    EXPECT_EQ(n, 10) << "the caller's list receives every cell";
    EXPECT_NE(tail, nullptr);
    // Splicing hands the whole list to the pool in one step.
    ValueCell_SpliceRecycled(head, tail);
    EXPECT_EQ(ValueCell_RecycledCount(), before + 10);

    // Recycled cells come back undefined before they take the default kind.
    ScriptValue* cell = ValueCell_Alloc();
    EXPECT_EQ(cell->kind(), ValueKind::Undefined);
    // The payload is zeroed as well as the kind.
    EXPECT_EQ(cell->i64, 0);
    // With null outputs, as in the small-map case, the cell goes back to the pool.
    ValueCell_Release(cell, nullptr, nullptr);
}

}  // namespace

}  // namespace script_object_test
