// Instances: defaults from the object, change of object, filing by depth,
// copies, ids and what deletion leaves behind.
#include <string>
#include <vector>

#include "engine/instance/instance_iterator.h"
#include "tests/instance/instance_fixture.h"

namespace instance_instance_lifecycle_test {

namespace {

using namespace inst_test;

class LifecycleTest : public InstanceTest {};

// Lists the ids of the active instances in room list order by following the next links.
std::vector<int32_t> ActiveIds(const CRoomInstances& room) {
    std::vector<int32_t> ids;
    for (CInstance* i = room.activeFirst; i; i = i->next) ids.push_back(i->id);
    return ids;
}

TEST_F(LifecycleTest, NewInstanceTakesTheObjectsDefaults) {
    // Four sprites are added so that sprite index 3 exists.
    for (int32_t i = 0; i < 4; ++i) AddSprite(8, 8, 0, 0, 2);
    CObject* o = AddObject(0);
    o->spriteIndex = 3;
    o->maskIndex = -1;
    o->depth = 10;
    o->flags = ObjectFlag::Visible | ObjectFlag::Solid | ObjectFlag::CollisionsEnabled;
    InstanceCreationStamp = 41;
    CInstance* i = Make(0, 5, 6);
    EXPECT_EQ(i->spriteIndex, 3);
    EXPECT_EQ(i->maskIndex, -1);
    EXPECT_EQ(i->depth, 10.0f);
    const uint32_t expected = InstanceFlag::Visible | InstanceFlag::Solid | InstanceFlag::BBoxDirty;
    // SimpleDraw is masked out, so only the flags taken from the object and BBoxDirty are
    // compared.
    EXPECT_EQ(i->flags & ~InstanceFlag::SimpleDraw, expected);
    EXPECT_EQ(i->imageSpeed, 1.0f);
    EXPECT_EQ(i->gravityDirection, 270.0f);
    for (int32_t a : i->alarms) EXPECT_EQ(a, -1);
    EXPECT_EQ(i->creationStamp, 41);
    EXPECT_EQ(i->xstart, 5.0f);
    EXPECT_EQ(i->yprevious, 6.0f);
    EXPECT_EQ(o->firstInstance, i);
    EXPECT_EQ(o->withChildren.count, 1);

    // An object index of -1 gives an instance bound to no object and on no object list.
    CInstance* unbound = Make(-1);
    EXPECT_EQ(unbound->objectIndex, 0) << "-1 is stored as 0";
    EXPECT_EQ(unbound->object, nullptr);
    EXPECT_EQ(unbound->withChildrenNodes, nullptr);
}

TEST_F(LifecycleTest, InstancesJoinTheListsOfEveryAncestor) {
    AddObject(0);
    AddObject(1, 0);
    AddObject(2, 1);
    Prepare();
    CInstance* c = Make(2);
    CInstance* p = Make(1);
    for (int32_t o = 0; o < 3; ++o) {
        // With the chain 0 ← 1 ← 2, object 2 lists only c, while objects 1 and 0 list both c and
        // p.
        EXPECT_EQ(Object_Lookup(o)->withChildren.count, o == 2 ? 1 : (o == 1 ? 2 : 2)) << o;
    }
    // instanceCount counts only the object's own instances, not those of its children.
    EXPECT_EQ(Object_Lookup(2)->instanceCount, 1);
    delete c;
    EXPECT_EQ(Object_Lookup(0)->withChildren.count, 1);
    EXPECT_EQ(Object_Lookup(0)->withChildren.first->instance, p);
    EXPECT_EQ(Object_Lookup(2)->withChildren.count, 0);
}

TEST_F(LifecycleTest, ChangeObjectWaitsForTheActiveListUpdate) {
    for (bool format2 : {false, true}) {
        // Each pass starts from a clean table, because objects 0 and 1 are added again at the same
        // indices.
        Reset();
        Header_StateForLoad().format2 = format2;
        CObject* a = AddObject(0);
        CObject* b = AddObject(1);
        a->depth = 5;
        b->depth = 50;
        Prepare();
        CInstance* i = Make(0);
        i->ChangeObject(1);
        EXPECT_EQ(i->object, b);
        EXPECT_EQ(i->oldObject, a);
        // Without format2 the instance takes the new object's depth of 50 and joins the
        // depth-changed list. With format2 it keeps 5 and does not join.
        EXPECT_EQ(i->depth, format2 ? 5.0f : 50.0f) << "format 2 keeps the depth";
        EXPECT_TRUE(g_ObjectChangedList.Contains(i));
        EXPECT_EQ(g_DepthChangedList.Contains(i), !format2);
        EXPECT_EQ(a->firstInstance, i) << "still in the old lists";
        EXPECT_EQ(b->firstInstance, nullptr);
        // Moving completes the change: the instance moves from object a's lists to object b's,
        // oldObject clears and sortDepth catches up with depth.
        i->MoveToActiveList();
        EXPECT_EQ(a->firstInstance, nullptr);
        EXPECT_EQ(b->firstInstance, i);
        EXPECT_EQ(i->oldObject, nullptr);
        EXPECT_EQ(i->sortDepth, i->depth);
    }
}

TEST_F(LifecycleTest, MoveToActiveListFilesAfterEqualDepths) {
    AddObject(0);
    Prepare();
    const float depths[] = {0, 5, 5, 10};
    for (float d : depths) {
        // Built directly rather than with Make, taking ids 100001..100004 from nextId_ with depths
        // 0, 5, 5, 10.
        CInstance* i = new CInstance(nextId_++, 0, true, 0, 0);
        i->depth = d;
        room_.InsertByDepth(i);
    }
    CInstance* moved = room_.activeFirst;  // depth 0, refiled at 5
    moved->depth = 5;
    // Refiled at depth 5, 100001 goes after both existing depth-5 instances: 100002, 100003,
    // 100001, 100004.
    moved->MoveToActiveList();
    EXPECT_EQ(ActiveIds(room_), (std::vector<int32_t>{100002, 100003, 100001, 100004}));
    // Deactivated instances keep their place.
    CInstance* last = room_.activeLast;
    // The flags SetDeactivated returns do not include Deactivated here.
    EXPECT_EQ(last->SetDeactivated(true) & InstanceFlag::Deactivated, 0u);
    last->depth = -100;
    last->MoveToActiveList();
    EXPECT_EQ(room_.activeLast, last);
}

// Instances made one after another lie one after another on 64-byte
// boundaries, so that the frame's walks over them read memory in order; a
// gone instance's place is taken by the next one made.
TEST_F(LifecycleTest, InstancesMadeTogetherLieTogether) {
    CObject* o = AddObject(0);
    (void)o;
    std::vector<CInstance*> made;
    for (int i = 0; i < 4; ++i) made.push_back(Make(0, 0, 0));
    // Each instance starts on a 64-byte boundary.
    for (CInstance* i : made) EXPECT_EQ(reinterpret_cast<uintptr_t>(i) % 64, 0u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(RUNNER_TEST_UNDER_ASAN)
    // The exact adjacency and reuse checks are skipped under AddressSanitizer, whose allocator
    // changes where memory is placed.
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made[i]), reinterpret_cast<uintptr_t>(made[i - 1]) + sizeof(CInstance));
    CInstance* gone = made[1];
    delete gone;  // leaves the room's lists as it goes
    // The next instance takes the freed slot of `gone`.
    EXPECT_EQ(Make(0, 0, 0), gone);
#endif
}

TEST_F(LifecycleTest, DeletedInstanceLeavesEveryListItWasIn) {
    AddObject(0);
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    CInstance* c = Make(0);
    // b is put in the depth-changed list so the check can show that deletion removes it from there
    // too.
    g_DepthChangedList.AddUnique(b);
    // Deleted directly, with the activation array empty: the room list, the
    // id map and the object lists forget it all the same.
    delete b;
    EXPECT_EQ(ActiveIds(room_), (std::vector<int32_t>{a->id, c->id}));
    EXPECT_EQ(room_.activeCount, 2);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_FALSE(g_DepthChangedList.Contains(b));
    EXPECT_EQ(Object_Lookup(0)->instanceCount, 2);
    EXPECT_EQ(Object_Lookup(0)->withChildren.count, 2);
    room_.UnlinkActive(c);
    // c is moved to the deactivated list first, so that its deletion shows the deactivated list
    // and its count are emptied as well.
    room_.AppendDeactivated(c);
    delete c;
    EXPECT_EQ(room_.deactivatedFirst, nullptr);
    EXPECT_EQ(room_.deactivatedCount, 0);
}

TEST_F(LifecycleTest, ObjectTableSlotIsTakenAgain) {
    AddObject(0);
    CInstance* a = Make(0);
    const int32_t slot = a->tableIndex;
    ASSERT_GE(slot, 0);
    delete a;
    CInstance* b = Make(0);
    // The freed table slot is handed to the next instance made.
    EXPECT_EQ(b->tableIndex, slot);
}

TEST_F(LifecycleTest, CopyFromTakesTheIdAndSetIdRefilesIt) {
    AddObject(0);
    AddObject(1);
    Prepare();
    CInstance* src = Make(1, 3, 4);
    src->alarms[4] = 9;
    src->SetPathPosition(0.25f);
    src->layerId = 7;
    src->flags &= ~InstanceFlag::BBoxDirty;
    src->bboxRight = 33;
    CInstance* copy = new CInstance(555555, 0, true, 0, 0);
    // With true, the copy takes src's id and object as well as its state. It moves from object 0's
    // lists to object 1's, giving counts of 0 and 2.
    copy->CopyFrom(src, true);
    EXPECT_EQ(copy->id, src->id);
    EXPECT_EQ(copy->object, Object_Lookup(1));
    EXPECT_EQ(Object_Lookup(1)->instanceCount, 2);
    EXPECT_EQ(Object_Lookup(0)->instanceCount, 0);
    EXPECT_EQ(copy->alarms[4], 9);
    EXPECT_EQ(copy->bboxRight, 33);
    EXPECT_EQ(copy->layerId, 7);
    ASSERT_NE(copy->pathTimeline, nullptr);
    EXPECT_EQ(copy->pathTimeline->pathPosition, 0.25f);
    // The path timeline is duplicated, not shared.
    EXPECT_NE(copy->pathTimeline, src->pathTimeline);

    // With true, the id map is updated. The map's old entry named src, so src stays findable under
    // its id.
    copy->SetId(300000, true);
    EXPECT_EQ(Instance_FindById(300000), copy);
    EXPECT_EQ(Instance_FindById(src->id), src) << "the map entry named the source, not the copy";
    // With false, the id map is left alone: 300001 is not findable, and 300000 still maps to copy.
    copy->SetId(300001, false);
    EXPECT_EQ(Instance_FindById(300001), nullptr);
    EXPECT_EQ(Instance_FindById(300000), copy);
    // The id is set back to the one the map holds, so the destructor removes that entry when copy
    // is deleted.
    copy->SetId(300000, false);
    delete copy;
    EXPECT_EQ(Instance_FindById(300000), nullptr) << "deletion leaves the id map";
}

TEST_F(LifecycleTest, FreeAllDeletesWhatTheIdMapHolds) {
    AddObject(0);
    for (int32_t n = 0; n < 600; ++n) Make(0);
    EXPECT_EQ(Instance_IdMapCount(), 600);
    // With 600 instances made from 100001, id 100300 is the 300th and is still found.
    EXPECT_EQ(Instance_FindById(100300)->id, 100300);
    // Freeing everything the id map holds also empties the room list and the object's instance
    // count.
    Instance_FreeAll();
    EXPECT_EQ(Instance_IdMapCount(), 0);
    EXPECT_EQ(room_.activeFirst, nullptr);
    EXPECT_EQ(Object_Lookup(0)->instanceCount, 0);
}

}  // namespace

}  // namespace instance_instance_lifecycle_test
