// The level select as a player finds it: the grid of level buttons and
// locked cubes built from the level table and the progress, the bridges and
// reveals, the side toggle's lock, the endless buttons' thresholds, the
// rebuild, and the room's instance code.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "tests/game/levels/levels_support.h"

namespace game_levelselect_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::Button;
using levels_test::Buttons;
using levels_test::Instances;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::SetAt;
using levels_test::Var;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// This overloads levels_test::At, and the argument types choose between them. A button is matched
// on its exact x and ystart, and the function returns nullptr when no button stands there.
const Button* At(const std::vector<Button>& buttons, double x, double y) {
    for (const Button& b : buttons)
        if (b.x == x && b.ystart == y) return &b;
    return nullptr;
}

// The level select of a game with `total` difficulties beaten (side A).
void Open(GameHarness& h, int total, int steps = 1) {
    // The order matters: NewGame must build the tables before Beat can mark them, and both must
    // come before the room is entered.
    levels_test::NewGame(h);
    levels_test::Beat(h, total);
    h.Goto(rm::LevelSelect);
    h.Step(steps);
}

// frame is the floored image_index and last is image_number - 1, so a bridge drawn in full has
// frame == last.
struct Placed {
    int32_t object;
    double x, y, frame, last;
};
std::vector<Placed> Bridges(GameHarness& h) {
    std::vector<Placed> out;
    // Instances includes child objects, so this also collects o_bridgey and o_bridgez instances;
    // each entry's object field keeps them apart.
    for (const Val& id : Instances(h, obj::o_bridgex))
        out.push_back({static_cast<int32_t>(Num(Var(h, id, "object_index"))), Num(Var(h, id, "x")),
                       Num(Var(h, id, "y")), std::floor(Num(Var(h, id, "image_index"))),
                       Num(Var(h, id, "image_number")) - 1});
    return out;
}

}  // namespace

TEST(LevelSelect, FreshSaveUnlocksOnlyTheTutorialAndShowsWhatTheCubesMiss) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Open(h, 0);
    EXPECT_THAT(h.Log(), HasSubstr("Total difficulties beaten: 0"));
    const std::vector<Button> buttons = Buttons(h);

    struct Cell {
        double x, y;
        int32_t object;
        double target, locked;
    };
    // The expected positions follow x = 343 + 166 * column and y = 316 - 83 * column + 166 * row.
    // For example, id 14 at column 4, row 3 gives (1007, 482). With a total of 0, locked equals
    // the unlock condition, here 21. The toggle's cell, column 0 and row 2, works out to y 648.
    const Cell cells[] = {
        {343, 316, obj::o_tutorialselect, 4, 0}, {509, 233, obj::o_levelsparent, 0, 1},
        {509, 399, obj::o_levelsparent, 0, 1},   {675, 150, obj::o_levelsparent, 0, 9},
        {675, 316, obj::o_levelsparent, 0, 3},   {675, 482, obj::o_levelsparent, 0, 6},
        {841, 233, obj::o_levelsparent, 0, 12},  {841, 399, obj::o_levelsparent, 0, 15},
        {841, 565, obj::o_levelsparent, 0, 18},  {1007, 316, obj::o_levelsparent, 0, 24},
        {1007, 482, obj::o_levelsparent, 0, 21}, {1173, 399, obj::o_levelsparent, 0, 27},
        // The side toggle gave its place, 60 pixels above its cell, to a cube.
        {343, 588, obj::o_levelsparent, 0, 33},
    };
    // Only entries with a target or a lock count as level buttons; other o_levelsparent instances
    // that have neither are left out.
    int levelButtons = 0;
    for (const Button& b : buttons)
        if (b.target != 0 || b.locked != 0) ++levelButtons;
    EXPECT_EQ(levelButtons, static_cast<int>(std::size(cells)));
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        const Button* b = At(buttons, c.x, c.y);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->object, c.object);
        EXPECT_EQ(b->target, c.target);
        EXPECT_EQ(b->locked, c.locked);
        EXPECT_EQ(b->isNew, 0);
    }
    // The toggle stays away until side_b_unlocked (33) is reached; a cube stands in its place
    // instead.
    EXPECT_EQ(h.Count(obj::o_levelselecttoggler), 0);
    EXPECT_TRUE(Bridges(h).empty());
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_endlessmode, 0)), "visible")), 0);
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_normalmode, 0)), "visible")), 0);
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_backbutton, 0)), "visible")), 0);

    // The locked cube draws its lock and its count 33 right of and 24 below
    // its place, in black over a white outline.
    h.Step(80);
    // The calls are cleared so that only the draw calls of the next single step are searched.
    h.Calls().Clear();
    h.Step(1);
    bool counted = false;
    for (const harness::BuiltinCall& c : h.Calls().Named("draw_text_color"))
        if (c.args[2].text == "27" && c.Num(0) == 1173 + 33 && c.Num(1) == 399 + 25 && c.Num(3) == 0) counted = true;
    EXPECT_TRUE(counted);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The thresholds here are endlessunlocked (10) and side_b_unlocked (33) from NewGame. The cube in
