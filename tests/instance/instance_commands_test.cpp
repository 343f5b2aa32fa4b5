// Creating, destroying, changing and copying instances with their events,
// counting and finding them, and activation by object and by region.
#include "engine/instance/instance_commands.h"

#include "engine/instance/instance_builtins.h"
#include "engine/instance/instance_iterator.h"
#include "engine/script/builtin_registry.h"
#include "engine/instance/instance_lists.h"
#include "tests/instance/instance_fixture.h"

namespace instance_instance_commands_test {

namespace {

using namespace inst_test;

// Collects every message the error capture hook receives during a test. The tests treat an entry
// here as a fatal report and an empty vector as "not fatal"; SetUp clears it so each test sees
// only its own.
std::vector<std::string>& Fatal() {
    static std::vector<std::string> r;
    return r;
}

// Gives the text of the most recent recorded error, or an empty std::string when nothing was
// recorded or the record has no text, so callers can always run find() on it.
std::string LastReport() {
    return Error_State().lastText && Error_State().lastText->text ? Error_State().lastText->text : "";
}

class CommandsTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        Fatal().clear();
        // The hook goes in after the base SetUp has reset the error state. A null message is
        // stored as "" because building a std::string from a null pointer is undefined.
        Error_SetCaptureHook([](const char* m) { Fatal().push_back(m ? m : ""); });
    }
    void TearDown() override {
        // The hook is removed before the base teardown so that reports made while the engine is
        // torn down do not land in this test's vector.
        Error_SetCaptureHook(nullptr);
        InstanceTest::TearDown();
    }
    // Object 0 logs Create, Destroy, Clean Up and Pre-Create; object 1 logs
    // its Create and Pre-Create.
    void LifecycleObjects() {
        // Object 0 has no parent, and every handler uses the default log code, so each event it
        // runs appends one line to g_Log.
        AddObject(0, -1,
                  {{EventType::PreCreate, 0}, {EventType::Create, 0}, {EventType::Destroy, 0}, {EventType::CleanUp, 0}});
        AddObject(1, -1, {{EventType::PreCreate, 0}, {EventType::Create, 0}});
        // The hierarchy and event lists must be built after all objects are added, or the new
        // handlers would not be found when events run.
        Prepare();
    }
    // Builds the line RunHandler would log for an event of `type` with number 0 on instance `i`.
    // For example, Create on instance 100001 of object 0 gives "<Create>.0:0:100001".
    static std::string E(int32_t type, int32_t owner, const CInstance* i) {
        return std::to_string(type) + ".0:" + std::to_string(owner) + ":" + std::to_string(i->id);
    }
};

TEST_F(CommandsTest, CreateRunsPreCreateThenCreateAndUnknownObjectsAreReported) {
    LifecycleObjects();
    // Goes through the fixture's `add` hook, which files the instance in room_ and the id map and
    // gives it the next hook id.
    CInstance* i = Instance_Create(0, 3, 4);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(g_Log, (std::vector<std::string>{E(EventType::PreCreate, 0, i), E(EventType::Create, 0, i)}));
    EXPECT_TRUE(i->flags & InstanceFlag::Created);
    EXPECT_EQ(room_.activeFirst, i);
    EXPECT_EQ(Instance_FindById(i->id), i);

    // Object 42 is not in the table, so no instance is made and the failure goes only to the error
    // record, not the capture hook.
    EXPECT_EQ(Instance_Create(42, 0, 0), nullptr);
    EXPECT_EQ(LastReport().find("Creating instance for non-existing object: 42") != std::string::npos, true);
    EXPECT_TRUE(Fatal().empty()) << "not fatal";

    // The fixture's layer hook finds only layer 7, so id 12345 fails. This failure is logged only
    // and adds nothing to Fatal().
    EXPECT_EQ(Instance_CreateLayer(0, 12345, 0, 0), nullptr) << "unknown layer id: logged only";
    EXPECT_TRUE(Fatal().empty());
    EXPECT_NE(Instance_CreateLayer(0, 7, 0, 0), nullptr);
    EXPECT_NE(Instance_CreateLayerByName(0, "Instances", 0, 0), nullptr);
    // A missing layer name is handled differently from a missing id: it yields nullptr and sends
    // exactly one message through the capture hook.
    EXPECT_EQ(Instance_CreateLayerByName(0, "missing", 0, 0), nullptr);
    ASSERT_EQ(Fatal().size(), 1u);
    EXPECT_NE(Fatal()[0].find("instance_create_layer :: specified layer \"missing\" does not exist"),
              std::string::npos);
}

