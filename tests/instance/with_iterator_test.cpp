// The with-block of compiled code: the instances a target names, the last
// first, with other the instance that started the block.
#include "engine/instance/instance_iterator.h"
#include "engine/instance/instance_lists.h"
#include "engine/script/compiled_code.h"
#include "tests/instance/instance_fixture.h"

namespace instance_with_iterator_test {

namespace {

using namespace inst_test;

// Fixture whose Run drives one with-block over a target and checks that End puts self and other
// back to the values passed in.
class WithTest : public InstanceTest {
protected:
    // Runs a with-block over the target; the selves of its passes (ids) and
    // what self and other are afterwards.
    std::vector<int32_t> Run(int32_t target, DVObjectBase* self, DVObjectBase* other, int32_t* count) {
        std::vector<int32_t> passes;
        WithIterator it;
        DVObjectBase* s = self;
        DVObjectBase* o = other;
        *count = WithIterator_Begin(&it, &s, &o, target);
        if (*count > 0) {
            do {
                const CInstance* i = Instance_FromObject(s);
                passes.push_back(i ? i->id : -1);
                EXPECT_EQ(o, target == kTargetOther ? self : self) << "other is the starting self";
            } while (WithIterator_Next(&it, &s));
        }
        WithIterator_End(&it, &s, &o);
        EXPECT_EQ(s, self);
        EXPECT_EQ(o, other);
        return passes;
    }
};

TEST_F(WithTest, VisitsTheLastCollectedFirstAndRestoresSelfAndOther) {
    AddObject(0);
    AddObject(1, 0);
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(1);
    CInstance* c = Make(0);
    CInstance* starter = Make(1);
    CInstance* otherInst = Make(0);
    int32_t n = 0;
    // Instances of object 0 and of its child object 1 come back newest first, from otherInst down
    // to a.
    EXPECT_EQ(Run(kTargetAll, starter, otherInst, &n),
              (std::vector<int32_t>{otherInst->id, starter->id, c->id, b->id, a->id}));
    EXPECT_EQ(n, 5);
    b->SetDeactivated(true);
    c->flags |= InstanceFlag::Deleted;
    EXPECT_EQ(Run(0, starter, otherInst, &n), (std::vector<int32_t>{otherInst->id, starter->id, a->id}))
        << "children included, inactive skipped";
}

TEST_F(WithTest, TargetsWithoutPassesAndSingleInstances) {
    AddObject(0);
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    struct Case {
        int32_t target;
        int32_t count;
        std::vector<int32_t> passes;
    };
    // The count tells targets that give -1 from those that give 0; a live instance id or the self
    // target gives one pass over that instance, and an id with no instance gives 0 passes.
    const Case cases[] = {
        {kTargetNoone, -1, {}}, {-5, -1, {}},          {-7, -1, {}},       {-8, 0, {}},
        {55, 0, {}},            {b->id, 1, {b->id}},   {kTargetSelf, 1, {a->id}},
        {-6, 1, {a->id}},       {999999, 0, {}},
    };
    for (const Case& c : cases) {
        int32_t n = 0;
        EXPECT_EQ(Run(c.target, a, b, &n), c.passes) << "target " << c.target;
        EXPECT_EQ(n, c.count) << "target " << c.target;
    }
    // other: one pass with self and other exchanged.
    WithIterator it;
    DVObjectBase* s = a;
    DVObjectBase* o = b;
    EXPECT_EQ(WithIterator_Begin(&it, &s, &o, kTargetOther), 1);
    EXPECT_EQ(s, b);
    EXPECT_EQ(o, a);
    EXPECT_FALSE(WithIterator_Next(&it, &s));
    WithIterator_End(&it, &s, &o);
    EXPECT_EQ(s, a);
}

TEST_F(WithTest, AnInstanceWaitingInAPendingArrayKeepsItsLaterPlace) {
    AddObject(0);
    AddObject(1);
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    CInstance* moved = Make(1);
    moved->ChangeObject(0);
    InstanceLists_ActivationChanged().AddUnique(a);  // also in the activation array
    int32_t n = 0;
    // a is visited once even though it is also listed in the activation array, and the order comes
    // out a, moved, b.
    EXPECT_EQ(Run(0, nullptr, nullptr, &n), (std::vector<int32_t>{a->id, moved->id, b->id}));
    EXPECT_EQ(n, 3);
}

}  // namespace

}  // namespace instance_with_iterator_test
