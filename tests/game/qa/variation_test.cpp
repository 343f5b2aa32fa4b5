// The tester's variation between rooms: the stage table of distraction
// flags, what each kind of run writes at Room End, the extra distraction of
// the round at Room Start, the mid-room flip, and the replay's restored
// random state.
#include <gmock/gmock.h>

#include <set>
#include <vector>

#include "tests/game/qa/qa_support.h"

namespace game_variation_test {

using gs::Val;
using harness::GameHarness;
using qa_test::First;
using qa_test::Get;
using qa_test::Num;
using qa_test::StartTester;
using qa_test::StepUntil;
using qa_test::T;
using qa_test::TestFrame;
using ::testing::IsEmpty;

namespace {

std::vector<int> Flags(GameHarness& h) {
    const Val f = h.Global(v::distractions);
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) out.push_back(Num(f[i]) > 0.5 ? 1 : 0);
    return out;
}

}  // namespace

// Every one of the 32 combinations once, in the stage order (none, singles,
// pairs, triples, all, all but one); anything but a whole stage from 0 to 31
// (within the comparison tolerance) is the real 0.
TEST(TesterVariation, TheStageTableHoldsEveryCombinationOnce) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    TestFrame t;
    std::set<int> seen;
    std::vector<int> bitsPerRow;
    for (int n = 0; n < 32; ++n) {
        const Val row = t.F.script(krl_Script_lazybitshift, n);
        ASSERT_EQ(Num(h.Call("array_length_1d", {row})), 5) << n;
        int mask = 0, bits = 0;
        for (int i = 0; i < 5; ++i)
            if (Num(row[i]) > 0.5) {
                mask |= 1 << i;
                ++bits;
            }
        seen.insert(mask);
        bitsPerRow.push_back(bits);
    }
    EXPECT_EQ(seen.size(), 32u);
    const std::vector<int> expectedBits = {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                           3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 4, 4, 4, 4, 4};
    EXPECT_EQ(bitsPerRow, expectedBits);
    const struct {
        double n;
        std::vector<int> flags;  // empty: the real 0
    } cases[] = {
        {1, {1, 0, 0, 0, 0}},
        {9, {1, 0, 0, 0, 1}},
        {16, {0, 0, 1, 1, 1}},
        {25, {1, 1, 1, 0, 0}},
        {27, {0, 1, 1, 1, 1}},
        {31, {1, 1, 1, 1, 0}},
        {3.000001, {0, 0, 1, 0, 0}},
        {32, {}},
        {-1, {}},
        {2.5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const Val row = t.F.script(krl_Script_lazybitshift, c.n);
        if (c.flags.empty()) {
            EXPECT_FALSE(Num(h.Call("is_array", {row})) > 0.5);
            EXPECT_EQ(Num(row), 0);
            continue;
        }
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Num(row[i]), c.flags[i]) << i;
    }
}

// What Room End writes for the next room, by the kind of run: a test run the
// stage's row (points capped at the target), a GIF run one random flag and a
// new multiplier, dark mode from the round when asked; Room Start adds the
// round's extra distraction.
TEST(TesterVariation, RoomEndAndRoomStartSetTheNextRoomsDistractions) {
    struct Case {
        const char* name;
        double gif;
        double stage;
        double round;
        double darkmode;  // changedarkmode on: the expected palette; -1: left alone
        int32_t extra;    // the object Room Start adds (-1: none)
        int extraCount;
    } const cases[] = {
        {"stage 0, round 0", 0, 0, 0, -1, -1, 0},
        {"stage 26, round 1", 0, 26, 1, 0, obj::o_blockerorb, 1},
        {"stage 5, round 2", 0, 5, 2, 1, obj::o_flashlight, 1},
        {"stage 13, round 3", 0, 13, 3, -1, obj::o_jailbars, 1},
        {"stage 30, round 4", 0, 30, 4, 1, obj::o_movingring, 3},
        {"GIF run", 1, 0, 1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        h.SetGlobal(v::points, 40);
        h.SetGlobal(v::diffmultiplier, 7);
        const int32_t tester = StartTester(h, {{v::gifrecord, c.gif}});
        qa_test::Set(tester, v::stage, c.stage);
        qa_test::Set(tester, v::currentround, c.round);
        qa_test::Set(tester, v::randomtogglediffs, 0);
        qa_test::Set(tester, v::changedarkmode, c.darkmode >= 0 ? 1 : 0);
        h.SetGlobal(v::darkmode, 5);
        h.Step(1);
        ASSERT_EQ(h.Room(), rm::ColorContrast);
        const std::vector<int> flags = Flags(h);
        const double multiplier = Num(h.Global(v::diffmultiplier));
        EXPECT_GE(multiplier, 0.5);
        EXPECT_LE(multiplier, 2.0);
        EXPECT_EQ(Num(h.Global(v::points)), 25) << "capped, or the target in a GIF run";
        if (c.gif > 0.5) {
            int on = 0;
            for (int f : flags) on += f;
            EXPECT_EQ(on, 1);
        } else {
            TestFrame t;
            const Val row = t.F.script(krl_Script_lazybitshift, c.stage);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], Num(row[i])) << i;
        }
        EXPECT_EQ(Num(h.Global(v::darkmode)), c.darkmode >= 0 ? c.darkmode : 5);
        if (c.extra >= 0) {
            EXPECT_EQ(h.Count(c.extra), c.extraCount);
        }
        if (c.gif > 0.5) {
            EXPECT_EQ(h.Count(obj::o_blockerorb), 0) << "no extra distraction in GIF runs";
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Halfway to the first guess the round's flag flips; the next Room End
// writes the stage's row again.
TEST(TesterVariation, TheMidRoomFlipLastsUntilTheNextRoom) {
    GameHarness h;
    qa_test::Boot(h);
    const int32_t tester = StartTester(h, {});
    qa_test::Set(tester, v::currentround, 3);
    qa_test::Set(tester, v::ultimateshuffledump, 0);
    qa_test::Set(tester, v::timeaftercorrectguess, 30);
    h.Step(1);
    EXPECT_EQ(Flags(h), (std::vector<int>{0, 0, 0, 0, 0}));
    h.Step(2);
    EXPECT_EQ(Flags(h), (std::vector<int>{0, 0, 0, 1, 0}));
    ASSERT_TRUE(StepUntil(h, 300, [&] { return T(h, v::totalroomstested) == 2; }));
    EXPECT_EQ(Flags(h), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A GIF replay (the record button's) puts the random stream back where the
// puzzle started and keeps the multiplier, so the restarted room chooses the
// same faker the player had.
TEST(TesterVariation, AReplayRebuildsThePuzzleThePlayerSolved) {
    GameHarness h;
    qa_test::Boot(h);
    h.Goto(rm::Munker);
    h.Step(3);
    const double rand = Num(Get(First(h, obj::o_controllerparent), v::rand));
    h.Step(30);  // the puzzle draws on
    StartTester(h, {{v::recordonce, 1}, {v::gifrecord, 1}});
    h.Step(1);
    ASSERT_EQ(h.Room(), rm::Munker);
    h.Step(2);
    EXPECT_EQ(Num(Get(First(h, obj::o_controllerparent), v::rand)), rand);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_variation_test
