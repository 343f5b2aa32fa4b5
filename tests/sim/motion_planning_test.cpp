// The straight and potential-field planners through their builtins: steps
// toward a goal past solid, non-solid and object obstacles, the turns of the
// potential field, and the path forms, which leave the mover where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/instance/motion_planning.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_motion_planning_test {

namespace {

using Points = std::vector<std::pair<float, float>>;

// Object 0 moves: a 4 x 4 box round its place. Objects 1 (solid) and 2 (not
// solid) are 10 x 10 walls from their place; object 3 a 400 x 400 block
// round its place.
constexpr int32_t kMover = 0, kSolid = 1, kWall = 2, kBlock = 3;

class PlannerTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        if (!Function_Find("mp_linear_step", &id)) MotionPlanning_RegisterBuiltins();
        MotionPlanning_Reset();
        PathResource_FreeAll();
        AddObject(kMover)->spriteIndex = AddSprite(4, 4, 2, 2);
        const int32_t wall = AddSprite(10, 10, 0, 0);
        AddObject(kSolid)->spriteIndex = wall;
        Object_Lookup(kSolid)->flags |= ObjectFlag::Solid;
        AddObject(kWall)->spriteIndex = wall;
        AddObject(kBlock)->spriteIndex = AddSprite(400, 400, 200, 200);
        Prepare();
        mover_ = Make(kMover, 0, 0);
        mover_->SetDirection(77);
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    void TearDown() override {
        MainConsole = saved_;
        MotionPlanning_Reset();
        PathResource_FreeAll();
        InstanceTest::TearDown();
    }
    // The builtin's result on the mover; NaN when it answers nothing.
    double Call(const char* name, std::vector<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, mover_, mover_, static_cast<int>(values.size()), values.data());
        return result.is(ValueKind::Real) ? result.real : std::nan("");
    }
    void Place(float x, float y, float direction) {
        mover_->SetPosition(x, y);
        mover_->SetDirection(direction);
    }
    static Points PathPoints(int32_t path) {
        Points out;
        const CPath* p = PathResource_Get(path);
        for (int32_t i = 0; p && i < p->GetCount(); ++i) out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
        return out;
    }
    static int32_t NewPath() {
        const int32_t p = PathResource_Add();
        PathResource_Get(p)->SetKind(1);  // the planners make it straight and open
        PathResource_Get(p)->AddPoint(-1, -1, 100);
        return p;
    }

    CInstance* mover_ = nullptr;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

struct StepCase {
    const char* what;
    int32_t obstacle;  // object of a wall at (25, -5), -1 for none
    float x, y;        // the mover's place before the step
    std::vector<double> args;
    double result;
    float nx, ny, direction;  // after the step
};

TEST_F(PlannerTest, StraightSteps) {
    const StepCase cases[] = {
        {"onto a goal within the step", -1, 0, 0, {0, -3, 5, 0}, 1, 0, -3, 90},
        {"a step toward a far goal", -1, 0, 0, {30, 40, 5, 0}, 0, 3, 4, 306.8699f},
        {"already there", -1, 7, 7, {7, 7, 5, 0}, 1, 7, 7, 77},
        {"a step of 0 stays and faces 0", -1, 0, 0, {100, 0, 0, 0}, 0, 0, 0, 0},
        {"a blocked goal within the step: arrived, unmoved", kSolid, 20, 0, {24, 0, 5, 0}, 1, 20, 0, 77},
        {"a blocked step", kSolid, 20, 0, {100, 0, 10, 0}, 0, 20, 0, 77},
        {"a non-solid wall blocks only when checking all", kWall, 20, 0, {100, 0, 10, 0}, 0, 30, 0, 0},
        {"checking all", kWall, 20, 0, {100, 0, 10, 1}, 0, 20, 0, 77},
    };
    for (const StepCase& c : cases) {
        CInstance* wall = c.obstacle >= 0 ? Make(c.obstacle, 25, -5) : nullptr;
        Place(c.x, c.y, 77);
        EXPECT_EQ(Call("mp_linear_step", c.args), c.result) << c.what;
        EXPECT_NEAR(mover_->x, c.nx, 1e-4) << c.what;
        EXPECT_NEAR(mover_->y, c.ny, 1e-4) << c.what;
        EXPECT_NEAR(mover_->direction, c.direction, 1e-3) << c.what;
        delete wall;
    }

    // The object form checks every instance of its target, solid or not.
    CInstance* wall = Make(kWall, 25, -5);
    Place(20, 0, 77);
    EXPECT_EQ(Call("mp_linear_step_object", {100, 0, 10, kWall}), 0);
    EXPECT_EQ(mover_->x, 20.0f);
    EXPECT_EQ(Call("mp_linear_step_object", {100, 0, 10, kSolid}), 0);
    EXPECT_EQ(mover_->x, 30.0f) << "no instance of that object in the way";
    EXPECT_EQ(Call("mp_linear_step_object", {100, 0, 10, static_cast<double>(wall->id)}), 0);
    EXPECT_EQ(mover_->x, 40.0f) << "the wall is behind it now";
}

