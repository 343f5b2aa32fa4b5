// The sound resource builtins: the legacy sound table's queries, the
// hardware sample's discard and restore, sounds added, replaced and deleted
// from files, and what the same builtins do while the audio engine runs.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/legacy_sound.h"
#include "engine/audio/sound_resource_builtins.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/audio/sound_game_fixture.h"
#include "tests/builtin_by_name.h"
#include "tests/registered_builtins.h"

namespace audio_sound_resource_builtins_test {

namespace {

using test_support::CallBuiltin;
using test_support::Str;

ScriptValue R(double d) { return ScriptValue::Real(d); }

// The result of a call: a real, a string in quotes, or "undefined".
std::string Result(const char* name, std::vector<ScriptValue> args) {
    // A real is truncated to an int (3.0 gives "3"). A string is quoted, and a null string or null
    // text gives "''". Any other kind gives "undefined". The value is freed before returning.
    ScriptValue r = CallBuiltin(name, std::move(args));
    std::string out = "undefined";
    if (r.is(ValueKind::Real)) {
        out = std::to_string(static_cast<int>(r.real));
    } else if (r.is(ValueKind::String)) {
        out = std::string("'") + (r.str != nullptr && r.str->text != nullptr ? r.str->text : "") + "'";
    }
    ScriptValue_Free(&r);
    return out;
}

class SoundResourceBuiltins : public audio_test::SoundGameTest {
protected:
    // The registry is emptied and only this family is registered, so the registry test sees
    // exactly these entries.
    void SetUp() override {
        SoundGameTest::SetUp();
        Function_FreeAll();
        InitSoundResourceFunctions();
        Error_ResetState();
    }
    void TearDown() override {
        Function_FreeAll();
        Sound_FreeAll();
        SoundHardware_FreeSlots();
        Error_ResetState();
        // The legacy loader clears this flag, so it is set back for the next test.
        g_Audio.useNewAudio = true;
        SoundGameTest::TearDown();
    }
    // A legacy game: snd_beep (a preloaded sound) and mus_theme (music, not preloaded).
    void LoadLegacyGame() {
        gamepack::GameDescription g;
        // snd_beep is index 0, kind 0, preloaded. mus_theme is index 1, kind 1, not preloaded, and
        // its audio entry is empty.
        g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0, 1), LegacySound("mus_theme", 1, "theme.mp3", 1, 0)};
        g.audioData = {audio_test::WavTone(1, 441), {}};
        SoundGameTest::LoadLegacyGame(g);
    }
};

TEST_F(SoundResourceBuiltins, TheFamilyInItsOrder) {
    // Each entry is a builtin's name and its argument count, in the order they were registered.
    const std::vector<test_support::NameCount> expected = {
        {"sound_exists", 1},      {"sound_name", 1},    {"sound_get_name", 1}, {"sound_get_kind", 1},
        {"sound_get_preload", 1}, {"sound_discard", 1}, {"sound_restore", 1},  {"sound_add", 3},
        {"sound_replace", 4},     {"sound_delete", 1},  {"audio_delete", 1}};
    EXPECT_EQ(test_support::RegistryEntries(), expected);
}

TEST_F(SoundResourceBuiltins, QueriesOfTheLegacyTable) {
    LoadLegacyGame();
    struct Case {
        const char* name;
        double index;
        std::string expected;
    } cases[] = {
        {"sound_exists", 0, "1"},         {"sound_exists", 5, "0"},
        {"sound_name", 1, "'mus_theme'"}, {"sound_get_name", 0, "'snd_beep'"},
        {"sound_get_name", 5, "'<undefined>'"},
        {"sound_get_kind", 1, "1"},       {"sound_get_kind", 5, "-1"},
        {"sound_get_preload", 0, "1"},    {"sound_get_preload", 1, "0"},
        {"sound_get_preload", -1, "0"},
    };
    // Index 5 is past the two sounds, so it answers 0, "'<undefined>'" or -1. Index -1 has a
    // preload flag of 0.
    for (const Case& c : cases) EXPECT_EQ(Result(c.name, {R(c.index)}), c.expected) << c.name << " " << c.index;
}

TEST_F(SoundResourceBuiltins, DiscardAndRestoreTheHardwareSample) {
    LoadLegacyGame();
    // A preloaded sound's sampleId is its index in the hardware slot list.
    const int32_t slot = Sound_Get(0)->sampleId;
    ASSERT_GE(slot, 0);
    ASSERT_NE(SoundHardware_Slots()[static_cast<size_t>(slot)].sample, nullptr);
    Result("sound_discard", {R(0)});
    // Discarding frees both the sample and the slot.
    EXPECT_EQ(Sound_Get(0)->sampleId, -1);
    EXPECT_FALSE(SoundHardware_Slots()[static_cast<size_t>(slot)].used) << "the slot is free again";
    EXPECT_EQ(SoundHardware_Slots()[static_cast<size_t>(slot)].sample, nullptr);
    Result("sound_restore", {R(0)});
    // Restoring takes a slot anew, which need not be the old one.
    const int32_t again = Sound_Get(0)->sampleId;
    ASSERT_GE(again, 0);
    EXPECT_NE(SoundHardware_Slots()[static_cast<size_t>(again)].sample, nullptr);
    // Missing sounds: nothing.
    Result("sound_discard", {R(7)});
    Result("sound_restore", {R(-2)});
    // Indexes outside the table do nothing and raise no error.
    EXPECT_FALSE(Error_State().shown);
}

