// The Ogg layer: whole-sound decoding, format queries, streams played by the
// stream threads on the stepped device, the block fill, worker messages and
// the sync groups' mixing.
#include "engine/audio/ogg/ogg_channel.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "tests/audio/audio_test_support.h"

namespace audio_ogg_audio_test {

namespace {

using audio_test::AudioEngineTest;
using mixer_test::Geti;

using OggLayer = AudioEngineTest;

// Decodes a 1000-frame stereo tone held in memory, checks the byte size of the one buffer it
// becomes, then reuses the same asset with bytes that are no Ogg stream and expects the failure
// value 0 with a log line naming the file.
TEST_F(OggLayer, DecompressOggDecodesTheWholeSoundIntoOneBuffer) {
    const std::vector<uint8_t> ogg = audio_test::OggTone(2, 1000);
    AudioAsset a;
    a.fileName = audio_test::OwnedText("tone.ogg");
    a.compressedData = ogg.data();
    a.compressedLength = static_cast<int32_t>(ogg.size());
    // A return of 0 is how DecompressOgg reports failure, as the junk case below shows, so the
    // assertion guards the size query on a real buffer.
    const uint32_t buffer = DecompressOgg(&a);
    ASSERT_NE(buffer, 0u);
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    // 1000 frames times 2 channels times 2 bytes per 16-bit sample gives 4000.
    EXPECT_EQ(size, 4000) << "1000 stereo frames of 16 bits";
    EXPECT_TRUE(log.Has("Decoding ogg tone.ogg ...\n"));
    alBufferOwnData(buffer);
    alDeleteBuffers(1, &buffer);

    // Bytes that are no Ogg stream decode to nothing.
    const std::vector<uint8_t> junk(500, 0x5a);
    // Only the data changes; fileName stays set, so the failure message can still be matched by
    // the name tone.ogg.
    a.compressedData = junk.data();
    a.compressedLength = static_cast<int32_t>(junk.size());
    EXPECT_EQ(DecompressOgg(&a), 0u);
    EXPECT_TRUE(log.Has("opening ogg stream for tone.ogg"));
    // fileName came from OwnedText and is released here; the asset itself lives on the stack.
    MM_FREE(a.fileName);
}

// The expected length of 1.0 s is sampleCount 22050 divided by sampleRate 22050, both checked
// below.
TEST_F(OggLayer, InfoOfACompressedSoundAndItsLength) {
    const int32_t snd = AddCompressedSound(audio_test::OggTone(1, 22050, 22050));
    // Type 0 here contrasts with type 1 for the streamed asset in a later test.
    EXPECT_EQ(Audio_GetType(snd), 0) << "compressed sounds kept in memory are not streamed";
    EXPECT_NEAR(Audio_SoundLength(snd), 1.0f, 1e-4f);
    const AudioAsset* a = Audio_GetAsset(snd);
    EXPECT_EQ(a->sampleRate, 22050);
    EXPECT_EQ(a->channels, 1);
    EXPECT_EQ(a->sampleCount, 22050);
}

// 13230 frames at 44100 Hz is 0.3 s, and 13230 / 4096 is about 3.2, so the stream must refill its
// blocks several times before it ends.
TEST_F(OggLayer, CompressedSoundPlaysToItsEndOnTheSteppedDevice) {
    // 0.3 s of stereo at 44100 Hz: more than three blocks of 4096 frames.
    const int32_t snd = AddCompressedSound(audio_test::OggTone(2, 13230));
    const int32_t id = Audio_PlaySimpleSound(snd, 0, 1.0f);
    ASSERT_EQ(id, 400001);
    // Two queued buffers mean the stream thread has filled both halves before the device is
    // stepped, so stepping starts from a full queue.
    ASSERT_TRUE(
        mixer_test::WaitFor([&] { return Geti(Audio_VoiceSource(g_Audio.voices[0]), AL_BUFFERS_QUEUED) == 2; }));
    EXPECT_TRUE(Audio_IsPlaying(id));
    // The device runs at 48000 Hz: 0.3 s is 14400 frames; give it twice that.
    const bool ended = StepUntil([&] { return !Audio_IsPlaying(id); }, 48000, 1024);
    EXPECT_TRUE(ended) << "the stream ended and its voice was released";
    EXPECT_FALSE(g_Audio.voices[0]->active);
    EXPECT_FALSE(log.Has("error")) << log.text;
}

// The asset is streamed and compressed, with a path that cannot exist, so opening is left to the
// worker and fails there.
TEST_F(OggLayer, StreamWhoseFileCannotBeOpenedReleasesItsVoice) {
    AudioAsset* a = new AudioAsset();
    a->fileName = audio_test::OwnedText("missing.ogg");
    a->streamed = true;
    a->compressed = true;
    a->filePath = audio_test::OwnedText("/nonexistent/folder/missing.ogg");
    const int32_t snd = AddSound(a);
    // Type 1 marks a streamed sound, unlike the 0 for compressed sounds kept in memory.
    EXPECT_EQ(Audio_GetType(snd), 1);
    const int32_t id = Audio_PlaySimpleSound(snd, 0, 1.0f);
    ASSERT_GT(id, 0);
    // Its worker gives the voice back once the open failed; the audio tick
    // then frees it. (Nothing reaches the device: the stream never settles
    // into buffers, so this does not step the device.)
    EXPECT_TRUE(mixer_test::WaitFor([&] {
        // Ticking on every poll lets the wait end on the first poll after the worker has handed
        // the voice back.
        Audio_Tick();
        return !Audio_IsPlaying(id);
    })) << "a stream that never opened stops counting as playing";
    EXPECT_FALSE(g_Audio.voices[0]->active);
    // The match begins at ")" so any prefix the message carries before it does not matter.
    EXPECT_TRUE(log.Has("): Could not open Ogg file /nonexistent/folder/missing.ogg\n")) << log.text;
}

// No filePath is set, so the play is refused up front with -1 and no voice is taken.
TEST_F(OggLayer, StreamedSoundWithoutItsFileDoesNotPlay) {
    AudioAsset* a = new AudioAsset();
    a->fileName = audio_test::OwnedText("not_in_the_bundle.ogg");
    a->streamed = true;
    a->compressed = true;
    const int32_t snd = AddSound(a);
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 0, 1.0f), -1);
    EXPECT_TRUE(log.Has("COggAudio::PlaySound- could not find audio file for sound not_in_the_bundle.ogg\n"));
}

