// Buffer sounds made from byte buffers and play queues: the checks of the
// parameters, lengths, the byte buffer's use count, independence from the
// byte buffer's memory, and the events of finished and shut-down buffers.
#include "engine/audio/buffers/audio_queue.h"

#include <map>

#include "engine/audio/buffers/audio_byte_buffers.h"
#include "tests/audio/audio_events.h"
#include "tests/audio/audio_test_support.h"

namespace audio_audio_queue_test {

namespace {

using audio_test::AudioEngineTest;
using audio_test::SweepEvents;
using mixer_test::Geti;

// Format codes passed as the sound's sample format. The cases below expect 2 to be refused by
// audio_create_buffer_sound and 3 by audio_create_play_queue.
constexpr int32_t kU8 = 1, kS16 = 4;
// Channel codes. Stereo halves a sound's length for the same bytes, and the tests expect 3 and 5
// to be refused.
constexpr int32_t kMono = 0, kStereo = 1, k3d = 2;

// Byte buffers of the test: handle -> bytes, used size, use count.
struct FakeBuffer {
    std::vector<uint8_t> bytes;
    int32_t used = 0;
    int32_t uses = 0;
};
// Ordered by handle, so the last key is the highest handle, which the handle-picking code relies
// on.
std::map<int32_t, FakeBuffer> g_Buffers;

// The four callbacks, in table order: read a buffer's bytes and used size, change its use count,
// create a buffer, and set its used size.
const AudioByteBuffers kFakeBuffers = {
    [](int32_t handle, const uint8_t** data, int32_t* used) {
        auto it = g_Buffers.find(handle);
        // Unknown handles report failure and leave `data` and `used` unwritten.
        if (it == g_Buffers.end()) return false;
        *data = it->second.bytes.data();
        *used = it->second.used;
        return true;
    },
    [](int32_t handle, int32_t delta) {
        auto it = g_Buffers.find(handle);
        if (it == g_Buffers.end()) return -1;
        // Returns the count as it was before `delta` was added, or -1 for an unknown handle.
        const int32_t before = it->second.uses;
        it->second.uses += delta;
        return before;
    },
    [](int32_t size, uint8_t** data) {
        // One past the highest handle, or 0 when there are none. With handles 0 and 3 the next is
        // 4; a freed lower handle is never picked again.
        const int32_t handle = g_Buffers.empty() ? 0 : g_Buffers.rbegin()->first + 1;
        // New buffers are zero-filled, and their used size stays 0 until the set-used callback
        // runs.
        g_Buffers[handle].bytes.assign(static_cast<size_t>(size), 0);
        *data = g_Buffers[handle].bytes.data();
        return handle;
    },
    [](int32_t handle, int32_t used) { g_Buffers[handle].used = used; },
};

class BufferSounds : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // Cleared before the table is installed, so every test's handles start at 0.
        g_Buffers.clear();
        Audio_SetByteBuffers(&kFakeBuffers);
        AsyncRequest_FreeAll();
    }
    void TearDown() override {
        // The table is taken away only after the base teardown, and `g_Buffers` is emptied last.
        AudioEngineTest::TearDown();
        Audio_SetByteBuffers(nullptr);
        AsyncRequest_FreeAll();
        g_Buffers.clear();
    }

    // Picks a handle the same way the create callback does, but fills with `fill` and marks every
    // byte as used.
    static int32_t NewBuffer(int32_t size, uint8_t fill) {
        const int32_t handle = g_Buffers.empty() ? 0 : g_Buffers.rbegin()->first + 1;
        g_Buffers[handle].bytes.assign(static_cast<size_t>(size), fill);
        g_Buffers[handle].used = size;
        return handle;
    }

    // Reads an OpenAL property of the sound's mixer buffer; it stays -1 when nothing is written.
    static ALint BufferValue(int32_t asset, ALenum param) {
        ALint v = -1;
        alGetBufferi(static_cast<ALuint>(Audio_GetAsset(asset)->mixerBufferId), param, &v);
        return v;
    }
};

