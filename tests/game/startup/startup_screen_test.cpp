// The start-up warning screen with the real controller in the first room:
// when it hands over to the title screen, what it draws, and the title
// screen leading on once the player answers.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_startup_screen_test {

using gs::Val;
using harness::GameHarness;
using levels_test::Num;
using levels_test::SetAt;
using levels_test::Text;
using levels_test::Var;
using ::testing::IsEmpty;
namespace vk = harness::vk;
namespace mb = harness::mb;

namespace {

// Steps until a transition exists (at most `limit`); answers the steps run.
int StepsUntilTransition(GameHarness& h, int limit) {
    int n = 0;
    while (n < limit && h.Count(obj::o_transition) == 0) {
        h.Step(1);
        ++n;
    }
    return n;
}

}  // namespace

// The hand-over comes on step 420 by itself, or in the step of the back
// action (never twice); the transition starts the title screen in the same
// room.
TEST(StartupScreen, HandsOverAfter420StepsOrAtOnceOnTheBackAction) {
    struct Case {
        const char* name;
        int key;       // 0: no key
        int pressAt;   // steps before the key goes down
        int expected;  // step on which the transition appears
    } const cases[] = {
        {"by itself", 0, 0, 420},
        {"Escape in the first animation", vk::Escape, 5, 6},
        {"Backspace in the warning", vk::Backspace, 200, 201},
        {"Space is not the back action", vk::Space, 100, 420},
        {"Enter is not the back action", vk::Enter, 100, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        int steps = 0;
        if (c.key) {
            steps += h.Step(c.pressAt);
            ASSERT_EQ(h.Count(obj::o_transition), 0);
            h.Press(c.key);
        }
        steps += StepsUntilTransition(h, 500 - steps);
        EXPECT_EQ(steps, c.expected);
        ASSERT_EQ(h.Count(obj::o_transition), 1);
        const Val t = gs::Val(h.Find(obj::o_transition, 0));
        EXPECT_EQ(Num(Var(h, t, "target")), -4);
        if (c.key) h.Release(c.key);
        // The transition's action, 15 of its steps after it began.
        for (int i = 0; i < 16 && h.Count(obj::o_autoQA) == 0; ++i) h.Step(1);
        ASSERT_EQ(h.Count(obj::o_autoQA), 1);
        const Val qa = gs::Val(h.Find(obj::o_autoQA, 0));
        EXPECT_EQ(Num(Var(h, qa, "titlescreen")), 1);
        // Alarm 0 was cancelled: no second hand-over once the first has gone
        // (the title screen plays its first puzzle meanwhile).
        h.Step(450);
        EXPECT_NE(h.Room(), rm::Startup);
        EXPECT_EQ(h.Count(obj::o_autoQA), 1);
        EXPECT_EQ(h.Count(obj::o_transition), 0);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The first animation with its fading companion, then the second one with
// the warning's heading and body in the title font, wrapped at 600 pixels
// above the room's bottom edge, and the icon; the progress indicator always.
TEST(StartupScreen, DrawsTheAnimationsThenTheWarningText) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    std::vector<harness::BuiltinCall> sprites = h.Calls().Named("draw_sprite_ext");
    bool companion = false;
    for (const auto& s : sprites)
        if (s.Num(0) == spr::spr_loading1_companion) {
            companion = true;
            EXPECT_EQ(s.Num(2), 642);
            EXPECT_EQ(s.Num(3), 332);
            EXPECT_LT(s.Num(9), 1.0);
        }
    EXPECT_TRUE(companion);
    EXPECT_EQ(h.Calls().Count("draw_text_ext"), 0);

    h.Step(200);  // well into the warning phase
    h.Calls().Clear();
    h.Step(1);
    const std::string header = Text(h.Global(v::l_warningheader));
    const std::string body = Text(h.Global(v::l_warning));
    ASSERT_FALSE(header.empty());
    ASSERT_FALSE(body.empty());
    const auto texts = h.Calls().Named("draw_text_ext");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Num(0), 640);
    EXPECT_EQ(texts[0].Num(1), 700);
    EXPECT_EQ(texts[0].args[2].text, header + "\r\n" + body);
    EXPECT_EQ(texts[0].Num(3), -1);
    EXPECT_EQ(texts[0].Num(4), 600);
    const auto fonts = h.Calls().Named("draw_set_font");
    bool titleFont = false;
    for (const auto& f : fonts) titleFont = titleFont || f.Num(0) == fnt::fnt_title;
    EXPECT_TRUE(titleFont);
    int icon = 0, progress = 0;
    for (const auto& s : h.Calls().Named("draw_sprite")) {
        if (s.Num(0) == spr::spr_warningicon && s.Num(2) == 240 && s.Num(3) == 550) ++icon;
        if (s.Num(0) == spr::spr_progress && s.Num(2) == 1250 && s.Num(3) == 690) ++progress;
    }
    EXPECT_EQ(icon, 1);
    EXPECT_EQ(progress, 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The title screen plays puzzles until the player answers: other keys do
// nothing (but switch to focus controls, so that a click first only
// switches back); a click, the confirm or back action or Escape leads on through a
// transition, to the level select once the tutorial is beaten, else to the
// tutorial.
TEST(StartupScreen, TheTitleScreenLeadsOnWhenThePlayerAnswers) {
    struct Case {
        const char* name;
        int key;  // 0: a left click
        bool tutorialBeaten;
        int32_t room;
    } const cases[] = {
        {"click, tutorial beaten", 0, true, rm::LevelSelect},
        {"click, new game", 0, false, rm::Tutorial},
        {"Space (confirm)", vk::Space, true, rm::LevelSelect},
        {"Escape", vk::Escape, true, rm::LevelSelect},
        {"Backspace (back)", vk::Backspace, true, rm::LevelSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Step(5);
        if (c.tutorialBeaten) SetAt(h, v::completed, rm::Tutorial, 0);
        h.Tap(vk::Escape);
        h.Step(30);
        ASSERT_EQ(h.Count(obj::o_autoQA), 1);
        ASSERT_EQ(h.Count(obj::o_transition), 0);
        h.Tap(vk::Key('A'));
        h.Tap(vk::Right);
        h.Step(5);
        ASSERT_EQ(h.Count(obj::o_autoQA), 1) << "other keys keep the title screen";
        if (c.key) {
            h.Tap(c.key);
        } else {
            h.MouseTo(640, 360);
            // The keys above put focus controls on: the first click only
            // switches to the mouse, the next one answers.
            h.Click(mb::Left);
            EXPECT_EQ(h.Count(obj::o_autoQA), 1) << "the first click only switches to the mouse";
            EXPECT_EQ(Num(h.Global(v::inputmethod)), 0);
            h.Click(mb::Left);
        }
        EXPECT_EQ(h.Count(obj::o_autoQA), 0);
        EXPECT_EQ(h.Count(obj::o_transition), 1) << "one transition only";
        for (int i = 0; i < 40 && h.Room() != c.room; ++i) h.Step(1);
        EXPECT_EQ(h.Room(), c.room);
        h.Step(20);
        EXPECT_EQ(h.Count(obj::o_transition) + h.Count(obj::o_autoQA), 0);
        EXPECT_EQ(Num(h.Global(v::ui)), 1);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_startup_screen_test