TEST_F(OggLayer, EveryVoiceHasAChannelWhenTheCountIsNoMultipleOfFour) {
    // The requested 5 becomes 6 voices, as asserted; the test checks that the last voice still
    // gets a channel when voices do not split evenly over the threads.
    Audio_SetChannelCount(5);  // 6 voices over 4 threads
    ASSERT_EQ(g_Audio.channelCount, 6);
    const int32_t snd = AddCompressedSound(audio_test::OggTone(2, 4410));
    const int32_t plain = AddWavSound(48000);
    // Five plays of the WAV sound take voices 0 to 4, so the compressed sound must land on voice
    // 5, the last one.
    for (int i = 0; i < 5; ++i) ASSERT_GT(Audio_PlaySimpleSound(plain, 1, 1.0f), 0);
    const int32_t id = Audio_PlaySimpleSound(snd, 0, 1.0f);
    ASSERT_GT(id, 0) << "voice 5 of 6 starts its stream";
    EXPECT_EQ(g_Audio.voices[5]->id, id);
    EXPECT_NE(g_OggAudio.FindChannel(5, -1), nullptr);
    EXPECT_TRUE(
        mixer_test::WaitFor([&] { return Geti(Audio_VoiceSource(g_Audio.voices[5]), AL_SOURCE_STATE) == AL_PLAYING; }));
}

