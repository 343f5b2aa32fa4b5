// The orders in which a target's instances are visited.
#include <vector>

#include "engine/instance/instance_iterator.h"
#include "tests/instance/instance_fixture.h"

namespace instance_instance_iterator_test {

namespace {

using namespace inst_test;

class IteratorTest : public InstanceTest {
protected:
    // Walks the iterator until Get returns null and collects the ids in visiting order.
    std::vector<int32_t> Visit(int32_t target, CInstance* self = nullptr, CInstance* other = nullptr) {
        std::vector<int32_t> ids;
        InstanceIterator it;
        for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) ids.push_back(i->id);
        return ids;
    }
};

TEST_F(IteratorTest, TargetsNameTheirInstances) {
    // 0 parent of 1; 2 has no instances but its child 3 has two.
    AddObject(0);
    AddObject(1, 0);
    AddObject(2);
    AddObject(3, 2);
    Prepare();
    EXPECT_TRUE(Visit(kTargetAll).empty()) << "an empty room";
    // Ids follow creation order: 100001 to 100004, and `dead` is 100005.
    CInstance* a = Make(1);  // 100001
    CInstance* b = Make(0);  // 100002
    Make(3);                 // 100003
    Make(3);                 // 100004
    CInstance* dead = Make(1);
    dead->flags |= InstanceFlag::Deleted;  // visited: callers test the flags
    a->depth = 3;
    // Moving a at depth 3 puts it last in the room's list, which is why 100001 comes last for
    // kTargetAll and the object targets.
    a->MoveToActiveList();  // last in the room, re-added to its lists

    const struct {
        int32_t target;
        std::vector<int32_t> ids;
    } cases[] = {
        {kTargetAll, {100002, 100003, 100004, 100005, 100001}},
        {0, {100002, 100005, 100001}},
        {1, {100005, 100001}},
        {2, {100003, 100004}},
        {kTargetSelf, {100002}},
        {kTargetOther, {100001}},
        {100004, {100004}},
        {100099, {}},
        {kTargetNoone, {}},
        {77, {}},
    };
    // Self is b and other is a. An unknown id or object index, and kTargetNoone, all visit
    // nothing.
    for (const auto& c : cases) EXPECT_EQ(Visit(c.target, b, a), c.ids) << c.target;
}

TEST_F(IteratorTest, PendingArraysFollowTheLists) {
    AddObject(0);
    AddObject(1);
    Prepare();
    CInstance* a = Make(0);  // 100001
    CInstance* b = Make(0);  // 100002
    CInstance* c = Make(1);  // 100003
    // a is now object 1 but stays in object 0's lists until MoveToActiveList. Object 1 reaches it
    // through the changed array.
    a->ChangeObject(1);
    EXPECT_EQ(Visit(1), (std::vector<int32_t>{100003, 100001})) << "the new object finds it in the changed array";
    EXPECT_EQ(Visit(0), (std::vector<int32_t>{100001, 100002})) << "the old one still in its lists";
    // The last changed entry matches; the activation array is still scanned
    // from its first entry.
    InstanceLists_ActivationChanged().AddUnique(b);
    b->objectIndex = 1;
    // b is found through the activation array once its objectIndex matches, after the entries from
    // object 1's list and the changed array.
    EXPECT_EQ(Visit(1), (std::vector<int32_t>{100003, 100001, 100002}));
    b->objectIndex = 0;
    a->MoveToActiveList();
    InstanceLists_ObjectChanged().Clear();
    InstanceLists_ActivationChanged().Clear();
    // Once a has moved and the arrays are cleared, object 1's own list alone gives c and a.
    EXPECT_EQ(Visit(1), (std::vector<int32_t>{100003, 100001}));
    (void)c;
}

TEST_F(IteratorTest, DestroyedAndRemovedIdGivesNothing) {
    AddObject(0);
    Prepare();
    CInstance* a = Make(0);
    const int32_t id = a->id;
    // Deleting the instance takes it out of the id map, so visiting by its old id finds nothing.
    delete a;
    EXPECT_TRUE(Visit(id).empty());
}

}  // namespace

}  // namespace instance_instance_iterator_test
