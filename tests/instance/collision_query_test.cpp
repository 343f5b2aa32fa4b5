// Collision and position queries: the index and the list walks agree on
// randomized scenes, -1 and -2 are translated only by the meeting queries,
// list results come ordered, and a bad list handle is reported.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision/collision_query.h"
#include "engine/instance/instance_builtins.h"
#include "engine/instance/instance_iterator.h"
#include "engine/script/builtin_registry.h"
#include "tests/instance/instance_fixture.h"

namespace instance_collision_query_test {

namespace {

using namespace inst_test;

// The error hook's lambda captures nothing, so it reaches the report list through this
// function-local static.
std::vector<std::string>& Reports() {
    static std::vector<std::string> r;
    return r;
}

class QueryTest : public InstanceTest {
protected:
    // The builtin table is emptied first, then only the motion and query builtins are registered,
    // so Call finds them by name. Error messages go to Reports, with a null message stored as an
    // empty string.
    void SetUp() override {
        InstanceTest::SetUp();
        Function_FreeAll();
        InstanceBuiltins_RegisterMotion();
        InstanceBuiltins_RegisterQueries();
        Reports().clear();
        Error_SetCaptureHook([](const char* m) { Reports().push_back(m ? m : ""); });
    }
    // The hook is removed and the builtins are freed before the base teardown, the reverse of
    // SetUp.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        Function_FreeAll();
        InstanceTest::TearDown();
    }

    // Calls a registered builtin with real arguments.
    ScriptValue Call(const char* name, std::initializer_list<double> args, CInstance* self = nullptr,
                     CInstance* other = nullptr) {
        // Every argument becomes a real. The result starts as real 0, so a builtin that writes
        // nothing reads back as 0.
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue> a;
        for (double d : args) a.push_back(ScriptValue::Real(d));
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        Function_GetEntry(id, &entry, &fn, &count);
        ScriptValue result;
        result.setReal(0);
        fn(result, self, other, static_cast<int>(a.size()), a.data());
        return result;
    }

    // Collecting ids into a set drops the order, so the two modes are compared only on which
    // instances they found.
    static std::set<int32_t> Ids(const InstanceResults& r) {
        std::set<int32_t> s;
        for (CInstance* i : r) s.insert(i->id);
        return s;
    }
};

// The same scene and the same moves and queries, once in each mode (a
// game's mode never changes while it runs): the answers agree.
TEST_F(QueryTest, IndexedAndLinearPathsAgreeOnRandomScenes) {
    // Round holds one round's answers to the rectangle, line, place, meeting, free and empty
    // queries.
    struct Round {
        std::set<int32_t> rectangle, line, place;
        bool meeting, free, empty;
    };
    // Index 0 holds the run without the index and index 1 the run with it.
    std::vector<Round> runs[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
        Reset();
        UseCompiledFunctions(kFunctions);
        Room_CurrentInstances = &room_;
        Collision_SetIndexOption(indexed != 0);
        Collision_SetRoundingOption(true);  // the same box rounding in both modes
        const int32_t sprites[3] = {AddSprite(8, 8, 4, 4), AddSprite(20, 6, 0, 0), AddSprite(5, 30, 2, 15)};
        AddObject(0)->spriteIndex = sprites[0];
        AddObject(1)->spriteIndex = sprites[1];
        AddObject(2, 0)->spriteIndex = sprites[2];  // child of 0
        CObject* solid = AddObject(3);
        solid->spriteIndex = sprites[1];
        solid->flags |= ObjectFlag::Solid;
        Prepare();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-20.0f, 220.0f);
        std::vector<CInstance*> all;
        for (int k = 0; k < 120; ++k) {
            CInstance* i = Make(static_cast<int32_t>(rng() % 4), pos(rng), pos(rng));
            if (rng() % 3 == 0) i->SetImageXScale(-1.5f);
            all.push_back(i);
        }
        // The tree is built only in indexed mode, after all 120 instances exist. Later moves reach
        // it through SetPosition.
        if (indexed) Collision_RebuildTree(true);
        CInstance* probe = all[0];
        // The targets are all instances, each of the four objects, one instance by id, and 77,
        // which matches none of the four objects.
        const int32_t targets[] = {kTargetAll, 0, 1, 2, 3, all[5]->id, 77};
        for (int round = 0; round < 80; ++round) {
            // Move a few instances between rounds: the index follows lazily.
            for (int m = 0; m < 5; ++m) all[rng() % all.size()]->SetPosition(pos(rng), pos(rng));
            const float x1 = pos(rng), y1 = pos(rng), x2 = pos(rng), y2 = pos(rng);
            const int32_t target = targets[rng() % (sizeof targets / sizeof targets[0])];
            const bool notMe = (rng() & 1) != 0;
            // The place queries move the probe to the position being tested. The saved x and y let
            // the checks below require that the probe is put back.
            const float probeX = probe->x, probeY = probe->y;
            Round r;
            InstanceResults found;
            Collision_QueryRectangle(probe, target, false, notMe, &found, x1, y1, x2, y2);
            r.rectangle = Ids(found);
            found.clear();
            Collision_QueryLine(probe, target, false, notMe, &found, x1, y1, x2, y2);
            r.line = Ids(found);
            found.clear();
            probe->InstancePlace(target, &found, x1, y1);
            r.place = Ids(found);
            r.meeting = probe->PlaceMeeting(target, x1, y1);
            // A meeting must hold exactly when the place list is not empty, in each mode
            // separately.
            EXPECT_EQ(r.meeting, !r.place.empty());
            r.free = probe->PlaceFree(x2, y2);
            r.empty = probe->PlaceEmpty(target, x2, y2);
            EXPECT_EQ(probe->x, probeX) << "the probe is back where it was";
            EXPECT_EQ(probe->y, probeY);
            runs[indexed].push_back(r);
        }
    }
    // Only the first mode's hits are counted; the comparisons above already require the second to
    // match.
    size_t met = 0;
    for (size_t k = 0; k < runs[0].size(); ++k) {
        const Round& a = runs[0][k];
        const Round& b = runs[1][k];
        EXPECT_EQ(a.rectangle, b.rectangle) << "rectangle, round " << k;
        EXPECT_EQ(a.line, b.line) << "line, round " << k;
        EXPECT_EQ(a.place, b.place) << "place, round " << k;
        EXPECT_EQ(a.meeting, b.meeting) << "round " << k;
        EXPECT_EQ(a.free, b.free) << "place_free, round " << k;
        EXPECT_EQ(a.empty, b.empty) << "place_empty, round " << k;
        met += a.rectangle.size() + a.line.size() + a.place.size();
    }
    EXPECT_GT(met, 50u) << "the scene is dense enough to mean something";
    // The index option is global, so it is switched off before the next test.
    Collision_SetIndexOption(false);
}

