// What the tester draws: the status text of a test run and the progress bar
// and logo of a GIF run in the room (so in the recordings), the title screen
// and the replay indicator on the GUI layer; and the record button's
// activation and drawing.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/game/qa/qa_support.h"

namespace game_overlays_test {

using harness::BuiltinCall;
using harness::GameHarness;
using qa_test::First;
using qa_test::Num;
using qa_test::StartTester;
using ::testing::IsEmpty;
using ::testing::StartsWith;
namespace vk = harness::vk;

namespace {

std::vector<BuiltinCall> At(GameHarness& h, const char* name, double x, double y) {
    std::vector<BuiltinCall> out;
    for (const auto& c : h.Calls().Named(name))
        if (c.Num(0) == x && c.Num(1) == y) out.push_back(c);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(text.substr(start, p - start));
    out.push_back(text.substr(start));
    return out;
}

}  // namespace

// The status text of a test run at (50, 50), white over a black outline:
// where the run stands, the flags and the keys with their settings; none
// without the interface or in a title-screen run.
TEST(TesterOverlays, ATestRunShowsItsStatusText) {
    struct Case {
        const char* name;
        double ui;
        double current;
        bool shown;
        const char* second;  // the second line
    } const cases[] = {
        {"start of a run", 1, 0, true, "Difficulty 0/32 - Puzzle 0/5 - 0% - _____"},
        {"second puzzle", 1, 1, true, "Difficulty 0/32 - Puzzle 0/5 - 6% - _____"},
        {"interface hidden", 0, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        const int32_t tester = StartTester(h, {{v::current, c.current}, {v::randomtogglediffs, 0}});
        h.Step(1);
        h.SetGlobal(v::ui, c.ui);
        h.Calls().Clear();
        h.Step(1);
        const auto texts = At(h, "draw_text_color", 50, 50);
        if (!c.shown) {
            EXPECT_THAT(texts, IsEmpty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        const std::vector<std::string> lines = Lines(texts[0].args[2].text);
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[0],
                  "Automated QA running - Room " + std::to_string(static_cast<int>(c.current) + 1) + " of 18");
        EXPECT_EQ(lines[1], c.second);
        EXPECT_EQ(lines[2], "Stop with left mouse click , + or - for next/prev");
        EXPECT_EQ(lines[3], "[Ctrl] to change speed (3/1/1)");
        EXPECT_EQ(lines[4], "[Shift] to toggle brute forcing (1)");
        EXPECT_EQ(lines[8], "[U] to show Ultimate distr. (1)");
        EXPECT_EQ(texts[0].Num(3), 16777215);
        EXPECT_EQ(At(h, "draw_text_ext_transformed_color", 51, 50).size() +
                      At(h, "draw_text_ext_transformed_color", 52, 50).size(),
                  1u)
            << "the outline's copy to the right";
        (void)tester;
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// A GIF run draws the shrinking bar before its first pick and the logo,
// small and half-transparent, near the bottom-left corner.
TEST(TesterOverlays, AGifRunDrawsItsProgressBarAndLogoIntoTheRoom) {
    GameHarness h;
    qa_test::Boot(h);
    StartTester(h, {{v::gifrecord, 1}, {v::ultimateshuffledump, 0}});
    h.Step(1);
    h.Step(44);  // 45 of the 450 steps before the first pick
    h.Calls().Clear();
    h.Step(1);
    const double w = 1280, hh = 720;
    bool bar = false;
    for (const auto& r : h.Calls().Named("draw_rectangle")) {
        if (r.Num(1) == hh - 10 && r.Num(2) == w && r.Num(3) == hh) {
            bar = true;
            EXPECT_NEAR(r.Num(0), w * 46.0 / 450.0, w / 450.0 + 0.01);
        }
    }
    EXPECT_TRUE(bar);
    int logos = 0;
    for (const auto& s : h.Calls().Named("draw_sprite_ext")) {
        if (s.Num(0) == static_cast<double>(spr::spr_logo) && s.Num(2) == 135 && s.Num(3) == 655) {
            EXPECT_EQ(s.Num(4), 0.5);
            EXPECT_NEAR(s.Num(8), 0.7, 1e-6);
            ++logos;
        }
        if (s.Num(0) == static_cast<double>(spr::spr_logoshadow) && s.Num(2) == 137 && s.Num(3) == 657) ++logos;
    }
    EXPECT_EQ(logos, 2);
    EXPECT_THAT(At(h, "draw_text_color", 50, 50), IsEmpty()) << "no status text in a GIF run";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The title screen over the puzzles: the band, the circling logo, the start
// prompt of the input method blinking with the tester, the version; the
// replay indicator reads 0% right after its room step.
TEST(TesterOverlays, TheGuiLayerShowsTheTitleScreenOrTheReplayIndicator) {
    struct Case {
        const char* name;
        double inputmethod;
        double prompts;
        int32_t prompt;
    } const cases[] = {
        {"mouse", 0, 0, spr::spr_startprompt_mouse},
        {"keys", 1, 0, spr::spr_startprompt_keys},
        {"pad prompts", 1, 1, spr::spr_startprompt_pad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        StartTester(h, {{v::titlescreen, 1}});
        h.Step(2);
        ASSERT_NE(h.Room(), rm::LevelSelect);
        h.SetGlobal(v::inputmethod, c.inputmethod);
        h.SetGlobal(v::promptstodisplay, c.prompts);
        h.Calls().Clear();
        h.Step(1);
        bool band = false;
        for (const auto& r : h.Calls().Named("draw_rectangle"))
            band = band || (r.Num(0) == 0 && r.Num(1) == 210 && r.Num(2) == 1280 && r.Num(3) == 510);
        EXPECT_TRUE(band);
        int prompt = 0, logo = 0;
        for (const auto& s : h.Calls().Named("draw_sprite")) {
            if (s.Num(0) == c.prompt && s.Num(2) == 940 && s.Num(3) == 460) ++prompt;
            if (s.Num(0) == static_cast<double>(spr::spr_logo) && std::abs(s.Num(2) - 640) <= 5 &&
                std::abs(s.Num(3) - 360) <= 5)
                ++logo;
        }
        EXPECT_EQ(prompt, 1);
        EXPECT_EQ(logo, 1);
        const auto version = At(h, "draw_text", 640, 470);
        ASSERT_EQ(version.size(), 1u);
        EXPECT_EQ(version[0].args[2].text, "v2.0.2");
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    GameHarness h;
    qa_test::Boot(h);
    h.Goto(rm::Ponzo);
    h.Step(2);
    StartTester(h, {{v::recordonce, 1}, {v::gifrecord, 1}});
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    bool dot = false;
    for (const auto& c : h.Calls().Named("draw_circle_color"))
        dot = dot || (c.Num(0) == 40 && c.Num(1) == 40 && c.Num(2) == 20 && c.Num(3) == 255);
    EXPECT_TRUE(dot);
    const auto percent = At(h, "draw_text_color", 70, 21);
    ASSERT_EQ(percent.size(), 1u);
    EXPECT_EQ(percent[0].args[2].text, "0%");
}

// The record button: activation takes a hit's points back (never below 0)
// and starts a GIF replay; during a transition or while invisible it does
// nothing; without the interface it draws nothing.
TEST(TesterOverlays, TheRecordButtonStartsAGifReplayOnlyWhenItMay) {
    struct Case {
        const char* name;
        double points;
        bool transition;
        bool visible;
        double expectedPoints;
        int testers;
    } const cases[] = {
        {"with points", 20, false, true, 15, 1},
        {"with no points", 0, false, true, 0, 1},
        {"during a transition", 20, true, true, 20, 0},
        {"invisible", 20, false, false, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        h.Goto(rm::Ponzo);
        h.Step(2);
        h.SetGlobal(v::points, c.points);
        const int32_t button = static_cast<int32_t>(Num(h.Call("instance_create_depth", {0, 0, 0, obj::o_gifrecord})));
        h.Step(1);
        qa_test::Set(button, bv::visible, c.visible ? 1 : 0);
        if (c.transition) h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
        // A player on focus controls: a mouse player's first key only
        // switches to them.
        h.SetGlobal(v::inputmethod, 1);
        h.Press(vk::Tab);
        h.Step(1);
        h.Release(vk::Tab);
        h.Step(1);
        EXPECT_EQ(h.Count(obj::o_autoQA), c.testers);
        EXPECT_EQ(Num(h.Global(v::points)), c.expectedPoints);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    GameHarness h;
    qa_test::Boot(h);
    h.Goto(rm::Ponzo);
    h.Step(2);
    h.Call("instance_create_depth", {0, 0, 0, obj::o_gifrecord});
    h.SetGlobal(v::ui, 0);
    h.Calls().Clear();
    h.Step(1);
    int label = 0;
    for (const auto& t : h.Calls().Named("draw_text")) label += t.args.size() > 2 && t.args[2].text == "GIF";
    EXPECT_EQ(label, 0);
    h.SetGlobal(v::ui, 1);
    h.Calls().Clear();
    h.Step(1);
    for (const auto& t : h.Calls().Named("draw_text")) label += t.args.size() > 2 && t.args[2].text == "GIF";
    EXPECT_EQ(label, 1);
}

}  // namespace game_overlays_test
