// The first playable puzzle on the puzzle core: the checker-shadow room
// chooses its faker from the seeded sequence, a pick on the faker wins and
// is saved, a wrong pick is marked and paces the player, the debug key
// solves the room, and the squares' hit boxes never overlap.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_checker_shadow_test {

using harness::GameHarness;
using puzzle_test::Controller;
using puzzle_test::EnterCheckerRoom;
using puzzle_test::Num;
using puzzle_test::Squares;
using puzzle_test::Start;
using puzzle_test::TestFrame;
using ::testing::HasSubstr;

namespace {

struct Figure {
    int32_t id;
    double x, y, nid, iid, cantbefaker, accused, blend;
};

std::vector<Figure> Figures(GameHarness& h) {
    TestFrame t;
    std::vector<Figure> out;
    for (int32_t id : Squares(h)) {
        auto on = t.F.on(id);
        out.push_back({id, Num(on.get(bv::x)), Num(on.get(bv::y)), Num(on.get(v::nid)), Num(on.get(v::iid)),
                       Num(on.get(v::i_cantbefaker)), Num(on.get(v::accusedstate)), Num(on.get(bv::image_blend))});
    }
    return out;
}

double ControllerVar(GameHarness& h, gs::GameVar var) {
    TestFrame t;
    return Num(t.F.on(Controller(h)).get(var));
}

// Moves the pointer onto a square and clicks it there.
void Pick(GameHarness& h, const Figure& f) {
    h.MouseTo(static_cast<int>(f.x), static_cast<int>(f.y));
    h.Step(1);
    h.Click(harness::mb::Left);
}

const Figure* Faker(const std::vector<Figure>& figures, double rand) {
    for (const Figure& f : figures)
        if (f.iid == rand) return &f;
    return nullptr;
}

}  // namespace

// The set-up's log lines, its candidates and its numbering, by score and
// difficulty: round(1 + points / 25 * 8) squares at the base difficulty,
// every square with a flag on.
TEST(CheckerShadow, SetUpReleasesCandidatesAndChoosesTheFaker) {
    const struct {
        double points;
        std::vector<int> flags;
        int viable;
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 1},  {10, {0, 0, 0, 0, 0}, 4}, {12.5, {0, 0, 0, 0, 0}, 5},
        {25, {0, 0, 0, 0, 0}, 9}, {0, {0, 1, 0, 0, 0}, 9},  {0, {0, 0, 0, 0, 1}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "points " << c.points << ", flag row " << c.flags[1] << c.flags[4]);
        GameHarness h({.seed = 3});
        ASSERT_TRUE(h.Started());
        EnterCheckerRoom(h, {.points = c.points, .flags = c.flags});
        EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
        const double rand = ControllerVar(h, v::rand);
        EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: " + std::to_string(c.viable) + "\n"));
        EXPECT_THAT(h.Log(), HasSubstr("Chose nr " + std::to_string(static_cast<int>(rand) + 1) +
                                       " out of 9 instances."));
        EXPECT_EQ(Num(h.Global(v::prevrandom)), rand);
        EXPECT_EQ(ControllerVar(h, v::inited), 1);
        const std::vector<Figure> figures = Figures(h);
        ASSERT_EQ(figures.size(), 9u);
        int candidates = 0;
        double nextNid = 0;
        for (size_t k = 0; k < figures.size(); ++k) {
            const Figure& f = figures[k];
            EXPECT_EQ(f.iid, static_cast<double>(k));
            if (f.cantbefaker == 0) {
                EXPECT_EQ(f.nid, nextNid) << "candidates numbered without gaps";
                nextNid += 1;
                ++candidates;
            } else {
                EXPECT_EQ(f.nid, -1);
                EXPECT_NE(f.iid, rand) << "the faker is a candidate";
            }
        }
        EXPECT_EQ(candidates, c.viable);
        const Figure* faker = Faker(figures, rand);
        ASSERT_NE(faker, nullptr);
        EXPECT_EQ(faker->cantbefaker, 0);
    }
}

