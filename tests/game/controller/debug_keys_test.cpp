// The debug keys: each key of the table does what it is for in debug mode
// (with its modifier and in a running puzzle where it needs one) and nothing
// outside debug mode; F4 with F3 switches debug mode; F5 with F4 resets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"

namespace game_debug_keys_test {

using ctltest::Controller;
using ctltest::Num;
using gs::Val;
using harness::GameHarness;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// How often a room has started.
int Starts(GameHarness& h, const std::string& room) {
    // Counts the log lines starting the room; the trailing space keeps "Ponzo" from matching a
    // longer room name that begins with it, and searching again from at + 1 finds every
    // occurrence.
    const std::string log = h.Log(), line = "STARTING ROOM: " + room + " ";
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

// One row of the key table: the key, the modifiers to hold, whether it acts only in a running
// puzzle, an optional set-up before the press, and the check made in debug mode.
struct Key {
    std::string name;
    int key;
    std::vector<int> held;  // modifiers held while the key goes down
    bool puzzle;            // needs a running puzzle
    std::function<void(GameHarness&)> before;
    std::function<void(GameHarness&)> check;  // after the key, in debug mode
    // Check on the step the key went down, before the room it restarts runs
    // its first step (a puzzle's set-up then draws anew).
    bool atPress = false;
};

class DebugKeys : public ::testing::Test {
protected:
    // A level room with a running puzzle (an o_controllerparent), level 2 of
    // 3, with the puzzle won.
    void StartPuzzle(GameHarness& h) {
        ASSERT_TRUE(h.Started());
        h.Step(2);
        // The difficulties table is read, changed and written back whole; Ponzo's entry of 3 makes
        // level 2 a middle level, so numpad plus and minus both have somewhere to go.
        Val table = h.Global(v::difficulties);
        table.at(rm::Ponzo) = 3;
        h.SetGlobal(v::difficulties, table);
        h.MouseTo(640, 360);  // away from the room's back button
        h.Goto(rm::Ponzo);
        // The puzzle object is created by hand, then level, points and won are set and one step
        // lets the room run with them.
        h.Call("instance_create_depth", {0, 0, 0, obj::o_controllerparent});
        h.SetGlobal(v::level, 2);
        h.SetGlobal(v::points, 15);
        h.SetGlobal(v::won, 1);
        h.Step(1);
    }
    // Holds the modifiers, presses and releases the key; `onPress` runs on the
    // step the key went down.
    static void PressWith(GameHarness& h, const Key& k,
                          const std::function<void(GameHarness&)>& onPress = nullptr) {
        // Modifiers go down a step before the key so they are already held when it is pressed; the
        // key is released before them, and a last step lets the release be seen.
        for (const int m : k.held) h.Press(m);
        h.Step(1);
        h.Press(k.key);
        h.Step(1);
        if (onPress) onPress(h);
        h.Release(k.key);
        for (const int m : k.held) h.Release(m);
        h.Step(1);
    }
};

std::vector<Key> Keys() {
    // The left keys: the engine derives Ctrl and Shift from the two sides.
    const int ctrl = static_cast<int>(k::vk_lcontrol);
    const int shift = static_cast<int>(k::vk_lshift);
    return {
        {"numpad plus", static_cast<int>(k::vk_add), {}, true, nullptr,
         [](GameHarness& h) {
             // From level 2 of 3 the level rises to 3, points and won reset, and one transition
             // starts.
             EXPECT_EQ(Num(h.Global(v::level)), 3);
             EXPECT_EQ(Num(h.Global(v::points)), 0);
             EXPECT_EQ(Num(h.Global(v::won)), 0);
             EXPECT_EQ(h.Count(obj::o_transition), 1);
         }},
        {"numpad plus at the last difficulty", static_cast<int>(k::vk_add), {}, true,
         [](GameHarness& h) { h.SetGlobal(v::level, 3); },
         [](GameHarness& h) {
             // At the last level nothing changes and no transition starts.
             EXPECT_EQ(Num(h.Global(v::level)), 3);
             EXPECT_EQ(h.Count(obj::o_transition), 0);
         }},
        {"numpad minus", static_cast<int>(k::vk_subtract), {}, true, nullptr,
         [](GameHarness& h) {
             EXPECT_EQ(Num(h.Global(v::level)), 1);
             EXPECT_EQ(h.Count(obj::o_transition), 1);
         }},
        {"numpad minus at the first difficulty", static_cast<int>(k::vk_subtract), {}, true,
         [](GameHarness& h) { h.SetGlobal(v::level, 1); },
         [](GameHarness& h) { EXPECT_EQ(h.Count(obj::o_transition), 0); }},
        {"F2 renews", static_cast<int>(k::vk_f2), {}, false, nullptr,
         [](GameHarness& h) {
             // F2 clears won and starts a transition; its row does not need a running puzzle.
             EXPECT_EQ(Num(h.Global(v::won)), 0);
             EXPECT_EQ(h.Count(obj::o_transition), 1);
         }},
        {"Ctrl F2 replays", static_cast<int>(k::vk_f2), {ctrl}, false,
         [](GameHarness& h) {
             // Plants a seed, a previous value and a hover state so the replay's effects can be
             // told apart.
             h.SetGlobal(v::savedseed, 40);
             h.SetGlobal(v::savedprev, 2);
             h.SetGlobal(v::cursorhover, 3);
         },
         [](GameHarness& h) {
             // Checked on the press step: savedprev has become prevrandom, hover is cleared and
             // the restart is logged a second time, while savedseed still reads 40.
             EXPECT_EQ(Num(h.Global(v::prevrandom)), 2);
             EXPECT_EQ(Num(h.Global(v::cursorhover)), 0);
             EXPECT_EQ(Starts(h, "Ponzo"), 2) << "the room restarts";
             EXPECT_EQ(Num(h.Global(v::savedseed)), 40) << "read from where the puzzle began";
         },
         true},
        {"F8", static_cast<int>(k::vk_f8), {}, false, nullptr,
         [](GameHarness& h) { EXPECT_EQ(h.Room(), rm::KeyMap); }},
        {"Ctrl F8", static_cast<int>(k::vk_f8), {ctrl}, false, nullptr,
         [](GameHarness& h) { EXPECT_EQ(h.Room(), rm::EndScreen); }},
        {"F9", static_cast<int>(k::vk_f9), {}, false, nullptr,
         [](GameHarness& h) {
             // F9 flips darkmode from the 1 it starts at and restarts the room.
             EXPECT_EQ(Num(h.Global(v::darkmode)), 0);
             EXPECT_EQ(Starts(h, "Ponzo"), 2);
         }},
        {"Insert", static_cast<int>(k::vk_insert), {}, false, nullptr,
         [](GameHarness& h) { EXPECT_EQ(Num(h.Global(v::showids)), 0); }},
        {"key 123", 123, {}, false, nullptr, [](GameHarness& h) { EXPECT_EQ(Num(h.Global(v::ui)), 0); }},
        {"key 122", 122, {}, false, nullptr,
         [](GameHarness& h) {
             // Key 122 requests fullscreen once, with 1, and sets the controller's alarm 7.
             const auto full = h.Calls().Named("window_set_fullscreen");
             ASSERT_EQ(full.size(), 1u);
             EXPECT_EQ(full[0].Num(0), 1);
             EXPECT_EQ(ctltest::Alarm(Controller(h), 7) > 0, true) << "the window correction follows";
         }},
        {"digit 1", '1', {}, true, nullptr,
         [](GameHarness& h) {
             // Digit 1 sets distractions[0], clears won and restarts the puzzle's room.
             EXPECT_EQ(Num(h.Global(v::distractions)[0]), 1);
             EXPECT_EQ(Num(h.Global(v::won)), 0);
             EXPECT_EQ(Starts(h, "Ponzo"), 2);
         }},
        {"Ctrl digit 5", '5', {ctrl}, true, nullptr,
         [](GameHarness& h) {
             // Ctrl with digit 5 sets distractions[4] and clears won without restarting.
             EXPECT_EQ(Num(h.Global(v::distractions)[4]), 1);
             EXPECT_EQ(Num(h.Global(v::won)), 0);
             EXPECT_EQ(Starts(h, "Ponzo"), 1) << "no restart with Ctrl";
         }},
        {"digit 6 makes a toggler", '6', {}, true, nullptr,
         [](GameHarness& h) { EXPECT_EQ(h.Count(obj::o_difftoggler), 1); }},
        {"digit 7", '7', {}, true, nullptr,
         [](GameHarness& h) { EXPECT_EQ(h.Count(obj::o_flashlight), 1); }},
        {"F7 starts the tester", static_cast<int>(k::vk_f7), {}, false, nullptr,
         [](GameHarness& h) {
             // F7 creates one tester with gifrecord 0 and logs that debug mode turned on.
             ASSERT_EQ(h.Count(obj::o_autoQA), 1);
             DVObjectBase* q = libtest::Instance(gs::Val(h.Find(obj::o_autoQA, 0)));
             EXPECT_EQ(Num(libtest::InstanceVar(q, v::gifrecord)), 0);
             EXPECT_THAT(h.Log(), HasSubstr("Debug mode ON\n"));
         }},
        {"Shift F7 records one GIF", static_cast<int>(k::vk_f7), {shift}, false, nullptr,
         [](GameHarness& h) {
             // With Shift the tester also gets gifrecord and recordonce set to 1.
             ASSERT_EQ(h.Count(obj::o_autoQA), 1);
             DVObjectBase* q = libtest::Instance(gs::Val(h.Find(obj::o_autoQA, 0)));
             EXPECT_EQ(Num(libtest::InstanceVar(q, v::gifrecord)), 1);
             EXPECT_EQ(Num(libtest::InstanceVar(q, v::recordonce)), 1);
         }},
        {"F7 stops a running tester", static_cast<int>(k::vk_f7), {}, false,
         [](GameHarness& h) { h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA}); },
         [](GameHarness& h) {
             // With a tester already running, F7 removes it and logs the manual cancel, while the
             // game's debug flag stays 1.
             EXPECT_EQ(h.Count(obj::o_autoQA), 0);
             EXPECT_THAT(h.Log(), HasSubstr("Debug mode OFF (manually canceled)\n"));
             EXPECT_EQ(Num(h.Global(v::debug)), 1);
         }},
        {"F10 deletes the save", static_cast<int>(k::vk_f10), {}, false,
         [](GameHarness&) { ctltest::WriteSaveFile(ctltest::kSave, "[Ponzo]\r\nProgress=\"4\"\r\n"); },
         [](GameHarness& h) {
             // F10 leaves save.ini missing and deletedSave.ini present, and the game is back in
             // Startup.
             EXPECT_FALSE(h.SaveFile(ctltest::kSave).exists);
             EXPECT_TRUE(h.SaveFile("user-default/deletedSave.ini").exists);
             EXPECT_EQ(h.Room(), rm::Startup);
         }},
    };
}