TEST_F(PlannerTest, PotentialStepsTurnAwayFromWhatBlocksThem) {
    const StepCase cases[] = {
        {"a free field: straight on", -1, 0, 0, {200, 0, 10, 0}, 0, 10, 0, 0},
        {"onto a goal within the step", -1, 0, 0, {6, 8, 10, 0}, 1, 6, 8, 306.8699f},
        {"a blocked goal within the step", kSolid, 20, 0, {24, 0, 5, 0}, 1, 20, 0, 0},
        // Straight on, 10 below and 10 above are blocked three steps ahead;
        // 20 below is the first free one (below before above).
        {"round a wall", kSolid, 0, 0, {200, 0, 10, 0}, 0, 9.396926f, 3.420201f, -20},
        {"a non-solid wall is ignored", kWall, 0, 0, {200, 0, 10, 0}, 0, 10, 0, 0},
    };
    for (const StepCase& c : cases) {
        CInstance* wall = c.obstacle >= 0 ? Make(c.obstacle, 25, -5) : nullptr;
        Place(c.x, c.y, 0);
        EXPECT_EQ(Call("mp_potential_step", c.args), c.result) << c.what;
        EXPECT_NEAR(mover_->x, c.nx, 1e-4) << c.what;
        EXPECT_NEAR(mover_->y, c.ny, 1e-4) << c.what;
        EXPECT_NEAR(mover_->direction, c.direction, 1e-3) << c.what;
        delete wall;
    }

    // Facing away from the goal it turns no more than 30 degrees: of the
    // directions 150 either side of the goal's, the one below comes first.
    Place(0, 0, 180);
    EXPECT_EQ(Call("mp_potential_step", {200, 0, 10, 0}), 0);
    EXPECT_NEAR(mover_->x, -8.660254f, 1e-4);
    EXPECT_NEAR(mover_->y, 5.0f, 1e-4);
    EXPECT_EQ(mover_->direction, -150.0f);
}

TEST_F(PlannerTest, StepFormsRefuseGoalsAndStepSizesNoRoomHolds) {
    // Mended: the goal or step size went into the places the planners test,
    // whose collision boxes converted NaN to int (undefined), and the mover
    // was moved to NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Make(kSolid, 25, -5);
    Make(kWall, -40, -5);
    struct Case {
        std::vector<double> args;  // goal x, goal y, step size, flag or object
    } cases[] = {
        {{nan, 150, 4, kSolid}}, {{150, nan, 4, kSolid}}, {{inf, 0, 4, kSolid}},
        {{-inf, 0, 4, kSolid}},  {{0, inf, 4, kSolid}},   {{150, 150, nan, kSolid}},
        {{150, 150, -inf, kSolid}},
    };
    for (const char* builtin :
         {"mp_potential_step_object", "mp_potential_step", "mp_linear_step_object", "mp_linear_step"}) {
        for (const Case& c : cases) {
            Place(3, 4, 77);
            EXPECT_EQ(Call(builtin, c.args), 0) << builtin << " " << c.args[0] << " " << c.args[1] << " " << c.args[2];
            EXPECT_EQ(mover_->x, 3.0f) << builtin;
            EXPECT_EQ(mover_->y, 4.0f) << builtin;
            EXPECT_EQ(mover_->direction, 77.0f) << builtin;
        }
        // An infinite step size reaches any goal at once.
        Place(3, 4, 77);
        EXPECT_EQ(Call(builtin, {3, 300, inf, kSolid}), 1) << builtin;
        EXPECT_EQ(mover_->y, 300.0f) << builtin;
    }
    EXPECT_TRUE(console_.text.empty());
}