TEST_F(SoundResourceBuiltins, SoundsFromFilesAddedReplacedAndDeleted) {
    LoadLegacyGame();
    WriteBundleFile("added.wav", audio_test::WavTone(1, 441));
    // A file missing from the bundle gives -1. The added sound is expected at index 3.
    EXPECT_EQ(Result("sound_add", {Str("missing.wav"), R(0), R(1)}), "-1");
    EXPECT_EQ(Result("sound_add", {Str("added.wav"), R(0), R(1)}), "3");
    // Replacing index 9, which does not exist, gives 0. Replacing index 1 gives 1 and takes the
    // kind from the third argument.
    EXPECT_EQ(Result("sound_replace", {R(9), Str("added.wav"), R(0), R(0)}), "0");
    EXPECT_EQ(Result("sound_replace", {R(1), Str("added.wav"), R(0), R(0)}), "1");
    EXPECT_EQ(Sound_Get(1)->kind, 0);
    EXPECT_EQ(Result("sound_delete", {R(3)}), "1");
    EXPECT_FALSE(Error_State().shown);
    for (const char* name : {"sound_delete", "audio_delete"}) {
        Error_ResetState();
        // Deleting the now missing sound gives 0 and logs the message. The log is cleared between
        // names so each name's message is checked on its own.
        EXPECT_EQ(Result(name, {R(3)}), "0") << name;
        EXPECT_TRUE(log.Has("Trying to delete non-existing sound.")) << name;
        log.text.clear();
    }
    EXPECT_EQ(Result("audio_delete", {R(1)}), "1");
    EXPECT_FALSE(Sound_Exists(1));
}

TEST_F(SoundResourceBuiltins, UnderTheAudioEngineChangesDoNothing) {
    LoadLegacyGame();
    WriteBundleFile("added.wav", audio_test::WavTone(1, 441));
    // The flag is turned on after a legacy load. The changing builtins then return undefined and
    // leave the legacy table as it was.
    g_Audio.useNewAudio = true;
    const int32_t count = Sound_Count();
    const int32_t slot = Sound_Get(0)->sampleId;
    EXPECT_EQ(Result("sound_add", {Str("added.wav"), R(0), R(1)}), "undefined");
    EXPECT_EQ(Result("sound_replace", {R(0), Str("added.wav"), R(1), R(0)}), "undefined");
    EXPECT_EQ(Result("sound_delete", {R(0)}), "undefined");
    EXPECT_EQ(Result("audio_delete", {R(5)}), "undefined");
    Result("sound_discard", {R(0)});
    EXPECT_EQ(Sound_Count(), count);
    EXPECT_TRUE(Sound_Exists(0));
    EXPECT_EQ(Sound_Get(0)->kind, 0);
    EXPECT_EQ(Sound_Get(0)->sampleId, slot);
    EXPECT_FALSE(Error_State().shown);
    // The queries answer from the audio engine, which has no assets here.
    EXPECT_EQ(Result("sound_exists", {R(0)}), "0");
    EXPECT_EQ(Result("sound_get_name", {R(0)}), "'<undefined>'");
    // The resource's own fields still answer.
    EXPECT_EQ(Result("sound_get_kind", {R(1)}), "1");
}

TEST_F(SoundResourceBuiltins, UnderTheAudioEngineTheQueriesAnswerForItsAssets) {
    gamepack::GameDescription g;
    g.sounds = {Sound("snd_ping", 0, 0)};
    g.audioData = {audio_test::WavTone(1, 441)};
    LoadGame(g);
    ASSERT_TRUE(g_Audio.useNewAudio);
    EXPECT_EQ(Result("sound_exists", {R(0)}), "1");
    EXPECT_EQ(Result("sound_name", {R(0)}), "'snd_ping'");
    EXPECT_EQ(Result("sound_exists", {R(3)}), "0");
    // Under the engine, sound_add returns undefined and adds nothing to the legacy table.
    EXPECT_EQ(Result("sound_add", {Str("snd_ping.wav"), R(0), R(1)}), "undefined");
    EXPECT_EQ(Sound_Count(), 0) << "nothing loaded";
}

}  // namespace

}  // namespace audio_sound_resource_builtins_test
