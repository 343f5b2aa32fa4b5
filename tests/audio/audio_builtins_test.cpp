// The audio builtins: every name registered with its argument count in its
// fixed order, the adapters' flag rules, and the legacy sound layer behind
// the sound_ builtins.
#include <cmath>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/audio/audio_overlay.h"
#include "engine/audio/legacy_sound.h"
#include "engine/audio/sound_system/music_stream.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "engine/foundation/game_header.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "tests/audio/sound_game_fixture.h"
#include "tests/builtin_by_name.h"

namespace audio_audio_builtins_test {

namespace {

using test_support::CallBuiltin;
using mixer_test::Geti;

// Checks the audio, sound_, cd_ and MCI builtins through the script builtin registry. SetUp
// re-registers the family, and each test calls builtins by name through CallBuiltin, reading
// numeric answers through Real, which frees each returned value. A flags-only overlay captures
// what the debug builtins pass on. The legacy tests load a game with LoadLegacyGame and then
// inspect the sound resources, the hardware sample slots and the OpenAL source states directly.
// TearDown undoes the shared state in a fixed order: overlay, registered functions, sounds, music,
// hardware slots, and finally useNewAudio set back to true.
struct Expected {
    const char* name;
    int32_t argc;
};

// The whole family, in registration order.
const Expected kFamily[] = {
    {"audio_play_sound", 3}, {"audio_play_sound_on", 4}, {"audio_play_sound_at", 9}, {"audio_stop_sound", 1},
    {"audio_pause_sound", 1}, {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0},
    {"audio_stop_all", 0}, {"audio_is_playing", 1}, {"audio_is_paused", 1}, {"audio_exists", 1},
    {"audio_sound_is_playable", 1}, {"audio_system_is_available", 0}, {"audio_system", 0}, {"audio_get_type", 1},
    {"audio_get_name", 1}, {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1}, {"audio_sound_length", 1}, {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1}, {"audio_channel_num", 1}, {"audio_master_gain", 1},
    {"audio_set_master_gain", 2}, {"audio_get_master_gain", 1}, {"audio_falloff_set_model", 1}, {"audio_debug", 1},
    {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0}, {"audio_resume_music", 0},
    {"audio_music_is_playing", 0}, {"audio_music_gain", 2},
    {"audio_listener_position", 3}, {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6},
    {"audio_listener_set_position", 4}, {"audio_listener_set_velocity", 4}, {"audio_listener_set_orientation", 7},
    {"audio_listener_get_data", 1}, {"audio_get_listener_count", 0}, {"audio_get_listener_info", 1},
    {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1}, {"audio_emitter_create", 0},
    {"audio_emitter_free", 1}, {"audio_emitter_exists", 1}, {"audio_emitter_position", 4},
    {"audio_emitter_velocity", 4}, {"audio_emitter_falloff", 4}, {"audio_emitter_gain", 2},
    {"audio_emitter_pitch", 2}, {"audio_emitter_get_gain", 1}, {"audio_emitter_get_pitch", 1},
    {"audio_emitter_get_x", 1}, {"audio_emitter_get_y", 1}, {"audio_emitter_get_z", 1}, {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1}, {"audio_emitter_get_vz", 1}, {"audio_emitter_get_listener_mask", 1},
    {"audio_emitter_set_listener_mask", 2}, {"audio_sound_get_listener_mask", 1},
    {"audio_sound_set_listener_mask", 2},
    {"audio_group_load", 1}, {"audio_group_unload", 1}, {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1}, {"audio_group_name", 1}, {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3}, {"audio_create_buffer_sound", 6}, {"audio_free_buffer_sound", 1},
    {"audio_create_play_queue", 3}, {"audio_free_play_queue", 1}, {"audio_queue_sound", 4},
    {"audio_start_recording", 1}, {"audio_stop_recording", 1}, {"audio_get_recorder_count", 0},
    {"audio_get_recorder_info", 1}, {"audio_create_sync_group", 1}, {"audio_destroy_sync_group", 1},
    {"audio_play_in_sync_group", 2}, {"audio_start_sync_group", 1}, {"audio_pause_sync_group", 1},
    {"audio_resume_sync_group", 1}, {"audio_stop_sync_group", 1}, {"audio_sync_group_get_track_pos", 1},
    {"audio_sync_group_debug", 1}, {"audio_sync_group_is_playing", 1}, {"audio_create_stream", 1},
    {"audio_destroy_stream", 1},
    {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0}, {"sound_isplaying", 1},
    {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2}, {"sound_background_tempo", 1},
    {"sound_global_volume", 1}, {"sound_set_search_directory", 1}, {"sound_effect_set", 2},
    {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7}, {"sound_effect_echo", 6},
    {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3}, {"sound_effect_equalizer", 4},
    {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4}, {"sound_3d_set_sound_velocity", 4},
    {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7},
    {"cd_init", 0}, {"cd_present", 0}, {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0}, {"cd_track", 0},
    {"cd_length", 0}, {"cd_track_length", 1}, {"cd_position", 0}, {"cd_track_position", 0}, {"cd_play", 2},
    {"cd_stop", 0}, {"cd_pause", 0}, {"cd_resume", 0}, {"cd_set_position", 1}, {"cd_set_track_position", 1},
    {"cd_open_door", 0}, {"cd_close_door", 0}, {"MCI_command", 1},
};

// Calls the builtin and returns its real result, or -12345.0 when the result is of any other kind.
// A builtin that answers nothing or a string then fails an equality check instead of having its
// real field read. The returned value is freed before the number is returned.
double Real(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
    ScriptValue_Free(&r);
    return d;
}

// Shorthand that wraps a number as a real script argument.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// Last flags word handed to the overlay's flags callback; the tests observe the debug builtins
// only through this.
uint32_t g_OverlayFlags = 0;

class AudioBuiltins : public audio_test::SoundGameTest {
protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        // Empties the registry first, so the count and indices seen by the registration test are
        // only those that InitSoundFunctions adds.
        Function_FreeAll();
        InitSoundFunctions();
        // Only the last member, the flags callback, is set and the draw members are null, so
        // nothing is drawn while the debug builtins still report their flags.
        static const AudioOverlay kFlagsOnly = {nullptr, nullptr, nullptr, nullptr,
                                                [](uint32_t flags) { g_OverlayFlags = flags; }};
        Audio_SetOverlay(&kFlagsOnly);
        // A nonzero starting value lets a replaced flags word be told apart from one with bits
        // ORed in: audio_debug(1) must give 0x10, not 0x13.
        g_OverlayFlags = 0x3;
    }
    void TearDown() override {
        Audio_SetOverlay(nullptr);
        Function_FreeAll();
        Sound_FreeAll();
        SoundHardware::StopMusic();
        Music_Quit();
        SoundHardware_FreeSlots();
        // Set back to true because the legacy tests load a game under which audio_system answers
        // 0.
        g_Audio.useNewAudio = true;
        SoundGameTest::TearDown();
    }
};

TEST_F(AudioBuiltins, EveryBuiltinIsRegisteredWithItsCountInOrder) {
    // The exact count is checked first, so the loop's indexing into kFamily cannot run past the
    // table.
    ASSERT_EQ(Function_Count(), static_cast<int32_t>(std::size(kFamily)));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        // No entry in kFamily has -2, so an entry that never writes argc fails the comparison.
        int32_t argc = -2;
        Function_GetEntry(i, &entry, &fn, &argc);
        EXPECT_STREQ(entry->name, kFamily[i].name) << i;
        EXPECT_EQ(argc, kFamily[i].argc) << kFamily[i].name;
        EXPECT_NE(fn, nullptr) << kFamily[i].name;
    }
}