TEST_F(BufferSounds, ParametersAreCheckedInOrderAndSizeTheSound) {
    // Handles come out as 0, 1 and 2, which is why the empty buffer is named "buffer 1" in its
    // message.
    const int32_t kilobyte = NewBuffer(1000, 128);
    const int32_t empty = NewBuffer(16, 0);
    g_Buffers[empty].used = 0;
    const int32_t second = NewBuffer(32000, 0);
    const struct {
        int32_t buffer, format, rate, offset, length, channels;
        // Null means the sound must be made, and then `bytes`, `frequency` and `seconds` are
        // checked.
        const char* message;  // null: made
        int32_t bytes, frequency;
        float seconds;
    } cases[] = {
        {kilobyte, 2, 8000, 0, 0, kMono, "ERROR!!! :: audio_create_buffer_sound: unsupported format", 0, 0, 0},
        {99, kU8, 8000, 0, 0, kMono, "audio_create_buffer_sound: Invalid buffer id: 99\n", 0, 0, 0},
        {empty, kU8, 8000, 0, 0, kMono, "not queueing data, buffer 1 is empty\n", 0, 0, 0},
        {kilobyte, kU8, 8000, 0, 0, 3, "ERROR!!! :: audio_create_buffer_sound: channels should be", 0, 0, 0},
        {kilobyte, kU8, 8000, 900, 200, kMono, "not enough data in buffer to create sound with offset 900 length 200",
         0, 0, 0},
        {kilobyte, kU8, 8000, 0, -5, kMono, "not enough data in buffer", 0, 0, 0},
        {kilobyte, kU8, 8000, 0x7fffff00, 0x7fffff00, kMono, "not enough data in buffer", 0, 0, 0},
        {kilobyte, kU8, 8000, 900, 0, kMono, nullptr, 100, 8000, 100.0f / 8000},
        {kilobyte, kU8, 500, -20, 0, kMono, nullptr, 1000, 1000, 1.0f},
        {kilobyte, kU8, 96000, 0, 960, k3d, nullptr, 960, 48000, 0.02f},
        {second, kS16, 16000, 0, 0, kMono, nullptr, 32000, 16000, 1.0f},
        {second, kS16, 16000, 0, 0, kStereo, nullptr, 32000, 16000, 0.5f},
    };
    for (const auto& c : cases) {
        // Cleared per case, so each message is matched only against its own case's log.
        log.text.clear();
        const int32_t sound = Audio_CreateBufferSound(c.buffer, c.format, c.rate, c.offset, c.length, c.channels);
        if (c.message != nullptr) {
            EXPECT_EQ(sound, -1) << c.message;
            EXPECT_TRUE(log.Has(c.message)) << log.text;
            continue;
        }
        ASSERT_GE(sound, 100000) << log.text;
        EXPECT_EQ(BufferValue(sound, AL_SIZE), c.bytes);
        EXPECT_EQ(BufferValue(sound, AL_FREQUENCY), c.frequency);
        EXPECT_FLOAT_EQ(Audio_SoundLength(sound), c.seconds);
        EXPECT_FALSE(Audio_Exists(sound)) << "buffer sounds do not count as existing";
    }
    // `kilobyte` was used by three made cases (offset 900, offset -20, 3d), and `second` by two.
    EXPECT_EQ(g_Buffers[kilobyte].uses, 3);
    EXPECT_EQ(g_Buffers[second].uses, 2);
}

