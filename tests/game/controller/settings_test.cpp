// Progress and settings files: a save that loads back, the clamps and the
// flag rule on load, what the loaded settings apply, the backup of an old
// save (with a name that stays in the per-user folder), deleting the save,
// and the command-line scan.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner/command_line.h"
#include "tests/game/controller/controller_support.h"

namespace game_settings_test {

using ctltest::Controller;
using ctltest::kSave;
using ctltest::kSettings;
using ctltest::Num;
using ctltest::WriteSaveFile;
using gs::Val;
using harness::GameHarness;
using libtest::ScriptOn;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Each test gets a started game and the controller instance found in it; the load and save scripts
// run on that instance, so a test that changes rooms must fetch the controller again.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        // ctrl is the instance that Load and Save run their scripts on; a failed lookup stops the
        // test here, before any script could run on null.
        ctrl = Controller(h);
        ASSERT_NE(ctrl, nullptr);
    }
    double G(gs::GameVar var) { return Num(h.Global(var)); }
    double Element(gs::GameVar var, int32_t i) { return Num(h.Global(var)[i]); }
    // Fetches the global array, sets entry i and stores the whole array back with SetGlobal; tests
    // use it for one room's slot in the completed or progress arrays.
    void SetElement(gs::GameVar var, int32_t i, const Val& value) {
        Val a = h.Global(var);
        a.at(i) = value;
        h.SetGlobal(var, a);
    }
    void Load() { ScriptOn(ctrl, krl_Script_load); }
    void Save() { ScriptOn(ctrl, krl_Script_save); }

    GameHarness h;
    DVObjectBase* ctrl = nullptr;
};

// No file exists yet, and visitedsettings at 0 shows that no load ran. The first save then writes
// the version line, one section per room of the illusion list, and the defaults: Completed -2 and
// Difficulty 1.25.
TEST_F(Settings, AFreshInstallStartsFromTheDefaultsAndTheFirstSaveWritesBothFiles) {
    EXPECT_FALSE(h.SaveFile(kSave).exists);
    EXPECT_FALSE(h.SaveFile(kSettings).exists);
    EXPECT_EQ(G(v::visitedsettings), 0) << "nothing was loaded";
    Save();
    const std::string save = h.SaveFile(kSave).text;
    EXPECT_THAT(save, HasSubstr("Version=\"2.0.2\"\r\n"));
    const Val list = h.Global(v::illusionlist);
    // The count of rooms in the illusion list; the assert makes sure the section loop below checks
    // at least one room.
    const int32_t n = static_cast<int32_t>(Num(h.Call("array_length_1d", {list})));
    ASSERT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i) {
        const std::string section = "[" + libtest::Text(h.Call("room_get_name", {list[i]})) + "]\r\n";
        EXPECT_THAT(save, HasSubstr(section));
    }
    // Numbers are written with six decimals, so the default -2 appears as "-2.000000".
    EXPECT_THAT(save, HasSubstr("Completed=\"-2.000000\""));
    EXPECT_THAT(save, HasSubstr("Difficulty=\"1.250000\""));
    const std::string settings = h.SaveFile(kSettings).text;
    // The settings file's defaults as written: for example Music 0.7 becomes "0.700000", and Mute,
    // Cursor, DisplayNumbers and DarkMode start at 1.
    for (const char* line : {"Mute=\"1.000000\"", "Cursor=\"1.000000\"", "Fullscreen=\"0.000000\"",
                             "DisplayNumbers=\"1.000000\"", "DarkMode=\"1.000000\"", "Music=\"0.700000\"",
                             "SFX=\"0.700000\"", "Brightness=\"0.000000\"", "Zoom=\"0.000000\""})
        EXPECT_THAT(settings, HasSubstr(line));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A round trip: every setting is given its saved value, saved, moved to a different start value