// Mended: the index search converted corners beyond the int range or not
// numbers with undefined behaviour. The index and the list walk still agree.
TEST_F(QueryTest, CornersBeyondTheIntRangeOrNotNumbersAgreeInBothPaths) {
    // There are three 10x10 boxes at (0, 0), (100, 100) and (-50, 30). The corners below include
    // reversed, infinite, not-a-number and far out-of-range values.
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0)->spriteIndex = spr;
    Prepare();
    Collision_SetRoundingOption(true);  // the same box rounding in both modes
    Make(0, 0, 0);
    Make(0, 100, 100);
    Make(0, -50, 30);
    const float kHuge = 1e20f, kNaN = NAN, kInf = INFINITY;
    const struct {
        float x1, y1, x2, y2;
    } corners[] = {
        {-kHuge, -kHuge, kHuge, kHuge},
        {-kInf, -kInf, kInf, kInf},
        {kHuge, kHuge, -kHuge, -kHuge},
        {0, 0, kHuge, 5},
        {-kHuge, 2, 3, 4},
        {3e9f, -3e9f, -3e9f, 3e9f},
        {kNaN, 0, 50, 50},
        {0, 0, kNaN, 50},
        {kNaN, kNaN, kNaN, kNaN},
        {-kInf, kNaN, 5, 5},
        {kHuge, kHuge, kHuge, kHuge},
    };
    size_t met = 0;
    // For each set of corners, both modes run a rectangle and a line query with no self and every
    // object as the target. found[mode][0] holds the rectangle hits and found[mode][1] the line
    // hits.
    for (const auto& c : corners) {
        std::set<int32_t> found[2][2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            Collision_SetIndexOption(indexed != 0);
            InstanceResults r;
            Collision_QueryRectangle(nullptr, kTargetAll, false, false, &r, c.x1, c.y1, c.x2, c.y2);
            found[indexed][0] = Ids(r);
            r.clear();
            Collision_QueryLine(nullptr, kTargetAll, false, false, &r, c.x1, c.y1, c.x2, c.y2);
            found[indexed][1] = Ids(r);
        }
        // The trace prints the four corners with any failure below.
        SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
        EXPECT_EQ(found[0][0], found[1][0]) << "rectangle";
        EXPECT_EQ(found[0][1], found[1][1]) << "line";
        met += found[0][0].size() + found[0][1].size();
    }
    EXPECT_GE(met, 3u) << "the rectangle over the whole room meets all three";
    Collision_SetIndexOption(false);
}