TEST_F(OggLayer, LoopingFillRewindsSoShortStreamsFillWholeBlocks) {
    const std::vector<uint8_t> ogg = audio_test::OggTone(2, 1000);  // 4000 bytes decoded
    AudioAsset a;
    a.compressedData = ogg.data();
    a.compressedLength = static_cast<int32_t>(ogg.size());
    SOggChannel c;
    // Both halves come from one allocation of two blocks, each kOggBlockBytes long.
    c.block = static_cast<uint8_t*>(MM_ALLOC(2 * kOggBlockBytes));
    c.halves[0] = c.block;
    c.halves[1] = c.block + kOggBlockBytes;
    ASSERT_TRUE(c.Open(&a, nullptr));
    // The stream decodes to only 4000 bytes, fewer than a block, so a full kOggBlockBytes result
    // means the looping fill started the stream over at its end.
    EXPECT_EQ(c.Decode(true, nullptr), kOggBlockBytes);
    c.halfIndex = 1;
    EXPECT_EQ(c.Decode(true, nullptr), kOggBlockBytes);
    // Reopening rewinds the decoder and halfIndex returns to the first half, so the non-looping
    // check starts from a fresh stream.
    ASSERT_TRUE(c.Open(&a, nullptr));
    c.halfIndex = 0;
    EXPECT_EQ(c.Decode(false, nullptr), 4000) << "without looping the stream ends";
    // Once the 4000 bytes are used up, a further non-looping Decode returns 0 to mark the end.
    EXPECT_EQ(c.Decode(false, nullptr), 0);
}

// A 400-character line is cut to 254; ten such lines (2540 characters) exceed the text limit, so
// the taken text stops at 2047.
TEST(OggMessages, LinesAreCutTo254AndTheTextTo2047) {
    OggMessages m;
    const std::string longLine(400, 'x');
    m.Add("%s", longLine.c_str());
    char out[2048];
    ASSERT_TRUE(m.Take(out, sizeof out));
    EXPECT_EQ(std::strlen(out), 254u);
    // Take answers false when nothing is pending, which shows the first Take emptied the text.
    EXPECT_FALSE(m.Take(out, sizeof out)) << "taking empties the text";
    for (int i = 0; i < 10; ++i) m.Add("%s", longLine.c_str());
    ASSERT_TRUE(m.Take(out, sizeof out));
    EXPECT_EQ(std::strlen(out), 2047u);
}

// Worked cases: 30000 + 10000 = 40000 clamps to 32767; -30000 - 10000 clamps to -32767, not
// -32768; even -32768 + 0 is raised to -32767, so the range is symmetric.
TEST(SyncMixRamp, SumsAreClampedToTheSymmetricRange) {
    const struct {
        int16_t decoded, mix, expected;
    } cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32767}, {100, 50, 150}, {-32768, 0, -32767}};
    for (const auto& c : cases) {
        int16_t mix = c.mix;
        Ogg_MixRamp(&mix, &c.decoded, 1, 1.0f, 1.0f);
        EXPECT_EQ(mix, c.expected) << c.decoded << " onto " << c.mix;
    }
    // The gain glides from `from` to `to` across the block.
    const int16_t decoded[4] = {1000, 1000, 1000, 1000};
    int16_t mix[4] = {};
    // Ramping from 0 to 1 over 4 samples gives sample i the gain i/4: 1000 × 0 = 0, 1000 × 2/4 =
    // 500, 1000 × 3/4 = 750.
    Ogg_MixRamp(mix, decoded, 4, 0.0f, 1.0f);
    EXPECT_EQ(mix[0], 0);
    EXPECT_EQ(mix[2], 500);
    EXPECT_EQ(mix[3], 750);
}

