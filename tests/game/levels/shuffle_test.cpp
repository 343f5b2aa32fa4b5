// Shuffle: the choice of the next level from the pool of levels the player
// has opened, and the shuffle room's starter that begins a run.
#include <gmock/gmock.h>

#include <set>

#include "tests/game/levels/levels_support.h"

namespace game_shuffle_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::Num;
using levels_test::Script;
using levels_test::SetAt;
using ::testing::IsEmpty;

namespace {

// Every level a few hundred draws of the choice give.
std::set<int> Choices(GameHarness& /*running game*/, int kind, int draws = 300) {
    std::set<int> out;
    for (int i = 0; i < draws; ++i) out.insert(static_cast<int>(Num(Script(krl_Script_chooseshufflelevel, kind))));
    return out;
}

}  // namespace

TEST(ShuffleChoice, PoolsAndEligibility) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const std::set<int> shufflePool = {8, 7, 9, 5, 6, 10, 11, 14, 13, 12};
    std::set<int> ultimatePool = shufflePool;
    for (int id : {16, 17, 18, 19, 20, 21, 22, 23}) ultimatePool.insert(id);

    struct Case {
        const char* what;
        int kind;
        bool unlockAll;
        std::vector<std::pair<int, std::pair<double, double>>> levels;  // id -> (progress, completed)
        std::set<int> expected;
    };
    const Case cases[] = {
        {"nothing won: 0", 15, false, {}, {0}},
        {"only Mueller-Lyer won", 15, false, {{5, {25, -2}}}, {5}},
        {"one point short of the first difficulty", 15, false, {{5, {25, -2}}, {7, {24, -2}}}, {5}},
        {"beaten levels take part whatever their progress", 15, false, {{5, {0, -1}}, {7, {0, 0}}}, {5, 7}},
        {"side B never in Shuffle", 15, false, {{5, {25, -2}}, {16, {50, 0}}}, {5}},
        {"side B in Ultimate Shuffle", 24, false, {{5, {25, -2}}, {16, {50, 0}}}, {5, 16}},
        {"the tutorial is in no pool", 24, false, {{4, {25, 0}}}, {0}},
        {"unlock-all: the whole Shuffle pool", 15, true, {}, shufflePool},
        {"unlock-all: the whole Ultimate pool", 24, true, {}, ultimatePool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        levels_test::NewGame(h);
        h.SetGlobal(v::set_unlock_all, c.unlockAll ? 1 : 0);
        for (const auto& [id, state] : c.levels) {
            SetAt(h, v::progress, id, state.first);
            SetAt(h, v::completed, id, state.second);
        }
        EXPECT_EQ(Choices(h, c.kind), c.expected);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ShuffleChoice, DrawsFromTheSeededSequenceAndRetriesTheCurrentRoom) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.SetGlobal(v::set_unlock_all, 1);
    // An empty pool draws nothing; a pool draws once outside its rooms.
    h.SetGlobal(v::set_unlock_all, 0);
    Val before = h.Global(v::randompointer);
    EXPECT_EQ(Num(Script(krl_Script_chooseshufflelevel, 15)), 0);
    EXPECT_EQ(Num(h.Global(v::randompointer)), Num(before));
    h.SetGlobal(v::set_unlock_all, 1);
    before = h.Global(v::randompointer);
    const double first = Num(Script(krl_Script_chooseshufflelevel, 24));
    EXPECT_EQ(Num(h.Global(v::randompointer)), Num(before) + 1);
    // The same place in the sequence gives the same level.
    h.SetGlobal(v::randompointer, before);
    EXPECT_EQ(Num(Script(krl_Script_chooseshufflelevel, 24)), first);

    // From the room of the only eligible level the choice draws twice and
    // still answers it.
    h.SetGlobal(v::set_unlock_all, 0);
    SetAt(h, v::progress, 5, 25);
    h.Goto(rm::MullerLyer);
    before = h.Global(v::randompointer);
    EXPECT_EQ(Num(Script(krl_Script_chooseshufflelevel, 15)), 5);
    EXPECT_EQ(Num(h.Global(v::randompointer)), Num(before) + 2);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ShuffleStart, StartsTheRunAndEntersAChosenLevelOneStepLater) {
    struct Case {
        const char* what;
        int32_t room;
        double progress;  // of the shuffle level
        bool anyOpen;
        double level;
        int32_t next;  // -1: one of the open levels
    };
    const Case cases[] = {
        {"first Shuffle run", rm::Shuffle, 0, true, 1, -1},
        {"Ultimate Shuffle resumes at stage 4", rm::UltimateShuffle, 75, true, 4, -1},
        {"no open level: the first room", rm::Shuffle, 0, false, 1, rm::Startup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        SetAt(h, v::progress, c.room, c.progress);
        if (c.anyOpen) {
            SetAt(h, v::completed, 9, 0);
            SetAt(h, v::progress, 12, 30);
        }
        h.Goto(c.room);
        EXPECT_EQ(Num(h.Global(v::shufflemode)), 1);
        EXPECT_EQ(Num(h.Global(v::shuffletype)), c.room);
        EXPECT_EQ(Num(h.Global(v::level)), c.level);
        const Val pointer = h.Global(v::randompointer);
        h.Step(1);
        if (c.next >= 0) {
            EXPECT_EQ(h.Room(), c.next);
        } else {
            EXPECT_THAT(h.Room(), ::testing::AnyOf(9, 12));
            // One draw chooses the level; stage 4 of the Ultimate Shuffle
            // lays the jail bars over it, which draw their direction; the
            // chosen puzzle's own figures draw theirs on top.
            const double barsDraw = c.room == rm::UltimateShuffle && c.level == 4 ? 1 : 0;
            EXPECT_GE(Num(h.Global(v::randompointer)), Num(pointer) + 1 + barsDraw);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_shuffle_test