TEST_F(CommandsTest, DestroyRunsItsEventsOnceAndMarksTheInstance) {
    LifecycleObjects();
    CInstance* i = Make(0);
    g_Log.clear();
    // The second destroy of the same instance must do nothing. The log keeps one Destroy and one
    // CleanUp, and the death counter stays at 1.
    Instance_DestroyOne(i);
    Instance_DestroyOne(i);
    EXPECT_EQ(g_Log, (std::vector<std::string>{E(EventType::Destroy, 0, i), E(EventType::CleanUp, 0, i)}));
    EXPECT_TRUE(i->flags & InstanceFlag::Deleted);
    EXPECT_EQ(g_InstancesMarkedForDeath, 1);
    EXPECT_EQ(room_.activeFirst, i) << "the room removes it after the step";
}

TEST_F(CommandsTest, DestroyWithoutEventsRunsOnlyCleanUpAndLaterDestroysSkipIt) {
    LifecycleObjects();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    g_Log.clear();
    // Target 0 names object 0, so both a and b are destroyed. Passing false skips Destroy, and
    // CleanUp still runs for each. DestroyPerformed stays clear when Destroy did not run.
    Instance_DestroyMatching(a, nullptr, 0, false);
    EXPECT_EQ(g_Log, (std::vector<std::string>{E(EventType::CleanUp, 0, a), E(EventType::CleanUp, 0, b)}));
    EXPECT_FALSE(a->flags & InstanceFlag::DestroyPerformed);
    g_Log.clear();
    // Both instances are already Deleted, so asking again with events runs nothing and adds no new
    // deaths.
    Instance_DestroyMatching(a, nullptr, 0, true);
    EXPECT_TRUE(g_Log.empty()) << "already marked deleted";
    EXPECT_EQ(g_InstancesMarkedForDeath, 2);
}

TEST_F(CommandsTest, ChangeRunsTheOldObjectsEndAndTheNewObjectsStart) {
    LifecycleObjects();
    struct Case {
        bool destroyedBefore;
        bool events;
        int32_t into;
        std::vector<int32_t> types;  // event types logged, in order
    };
    const Case cases[] = {
        {false, true, 1, {EventType::Destroy, EventType::CleanUp, EventType::PreCreate, EventType::Create}},
        {true, true, 1, {EventType::PreCreate, EventType::Create}},
        {false, false, 1, {}},
        {false, true, 0, {}},  // into its own object: nothing
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh instance of object 0. Earlier instances stay in the room
        // but play no part in the case.
        CInstance* i = Make(0);
        // A Destroy already performed means the change skips the old object's Destroy and CleanUp
        // and runs only the new object's start events.
        if (c.destroyedBefore) i->flags |= InstanceFlag::DestroyPerformed;
        g_Log.clear();
        Instance_Change(i, c.into, c.events);
        std::vector<int32_t> types;
        // std::stoi reads the leading number of each log line up to the '.', which is the event
        // type.
        for (const std::string& e : g_Log) types.push_back(std::stoi(e));
        EXPECT_EQ(types, c.types) << "destroyed " << c.destroyedBefore << " events " << c.events;
        // objectIndex takes the new object in every case, including the case without events.
        EXPECT_EQ(i->objectIndex, c.into);
    }
    CInstance* i = Make(0);
    // Object 99 does not exist, so the change is reported and the instance keeps object 0.
    Instance_Change(i, 99, true);
    EXPECT_NE(LastReport().find("Asking to change into non-existing object: 99"), std::string::npos);
    EXPECT_EQ(i->objectIndex, 0);
}