// a stands at (0, 0) and b at (5, 5), and their boxes overlap. Through collision_point,
// collision_rectangle and instance_place, -1 and -2 find nothing and give -4. Only place_meeting
// resolves -2 to b. The kind of result is pinned too: position_meeting returns a Bool and
// position_empty a Real.
TEST_F(QueryTest, OnlyTheMeetingQueriesTranslateSelfAndOther) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0)->spriteIndex = spr;
    Prepare();
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(0, 5, 5);
    EXPECT_EQ(Call("collision_point", {6, 6, -1, 0, 0}, a, b).real, -4.0) << "-1 names no object";
    EXPECT_EQ(Call("collision_rectangle", {0, 0, 9, 9, -2, 0, 0}, a, b).real, -4.0);
    EXPECT_EQ(Call("instance_place", {0, 0, -2}, a, b).real, -4.0);
    EXPECT_EQ(Call("place_meeting", {0, 0, -1}, a, b).real, 0.0) << "self never meets itself";
    EXPECT_EQ(Call("place_meeting", {0, 0, -2}, a, b).real, 1.0) << "-2 is the other instance";
    EXPECT_EQ(Call("place_meeting", {0, 0, -4}, a, b).real, 0.0);
    const ScriptValue met = Call("position_meeting", {6, 6, -2}, a, b);
    EXPECT_TRUE(met.is(ValueKind::Bool));
    EXPECT_EQ(met.real, 1.0);
    const ScriptValue empty = Call("position_empty", {100, 100});
    EXPECT_TRUE(empty.is(ValueKind::Real));
    EXPECT_EQ(empty.real, 1.0);
    EXPECT_EQ(Call("place_empty", {0, 0}, a).real, 0.0) << "two arguments: every instance";
    EXPECT_EQ(Call("place_empty", {0, 0, 1}, a).real, 1.0) << "object 1 has no instances";
}

// There are three 4x4 boxes. The rectangle's edge at 40 still meets far's box at 40..44. From the
// centre (20, 20), near is about 1.4 away, mid about 14.1 and far about 28.3. Both modes must fill
// the list in that order.
TEST_F(QueryTest, ListFormsAppendIdsOrderedByDistanceAndReportABadHandle) {
    const int32_t spr = AddSprite(4, 4, 0, 0);
    AddObject(0)->spriteIndex = spr;
    Prepare();
    CInstance* far = Make(0, 40, 40);
    CInstance* near = Make(0, 21, 21);
    CInstance* mid = Make(0, 30, 30);
    auto* list = new CDS_List();
    const int32_t handle = DsList_AllocIndex(list);
    for (bool indexed : {false, true}) {
        Collision_SetIndexOption(indexed);
        list->Clear();
        // Sort point: the rectangle's centre (20, 20).
        const ScriptValue n = Call("collision_rectangle_list", {0, 0, 40, 40, 0, 0, 0, static_cast<double>(handle), 1});
        EXPECT_EQ(n.real, 3.0);
        ASSERT_EQ(list->Size(), 3);
        EXPECT_EQ(list->GetItem(0)->real, near->id);
        EXPECT_EQ(list->GetItem(1)->real, mid->id);
        EXPECT_EQ(list->GetItem(2)->real, far->id);
    }
    Collision_SetIndexOption(false);
    list->Clear();
    // The point (41, 41) lies only in far's box (40..44); near's box spans 21..25 and mid's
    // 30..34.
    EXPECT_EQ(Call("instance_position_list", {41, 41, 0, static_cast<double>(handle), 1}).real, 1.0);
    EXPECT_EQ(list->GetItem(0)->real, far->id);

    // Handle 9999 was never allocated. The builtin returns undefined and leaves the
    // missing-structure message as the last error.
    const ScriptValue bad = Call("collision_point_list", {0, 0, 0, 0, 0, 9999, 1});
    EXPECT_TRUE(bad.is(ValueKind::Undefined));
    ASSERT_NE(Error_State().lastText, nullptr);
    EXPECT_NE(std::string(Error_State().lastText->text).find("Data structure with index does not exist."),
              std::string::npos);
}

// Instance k stands at x = 40 - k on y = 0, so its distance from (0, 0) is its x. After two
// positions are made not-a-number, the other 38 must come out in rising x, with the two at the end
// in either order.
TEST_F(QueryTest, OrderedResultsPutAPositionThatIsNotANumberLast) {
    AddObject(0);
    Prepare();
    std::vector<CInstance*> found;
    for (int k = 0; k < 40; ++k) found.push_back(Make(0, static_cast<float>(40 - k), 0));
    found[7]->x = std::nanf("");
    found[20]->y = std::nanf("");
    auto* list = new CDS_List();
    DsList_AllocIndex(list);
    Query_AppendResults(found, list, true, 0, 0);
    ASSERT_EQ(list->Size(), 40);
    for (int k = 0; k + 1 < 38; ++k) {
        EXPECT_LT(Instance_FindById(static_cast<int32_t>(list->GetItem(k)->real))->x,
                  Instance_FindById(static_cast<int32_t>(list->GetItem(k + 1)->real))->x);
    }
    for (int k = 38; k < 40; ++k) {
        const CInstance* i = Instance_FindById(static_cast<int32_t>(list->GetItem(k)->real));
        EXPECT_TRUE(i == found[7] || i == found[20]) << "the two without a distance come last";
    }
}