// and loaded. Because each start differs from its saved value, a load that did nothing would fail.
TEST_F(Settings, WhatIsSavedLoadsBack) {
    struct Setting {
        gs::GameVar var;
        double saved;
        double start;
    };
    const std::vector<Setting> settings = {
        {v::set_musicvolume, 0.3, 0.7}, {v::set_sfxvolume, 0.4, 0.7}, {v::brightness, 0.2, 0},
        {v::zoompercentage, 0.5, 0},    {v::showids, 0, 1},          {v::darkmode, 0, 1},
        {v::set_cursor, 0, 1},          {v::set_audio, 0, 1},        {v::diffmultiplier, 1.5, 1.25},
        {v::set_unlock_all, 1, 0},      {v::visited_side_b, 1, 0},
    };
    for (const Setting& s : settings) h.SetGlobal(s.var, s.saved);
    // One slot of each per-room array checks that the room sections go both ways as well.
    SetElement(v::completed, rm::MullerLyer, -1);
    SetElement(v::progress, rm::HermannGrid, 12);
    Save();

    for (const Setting& s : settings) h.SetGlobal(s.var, s.start);
    SetElement(v::completed, rm::MullerLyer, -2);
    SetElement(v::progress, rm::HermannGrid, 0);
    Load();
    for (const Setting& s : settings) EXPECT_DOUBLE_EQ(G(s.var), s.saved) << s.var.slot;
    EXPECT_EQ(Element(v::completed, rm::MullerLyer), -1);
    EXPECT_EQ(Element(v::progress, rm::HermannGrid), 12);
    EXPECT_EQ(G(v::visitedsettings), 1);
    // A load logs the stored version and one line for each of the two files it read.
    EXPECT_THAT(h.Log(), HasSubstr("Past version: 2.0.2\n"));
    EXPECT_THAT(h.Log(), HasSubstr("Save file loaded\n"));
    EXPECT_THAT(h.Log(), HasSubstr("Settings file loaded\n"));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// One stored key against the variable's start value.
TEST_F(Settings, StoredValuesAreClampedAndFlagsFollowTheFlipRule) {
    // Each case writes a single key and sets the variable's start first. Ranges seen in the cases:
    // Music 1.5 becomes 1 and -3 becomes 0; Brightness stays within -0.5 to 0.5; Zoom within 0 to
    // 1; Difficulty within 0.5 to 2. Flags differ by key: Cursor "7" loads as 0, but UnlockAll "7"
    // loads as 1.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* stored;
        gs::GameVar var;
        double start;
        double loaded;
    };
    const Case cases[] = {
        {kSettings, "Settings", "Music", "1.5", v::set_musicvolume, 0.7, 1},
        {kSettings, "Settings", "Music", "-3", v::set_musicvolume, 0.7, 0},
        {kSettings, "Settings", "SFX", "0.25", v::set_sfxvolume, 0.7, 0.25},
        {kSettings, "Settings", "Brightness", "-1", v::brightness, 0, -0.5},
        {kSettings, "Settings", "Brightness", "0.75", v::brightness, 0, 0.5},
        {kSettings, "Settings", "Zoom", "7", v::zoompercentage, 0, 1},
        {kSettings, "Settings", "Zoom", "not a number", v::zoompercentage, 0.5, 0},
        {kSettings, "Settings", "Mute", "0", v::set_audio, 1, 0},
        {kSettings, "Settings", "Cursor", "7", v::set_cursor, 1, 0},
        {kSettings, "Settings", "DarkMode", "text", v::darkmode, 1, 0},
        {kSettings, "Settings", "DisplayNumbers", "1", v::showids, 1, 1},
        {kSave, "Settings", "Difficulty", "3", v::diffmultiplier, 1.25, 2},
        {kSave, "Settings", "Difficulty", "0.1", v::diffmultiplier, 1.25, 0.5},
        {kSave, "Settings", "UnlockAll", "7", v::set_unlock_all, 0, 1},
        {kSave, "Settings", "UnlockAll", "0", v::set_unlock_all, 1, 0},
        {kSave, "Settings", "UnlockAll", "1", v::set_unlock_all, 1, 1},
        {kSave, "Misc", "VisitedSideB", "1", v::visited_side_b, 0, 1},
    };
    for (const Case& c : cases) {
        // Both files are deleted first, so a case reads only the key it wrote, and nothing is left
        // over from the case before.
        h.Call("file_delete", {kSave});
        h.Call("file_delete", {kSettings});
        WriteSaveFile(c.file, std::string("[") + c.section + "]\r\n" + c.key + "=\"" + c.stored + "\"\r\n");
        h.SetGlobal(c.var, c.start);
        Load();
        EXPECT_DOUBLE_EQ(G(c.var), c.loaded) << c.key << " stored as " << c.stored << " over " << c.start;
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A number that is not finite, stored by hand, reads as the variable's
// value before the load (the default at start-up) and is never written back.
TEST_F(Settings, StoredValuesThatAreNotFiniteTakeTheirDefaults) {
    // The start values differ from the defaults, for example SFX 0.4 against a default of 0.7. A
    // passing case therefore shows that the value before the load was kept, and not that a default
    // was written in.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        gs::GameVar var;
        double start;
    };
    const Case cases[] = {
        {kSave, "Settings", "Difficulty", v::diffmultiplier, 1.25},
        {kSave, "Settings", "UnlockAll", v::set_unlock_all, 0},
        {kSave, "Misc", "VisitedSideB", v::visited_side_b, 1},
        {kSettings, "Settings", "Music", v::set_musicvolume, 0.7},
        {kSettings, "Settings", "SFX", v::set_sfxvolume, 0.4},
        {kSettings, "Settings", "Brightness", v::brightness, 0.25},
        {kSettings, "Settings", "Zoom", v::zoompercentage, 0.5},
        {kSettings, "Settings", "Mute", v::set_audio, 1},
        {kSettings, "Settings", "DarkMode", v::darkmode, 0},
    };
    // "1e999" is beyond the double range, so it overflows when read, just as inf does.
    for (const char* stored : {"nan", "-nan", "inf", "-inf", "1e999"}) {
        for (const Case& c : cases) {
            h.Call("file_delete", {kSave});
            h.Call("file_delete", {kSettings});
            // Besides the case's key, the same value goes into Ponzo's Progress and Completed and
            // into Fullscreen; those must keep 3, -1 and windowed mode.
            WriteSaveFile(c.file, std::string("[") + c.section + "]\r\n" + c.key + "=\"" + stored + "\"\r\n" +
                                      "[Ponzo]\r\nProgress=\"" + stored + "\"\r\nCompleted=\"" + stored + "\"\r\n" +
                                      "[Settings]\r\nFullscreen=\"" + stored + "\"\r\n");
            h.SetGlobal(c.var, c.start);
            SetElement(v::progress, rm::Ponzo, 3);
            SetElement(v::completed, rm::Ponzo, -1);
            Load();
            EXPECT_DOUBLE_EQ(G(c.var), c.start) << c.key << " stored as " << stored;
            EXPECT_EQ(Element(v::progress, rm::Ponzo), 3) << stored;
            EXPECT_EQ(Element(v::completed, rm::Ponzo), -1) << stored;
            EXPECT_EQ(Num(h.Call("window_get_fullscreen", {})), 0) << stored;
        }
    }
    // Loaded and saved again, the file holds the default.
    WriteSaveFile(kSave, "[Settings]\r\nDifficulty=\"nan\"\r\n");
    h.SetGlobal(v::diffmultiplier, 1.25);
    Load();
    Save();
    EXPECT_THAT(h.SaveFile(kSave).text, HasSubstr("Difficulty=\"1.250000\""));
    EXPECT_THAT(h.SaveFile(kSave).text, Not(HasSubstr("nan")));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Completed stays within -2 to 0, so 5 loads as 0 and -7 as -2. The Progress limit is difficulties
// times points to win minus one: 5 × 10 - 1 = 49. So 1000 loads as 49, -4 as 0, and 17 stays.
TEST_F(Settings, LevelProgressIsClampedToItsLevel) {
    struct Case {
        const char* key;
        const char* stored;
        gs::GameVar var;
        double loaded;
    };
    // Five difficulties (the level table) and 10 points to win.
    const Case cases[] = {
        {"Completed", "5", v::completed, 0},    {"Completed", "-7", v::completed, -2},
        {"Completed", "-1", v::completed, -1},  {"Progress", "1000", v::progress, 49},
        {"Progress", "-4", v::progress, 0},     {"Progress", "17", v::progress, 17},
    };
    // The expected limit of 49 rests on Ponzo having 5 difficulties, so the test stops if the
    // table says otherwise.
    ASSERT_EQ(Element(v::difficulties, rm::Ponzo), 5);
    h.SetGlobal(v::pointstowin, 10);
    for (const Case& c : cases) {
        WriteSaveFile(kSave, std::string("[Ponzo]\r\n") + c.key + "=\"" + c.stored + "\"\r\n");
        Load();
        EXPECT_EQ(Element(c.var, rm::Ponzo), c.loaded) << c.key << " " << c.stored;
    }
}

TEST_F(Settings, LoadedSettingsAreApplied) {
    struct Case {
        const char* fullscreen;
        bool goesFullscreen;
    };
    // Fullscreen is stored as a number: 0.5 keeps the window, while 0.6 calls
    // window_set_fullscreen.
    for (const Case c : {Case{"0.5", false}, Case{"0.6", true}}) {
        WriteSaveFile(kSettings, std::string("[Settings]\r\nMute=\"0\"\r\nMusic=\"0.25\"\r\nSFX=\"0.5\"\r\n"
                                             "Fullscreen=\"") +
                                     c.fullscreen + "\"\r\n");
        h.SetGlobal(v::set_audio, 1);
        // The recorded calls are cleared, so the counts below hold only what this load applied.
        h.Calls().Clear();
        Load();
        const auto full = h.Calls().Named("window_set_fullscreen");
        EXPECT_EQ(!full.empty(), c.goesFullscreen) << c.fullscreen;
        const auto gain = h.Calls().Named("audio_master_gain");
        ASSERT_EQ(gain.size(), 1u);
        EXPECT_EQ(gain[0].Num(0), 0) << "Mute 0 means muted";
        const auto groups = h.Calls().Named("audio_group_set_gain");
        ASSERT_EQ(groups.size(), 2u);
        // Audio groups 1 and 2 get the music and sound-effect volumes just loaded, 0.25 and 0.5,
        // with a time of 0.
        EXPECT_EQ(libtest::Args(groups[0]), (std::vector<double>{1, 0.25, 0}));
        EXPECT_EQ(libtest::Args(groups[1]), (std::vector<double>{2, 0.5, 0}));
        // The load sets alarm 7 to 5 frames and alarm 10 to -1.
        EXPECT_EQ(ctltest::Alarm(ctrl, 7), 5) << "the window chain restarts";
        EXPECT_EQ(ctltest::Alarm(ctrl, 10), -1);
    }
}

// An old save is copied before it is read; the backup keeps to the per-user
// folder whatever the stored version says.
TEST_F(Settings, AnOldSaveLeavesABackupWithASafeName) {
    // The cases show the stored version cut down to a file name: separators and spaces drop out
    // ("1/2\\3 beta" gives "123beta"), as do the dots of "..", while the dot in "1.3" stays. The
    // current version "2.0.2" makes no backup.
    struct Case {
        const char* version;
        const char* backup;  // null: no backup
    };
    const Case cases[] = {
        {"1.3", "save-backup-v1.3.ini"},
        {"../../escaped", "save-backup-vescaped.ini"},
        {"1/2\\3 beta", "save-backup-v123beta.ini"},
        {"..", "save-backup-v.ini"},
        {"2.0.2", nullptr},
    };
    const std::string area = ctltest::SaveAreaPath("");
    for (const Case& c : cases) {
        // The save area is emptied each time, so FilesUnder lists only this case's save and
        // backup.
        std::filesystem::remove_all(area);
        const std::string text = std::string("[Version]\r\nVersion=\"") + c.version + "\"\r\n[Ponzo]\r\nProgress=\"4\"\r\n";
        WriteSaveFile(kSave, text);
        Load();
        EXPECT_THAT(h.Log(), HasSubstr(std::string("Past version: ") + c.version + "\n"));
        const std::vector<std::string> files = ctltest::FilesUnder(area);
        EXPECT_THAT(files, Each(StartsWith("user-default/"))) << c.version;
        EXPECT_THAT(files, Each(Not(HasSubstr("..")))) << c.version;
        if (c.backup == nullptr) {
            // With no backup, the save itself is the only file.
            EXPECT_EQ(files.size(), 1u) << c.version;
            continue;
        }
        const harness::SavedFile backup = h.SaveFile(std::string("user-default/") + c.backup);
        EXPECT_TRUE(backup.exists) << c.version;
        EXPECT_EQ(backup.text, text) << "a byte copy";
    }
    // A save without a version reads as the current one.
    std::filesystem::remove_all(area);
    WriteSaveFile(kSave, "[Ponzo]\r\nProgress=\"4\"\r\n");
    Load();
    EXPECT_EQ(ctltest::FilesUnder(area).size(), 1u);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The test runs with a save and without one. Deleting copies the save to deletedSave.ini only if
// it exists, stops all audio, leaves no o_KESTRAVO and keeps the settings file. One step later the
// game is in the first room, with a new controller that reads Zoom 0.5 again.
TEST_F(Settings, DeletingKeepsACopyAndSendsTheGameBackToItsStart) {
    for (const bool hadSave : {true, false}) {
        // This removes the copy made by the earlier iteration, so the run without a save can check
        // that no copy exists.
        h.Call("file_delete", {"user-default/deletedSave.ini"});
        if (hadSave) WriteSaveFile(kSave, "[Ponzo]\r\nProgress=\"4\"\r\n");
        WriteSaveFile(kSettings, "[Settings]\r\nZoom=\"0.5\"\r\n");
        h.Step(2);
        h.Goto(rm::LevelSelect);
        h.Step(1);
        // The controller is fetched again after the steps and the room change, so the delete
        // script runs on the instance the harness finds now.
        ctrl = Controller(h);
        ASSERT_NE(ctrl, nullptr);
        h.Calls().Clear();
        ScriptOn(ctrl, krl_Script_delete_save_file);
        EXPECT_EQ(h.Count(obj::o_KESTRAVO), 0);
        EXPECT_EQ(h.Calls().Count("audio_stop_all"), 1);
        EXPECT_FALSE(h.SaveFile(kSave).exists);
        EXPECT_EQ(h.SaveFile("user-default/deletedSave.ini").exists, hadSave);
        if (hadSave) {
            EXPECT_THAT(h.SaveFile("user-default/deletedSave.ini").text, HasSubstr("Progress=\"4\""));
        }
        EXPECT_TRUE(h.SaveFile(kSettings).exists) << "the settings stay";
        h.Step(1);
        EXPECT_EQ(h.Room(), rm::Startup);
        ctrl = Controller(h);
        ASSERT_NE(ctrl, nullptr) << "the first room makes a new controller";
        EXPECT_EQ(G(v::zoompercentage), 0.5) << "which loads the settings again";
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// While an o_autoQA instance exists, saving writes neither file.
TEST_F(Settings, NothingIsSavedDuringAutomatedPlay) {
    h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA});
    Save();
    EXPECT_FALSE(h.SaveFile(kSave).exists);
    EXPECT_FALSE(h.SaveFile(kSettings).exists);
}

// The scan starts at the second token and runs one past the list; the
// runner always appends "-game" and the game file.
TEST_F(Settings, CommandLineOptions) {
    struct Case {
        const char* line;
        double debug, compatible, gamepad;
    };
    const Case cases[] = {
        {"-game game.unx", 0, 0, 1},
        {"-noscale -game game.unx", 1, 0, 1},
        {"-x -noscale -game game.unx", 1, 1, 1},
        {"-x -nogamepad -game game.unx", 1, 0, 0},
        {"-x -debug -game game.unx", 1, 0, 1},
    };
    // The three globals are reset before each scan, so every case is judged only on its own line.
    for (const Case& c : cases) {
        CommandLine_Parse(c.line);
        h.SetGlobal(v::debug, 0);
        h.SetGlobal(v::compatiblescale, 0);
        h.SetGlobal(v::gamepad, 1);
        libtest::Script(krl_Script_handle_command_flags);
        EXPECT_EQ(G(v::debug), c.debug) << c.line;
        EXPECT_EQ(G(v::compatiblescale), c.compatible) << c.line;
        EXPECT_EQ(G(v::gamepad), c.gamepad) << c.line;
    }
    // This puts back the plain line the runner gives, so tests after this one do not scan the last
    // case's flags.
    CommandLine_Parse("-game game.unx");
}

TEST_F(Settings, TheFolderIsTheDefaultUserWithoutTheStore) {
    // Every path these tests check begins with this folder name, "user-default/".
    EXPECT_EQ(libtest::Text(libtest::Script(krl_Script_get_save_location)), "user-default");
}

}  // namespace

}  // namespace game_settings_test
