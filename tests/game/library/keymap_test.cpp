// Key remapping and "keymap.ini": the first run's file against the golden
// text, a remap that survives a save and a load, the remapping rule's
// outcomes with their log lines, sounds and feedback, the feedback icons,
// and a file whose values cannot be used (dropped on load).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/file_locations.h"
#include "game/library/input_codes.h"
#include "tests/game/library/library_support.h"

namespace game_keymap_test {

using harness::GameHarness;
using libtest::Num;
using libtest::Row;
using libtest::Script;
using libtest::ScriptOn;
using libtest::Val;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The path is relative to the save area, the form h.SaveFile and WriteSaveFile both take.
const char kKeymap[] = "user-default/keymap.ini";

// The golden file is read in binary so its line endings compare byte for byte with the saved text.
// A missing file yields an empty string, which the first test stops on with
// ASSERT_FALSE(golden.empty()).
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(RUNNER_SOURCE_DIR) + "/tests/game/library/golden/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh harness and its own key-map menu instance. Change runs the remapping
// script as that instance, and Feedback reads back what the script left on it.
class KeyMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.SetGlobal(v::fartmode, 0);
        // instance_create_depth answers an id, and Instance looks the object up. A null result
        // stops the test here, because every remap and feedback read runs on this instance.
        menu = libtest::Instance(h.Call("instance_create_depth", {0, 0, 0, obj::o_keymapmenu}));
        ASSERT_NE(menu, nullptr);
    }
    // Writes a file of the save area as a player's editor would.
    void WriteSaveFile(const char* name, const std::string& text) {
        char path[4096];
        // A nonzero result means no path was produced, so nothing is written.
        ASSERT_EQ(LoadSave_SaveAreaPath(path, sizeof path, name), 0);
        // The directory is created first because the ofstream would not create it. An open that
        // fails writes nothing and raises no error. The binary mode keeps the \r\n line ends
        // exactly as the test wrote them.
        File_EnsureParentDirectory(path);
        std::ofstream(path, std::ios::binary) << text;
    }
    // The start-up's key maps: the basic map, then the file (or the
    // defaults and a new file).
    void StartUp() {
        // The basic map must run before mapping_load. The load fills further slots into rows the
        // basic map already holds, which is why a row without a section still keeps its locked
        // slot 0.
        Script(krl_Script_key_basicmap);
        Script(krl_Script_mapping_load);
    }
    // Rows go through Row, so a row that does not exist comes back empty rather than failing.
    std::vector<double> KeyRow(int32_t r) { return Row(h, h.Global(v::key), r); }
    std::vector<double> CtrRow(int32_t r) { return Row(h, h.Global(v::ctr), r); }
    // One remapping attempt as the key-map menu makes it.
    void Change(gs::GameVar map, double input, int32_t act) {
        // The script is handed the current map and returns the edited one. Writing the result back
        // to the global is what lets the next attempt, the save and the row checks see the edit.
        h.SetGlobal(map, ScriptOn(menu, krl_Script_mapping_change, h.Global(map), input, act));
    }
    double Feedback(gs::GameVar var) { return Num(libtest::InstanceVar(menu, var)); }

    GameHarness h{harness::WithoutController()};
    DVObjectBase* menu = nullptr;
};