TEST_F(CommandsTest, CopyKeepsStateButTakesANewIdAndRunsNoEventsUnlessAsked) {
    LifecycleObjects();
    CInstance* src = Make(0, 10, 20);
    src->SetHSpeed(3.0f);
    // The source is marked OnLayer so the copy can be checked to come without that flag.
    src->flags |= InstanceFlag::OnLayer;
    g_Log.clear();
    const int32_t id = Instance_Copy(src, false);
    CInstance* copy = Instance_FindById(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(id, src->id);
    EXPECT_EQ(copy->x, 10.0f);
    EXPECT_EQ(copy->hspeed, 3.0f);
    EXPECT_FALSE(copy->flags & InstanceFlag::OnLayer);
    EXPECT_TRUE(g_Log.empty());
    // With events asked for, the copy logs exactly two events and ends up marked Created.
    const int32_t id2 = Instance_Copy(src, true);
    EXPECT_EQ(g_Log.size(), 2u);
    EXPECT_TRUE(Instance_FindById(id2)->flags & InstanceFlag::Created);
}

TEST_F(CommandsTest, CountsAndTestsSkipInactiveAndSeeChangedInstances) {
    AddObject(0);
    AddObject(1);
    AddObject(2, 0);
    Prepare();
    CInstance* a = Make(0);
    Make(2);
    CInstance* c = Make(1);
    // Object 2 is a child of 0, so Count(0) covers a and the object-2 instance: 2. Adding c of
    // object 1 makes 3 for kTargetAll.
    EXPECT_EQ(Instance_Count(0), 2) << "children count";
    EXPECT_EQ(Instance_Count(kTargetAll), 3);
    // Changed this step: counted for the new object before the lists move.
    c->ChangeObject(0);
    EXPECT_EQ(Instance_Count(0), 3);
    a->SetDeactivated(true);
    EXPECT_EQ(Instance_Count(0), 2);
    // Counting, testing existence or numbering a deactivated instance by its id or as self all
    // give 0 or false.
    EXPECT_EQ(Instance_Count(a->id), 0);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, a->id));
    EXPECT_EQ(Instance_Number(a, nullptr, kTargetSelf), 0);
    EXPECT_EQ(Instance_Number(nullptr, c, kTargetOther), 1);
    // An object index with no object counts 0 and raises no error.
    EXPECT_EQ(Instance_Count(77), 0);

    // Deactivated and activated again within the step: still in the
    // object's list and in the activation array, counted once.
    CInstance* d = Make(1);
    const int32_t before = Instance_Count(1);
    // Passing true removes d from object 1's count, and passing false within the same step
    // restores it. d is counted once, not twice.
    Activation_Set(d, true);
    EXPECT_EQ(Instance_Count(1), before - 1);
    Activation_Set(d, false);
    EXPECT_EQ(Instance_Count(1), before);
}

// --- Activation.

TEST_F(CommandsTest, DeactivateAllSparesTheCallerWhenAsked) {
    AddObject(0);
    AddObject(1);
    Prepare();
    CInstance* self = Make(0);
    CInstance* other = Make(0);
    CInstance* third = Make(1);
    // The second argument true spares the caller. Self stays active while the other instance of
    // its object and the object-1 instance are deactivated.
    Instance_DeactivateAll(self, true);
    EXPECT_TRUE(self->IsActive());
    EXPECT_FALSE(other->IsActive());
    EXPECT_FALSE(third->IsActive());
    // Existence and numbering by object see only active instances, so object 1 now counts as
    // having none.
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, 1));
    EXPECT_EQ(Instance_Number(nullptr, nullptr, 1), 0);
    EXPECT_TRUE(g_ActivationChangedList.Contains(other));
    // Reactivates only object 1's instance. The object-0 instance stays deactivated until
    // ActivateAll.
    Instance_ActivateObject(nullptr, nullptr, 1);
    EXPECT_TRUE(third->IsActive());
    EXPECT_FALSE(other->IsActive());
    Instance_ActivateAll();
    EXPECT_TRUE(other->IsActive());
}

