// Voices over the source pool: ids, choosing and stealing voices, soft and
// hard stops, the channel count, gains with fades, pitches and the queries.
#include "tests/audio/audio_test_support.h"

namespace audio_audio_voice_test {

namespace {

using audio_test::AudioEngineTest;
using mixer_test::g_FakeNow;
using mixer_test::Geti;
using mixer_test::Getf;

using AudioVoices = AudioEngineTest;

// Voice ids start at 400001 and rise by one per play. Audio_IsPlaying and Audio_Exists take either
// a voice id or the sound index snd.
TEST_F(AudioVoices, PlayedSoundGetsRisingVoiceIdsAndEndsWithItsSamples) {
    const int32_t snd = AddWavSound(4800);  // 0.1 s
    const int32_t first = Audio_PlaySimpleSound(snd, 0, 1.0f);
    const int32_t second = Audio_PlaySimpleSound(snd, 0, 1.0f);
    EXPECT_EQ(first, 400001);
    EXPECT_EQ(second, 400002);
    EXPECT_TRUE(Audio_IsPlaying(first));
    EXPECT_TRUE(Audio_IsPlaying(snd));
    EXPECT_TRUE(Audio_Exists(first));
    // Mixing 480 device frames covers part of the tone. The tone peaks near 12000/32768, about
    // 0.37, so the 0.1 bound only shows the output is not silent.
    const std::vector<float> out = device.StepFloat(480);
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f) << "the sound is heard";
    // 4800 frames at the WAV's 44100 Hz last about 0.109 s. 9600 device frames are 0.2 s at 48000
    // Hz, so both plays have ended.
    device.StepFloat(48000 * 2 / 10);  // past the end at the device's rate
    EXPECT_FALSE(Audio_IsPlaying(first));
    EXPECT_FALSE(Audio_IsPlaying(snd));
    EXPECT_FALSE(Audio_Exists(first)) << "a voice id exists only while it plays";
    // The ended voices are taken again; ids are never reused.
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 0, 1.0f), 400003);
    // The third play took back one of the two ended voices, so the pool did not grow.
    EXPECT_EQ(g_Audio.voices.size(), 2u);
}

// Sound 0 is real and playing here, so a missing-sound result that read as 0 would steer its
// voice.
TEST_F(AudioVoices, MissingSoundIsNotSoundZeroAndTouchesNoVoiceOfIt) {
    const int32_t snd = AddWavSound(48000);
    ASSERT_EQ(snd, 0);
    const int32_t voice = Audio_PlaySimpleSound(snd, 1, 1.0f);
    ASSERT_GT(voice, 0);
    const int32_t missing = Audio_PlaySimpleSound(7, 0, 1.0f);
    EXPECT_EQ(missing, -1) << "a result of 0 would name sound 0";
    EXPECT_TRUE(log.Has("Error: no sound exists for soundid 7\n"));
    // What a script does with the result: query, pause and stop it.
    EXPECT_FALSE(Audio_IsPlaying(missing));
    // Both calls get -1. If either had reached sound 0's voice, its gain would have dropped, and
    // the two ticks below would have finished the stop, as the soft-stop test shows.
    Audio_PauseSound(missing);
    Audio_StopSound(missing);
    Audio_Tick();
    Audio_Tick();
    device.StepFloat(16);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_EQ(Geti(Audio_VoiceSource(g_Audio.voices[0]), AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_FLOAT_EQ(Getf(Audio_VoiceSource(g_Audio.voices[0]), AL_GAIN), 1.0f);
}

// An asset with no mixer buffer and no compressed data cannot start a voice, so the play reports
// -1 instead of using an id.
TEST_F(AudioVoices, VoiceThatCannotStartReportsFailureNotAnId) {
    AudioAsset* noData = new AudioAsset();  // a WAV the reader refused: no buffer
    const int32_t snd = AddSound(noData);
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 0, 1.0f), -1);
    EXPECT_FALSE(Audio_IsPlaying(snd));
    // The next sound still gets the next id and a voice.
    const int32_t good = AddWavSound(4800);
    EXPECT_GT(Audio_PlaySimpleSound(good, 0, 1.0f), 400000);
}

