// The AL interface's objects: error codes, source and buffer parameters,
// queues, and what sources and buffers hold after deletion.
#include <cmath>
#include <thread>

#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/foundation/memory_manager.h"
#include "tests/audio/mixer_test_support.h"

namespace audio_al_interface_test {

namespace {

using mixer_test::Getf;
using mixer_test::Geti;
using mixer_test::MixerTest;

using AlInterface = MixerTest;

// Each case runs one refused call, then reads the error twice: the first read must give the case's
// code and the second AL_NO_ERROR. A pass therefore shows both that the call raised exactly that
// code and that alGetError cleared it. A case that raised nothing fails its first check instead of
// leaking into the next case.
TEST_F(AlInterface, FailingCallsRaiseTheirCodeWhichAlGetErrorClears) {
    const ALuint s = NewSource();
    // Four mono 16-bit samples make 8 bytes, the size checked after the loop to show that none of
    // the refused alBufferData calls replaced the data.
    const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, {1, 2, 3, 4}, 48000);
    const int16_t data[4] = {};
    ALint i = 0;
    float f = 0.0f;
    ALuint ids[1];
    // Each row holds a label for failure messages, the call as a closure capturing s, b, data, i,
    // f and ids by reference, and the code that call must raise.
    const struct {
        const char* what;
        std::function<void()> call;
        ALenum code;
    } cases[] = {
        {"negative pitch", [&] { alSourcef(s, AL_PITCH, -1.0f); }, AL_INVALID_VALUE},
        {"NaN gain", [&] { alSourcef(s, AL_GAIN, std::nanf("")); }, AL_INVALID_VALUE},
        {"min gain above 1", [&] { alSourcef(s, AL_MIN_GAIN, 1.5f); }, AL_INVALID_VALUE},
        {"cone angle above 360", [&] { alSourcef(s, AL_CONE_INNER_ANGLE, 361.0f); }, AL_INVALID_VALUE},
        {"unknown float parameter", [&] { alSourcef(s, 0x9999, 1.0f); }, AL_INVALID_ENUM},
        {"looping 2", [&] { alSourcei(s, AL_LOOPING, 2); }, AL_INVALID_VALUE},
        {"unknown int parameter", [&] { alSourcei(s, AL_GAIN, 1); }, AL_INVALID_ENUM},
        {"unknown vector parameter", [&] { alSource3f(s, AL_GAIN, 0, 0, 0); }, AL_INVALID_ENUM},
        {"int query of the pitch", [&] { alGetSourcei(s, AL_PITCH, &i); }, AL_INVALID_ENUM},
        {"float query of looping", [&] { alGetSourcef(s, AL_LOOPING, &f); }, AL_INVALID_ENUM},
        {"query of an unknown source", [&] { alGetSourcei(999, AL_SOURCE_STATE, &i); }, AL_INVALID_NAME},
        {"query into null", [&] { alGetSourcei(s, AL_SOURCE_STATE, nullptr); }, AL_INVALID_VALUE},
        {"play an unknown source", [&] { alSourcePlay(999); }, AL_INVALID_NAME},
        {"unqueue more than processed", [&] { alSourceUnqueueBuffers(s, 1, ids); }, AL_INVALID_VALUE},
        {"negative listener gain", [&] { alListenerf(AL_GAIN, -1.0f); }, AL_INVALID_VALUE},
        {"listener float position", [&] { alListenerf(AL_POSITION, 1.0f); }, AL_INVALID_ENUM},
        {"listener orientation from null", [&] { alListenerfv(AL_ORIENTATION, nullptr); }, AL_INVALID_VALUE},
        {"unknown distance model", [&] { alDistanceModel(0x1234); }, AL_INVALID_VALUE},
        {"stereo16 data of 6 bytes", [&] { alBufferData(b, AL_FORMAT_STEREO16, data, 6, 48000); }, AL_INVALID_VALUE},
        {"quad format", [&] { alBufferData(b, AL_FORMAT_QUAD8, data, 8, 48000); }, AL_INVALID_ENUM},
        {"size 0", [&] { alBufferData(b, AL_FORMAT_MONO16, data, 0, 48000); }, AL_INVALID_VALUE},
        {"rate 0", [&] { alBufferData(b, AL_FORMAT_MONO16, data, 8, 0); }, AL_INVALID_VALUE},
        {"no data", [&] { alBufferData(b, AL_FORMAT_MONO16, nullptr, 8, 48000); }, AL_INVALID_VALUE},
        {"data for an unknown buffer", [&] { alBufferData(999, AL_FORMAT_MONO16, data, 8, 48000); }, AL_INVALID_NAME},
        {"buffer query into null", [&] { alGetBufferi(999, AL_BITS, nullptr); }, AL_INVALID_VALUE},
        {"query of an unknown buffer", [&] { alGetBufferi(999, AL_BITS, &i); }, AL_INVALID_NAME},
        {"unknown buffer parameter", [&] { alGetBufferi(b, AL_GAIN, &i); }, AL_INVALID_ENUM},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(alGetError(), c.code) << c.what;
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.what;
    }
    // Nothing changed by the refused calls.
    EXPECT_EQ(Getf(s, AL_PITCH), 1.0f);
    // The refused 1.5 left the minimum gain at its default of 0.
    EXPECT_EQ(Getf(s, AL_MIN_GAIN), 0.0f);
    EXPECT_EQ(Geti(s, AL_LOOPING), 0);
    // Size 8 is the original 4 samples times 2 bytes; the 6-byte stereo, quad, zero-size,
    // zero-rate and null-data calls all left it alone.
    ALint size = 0;
    alGetBufferi(b, AL_SIZE, &size);
    EXPECT_EQ(size, 8);
    // Setters on an unknown source are ignored without an error.
    alSourcef(999, AL_PITCH, -1.0f);
    // For a known source, a vector call with AL_GAIN raised AL_INVALID_ENUM above. For id 999 it
    // raises nothing, so an unknown id silences even a parameter error.
    alSourcei(999, AL_LOOPING, 7);
    alSource3f(999, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A pitch of 0 is not refused the way -1 was; it reads back as 0.001, so zero is raised to a small
// positive value. A gain of 4, above 1, is also accepted.
TEST_F(AlInterface, SourceParametersAndTheirDefaults) {
    const ALuint s = NewSource();
    alSourcef(s, AL_PITCH, 0.0f);
    EXPECT_EQ(Getf(s, AL_PITCH), 0.001f);
    alSourcef(s, AL_GAIN, 4.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    const struct {
        ALenum param;
        ALint value;
    } ints[] = {
        {AL_SOURCE_STATE, AL_INITIAL},
        {AL_SOURCE_TYPE, AL_UNDETERMINED},
        {AL_CONE_INNER_ANGLE, 360},
        {AL_CONE_OUTER_ANGLE, 360},
        {AL_REFERENCE_DISTANCE, 1},
        {AL_ROLLOFF_FACTOR, 1},
        // The default maximum distance is the largest float: saturated.
        {AL_MAX_DISTANCE, INT32_MAX},
        {AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE_CLAMPED},
        {AL_DOPPLER_FACTOR, 1},
        {AL_BUFFER, 0},
        {AL_BUFFERS_QUEUED, 0},
        {AL_BUFFERS_PROCESSED, 0},
        {AL_SAMPLE_OFFSET, 0},
        {AL_BYTE_OFFSET, 0},
    };
    // Every default is read through the integer query, streamed in hex so a failure names the
    // enum.
    for (const auto& c : ints) EXPECT_EQ(Geti(s, c.param), c.value) << std::hex << c.param;
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // The gain a query gives is the one the last mix used.
    const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(4800, 1000), 48000);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcePlay(s);
    device.StepFloat(64);
    alSourcef(s, AL_GAIN, 0.5f);
    // The 0.5 set after the first step is not reported until a mix has used it: this query still
    // gives the 4 that the first mix ran with.
    EXPECT_EQ(Getf(s, AL_GAIN), 4.0f);
    device.StepFloat(64);
    EXPECT_EQ(Getf(s, AL_GAIN), 0.5f);
}

// 88200 samples at 44100 Hz make two seconds, so an offset of 1.5 s lies inside the buffer.
TEST_F(AlInterface, SecondOffsetOfAStoppedSourceStartsThePlay) {
    const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(88200, 0), 44100);
    const ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcef(s, AL_SEC_OFFSET, 1.5f);
    // On a stopped source the offset is held rather than applied, so the sample offset reads 0
    // until play starts.
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 0);
    alSourcePlay(s);
    // 1.5 s × 44100 Hz = 66150 samples. The integer second query at 568 gives 1, so 1.5 is cut
    // down, not rounded.
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 66150);
    EXPECT_EQ(Getf(s, AL_SEC_OFFSET), 1.5f);
    EXPECT_EQ(Geti(s, AL_SEC_OFFSET), 1);