TEST_F(PlannerTest, WithNoWayOpenItTurnsOnTheSpotWhenAllowed) {
    Make(kBlock, 0, 0);
    Place(0, 0, 0);
    for (float expected : {30.0f, 60.0f, 90.0f}) {
        EXPECT_EQ(Call("mp_potential_step_object", {200, 0, 10, kBlock}), 0);
        EXPECT_EQ(mover_->direction, expected);
        EXPECT_EQ(mover_->x, 0.0f);
    }
    Call("mp_potential_settings", {45, 5, 2, 0});
    EXPECT_EQ(Call("mp_potential_step_object", {200, 0, 10, kBlock}), 0);
    EXPECT_EQ(mover_->direction, 90.0f) << "rotate on the spot is off";

    // Settings below 1 are held at 1.
    Call("mp_potential_settings", {0, -5, 0.5, 1});
    const PotentialSettings& s = MotionPlanning_PotentialSettings();
    EXPECT_EQ(s.maxRotation, 1.0f);
    EXPECT_EQ(s.rotationStep, 1.0f);
    EXPECT_EQ(s.ahead, 1.0f);
    EXPECT_TRUE(s.rotateOnSpot);
}

TEST_F(PlannerTest, StraightPathsRecordTheStepsAndPutTheMoverBack) {
    struct Case {
        const char* what;
        const char* builtin;
        int32_t obstacle;
        std::vector<double> args;  // after the path
        double result;
        Points points;
        float facing = 77;  // the potential field turns at most 30 degrees a step
    };
    const Case cases[] = {
        {"free", "mp_linear_path", -1, {25, 0, 10, 0}, 1, {{0, 0}, {10, 0}, {20, 0}, {25, 0}}},
        {"stops before a wall", "mp_linear_path", kSolid, {100, 0, 10, 0}, 0, {{0, 0}, {10, 0}, {20, 0}}},
        {"past a non-solid wall", "mp_linear_path", kWall, {30, 0, 15, 0}, 1, {{0, 0}, {15, 0}, {30, 0}}},
        {"the object form stops before it", "mp_linear_path_object", kWall, {60, 0, 15, kWall}, 0, {{0, 0}, {15, 0}}},
        {"free, potential field", "mp_potential_path", -1, {25, 0, 10, 1, 0}, 1, {{0, 0}, {10, 0}, {20, 0}, {25, 0}}, 0},
    };
    for (const Case& c : cases) {
        CInstance* wall = c.obstacle >= 0 ? Make(c.obstacle, 25, -5) : nullptr;
        const int32_t path = NewPath();
        Place(0, 0, c.facing);
        std::vector<double> args{static_cast<double>(path)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Call(c.builtin, args), c.result) << c.what;
        EXPECT_EQ(PathPoints(path), c.points) << c.what;
        EXPECT_EQ(PathResource_Get(path)->GetKind(), 0) << c.what;
        EXPECT_FALSE(PathResource_Get(path)->GetClosed()) << c.what;
        EXPECT_EQ(mover_->x, 0.0f) << c.what;
        EXPECT_EQ(mover_->y, 0.0f) << c.what;
        EXPECT_EQ(mover_->direction, c.facing) << c.what;
        delete wall;
    }
}