TEST_F(AudioVoices, PriorityDecidesWhichBusyVoiceIsStolen) {
    const int32_t snd = AddWavSound(48000);
    // These 128 plays fill the pool at priority 5.0. A further play at the same priority finds no
    // voice to steal.
    for (int i = 0; i < 128; ++i) ASSERT_GT(Audio_PlaySimpleSound(snd, 1, 5.0f), 0) << i;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 1, 5.0f), -1) << "equal priority takes nothing";
    // Priority 6.0 beats every voice and takes the first of the lowest priority, voices[0], so its
    // old id 400001 no longer plays.
    const int32_t higher = Audio_PlaySimpleSound(snd, 1, 6.0f);
    ASSERT_GT(higher, 0);
    EXPECT_EQ(g_Audio.voices[0]->id, higher) << "the first voice of the lowest priority";
    EXPECT_FALSE(Audio_IsPlaying(400001));

    // A soft-stopping voice goes first, whatever its place.
    Audio_StopSound(g_Audio.voices[50]->id);
    const int32_t low = Audio_PlaySimpleSound(snd, 1, 0.5f);
    ASSERT_GT(low, 0);
    EXPECT_EQ(g_Audio.voices[50]->id, low);
}

TEST_F(AudioVoices, SoftStopSilencesAtOnceAndFreesTheVoiceOnTheSecondTick) {
    const int32_t snd = AddWavSound(48000);
    const int32_t id = Audio_PlaySimpleSound(snd, 1, 1.0f);
    AudioVoice* v = g_Audio.voices[0];
    // After the stop, mixing 16 frames reads the gain back as 0. The voice stays active through
    // the first tick and is freed only on the second.
    Audio_StopSound(id);
    device.StepFloat(16);  // the source reports the gain its last mix used
    EXPECT_FLOAT_EQ(Getf(Audio_VoiceSource(v), AL_GAIN), 0.0f);
    EXPECT_TRUE(v->active);
    EXPECT_FALSE(Audio_IsPlaying(id)) << "a stopping voice is not found by its id";
    Audio_Tick();
    EXPECT_TRUE(v->active);
    EXPECT_EQ(Geti(Audio_VoiceSource(v), AL_SOURCE_STATE), AL_PLAYING);
    Audio_Tick();
    EXPECT_FALSE(v->active);
    EXPECT_EQ(Geti(Audio_VoiceSource(v), AL_SOURCE_STATE), AL_STOPPED);
}

// Each count is the asked count plus its remainder by four, and never below 4: 5 gives 6, 7 gives
// 10, 3 gives 6, 2 gives 4, 1 gives 4, and 128 stays 128.
TEST_F(AudioVoices, ChannelCountIsTheCountPlusItsRemainderByFour) {
    const struct {
        int32_t asked;
        int32_t count;
    } cases[] = {{5, 6}, {1, 4}, {2, 4}, {3, 6}, {4, 4}, {7, 10}, {128, 128}};
    for (const auto& c : cases) {
        // Each case starts from 128 with an empty log, so the log line is expected exactly when
        // the count moves away from 128.
        Audio_SetChannelCount(128);
        log.text.clear();
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(g_Audio.channelCount, c.count) << c.asked;
        EXPECT_EQ(g_Audio.voiceLimit, c.count) << c.asked;
        EXPECT_EQ(static_cast<int32_t>(g_Audio.sourceIds.size()), c.count) << c.asked;
        EXPECT_EQ(log.Has("Audio setting channel count to"), c.count != 128) << c.asked;
    }
}

TEST_F(AudioVoices, GainFadesAdvanceWithTheTickAndTimeZeroCancelsThem) {
    const int32_t snd = AddWavSound(48000 * 4);
    const int32_t id = Audio_PlaySimpleSound(snd, 1, 1.0f);
    const ALuint source = Audio_VoiceSource(g_Audio.voices[0]);
    // The same checks run once through the sound index and once through the voice id. Both gains
    // go back to 1 with no fade before each pass.
    for (int32_t index : {snd, id}) {
        Audio_SetGain(snd, 1.0f, 0.0);
        Audio_SetGain(id, 1.0f, 0.0);
        Audio_SetGain(index, 0.0f, 1000.0);
        // A fade from 1 to 0 over 1000.0 is half done after 500000 on the fake clock. The query
        // and the source's mixed gain both read 0.5.
        g_FakeNow += 500000;
        Audio_Tick();
        device.StepFloat(16);
        EXPECT_FLOAT_EQ(Audio_GetGain(index), 0.5f) << index;
        EXPECT_FLOAT_EQ(Getf(source, AL_GAIN), 0.5f) << index;
        // The extra 500001 carries the clock past the fade's end, and the gain lands on exactly 0.
        g_FakeNow += 500001;
        Audio_Tick();
        EXPECT_EQ(Audio_GetGain(index), 0.0f) << index;
        // A running fade is cancelled by the same value with no time.
        Audio_SetGain(index, 1.0f, 1000.0);
        g_FakeNow += 250000;
        Audio_Tick();
        Audio_SetGain(index, 0.25f, 0.0);
        g_FakeNow += 250000;
        Audio_Tick();
        EXPECT_FLOAT_EQ(Audio_GetGain(index), 0.25f) << index;
    }
    // A negative gain is stored as 0.
    Audio_SetGain(id, -3.0f, 0.0);
    EXPECT_EQ(Audio_GetGain(id), 0.0f) << "gains are never negative";
}