// The backgrounds are drawn, not only switched on: each distraction draws
// its own image over the whole room at full alpha once faded in, and the
// others draw nothing; the finish background draws nothing until the win
// and then fades in over the room.
TEST(CheckerShadow, EachDistractionDrawsItsBackgroundAndTheWinDrawsTheFinish) {
    struct Background {
        int flag;  // entry of the distraction flags
        int32_t sprite;
        std::set<uint32_t> texels;  // some of what its image shows
    };
    const Background backgrounds[] = {
        {1, spr::spr_bg_moving, {0x909090, 0x707070}},
        {2, spr::spr_bg_radial, {}},
        {3, spr::spr_fg_blocker, {0x505050}},
    };
    for (int on = -1; on < 3; ++on) {
        SCOPED_TRACE(testing::Message() << "flag " << (on < 0 ? -1 : backgrounds[on].flag));
        GameHarness h({.seed = 6, .recordGl = true});
        ASSERT_TRUE(h.Started());
        std::vector<int> flags = {0, 0, 0, 0, 0};
        if (on >= 0) flags[static_cast<size_t>(backgrounds[on].flag)] = 1;
        EnterCheckerRoom(h, {.flags = flags});
        h.Step(12);
        h.GL().ClearCalls();
        h.Step(1);
        for (int b = 0; b < 3; ++b) {
            const puzzle_test::DrawnSprite drawn = puzzle_test::Drawn(h, backgrounds[b].sprite);
            if (b != on) {
                EXPECT_EQ(drawn.triangles, 0) << b;
                continue;
            }
            EXPECT_TRUE(drawn.Covers(0, 0, 1280, 720))
                << drawn.left << " " << drawn.top << " " << drawn.right << " " << drawn.bottom;
            EXPECT_EQ(drawn.alpha, 255);
            EXPECT_FALSE(drawn.texels.empty());
            for (uint32_t texel : backgrounds[b].texels) EXPECT_EQ(drawn.texels.count(texel), 1u) << std::hex << texel;
        }
        EXPECT_EQ(puzzle_test::Drawn(h, spr::spr_bg_finish).triangles, 0) << "not before the win";
        if (on >= 0) continue;

        const std::vector<Figure> figures = Figures(h);
        const Figure* faker = Faker(figures, ControllerVar(h, v::rand));
        ASSERT_NE(faker, nullptr);
        Pick(h, *faker);
        ASSERT_EQ(Num(h.Global(v::won)), 1);
        h.GL().ClearCalls();
        h.Step(1);
        const puzzle_test::DrawnSprite early = puzzle_test::Drawn(h, spr::spr_bg_finish);
        EXPECT_GT(early.alpha, 0);
        EXPECT_LT(early.alpha, 128) << "fading in";
        h.Step(30);
        h.GL().ClearCalls();
        h.Step(1);
        const puzzle_test::DrawnSprite finish = puzzle_test::Drawn(h, spr::spr_bg_finish);
        EXPECT_TRUE(finish.Covers(0, 0, 1280, 720));
        EXPECT_EQ(finish.alpha, 255);
        EXPECT_EQ(finish.texels, (std::set<uint32_t>{0x606060, 0xA0A0A0})) << "the checker";
        EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    }
}

// A pick on the faker wins: won, the points of a hit, the square found, a
// hit mark, the green flash, every square stopped, the standing saved.
TEST(CheckerShadow, PickingTheFakerWinsAndSaves) {
    GameHarness h({.seed = 5});
    ASSERT_TRUE(h.Started());
    EnterCheckerRoom(h, {.points = 10});
    const std::vector<Figure> figures = Figures(h);
    const Figure* faker = Faker(figures, ControllerVar(h, v::rand));
    ASSERT_NE(faker, nullptr);
    Pick(h, *faker);
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 15);
    TestFrame t;
    EXPECT_EQ(Num(t.F.on(faker->id).get(v::accusedstate)), -1);
    ASSERT_EQ(h.Count(obj::o_validation), 1);
    EXPECT_EQ(Num(t.F.on(obj::o_validation).get(bv::image_index)), 1) << "the hit frame";
    EXPECT_EQ(Num(t.F.on(obj::o_KESTRAVO).get(bv::image_blend)), 32768);
    for (const Figure& f : figures) EXPECT_EQ(Num(t.F.on(f.id).get(v::dir)), 0) << "stopped";
    const harness::SavedFile save = h.SaveFile("user-default/save.ini");
    ASSERT_TRUE(save.exists);
    EXPECT_THAT(save.text, HasSubstr("[CheckerShadow]"));
    EXPECT_THAT(save.text, HasSubstr("Progress=\"15.000000\""));
    EXPECT_EQ(Num(h.Global(v::progress)[rm::CheckerShadow]), 15);
    // No further pick counts once the puzzle is won.
    for (const Figure& f : figures)
        if (f.id != faker->id && f.cantbefaker == 0) {
            Pick(h, f);
            h.Step(1);
            EXPECT_EQ(Num(t.F.on(f.id).get(v::accusedstate)), 0);
        }
    EXPECT_EQ(Num(h.Global(v::points)), 15);
}