// A group driven block by block without its thread: two stereo streams of
// 10000 frames, looping.
TEST_F(OggLayer, SyncGroupBlocksWrapEachStreamAtItsOwnLength) {
    // 10000 stereo frames decode to 20000 interleaved samples, as asserted below.
    const std::vector<uint8_t> ogg = audio_test::OggTone(2, 10000);
    audio_test::TempFile file("sync.ogg", ogg);
    const std::vector<int16_t> pcm = audio_test::DecodeAll(file.path);
    ASSERT_EQ(pcm.size(), 20000u);
    AudioAsset assets[2];
    for (AudioAsset& a : assets) {
        a.compressedData = ogg.data();
        a.compressedLength = static_cast<int32_t>(ogg.size());
    }
    // The second sound starts silent, so its channel is passed over until block 3 raises its gain.
    assets[1].gain = 0.0f;
    COggSyncGroup group(0, 2, true);
    group.Setup();
    for (int i = 0; i < 2; ++i) {
        SOggChannel& c = group.channels[i];
        ASSERT_TRUE(c.Open(&assets[i], nullptr));
        // Without the group's thread the stream length is set by hand from the decoder's total
        // frame count; SyncMix wraps each stream's position by it.
        c.streamLength = ov_pcm_total(&c.decoder, -1);
        c.active = true;
        c.appliedGain = assets[i].gain;
    }
    const int32_t frames = 4096;
    for (int block = 0; block < 5; ++block) {
        // Block 3 starts at 3 × 4096 = 12288 frames, which wraps to 2288 in a stream of 10000
        // frames.
        group.mixPosition = static_cast<int64_t>(block) * frames;
        // The half is zeroed first because SyncMix adds the streams into what is already there.
        std::memset(group.halves[group.halfIndex], 0, kOggBlockBytes);
        if (block == 3) assets[1].gain = 1.0f;  // the silent sound comes in
        group.SyncMix(2);
        const int16_t* out = group.halves[group.halfIndex];
        for (int f = 0; f < frames; f += 97) {
            // Each output frame maps to stream frame (block × 4096 + f) mod 10000; for block 2 and
            // f 1819 that is 10011 mod 10000 = 11.
            const size_t source = static_cast<size_t>((block * frames + f) % 10000);
            int expected = pcm[source * 2];
            // In block 3 the second stream glides in: its gain at frame f is f × 2 / 8192, that is
            // f / 4096, and the product is truncated toward zero; only the left channel is
            // checked.
            if (block == 3) expected += static_cast<int>(std::trunc(pcm[source * 2] * (f * 2 / 8192.0f)));
            // In block 4 both streams play at full gain, so the left sample doubles before the
            // clamp.
            if (block == 4) expected *= 2;
            expected = std::clamp(expected, -32767, 32767);
            // A tolerance of 1 absorbs rounding in the ramped sum.
            ASSERT_NEAR(out[f * 2], expected, 1) << "block " << block << " frame " << f;
        }
        if (block < 3) {
            EXPECT_EQ(group.channels[1].chunksPlayed.load(), 0) << "a silent sound is neither decoded nor advanced";
        }
        group.halfIndex ^= 1;
    }
    // The fourth block started both streams at 12288 mod 10000.
    EXPECT_EQ(group.channels[0].chunksPlayed.load(), 5);
    // The second channel counts only blocks 3 and 4, once its gain was raised, against all 5 for
    // the first.
    EXPECT_EQ(group.channels[1].chunksPlayed.load(), 2);
    // Decoders are closed by hand because no thread owned these channels.
    for (int i = 0; i < 2; ++i) group.channels[i].CloseDecoder();
}