TEST_F(BufferSounds, UseCountFollowsTheSoundsAndSlotsAreReused) {
    const int32_t buffer = NewBuffer(4000, 128);
    const int32_t a = Audio_CreateBufferSound(buffer, kS16, 8000, 0, 0, kMono);
    const int32_t b = Audio_CreateBufferSound(buffer, kS16, 8000, 0, 0, kMono);
    EXPECT_EQ(a, 100000);
    EXPECT_EQ(b, 100001);
    EXPECT_EQ(g_Buffers[buffer].uses, 2);
    EXPECT_EQ(Audio_FreeBufferSound(a), 1);
    EXPECT_EQ(Audio_FreeBufferSound(a), 0) << "already freed";
    EXPECT_EQ(g_Buffers[buffer].uses, 1);
    // Freeing `a` left slot 100000 empty, and it is taken before any higher number.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, kS16, 8000, 0, 0, kMono), 100000) << "the first empty slot";
    EXPECT_EQ(Audio_FreeBufferSound(99999), 0);
    EXPECT_EQ(Audio_FreeBufferSound(0), 0) << "a sound of the game is not a buffer sound";

    // A count that something else already dropped is not taken below zero.
    g_Buffers[buffer].uses = 0;
    // Freeing still succeeds; the engine only logs that the count would go below zero.
    EXPECT_EQ(Audio_FreeBufferSound(b), 1);
    EXPECT_TRUE(log.Has("Decrementing buffer ref count to less than zero\n"));
    EXPECT_EQ(g_Buffers[buffer].uses, 0);
}

TEST_F(BufferSounds, PlayingSoundKeepsItsSamplesWhenTheByteBufferGoes) {
    // 48000 one-byte mono frames at 48000 Hz make one second, longer than the 1280 frames stepped
    // here.
    const int32_t buffer = NewBuffer(48000, 255);  // full scale, unsigned 8-bit
    const int32_t sound = Audio_CreateBufferSound(buffer, kU8, 48000, 0, 0, kMono);
    ASSERT_GE(sound, 100000);
    const int32_t voice = Audio_PlaySimpleSound(sound, 1, 1.0f);
    ASSERT_GT(voice, 0);
    device.StepFloat(256);
    // The script overwrites the bytes, then resizes or deletes the buffer:
    // its memory is gone.
    std::fill(g_Buffers[buffer].bytes.begin(), g_Buffers[buffer].bytes.end(), 128);
    // Assigning 16 bytes and shrinking lets the old block go. Output that stays above 0.5 shows
    // the voice no longer reads the byte buffer.
    g_Buffers[buffer].bytes.assign(16, 128);
    g_Buffers[buffer].bytes.shrink_to_fit();
    const std::vector<float> out = device.StepFloat(1024);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_GT(out[i], 0.5f) << "sample " << i;
    EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice)) << "freeing stops its voices";
}

class PlayQueues : public BufferSounds {};

TEST_F(PlayQueues, FinishedBuffersPostTheirEventsInQueueOrder) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 16000, kMono);
    EXPECT_EQ(queue, 200000);
    EXPECT_TRUE(log.Has("create queue 200000\n"));
    std::vector<int32_t> buffers;
    int32_t queueVoice = -1;
    for (int i = 0; i < 3; ++i) {
        // 1600 bytes of 16-bit mono are 800 frames, which is 0.05 s at 16000 Hz.
        buffers.push_back(NewBuffer(1600, static_cast<uint8_t>(10 + i)));  // 0.05 s each
        // Every queued buffer joins the queue's single voice and raises its byte buffer's use
        // count to 1.
        const int32_t v = Audio_QueueSound(queue, buffers.back(), 0, 0);
        ASSERT_GT(v, 400000);
        if (queueVoice < 0) queueVoice = v;
        EXPECT_EQ(v, queueVoice) << "one voice for the queue";
        EXPECT_EQ(g_Buffers[buffers.back()].uses, 1);
    }
    const int32_t playing = Audio_PlaySimpleSound(queue, 0, 1.0f);
    ASSERT_GT(playing, 400000);
    EXPECT_EQ(Audio_PlaySimpleSound(queue, 0, 1.0f), -1) << "a queue that plays already";
    std::vector<audio_test::Delivered> events;
    // Steps and ticks until all three buffers have finished, with at most 20 rounds so a stuck
    // queue fails rather than hangs.
    for (int step = 0; step < 20 && events.size() < 3; ++step) {
        device.StepFloat(1200);
        Audio_Tick();
        for (const auto& e : SweepEvents()) events.push_back(e);
    }
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Events arrive in queue order, each naming its queue and byte buffer, with the shutdown
        // flag at 0.
        EXPECT_EQ(events[i].number, 74);
        EXPECT_EQ(events[i].load["queue_id"], "200000");
        EXPECT_EQ(events[i].load["buffer_id"], std::to_string(buffers[i]));
        EXPECT_EQ(events[i].load["queue_shutdown"], "0");
        EXPECT_EQ(g_Buffers[buffers[i]].uses, 0) << "the played buffer sound is freed";
    }
    EXPECT_EQ(Audio_Assets().bufferSounds[0], nullptr);
}

