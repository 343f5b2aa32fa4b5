// The controller parent's set-up on the checker room: how many values of
// the seeded sequence it uses (one more when the faker repeats the previous
// puzzle's position, which stays), a release count of 0 ends the game with
// the set-up's error, and the labels stand where the figures ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_controller_parent_test {

using harness::GameHarness;
using puzzle_test::Controller;
using puzzle_test::Num;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;

namespace {

struct SetUpResult {
    double rand, used;  // the faker, the seeded values the first Step used
};

// The checker room at 0 points (one candidate) with a given previous faker.
SetUpResult RunSetUp(double prevrandom, double illusionsstart = -1) {
    GameHarness h({.seed = 8});
    EXPECT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.prevrandom = prevrandom});
    h.Goto(rm::CheckerShadow);
    TestFrame t;
    if (illusionsstart >= 0) t.F.on(Controller(h)).set(v::illusionsstart, illusionsstart);
    const double before = Num(h.Global(v::randompointer));
    h.Step(1);
    if (illusionsstart == 0) {
        EXPECT_FALSE(h.Running());
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: 0\n"));
        EXPECT_EQ(h.Errors().size(), 1u);
        if (!h.Errors().empty()) {
            EXPECT_THAT(h.Errors()[0], HasSubstr("WARNING: No viable faker positions were found."));
        }
        return {-1, 0};
    }
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    return {Num(t.F.on(Controller(h)).get(v::rand)), Num(h.Global(v::randompointer)) - before};
}

}  // namespace

// One release draw and one faker draw, then two speed draws per square in
// the controller's User Event 0; a faker on the previous puzzle's position
// is drawn once more and, being the only candidate, stays.
TEST(ControllerParent, SeededDrawsAndTheRepeatedFaker) {
    const SetUpResult first = RunSetUp(-1);
    EXPECT_EQ(first.used, 2 + 9 * 2);
    const SetUpResult again = RunSetUp(first.rand);
    EXPECT_EQ(again.rand, first.rand);
    EXPECT_EQ(again.used, first.used + 1);
}

TEST(ControllerParent, NoCandidateStopsTheGame) { RunSetUp(-1, 0); }

// The label of each copy: relative to the figure or at a room position, and
// also at the wrap copies.
TEST(ControllerParent, LabelsStandWhereTheFigureAsks) {
    const struct {
        const char* name;
        int x;
        double numberX, relative, wrapNumber;
        std::vector<double> at;  // label x of each copy, in drawing order
    } cases[] = {
        {"20 right of the square", 640, 20, 1, 1, {660}},
        {"at room x 200", 640, 200, 0, 1, {200}},
        {"and at the right copy near the left edge", 40, 20, 1, 1, {60, 60 + 1380}},
        {"not at the copies without wrap_number", 40, 20, 1, 0, {60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gamepack::RoomDesc room = puzzle_test::CheckerFixtureRoom();
        harness::PlaceInstance(room, obj::o_checkercontrol, 0, 0, 1);
        harness::PlaceInstance(room, obj::o_checkergridsquare, c.x, 360, 2);
        GameHarness h({.seed = 2, .room = harness::FixtureRoom{rm::CheckerShadow, room}});
        ASSERT_TRUE(h.Started());
        puzzle_test::EnterCheckerRoom(h, {});
        TestFrame t;
        const int32_t square = h.FixtureId(2);
        t.F.on(square).set(v::number_x, c.numberX);
        t.F.on(square).set(v::number_x_relative, c.relative);
        t.F.on(square).set(v::wrap_number, c.wrapNumber);
        h.Calls().Clear();
        h.Step(1);
        std::vector<double> at;
        for (const auto& call : h.Calls().Named("draw_text_transformed_color")) {
            if (call.args[2].text != "1") continue;  // the square's own label
            at.push_back(call.Num(0));
        }
        EXPECT_EQ(at, c.at);
    }
}

}  // namespace game_controller_parent_test