TEST_F(CommandsTest, RegionDeactivationCountsTouchingEdgesAsInside) {
    // A 10×10 sprite with origin 0,0 gives a collision box of 0..9 relative to the instance
    // position.
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0)->spriteIndex = spr;
    Prepare();
    CInstance* touching = Make(0, 100, 50);  // box 100..109: its left edge on x = 100
    CInstance* inside = Make(0, 20, 20);
    CInstance* outside = Make(0, 300, 300);
    // With true, instances inside the region 0..100 are deactivated. `touching`, whose box spans
    // 100..109, counts as inside because its left edge lies on the region's right edge.
    Instance_DeactivateRegion(nullptr, 0, 0, 100, 100, true, false);
    EXPECT_FALSE(touching->IsActive());
    EXPECT_FALSE(inside->IsActive());
    EXPECT_TRUE(outside->IsActive());
    Instance_ActivateAll();
    // With false, instances outside the region are deactivated. `touching` again counts as inside
    // and stays active.
    Instance_DeactivateRegion(nullptr, 0, 0, 100, 100, false, false);
    EXPECT_TRUE(touching->IsActive());
    EXPECT_TRUE(inside->IsActive());
    EXPECT_FALSE(outside->IsActive());
}

TEST_F(CommandsTest, RegionCallThatChangesNothingLeavesTheCacheComplete) {
    AddObject(0);
    Prepare();
    CInstance* a = Make(0, 500, 500);
    CInstance* b = Make(0, 600, 600);
    // Both instances lie far outside the region, so nothing changes. The later DeactivateAll must
    // still reach both of them.
    Instance_DeactivateRegion(nullptr, 0, 0, 10, 10, true, false);
    EXPECT_TRUE(a->IsActive() && b->IsActive());
    Instance_DeactivateAll(nullptr, false);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());

    // An instance made after the cache was built is not passed over.
    Instance_ActivateAll();
    Instance_DeactivateRegion(nullptr, 0, 0, 10, 10, true, false);
    // `made` is created after the region call, and DeactivateAll must still see it.
    CInstance* made = Instance_Create(0, 700, 700);
    Instance_DeactivateAll(nullptr, false);
    EXPECT_FALSE(made->IsActive());
}

TEST_F(CommandsTest, ActivateRegionUsesThePositionOfInstancesWithoutShape) {
    AddObject(0);
    Prepare();
    CInstance* near = Make(0, 5, 5);
    CInstance* far = Make(0, 500, 5);
    Instance_DeactivateAll(nullptr, false);
    // Neither instance has a sprite, so only its position decides. (5,5) lies inside 0..10, and
    // (500,5) does not.
    Instance_ActivateRegion(0, 0, 10, 10, true);
    EXPECT_TRUE(near->IsActive());
    EXPECT_FALSE(far->IsActive());
}

TEST_F(CommandsTest, SpecialRegionForcesAndKeepsByObjectIdOrAncestor) {
    AddObject(0);
    AddObject(1, 0);
    AddObject(2);
    Prepare();
    CInstance* child = Make(1, 5, 5);     // inside, kept through its ancestor 0
    CInstance* plain = Make(2, 6, 6);     // inside: deactivated
    CInstance* forced = Make(2, 900, 9);  // outside, forced by id
    // The keep list holds object index 0. The force list holds the id of `forced`, passed as a
    // double like script numbers.
    const double keep[] = {0};
    const double force[] = {static_cast<double>(forced->id)};
    // `child` is inside but kept because its parent is object 0, and `plain` is deactivated.
    // `forced` is outside and still deactivated because its id is forced.
    Instance_DeactivateRegionSpecial(nullptr, 0, 0, 50, 50, true, false, keep, 1, force, 1);
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(plain->IsActive());
    EXPECT_FALSE(forced->IsActive());
}

}  // namespace

namespace {

using namespace inst_test;

class CommandBuiltinsTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // The builtin table is emptied and only the query builtins are registered, so
        // Function_Find sees this fixture's set.
        Function_FreeAll();
        InstanceBuiltins_RegisterQueries();
    }
    void TearDown() override {
        Function_FreeAll();
        // objectModel is reset so that later tests get ids rather than references from the
        // creation builtins.
        Header_StateForLoad().objectModel = false;
        CommandsTest::TearDown();
    }
    // Looks up a builtin by name, fetches its function pointer and calls it with self, no other
    // and the given arguments. The result starts undefined, so a builtin that sets nothing returns
    // undefined.
    ScriptValue Call(const char* name, std::vector<ScriptValue> a, CInstance* self = nullptr) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        Function_GetEntry(id, &entry, &fn, &count);
        ScriptValue result;
        result.setUndefined();
        fn(result, self, nullptr, static_cast<int>(a.size()), a.data());
        return result;
    }
    // Wraps a number as a real script value for builtin arguments.
    static ScriptValue R(double d) { return ScriptValue::Real(d); }
};