    // A time needs a buffer's rate.
    const ALuint empty = NewSource();
    // A source with no buffer has no rate to turn seconds into samples, so the offset is refused.
    alSourcef(empty, AL_SEC_OFFSET, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST_F(AlInterface, BufferIsRefusedWhilePlayingOrPaused) {
    const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(100, 0), 48000);
    const ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcePlay(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcePause(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Both refused detaches left the buffer attached.
    EXPECT_EQ(Geti(s, AL_BUFFER), 1);
    alSourceStop(s);
    // Once stopped, detaching with 0 is accepted.
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(Geti(s, AL_BUFFER), 0);
}

// Every byte count is a whole number of frames in its format. For example, stereo16 uses 4 bytes a
// frame, so 8 bytes make two frames, while the 6 bytes in the error test were refused.
TEST_F(AlInterface, BufferQueriesFollowTheFormat) {
    const struct {
        ALenum format;
        int bytes;
        ALint bits, channels;
    } cases[] = {
        {AL_FORMAT_MONO8, 6, 8, 1},
        {AL_FORMAT_STEREO8, 6, 8, 2},
        {AL_FORMAT_MONO16, 6, 16, 1},
        {AL_FORMAT_STEREO16, 8, 16, 2},
        {AL_FORMAT_MONO_FLOAT32, 8, 32, 1},
        {AL_FORMAT_STEREO_FLOAT32, 16, 32, 2},
        {AL_FORMAT_MONO_DOUBLE_EXT, 16, 64, 1},
        {AL_FORMAT_STEREO_DOUBLE_EXT, 32, 64, 2},
    };
    for (const auto& c : cases) {
        const ALuint b = store.Buffer<uint8_t>(c.format, std::vector<uint8_t>(static_cast<size_t>(c.bytes)), 22050);
        ALint bits = 0, channels = 0, size = 0, frequency = 0;
        alGetBufferi(b, AL_BITS, &bits);
        alGetBufferi(b, AL_CHANNELS, &channels);
        alGetBufferi(b, AL_SIZE, &size);
        alGetBufferi(b, AL_FREQUENCY, &frequency);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << std::hex << c.format;
        EXPECT_EQ(bits, c.bits) << std::hex << c.format;
        EXPECT_EQ(channels, c.channels) << std::hex << c.format;
        EXPECT_EQ(size, c.bytes);
        EXPECT_EQ(frequency, 22050);
    }
    // A buffer from alGenBuffers has no data yet, so its bits query gives 0 with no error.
    ALuint fresh = 0;
    alGenBuffers(1, &fresh);
    ALint bits = -1;
    alGetBufferi(fresh, AL_BITS, &bits);
    EXPECT_EQ(bits, 0) << "a buffer without data has no format";
    EXPECT_EQ(alIsBuffer(fresh), AL_TRUE);
    // FindBuffer reads the stored buffer object, so the name change from alBufferName can be seen
    // directly.
    EXPECT_STREQ(context->FindBuffer(fresh)->name, "test");
    alBufferName(fresh, "sound.ogg");
    EXPECT_STREQ(context->FindBuffer(fresh)->name, "sound.ogg");
    EXPECT_EQ(alIsBuffer(0), AL_FALSE);
    alDeleteBuffers(1, &fresh);
    EXPECT_EQ(alIsBuffer(fresh), AL_FALSE);
    // Buffer ids are not reused: the id after a deleted one is the next number.
    ALuint next = 0;
    alGenBuffers(1, &next);
    EXPECT_EQ(next, fresh + 1) << "buffer ids are never given twice";
}

TEST_F(AlInterface, ARegeneratedSourceKeepsItsIdButStartsClean) {
    const ALuint b1 = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(100, 0), 48000);
    const ALuint b2 = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(100, 0), 48000);
    const ALuint s = NewSource();
    const ALuint queue[] = {b1, b2};
    alSourceQueueBuffers(s, 2, queue);
    // Looping, gain, pitch, position, listener mask, a two-buffer queue and one mixed step all
    // give the new source something it could inherit.
    alSourcei(s, AL_LOOPING, 1);
    alSourcef(s, AL_GAIN, 0.25f);
    alSourcef(s, AL_PITCH, 2.0f);
    alSource3f(s, AL_POSITION, 5, 6, 7);
    alSourceListenerMask(s, 4);
    alSourcePlay(s);
    device.StepFloat(16);
    alDeleteSources(1, &s);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), -12345) << "a deleted source is unknown";
    // The failed query leaves AL_INVALID_NAME; reading it here keeps it from reaching the later
    // checks.
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    ALuint again = 0;
    alGenSources(1, &again);
    // Source ids, unlike buffer ids, come back: the next alGenSources returns the deleted id.
    EXPECT_EQ(again, s);
    EXPECT_EQ(Geti(again, AL_SOURCE_STATE), AL_INITIAL);
    EXPECT_EQ(Geti(again, AL_BUFFER), 0);
    EXPECT_EQ(Geti(again, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(Geti(again, AL_LOOPING), 0);
    EXPECT_EQ(Getf(again, AL_GAIN), 1.0f);
    EXPECT_EQ(Getf(again, AL_PITCH), 1.0f);

    // Its old buffers are free for another queue.
    const ALuint other = NewSource();
    // Deleting the source released b1 and b2 from its queue. If they were still held, this call
    // would raise AL_INVALID_VALUE, as a buffer queued on two sources does in
    // ABufferSitsInOneQueueOnce.
    alSourceQueueBuffers(other, 2, queue);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(Geti(other, AL_BUFFERS_QUEUED), 2);
}

TEST_F(AlInterface, ErrorsStayWithTheThreadAndContextThatRaisedThem) {
    const ALuint s = NewSource();
    alSourcef(s, AL_PITCH, -1.0f);

    ALenum seenElsewhere = -1;
    // The other thread reads its own error first, then raises one. Joining before the checks makes
    // sure both steps have run.
    std::thread other([&] {
        seenElsewhere = alGetError();
        alSourcef(s, AL_GAIN, -1.0f);
    });
    other.join();
    EXPECT_EQ(seenElsewhere, AL_NO_ERROR) << "another thread consumed this thread's error";
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << "this thread's error was lost";
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "the other thread's error reached this thread";

    // Per context: an error raised under one context is read under it only.
    mixer_test::MemoryDevice second;
    ALCcontext* secondContext = alcCreateContext(&second, nullptr);
    // Looping 5 is refused under the first context, which is current at this point.
    alSourcei(s, AL_LOOPING, 5);
    alcMakeContextCurrent(secondContext);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alcMakeContextCurrent(context);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // The second context is destroyed here, before the device second leaves scope at the end of
    // the test.
    alcDestroyContext(secondContext);
}

TEST_F(AlInterface, ABufferSitsInOneQueueOnce) {
    const ALuint b1 = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(100, 0), 48000);
    const ALuint b2 = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(100, 0), 48000);
    const ALuint s1 = NewSource(), s2 = NewSource();
    alSourceQueueBuffers(s1, 1, &b1);
    alSourceQueueBuffers(s2, 1, &b1);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << "queued on two sources";
    const ALuint twice[] = {b2, b2};
    // Naming b2 twice in one call is refused as a whole: the queue count of 0 shows that not even
    // the first b2 was kept.
    alSourceQueueBuffers(s2, 2, twice);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << "queued twice";
    EXPECT_EQ(Geti(s2, AL_BUFFERS_QUEUED), 0);
    // Unknown ids and 0 are skipped.
    const ALuint mixed[] = {0, 999, b2};
    // 0 and 999 are passed over without an error, and only b2 is queued.
    alSourceQueueBuffers(s2, 3, mixed);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(Geti(s2, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(Geti(s2, AL_BUFFER), 1);
}

TEST_F(AlInterface, DeletingABufferASourceHoldsLeavesTheSourceWithoutIt) {
    const ALuint single = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    const ALuint q1 = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    const ALuint q2 = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    const ALuint playing = PlayDirect(single);
    const ALuint queued = NewSource();
    const ALuint queue[] = {q1, q2};
    alSourceQueueBuffers(queued, 2, queue);
    // One 32-frame step starts the mix, so the deletions below happen while playing is under way.
    device.StepFloat(32);

    // Deleting a buffer held by a playing source stops that source and detaches the buffer.
    alDeleteBuffers(1, &single);
    EXPECT_EQ(Geti(playing, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Geti(playing, AL_BUFFER), 0);
    // Deleting a queued buffer takes it out of the queue, leaving only q1.
    alDeleteBuffers(1, &q2);
    EXPECT_EQ(Geti(queued, AL_BUFFERS_QUEUED), 1);
    // The whole step is silent: the source that played was stopped, and the queued source was
    // never played.
    const std::vector<float> out = device.StepFloat(32);
    for (float v : out) EXPECT_EQ(v, 0.0f) << "nothing plays deleted memory";
}

TEST_F(AlInterface, OwnedDataIsFreedWithTheBufferOrWhenReplaced) {
    const uint64_t bytes = 64000;  // a heap block, counted by the allocator
    // The block count is taken relative to this point, so allocations made by the fixture do not
    // matter.
    const uint32_t before = MemoryManager::GetStats().heapBlockCount;
    void* first = MM_ALLOC_CLEAR(bytes);
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, first, static_cast<ALsizei>(bytes), 48000);
    // Ownership is handed over only after alBufferData; the count one above the start shows the
    // block is still alive.
    alBufferOwnData(b);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before + 1);

    // Other data: the owned block goes, and the new data (the caller's) is not
    // taken over.
    static int16_t callers[4] = {};
    // New data frees the owned block, bringing the count back to where it started. The static
    // array is not a heap block and lives for the whole program.
    alBufferData(b, AL_FORMAT_MONO16, callers, sizeof(callers), 48000);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before);
    alDeleteBuffers(1, &b);

    void* second = MM_ALLOC_CLEAR(bytes);
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, second, static_cast<ALsizei>(bytes), 48000);
    alBufferOwnData(b);
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before + 1);
    alDeleteBuffers(1, &b);
    // Deleting a buffer that owns its data frees that block too.
    EXPECT_EQ(MemoryManager::GetStats().heapBlockCount, before);
}