TEST_F(OggLayer, SyncGroupPlaysItsSoundsThroughOneSource) {
    const int32_t first = AddCompressedSound(audio_test::OggTone(2, 10000), "a");
    const int32_t second = AddCompressedSound(audio_test::OggTone(2, 10000), "b");
    const int32_t group = g_OggAudio.CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    // PlaySound into a group answers the sound's slot in it: 0, then 1.
    EXPECT_EQ(g_OggAudio.PlaySound(-1, Audio_GetAsset(first), true, 1, group, 0.0f), 0);
    EXPECT_EQ(g_OggAudio.PlaySound(-1, Audio_GetAsset(second), true, 1, group, 0.0f), 1);
    // Adding sounds does not start the group; only PlaySyncGroup does.
    EXPECT_FALSE(g_OggAudio.IsSyncGroupPlaying(group));
    g_OggAudio.PlaySyncGroup(group);
    EXPECT_TRUE(g_OggAudio.IsSyncGroupPlaying(group));
    COggSyncGroup* g = g_OggAudio.SyncGroup(group);
    ASSERT_TRUE(mixer_test::WaitFor([&] { return Geti(g->source, AL_SOURCE_STATE) == AL_PLAYING; }));
    EXPECT_EQ(Geti(g->source, AL_BUFFERS_QUEUED), 2);
    // Two blocks of 4096 frames are queued: 8192 frames at 44100 Hz, about 0.186 s.
    EXPECT_NEAR(g_OggAudio.GetSyncGroupPosition(group), 8192.0 / 44100.0, 1e-6);
    // A second play while it plays is refused with its message.
    g_OggAudio.PlaySyncGroup(group);
    // Stepping one block lets the source finish a buffer so the worker runs again; Audio_Tick is
    // then what carries the pending message into the log.
    device.StepFloat(4096);
    ASSERT_TRUE(mixer_test::WaitFor([&] { return g->messages.Pending(); }));
    Audio_Tick();
    EXPECT_TRUE(log.Has("OggSyncThread already playing, ignoring new play request\n"));
    // The worker refilled the played block: the position runs on.
    ASSERT_TRUE(mixer_test::WaitFor([&] { return g_OggAudio.GetSyncGroupPosition(group) > 0.27; }));
    g_OggAudio.StopSyncGroup(group);
    EXPECT_FALSE(g_OggAudio.IsSyncGroupPlaying(group));
    // The stop reaches the source from another thread, so its stopped state is waited for.
    ASSERT_TRUE(mixer_test::WaitFor([&] { return Geti(g->source, AL_SOURCE_STATE) == AL_STOPPED; }));
    g_OggAudio.DestroySyncGroup(group);
    EXPECT_EQ(g_OggAudio.SyncGroup(group), nullptr);
}

TEST_F(OggLayer, FullSyncGroupRefusesAnotherSound) {
    const int32_t snd = AddCompressedSound(audio_test::OggTone(2, 1000));
    const int32_t group = g_OggAudio.CreateSyncGroup(false);
    // A group made without looping is checked to hold 32 sounds; the 33rd add is refused and
    // soundsAdded stays at the capacity.
    const int32_t capacity = g_OggAudio.SyncGroup(group)->capacity;
    ASSERT_EQ(capacity, 32);
    for (int i = 0; i < capacity; ++i) g_OggAudio.PlaySound(-1, Audio_GetAsset(snd), false, 1, group, 0.0f);
    EXPECT_EQ(g_OggAudio.PlaySound(-1, Audio_GetAsset(snd), false, 1, group, 0.0f), -1);
    EXPECT_TRUE(log.Has("Too many sounds added to sync group, not adding this one.\n"));
    EXPECT_EQ(g_OggAudio.SyncGroup(group)->soundsAdded, capacity);
}

}  // namespace