// first (10, 0) and the second instance (-10, 0) tie at distance 10, and the nearest must be the
// one made first. An instance id or a missing object index gives no instance. Once deactivated,
// far no longer counts as the furthest.
TEST_F(QueryTest, NearestAndFurthestKeepListOrderOnTiesAndRefuseIds) {
    AddObject(0);
    Prepare();
    CInstance* first = Make(0, 10, 0);
    Make(0, -10, 0);
    CInstance* far = Make(0, 0, 50);
    EXPECT_EQ(Instance_Nearest(0, 0, 0), first);
    EXPECT_EQ(Instance_Furthest(kTargetAll, 0, 0), far);
    EXPECT_EQ(Instance_Nearest(first->id, 0, 0), nullptr);
    EXPECT_EQ(Instance_Nearest(5, 0, 0), nullptr);
    far->SetDeactivated(true);
    EXPECT_NE(Instance_Furthest(0, 0, 0), far);
}

// The query on every object sets Collision_AllIndexed. After that, moves of any object's instances
// update the index, so the object-1 query finds b at its new place and the all-objects query no
// longer finds a at (300, 300).
TEST_F(QueryTest, QueryOnAllInstancesTracksEveryObjectAfterwards) {
    const int32_t spr = AddSprite(10, 10, 0, 0);
    AddObject(0)->spriteIndex = spr;
    AddObject(1)->spriteIndex = spr;
    Prepare();
    Collision_SetIndexOption(true);
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 100, 100);
    EXPECT_EQ(Collision_QueryRectangle(nullptr, kTargetAll, false, false, nullptr, 0, 0, 5, 5), a);
    EXPECT_TRUE(Collision_AllIndexed);
    b->SetPosition(2, 2);
    a->SetPosition(300, 300);
    EXPECT_EQ(Collision_QueryRectangle(nullptr, 1, false, false, nullptr, 0, 0, 5, 5), b) << "moves update the index";
    EXPECT_EQ(Collision_QueryRectangle(nullptr, kTargetAll, false, false, nullptr, 0, 0, 5, 5), b);
    // position_meeting through the index tests the whole-pixel point.
    EXPECT_TRUE(Instance_PositionMeeting(1, 2.9f, 2.9f, 2, 2));
    // b's box starts at (2, 2): 2.9 becomes pixel 2 and falls inside, while 1.9 becomes pixel 1
    // and falls outside.
    EXPECT_FALSE(Instance_PositionMeeting(1, 1.9f, 1.9f, 1, 1));
    EXPECT_FALSE(Instance_PositionMeeting(55, 2, 2, 2, 2)) << "no such object";
    Collision_SetIndexOption(false);
}

// PrepareQuery returns 1 for using the index, 2 for walking the list, and -1 for nothing to find.
// Asking through the index also sets the object's Queried flag. Filling the tree with 200 entries
// that have no instance lifts the root level above 1; then object 0's single instance is fewer
// than that level, and the list walk is chosen.
TEST_F(QueryTest, PrepareQueryDecidesBetweenIndexListAndNothing) {
    AddObject(0);
    AddObject(1);
    Prepare();
    Collision_SetIndexOption(true);
    Make(0);
    CObject* found = nullptr;
    EXPECT_EQ(Collision_PrepareQuery(100001, &found), 2) << "instance ids walk the list";
    EXPECT_EQ(Collision_PrepareQuery(1, &found), -1) << "an object without instances";
    EXPECT_EQ(Collision_PrepareQuery(9, &found), -1) << "a missing object";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(Collision_PrepareQuery(0, &found), 1);
    EXPECT_EQ(found, Object_Lookup(0));
    EXPECT_TRUE(Object_Lookup(0)->flags & ObjectFlag::Queried);
    // Fewer instances than the root's level: the list is quicker.
    for (int k = 0; k < 200; ++k) Collision_Tree()->Insert({k, k, k, k}, nullptr);
    ASSERT_GT(Collision_Tree()->RootLevel(), 1);
    EXPECT_EQ(Collision_PrepareQuery(0, &found), 2);
    Collision_SetIndexOption(false);
    EXPECT_EQ(Collision_PrepareQuery(0, &found), 2) << "table mode never uses the index";
}

}  // namespace

}  // namespace instance_collision_query_test