// A wrong pick is judged a step later: the square is marked, a point is
// lost, a miss mark shows for 36 steps and no pick is taken meanwhile; once
// it is gone the faker can still be found.
TEST(CheckerShadow, AWrongPickIsMarkedAndTheMarkPacesThePlayer) {
    GameHarness h({.seed = 11});
    ASSERT_TRUE(h.Started());
    EnterCheckerRoom(h, {.points = 10});
    const std::vector<Figure> figures = Figures(h);
    const double rand = ControllerVar(h, v::rand);
    const Figure* faker = Faker(figures, rand);
    ASSERT_NE(faker, nullptr);
    const auto wrong = std::find_if(figures.begin(), figures.end(),
                                    [&](const Figure& f) { return f.cantbefaker == 0 && f.iid != rand; });
    ASSERT_NE(wrong, figures.end());
    Pick(h, *wrong);
    TestFrame t;
    EXPECT_EQ(Num(t.F.on(wrong->id).get(v::accusedstate)), 0) << "judged one step late";
    ASSERT_EQ(h.Count(obj::o_validation), 0);
    h.Step(1);
    EXPECT_EQ(Num(t.F.on(wrong->id).get(v::accusedstate)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 9);
    EXPECT_EQ(Num(h.Global(v::won)), 0);
    ASSERT_EQ(h.Count(obj::o_validation), 1);
    EXPECT_EQ(Num(t.F.on(obj::o_validation).get(bv::image_index)), 0) << "the miss frame";
    EXPECT_EQ(Num(t.F.on(obj::o_KESTRAVO).get(bv::image_blend)), 255);
    EXPECT_TRUE(h.SaveFile("user-default/save.ini").Contains("Progress=\"9.000000\""));

    // The mark lives 36 of its steps (its first ran in the step that made
    // it): 10 growing, 26 fading. A pick on the faker meanwhile is ignored.
    Pick(h, *faker);
    EXPECT_EQ(Num(h.Global(v::won)), 0) << "no pick while the mark exists";
    int frames = 3;  // the pick's three frames
    while (h.Count(obj::o_validation) > 0 && frames < 100) {
        h.Step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 35);
    Pick(h, *faker);
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 14);
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
}

// Holding E in debug mode accuses one numbered square after another, once
// alarm 0 (8 steps) has run down, until the faker is found; outside debug mode it does
// nothing.
TEST(CheckerShadow, HoldingEInDebugModeSolvesTheRoom) {
    for (double debug : {1.0, 0.0}) {
        SCOPED_TRACE(debug);
        GameHarness h({.seed = 9});
        ASSERT_TRUE(h.Started());
        // Under focus controls: under the pointer the first key press only
        // switches the controls and clears the keys.
        EnterCheckerRoom(h, {.points = 25, .debug = debug, .inputmethod = 1});
        h.Press(harness::vk::Key('E'));
        int steps = 0;
        while (Num(h.Global(v::won)) == 0 && steps < 200) {
            h.Step(1);
            ++steps;
        }
        h.Release(harness::vk::Key('E'));
        EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
        const std::vector<Figure> figures = Figures(h);
        const double rand = ControllerVar(h, v::rand);
        if (debug == 0) {
            EXPECT_EQ(Num(h.Global(v::won)), 0);
            for (const Figure& f : figures) EXPECT_EQ(f.accused, 0);
            continue;
        }
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        for (const Figure& f : figures) {
            const double want = f.iid < rand ? 1 : f.iid == rand ? -1 : 0;
            EXPECT_EQ(f.accused, want) << "accused in figure order up to the faker";
        }
        // Alarm 0 of 8 fires in the 8th step after an accusation and reads -1
        // from the step after: one accusation every 9 steps.
        EXPECT_EQ(steps, static_cast<int>(rand) * 9 + 1);
    }
}

// The debug key accuses figures in play only: with one square in play (no
// points yet) that square, the faker, is accused at once and no square out
// of play is judged.
TEST(CheckerShadow, HoldingEAccusesOnlyFiguresInPlay) {
    GameHarness h({.seed = 9});
    ASSERT_TRUE(h.Started());
    EnterCheckerRoom(h, {.points = 0, .debug = 1, .inputmethod = 1});
    h.Press(harness::vk::Key('E'));
    h.Step(20);
    h.Release(harness::vk::Key('E'));
    EXPECT_EQ(Num(h.Global(v::won)), 1);
    EXPECT_EQ(Num(h.Global(v::points)), 5) << "one hit, no miss";
    for (const Figure& f : Figures(h)) EXPECT_EQ(f.accused, f.cantbefaker == 0 ? -1 : 0) << f.iid;
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
}