TEST_F(AudioBuiltins, UnderNoAudioOnlyTheAvailabilityQueriesAnswer) {
    AddWavSound(4800);
    // Audio_Off silences playback only: audio_system_is_available still answers 1 and
    // audio_stop_recording answers -1, while audio_sound_is_playable answers 0 until the switch is
    // cleared and 1 after.
    Audio_Off = true;
    ScriptValue r = CallBuiltin("audio_play_sound", {R(0), R(1), R(0)});
    EXPECT_TRUE(r.is(ValueKind::Undefined)) << "left as the call prepared it";
    EXPECT_EQ(Real("audio_system_is_available"), 1.0);
    EXPECT_EQ(Real("audio_sound_is_playable", {R(0)}), 0.0);
    EXPECT_EQ(Real("audio_stop_recording", {R(0)}), -1.0);
    Audio_Off = false;
    EXPECT_EQ(Real("audio_sound_is_playable", {R(0)}), 1.0);
    EXPECT_EQ(Real("audio_system"), 1.0);
}

TEST_F(AudioBuiltins, AdaptersPassArgumentsInTheirOrder) {
    const int32_t snd = AddWavSound(48000);
    // The arguments are (sound, priority, loop): 7.5 reaches the voice as the float priority, and
    // 1 reaches it as loop set to true.
    const double voice = Real("audio_play_sound", {R(snd), R(7.5), R(1)});
    ASSERT_GT(voice, 400000);
    const AudioVoice* v = Audio_FindVoice(static_cast<int32_t>(voice));
    EXPECT_FLOAT_EQ(v->priority, 7.5f);
    EXPECT_TRUE(v->loop);
    EXPECT_EQ(Real("audio_is_playing", {R(voice)}), 1.0);

    const double e = Real("audio_emitter_create");
    Real("audio_emitter_position", {R(e), R(1), R(2), R(3)});
    Real("audio_emitter_velocity", {R(e), R(4), R(5), R(6)});
    const char* getters[] = {"audio_emitter_get_x", "audio_emitter_get_y", "audio_emitter_get_z",
                             "audio_emitter_get_vx", "audio_emitter_get_vy", "audio_emitter_get_vz"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Real(getters[i], {R(e)}), i + 1.0) << getters[i];
    // audio_play_sound_on takes the emitter first, then the sound, loop and priority; this later
    // voice gets a larger id than the first.
    const double on = Real("audio_play_sound_on", {R(e), R(snd), R(0), R(3)});
    ASSERT_GT(on, voice);
    EXPECT_FLOAT_EQ(Audio_FindVoice(static_cast<int32_t>(on))->priority, 3.0f);
    EXPECT_EQ(Real("audio_get_listener_count"), 1.0);
    // With a single listener, index 1 names none and answers 0, and setting its gain does not
    // touch listener 0.
    EXPECT_EQ(Real("audio_get_master_gain", {R(1)}), 0.0);
    EXPECT_EQ(Real("audio_get_master_gain", {R(0)}), 1.0);
    Real("audio_set_master_gain", {R(1), R(0.5)});
    EXPECT_EQ(Real("audio_get_master_gain", {R(0)}), 1.0) << "only listener 0";
    // The listener mask round-trips as given, here with two bits set.
    Real("audio_set_listener_mask", {R(6)});
    EXPECT_EQ(Real("audio_get_listener_mask"), 6.0);

    // An unknown group index gives a value whose text is the same <undefined> placeholder that
    // Sound_GetName uses.
    ScriptValue name = CallBuiltin("audio_group_name", {R(9)});
    EXPECT_STREQ(ScriptValue_Text(&name), "<undefined>");
    ScriptValue_Free(&name);

    // audio_debug and audio_sync_group_debug both write the overlay flags word: audio_debug(1)
    // gives 0x10, audio_sync_group_debug(2) gives 0x20, and audio_sync_group_debug(-1) clears it.
    Real("audio_debug", {R(1)});
    EXPECT_EQ(g_OverlayFlags, 0x10u) << "the whole flags word is replaced";
    Real("audio_sync_group_debug", {R(2)});
    EXPECT_EQ(g_OverlayFlags, 0x20u);
    Real("audio_sync_group_debug", {R(-1)});
    EXPECT_EQ(g_OverlayFlags, 0u);

    // The log is cleared so the check sees only the three deprecated music builtins, each logging
    // one line in call order; audio_music_is_playing still answers 0.
    log.text.clear();
    Real("audio_play_music", {R(0), R(0)});
    Real("audio_music_gain", {R(0), R(0)});
    EXPECT_EQ(Real("audio_music_is_playing"), 0.0);
    EXPECT_EQ(log.text,
              "audio_play_music :: deprecated function\naudio_music_gain :: deprecated function\n"
              "audio_music_is_playing :: deprecated function\n");
}

