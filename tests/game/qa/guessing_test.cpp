// The tester's guessing step: brute force tries the figures' numbers in
// order (every lower number is a wrong pick), a direct pick takes the faker
// at once, and a guess that matches no figure is a fatal report.
#include <gmock/gmock.h>

#include <string>

#include "tests/game/qa/qa_support.h"

namespace game_guessing_test {

using harness::GameHarness;
using qa_test::First;
using qa_test::Get;
using qa_test::Num;
using qa_test::StartTester;
using qa_test::StepUntil;
using qa_test::T;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Brute force and direct picks in the first room of a test run: the figures'
// judgements show every pick made; the win counts a round (misses do not);
// the faker is the controller's `rand`.
TEST(TesterGuessing, PicksByNumberOrTheFakerAtOnceUntilThePuzzleIsWon) {
    struct Case {
        const char* name;
        bool bruteforce;
    } const cases[] = {{"brute force", true}, {"direct", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        const int32_t tester = StartTester(h, {{v::bruteforce, c.bruteforce ? 1.0 : 0.0}});
        qa_test::Set(tester, v::currentround, 2);
        qa_test::Set(tester, v::timeaftercorrectguess, 50);  // keeps the won room a while
        h.Step(1);
        ASSERT_TRUE(StepUntil(h, 300, [&] { return Num(h.Global(v::won)) > 0.5; }));
        const int32_t ctl = First(h, obj::o_controllerparent);
        const double rand = Num(Get(ctl, v::rand));
        const auto figures = qa_test::All(h, static_cast<int32_t>(Num(Get(ctl, v::illusioninstance))));
        ASSERT_FALSE(figures.empty());
        double fakerNid = -1;
        for (int32_t f : figures)
            if (Num(Get(f, v::iid)) == rand) fakerNid = Num(Get(f, v::nid));
        ASSERT_GE(fakerNid, 0);
        int wrong = 0;
        for (int32_t f : figures) {
            const double nid = Num(Get(f, v::nid));
            const double state = Num(Get(f, v::accusedstate));
            if (Num(Get(f, v::iid)) == rand) {
                EXPECT_EQ(state, -1);
            } else if (c.bruteforce && nid >= 0 && nid < fakerNid) {
                EXPECT_EQ(state, 1) << "number " << nid << " was tried before the faker";
                ++wrong;
            } else {
                EXPECT_EQ(state, 0) << "number " << nid << " was never tried";
            }
        }
        if (c.bruteforce) {
            EXPECT_EQ(wrong, fakerNid);
            EXPECT_EQ(T(h, v::guess), fakerNid);
        } else {
            EXPECT_THAT(h.Log(), HasSubstr("Rand: " + std::to_string(static_cast<int>(rand)) + "\n"));
        }
        EXPECT_EQ(T(h, v::currentround), 3) << "misses do not reset the round";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// With no wait after the winning pick the next room step runs inside the
// guessing step: the room changes in the step of the win.
TEST(TesterGuessing, WithoutAWaitTheNextRoomStepRunsInTheStepOfTheWin) {
    GameHarness h;
    qa_test::Boot(h);
    const int32_t tester = StartTester(h, {{v::bruteforce, 0}});
    qa_test::Set(tester, v::timeaftercorrectguess, 0);
    h.Step(1);
    ASSERT_EQ(T(h, v::totalroomstested), 1);
    ASSERT_TRUE(StepUntil(h, 30, [&] { return T(h, v::currentround) == 1; }));
    EXPECT_EQ(T(h, v::totalroomstested), 2) << "the room step ran in the same step";
    EXPECT_EQ(Num(h.Global(v::won)), 0) << "and the room change cleared the win";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A guess past the last number matches no figure: the fatal report, which
// stops the game.
TEST(TesterGuessing, AGuessThatMatchesNoFigureIsFatal) {
    GameHarness h;
    qa_test::Boot(h);
    const int32_t tester = StartTester(h, {});
    h.Step(1);
    qa_test::Set(tester, v::guess, 99);
    h.Step(5);
    EXPECT_THAT(h.Errors(), Contains(HasSubstr("AUTOQA: No illusions with this number were found, or the end of "
                                               "available solutions was reached without finding a faker.")));
    EXPECT_FALSE(h.Running());
}

}  // namespace game_guessing_test
