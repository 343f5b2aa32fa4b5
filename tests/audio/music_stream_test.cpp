// The legacy layer's music stream: names to files, a short stream queued as
// one buffer, each queued buffer playing its own samples, and the volume.
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/audio/sound_system/music_stream.h"
#include "tests/audio/audio_test_support.h"

namespace audio_music_stream_test {

namespace {

using mixer_test::Geti;
using mixer_test::MixerTest;

TEST(MusicPath, NamesMapToOggFilesOfTheBundleOrAsTheyStand) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"Theme.MP3", "assets/theme.ogg"},
        {"/tmp/a.mp3", "/tmp/a.ogg"},
        {"Music\\Theme.mp3", "assets/music\\theme.ogg"},
        {"\\Abs.mid", "\\Abs.ogg"},
        {"abc", "assets/abc"},  // too short to have an extension
        {"", "assets/"},
    };
    char path[kMusicPathBytes];
    for (const auto& c : cases) {
        EXPECT_TRUE(Music_PathFor(c.name, path, sizeof path)) << c.name;
        EXPECT_STREQ(path, c.path) << c.name;
    }
    const std::string tooLong(kMusicPathBytes, 'a');
    EXPECT_FALSE(Music_PathFor(tooLong.c_str(), path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(Music_PathFor(tooLong.substr(0, kMusicPathBytes - 7).c_str(), path, sizeof path))
        << "the bundle folder counts";
    EXPECT_TRUE(Music_PathFor(tooLong.substr(0, kMusicPathBytes - 8).c_str(), path, sizeof path));
}

class MusicStream : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &log;
    }
    void TearDown() override {
        Music_Quit();
        Music_SetVolume(1.0f);
        MainConsole = saved_;
        MixerTest::TearDown();
    }

    // The data of the buffers queued on the music's source, first to last.
    std::vector<const zezurava::MixerBuffer*> Queue() {
        std::vector<const zezurava::MixerBuffer*> out;
        zezurava::ContextScope c;
        const zezurava::MixerSource* s = c->FindSource(Music_SourceId());
        for (const zezurava::MixerBuffer* b = s ? s->queueHead : nullptr; b; b = b->queueNext) out.push_back(b);
        return out;
    }

    test_support::CaptureConsole log;
    tagIConsole* saved_ = nullptr;
};

TEST_F(MusicStream, ShortStreamIsOneBufferAndStopsTheMusicWhenPlayed) {
    audio_test::TempFile file("short.ogg", audio_test::OggTone(2, 4000));  // 16000 bytes decoded
    Music_SetVolume(0.5f);  // before the first play: applied when the source is made
    OpenAL_PlayMP3(file.path.c_str(), false);
    EXPECT_TRUE(log.Has("OpenAL_PlayMP3: " + file.path + "\n"));
    EXPECT_TRUE(log.Has("playing " + file.path + "\n"));
    ASSERT_TRUE(Music_IsPlaying());
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0]->size, 16000u);
    device.StepFloat(64);
    EXPECT_FLOAT_EQ(mixer_test::Getf(Music_SourceId(), AL_GAIN), 0.5f);
    device.StepFloat(48000);  // well past its end
    Music_Update();
    EXPECT_FALSE(Music_IsPlaying());
    EXPECT_EQ(Queue().size(), 0u);
}

TEST_F(MusicStream, EachQueuedBufferPlaysTheSamplesDecodedForIt) {
    audio_test::TempFile file("long.ogg", audio_test::OggTone(2, 44100));
    const std::vector<int16_t> pcm = audio_test::DecodeAll(file.path);
    ASSERT_EQ(pcm.size(), 88200u);
    OpenAL_PlayMP3(file.path.c_str(), false);
    ASSERT_TRUE(Music_IsPlaying());
    auto samplesOf = [](const zezurava::MixerBuffer* b) {
        const int16_t* p = static_cast<const int16_t*>(b->data);
        return std::vector<int16_t>(p, p + b->size / 2);
    };
    auto expected = [&](size_t block) {
        const size_t from = block * 16384;
        return std::vector<int16_t>(pcm.begin() + static_cast<long>(from),
                                    pcm.begin() + static_cast<long>(std::min(from + 16384, pcm.size())));
    };
    std::vector<const zezurava::MixerBuffer*> q = Queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NE(q[0]->data, q[1]->data);
    EXPECT_EQ(samplesOf(q[0]), expected(0));
    EXPECT_EQ(samplesOf(q[1]), expected(1));
    // Decoding ahead between refills leaves the queued samples alone.
    Music_Update();
    Music_Update();
    EXPECT_EQ(samplesOf(q[0]), expected(0));
    EXPECT_EQ(samplesOf(q[1]), expected(1));
    // The first buffer has played (8192 frames of 44100 Hz at 48000 Hz):
    // it comes back with the third block, after the second.
    device.StepFloat(9000);
    Music_Update();
    q = Queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(samplesOf(q[0]), expected(1));
    EXPECT_EQ(samplesOf(q[1]), expected(2));
    // Played in order to the end.
    for (size_t block = 3; block <= 5; ++block) {
        device.StepFloat(9000);
        Music_Update();
        q = Queue();
        ASSERT_FALSE(q.empty()) << block;
        EXPECT_EQ(samplesOf(q.back()), expected(block)) << block;
    }
}

TEST_F(MusicStream, MissingFileAndNonOggFile) {
    OpenAL_PlayMP3("/nonexistent/music.mp3", true);
    EXPECT_FALSE(Music_IsPlaying());
    EXPECT_FALSE(log.Has("Could not open Ogg stream"));
    audio_test::TempFile junk("junk.ogg", std::vector<uint8_t>(100, 7));
    OpenAL_PlayMP3(junk.path.c_str(), true);
    EXPECT_FALSE(Music_IsPlaying());
    EXPECT_TRUE(log.Has("Could not open Ogg stream: Error "));
}

}  // namespace

}  // namespace audio_music_stream_test
