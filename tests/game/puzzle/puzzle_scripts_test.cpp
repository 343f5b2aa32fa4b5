// The puzzle core's scripts on the real game: the difficulty flags and the
// shuffle stages' pairs, score recording, the judge's scoring by play mode,
// the transition query and the number label's colours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/puzzle/puzzle_support.h"

namespace game_puzzle_scripts_test {

using harness::GameHarness;
using puzzle_test::Array;
using puzzle_test::Num;
using puzzle_test::Start;
using puzzle_test::TestFrame;

namespace {

// Reads entries 0 to 4 of the distractions global as numbers, so it expects that array to hold at
// least five flags, as every table here sets.
std::vector<double> Flags(GameHarness& h) {
    std::vector<double> out;
    const gs::Val flags = h.Global(v::distractions);
    for (int i = 0; i < 5; ++i) out.push_back(Num(flags[i]));
    return out;
}

}  // namespace

// Starts from the game's start globals, then checks three scripts in turn on one harness: the
// difficulty query, clearing every flag, and setting the pairs for each shuffle stage.
TEST(DifficultyFlags, QueryClearAndShuffleStages) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    puzzle_test::SetStartGlobals(h, {});
    TestFrame t;
    // difficulty(n) by the flags set.
    const struct {
        // Written whole into the distractions global before the six queries of its row.
        std::vector<double> flags;
        std::vector<double> answers;  // difficulty(1) .. difficulty(6)
    } queries[] = {
        {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
        {{1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}},
    };
    // Flag i answers as difficulty(i + 2), and difficulty(1) answers 1 only when no flag is set.
    // In the third row, flags 0 and 2 are set, so difficulty(2) and difficulty(4) are 1 and the
    // rest are 0.
    for (const auto& q : queries) {
        // A new array replaces the old one each time, so one row's flags never carry into the next
        // row.
        h.SetGlobal(v::distractions, Array(q.flags));
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(Num(t.F.script(krl_Script_difficulty, n)), q.answers[n - 1]) << "difficulty(" << n << ")";
    }
    // The last query row left flags 0 and 2 set, so the zeros expected next come from this script.
    t.F.script(krl_Script_disable_distractions);
    EXPECT_EQ(Flags(h), (std::vector<double>{0, 0, 0, 0, 0}));

    // The shuffle stages' pairs; endless play leaves the player's flags.
    const struct {
        // These are the globals the script reads. before holds the flags written before the call,
        // and after holds the flags expected once it returns.
        double level, endless;
        std::vector<double> before, after;
    } stages[] = {
        {1, 0, {0, 0, 0, 0, 1}, {1, 1, 0, 0, 0}}, {2, 0, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}},
        {3, 0, {0, 1, 0, 0, 0}, {1, 0, 1, 0, 0}}, {4, 0, {0, 0, 0, 0, 0}, {0, 0, 1, 1, 0}},
        {5, 0, {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}}, {6, 0, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
        {3, 1, {0, 1, 0, 0, 1}, {0, 1, 0, 0, 1}},
    };
    // The stages set flags 0+1, 1+2, 0+2, 2+3 and 0+3 for levels 1 to 5, and level 6 sets none.
    // The earlier flags do not survive: level 1 drops flag 4, and level 6 clears all five. In
    // endless mode the array is left as it was.
    for (const auto& s : stages) {
        SCOPED_TRACE(testing::Message() << "stage " << s.level << ", endless " << s.endless);
        h.SetGlobal(v::level, s.level);
        h.SetGlobal(v::endlessmode, s.endless);
        h.SetGlobal(v::distractions, Array(s.before));
        t.F.script(krl_Script_set_shuffle_distractions);
        EXPECT_EQ(Flags(h), s.after);
    }
    // Any script error raised during the whole test fails it here.
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
}

TEST(ScoreRecording, TheStandingGoesIntoTheRightEntry) {
    const struct {
        // In every case the stored value is (level - 1) * pointstowin + points. For example, level
        // 3 with pointstowin 20 and points 7 gives 2 * 20 + 7 = 47.
        double level, pointstowin, points, shuffle, tester;
        double own, shuffleEntry;  // progress[CheckerShadow], progress[UltimateShuffle] after
    } cases[] = {
        {3, 20, 7, 0, 0, 47, 0},   // reads back as 2 levels and 7 points
        {1, 25, 25, 0, 0, 25, 0},  // a completed level: one more level, 0 points
        {2, 25, 10, 1, 0, 0, 35},  // shuffle play adds up in the shuffle room's entry
        {3, 20, 7, 0, 1, 0, 0},    // nothing while the tester plays
    };
    // Each case gets a new harness, so the progress entries start at zero and a tester instance
    // from one case is gone in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " points " << c.points);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        puzzle_test::SetStartGlobals(h, {});
        h.SetGlobal(v::level, c.level);
        h.SetGlobal(v::pointstowin, c.pointstowin);
        h.SetGlobal(v::points, c.points);
        h.SetGlobal(v::shufflemode, c.shuffle);
        // The shuffle type is the same in every case, but only the case with shufflemode 1 writes
        // to that entry instead of the room passed in.
        h.SetGlobal(v::shuffletype, rm::UltimateShuffle);
        // An o_autoQA instance is all that marks the tester as playing, and while it exists
        // nothing is recorded.
        if (c.tester) h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA});
        TestFrame t;
        t.F.script(krl_Script_savescore, rm::CheckerShadow);
        EXPECT_EQ(Num(h.Global(v::progress)[rm::CheckerShadow]), c.own);
        EXPECT_EQ(Num(h.Global(v::progress)[rm::UltimateShuffle]), c.shuffleEntry);
    }
}