TEST_F(KeyMap, TheFirstRunWritesTheDefaultsAsTheGoldenFile) {
    // The test needs a clean save area: the file must not exist before the first start.
    ASSERT_FALSE(h.SaveFile(kKeymap).exists);
    StartUp();
    const harness::SavedFile file = h.SaveFile(kKeymap);
    ASSERT_TRUE(file.exists);
    const std::string golden = Golden("keymap.ini");
    ASSERT_FALSE(golden.empty());
    // The saved file is compared byte for byte, line ends included.
    EXPECT_EQ(file.text, golden);
    EXPECT_THAT(h.Log(), HasSubstr("Keymaps saved\n"));
    // ... and the full default maps in memory.
    EXPECT_THAT(KeyRow(0), ElementsAre(38, 87, 90, 188));
    // Row 5 holds two keys and controller row 6 holds two codes. Only slot 0 of each row is
    // locked, so these are the defaults that the later tests edit.
    EXPECT_THAT(KeyRow(5), ElementsAre(27, 8));
    EXPECT_THAT(CtrRow(4), ElementsAre(-5, -4, -6, -8, -9, -16, -17, -22, -23));
    EXPECT_THAT(CtrRow(6), ElementsAre(-10, -7));
    // A second start reads the file back to the same maps.
    const Val key = h.Global(v::key), ctr = h.Global(v::ctr);
    // key and ctr still hold the first start's arrays, so each row of the reloaded maps is
    // compared with its row from before.
    StartUp();
    for (int32_t r = 0; r < 7; ++r) {
        EXPECT_EQ(KeyRow(r), Row(h, key, r)) << r;
        EXPECT_EQ(CtrRow(r), Row(h, ctr, r)) << r;
    }
    // The file's text is unchanged after the second start, so loading an existing file never
    // rewrites it.
    EXPECT_EQ(h.SaveFile(kKeymap).text, golden) << "loading does not write";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(KeyMap, ARemapRoundTripsThroughTheFile) {
    StartUp();
    // 'K' is 75 and is appended to the select row (row 4), giving {32, 13, 75}. 'Q' (81) leaves
    // the left row as {37, 65}. 'Z' (90) is taken out of the middle of the up row, closing it up
    // to {38, 87, 188}.
    Change(v::key, 'K', action::Select);          // added
    Change(v::key, 'Q', action::Left);            // removed
    Change(v::ctr, -7, action::Tab);              // the tab row's only further slot
    Change(v::key, 'Z', action::Up);              // removed from the middle
    ScriptOn(menu, krl_Script_mapping_save);
    const std::string text = h.SaveFile(kKeymap).text;
    // Once -7 is removed, the tab row has only its locked slot 0, and locked slots are not
    // written.
    EXPECT_THAT(text, Not(HasSubstr("[Ctr6]"))) << "a row with no further slot has no section";
    // Slot numbers in the file are the array indices, and values are written with six decimals.
    // Here slot 2 holds 'K'.
    EXPECT_THAT(text, HasSubstr("2=\"75.000000\""));

    // Starting again reads the edited file over the defaults.
    StartUp();
    EXPECT_THAT(KeyRow(0), ElementsAre(38, 87, 188));
    EXPECT_THAT(KeyRow(1), ElementsAre(37, 65));
    EXPECT_THAT(KeyRow(4), ElementsAre(32, 13, 75));
    EXPECT_THAT(CtrRow(6), ElementsAre(-10)) << "only the locked slot";
    // A row nobody edited comes back with all nine of its defaults.
    EXPECT_THAT(CtrRow(4), ElementsAre(-5, -4, -6, -8, -9, -16, -17, -22, -23));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The remapping rule, attempt by attempt from the default maps.
TEST_F(KeyMap, EachAttemptIsAddedRemovedOrRefusedWithItsFeedback) {
    StartUp();
    struct Case {
        const char* name;
        gs::GameVar map;
        double input;
        int32_t act;
        double change;     // lastchange afterwards
        const char* log;   // the line it writes
        double sound;      // the sound played
        double pitch;
        std::vector<double> row;  // the edited row afterwards
    };
    // The cases run in order on one shared map, so each starts from the previous outcome. The
    // fourth case removes 65 from the left row, leaving {37, 81}, and the fifth adds 65 back at
    // index 2. Going by the table, lastchange is 1 for added, 2 for removed, 3 for mapped
    // elsewhere, 4 for locked and 5 for a full row. Only removal plays its sound at pitch 0.8.
    const Case cases[] = {
        {"Space onto down: locked", v::key, 32, action::Down, 4, "Cannot change this key, it's locked.\n",
         snd::snd_miss, 1, {40, 83, 79}},
        {"Space onto its own row: locked too", v::key, 32, action::Select, 4,
         "Cannot change this key, it's locked.\n", snd::snd_miss, 1, {32, 13}},
        {"A while editing select: elsewhere", v::key, 65, action::Select, 3, "65 is already mapped elsewhere\n",
         snd::snd_miss, 1, {32, 13}},
        {"A while editing left: removed, Q moves up", v::key, 65, action::Left, 2,
         "65is already mapped to this button, will be removed\n", snd::snd_press, 0.8, {37, 81}},
        {"A again on left: added at the end", v::key, 65, action::Left, 1, "Added key in pos: 2\n",
         snd::snd_press, 1, {37, 81, 65}},
        {"-7 off tab", v::ctr, -7, action::Tab, 2, "-7is already mapped to this button, will be removed\n",
         snd::snd_press, 0.8, {-10}},
        {"-7 onto the full select row", v::ctr, -7, action::Select, 5, "Cannot add input -7, max reached.\n",
         snd::snd_miss, 1, {-5, -4, -6, -8, -9, -16, -17, -22, -23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the log text written by this attempt is searched.
        const size_t logBefore = h.Log().size();
        // Clearing the recorded calls leaves exactly one play call and one pitch call belonging to
        // this attempt.
        h.Calls().Clear();
        Change(c.map, c.input, c.act);
        EXPECT_EQ(Row(h, h.Global(c.map), c.act), c.row);
        EXPECT_EQ(Feedback(v::lastkey), c.input);
        EXPECT_EQ(Feedback(v::lastchange), c.change);
        // Every outcome, refusals included, sets animscale to 4.
        EXPECT_EQ(Feedback(v::animscale), 4);
        EXPECT_THAT(h.Log().substr(logBefore), HasSubstr(c.log));
        const std::vector<harness::BuiltinCall> play = h.Calls().Named("audio_play_sound_on");
        ASSERT_EQ(play.size(), 1u);
        EXPECT_EQ(play[0].Num(1), c.sound);
        const std::vector<harness::BuiltinCall> pitch = h.Calls().Named("audio_sound_pitch");
        ASSERT_EQ(pitch.size(), 1u);
        EXPECT_EQ(pitch[0].Num(1), c.pitch);
    }
    // The removal writes this line as well as the one checked in its own case.
    EXPECT_THAT(h.Log(), HasSubstr("1-1: 65 removed from array.\n"));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The feedback icon of a slot: which frame of the state sprite, at what
// scale, from the menu's last attempt.
TEST_F(KeyMap, TheStateIconFollowsTheLastAttempt) {
    // animscale is set to 2.5, so a drawn scale of 2.5 shows the icon was scaled by the menu's
    // feedback, while 1 is the plain icon.
    libtest::SetInstanceVar(menu, v::animscale, 2.5);
    struct Case {
        const char* name;
        double lastkey, lastchange, btn;
        double action, slot, input;
        double frame;  // -1: nothing drawn
        double scale;
    };
    // btn is the row being edited. Going by the table, a locked slot with no matching attempt
    // draws frame 0 at scale 1, and feedback frames 1 to 5 follow lastchange (4, 1, 3, 5, 2 in
    // that order). A full row marks only slot 8 of the edited row, and a slot whose input is not
    // lastkey draws nothing.
    const Case cases[] = {
        {"a locked slot", -4, 0, 0, 4, 0, 32, 0, 1},
        {"the locked slot refused", 32, 4, 2, 4, 0, 32, 1, 2.5},
        {"another locked slot after the refusal", 32, 4, 2, 0, 0, 38, 0, 1},
        {"just added", 75, 1, 4, 4, 2, 75, 2, 2.5},
        {"belongs elsewhere, shown where it is stored", 65, 3, 4, 1, 1, 65, 3, 2.5},
        {"row full, on slot 8 of the edited row", -7, 5, 4, 4, 8, -23, 4, 2.5},
        {"row full, not the edited row", -7, 5, 4, 3, 8, -23, -1, 0},
        {"row full, not the last slot", -7, 5, 4, 4, 7, -22, -1, 0},
        {"removed", 65, 2, 1, 1, 1, 65, 5, 2.5},
        {"an unrelated slot", 65, 1, 1, 1, 2, 81, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        libtest::SetInstanceVar(menu, v::lastkey, c.lastkey);
        libtest::SetInstanceVar(menu, v::lastchange, c.lastchange);
        libtest::SetInstanceVar(menu, v::btn, c.btn);
        h.Calls().Clear();
        // The arguments are x 100, y 200, the action row, the slot index and the input stored in
        // that slot.
        Script(krl_Script_mapping_drawstateicon, 100, 200, c.action, c.slot, c.input);
        const std::vector<harness::BuiltinCall> draws = h.Calls().Named("draw_sprite_ext");
        if (c.frame < 0) {
            EXPECT_THAT(draws, IsEmpty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        // The expected arguments are sprite, frame, x, y, xscale, yscale, angle 0, colour -1 and
        // alpha 1.
        EXPECT_THAT(libtest::Args(draws[0]),
                    ElementsAre(spr::spr_keymapstate, c.frame, 100, 200, c.scale, c.scale, 0, -1, 1));
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(KeyMap, LoadingReadsUpToTheFirstMissingSlot) {
    // Key1 jumps from slot 1 to slot 3, Key8 holds a value that is not whole, and Ctr2 mixes the
    // six-decimal form with a bare integer.
    WriteSaveFile(kKeymap,
                  "[Key1]\r\n1=\"75.000000\"\r\n3=\"76.000000\"\r\n"
                  "[Key8]\r\n1=\"77.5\"\r\n"
                  "[Ctr2]\r\n1=\"-7.000000\"\r\n2=\"-4\"\r\n");
    StartUp();
    // Reading a row stops at the first missing slot number, so the value in slot 3 is never read.
    EXPECT_THAT(KeyRow(1), ElementsAre(37, 75)) << "slot 3 lies past the missing slot 2";
    EXPECT_THAT(KeyRow(0), ElementsAre(38)) << "a row without a section keeps its locked slot";
    // Row 8 gets two slots, with index 1 holding the loaded value.
    EXPECT_EQ(Num(h.Call("array_length_2d", {h.Global(v::key), 8})), 2) << "rows up to 9 are read";
    EXPECT_EQ(Num(h.Global(v::key)(8, 1)), 77) << "the value's floor";
    // Slot 0 (-1) comes from the basic map, and -7 and -4 are loaded after it.
    EXPECT_THAT(CtrRow(2), ElementsAre(-1, -7, -4));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Values that are no number, not finite or outside their map's codes are
// dropped, the rest of the row closes up, and the checks afterwards raise
// no error.
TEST_F(KeyMap, ValuesThatCannotBeUsedAreDroppedOnLoad) {
    // Of the key values only 75 and the space-padded 76 are kept. Text, empty, trailing letters,
    // inf, nan, overflow, 0, 1, 256, -13 and 400 nines are all dropped. In the controller row 5,
    // -24, nan, the huge negatives and text are dropped, while -23 and 0 are kept.
    WriteSaveFile(kKeymap,
                  "[Key4]\r\n"
                  "1=\"abc\"\r\n2=\"\"\r\n3=\"12abc\"\r\n4=\"inf\"\r\n5=\"nan\"\r\n6=\"1e999\"\r\n"
                  "7=\"0.000000\"\r\n8=\"1.000000\"\r\n9=\"256.000000\"\r\n10=\"-13.000000\"\r\n"
                  "11=\"75.000000\"\r\n12=\"" + std::string(400, '9') + "\"\r\n13=\" 76 \"\r\n"
                  "[Ctr4]\r\n"
                  "1=\"abc\"\r\n2=\"5.000000\"\r\n3=\"-24.000000\"\r\n4=\"-99999999999\"\r\n5=\"nan\"\r\n"
                  "6=\"-23.000000\"\r\n7=\"0.000000\"\r\n8=\"-" + std::string(400, '9') + "\"\r\n");
    // With a gamepad present and every button unpressed, key_check also reads the controller rows,
    // including the kept 0.
    h.SetGlobal(v::gamepad, 1);
    h.SetGlobal(v::buttoncount, pad::Count);
    h.SetGlobal(v::buttonspressed, libtest::Filled(pad::Count, 0));
    h.SetGlobal(v::prevbuttonspressed, libtest::Filled(pad::Count, 0));
    StartUp();
    EXPECT_THAT(KeyRow(4), ElementsAre(32, 75, 76));
    EXPECT_THAT(CtrRow(4), ElementsAre(-5, -23, 0));
    // Every check mode over the loaded rows must run without a runtime error.
    for (int mode = 0; mode < 3; ++mode) Script(krl_Script_key_check, action::Select, mode);
    EXPECT_THAT(h.Errors(), IsEmpty());
    // The dropped value 5 sat in slot 2 of Ctr4 and is logged by its section and slot.
    EXPECT_THAT(h.Log(), HasSubstr("Key map: dropped Ctr4 2\n"));
    h.Step(1);
    // After a step with no input, select reads 0, so the kept 0 in Ctr4 is not taken as a held
    // input.
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select)), 0) << "no slot reads 'no key held'";
}

}  // namespace

}  // namespace game_keymap_test
