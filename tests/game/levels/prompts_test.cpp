// The prompts between puzzles: the offer to go on or take a break that the
// controller puts over the held cover after a won difficulty, its answers by
// pointer and keys, the pressed look and the slider taking the hold, the
// new-unlock badge, the key prompts and the place at the window centre.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "tests/game/levels/levels_support.h"

namespace game_prompts_test {

using gs::Val;
using harness::GameHarness;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::SetVar;
using levels_test::Var;
using ::testing::IsEmpty;
namespace vk = harness::vk;

namespace {

// Window centre (640, 360): continue at (940, 290), take a break at (770, 290).
constexpr int kContinueX = 940, kBreakX = 770, kButtonY = 290;

class Prompts : public ::testing::Test {
protected:
    // The first difficulty of a three-difficulty puzzle won: the click on
    // the won puzzle brings the held transition with the offer.
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(7);
        Val table = h.Global(v::difficulties);
        table.at(rm::Ponzo) = 3;
        h.SetGlobal(v::difficulties, table);
        h.Goto(rm::Ponzo);
        h.Step(1);
    }
    void WinAndClick() {
        h.SetGlobal(v::level, 1);
        h.SetGlobal(v::points, 25);
        h.SetGlobal(v::won, 1);
        h.SetGlobal(v::cursorhover, 1);
        // A mouse player's click (a focus player's first click only switches
        // to the mouse).
        h.SetGlobal(v::inputmethod, 0);
        h.MouseTo(20, 700);
        h.Click(harness::mb::Left);
        ASSERT_EQ(h.Count(obj::o_promptcontinue), 1);
        ASSERT_EQ(h.Count(obj::o_prompttakebreak), 1);
        ASSERT_EQ(h.Count(obj::o_transition), 1);
    }
    Val Continue() { return gs::Val(h.Find(obj::o_promptcontinue, 0)); }
    Val TakeBreak() { return gs::Val(h.Find(obj::o_prompttakebreak, 0)); }
    Val Transition() { return gs::Val(h.Find(obj::o_transition, 0)); }
    Val Slider() { return gs::Val(h.Find(obj::o_difficultyslider, 0)); }
    // The half size of the frame drawn last at the given centre (-1: none).
    double FrameHalf(int cx) {
        double half = -1;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_roundrect_color"))
            if (c.Num(0) + c.Num(2) == 2.0 * cx) half = (c.Num(2) - c.Num(0)) / 2;
        return half;
    }
    // The key prompts drawn in the last frames, half-size key caps of the
    // default map: (key sprite, centre x, centre y).
    std::vector<std::vector<double>> KeyIcons() {
        std::vector<std::vector<double>> out;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_sprite_ext")) {
            const double sprite = c.Num(0);
            if ((sprite == static_cast<double>(spr::spr_key_tab) || sprite == static_cast<double>(spr::spr_key_space) ||
                 sprite == static_cast<double>(spr::spr_key_escape)) &&
                c.Num(4) == 0.5)
                out.push_back({sprite, c.Num(2) + 25, c.Num(3) + 22});
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    GameHarness h;
};

TEST_F(Prompts, EachAnswerReleasesTheCoverTowardsItsRoom) {
    struct Case {
        const char* what;
        int key;    // 0: a click at x
        int x;
        bool goOn;  // continue: the next difficulty here; else the level select
    };
    const Case cases[] = {
        {"click on continue", 0, kContinueX, true},
        {"click on take a break", 0, kBreakX, false},
        {"Space", vk::Space, 0, true},
        {"Enter", vk::Enter, 0, true},
        {"Escape", vk::Escape, 0, false},
        {"Backspace", vk::Backspace, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.Goto(rm::Ponzo);
        h.Step(1);
        WinAndClick();
        const Val t = Transition();
        h.Step(20);
        EXPECT_EQ(Num(Var(h, t, "anim")), 1) << "held at full cover";
        EXPECT_EQ(Num(Var(h, t, "freeze")), 60);
        if (c.key) {
            h.SetGlobal(v::inputmethod, 1);
            h.Tap(c.key);
        } else {
            h.MouseTo(c.x, kButtonY);
            h.Step(1);
            h.Click(harness::mb::Left);
        }
        EXPECT_EQ(h.Count(obj::o_promptcontinue), 0);
        EXPECT_EQ(h.Count(obj::o_prompttakebreak), 0);
        ASSERT_EQ(h.Count(obj::o_transition), 1);
        EXPECT_EQ(Num(Var(h, t, "promptcontinue")), 0);
        EXPECT_EQ(Num(Var(h, t, "target")), c.goOn ? -1 : rm::LevelSelect);
        EXPECT_LE(Num(Var(h, t, "freeze")), 15);
        EXPECT_GE(Num(Var(h, t, "freeze")), 14);
        h.Step(40);
        EXPECT_EQ(h.Room(), c.goOn ? rm::Ponzo : rm::LevelSelect);
        EXPECT_EQ(Num(h.Global(v::level)), c.goOn ? 2 : 1);
        EXPECT_EQ(Num(h.Global(v::points)), 0);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Prompts, TheKeyHoldsTheButtonUntilReleaseAndTheSliderTakesTheHold) {
    WinAndClick();
    h.SetGlobal(v::inputmethod, 1);
    h.Step(1);
    h.Calls().Clear();
    h.Press(vk::Space);
    h.Step(1);
    EXPECT_EQ(Num(Var(h, Continue(), "i_held")), 1);
    EXPECT_EQ(Num(Var(h, Continue(), "i_mouseover")), 1);
    h.Calls().Clear();
    h.Step(3);
    EXPECT_EQ(FrameHalf(kContinueX), 50) << "pressed look while held";
    EXPECT_EQ(h.Count(obj::o_promptcontinue), 1) << "no answer before the release";

    // The slider in use: the buttons stand back and the release answers
    // nothing.
    SetVar(h, Slider(), "i_keyover", 1);
    h.Step(1);
    EXPECT_EQ(Num(Var(h, Continue(), "i_held")), 0);
    h.Release(vk::Space);
    h.Step(2);
    EXPECT_EQ(h.Count(obj::o_promptcontinue), 1);
    EXPECT_EQ(Num(Var(h, Transition(), "promptcontinue")), 1);

    // The slider left again: a fresh press and release answers.
    SetVar(h, Slider(), "i_keyover", 0);
    h.Tap(vk::Space);
    EXPECT_EQ(h.Count(obj::o_promptcontinue), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Prompts, FrameSizeFollowsHoverAndHold) {
    WinAndClick();
    h.MouseTo(kContinueX, kButtonY);
    h.Step(2);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(FrameHalf(kContinueX), 65) << "hovered continue";
    EXPECT_EQ(FrameHalf(kBreakX), 60) << "idle take a break";
    h.MouseDown(harness::mb::Left);
    h.Step(2);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(FrameHalf(kContinueX), 50) << "held between press and release";
    h.MouseTo(20, 700);
    h.Step(1);
    h.MouseUp(harness::mb::Left);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_promptcontinue), 1) << "a release outside answers nothing";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Prompts, KeyPromptsOnlyUnderFocusNavigationAndNotWhileTheSliderIsUsed) {
    WinAndClick();
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_THAT(KeyIcons(), IsEmpty()) << "pointer input";
    h.SetGlobal(v::inputmethod, 1);
    h.SetGlobal(v::promptstodisplay, 0);  // the keyboard's prompts
    h.Calls().Clear();
    h.Step(1);
    // The slider's own switch key sits under its left end (x 640 - 220 - 15).
    const std::vector<double> sliderKey{spr::spr_key_tab, 405, 120};
    std::vector<std::vector<double>> all{sliderKey,
                                         {spr::spr_key_space, kContinueX + 40, kButtonY + 40},
                                         {spr::spr_key_escape, kBreakX - 40, kButtonY + 40}};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(KeyIcons(), all) << "Tab on the slider, the select key on continue, the back key on take a break";
    SetVar(h, Slider(), "i_keyover", 1);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(KeyIcons(), (std::vector<std::vector<double>>{sliderKey})) << "the slider has the focus";
}

TEST_F(Prompts, TheButtonsFollowTheWindowCentre) {
    WinAndClick();
    h.Call("window_set_size", {1000, 600});
    h.Step(1);
    EXPECT_EQ(Num(Var(h, Continue(), "x")), 800);
    EXPECT_EQ(Num(Var(h, Continue(), "y")), 230);
    EXPECT_EQ(Num(Var(h, TakeBreak(), "x")), 630);
    EXPECT_EQ(Num(Var(h, TakeBreak(), "y")), 230);
}

TEST_F(Prompts, AnAnswerWithoutATransitionOnlyRemovesTheButtons) {
    for (const int32_t answering : {obj::o_promptcontinue, obj::o_prompttakebreak}) {
        SCOPED_TRACE(answering);
        WinAndClick();
        h.Call("instance_destroy", {Transition()});
        levels_test::UserEvent(gs::Val(h.Find(answering, 0)), 0);
        EXPECT_EQ(h.Count(obj::o_promptcontinue), 0);
        EXPECT_EQ(h.Count(obj::o_prompttakebreak), 0);
        h.Call("instance_destroy", {obj::o_difficultyslider});
        h.Goto(rm::Ponzo);
        h.Step(1);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Each case its own game: the take-a-break button made after the counts are set.
TEST(PromptBadge, TellsOfWhatTheBeatenDifficultiesUnlocked) {
    struct Case {
        const char* what;
        int prev, total;
        bool unlockAll;
        bool isNew;
        const char* found;  // the "Prev:" line, or nullptr for none
        int named;          // levels of the list named before the search ends
    };
    const Case cases[] = {
        {"nothing beaten since the level select", 4, 4, false, false, nullptr, 0},
        {"the first level's threshold crossed", 0, 1, false, true, "Prev: 0 Current: 1 To Unlock :1", 2},
        {"beaten, but no threshold crossed", 1, 2, false, false, nullptr, 21},
        {"endless play unlocked, after the levels", 9, 10, false, true, nullptr, 21},
        {"several crossed: the first in list order", 5, 12, false, true, "Prev: 5 Current: 12 To Unlock :9", 4},
        {"unlock-all: new but no badge", 0, 1, true, true, "Prev: 0 Current: 1 To Unlock :1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness g;
        ASSERT_TRUE(g.Started());
        g.Step(2);
        levels_test::NewGame(g);
        levels_test::Beat(g, c.total);
        g.SetGlobal(v::prevdiffcompleted, c.prev);
        g.SetGlobal(v::set_unlock_all, c.unlockAll ? 1 : 0);
        const size_t logStart = g.Log().size();
        const Val b = g.Call("instance_create_depth", {0, 0, -10000, obj::o_prompttakebreak});
        const std::string log = g.Log().substr(logStart);
        EXPECT_EQ(Num(Var(g, b, "newUnlockable")), c.isNew ? 1 : 0);
        EXPECT_EQ(Num(Var(g, b, "image_speed")), c.isNew ? 0.25 : 1);
        EXPECT_EQ(Occurrences(log, "Difficulty beaten count has changed (this is good news)"),
                  c.prev != c.total ? 1 : 0);
        EXPECT_EQ(Occurrences(log, "Prev: "), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(Occurrences(log, c.found), 1);
        }
        // The levels of the list are named in order up to the one found.
        int named = 0;
        const Val list = g.Global(v::illusionlist);
        for (int i = 0; i < 21; ++i)
            if (Occurrences(log, "\n" + levels_test::Text(g.Call("room_get_name", {list[i]})) + "\n") > 0) ++named;
        EXPECT_EQ(named, c.named);
        // The badge, one per frame, runs through its frames at a quarter
        // of the normal rate.
        g.Calls().Clear();
        g.Step(16);
        std::vector<double> frames;
        for (const harness::BuiltinCall& call : g.Calls().Named("draw_sprite"))
            if (call.Num(0) == static_cast<double>(spr::spr_newunlock)) frames.push_back(std::floor(call.Num(1)));
        if (c.isNew && !c.unlockAll) {
            ASSERT_EQ(frames.size(), 16u);
            for (size_t f = 0; f + 4 < frames.size(); ++f) EXPECT_EQ(frames[f + 4], std::fmod(frames[f] + 1, 4));
        } else {
            EXPECT_THAT(frames, IsEmpty());
        }
        EXPECT_THAT(g.Errors(), IsEmpty());
    }
}

}  // namespace

}  // namespace game_prompts_test