// The judge by play mode: points, flash, counters, the accused state, the
// sounds and whether the standing is saved.
TEST(Judging, ScoresEachPickByPlayMode) {
    // A single pick, given as the globals before it and the values expected after it. Across the
    // table, a hit adds pointsperhit, stops at pointstowin and sets accused to -1. A miss adds
    // pointspermiss but stops at 0, and sets accused to 1. Endless play leaves points unchanged
    // and skips the flash. In the tutorial a hit leaves the streak and a miss leaves the points.
    // The streak reads 9 after a hit from 9, and the endless counters read 49 and 19 after a hit
    // from those values.
    struct Case {
        const char* name;
        int32_t room;
        double hit, points, endless, consecutive, infinite, difficult;
        std::vector<double> flags;
        bool finalStage, tester;
        // after
        double pointsAfter, consecutiveAfter, infiniteAfter, difficultAfter, accused, blend;
        const char* sound;  // the sound_pitch call's first argument's name
        bool saved;
    };
    const Case cases[] = {
        {"hit", rm::CheckerShadow, 1, 10, 0, 3, 0, 0, {0, 0, 0, 0, 0}, false, false, 15, 4, 0, 0, -1, 32768, "hit",
         true},
        {"hit completing the level", rm::CheckerShadow, 1, 20, 0, 0, 0, 0, {0, 0, 0, 0, 0}, false, false, 25, 1, 0,
         0, -1, 32768, "win", true},
        {"hit at the threshold", rm::CheckerShadow, 1, 25, 0, 0, 0, 0, {0, 0, 0, 0, 0}, false, false, 25, 1, 0, 0,
         -1, 32768, "win", true},
        {"tenth hit in a row", rm::CheckerShadow, 1, 0, 0, 9, 0, 0, {0, 0, 0, 0, 0}, false, false, 5, 9, 0, 0, -1,
         32768, "hit", true},
        {"tutorial hit keeps the streak", rm::Tutorial, 1, 0, 0, 4, 0, 0, {0, 0, 0, 0, 0}, false, false, 5, 4, 0, 0,
         -1, 32768, "hit", true},
        {"endless hit with three flags", rm::CheckerShadow, 1, 10, 1, 0, 3, 5, {1, 1, 1, 0, 0}, false, false, 10, 1,
         4, 6, -1, 0, "hit", false},
        {"endless hit, counters at their thresholds", rm::CheckerShadow, 1, 10, 1, 0, 49, 19, {1, 1, 1, 0, 0},
         false, false, 10, 1, 49, 19, -1, 0, "hit", false},
        {"silent hit while the tester plays", rm::CheckerShadow, 1, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, false, true, 5,
         1, 0, 0, -1, 32768, nullptr, false},
        {"miss", rm::CheckerShadow, 0, 10, 0, 5, 0, 0, {0, 0, 0, 0, 0}, false, false, 9, 0, 0, 0, 1, 255, "miss",
         true},
        {"miss at 0 points", rm::CheckerShadow, 0, 0, 0, 5, 0, 0, {0, 0, 0, 0, 0}, false, false, 0, 0, 0, 0, 1, 255,
         "miss", true},
        {"miss in the tutorial", rm::Tutorial, 0, 10, 0, 5, 0, 0, {0, 0, 0, 0, 0}, false, false, 10, 0, 0, 0, 1, 255,
         "miss", true},
        {"miss in endless play", rm::CheckerShadow, 0, 10, 1, 5, 0, 0, {0, 0, 0, 0, 0}, false, false, 10, 0, 0, 0, 1,
         255, "miss", false},
        {"miss while the tester plays", rm::CheckerShadow, 0, 10, 0, 0, 0, 0, {0, 0, 0, 0, 0}, false, true, 9, 0, 0,
         0, 1, 255, "miss", false},
        {"miss in the final Ultimate Shuffle stage", rm::CheckerShadow, 0, 10, 0, 0, 0, 0, {0, 0, 0, 0, 0}, true,
         false, 4, 0, 0, 0, 1, 255, "miss", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new harness at a fixed seed, so one case's globals, instances and saves
        // cannot reach the next.
        GameHarness h({.seed = 6});
        ASSERT_TRUE(h.Started());
        // The points given here are overwritten below; this entry supplies pointstowin 25,
        // pointsperhit 5 and pointspermiss -1.
        puzzle_test::EnterCheckerRoom(h, {.points = 25});
        if (c.room != rm::CheckerShadow) {
            // Only the room's index matters to the judge.
            h.Goto(c.room);
            // One step lets the room change take effect before the judge runs.
            h.Step(1);
        }
        h.SetGlobal(v::points, c.points);
        h.SetGlobal(v::endlessmode, c.endless);
        h.SetGlobal(v::consecutivewins, c.consecutive);
        h.SetGlobal(v::infinitewins, c.infinite);
        h.SetGlobal(v::difficultwins, c.difficult);
        h.SetGlobal(v::distractions, Array(c.flags));
        // Shuffle play, the last level and a miss penalty of -2 together take 10 points down to 4
        // in this case.
        if (c.finalStage) {
            h.SetGlobal(v::shufflemode, 1);
            h.SetGlobal(v::shuffletype, rm::UltimateShuffle);
            h.SetGlobal(v::level, 6);
            h.SetGlobal(v::pointspermiss, -2);
        }
        if (c.tester) h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA});
        TestFrame t;
        // Zeroed so that the blend checked below comes only from this pick, or stays 0 when there
        // is no flash.
        t.F.on(obj::o_KESTRAVO).set(bv::image_blend, 0);
        // The square sits at 100,100 while the pick is made at 100,120, so the mark's position
        // shows that it follows the arguments.
        const gs::Val subject = h.Call("instance_create_depth", {100, 100, 0, obj::o_checkergridsquare});
        // Clearing the record leaves only the calls made by the judge for the sound checks.
        h.Calls().Clear();
        // The judge runs with the square as self; its arguments are the pick's x, y and whether it
        // was a hit.
        for (auto _ : t.F.with(subject)) t.F.script(krl_Script_scr_validate, 100, 120, c.hit);
        EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
        EXPECT_EQ(Num(h.Global(v::won)), c.hit);
        EXPECT_EQ(Num(h.Global(v::points)), c.pointsAfter);
        EXPECT_EQ(Num(h.Global(v::consecutivewins)), c.consecutiveAfter);
        EXPECT_EQ(Num(h.Global(v::infinitewins)), c.infiniteAfter);
        EXPECT_EQ(Num(h.Global(v::difficultwins)), c.difficultAfter);
        EXPECT_EQ(Num(t.F.on(subject).get(v::accusedstate)), c.accused);
        EXPECT_EQ(Num(t.F.on(obj::o_KESTRAVO).get(bv::image_blend)), c.blend);
        // The mark stands where the pick was made, showing the verdict.
        const gs::Val mark = gs::Val(h.Find(obj::o_validation, 0));
        EXPECT_EQ(Num(t.F.on(mark).get(bv::x)), 100);
        EXPECT_EQ(Num(t.F.on(mark).get(bv::y)), 120);
        // The mark shows frame 1 for a hit and frame 0 for a miss.
        EXPECT_EQ(Num(t.F.on(mark).get(bv::image_index)), c.hit);
        const auto sounds = h.Calls().Named("audio_play_sound_on");
        if (c.sound == nullptr) {
            EXPECT_TRUE(sounds.empty());
        } else {
            // Argument 1 of the single audio_play_sound_on call is the sound. Any of the three hit
            // sounds is accepted for a hit.
            ASSERT_EQ(sounds.size(), 1u);
            const int s = static_cast<int>(sounds[0].Num(1));
            const std::string want = c.sound;
            if (want == "hit")
                EXPECT_TRUE(s == snd::snd_hit1 || s == snd::snd_hit2 || s == snd::snd_hit3) << s;
            else
                EXPECT_EQ(s, want == "win" ? snd::snd_win : snd::snd_miss);
        }
        // Whether the save file exists shows whether the judge saved the standing.
        EXPECT_EQ(h.SaveFile("user-default/save.ini").exists, c.saved);
        if (c.finalStage) {
            // Every square but the faker shows as accused; the hit that
            // follows wins without points or flash.
            const double rand = Num(t.F.on(obj::o_checkercontrol).get(v::rand));
            for (int32_t id : puzzle_test::Squares(h))
                EXPECT_EQ(Num(t.F.on(id).get(v::accusedstate)), Num(t.F.on(id).get(v::iid)) == rand ? 0 : 1);
            t.F.on(obj::o_KESTRAVO).set(bv::image_blend, 0);
            const gs::Val faker =
                gs::Val(h.Find(obj::o_checkergridsquare, static_cast<int32_t>(rand)));
            // After the miss, picking the faker still sets won, but leaves points at 4 and the
            // blend at 0.
            for (auto _ : t.F.with(faker)) t.F.script(krl_Script_scr_validate, 10, 10, 1);
            EXPECT_EQ(Num(h.Global(v::won)), 1);
            EXPECT_EQ(Num(h.Global(v::points)), 4);
            EXPECT_EQ(Num(t.F.on(obj::o_KESTRAVO).get(bv::image_blend)), 0);
        }
    }
}