namespace {

TEST_F(OggLayer, StreamPositionFollowsStartOffsetsAndSeeks) {
    // Two seconds of stereo at 44100 Hz.
    const int32_t snd = AddCompressedSound(audio_test::OggTone(2, 88200));
    // Set on the sound before any voice exists, the position becomes where the next play starts
    // decoding.
    Audio_SetTrackPos(snd, 1.5f);
    ASSERT_FLOAT_EQ(Audio_GetTrackPos(snd), 1.5f);
    const int32_t id = Audio_PlaySimpleSound(snd, 0, 1.0f);
    ASSERT_GT(id, 0);
    const ALuint source = Audio_VoiceSource(g_Audio.voices[0]);
    ASSERT_TRUE(mixer_test::WaitFor([&] { return Geti(source, AL_BUFFERS_QUEUED) == 2; }));
    // The voice id now reports the position reached from the 1.5 s start, not from zero.
    EXPECT_NEAR(Audio_GetTrackPos(id), 1.5f, 0.01f) << "decoding began at 1500 ms";

    // A seek on a playing voice is carried out by the stream thread, hence the wait rather than an
    // immediate check.
    Audio_SetTrackPos(id, 0.25f);
    ASSERT_TRUE(mixer_test::WaitFor([&] { return std::fabs(Audio_GetTrackPos(id) - 0.25f) < 0.01f; }))
        << Audio_GetTrackPos(id);
    EXPECT_EQ(Geti(source, AL_SOURCE_STATE), AL_PLAYING);

    // Suspending waits for the stream thread; it then takes no commands.
    Audio_Suspend();
    EXPECT_TRUE(log.Has("Suspending Audio...\nOgg thread 0 suspended\nAudio Suspended\n")) << log.text;
    Audio_StopSound(id);
    Audio_Tick();  // does nothing while suspended
    // A stopping value of 1 shows the stop was recorded but not yet acted on while suspended.
    EXPECT_EQ(g_Audio.voices[0]->stopping, 1);
    Audio_Resume();
    Audio_Tick();
    Audio_Tick();
    // After resuming, stepping the device lets the pending stop finish and free the voice.
    EXPECT_TRUE(StepUntil([&] { return !g_Audio.voices[0]->active; }, 48000, 1024)) << "stopped once resumed";
}

}  // namespace

namespace {

// The pages of the stream that carry only its headers (granule position 0).
std::vector<uint8_t> HeaderPagesOnly(const std::vector<uint8_t>& ogg) {
    size_t at = 0;
    // Ogg pages are walked from the start: each has a 27-byte header beginning with "OggS", its
    // granule position at offset 6 and its segment count at offset 26.
    while (at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
        uint64_t granule = 0;
        std::memcpy(&granule, ogg.data() + at + 6, 8);
        // The first page with a nonzero granule position carries audio, so the walk stops before
        // it.
        if (granule != 0) break;
        const uint8_t segments = ogg[at + 26];
        size_t size = 27 + segments;
        // The page size is its header, its segment table and the segment lengths; three segments
        // of 255, 255 and 10 give 27 + 3 + 520 = 550 bytes.
        for (int i = 0; i < segments; ++i) size += ogg[at + 27 + static_cast<size_t>(i)];
        at += size;
    }
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(at));
}

TEST_F(OggLayer, SoundWithoutSamplesFailsItsLoadAndEmptyStreamsNeverDivide) {
    const std::vector<uint8_t> headers = HeaderPagesOnly(audio_test::OggTone(2, 5000));
    ASSERT_GT(headers.size(), 0u);
    AudioAsset a;
    a.fileName = audio_test::OwnedText("empty.ogg");
    a.compressedData = headers.data();
    a.compressedLength = static_cast<int32_t>(headers.size());
    // Header pages alone leave the decoder with no samples, so no buffer is made.
    EXPECT_EQ(DecompressOgg(&a), 0u) << "no buffer for a sound the decoder counts no samples of";
    EXPECT_TRUE(log.Has("empty.ogg")) << log.text;
    MM_FREE(a.fileName);

    // A sync group channel whose stream has no length is passed over.
    const std::vector<uint8_t> ogg = audio_test::OggTone(2, 5000);
    AudioAsset sound;
    sound.compressedData = ogg.data();
    sound.compressedLength = static_cast<int32_t>(ogg.size());
    COggSyncGroup group(0, 1, true);
    group.Setup();
    SOggChannel& c = group.channels[0];
    ASSERT_TRUE(c.Open(&sound, nullptr));
    // A zero stream length forces the case SyncMix must skip, since wrapping a position by it
    // would divide by zero.
    c.streamLength = 0;
    c.active = true;
    // A nonzero mix position makes sure the wrap would be reached if the channel were not passed
    // over.
    group.mixPosition = 4096;
    group.SyncMix(1);
    // chunksPlayed still at 0 shows the channel was neither decoded nor advanced.
    EXPECT_EQ(c.chunksPlayed.load(), 0);
    c.CloseDecoder();
}

}  // namespace

}  // namespace audio_ogg_audio_test
