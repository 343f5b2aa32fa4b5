// The sound system as the runner drives it: a game file whose options turn
// the audio engine on and whose SOND and AUDO hold a one-second sound is
// loaded through the chunk walk; the sound step starts the output device
// (the silent one, paced by a clock the test moves) and the engine; the
// frame hook ticks it until the sound has played.
#include "engine/audio/audio.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "engine/runner/options.h"
#include "tests/audio/audio_test_support.h"
#include "tests/runner/step_fixture.h"

namespace audio_sound_system_test {

namespace {

using mixer_test::g_FakeNow;

// The test's clock, counting the readings made off the test's own thread:
// the silent device's thread takes its start from its first reading and
// reads again at every turn of its loop.
std::thread::id g_TestThread;
std::atomic<int> g_DeviceReadings{0};
int64_t CountingNow() {
    if (std::this_thread::get_id() != g_TestThread) g_DeviceReadings.fetch_add(1);
    return g_FakeNow.load();
}

class SoundSystem : public step_test::StepTest {
protected:
    void SetUp() override {
        step_test::StepTest::SetUp();
        g_TestThread = std::this_thread::get_id();
        g_DeviceReadings = 0;
        zezurava::Mixer_SetClock(CountingNow);
        g_FakeNow = 1000000;
        zezurava::Mixer_SetLastMixTime(0);
        Audio_Off = false;
    }
    void TearDown() override {
        SoundSystem_End();
        step_test::StepTest::TearDown();
        zezurava::Mixer_SetClock(nullptr);
        zezurava::Mixer_SetLastMixTime(0);
        Audio_Off = false;
    }

    gamepack::GameDescription Game(bool audioEngine) {
        gamepack::GameDescription g = step_test::OneObjectOneRoom({});
        g.options = gamepack::OptionsDesc{};
        if (audioEngine) g.options->flags |= 1ull << 2;
        gamepack::SoundDesc s;
        s.name = "snd_tone";
        s.fileName = "tone.wav";
        g.sounds = {s};
        g.audioData = {audio_test::WavTone(2, 44100)};
        return g;
    }

    // One frame of 1/60 s: the clock moves, the silent device catches up
    // (it mixes blocks of 1600 frames at 48000 Hz, so it is never more than
    // one block behind), then the frame hook runs.
    void Frame() {
        g_FakeNow += 16667;
        const int64_t now = g_FakeNow;
        if (SoundHardware::DeviceOpen() && zezurava::Mixer_LastMixTime() != 0)
            mixer_test::WaitFor([&] { return zezurava::Mixer_LastMixTime() >= now - 33333; });
        SoundTick();
    }

    // Starts the sound system and runs frames until its device has mixed.
    bool Prepare() {
        if (!Sound_Prepare()) return false;
        // The device's thread takes its start from the clock when it begins:
        // the clock moves only once the thread runs its loop (a frame would
        // otherwise wait for a block the thread never sees due).
        if (SoundHardware::DeviceOpen()) mixer_test::WaitFor([] { return g_DeviceReadings.load() >= 2; });
        Frame();
        for (int i = 0; i < 20 && SoundHardware::DeviceOpen(); ++i) {
            Frame();
            if (zezurava::Mixer_LastMixTime() == g_FakeNow) break;
        }
        return true;
    }

};

TEST_F(SoundSystem, OneSecondSoundPlaysAndEndsAboutOneSecondLater) {
    mixer_test::SystemLibraryScope silent(mixer_test::SystemLibraryScope::kMissing);
    Start(Game(true));
    ASSERT_TRUE(g_Options.newAudio);
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(SoundHardware::DeviceOpen());
    EXPECT_TRUE(silent.log.Has("Audio_Load()\n"));
    EXPECT_TRUE(silent.log.Has("Audio_WAVs()\n"));
    const int32_t sound = Audio_FindByName("snd_tone");
    ASSERT_EQ(sound, 0);
    EXPECT_FLOAT_EQ(Audio_SoundLength(sound), 1.0f);
    const int32_t voice = Audio_PlaySimpleSound(sound, 0, 1.0f);
    EXPECT_EQ(voice, 400001);
    int frames = 0;
    while (Audio_IsPlaying(voice) && frames < 120) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_GE(frames, 58) << "not before its second was played";
    EXPECT_LE(frames, 64) << "and soon after it";
    SoundSystem_End();
    EXPECT_FALSE(SoundHardware::DeviceOpen());
    EXPECT_EQ(Audio_GetAsset(0), nullptr) << "the end frees the sounds";
}

TEST_F(SoundSystem, WithoutTheEngineFlagOrUnderNoAudioNothingPlays) {
    mixer_test::SystemLibraryScope silent(mixer_test::SystemLibraryScope::kMissing);
    Start(Game(false));
    ASSERT_TRUE(Prepare());
    EXPECT_FALSE(g_Audio.useNewAudio);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1.0f), -1);
    SoundSystem_End();

    Audio_Off = true;
    Start(Game(true));
    ASSERT_TRUE(Prepare());
    EXPECT_FALSE(g_Audio.useNewAudio) << "-noaudio clears the engine flag";
    EXPECT_FALSE(SoundHardware::DeviceOpen());
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1.0f), -1);
    Frame();
}

TEST_F(SoundSystem, MasterVolumeLivesFromTheStartToTheEnd) {
    mixer_test::SystemLibraryScope silent(mixer_test::SystemLibraryScope::kMissing);
    Start(Game(true));
    ASSERT_TRUE(Prepare());
    EXPECT_FLOAT_EQ(SoundHardware::MasterVolume(), 1.0f);
    SoundHardware::SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(SoundHardware::MasterVolume(), 0.25f);
    EXPECT_EQ(g_Audio.masterVolumeOwner != nullptr, true);
    SoundSystem_End();
    EXPECT_FLOAT_EQ(SoundHardware::MasterVolume(), 1.0f) << "no record after the end: the neutral volume";
    EXPECT_EQ(g_Audio.masterVolumeOwner, nullptr);
}

}  // namespace

}  // namespace audio_sound_system_test