TEST_F(AudioVoices, PitchIsClampedAndAppliedToThePlayingVoices) {
    const int32_t snd = AddWavSound(48000);
    const int32_t id = Audio_PlaySimpleSound(snd, 1, 1.0f);
    const ALuint source = Audio_VoiceSource(g_Audio.voices[0]);
    const struct {
        float asked, stored;
    } cases[] = {{1000.0f, 256.0f}, {0.0f, 0.0039f}, {2.0f, 2.0f}};
    for (const auto& c : cases) {
        Audio_SetPitch(snd, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(snd), c.stored);
        EXPECT_FLOAT_EQ(Getf(source, AL_PITCH), c.stored);
    }
    // A pitch set through the voice id leaves the sound's own pitch at 2.0. A number naming
    // neither a voice nor a sound answers 1.0.
    Audio_SetPitch(id, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(id), 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(snd), 2.0f) << "the voice's pitch is its own";
    EXPECT_FLOAT_EQ(Audio_GetPitch(999999), 1.0f);
}

// Only sound 0 is real: slot 1 is pushed empty, slot 2 does not exist, and with nothing played
// even the first voice id, 400001, names nothing.
TEST_F(AudioVoices, ExistsByNumberRange) {
    AddWavSound(480);
    Audio_Assets().sounds.push_back(nullptr);  // an empty slot
    Audio_Assets().names.push_back(nullptr);
    const struct {
        int32_t number;
        bool exists;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {100000, false},
                 {250000, true}, {300000, true}, {399999, true}, {400001, false}};
    for (const auto& c : cases) EXPECT_EQ(Audio_Exists(c.number), c.exists) << c.number;
}

TEST_F(AudioVoices, PauseAndResumeActOnTheSource) {
    const int32_t snd = AddWavSound(48000);
    const int32_t id = Audio_PlaySimpleSound(snd, 1, 1.0f);
    // The pause reads back through both the voice id and its sound index. Audio_ResumeAll puts the
    // source back into AL_PLAYING.
    Audio_PauseSound(id);
    EXPECT_TRUE(Audio_IsPaused(id));
    EXPECT_TRUE(Audio_IsPaused(snd));
    EXPECT_TRUE(Audio_IsPlaying(id)) << "paused still counts as playing";
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(id));
    EXPECT_EQ(Geti(Audio_VoiceSource(g_Audio.voices[0]), AL_SOURCE_STATE), AL_PLAYING);
}

// Two switches are tried in turn: useNewAudio false, then Audio_Off true. Under each, plays fail
// with -1 and queries answer neutral values. Each switch is set back before the test ends.
TEST_F(AudioVoices, EngineOffAnswersNeutralValues) {
    const int32_t snd = AddWavSound(480);
    g_Audio.useNewAudio = false;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 0, 1.0f), -1);
    EXPECT_EQ(Audio_GetGain(snd), 0.0f);
    EXPECT_EQ(Audio_GetPitch(snd), 1.0f);
    EXPECT_STREQ(Audio_GetName(snd), "<undefined>");
    g_Audio.useNewAudio = true;
    Audio_Off = true;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 0, 1.0f), -1);
    EXPECT_FALSE(Audio_Exists(snd));
    EXPECT_EQ(Audio_GetType(snd), -1);
    Audio_Off = false;
}

TEST_F(AudioVoices, TrackPositionOfASoundIsItsStartOffset) {
    // 44100 frames at the WAV's 44100 Hz make a length of exactly 1.0 s. A sound index's track
    // position is the offset its later plays start from.
    const int32_t snd = AddWavSound(44100);  // one second at 44100 Hz
    EXPECT_FLOAT_EQ(Audio_SoundLength(snd), 1.0f);
    Audio_SetTrackPos(snd, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(snd), 0.25f);
    // 1.0 equals the length, so it is refused and the offset stays 0.25.
    Audio_SetTrackPos(snd, 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(snd), 0.25f) << "at or past the length changes nothing";
    const int32_t id = Audio_PlaySimpleSound(snd, 0, 1.0f);
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.25f, 0.001f) << "plays start at the offset";
    // 200000 gets the error naming sound queues instead of an offset.
    Audio_SetTrackPos(200000, 0.5f);
    EXPECT_TRUE(log.Has("Error: audio_sound_set_track_position not supported on sound queues.\n"));
}

}  // namespace

}  // namespace audio_audio_voice_test