TEST_F(PlayQueues, FreeingAQueuePostsItsQueuedBuffersAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(kU8, 8000, kStereo);
    const int32_t one = NewBuffer(800, 1), two = NewBuffer(800, 2);
    ASSERT_GT(Audio_QueueSound(queue, one, 0, 0), 0);
    // Offset 0 and length 400 queue only the first half of the second buffer.
    ASSERT_GT(Audio_QueueSound(queue, two, 0, 400), 0);
    const AudioVoice* v = Audio_Assets().playQueues[0]->queueVoice;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Geti(Audio_VoiceSource(v), AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
    // Freeing posts one event per still-queued buffer, in queue order and marked as shut down. It
    // drops the use counts and empties the voice's source.
    std::vector<audio_test::Delivered> events = SweepEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].load["buffer_id"], std::to_string(one));
    EXPECT_EQ(events[1].load["buffer_id"], std::to_string(two));
    for (auto& e : events) EXPECT_EQ(e.load["queue_shutdown"], "1");
    EXPECT_EQ(g_Buffers[one].uses, 0);
    EXPECT_EQ(g_Buffers[two].uses, 0);
    EXPECT_EQ(Geti(Audio_VoiceSource(v), AL_BUFFERS_QUEUED), 0);
    EXPECT_FALSE(v->active);
}

TEST_F(PlayQueues, RefusedQueuesAndQueueing) {
    log.text.clear();
    EXPECT_EQ(Audio_CreatePlayQueue(kS16, 8000, 5), -1);
    EXPECT_TRUE(log.Has("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"));
    EXPECT_EQ(Audio_CreatePlayQueue(3, 8000, kMono), -1);
    EXPECT_TRUE(log.Has("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)"));
    const int32_t buffer = NewBuffer(100, 1);
    EXPECT_EQ(Audio_QueueSound(200005, buffer, 0, 0), -1);
    EXPECT_TRUE(log.Has("audio_queue_buffer_sound : Invalid queue id: 200005\n"));
    const int32_t queue = Audio_CreatePlayQueue(kS16, 500, kMono);
    // A rate of 500 is raised to 1000, as it is for buffer sounds.
    EXPECT_EQ(Audio_Assets().playQueues[0]->sampleRate, 1000);
    EXPECT_EQ(Audio_QueueSound(queue, 42, 0, 0), -1);
    // No buffer sound could be made from handle 42, so the refusal names the failed sound id -1.
    EXPECT_TRUE(log.Has("audio_queue_buffer_sound : Invalid buffer sound id: -1\n"));
    // Asked of a number no queue was created under; the test expects every play-queue number to
    // count as existing.
    EXPECT_TRUE(Audio_Exists(250000)) << "every play-queue number exists";
    log.text.clear();
    Audio_SetTrackPos(queue, 1.0f);
    EXPECT_TRUE(log.Has("not supported on sound queues"));
}

}  // namespace

}  // namespace audio_audio_queue_test