// the toggle's place shows what is still missing, for example 33 - 9 = 24 and 33 - 32 = 1.
TEST(LevelSelect, ThresholdsOfTheEndlessButtonsAndTheSideToggle) {
    struct Case {
        const char* what;
        int total;
        bool unlockAll;
        double endlessVisible;
        int toggles;         // side toggles left after the first step
        double toggleLocked;  // the cube in its place, when it gave way
    };
    const Case cases[] = {
        {"9 beaten", 9, false, 0, 0, 24},
        {"10 beaten", 10, false, 1, 0, 23},
        {"32 beaten", 32, false, 1, 0, 1},
        {"33 beaten", 33, false, 1, 1, 0},
        {"unlock-all with nothing beaten", 0, true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh harness, so instances from one room visit cannot carry into the
        // next.
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        levels_test::Beat(h, c.total);
        h.SetGlobal(v::set_unlock_all, c.unlockAll ? 1 : 0);
        h.Goto(rm::LevelSelect);
        h.Step(1);
        EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_endlessmode, 0)), "visible")), c.endlessVisible);
        EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_normalmode, 0)), "visible")), c.endlessVisible);
        EXPECT_EQ(h.Count(obj::o_levelselecttoggler), c.toggles);
        const std::vector<Button> buttons = Buttons(h);
        // At a total of 33 or with unlock-all, whatever stands at this spot reads locked 0.
        const Button* cube = At(buttons, 343, 588);
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->locked, c.toggleLocked);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// This test gives a total of 1 + 6 = 7 against a last seen total of 1. The expectations mark as
// new the levels whose unlock condition lies above 1 and at most 7: id 8 (3) and id 9 (6). Id 5,
// with a condition of 1, is not new.
TEST(LevelSelect, NewMarksBridgesAndTheRevealOfABeatenLevel) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    // Tutorial and Hermann (1, 1) beaten just now: 7 difficulties; the player
    // last saw a total of 1.
    SetAt(h, v::completed, 4, 0);
    SetAt(h, v::completed, 6, -1);
    h.SetGlobal(v::prevdiffcompleted, 1);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    std::vector<Button> buttons = Buttons(h);
    struct Mark {
        double target, isNew;
    };
    for (const Mark m : {Mark{4, 0}, Mark{5, 0}, Mark{6, 0}, Mark{8, 1}, Mark{9, 1}}) {
        SCOPED_TRACE(m.target);
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.target == m.target; });
        ASSERT_NE(it, buttons.end());
        EXPECT_EQ(it->isNew, m.isNew);
    }
    // Bridges out of the beaten levels, towards occupied cells only; those of
    // the level beaten just now grow from their first frame.
    std::vector<Placed> bridges = Bridges(h);
    auto find = [&](int32_t object, double x, double y) -> const Placed* {
        for (const Placed& p : bridges)
            if (p.object == object && p.x == x && p.y == y) return &p;
        return nullptr;
    };
    // A bridgex leads to the next column in the same row, and a bridgey leads to the next column
    // one row down. The tutorial's cell straight below is empty and so is Hermann's, so only 4
    // bridges are made.
    ASSERT_EQ(bridges.size(), 4u);
    const Placed* tutorialRight = find(obj::o_bridgex, 343 + 96, 316 - 48);
    const Placed* tutorialDown = find(obj::o_bridgey, 343 + 106, 316 + 48);
    ASSERT_NE(tutorialDown, nullptr);
    // The tutorial was beaten and already shown (completed 0), so its bridges start on their last
    // frame.
    EXPECT_EQ(tutorialDown->frame, tutorialDown->last);
    const Placed* hermannDown = find(obj::o_bridgey, 509 + 106, 399 + 48);
    const Placed* hermannRight = find(obj::o_bridgex, 509 + 96, 399 - 48);
    ASSERT_NE(tutorialRight, nullptr);
    ASSERT_NE(hermannDown, nullptr);
    ASSERT_NE(hermannRight, nullptr);
    EXPECT_EQ(tutorialRight->frame, tutorialRight->last);
    // Hermann's completed is -1, so its bridges start from frame 0 and grow.
    EXPECT_LT(hermannDown->frame, 1);
    EXPECT_LT(hermannRight->frame, 1);
    // Entering the room turns -1 into 0, which is why the next visit draws Hermann's bridges in
    // full.
    EXPECT_EQ(Num(At(h, v::completed, 6)), 0);

    // The next visit shows them fully drawn.
    h.Goto(rm::LevelSelect);
    bridges = Bridges(h);
    ASSERT_EQ(bridges.size(), 4u);
    for (const Placed& p : bridges) EXPECT_EQ(p.frame, p.last);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Level 15 is winlevel. Marking it beaten just now and as the last room entered is what this test
