// The tester's operator keys and its stop check: each key's effect in a
// test run, none in a GIF run, and which inputs stop which kind of run.
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "tests/game/qa/qa_support.h"

namespace game_operator_keys_test {

using harness::GameHarness;
using qa_test::First;
using qa_test::Num;
using qa_test::StartTester;
using qa_test::T;
using ::testing::IsEmpty;
namespace vk = harness::vk;
namespace mb = harness::mb;

namespace {

constexpr int kPadPlus = 107;
constexpr int kPadMinus = 109;
// The left-hand keys: the window reports them, the engine merges them into
// the generic Shift, Ctrl and Alt keys whose events the tester has.
constexpr int kShift = static_cast<int>(k::vk_lshift);
constexpr int kCtrl = static_cast<int>(k::vk_lcontrol);
constexpr int kAlt = static_cast<int>(k::vk_lalt);

}  // namespace

// Each key once (or twice) in a test run, from the run's start values with
// the tester standing on puzzle `start`; a GIF run ignores every one.
TEST(TesterOperatorKeys, EachKeyChangesItsSettingOnlyOutsideGifRuns) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        double start;  // `current` before the keys
        std::vector<std::pair<gs::GameVar, double>> expected;
        double multiplier;  // -1: not checked
    } const cases[] = {
        {"plus", {kPadPlus}, 3, {{v::current, 4}, {v::stage, 0}, {v::currentround, 0}, {v::guess, 0}}, -1},
        {"plus on the last", {kPadPlus}, 17, {{v::current, 17}, {v::stage, 7}}, -1},
        {"minus", {kPadMinus}, 3, {{v::current, 2}, {v::stage, 0}, {v::currentround, 0}}, -1},
        {"minus on the first", {kPadMinus}, 0, {{v::current, 0}, {v::stage, 7}}, -1},
        {"shift", {kShift}, 0, {{v::bruteforce, 0}, {v::guess, 0}}, -1},
        {"shift twice", {kShift, kShift}, 0, {{v::bruteforce, 1}}, -1},
        {"ctrl", {kCtrl}, 0, {{v::timebetweenguesses, 5}, {v::timeaftercorrectguess, 10}}, -1},
        {"ctrl twice", {kCtrl, kCtrl}, 0, {{v::timebetweenguesses, 1}, {v::timeaftercorrectguess, 1}}, -1},
        {"alt", {kAlt}, 0, {{v::changediffmultiplier, 0}}, 1.25},
        {"alt twice", {kAlt, kAlt}, 0, {{v::changediffmultiplier, 1}}, 1.25},
        {"L", {vk::Key('L')}, 0, {{v::changedarkmode, 1}}, -1},
        {"N", {vk::Key('N')}, 0, {{v::randomtogglediffs, 0}}, -1},
        {"U", {vk::Key('U')}, 0, {{v::ultimateshuffledump, 0}}, -1},
    };
    for (bool gif : {false, true}) {
        GameHarness h;
        qa_test::Boot(h);
        const int32_t tester = StartTester(h, {{v::gifrecord, gif ? 1.0 : 0.0}});
        h.Step(1);
        // Freeze the run where it stands: no guess, no room step.
        qa_test::TestFrame t;
        t.F.on(tester).set(bv::alarm, 1, -1);
        t.F.on(tester).set(bv::alarm, 2, -1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (gif ? " (GIF run)" : ""));
            // A test run's settings, the tester on puzzle `start`.
            const std::pair<gs::GameVar, double> start[] = {
                {v::current, c.start},
                {v::stage, 7},
                {v::currentround, 2},
                {v::guess, 4},
                {v::bruteforce, 1},
                {v::timebetweenguesses, 1},
                {v::timeaftercorrectguess, 1},
                {v::changediffmultiplier, 1},
                {v::changedarkmode, 0},
                {v::randomtogglediffs, 1},
                {v::ultimateshuffledump, 1},
            };
            for (const auto& [var, value] : start) qa_test::Set(tester, var, value);
            h.SetGlobal(v::diffmultiplier, 1.75);
            std::vector<std::pair<gs::GameVar, double>> before;
            for (const auto& [var, value] : c.expected) before.emplace_back(var, T(h, var));
            for (int key : c.keys) h.Tap(key);
            ASSERT_EQ(h.Count(obj::o_autoQA), 1);
            for (size_t i = 0; i < c.expected.size(); ++i) {
                const double want = gif ? before[i].second : c.expected[i].second;
                EXPECT_EQ(T(h, c.expected[i].first), want) << "variable " << i;
            }
            if (c.multiplier >= 0) {
                EXPECT_EQ(Num(h.Global(v::diffmultiplier)), gif ? 1.75 : c.multiplier);
            }
        }
        EXPECT_EQ(h.Room(), rm::ColorContrast);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// The stop check and Escape: a held confirm or back action or a left click
// ends a test run (to the level select) at once; a replay ignores all but
// Escape.
TEST(TesterOperatorKeys, StopInputsEndTheRunExceptClicksAndActionsInAReplay) {
    struct Case {
        const char* name;
        bool replay;
        std::function<void(GameHarness&)> input;
        bool stops;
        bool mouse = false;
    } const cases[] = {
        {"Space held", false,
         [](GameHarness& h) {
             h.Press(vk::Space);
             h.Step(1);
         },
         true},
        {"left click", false,
         [](GameHarness& h) {
             h.MouseTo(640, 360);
             h.Click(mb::Left);
         },
         true, true},
        {"Escape", false, [](GameHarness& h) { h.Tap(vk::Escape); }, true},
        {"Backspace (back)", false,
         [](GameHarness& h) {
             h.Press(vk::Backspace);
             h.Step(1);
         },
         true},
        {"another key", false, [](GameHarness& h) { h.Tap(vk::Key('A')); }, false},
        {"replay: Space held", true,
         [](GameHarness& h) {
             h.Press(vk::Space);
             h.Step(1);
         },
         false},
        {"replay: left click", true,
         [](GameHarness& h) {
             h.MouseTo(640, 360);
             h.Click(mb::Left);
         },
         false, true},
        {"replay: Escape", true, [](GameHarness& h) { h.Tap(vk::Escape); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        qa_test::Boot(h);
        if (c.replay) {
            h.Goto(rm::Ponzo);
            h.Step(2);
        }
        const int32_t tester = StartTester(h, {{v::recordonce, c.replay ? 1.0 : 0.0}});
        h.Step(1);
        // Keys come with focus controls on, clicks with the mouse (a switch
        // of input method clears the input of its step).
        h.SetGlobal(v::inputmethod, c.mouse ? 0 : 1);
        qa_test::TestFrame t;
        t.F.on(tester).set(bv::alarm, 1, 40);  // no guess in the meantime
        c.input(h);
        EXPECT_EQ(h.Count(obj::o_autoQA), c.stops ? 0 : 1);
        if (c.stops && !c.replay) {
            h.Step(1);
            EXPECT_EQ(h.Room(), rm::LevelSelect);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_operator_keys_test
