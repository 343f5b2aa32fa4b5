// The audio debug displays, drawn through an overlay that records what it is
// asked to draw.
#include "engine/audio/audio.h"
#include "engine/audio/audio_overlay.h"
#include "engine/audio/ogg/ogg_channel.h"
#include "tests/audio/audio_test_support.h"

namespace audio_audio_debug_test {

namespace {

// Records what the audio debug displays draw. SetUp installs kRecorder as the overlay: its text
// callback appends each string and colour to g_Drawn and answers 8 per character, and its rect
// callback counts rectangles. Tests reset g_Drawn, call Audio_DrawDebug or Audio_DrawSyncDebug,
// and search the recorded strings. TearDown removes the overlay and sets the sync debug group back
// to 0, so no later test inherits either.
struct Drawn {
    std::vector<std::string> texts;
    std::vector<uint32_t> colours;
    int rects = 0;

    bool Has(const std::string& text) const {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
};
Drawn g_Drawn;

// Members in order: text draw, rect draw, a callback answering 12, text width at 8 per character,
// and a null flags callback.
const AudioOverlay kRecorder = {
    [](uint32_t, uint32_t colour, int, int, const char* text) {
        g_Drawn.texts.push_back(text);
        g_Drawn.colours.push_back(colour);
        return 8 * static_cast<int>(std::strlen(text));
    },
    [](uint32_t, float, float, float, float) { ++g_Drawn.rects; }, [] { return 12; },
    [](const char* text) { return 8 * static_cast<int>(std::strlen(text)); }, nullptr};

class AudioDebug : public audio_test::AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        g_Drawn = Drawn{};
        Audio_SetOverlay(&kRecorder);
    }
    void TearDown() override {
        Audio_SetOverlay(nullptr);
        g_OggAudio.SetSyncDebugGroup(0);
        AudioEngineTest::TearDown();
    }
};

TEST_F(AudioDebug, SourcesListTheirBufferNamesAndStates) {
    const int32_t snd = AddWavSound(48000, "boom");
    const int32_t id = Audio_PlaySimpleSound(snd, 1, 1.0f);
    Audio_PlaySimpleSound(snd, 1, 1.0f);
    Audio_PauseSound(id);
    Audio_DrawDebug();
    EXPECT_TRUE(g_Drawn.Has("Audio Debug!"));
    EXPECT_TRUE(g_Drawn.Has("Active Sources"));
    EXPECT_TRUE(g_Drawn.Has("boom.wav  ")) << "the buffer's name, padded to ten";
    // The paused source's line, then the playing one's.
    int paused = 0, playing = 0;
    // Skips the first two recorded strings. Lines drawn in 0xff00ffff count as paused and those in
    // 0xffffffff as playing, and both kinds must appear.
    for (size_t i = 2; i < g_Drawn.texts.size(); ++i) {
        paused += g_Drawn.colours[i] == 0xff00ffffu;
        playing += g_Drawn.colours[i] == 0xffffffffu;
    }
    EXPECT_GT(paused, 0);
    EXPECT_GT(playing, 0);

    g_Drawn = Drawn{};
    Audio_SetOverlay(nullptr);
    Audio_DrawDebug();
    EXPECT_TRUE(g_Drawn.texts.empty()) << "no overlay, nothing drawn";
}

TEST_F(AudioDebug, SyncGroupLinesPerSoundAndTheCountOtherwise) {
    const int32_t a = AddCompressedSound(audio_test::OggTone(2, 5000), "layer_a");
    const int32_t b = AddCompressedSound(audio_test::OggTone(2, 5000), "layer_b");
    const int32_t group = g_OggAudio.CreateSyncGroup(true);
    g_OggAudio.PlaySound(-1, Audio_GetAsset(a), true, 1, group, 0.0f);
    g_OggAudio.PlaySound(-1, Audio_GetAsset(b), true, 1, group, 0.0f);
    g_OggAudio.SetSyncDebugGroup(group);
    Audio_DrawSyncDebug();
    // With the debug group set, the summary, the queue line and a line per sound are drawn;
    // layer_b, the second sound played, is channel 1.
    EXPECT_TRUE(g_Drawn.Has("Audio Sync Count 1 Debug 0, 2 channels, 0 fails"));
    EXPECT_TRUE(g_Drawn.Has("0 buffers queued"));
    EXPECT_TRUE(g_Drawn.Has("Channel 1 : layer_b.ogg : 0 bytes 2 channels 44100 hz synclen 5000 (0)"));

    g_Drawn = Drawn{};
    // A group number matching none draws only the sync count, and -1 draws nothing at all.
    g_OggAudio.SetSyncDebugGroup(7);
    Audio_DrawSyncDebug();
    EXPECT_EQ(g_Drawn.texts, std::vector<std::string>{"Audio Sync Count 1"});
    g_Drawn = Drawn{};
    g_OggAudio.SetSyncDebugGroup(-1);
    Audio_DrawSyncDebug();
    EXPECT_TRUE(g_Drawn.texts.empty());
}

}  // namespace

}  // namespace audio_audio_debug_test