// sets up to get the credits.
TEST(LevelSelect, FinalLevelOpensTheCreditsOnceAndTheFocusReturnsOnce) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 30);
    SetAt(h, v::completed, 15, -1);
    h.SetGlobal(v::lastenteredroom, 15);
    h.Goto(rm::LevelSelect);
    // The -1 is already cleared by entering the room, before any step, so a second visit cannot
    // show the credits again.
    EXPECT_EQ(Num(At(h, v::completed, 15)), 0);
    EXPECT_EQ(Occurrences(h.Log(), "Showing credits"), 0);
    h.Step(2);
    EXPECT_EQ(Occurrences(h.Log(), "Showing credits"), 1);
    EXPECT_EQ(Occurrences(h.Log(), "Should have moved focus to level button."), 1);
    h.Goto(rm::LevelSelect);
    h.Step(2);
    EXPECT_EQ(Occurrences(h.Log(), "Showing credits"), 1);
    // The focus message repeats on every visit, unlike the credits.
    EXPECT_EQ(Occurrences(h.Log(), "Should have moved focus to level button."), 2);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LevelSelect, RebuildFollowsUnlockAllWithoutRestartingTheRoom) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Open(h, 0);
    const Val manager = gs::Val(h.Find(obj::o_levelselect, 0));
    const int before = h.Count(obj::o_levelsparent);
    h.SetGlobal(v::set_unlock_all, 1);
    // User event 1 of the manager rebuilds the buttons in place; the count of o_levelsparent
    // instances is compared to check that nothing is added or left over.
    levels_test::UserEvent(manager, 1);
    const std::vector<Button> buttons = Buttons(h);
    int locked = 0, levels = 0;
    for (const Button& b : buttons) {
        if (b.locked != 0) ++locked;
        if (b.target != 0) ++levels;
        if (b.target != 1) {
            EXPECT_EQ(b.isNew, 0);
        }  // the toggle's mark is side B's
    }
    // Every locked cube, the toggle's included, gave way to its button.
    EXPECT_EQ(levels, 13);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(h.Count(obj::o_levelsparent), before);
    EXPECT_EQ(Num(Var(h, manager, "forcemovefocus")), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Id 5 is written into three more cells and marked beaten, so every cell holding 5 tries to place
// bridges. Right, diagonal and straight down from (6, 0) and (2, 5) either fall outside the grid
// or reach empty cells. From (1, 0) all three reach ids 7, 8 and 6.
TEST(LevelSelect, NeighboursPastTheGridEdgeCountAsEmpty) {
    // Beaten levels in the last column and the last row: their neighbour
    // lookups fall outside the 7 x 6 grid.
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    const Val grid = h.Global(v::levelset);
    for (auto [c, r] : {std::pair{6, 5}, std::pair{6, 0}, std::pair{2, 5}}) h.Call("ds_grid_set", {grid, c, r, 5});
    SetAt(h, v::completed, 5, 0);
    h.Goto(rm::LevelSelect);
    for (const Placed& p : Bridges(h)) {
        SCOPED_TRACE(testing::Message() << p.object << " at " << p.x << ", " << p.y);
        // Only the bridges of cell (1, 0), whose neighbours lie in the grid.
        EXPECT_TRUE((p.object == obj::o_bridgey && p.x == 509 + 106 && p.y == 233 + 48) ||
                    (p.object == obj::o_bridgex && p.x == 509 + 96 && p.y == 233 - 48) ||
                    (p.object == obj::o_bridgez && p.x == 509 && p.y == 233 + 78));
    }
    EXPECT_EQ(Bridges(h).size(), 3u);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LevelSelect, SideBIsBuiltFortyPixelsHigher) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    // 60 is past both thresholds, so side B is open and its levels are beaten.
    levels_test::Beat(h, 60);
    h.SetGlobal(v::activeset, 1);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const std::vector<Button> buttons = Buttons(h);
    // Ultimate Shuffle, cell (4, 4), stands 60 pixels above its cube.
    const Button* ultimate = At(buttons, 1007, 608 - 60);
    ASSERT_NE(ultimate, nullptr);
    EXPECT_EQ(ultimate->object, obj::o_shuffleselect);
    EXPECT_EQ(ultimate->target, 24);
    // The toggle stays on side B and leads back to A.
    EXPECT_EQ(h.Count(obj::o_levelselecttoggler), 1);
    const Val toggle = gs::Val(h.Find(obj::o_levelselecttoggler, 0));
    // The caption comes from the l_side_a global that NewGame sets.
    EXPECT_EQ(levels_test::Text(Var(h, toggle, "illusionname")), "To the A-side");
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LevelSelect, RoomInstanceCodeSetsTheExampleFigures) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Open(h, 0);
    struct Figure {
        int32_t object;
        int index;
        double nid, accused;
    };
    for (const Figure f : {Figure{obj::o_colorparent, 0, 0, 0}, Figure{obj::o_colorparent, 1, 1, -1},
                           Figure{obj::o_colorparent, 2, 2, 0}, Figure{obj::o_ebbinghaus, 0, 0, 0},
                           Figure{obj::o_ebbinghaus, 1, 1, -1}, Figure{obj::o_ebbinghaus, 2, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << f.object << " #" << f.index);
        const Val id = gs::Val(h.Find(f.object, f.index));
        EXPECT_EQ(Num(Var(h, id, "nid")), f.nid);
        EXPECT_EQ(Num(Var(h, id, "unfocusable")), 1);
        EXPECT_EQ(Num(Var(h, id, "i_cursorhover")), 0);
        EXPECT_EQ(Num(Var(h, id, "i_wrapped")), 0);
        // An expectation of 0 means accusedstate is not checked for that figure.
        if (f.accused != 0) {
            EXPECT_EQ(Num(Var(h, id, "accusedstate")), f.accused);
        }
    }
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_ebbinghaus, 2)), "outcirclemode")), 1);
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_settingsbackground, 0)), "image_blend")), 1118481);
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_hermannbrighttest, 0)), "image_blend")), 2236962);
    EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_brightnessguide, 0)), "image_index")), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LevelSelect, ARoomWithoutTheModeButtonsDrawsNoHighlight) {
    // A level select holding only its manager (and the "Cubes" layer).
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    gamepack::RoomLayerDesc cubes;
    cubes.name = lay::Cubes;
    cubes.id = 1000002;
    cubes.type = 1;
    cubes.depth = 1000;
    room.layers.push_back(cubes);
    harness::PlaceInstance(room, obj::o_levelselect, 640, 110, 1);
    harness::HarnessOptions options;
    options.room = harness::FixtureRoom{rm::LevelSelect, room};
    GameHarness h(options);
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    // A total of 10 opens endless mode, so the only reason left for no highlight is that the
    // buttons are absent.
    levels_test::Beat(h, 10);  // endless open: the highlight would be drawn
    h.Goto(rm::LevelSelect);
    h.Calls().Clear();
    h.Step(3);
    EXPECT_EQ(h.Calls().Count("draw_roundrect_color"), 0);
    EXPECT_GT(h.Calls().Count("draw_sprite_ext"), 0);  // the emblem still is
    // The game must still be running after three steps, so the manager's step and draw code run
    // without the buttons and without halting.
    EXPECT_TRUE(h.Running());
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_levelselect_test