// Each key in debug mode does its work.
TEST_F(DebugKeys, EachKeyWorksInDebugMode) {
    // Each key gets a fresh harness and puzzle, so one key's room change or deleted save cannot
    // affect the next.
    for (const Key& k : Keys()) {
        SCOPED_TRACE(k.name);
        GameHarness h({.dialogAnswer = 1});
        StartPuzzle(h);
        h.SetGlobal(v::debug, 1);
        if (k.before) k.before(h);
        // Rows with atPress check inside PressWith on the press step; the others check after the
        // release step.
        if (k.atPress) {
            PressWith(h, k, k.check);
        } else {
            PressWith(h, k);
            k.check(h);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Outside debug mode every key of the table, one after the other, leaves
// everything as it was.
TEST_F(DebugKeys, NoKeyWorksOutsideDebugMode) {
    // One harness serves every key: with debug 0 each press must leave everything the table
    // touches as StartPuzzle set it, and the save written below must survive F10.
    GameHarness h({.dialogAnswer = 1});
    StartPuzzle(h);
    h.SetGlobal(v::debug, 0);
    ctltest::WriteSaveFile(ctltest::kSave, "[Ponzo]\r\nProgress=\"4\"\r\n");
    for (const Key& k : Keys()) {
        SCOPED_TRACE(k.name);
        PressWith(h, k);
        EXPECT_EQ(h.Room(), rm::Ponzo);
        EXPECT_EQ(Starts(h, "Ponzo"), 1);
        EXPECT_EQ(Num(h.Global(v::level)), 2);
        EXPECT_EQ(Num(h.Global(v::showids)), 1);
        EXPECT_EQ(Num(h.Global(v::darkmode)), 1);
        EXPECT_EQ(Num(h.Global(v::ui)), 1);
        EXPECT_EQ(Num(h.Global(v::won)), 1);
        // distractions[0..4] are the entries the digit keys set.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Num(h.Global(v::distractions)[i]), 0);
        EXPECT_EQ(h.Count(obj::o_transition) + h.Count(obj::o_autoQA), 0);
        EXPECT_EQ(h.Count(obj::o_difftoggler) + h.Count(obj::o_flashlight), 0);
        EXPECT_EQ(h.Calls().Count("window_set_fullscreen"), 0);
        EXPECT_TRUE(h.SaveFile(ctltest::kSave).exists);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(DebugKeys, PuzzleKeysNeedARunningPuzzle) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    // In LevelSelect no puzzle is running, so even in debug mode the puzzle keys leave the level
    // at 1 and create nothing.
    h.Step(2);
    h.Goto(rm::LevelSelect);
    h.SetGlobal(v::debug, 1);
    for (const int key : {static_cast<int>(k::vk_add), static_cast<int>(k::vk_subtract), static_cast<int>('1'),
                          static_cast<int>('6'), static_cast<int>('7')})
        PressWith(h, Key{"", key, {}, true, nullptr, nullptr});
    EXPECT_EQ(Num(h.Global(v::level)), 1);
    EXPECT_EQ(Num(h.Global(v::distractions)[0]), 0);
    EXPECT_EQ(h.Count(obj::o_transition) + h.Count(obj::o_difftoggler) + h.Count(obj::o_flashlight), 0);
}

TEST_F(DebugKeys, FFourWithFThreeSwitchesDebugMode) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    // Only the pair works, each press of it flips debug mode, and switching it off sets ui back to
    // 1.
    const int f3 = static_cast<int>(k::vk_f3), f4 = static_cast<int>(k::vk_f4);
    PressWith(h, Key{"", f4, {}, false, nullptr, nullptr});
    EXPECT_EQ(Num(h.Global(v::debug)), 0) << "F4 alone";
    PressWith(h, Key{"", f3, {}, false, nullptr, nullptr});
    EXPECT_EQ(Num(h.Global(v::debug)), 0) << "F3 alone";
    PressWith(h, Key{"", f4, {f3}, false, nullptr, nullptr});
    EXPECT_EQ(Num(h.Global(v::debug)), 1);
    h.SetGlobal(v::ui, 0);
    PressWith(h, Key{"", f4, {f3}, false, nullptr, nullptr});
    EXPECT_EQ(Num(h.Global(v::debug)), 0);
    EXPECT_EQ(Num(h.Global(v::ui)), 1) << "leaving debug mode shows the display";
}

TEST_F(DebugKeys, FFiveWithFFourResetsWithOrWithoutDebugMode) {
    // Runs with debug 0 and with debug 1: F5 alone keeps the same controller, while F5 with F4
    // held stops all audio once, returns to Startup and leaves a controller whose debug is 0.
    for (const double debug : {0.0, 1.0}) {
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Step(2);
        h.Goto(rm::LevelSelect);
        h.SetGlobal(v::debug, debug);
        // Remembering the controller pointer tells a reset apart from a press that did nothing.
        DVObjectBase* before = Controller(h);
        const int f4 = static_cast<int>(k::vk_f4), f5 = static_cast<int>(k::vk_f5);
        PressWith(h, Key{"", f5, {}, false, nullptr, nullptr});
        EXPECT_EQ(Controller(h), before) << "F5 alone";
        h.Calls().Clear();
        PressWith(h, Key{"", f5, {f4}, false, nullptr, nullptr});
        EXPECT_EQ(h.Room(), rm::Startup);
        EXPECT_EQ(h.Calls().Count("audio_stop_all"), 1);
        ASSERT_NE(Controller(h), nullptr);
        EXPECT_EQ(Num(h.Global(v::debug)), 0) << "a new controller starts over";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace

}  // namespace game_debug_keys_test