// There is no fixture here, so no context is current.
TEST(AlWithoutContext, CallsDoNothingAndContextsAreChecked) {
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // Both ids start as 77, so the first still being 77 shows alGenSources wrote nothing.
    ALuint ids[2] = {77, 77};
    alGenSources(2, ids);
    EXPECT_EQ(ids[0], 77u);
    alSourcePlay(1);
    alSourcef(1, AL_GAIN, -1.0f);
    alSetPlayListenerMask(3);
    // Even the negative gain, refused under a context, raises no error here.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(alIsBuffer(1), AL_FALSE);

    mixer_test::MemoryDevice device;
    // Stepping a device with no context gives zeros.
    for (int16_t v : device.Step16(8)) EXPECT_EQ(v, 0) << "without a context a device gets silence";
    ALCcontext* c = alcCreateContext(&device, nullptr);
    EXPECT_EQ(alcGetContextsDevice(c), &device);
    alcDestroyContext(c);
    // Once a context is destroyed, making it current fails, its device lookup gives null and the
    // current context stays null.
    EXPECT_EQ(alcMakeContextCurrent(c), ALC_FALSE) << "a destroyed context cannot be made current";
    EXPECT_EQ(alcGetContextsDevice(c), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(alcGetError(&device), 0);
}

}  // namespace

}  // namespace audio_al_interface_test
