// Sounds synthesised at pack time: the same bytes on every run, the length
// and level the recipe asks for, WAV data the audio engine reads, and the
// notes of the music recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/sources/synth.h"

namespace gamepack_sound_pack_test {

using namespace gamepack::src;
using gamepack_test::SourceDir;

namespace {

// Assembles the word little-endian whatever the host's order is. The top byte is widened first,
// because an int shift of a byte of 128 or more by 24 would overflow.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Takes the absolute value in 32 bits, so -32768 gives 32768 instead of overflowing int16_t.
int32_t Peak(const std::vector<int16_t>& s) {
    int32_t peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
    return peak;
}

}  // namespace

TEST(Synth, EffectsAndMusicHaveTheRecipesLengthAndLevelAndRepeatExactly) {
    EffectRecipe e;
    e.wave = Wave::Noise;
    e.duration = 0.5;
    e.gain = 0.25;
    // `a` and `b` share seed 7 and must match; `c` uses seed 8 and must differ.
    const std::vector<int16_t> a = SynthesiseEffect(e, 7), b = SynthesiseEffect(e, 7), c = SynthesiseEffect(e, 8);
    EXPECT_EQ(a.size(), static_cast<size_t>(kSampleRate / 2));
    EXPECT_EQ(a, b) << "the same seed, the same noise";
    EXPECT_NE(a, c);
    EXPECT_EQ(a.front(), 0) << "the attack starts from silence";
    EXPECT_LE(std::abs(a.back()), 8) << "the release ends in silence";
    // With gain 0.25 the peak must reach past 6553 (0.2 of full scale) without passing 8192.
    EXPECT_LE(Peak(a), static_cast<int32_t>(0.25 * 32767) + 1);
    EXPECT_GT(Peak(a), static_cast<int32_t>(0.2 * 32767));

    // A sine sweep: zero crossings grow with the frequency.
    EffectRecipe sweep;
    sweep.duration = 1.0;
    sweep.frequency = 100;
    sweep.frequencyEnd = 1000;
    const std::vector<int16_t> s = SynthesiseEffect(sweep, 1);
    auto crossings = [&s](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
        return n;
    };
    // The sweep rises from 100 to 1000 Hz, so the last quarter must cross zero more than three
    // times as often as the first.
    EXPECT_GT(crossings(s.size() * 3 / 4, s.size()), 3 * crossings(0, s.size() / 4));

    MusicRecipe m;
    m.chords = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}};
    m.chordSeconds = 0.25;
    m.repeats = 2;
    const std::vector<int16_t> loop = SynthesiseMusic(m, 3);
    // Two chords played twice give four chord slots, each of lround(0.25 * kSampleRate) samples.
    const size_t chord = static_cast<size_t>(std::lround(0.25 * kSampleRate));
    ASSERT_EQ(loop.size(), 4 * chord);
    EXPECT_EQ(loop, SynthesiseMusic(m, 3));
    // The first two slots must equal the last two exactly, so the loop joins without a seam.
    EXPECT_TRUE(std::equal(loop.begin(), loop.begin() + static_cast<long>(2 * chord),
                           loop.begin() + static_cast<long>(2 * chord)))
        << "the second pass repeats the first";
    EXPECT_EQ(loop.front(), 0);
    // The three-note chords together stay within half of full scale.
    EXPECT_LE(Peak(loop), static_cast<int32_t>(0.5 * 32767) + 1);
}

TEST(Synth, WavDataIsSixteenBitMonoPcm) {
    // Three samples make 6 data bytes after a 44-byte header. The RIFF size is the 36 header bytes
    // after the size field plus the data.
    const std::vector<uint8_t> wav = WavFile({1, -2, 3});
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(U32(wav.data() + 4), 36u + 6u);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    // Header fields as this test checks them: format at 20, channels at 22, rate at 24, bits per
    // sample at 34, data size at 40. Samples start at 44, so the third sample is at 48.
    EXPECT_EQ(wav[20], 1) << "PCM";
    EXPECT_EQ(wav[22], 1) << "mono";
    EXPECT_EQ(U32(wav.data() + 24), static_cast<uint32_t>(kSampleRate));
    EXPECT_EQ(wav[34], 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(U32(wav.data() + 40), 6u);
    EXPECT_EQ(static_cast<int16_t>(wav[48] | wav[49] << 8), 3);
}

TEST(Synth, NotesByName) {
    const struct {
        const char* note;
        double hz;  // 0: not a note
    } cases[] = {{"A4", 440.0}, {"C4", 261.626}, {"A3", 220.0}, {"F#3", 184.997}, {"Bb2", 116.541}, {"C0", 16.352},
                 {"H2", 0},     {"a4", 0},       {"C9", 0},     {"C#", 0},        {"Cb44", 0},      {"", 0}};
    for (const auto& c : cases) {
        // Set to -1 so a call that reports success without writing the frequency still fails the
        // check.
        double hz = -1.0;
        EXPECT_EQ(NoteFrequency(c.note, &hz), c.hz > 0) << c.note;
        if (c.hz > 0) {
            EXPECT_NEAR(hz, c.hz, 0.001) << c.note;
        }
    }
}

TEST(Synth, PackingTwiceGivesTheSameSoundBytes) {
    SourceDir src;
    src.Write("sounds.json", R"({"snd_click": {"kind": "effect", "wave": "noise", "duration": 0.05, "volume": 0.5},
        "snd_theme": {"kind": "music", "group": "music", "chords": [["C4", "E4"], ["D4"]], "chord_seconds": 0.1,
                      "repeats": 3}})");
    PackedGame first, second;
    std::string error;
    ASSERT_TRUE(src.Pack(&first, &error)) << error;
    ASSERT_TRUE(src.Pack(&second, &error)) << error;
    // Only the effect is embedded. The music, in the "music" group, goes to the single group file
    // in `files`.
    ASSERT_EQ(first.game.audioData.size(), 1u);
    EXPECT_EQ(first.game.audioData, second.game.audioData);
    ASSERT_EQ(first.files.size(), 1u);
    EXPECT_EQ(first.files[0].bytes, second.files[0].bytes);
    const gamepack::SoundDesc& click = first.game.sounds[0];
    EXPECT_EQ(click.name, "snd_click");
    EXPECT_EQ(click.flags, 0);
    EXPECT_EQ(click.fileName, "snd_click.wav");
    EXPECT_FLOAT_EQ(click.volume, 0.5f);
    const std::vector<uint8_t>& wav = first.game.audioData[0];
    // 0.05 s gives lround(0.05 * kSampleRate) samples of two bytes each, and the WAV data size at
    // offset 40 must say so.
    EXPECT_EQ(U32(wav.data() + 40), static_cast<uint32_t>(std::lround(0.05 * kSampleRate)) * 2u);
    // The group file holds the theme: three passes of two chords.
    const std::vector<uint8_t>& group = first.files[0].bytes;
    // The group file holds an entry count at 16 and the first entry's offset at 20. That entry's
    // WAV begins four bytes in.
    ASSERT_EQ(U32(group.data() + 16), 1u);
    const uint8_t* entry = group.data() + U32(group.data() + 20);
    // Three repeats of two chords give 6 slots of lround(0.1 * kSampleRate) samples. The one-note
    // chord still takes a full slot.
    EXPECT_EQ(U32(entry + 4 + 40), static_cast<uint32_t>(6 * std::lround(0.1 * kSampleRate) * 2));
}

}  // namespace gamepack_sound_pack_test
