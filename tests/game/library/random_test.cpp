// Seeded random numbers: the read position and its wrap, the results of
// the wrappers and choosers for a known list value, one value used per
// call, and a replay from a saved position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/library/library_support.h"

namespace game_random_test {

using harness::GameHarness;
using libtest::Num;
using libtest::Script;
using libtest::ScriptWith;
using libtest::Text;
using libtest::Val;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each test fills the random list itself and sets the read position, so the drawn values are known
// in advance.
class SeededRandom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.Started()); }

    // The random list holds `values`; the next read is at `next`.
    void List(const std::vector<double>& values, int32_t next) {
        const Val list = h.Call("ds_list_create");
        for (double v : values) h.Call("ds_list_add", {list, v});
        h.SetGlobal(v::randomlist, list);
        // The stored position is one before the next read, because a draw moves on before reading.
        // next 1 stores 0, and next 0 stores count - 1 so that the move wraps to position 0.
        h.SetGlobal(v::randompointer, next == 0 ? static_cast<int32_t>(values.size()) - 1 : next - 1);
    }
    // A list whose next value is u.
    void NextIs(double u) { List({0.77, u, 0.88}, 1); }
    double Pointer() { return Num(h.Global(v::randompointer)); }

    GameHarness h;
};

TEST_F(SeededRandom, TheReadPositionMovesOnByOneAndWrapsAtTheCount) {
    List({0.1, 0.2, 0.3}, 1);
    // Position 0 is set again here, so the first draw moves to position 1 and returns 0.2.
    h.SetGlobal(v::randompointer, 0);  // a fresh start reads position 1 first
    EXPECT_EQ(Num(Script(krl_Script_srandom, 1)), 0.2);
    EXPECT_EQ(Pointer(), 1);
    EXPECT_EQ(Num(Script(krl_Script_srandom, 1)), 0.3);
    EXPECT_EQ(Num(Script(krl_Script_srandom, 1)), 0.1) << "from count - 1 the read wraps to position 0";
    EXPECT_EQ(Pointer(), 0);
    // With position 7 past a count of 3, the draw wraps to 0 before reading and returns the first
    // value.
    h.SetGlobal(v::randompointer, 7);  // past the end: wraps before anything is read
    EXPECT_EQ(Num(Script(krl_Script_srandom, 1)), 0.1);
    EXPECT_EQ(Pointer(), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Putting the position back to a saved value repeats the same draws.
TEST_F(SeededRandom, ASavedPositionReplaysTheSameDraws) {
    std::vector<double> values;
    // Because 37 and 50 share no factor, i * 37 % 50 visits all 50 residues, giving 50 distinct
    // values; for example, i = 1 gives 0.74.
    for (int i = 0; i < 50; ++i) values.push_back((i * 37 % 50) / 50.0);
    List(values, 10);
    // The saved position is 9, so the next read is at position 10.
    const Val saved = h.Global(v::randompointer);
    auto draws = [&] {
        return std::vector<double>{Num(Script(krl_Script_sirandom, 9)), Num(Script(krl_Script_srandom_range, -3, 3)),
                                   Num(Script(krl_Script_schoose, 1, 2, 3, 4)), Num(Script(krl_Script_srandom, 100))};
    };
    const std::vector<double> first = draws();
    // The four calls use four values, one per call, whatever their kind.
    EXPECT_EQ(Pointer(), Num(saved) + 4) << "one value per call";
    h.SetGlobal(v::randompointer, saved);
    EXPECT_EQ(draws(), first);
}

struct RandomCase {
    const char* name;
    CompiledScriptFunction script;
    std::vector<Val> args;
    double u;
    double expected;
};

TEST_F(SeededRandom, WrappersTurnTheNextValueIntoARealOrAWholeNumber) {
    // srandom(n) gives u × n, so 0.25 × 10 = 2.5, and srandom_range puts its bounds in order
    // first. The whole-number expectations fit floor(u × (n + 1)): sirandom(2.5) at 0.99 gives
    // floor(3.465) = 3, and sirandom_range(5, 2) at 0.99 gives 2 + floor(3.96) = 5.
    const RandomCase cases[] = {
        {"srandom(10)", krl_Script_srandom, {10}, 0.25, 2.5},
        {"srandom(-4) lies in (-4, 0]", krl_Script_srandom, {-4}, 0.25, -1},
        {"srandom_range(10, 0) orders its bounds", krl_Script_srandom_range, {10, 0}, 0.25, 2.5},
        {"srandom_range(2, 6)", krl_Script_srandom_range, {2, 6}, 0.5, 4},
        {"sirandom(0) at a high value", krl_Script_sirandom, {0}, 0.99, 0},
        {"sirandom(6) at 0", krl_Script_sirandom, {6}, 0, 0},
        {"sirandom(6) in the middle", krl_Script_sirandom, {6}, 0.5, 3},
        {"sirandom(6) at the top", krl_Script_sirandom, {6}, 0.999, 6},
        {"sirandom(2.5) reaches 3", krl_Script_sirandom, {2.5}, 0.99, 3},
        {"sirandom_range(5, 2) at 0", krl_Script_sirandom_range, {5, 2}, 0, 2},
        {"sirandom_range(5, 2) at the top", krl_Script_sirandom_range, {5, 2}, 0.99, 5},
        {"sirandom_range(0.5, 2.5) low", krl_Script_sirandom_range, {0.5, 2.5}, 0, 0.5},
        {"sirandom_range(0.5, 2.5) middle", krl_Script_sirandom_range, {0.5, 2.5}, 0.5, 1.5},
        {"sirandom_range(0.5, 2.5) high", krl_Script_sirandom_range, {0.5, 2.5}, 0.99, 2.5},
        {"randbase(0, 4): two arguments", krl_Script_randbase, {0, 4}, 0.5, 2},
        {"randbase(1, 3, 1, 99): a fourth is ignored", krl_Script_randbase, {1, 3, 1, 99}, 0.5, 2},
        {"randbase(0.000001, 4, 8): kind 0 within the epsilon", krl_Script_randbase, {0.000001, 4, 8}, 0.5, 6},
    };
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(c.name);
        NextIs(c.u);
        // EXPECT_DOUBLE_EQ tolerates the rounding of the products.
        EXPECT_DOUBLE_EQ(Num(ScriptWith(c.script, c.args)), c.expected);
        EXPECT_EQ(Pointer(), 1) << "exactly one value used";
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(SeededRandom, SchooseReturnsTheArgumentAtFloorOfUTimesTheCount) {
    // The index is floor(u × 3): 0.33 gives floor(0.99) = 0 and the first value, 0.34 gives
    // floor(1.02) = 1 and the second, and 0.67 gives floor(2.01) = 2 and the third.
    const struct {
        double u;
        double expected;
    } cases[] = {{0, 10}, {0.33, 10}, {0.34, 20}, {0.66, 20}, {0.67, 30}, {0.999, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        NextIs(c.u);
        EXPECT_EQ(Num(Script(krl_Script_schoose, 10, 20, 30)), c.expected);
        EXPECT_EQ(Pointer(), 1);
    }
    // Any kind of value comes back as it was passed.
    NextIs(0.6);
    EXPECT_EQ(Text(Script(krl_Script_schoose, "left", "right")), "right");
    Val array;
    array.at(0) = 5;
    NextIs(0.1);
    // The array comes back as passed, so its element 0 is still 5.
    const Val chosen = Script(krl_Script_schoose, array, 1);
    EXPECT_EQ(Num(chosen[0]), 5);
    NextIs(0.9);
    EXPECT_EQ(Num(Script(krl_Script_schoose, 42)), 42);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(SeededRandom, SchooseObjectPicksTheKthInstanceOrNoone) {
    std::vector<double> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(Num(h.Call("instance_create_depth", {i * 10, 0, 0, obj::o_scintdot})));
    std::vector<double> order;  // the engine's instance order
    // Expected ids are taken in the engine's instance order, which need not match the order of
    // creation.
    for (int i = 0; i < 3; ++i) order.push_back(Num(gs::Val(h.Find(obj::o_scintdot, i))));
    // The cases fit k = floor(u × (n + 1)). With 3 instances, n 5 and u 0.5 give k 3, past the
    // last index, so the result is -4; u 0.1 gives k 0.
    const struct {
        const char* name;
        double n, u;
        double expected;
    } cases[] = {
        {"k 0", 2, 0, order[0]},
        {"k 1", 2, 0.5, order[1]},
        {"n = count - 1 always yields an instance", 2, 0.99, order[2]},
        {"k at the count", 5, 0.5, -4},
        {"k past the count", 5, 0.99, -4},
        {"n past the count, small k", 5, 0.1, order[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextIs(c.u);
        EXPECT_EQ(Num(Script(krl_Script_schoose_object, c.n, obj::o_scintdot)), c.expected);
        EXPECT_EQ(Pointer(), 1);
    }
    NextIs(0);
    // With no instance of the object the result is -4, and one value is still drawn.
    EXPECT_EQ(Num(Script(krl_Script_schoose_object, 0, obj::o_MLline)), -4) << "no instance of the object";
    EXPECT_EQ(Pointer(), 1) << "and still one value used";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Failures reach the runtime's errors: a draw from an empty list (before
// the first fill step), schoose with nothing to choose from, a wrapper
// without its argument.
TEST(SeededRandomMisuse, ReportsTheRuntimesErrors) {
    // Each case gets its own harness, so an error raised in one case cannot show up in the next.
    struct Case {
        const char* name;
        CompiledScriptFunction script;
        std::vector<Val> args;
        const char* message;
    };
    const Case cases[] = {
        // The type error of undefined * 10 (its undefined operand reports first).
        {"empty list", krl_Script_srandom, {10}, "unable to add undefined to a string"},
        {"schoose()", krl_Script_schoose, {}, "out of"},
        {"sirandom()", krl_Script_sirandom, {}, "referencing argument index out of range 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness g;
        ASSERT_TRUE(g.Started());
        const Val list = g.Call("ds_list_create");
        // Only the empty-list case leaves the list empty; every other case gets one value.
        if (std::string(c.name) != "empty list") g.Call("ds_list_add", {list, 0.5});
        g.SetGlobal(v::randomlist, list);
        g.SetGlobal(v::randompointer, 0);
        ScriptWith(c.script, c.args);
        ASSERT_FALSE(g.Errors().empty());
        EXPECT_THAT(g.Errors()[0], HasSubstr(c.message));
        EXPECT_THAT(g.Errors()[0], HasSubstr("called from - krl_Script_"));
        // A failing call leaves the read position where it was set.
        EXPECT_EQ(Num(g.Global(v::randompointer)), 0);
    }
}

}  // namespace

}  // namespace game_random_test