TEST_F(CommandBuiltinsTest, InstanceFindSkipsInactiveAndRefusesNegativeIndices) {
    AddObject(0);
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    CInstance* c = Make(0);
    a->SetDeactivated(true);
    b->flags |= InstanceFlag::Deleted;
    // Index 0 of object 0 skips a (deactivated) and b (deleted), so it gives c.
    EXPECT_EQ(Call("instance_find", {R(0), R(0)}).real, c->id);
    // Only one instance qualifies, so index 1 gives -4, and a negative index gives -4 too.
    EXPECT_EQ(Call("instance_find", {R(0), R(1)}).real, -4.0);
    EXPECT_EQ(Call("instance_find", {R(0), R(-1)}).real, -4.0);
    EXPECT_EQ(Call("instance_id_get", {R(0)}).real, a->id) << "every entry of the room's list counts";
    // The room's list has three entries, 0..2, so index 3 is out of range and gives -4.
    EXPECT_EQ(Call("instance_id_get", {R(3)}).real, -4.0);
}

TEST_F(CommandBuiltinsTest, CreationAnswersIdsOrReferencesByTheObjectModelFlag) {
    AddObject(0);
    Prepare();
    // Arguments are x, y, object. With objectModel off, success answers the new id as a real.
    const ScriptValue id = Call("instance_create", {R(1), R(2), R(0)});
    ASSERT_TRUE(id.is(ValueKind::Real));
    EXPECT_NE(Instance_FindById(static_cast<int32_t>(id.real)), nullptr);
    // Object 9 does not exist, so plain creation answers -1, while an unknown layer answers -4.
    EXPECT_EQ(Call("instance_create", {R(1), R(2), R(9)}).real, -1.0);
    EXPECT_EQ(Call("instance_create_layer", {R(1), R(2), R(12345), R(0)}).real, -4.0);

    // With objectModel on, success answers an object reference to the instance and failure answers
    // Null.
    Header_StateForLoad().objectModel = true;
    const ScriptValue ref = Call("instance_create_depth", {R(1), R(2), R(-5), R(0)});
    ASSERT_TRUE(ref.is(ValueKind::Object));
    EXPECT_EQ(static_cast<CInstance*>(ref.obj)->depth, -5.0f);
    EXPECT_TRUE(Call("instance_create", {R(1), R(2), R(9)}).is(ValueKind::Null));
}

TEST_F(CommandBuiltinsTest, DirectDestroyAndSpriteCheck) {
    AddObject(0, -1, {{EventType::Destroy, 0}});
    Prepare();
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    // With no arguments, the destroy applies to self: a is marked Deleted and b is untouched.
    Instance_Destroy(a, b, 0, nullptr);
    EXPECT_TRUE(a->flags & InstanceFlag::Deleted);
    EXPECT_FALSE(b->flags & InstanceFlag::Deleted);
    ScriptValue args[2] = {R(-2), R(0)};
    g_Log.clear();
    // With the two arguments shown, b is destroyed and its Destroy handler writes nothing to the
    // log.
    Instance_Destroy(a, b, 2, args);
    EXPECT_TRUE(b->flags & InstanceFlag::Deleted);
    EXPECT_TRUE(g_Log.empty()) << "without events";

    // No sprite 77 was added, so the set is reported and spriteIndex ends as -1.
    Instance_SetSpriteChecked(a, 77);
    EXPECT_NE(LastReport().find("Setting instance to non-existing sprite: 77"), std::string::npos);
    EXPECT_EQ(a->spriteIndex, -1);
}

}  // namespace

}  // namespace instance_instance_commands_test