// No two pickable figures overlap: their hit boxes, as their Create set
// them, lie apart (a point on a shared edge would pick both).
TEST(CheckerShadow, NoTwoPickableFiguresOverlap) {
    GameHarness h({.seed = 2});
    ASSERT_TRUE(h.Started());
    EnterCheckerRoom(h, {.points = 25});
    TestFrame t;
    struct Box {
        double l, t, r, b;
    };
    std::vector<Box> boxes;
    const double figures = Num(t.F.on(obj::o_controllerparent).get(v::illusioninstance));
    const int n = h.Count(figures);
    for (int k = 0; k < n; ++k) {
        auto on = t.F.on(h.Find(figures, k));
        if (Num(on.get(v::i_cantbefaker)) > 0.5) continue;
        const double x = Num(on.get(bv::x)), y = Num(on.get(bv::y));
        boxes.push_back({x + Num(on.get(v::i_left)), y + Num(on.get(v::i_top)), x + Num(on.get(v::i_right)),
                         y + Num(on.get(v::i_bottom))});
    }
    ASSERT_EQ(boxes.size(), 9u);
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const Box &p = boxes[a], &q = boxes[b];
            EXPECT_TRUE(p.r < q.l || q.r < p.l || p.b < q.t || q.b < p.t) << a << " and " << b;
        }
}

// Squares that do overlap (moving ones can) still take one click as one
// pick: with the faker among them the puzzle is won with no miss, without
// it exactly one miss is judged.
TEST(CheckerShadow, OneClickOnOverlappingSquaresCountsOnce) {
    gamepack::RoomDesc room = puzzle_test::CheckerFixtureRoom();
    harness::PlaceInstance(room, obj::o_checkercontrol, 0, 0, 1);
    harness::PlaceInstance(room, obj::o_checkergridsquare, 600, 300, 2);
    harness::PlaceInstance(room, obj::o_checkergridsquare, 640, 310, 3);
    harness::PlaceInstance(room, obj::o_checkergridsquare, 300, 600, 4);
    int seen[2] = {0, 0};
    for (int64_t seed = 1; seed < 40 && (seen[0] == 0 || seen[1] == 0); ++seed) {
        GameHarness h({.seed = seed, .room = harness::FixtureRoom{rm::CheckerShadow, room}});
        ASSERT_TRUE(h.Started());
        EnterCheckerRoom(h, {.points = 20});
        ASSERT_THAT(h.Errors(), ::testing::IsEmpty());
        const double rand = ControllerVar(h, v::rand);
        const bool fakerUnderClick = rand < 2;
        if (seen[fakerUnderClick] > 0) continue;
        ++seen[fakerUnderClick];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", faker under the click " << fakerUnderClick);
        h.MouseTo(620, 305);
        h.Step(1);
        h.Click(harness::mb::Left);
        h.Step(2);
        int misses = 0;
        for (const Figure& f : Figures(h)) misses += f.accused == 1;
        EXPECT_EQ(Num(h.Global(v::won)), fakerUnderClick ? 1 : 0);
        EXPECT_EQ(misses, fakerUnderClick ? 0 : 1);
        EXPECT_EQ(Num(h.Global(v::points)), fakerUnderClick ? 25 : 19);
        EXPECT_EQ(h.Count(obj::o_validation), 1) << "one mark";
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 1);
}

// A square gone before the set-up is not touched by it: the others are
// numbered and shaped, and nothing fails.
TEST(CheckerShadow, ASquareGoneBeforeTheSetUpIsLeftOut) {
    GameHarness h({.seed = 4});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    puzzle_test::SetStartGlobals(h, {.points = 25});
    h.Goto(rm::CheckerShadow);
    const std::vector<int32_t> placed = Squares(h);
    ASSERT_EQ(placed.size(), 9u);
    h.Call("instance_destroy", {placed[4]});
    h.Step(1);
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    EXPECT_THAT(h.Log(), HasSubstr("Viable fakers: 8\n"));
    const std::vector<Figure> figures = Figures(h);
    ASSERT_EQ(figures.size(), 8u);
    for (size_t k = 0; k < figures.size(); ++k) {
        EXPECT_NE(figures[k].id, placed[4]);
        EXPECT_EQ(figures[k].nid, static_cast<double>(k));
    }
}

}  // namespace game_checker_shadow_test