TEST(TransitionQuery, EitherTransitionObjectCounts) {
    const struct {
        bool room, soft;
        double active;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
    for (const auto& c : cases) {
        GameHarness h;
        ASSERT_TRUE(h.Started());
        if (c.room) h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
        if (c.soft) h.Call("instance_create_depth", {0, 0, 0, obj::o_softtransition});
        TestFrame t;
        // On failure, the message prints the room and soft flags of the case.
        EXPECT_EQ(Num(t.F.script(krl_Script_transition_active)), c.active) << c.room << c.soft;
    }
}

// The label's colours by the figure's state, and nothing at all while
// labels are off, hidden for a moment, or for an unnumbered instance.
TEST(NumberLabels, ColoursFollowThePicksState) {
    const struct {
        const char* name;
        // n is the number drawn; a negative n, as in the unnumbered case, draws nothing.
        double showids, temphide, n, blink;
        // argc selects whether the state argument is passed at all. Leaving it out draws the same
        // as state 0.
        int argc;
        double state;
        bool drawn;
        double colour, outline, alpha;
    } cases[] = {
        {"plain", 1, 0, 3, 0, 4, 0, true, 0, 16777215, 1},
        {"without a state", 1, 0, 3, 0, 3, 0, true, 0, 16777215, 1},
        {"wrong pick", 1, 0, 3, 0, 4, 1, true, 16777215, 255, 0.8},
        {"found, blinking", 1, 0, 3, 0.25, 4, -1, true, 32768, 16777215, 0.6},
        {"labels off", 0, 0, 3, 0, 4, 0, false, 0, 0, 0},
        {"hidden for a moment", 1, 1, 3, 0, 4, 0, false, 0, 0, 0},
        {"unnumbered", 1, 0, -3, 0, 4, 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        puzzle_test::EnterCheckerRoom(h, {});
        h.SetGlobal(v::showids, c.showids);
        h.SetGlobal(v::temphideids, c.temphide);
        h.SetGlobal(v::blink, c.blink);
        TestFrame t;
        const gs::Val square = gs::Val(h.Find(obj::o_checkergridsquare, 0));
        h.Calls().Clear();
        for (auto _ : t.F.with(square)) {
            // The same square and position are used for both call shapes, so only the argument
            // count differs.
            if (c.argc == 4)
                t.F.script(krl_Script_scr_shownumber, c.n, 10.4, 20.6, c.state);
            else
                t.F.script(krl_Script_scr_shownumber, c.n, 10.4, 20.6);
        }
        const auto text = h.Calls().Named("draw_text_transformed_color");
        if (!c.drawn) {
            EXPECT_TRUE(text.empty());
            // When nothing is drawn, the font is not set either.
            EXPECT_EQ(h.Calls().Count("draw_set_font"), 0) << "the draw state is left alone";
            continue;
        }
        ASSERT_EQ(text.size(), 1u);
        // The label is the number as an integer string, so 3 is drawn as "3".
        EXPECT_EQ(text[0].args[2].text, std::to_string(static_cast<int>(c.n)));
        // The position is rounded: 10.4 is drawn at 10 and 20.6 at 21.
        EXPECT_EQ(text[0].Num(0), 10);
        EXPECT_EQ(text[0].Num(1), 21);
        // Argument 6 is the text colour and argument 10 its alpha. Alpha is 1 when plain, 0.8 for
        // a wrong pick and 0.6 when found while blinking.
        EXPECT_EQ(text[0].Num(6), c.colour);
        EXPECT_NEAR(text[0].Num(10), c.alpha, 1e-9);
        // The outline: eight copies in the outline colour, under the text.
        const auto under = h.Calls().Named("draw_text_ext_transformed_color");
        // Only the first outline copy is checked; argument 8 is its colour, and argument 12 must
        // match the text's alpha.
        ASSERT_EQ(under.size(), 8u);
        EXPECT_EQ(under[0].Num(8), c.outline);
        EXPECT_NEAR(under[0].Num(12), c.alpha, 1e-9);
    }
}

}  // namespace game_puzzle_scripts_test