TEST_F(AudioBuiltins, CdAndMciAnswerFixedValues) {
    // cd_present answers 1 while the other cd queries answer 0, cd_play returns nothing, and
    // MCI_command returns an empty string rather than a number.
    EXPECT_EQ(Real("cd_present"), 1.0);
    for (const char* zero : {"cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length", "cd_position"})
        EXPECT_EQ(Real(zero), 0.0) << zero;
    EXPECT_EQ(Real("cd_track_length", {R(2)}), 0.0);
    ScriptValue none = CallBuiltin("cd_play", {R(1), R(2)});
    EXPECT_TRUE(none.is(ValueKind::Undefined));
    ScriptValue mci = CallBuiltin("MCI_command", {test_support::Str("play")});
    ASSERT_TRUE(mci.is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_Text(&mci), "");
    ScriptValue_Free(&mci);
}

TEST_F(AudioBuiltins, LegacyPlaysCycleFourSourcesAndTheFifthRestartsTheFirst) {
    gamepack::GameDescription g;
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0)};
    g.audioData = {audio_test::WavTone(1, 44100)};
    // Loading a legacy game switches the builtins to the legacy sound layer, so audio_system now
    // answers 0.
    LoadLegacyGame(g);
    EXPECT_EQ(Real("audio_system"), 0.0);
    EXPECT_EQ(Real("audio_play_sound", {R(0), R(1), R(0)}), -1.0) << "the engine refuses under the legacy system";

    const CSoundResource* r = Sound_Get(0);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->sampleId, 0) << "preloaded";
    const SoundHardwareSample* s = SoundHardware_Slots()[static_cast<size_t>(r->sampleId)].sample;
    ASSERT_NE(s, nullptr);
    // Each play takes the sample's next source, and 1000 frames are mixed between plays; after
    // four plays, every source is playing.
    for (int i = 0; i < 4; ++i) {
        Real("sound_play", {R(0)});
        device.StepFloat(1000);
    }
    for (uint32_t source : s->sources) EXPECT_EQ(Geti(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(Real("sound_isplaying", {R(0)}), 1.0);
    // The first source has played for about four steps of 1000 frames, more than 3000 samples, so
    // a restart shows as a smaller offset.
    const ALint before = Geti(s->sources[0], AL_SAMPLE_OFFSET);
    EXPECT_GT(before, 3000);
    Real("sound_play", {R(0)});
    EXPECT_LT(Geti(s->sources[0], AL_SAMPLE_OFFSET), before) << "the first source starts again";
    EXPECT_GT(Geti(s->sources[1], AL_SAMPLE_OFFSET), Geti(s->sources[0], AL_SAMPLE_OFFSET));
    // After the fifth play nextSource has moved on to 1, so the rotation continues from the second
    // source.
    EXPECT_EQ(s->nextSource, 1);

    // The layer's pause and resume of every sample (no builtin reaches them).
    SoundHardware::PauseAll();
    // PauseAll pauses every source and marks the slot as paused; ResumeAll sets them all playing
    // again.
    for (uint32_t source : s->sources) EXPECT_EQ(Geti(source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(SoundHardware_Slots()[static_cast<size_t>(r->sampleId)].paused);
    SoundHardware::ResumeAll();
    for (uint32_t source : s->sources) EXPECT_EQ(Geti(source, AL_SOURCE_STATE), AL_PLAYING);

    // sound_stop leaves no source of the sample playing, and sound_isplaying then answers 0.
    Real("sound_stop", {R(0)});
    for (uint32_t source : s->sources) EXPECT_NE(Geti(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(Real("sound_isplaying", {R(0)}), 0.0);
}

TEST_F(AudioBuiltins, LegacyMusicResourceStartsTheMusicStream) {
    WriteBundleFile("theme.ogg", audio_test::OggTone(2, 44100));
    gamepack::GameDescription g;
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0), LegacySound("mus_theme", 1, "theme.mp3", 1)};
    g.audioData = {audio_test::WavTone(1, 4410), {}};
    LoadLegacyGame(g);
    // Playing the kind 1 resource logs OpenAL_PlayMP3 with its file name and starts the music
    // stream, which MusicName then reports.
    Real("sound_play", {R(1)});
    EXPECT_TRUE(log.Has("OpenAL_PlayMP3: theme.mp3\n"));
    EXPECT_TRUE(Music_IsPlaying());
    EXPECT_STREQ(SoundHardware::MusicName(), "theme.mp3");
    EXPECT_EQ(Real("sound_isplaying", {R(1)}), 1.0);
    Real("sound_stop", {R(1)});
    EXPECT_FALSE(Music_IsPlaying());
    EXPECT_EQ(Real("sound_isplaying", {R(1)}), 0.0);

    // Deleting the resource that started the music leaves nothing behind
    // that the next stop would read.
    Real("sound_loop", {R(1)});
    ASSERT_TRUE(Music_IsPlaying());
    // The deletion succeeds while the music the resource started is still playing; sound_stop_all
    // must still stop the stream afterwards.
    ASSERT_TRUE(Sound_Delete(1));
    Real("sound_stop_all");
    EXPECT_FALSE(Music_IsPlaying());
}

TEST_F(AudioBuiltins, LegacyFadeTakesWholeFramesOfTheRoomSpeed) {
    gamepack::GameDescription g;
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0)};
    g.audioData = {audio_test::WavTone(1, 44100)};
    LoadLegacyGame(g);
    // At 30 frames a second a frame is about 33 ms. The cases check how time turns into frames:
    // 1000 ms is 30 frames and 100 ms is 3, while 0 ms and 20 ms still take one whole frame.
    Room_SetCurrentSpeed(30);
    const SoundHardwareSample* s = SoundHardware_Slots()[static_cast<size_t>(Sound_Get(0)->sampleId)].sample;
    const struct {
        int32_t timeMs;
        int32_t frames;
    } cases[] = {{1000, 30}, {0, 1}, {20, 1}, {100, 3}};
    for (const auto& c : cases) {
        // Each case restores full volume and ticks once, so the fade starts from 1.0.
        Real("sound_volume", {R(0), R(1.0)});
        SoundHardware::Tick();
        ASSERT_FLOAT_EQ(s->volume, 1.0f);
        Real("sound_fade", {R(0), R(0.0), R(c.timeMs)});
        // Ticks one short of the frame count so the volume must still be above zero; the last tick
        // must then reach zero and clear fadeFrames.
        for (int f = 1; f < c.frames; ++f) SoundHardware::Tick();
        EXPECT_GT(s->volume, 0.0f) << c.timeMs << " ms, one frame early";
        SoundHardware::Tick();
        EXPECT_NEAR(s->volume, 0.0f, 1e-5) << c.timeMs << " ms";
        EXPECT_EQ(s->fadeFrames, 0);
    }
    EXPECT_DOUBLE_EQ(Sound_Get(0)->volume, 1.0) << "a fade leaves the stored volume";
}

// Mended: the game speed of the header, a float of the file, was converted
// with undefined behaviour beyond the int range or not a number; a frame is
// then a millisecond.
TEST_F(AudioBuiltins, LegacyFadeUnderAGameSpeedBeyondTheIntRangeTakesAFrameAMillisecond) {
    gamepack::GameDescription g;
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0)};
    g.audioData = {audio_test::WavTone(1, 44100)};
    LoadLegacyGame(g);
    const SoundHardwareSample* s = SoundHardware_Slots()[static_cast<size_t>(Sound_Get(0)->sampleId)].sample;
    // The header is saved and restored because Header_StateForLoad writes shared state that other
    // tests read.
    const GameHeader saved = Header_State().header;
    // Each speed is outside the int range or is not a number; a 3 ms fade must then take 3 frames.
    for (float speed : {1e30f, -1e30f, NAN, INFINITY}) {
        Header_StateForLoad().header.hasGameSpeed = true;
        Header_StateForLoad().header.gameSpeed = speed;
        Real("sound_volume", {R(0), R(1.0)});
        SoundHardware::Tick();
        Real("sound_fade", {R(0), R(0.0), R(3)});
        EXPECT_EQ(s->fadeFrames, 3) << speed;
    }
    Header_StateForLoad().header = saved;
}