TEST_F(PlannerTest, PotentialPathsStopAtTheirLengthLimitOrWhenTheyStopGrowing) {
    // A wall 60 high across the way to (60, 0): the way round is longer than
    // the straight 60 pixels.
    AddObject(4)->spriteIndex = AddSprite(10, 60, 0, 0);
    Object_Lookup(4)->flags |= ObjectFlag::Solid;
    Prepare();
    Make(4, 25, -30);
    const int32_t path = NewPath();
    EXPECT_EQ(Call("mp_potential_path", {static_cast<double>(path), 60, 0, 10, 1, 0}), 0);
    const CPath* p = PathResource_Get(path);
    EXPECT_GT(p->GetLength(), 60.0f) << "ended by the first step past the limit";
    EXPECT_LE(p->GetLength(), 70.0f);
    EXPECT_EQ(PathPoints(path).front(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(mover_->x, 0.0f);
    EXPECT_EQ(mover_->direction, 77.0f);

    // Shut in: no step moves, so the length stays 0; the 101st such step
    // ends the walk. The start and one point a step.
    Make(kBlock, 0, 0);
    EXPECT_EQ(Call("mp_potential_path_object", {static_cast<double>(path), 200, 0, 10, 100, kBlock}), 0);
    EXPECT_EQ(PathResource_Get(path)->GetCount(), 102);
    EXPECT_EQ(mover_->direction, 77.0f) << "the turns on the spot are undone";
}

TEST_F(PlannerTest, LongPathsTakeTimeInProportionAndAreBounded) {
    // Goals 100,000 and 20,000 pixels away at two pixels a step: every step
    // used to recompute the whole path; the path's points are computed once,
    // when the planner is done. Past 100,000 straight or 20,000
    // potential-field steps a path form gives up.
    const int32_t path = NewPath();
    const double p = path;
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double result;
        int32_t points;
    } cases[] = {
        {"mp_linear_path", {p, 100000, 0, 2, 0}, 1, 50001},
        {"mp_potential_path", {p, 20000, 0, 2, 2, 0}, 1, 10001},
        {"mp_linear_path", {p, 1e6, 0, 1, 0}, 0, 100000},
        {"mp_potential_path", {p, -1e6, 0, 1, 2, 0}, 0, 20001},
    };
    for (const Case& c : cases) {
        Place(0, 0, c.args[1] < 0 ? 180 : 0);
        const uint64_t computed = Path_InternalPointsComputed();
        EXPECT_EQ(Call(c.builtin, c.args), c.result) << c.builtin << " " << c.args[1];
        EXPECT_LE(Path_InternalPointsComputed() - computed, static_cast<uint64_t>(c.points) + 1)
            << c.builtin << " " << c.args[1];
        const CPath* recorded = PathResource_Get(path);
        ASSERT_EQ(recorded->GetCount(), c.points) << c.builtin << " " << c.args[1];
        const PathPoint& last = recorded->GetPoint(c.points - 1);
        if (c.result == 1) {
            EXPECT_EQ(last.x, static_cast<float>(c.args[1]));
            EXPECT_EQ(last.y, static_cast<float>(c.args[2]));
            EXPECT_EQ(recorded->GetLength(), static_cast<float>(c.args[1]));
        }
        EXPECT_EQ(mover_->x, 0.0f);
        EXPECT_EQ(mover_->y, 0.0f);
    }
}

TEST_F(PlannerTest, PathFormsRefuseWhatTheyCannotWalk) {
    const int32_t path = NewPath();
    const double p = path;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* builtin;
        std::vector<double> args;
    } cases[] = {
        {"mp_linear_path", {p, 50, 0, 0, 0}},          // step 0
        {"mp_linear_path", {p, 50, 0, -2, 0}},         // negative step
        {"mp_potential_path", {p, 50, 0, 0, 2, 0}},    // step 0
        {"mp_potential_path", {p, 50, 0, 10, 0.5, 0}}, // factor below 1
        // Mended: these walked on without end.
        {"mp_linear_path", {p, nan, 0, 10, 0}},
        {"mp_linear_path", {p, inf, 0, 10, 0}},
        {"mp_potential_path", {p, 50, nan, 10, 2, 0}},
        {"mp_potential_path", {p, 50, 0, 10, inf, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.builtin, c.args), 0) << c.builtin << " " << c.args[1] << " " << c.args[3];
        EXPECT_EQ(PathPoints(path), (Points{{-1, -1}})) << c.builtin << ": the path untouched";
        EXPECT_EQ(mover_->x, 0.0f);
    }
    EXPECT_TRUE(console_.text.empty());

    // A missing path is reported; nothing is answered, nothing moves.
    for (const char* builtin : {"mp_linear_path", "mp_linear_path_object", "mp_potential_path",
                                "mp_potential_path_object"}) {
        EXPECT_TRUE(std::isnan(Call(builtin, {42, 50, 0, 10, 2, 0}))) << builtin;
        EXPECT_NE(console_.text.find("Trying to assign to a non-existing path."), std::string::npos) << builtin;
        console_.text.clear();
        Error_ResetState();
    }
    EXPECT_EQ(mover_->x, 0.0f);
}

}  // namespace

}  // namespace sim_motion_planning_test
