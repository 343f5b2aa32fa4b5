// The collision pass in both modes: each overlapping pair once per step,
// the sides alternating in indexed mode, the solid put-back, table mode's
// self pairs, and both modes giving the same events on randomized rooms.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "engine/instance/collision.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance_commands.h"
#include "tests/instance/instance_fixture.h"

namespace instance_collision_pass_test {

namespace {

using namespace inst_test;

class CollisionPassTest : public InstanceTest, public ::testing::WithParamInterface<bool> {
protected:
    // The mode is chosen before the objects are prepared, as the game's
    // start does.
    void Start(bool indexed) {
        // Prepare runs only after the option is written, so whatever it builds for the objects
        // already sees the mode this test asked for.
        g_CollisionIndexOption = indexed;
        Prepare();
    }
    // Room start.
    void Begin() {
        // Only indexed mode has a tree to build. Begin comes after the instances are made, so the
        // rebuild takes them all in; table-mode tests that never call it still work.
        if (g_CollisionIndexOption) Collision_RebuildTree(true);
    }
    // One step: positions become previous positions, the pass runs.
    void Step() {
        // Copying x and y into the previous position just before the pass means a solid put-back
        // returns each instance to where it stood at the start of this step, not to an older
        // position.
        for (CInstance* i = room_.activeFirst; i; i = i->next) {
            i->xprevious = i->x;
            i->yprevious = i->y;
        }
        HandleCollision();
    }
    // Collision events of the log as "self>other-object" (owner dropped).
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        // Only entries starting with "4." are kept, the form Ev builds. Clearing the log
        // afterwards makes each call return just the events since the previous call.
        for (const std::string& e : g_Log) {
            if (e.rfind("4.", 0) == 0) out.push_back(e);
        }
        g_Log.clear();
        return out;
    }
};

// Ev(1, 0, 7) gives "4.1:0:7": the other object 1, the handler owned by object 0, and the self
// instance with id 7.
std::string Ev(int32_t otherObject, int32_t owner, int32_t self) {
    return "4." + std::to_string(otherObject) + ":" + std::to_string(owner) + ":" + std::to_string(self);
}

// Only object 0 has a handler for object 1, so each step must give exactly one event, with a as
// self. The boxes (0..10 and 5..15) overlap for all four steps; at (50, 50) the boxes no longer
// overlap.
TEST_P(CollisionPassTest, OneSidedHandlerRunsOncePerStepWhileTheyOverlap) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0, -1, {{EventType::Collision, 1}})->spriteIndex = spr;
    AddObject(1)->spriteIndex = spr;
    Start(GetParam());
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 5, 5);
    Begin();
    for (int step = 0; step < 4; ++step) {
        Step();
        EXPECT_EQ(Events(), std::vector<std::string>{Ev(1, 0, a->id)}) << "step " << step;
    }
    b->SetPosition(50, 50);
    Step();
    EXPECT_TRUE(Events().empty()) << "apart: nothing";
}

// The action destroys whichever b instance is not the current other. So whichever partner comes
// first, the second is gone before its event could run, and only one event may appear.
TEST_P(CollisionPassTest, DestroyedInAnEarlierEventTakesNoFurtherPart) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0, -1, {{EventType::Collision, 1, kActionCode}})->spriteIndex = spr;
    AddObject(1)->spriteIndex = spr;
    Start(GetParam());
    Make(0, 0, 0);
    CInstance* b1 = Make(1, 2, 2);
    CInstance* b2 = Make(1, 4, 4);
    Begin();
    g_Action = [&](CInstance*, CInstance* other) { Instance_DestroyOne(other == b1 ? b2 : b1); };
    Step();
    EXPECT_EQ(Events().size(), 1u) << "the second partner was destroyed by the first event";
}

