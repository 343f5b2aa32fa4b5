// The level table and the progress arithmetic built on it: the catalogue,
// the two grids, the new-game state, the total of beaten difficulties and
// the endless-mode unlock.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_level_table_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::Num;
using levels_test::Script;
using levels_test::SetAt;
using levels_test::Text;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Reads columns 0 to 6 of one row, passing the column before the row to ds_grid_get, so the result
// lines up with one row of sideA or sideB below.
std::vector<double> GridRow(GameHarness& h, gs::GameVar grid, int row) {
    std::vector<double> out;
    for (int c = 0; c < 7; ++c) out.push_back(Num(h.Call("ds_grid_get", {h.Global(grid), c, row})));
    return out;
}

}  // namespace

// One new game is built, and the scripts that NewGame ends with fill the tables this test reads.
// Each later check compares the tables with fixed expectations: per-id rows, the unused ids, both
// 7 x 6 grids, the win level and the ordered list.
TEST(LevelTable, CatalogueGridsAndNewGameState) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);

    struct Row {
        int id;
        int32_t button;
        const char* name;
        double unlock;
        double difficulties;
    };
    // Ids 15 and 24 share the shuffle button object, so the button alone does not tell the two
    // apart; the id does.
    const Row rows[] = {
        {0, obj::o_levelsparent, "---", 0, 0},
        {1, obj::o_levelselecttoggler, "-", 0, 0},
        {4, obj::o_tutorialselect, "", 0, 1},
        {5, obj::o_mullerselect, "M\xC3\xBCller-Lyer", 1, 5},
        {6, obj::o_hermannselect, "Hermann et al.", 1, 6},
        {7, obj::o_zollnerselect, "Z\xC3\xB6llner", 9, 5},
        {10, obj::o_checkergridselect, "Chevreul et al.", 12, 5},
        {13, obj::o_anomalousselect, "Nasca et al.", 24, 5},
        {14, obj::o_ponzoselect, "Ponzo", 21, 5},
        {15, obj::o_shuffleselect, "Shuffle", 27, 5},
        {16, obj::o_poggenselect, "Poggendorff", 32, 5},
        {22, obj::o_cafewallselect, "Gregory et al.", 53, 5},
        {24, obj::o_shuffleselect, "Ultimate Shuffle", 58, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Num(At(h, v::lvlselect, r.id)), r.button);
        EXPECT_EQ(Text(At(h, v::name, r.id)), r.name);
        EXPECT_EQ(Num(At(h, v::unlockcondition, r.id)), r.unlock);
        EXPECT_EQ(Num(At(h, v::difficulties, r.id)), r.difficulties);
    }
    // The gap of ids 2 and 3 reads 0 in every table.
    for (int id : {2, 3}) {
        // The name is read with Num, not Text, because the empty slot holds the number 0 rather
        // than a string.
        EXPECT_EQ(Num(At(h, v::name, id)), 0);
        EXPECT_EQ(Num(At(h, v::lvlselect, id)), 0);
        EXPECT_EQ(Num(At(h, v::progress, id)), 0);
    }

    // Each inner array is one grid row indexed by column, holding a level id, with 0 for an empty
    // cell. For example, sideA[0][0] is 4 (the tutorial) and sideA[2][0] is 1 (the side toggle).
    const double sideA[6][7] = {{4, 5, 7, 0, 0, 0, 0},  {0, 6, 8, 10, 0, 0, 0}, {1, 0, 9, 11, 13, 0, 0},
                                {0, 0, 0, 12, 14, 15, 0}, {0, 0, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 0, 0}};
    const double sideB[6][7] = {{0, 17, 18, 0, 0, 0, 0}, {0, 16, 19, 21, 0, 0, 0}, {1, 0, 20, 23, 0, 0, 0},
                                {0, 0, 22, 0, 0, 0, 0},  {0, 0, 0, 0, 24, 0, 0},   {0, 0, 0, 0, 0, 0, 0}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_THAT(GridRow(h, v::levelset, row), ElementsAreArray(sideA[row]));
        EXPECT_THAT(GridRow(h, v::altlevelset, row), ElementsAreArray(sideB[row]));
    }

    EXPECT_EQ(Num(h.Global(v::winlevel)), 15);
    // The order Beat walks when it marks levels beaten; it holds each id from 4 to 24 exactly
    // once.
    const double list[] = {4, 6, 8, 7, 9, 5, 10, 22, 11, 14, 13, 12, 16, 17, 18, 19, 20, 21, 23, 15, 24};
    ASSERT_EQ(Num(h.Call("array_length_1d", {h.Global(v::illusionlist)})), 21);
    double sum = 0;
    for (int i = 0; i < 21; ++i) {
        const int id = static_cast<int>(list[i]);
        SCOPED_TRACE(id);
        EXPECT_EQ(Num(h.Global(v::illusionlist)[i]), id);
        EXPECT_EQ(Num(At(h, v::progress, id)), 0);
        EXPECT_EQ(Num(At(h, v::completed, id)), -2);
        sum += Num(At(h, v::difficulties, id));
    }
    // 103 is the sum of the difficulties over the whole list, so it is the largest total Beat can
    // mark.
    EXPECT_EQ(sum, 103);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The progress column is in points, with 25 points per difficulty, because NewGame sets
// pointstowin to 25. A completed value of -2 means not beaten, and -1 or 0 counts the level's full
// difficulties whatever its progress. For example, 200 points would make 8 difficulties, but level
// 5 has only 5.
TEST(LevelProgress, TotalOfBeatenDifficultiesAndEndlessUnlock) {
    struct Case {
        const char* what;
        int id;
        double progress, completed;
        bool unlockAll;
        double total, endless;
    };
    const Case cases[] = {
        {"new game", 5, 0, -2, false, 0, 0},
        {"24 points are no difficulty", 5, 24, -2, false, 0, 0},
        {"25 points are one", 5, 25, -2, false, 1, 0},
        {"progress past the last difficulty is capped", 5, 200, -2, false, 5, 0},
        {"beaten just now counts in full", 6, 0, -1, false, 6, 0},
        {"beaten and shown counts in full", 24, 3, 0, false, 6, 0},
        {"unlock-all opens endless, not the total", 5, 0, -2, true, 0, 1},
    };
    GameHarness h;
    ASSERT_TRUE(h.Started());
    // The harness is shared by all cases, and NewGame resets the globals and rebuilds the table
    // each time, so no case sees another's progress.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        levels_test::NewGame(h);
        SetAt(h, v::progress, c.id, c.progress);
        SetAt(h, v::completed, c.id, c.completed);
        // This is set after NewGame, because NewGame clears set_unlock_all.
        h.SetGlobal(v::set_unlock_all, c.unlockAll ? 1 : 0);
        EXPECT_EQ(Num(Script(krl_Script_countcompleteddifficulties)), c.total);
        EXPECT_EQ(Num(Script(krl_Script_endlessUnlocked)), c.endless);
    }
    // Exactly the threshold opens endless mode, one less does not.
    for (int total : {9, 10}) {
        SCOPED_TRACE(total);
        levels_test::NewGame(h);
        levels_test::Beat(h, total);
        // This holds only if Beat's split, with whole levels first and then 25 points per leftover
        // difficulty, matches how the script counts partial progress.
        EXPECT_EQ(Num(Script(krl_Script_countcompleteddifficulties)), total);
        EXPECT_EQ(Num(Script(krl_Script_endlessUnlocked)), total >= 10 ? 1 : 0);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_level_table_test