TEST_F(AudioBuiltins, LegacyBuiltinsIgnoreEverythingUnderTheAudioEngine) {
    gamepack::GameDescription g;
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0)};
    g.audioData = {audio_test::WavTone(1, 4410)};
    LoadLegacyGame(g);
    Real("sound_play", {R(9)});
    EXPECT_TRUE(log.Has("Sound does not exist.")) << "under the legacy system";
    // Under the engine system the sound_ builtins do nothing. A missing sound logs nothing, an
    // existing one starts no source, and sound_isplaying returns Undefined.
    g_Audio.useNewAudio = true;
    log.text.clear();
    Real("sound_play", {R(9)});
    Real("sound_play", {R(0)});
    EXPECT_FALSE(log.Has("Sound does not exist."));
    const SoundHardwareSample* s = SoundHardware_Slots()[static_cast<size_t>(Sound_Get(0)->sampleId)].sample;
    for (uint32_t source : s->sources) EXPECT_NE(Geti(source, AL_SOURCE_STATE), AL_PLAYING);
    ScriptValue none = CallBuiltin("sound_isplaying", {R(0)});
    EXPECT_TRUE(none.is(ValueKind::Undefined));
}

TEST_F(AudioBuiltins, LegacyResourcesFromTheChunksAndFromFiles) {
    gamepack::GameDescription g;
    gamepack::SoundDesc music = LegacySound("mus_theme", 1, "theme.mp3", 1);
    // Volume, pan and effects appear unchanged on the loaded resource, where volume and pan are
    // read as doubles.
    music.volume = 0.5f;
    music.pan = -0.25f;
    music.effects = 3;
    music.groupId = 0;  // not preloaded
    g.sounds = {LegacySound("snd_beep", 0, "beep.wav", 0), music};
    g.sounds.push_back(LegacySound("snd_gone", 0, "gone.wav", 0));
    // An empty description still takes slot 2 but answers as absent: Sound_Exists is false, its
    // name is <undefined>, and lookup by name gives -1.
    g.sounds.back().empty = true;
    g.audioData = {audio_test::WavTone(1, 441), {}};
    LoadLegacyGame(g);
    const CSoundResource* m = Sound_Get(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 1);
    EXPECT_STREQ(m->extension, ".mp3");
    EXPECT_STREQ(m->fileName, "theme.mp3");
    EXPECT_DOUBLE_EQ(m->volume, 0.5);
    EXPECT_DOUBLE_EQ(m->pan, -0.25);
    EXPECT_EQ(m->effects, 3);
    EXPECT_FALSE(m->preload);
    EXPECT_EQ(m->sampleId, -1) << "loaded on first use";
    EXPECT_GE(Sound_Get(0)->sampleId, 0) << "preloaded";
    EXPECT_FALSE(Sound_Exists(2));
    EXPECT_STREQ(Sound_GetName(2), "<undefined>");
    EXPECT_EQ(Sound_FindByName("mus_theme"), 1);
    EXPECT_EQ(Sound_FindByName("snd_gone"), -1);

    // Files: a missing one keeps its slot and name but answers -1.
    WriteBundleFile("added.wav", audio_test::WavTone(1, 441));
    // The missing file is refused with -1, yet Sound_Count is already 4, so its slot is kept and
    // the next add gets index 4.
    EXPECT_EQ(Sound_Add("missing.wav", 0, true), -1);
    EXPECT_EQ(Sound_Count(), 4);
    const int32_t added = Sound_Add("added.wav", 0, true);
    EXPECT_EQ(added, 4);
    EXPECT_STREQ(Sound_Get(added)->extension, ".wav");
    const int32_t sample = Sound_Get(added)->sampleId;
    ASSERT_GE(sample, 0);
    EXPECT_NE(SoundHardware_Slots()[static_cast<size_t>(sample)].sample, nullptr) << "made from the file's bytes";
    // Replacing index 9 fails because no such resource exists. Replacing 0 without preload drops
    // its sample id back to -1.
    EXPECT_FALSE(Sound_Replace(9, "added.wav", 0, false));
    EXPECT_TRUE(Sound_Replace(0, "added.wav", 0, false));
    EXPECT_EQ(Sound_Get(0)->sampleId, -1);
    // A second delete of the same index fails, as does index -1.
    EXPECT_TRUE(Sound_Delete(added));
    EXPECT_FALSE(Sound_Delete(added));
    EXPECT_FALSE(Sound_Delete(-1));
}

}  // namespace

}  // namespace audio_audio_builtins_test