// The mover's box spans 12..22 against the wall's 20..30. During the event it stands at its
// previous x of 0. Afterwards it moves on by hspeed to 12, overlaps again, and is put back to 0.
TEST_P(CollisionPassTest, SolidPairStandsAtPreviousPositionsDuringEventsThenMovesOnOrBack) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0, -1, {{EventType::Collision, 1, kActionCode}})->spriteIndex = spr;
    CObject* wall = AddObject(1);
    wall->spriteIndex = spr;
    wall->flags |= ObjectFlag::Solid;
    Start(GetParam());
    CInstance* mover = Make(0, 0, 0);
    CInstance* w = Make(1, 20, 0);
    Begin();
    std::vector<float> seen;
    g_Action = [&](CInstance* self, CInstance*) { seen.push_back(self->x); };

    // Moving into the wall: put back, and back again after moving on.
    mover->hspeed = 12.0f;
    // Step() is not used here, so the previous position is set by hand before the move. In the
    // second half xprevious is still 0, because the put-back left the mover there.
    mover->xprevious = 0.0f;
    mover->SetPosition(12.0f, 0.0f);
    mover->yprevious = 0.0f;
    HandleCollision();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0.0f) << "the event sees the previous position";
    EXPECT_EQ(mover->x, 0.0f) << "still colliding after moving on: back again";
    EXPECT_EQ(w->x, 20.0f);

    // Moving away inside the event: the move that follows takes it clear.
    seen.clear();
    mover->SetPosition(12.0f, 0.0f);
    mover->hspeed = -5.0f;
    HandleCollision();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(mover->x, -5.0f) << "previous position plus hspeed, no longer colliding";
}

// Variant 0 clears the feature bits and adds an object with physics but no instances. Variant 1
// keeps the header Reset leaves. Both must still produce a pair list and one event per step.
TEST_P(CollisionPassTest, PhysicsObjectsOrOldHeadersStillGetTheirEvents) {
    // With a pair list built (physics, the header's request or a header
    // from before the feature word) every colliding pair still gets its
    // events once per step.
    for (int variant = 0; variant < 2; ++variant) {
        // Each variant repeats the fixture's setup itself (Reset, compiled functions, the room
        // pointer), so the second variant builds nothing on top of the first.
        Reset();
        UseCompiledFunctions(kFunctions);
        Room_CurrentInstances = &room_;
        const int32_t spr = AddSprite(10, 10, 0, 0);
        AddObject(0, -1, {{EventType::Collision, 1}})->spriteIndex = spr;
        AddObject(1)->spriteIndex = spr;
        if (variant == 0) {
            Header_StateForLoad().header.featureBits = 0;
            AddObject(2)->usesPhysics = true;
        }
        Start(GetParam());
        EXPECT_FALSE(Object_CollisionPairs().empty()) << "variant " << variant;
        CInstance* a = Make(0, 0, 0);
        Make(1, 3, 3);
        Begin();
        for (int step = 0; step < 3; ++step) {
            Step();
            EXPECT_EQ(Events(), std::vector<std::string>{Ev(1, 0, a->id)}) << "variant " << variant;
        }
    }
}

// Each TEST_P runs twice: "Table" with false and "Indexed" with true.
INSTANTIATE_TEST_SUITE_P(BothModes, CollisionPassTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Indexed" : "Table"; });

// This subclass has no parameter of its own. The TEST_F cases below call Start with a fixed mode
// instead of GetParam.
class CollisionPassModeTest : public CollisionPassTest {};

// Both objects handle each other, so every step runs two events. The instance whose event comes
// first must switch each step: a, b, a, b or the reverse.
TEST_F(CollisionPassModeTest, IndexedPairsAlternateSidesStepByStep) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0, -1, {{EventType::Collision, 1}})->spriteIndex = spr;
    AddObject(1, -1, {{EventType::Collision, 0}})->spriteIndex = spr;
    Header_StateForLoad().header.featureBits = 0;
    Start(true);
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 5, 5);
    Begin();
    std::vector<int32_t> firsts;
    for (int step = 0; step < 4; ++step) {
        Step();
        const std::vector<std::string> ev = Events();
        ASSERT_EQ(ev.size(), 2u) << "both events, once each";
        firsts.push_back(ev[0] == Ev(1, 0, a->id) ? a->id : b->id);
    }
    for (size_t k = 1; k < firsts.size(); ++k) EXPECT_NE(firsts[k], firsts[k - 1]) << "step " << k;
}

