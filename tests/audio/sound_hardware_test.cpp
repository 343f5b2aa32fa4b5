// The legacy device layer: samples on four sources in turn, and the tick's
// frame-by-frame fades of samples and music.
#include "engine/audio/sound_system/music_stream.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "tests/audio/audio_test_support.h"

namespace audio_sound_hardware_test {

namespace {

using mixer_test::Geti;
using mixer_test::Getf;

// The console is pointed at the capture log for each test and restored after, so messages such as
// the load error can be checked.
class SoundHardwareTest : public mixer_test::MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &log;
    }
    void TearDown() override {
        // Each sample owns four sources and one buffer. They are deleted before the sample, and
        // the slot list is emptied so no test sees another's samples.
        for (SoundSampleSlot& slot : SoundHardware_Slots()) {
            if (slot.sample != nullptr) {
                alDeleteSources(4, slot.sample->sources);
                alDeleteBuffers(1, &slot.sample->buffer);
            }
            delete slot.sample;
        }
        SoundHardware_Slots().clear();
        // This ends any music fade a test left running.
        SoundHardware::FadeMusic(0.0f, 0);
        Music_Quit();
        MainConsole = saved_;
        MixerTest::TearDown();
    }

    SoundHardwareSample* AddSample() {
        SoundHardwareSample* s = SoundHardware::Load(wav_.data(), static_cast<uint32_t>(wav_.size()), 0);
        SoundHardware_Slots().push_back({true, false, 0, s});
        return s;
    }

    std::vector<uint8_t> wav_ = audio_test::WavTone(2, 48000);
    test_support::CaptureConsole log;
    tagIConsole* saved_ = nullptr;
};

TEST_F(SoundHardwareTest, FifthPlayRestartsTheFirstOfTheFourSources) {
    SoundHardwareSample* s = AddSample();
    ASSERT_NE(s, nullptr);
    // Four plays occupy all four sources, one each.
    for (int i = 0; i < 4; ++i) SoundHardware::Play(s, false);
    for (uint32_t source : s->sources) EXPECT_EQ(Geti(source, AL_SOURCE_STATE), AL_PLAYING);
    // Mixing 4800 frames moves the first source past offset 0, so its restart can be seen.
    device.StepFloat(4800);
    EXPECT_GT(Geti(s->sources[0], AL_SAMPLE_OFFSET), 0);
    SoundHardware::Play(s, false);
    EXPECT_EQ(Geti(s->sources[0], AL_SAMPLE_OFFSET), 0) << "the fifth play restarts the first source";
    EXPECT_TRUE(SoundHardware::Playing(s));
    SoundHardware::Stop(s);
    EXPECT_FALSE(SoundHardware::Playing(s));
    const std::vector<uint8_t> junk(64, 1);
    // 64 bytes of 1 are not a WAV file, so Load returns null and logs the error.
    EXPECT_EQ(SoundHardware::Load(junk.data(), 64, 0), nullptr);
    EXPECT_TRUE(log.Has("error on loading sfx\n"));
}

TEST_F(SoundHardwareTest, TickFadesSamplesWithinZeroAndOneAndTheMusicUnclamped) {
    SoundHardwareSample* s = AddSample();
    SoundHardware::Play(s, true);
    s->fadeStep = -0.4f;
    s->fadeFrames = 3;
    // From gain 1 with a step of -0.4, the ticks give 0.6 and then 0.2. The third would give -0.2,
    // which is clamped to 0. After three frames the fade stops, and the gain stays at 0.
    const float expected[] = {0.6f, 0.2f, 0.0f, 0.0f};
    for (float e : expected) {
        SoundHardware::Tick();
        device.StepFloat(16);
        EXPECT_NEAR(s->volume, e, 1e-6f);
        EXPECT_NEAR(Getf(s->sources[0], AL_GAIN), e, 1e-6f);
    }
    EXPECT_EQ(s->fadeFrames, 0);

    const float before = SoundHardware::MusicVolume();
    SoundHardware::FadeMusic(0.5f, 2);
    SoundHardware::Tick();
    SoundHardware::Tick();
    SoundHardware::Tick();
    // Only two frames step the volume, by 0.5 each, so the third tick adds nothing. The result may
    // go above 1.
    EXPECT_FLOAT_EQ(SoundHardware::MusicVolume(), before + 1.0f) << "two frames of 0.5, not clamped";
}

TEST_F(SoundHardwareTest, MusicNamesPassThroughAndLongNamesAreRefused) {
    SoundHardware::PlayMIDI("Song.mid", false);
    // A ".mid" name is played as the same name with ".mp3".
    EXPECT_STREQ(SoundHardware::MusicName(), "Song.mp3");
    EXPECT_TRUE(log.Has("OpenAL_PlayMP3: Song.mp3\n"));
    const std::string tooLong(300, 'x');
    // A name of 304 characters is refused whole, leaving the music name empty.
    SoundHardware::PlayMP3((tooLong + ".mp3").c_str(), false);
    EXPECT_STREQ(SoundHardware::MusicName(), "") << "a name that does not fit is not played cut short";
    SoundHardware::StopMusic();
    EXPECT_FALSE(SoundHardware::PlayingMP3());
}

}  // namespace

}  // namespace audio_sound_hardware_test