// Begin is skipped because table mode has no tree. Event order is not asserted, so both lists are
// sorted before they are compared: each instance's own event twice.
TEST_F(CollisionPassModeTest, TableModeRunsASelfPairedObjectTwicePerInstancePair) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0, -1, {{EventType::Collision, 0}})->spriteIndex = spr;
    Start(false);
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(0, 4, 4);
    Step();
    std::vector<std::string> ev = Events();
    std::sort(ev.begin(), ev.end());
    std::vector<std::string> want{Ev(0, 0, a->id), Ev(0, 0, a->id), Ev(0, 0, b->id), Ev(0, 0, b->id)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ev, want);
}

// The two objects differ only in their sprite: the animated one against the still one, both made
// with the same last argument. They stand 100 pixels apart, so neither meets the other. Whether
// each stays on the event list depends only on its sprite and whether it moved.
TEST_F(CollisionPassModeTest, OnlyAnimatedPreciseMasksKeepSearchingWhileStill) {
    const int32_t animated = AddSprite(10, 10, 0, 0, 2, true);
    const int32_t still = AddSprite(10, 10, 0, 0, 1, true);
    AddObject(0, -1, {{EventType::Collision, 1}})->spriteIndex = animated;
    AddObject(1, -1, {{EventType::Collision, 0}})->spriteIndex = still;
    Header_StateForLoad().header.featureBits = 0;
    Start(true);
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 100, 100);
    Begin();
    HandleCollision();
    EXPECT_TRUE(Collision_OnEventList(a));
    EXPECT_FALSE(Collision_OnEventList(b));
    b->SetPosition(200, 200);
    EXPECT_TRUE(Collision_OnEventList(b)) << "a move queues it again";
}

// Randomized rooms: both modes give the same collision events, step by
// step, while the instances move.
TEST_F(CollisionPassModeTest, IndexedAndTableModesAgreeOnRandomRooms) {
    // For each seed, table mode runs first and indexed mode second, from the same seed. The events
    // of each step are kept as multisets, because only their counts are compared, not their order.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::map<bool, std::vector<std::multiset<std::string>>> runs;
        for (bool indexed : {false, true}) {
            Reset();
            UseCompiledFunctions(kFunctions);
            Room_CurrentInstances = &room_;
            Header_StateForLoad().header.featureBits = 0;
            // The generator is seeded inside the mode loop, so both modes draw the same objects,
            // positions, speeds and moves.
            std::mt19937 rng(seed);
            const int32_t small = AddSprite(8, 8, 4, 4), large = AddSprite(24, 12, 0, 0);
            AddObject(0, -1, {{EventType::Collision, 1}, {EventType::Collision, 2}})->spriteIndex = small;
            AddObject(1, -1, {{EventType::Collision, 2}})->spriteIndex = large;
            AddObject(2)->spriteIndex = small;
            AddObject(3, 2)->spriteIndex = large;  // a child of 2: handlers widen to it
            // Boxes rounded to nearest in both modes (the index option alone
            // would truncate them), so that the modes meet the same pairs.
            g_CollisionRoundingOption = true;
            Start(indexed);
            std::uniform_real_distribution<float> pos(0.0f, 120.0f), vel(-6.0f, 6.0f);
            std::vector<CInstance*> all;
            for (int k = 0; k < 40; ++k) {
                CInstance* i = Make(static_cast<int32_t>(rng() % 4), pos(rng), pos(rng));
                i->hspeed = vel(rng);
                i->vspeed = vel(rng);
                all.push_back(i);
            }
            Begin();
            for (int step = 0; step < 8; ++step) {
                for (CInstance* i : all) {
                    i->xprevious = i->x;
                    i->yprevious = i->y;
                    // About three instances in four move in each step.
                    if ((rng() & 3) != 0) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
                }
                HandleCollision();
                std::vector<std::string> ev = Events();
                runs[indexed].emplace_back(ev.begin(), ev.end());
            }
        }
        ASSERT_EQ(runs[false].size(), runs[true].size());
        size_t total = 0;
        for (size_t s = 0; s < runs[false].size(); ++s) {
            EXPECT_EQ(runs[false][s], runs[true][s]) << "seed " << seed << " step " << s;
            total += runs[false][s].size();
        }
        // This guards against a seed whose room never collides, which would make the comparison
        // say nothing.
        EXPECT_GT(total, 0u) << "seed " << seed << " met no pair at all";
    }
}

}  // namespace

}  // namespace instance_collision_pass_test
