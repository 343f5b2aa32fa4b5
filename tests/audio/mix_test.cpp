// Mixed output of the memory device: gains and panning, resampling, sample
// formats, looping, queues, source states, ramps and delayed starts.
#include <cmath>

#include "tests/audio/mixer_test_support.h"

namespace audio_mix_test {

namespace {

using mixer_test::Getf;
using mixer_test::Geti;
using mixer_test::MixerTest;

using Mix = MixerTest;

constexpr float kTolerance = 1e-6f;

// Left and right of one output frame.
struct Frame {
    float left, right;
};

// Reads frame number frame from interleaved stereo output, left at index 2 x frame and right at
// the next; out must hold at least 2 x (frame + 1) floats, which StepFloat(n) gives for any frame
// below n.
Frame At(const std::vector<float>& out, int frame) { return {out[frame * 2], out[frame * 2 + 1]}; }

// Each case plays a constant 0.5 from one position and checks frames 0 and 31 against the same
// pair, so the gains are already in place on the first frame. Worked values: 10 to the right gives
// 0.5 x 0.1 = 0.05 on the right only; straight ahead or behind splits it as 0.05 x 0.7071068 =
// 0.0353553 per side; at the listener each side gets 0.5 x 0.7071068 = 0.3535534.
TEST_F(Mix, PositionedSourcesPanAndAttenuate) {
    // A constant 0.5 at the output rate; listener at the origin looking
    // along -z unless a case moves it.
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    const struct {
        const char* what;
        float x, y, z;
        // Optional step run after the position is set and before play; nullptr skips it.
        std::function<void(ALuint)> setUp;
        Frame expected;
    } cases[] = {
        {"at the listener: ambient share only", 0, 0, 0, nullptr, {0.3535534f, 0.3535534f}},
        {"10 to the right", 10, 0, 0, nullptr, {0.0f, 0.05f}},
        {"10 to the left", -10, 0, 0, nullptr, {0.05f, 0.0f}},
        {"10 ahead", 0, 0, -10, nullptr, {0.0353553f, 0.0353553f}},
        {"10 behind", 0, 0, 10, nullptr, {0.0353553f, 0.0353553f}},
        {"inside the reference distance", 0.5f, 0, 0, nullptr, {0.1767767f, 0.4267767f}},
        {"relative: the listener's place does not count",
         10,
         0,
         0,
         [](ALuint s) {
             // With the source relative, moving the listener 100 along x still leaves the result
             // of the plain 10-to-the-right case.
             alSourcei(s, AL_SOURCE_RELATIVE, 1);
             alListener3f(AL_POSITION, 100, 0, 0);
         },
         {0.0f, 0.05f}},
        {"listener moved to its right", 0, 0, 0, [](ALuint) { alListener3f(AL_POSITION, 10, 0, 0); }, {0.05f, 0.0f}},
        {"listener turned to face it",
         10,
         0,
         0,
         [](ALuint) {
             // Forward is +x and up is +y, so the source at x = 10 is straight ahead and both
             // channels get 0.0353553.
             const float orientation[6] = {1, 0, 0, 0, 1, 0};
             alListenerfv(AL_ORIENTATION, orientation);
         },
         {0.0353553f, 0.0353553f}},
        {"direct: same gain everywhere", 10, 0, 0, [](ALuint s) { alSourcei(s, AL_SOURCE_DIRECT, 1); }, {0.05f, 0.05f}},
        {"gain 4 limited by the maximum gain",
         0,
         0,
         0,
         [](ALuint s) { alSourcef(s, AL_GAIN, 4.0f); },
         {0.3535534f, 0.3535534f}},
        {"source and listener gains",
         0,
         0,
         0,
         [](ALuint s) {
             // Both gains multiply: 0.3535534 x 0.5 x 0.5 = 0.0883883.
             alSourcef(s, AL_GAIN, 0.5f);
             alListenerf(AL_GAIN, 0.5f);
         },
         {0.0883883f, 0.0883883f}},
        {"far away, held up by the minimum gain",
         1000,
         0,
         0,
         [](ALuint s) { alSourcef(s, AL_MIN_GAIN, 0.5f); },
         {0.0f, 0.25f}},
    };
    for (const auto& c : cases) {
        // Listener orientation, position and gain are context state that a case's setUp may change
        // and that outlasts the source, so all three are reset before every case.
        const float origin[6] = {0, 0, -1, 0, 1, 0};
        alListenerfv(AL_ORIENTATION, origin);
        alListener3f(AL_POSITION, 0, 0, 0);
        alListenerf(AL_GAIN, 1.0f);
        const ALuint s = NewSource();
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSource3f(s, AL_POSITION, c.x, c.y, c.z);
        if (c.setUp) c.setUp(s);
        alSourcePlay(s);
        // 32 frames stays well inside the 4800-sample buffer, so the source never reaches its end.
        const std::vector<float> out = device.StepFloat(32);
        for (int frame : {0, 31}) {
            EXPECT_NEAR(At(out, frame).left, c.expected.left, kTolerance) << c.what << ", frame " << frame;
            EXPECT_NEAR(At(out, frame).right, c.expected.right, kTolerance) << c.what << ", frame " << frame;
        }
        // Deleting the source keeps each case out of the next case's mix.
        alDeleteSources(1, &s);
    }
    // Checked once after the loop, so an error raised by a call in any case fails here.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// With reference distance 1, rolloff 1 and maximum 4, the expected values are the OpenAL formulas
// times 0.5: inverse 1 / (1 + (d - 1)) is 0.5 at 2 and 0.125 at 8; the clamped forms first hold d
// within [1, 4], so 8 counts as 4 and 0.5 as 1; linear 1 - (d - 1) / 3 is 2/3 at 2 and 0 at 8;
// exponent d^-1 equals inverse here; AL_NONE leaves 0.5.
TEST_F(Mix, DistanceModels) {
    // Reference distance 1, rolloff 1, maximum distance 4; direct, so each
    // channel gets 0.5 x the attenuation.
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(480, 0.5f), 48000);
    const struct {
        ALenum model;
        float distance;
        float expected;
    } cases[] = {
        {AL_INVERSE_DISTANCE, 2, 0.25f},
        {AL_INVERSE_DISTANCE, 8, 0.0625f},
        {AL_INVERSE_DISTANCE_CLAMPED, 2, 0.25f},
        {AL_INVERSE_DISTANCE_CLAMPED, 8, 0.125f},
        {AL_LINEAR_DISTANCE, 2, 0.3333333f},
        {AL_LINEAR_DISTANCE, 8, 0.0f},
        {AL_LINEAR_DISTANCE_CLAMPED, 2, 0.3333333f},
        {AL_LINEAR_DISTANCE_CLAMPED, 0.5f, 0.5f},
        {AL_EXPONENT_DISTANCE, 2, 0.25f},
        {AL_EXPONENT_DISTANCE, 8, 0.0625f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 2, 0.25f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 8, 0.125f},
        {AL_NONE, 8, 0.5f},
    };
    for (const auto& c : cases) {
        const ALuint s = NewSource();
        alSourcei(s, AL_SOURCE_DIRECT, 1);
        // The model is set on the source itself, so each case switches it without touching the
        // context.
        alSourcei(s, AL_DISTANCE_MODEL, c.model);
        alSourcef(s, AL_MAX_DISTANCE, 4.0f);
        alSource3f(s, AL_POSITION, c.distance, 0, 0);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSourcePlay(s);
        // Frame 4 of 8, well inside the 480-sample buffer.
        const Frame f = At(device.StepFloat(8), 4);
        // The model prints in hex, then the stream goes back to decimal for the distance.
        EXPECT_NEAR(f.left, c.expected, kTolerance) << std::hex << c.model << std::dec << " at " << c.distance;
        EXPECT_NEAR(f.right, c.expected, kTolerance) << std::hex << c.model << std::dec << " at " << c.distance;
        alDeleteSources(1, &s);
    }
}

// Going by the expected values, the angle between the source's direction and the line to the
// listener (0 facing it, 180 facing away) is compared with the inner and outer angles as given,
// with gain falling linearly between them. Thus at 180, with inner 90 and outer 270, the gain is
// halfway from 1 to 0, giving 0.05 x 0.5 = 0.025. Beyond an outer angle of 120 it is the outer
// gain: 0.05 x 0.2 = 0.01.
TEST_F(Mix, ConesIncludingEqualAngles) {
    // The source is 10 to the right (0.1 attenuation, right channel only);
    // its direction sets the angle to the listener.
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(480, 0.5f), 48000);
    const struct {
        const char* what;
        float inner, outer, outerGain;
        float dx, dz;
        float expected;
    } cases[] = {
        {"facing the listener inside the cone", 90, 270, 0.0f, -1, 0, 0.05f},
        {"facing away, halfway through the edge", 90, 270, 0.0f, 1, 0, 0.025f},
        {"facing away, outside", 60, 120, 0.2f, 1, 0, 0.01f},
        {"equal angles, on the edge", 0, 0, 0.25f, -1, 0, 0.05f},
        {"equal angles, beyond the edge", 0, 0, 0.25f, 1, 0, 0.0125f},
        {"equal angles of 180, on the edge", 180, 180, 0.25f, 1, 0, 0.05f},
    };
    for (const auto& c : cases) {
        const ALuint s = NewSource();
        alSourcef(s, AL_CONE_INNER_ANGLE, c.inner);
        alSourcef(s, AL_CONE_OUTER_ANGLE, c.outer);
        alSourcef(s, AL_CONE_OUTER_GAIN, c.outerGain);
        alSource3f(s, AL_POSITION, 10, 0, 0);
        alSource3f(s, AL_DIRECTION, c.dx, 0, c.dz);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSourcePlay(s);
        const Frame f = At(device.StepFloat(8), 4);
        // Only the right channel carries this source; the looser 1e-5 tolerance is used here.
        EXPECT_NEAR(f.right, c.expected, 1e-5f) << c.what;
        // Equal inner and outer angles leave no fading range, yet both channels must still come
        // out as finite numbers.
        EXPECT_TRUE(std::isfinite(f.left) && std::isfinite(f.right)) << c.what;
        alDeleteSources(1, &s);
    }
}

// Six samples are mixed over only five frames, so the frame in which the data runs out is never
// reached. -1.5 and 1.25 clamp to the 16-bit limits, 0.5 scales to 16384, and -0.00002 x 32768 =
// -0.655 comes out as 0, rounded toward zero.
TEST_F(Mix, SixteenBitOutputClampsAndTruncates) {
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, {-1.5f, 1.25f, 0.5f, -0.00002f, -0.5f, 0.0f}, 48000);
    PlayDirect(b);
    // Step16 writes interleaved 16-bit stereo, so frame i's pair sits at 2i and 2i + 1.
    const std::vector<int16_t> out = device.Step16(5);
    const int16_t expected[] = {-32768, 32767, 16384, 0, -16384};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i * 2], expected[i]) << "frame " << i;
        EXPECT_EQ(out[i * 2 + 1], expected[i]) << "frame " << i;
    }
}

// Each case holds two frames of its format and only the first is checked. A single frame would be
// the one in which the data runs out, which is not played. The comparison is exact, so conversion
// to float must not lose anything, and a stereo source keeps its two channels apart through a
// direct source.
TEST_F(Mix, EverySampleFormatMixes) {
    const struct {
        const char* what;
        ALenum format;
        std::vector<uint8_t> bytes;
        Frame expected;
    } cases[] = {
        {"mono 8", AL_FORMAT_MONO8, {192, 192}, {0.5f, 0.5f}},
        {"stereo 8", AL_FORMAT_STEREO8, {192, 64, 192, 64}, {0.5f, -0.5f}},
        {"mono 16", AL_FORMAT_MONO16, {0x00, 0x40, 0x00, 0x40}, {0.5f, 0.5f}},
        {"stereo 16", AL_FORMAT_STEREO16, {0x00, 0x20, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xC0}, {0.25f, -0.5f}},
        {"stereo float",
         AL_FORMAT_STEREO_FLOAT32,
         {0, 0, 0x40, 0x3F, 0, 0, 0, 0xBE, 0, 0, 0x40, 0x3F, 0, 0, 0, 0xBE},
         {0.75f, -0.125f}},
    };
    for (const auto& c : cases) {
        // The bytes are kept as uint8_t whatever the format; Buffer copies them unchanged and the
        // format tells alBufferData how to read them.
        const ALuint s = PlayDirect(store.Buffer<uint8_t>(c.format, c.bytes, 48000));
        const Frame f = At(device.StepFloat(1), 0);
        EXPECT_EQ(f.left, c.expected.left) << c.what;
        EXPECT_EQ(f.right, c.expected.right) << c.what;
        alDeleteSources(1, &s);
    }
}

// The step per output frame is frequency / 48000 x pitch, in units of 1/16384 sample, and an
// output value is read between two neighbouring samples. At 24000 Hz the step is 8192, half a
// sample, so frame 1 reads 0.5 / 16 = 0.03125 and 800 frames advance 400 samples. Halving the
// pitch gives the same step as halving the rate.
TEST_F(Mix, ResamplingInterpolatesLinearly) {
    // Sample i of the buffer holds i / 16.
    std::vector<float> ramp(64);
    for (int i = 0; i < 64; ++i) ramp[i] = static_cast<float>(i) / 16.0f;
    const struct {
        int frequency;
        float pitch;
        float expected[4];
        int offsetAfter800;
    } cases[] = {
        {48000, 1.0f, {0.0f, 0.0625f, 0.125f, 0.1875f}, 800},
        {24000, 1.0f, {0.0f, 0.03125f, 0.0625f, 0.09375f}, 400},
        {48000, 0.5f, {0.0f, 0.03125f, 0.0625f, 0.09375f}, 400},
        {48000, 2.0f, {0.0f, 0.125f, 0.25f, 0.375f}, 1600},
        {12000, 1.0f, {0.0f, 0.015625f, 0.03125f, 0.046875f}, 200},
        // Step trunc(22050 / 48000 x 16384) = 7526.
        {22050, 1.0f, {0.0f, 0.0287094f, 0.0574188f, 0.0861282f}, 367},
    };
    for (const auto& c : cases) {
        // Padding with zeros to 4000 samples keeps even pitch 2, which needs 1600 samples over 800
        // frames, away from the end of the data; only the first four frames read the ramp.
        std::vector<float> long_ramp(ramp);
        long_ramp.resize(4000, 0.0f);
        const ALuint s = NewSource();
        alSourcei(s, AL_SOURCE_DIRECT, 1);
        alSourcef(s, AL_PITCH, c.pitch);
        alSourcei(s, AL_BUFFER,
                  static_cast<ALint>(store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, long_ramp, c.frequency)));
        alSourcePlay(s);
        const std::vector<float> out = device.StepFloat(800);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(At(out, i).left, c.expected[i], kTolerance) << c.frequency << " Hz pitch " << c.pitch;
        // For 22050 Hz: 800 x 7526 / 16384 = 367.48, truncated to 367; frame 1 reads 7526 / 16384
        // / 16 = 0.0287094.
        EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), c.offsetAfter800) << c.frequency << " Hz pitch " << c.pitch;
        alDeleteSources(1, &s);
    }
}

// Offsets are 800 x step / 16384, truncated: 18204 gives 888.87 and so 888, 14894 gives 727.25 and
// 727, 18022 gives 879.98 and 879. A negative x velocity moves the source at x = 10 toward the
// listener.
TEST_F(Mix, MotionShiftsThePitch) {
    // 10 to the right; the speed of sound is 343.3. A source approaching at a
    // tenth of it plays 343.3 / 308.97 times as fast, receding 343.3 / 377.63
    // times; a listener approaching as fast, 377.63 / 343.3 times (steps of
    // 18204, 14894 and 18022 / 16384 samples a frame).
    const struct {
        const char* what;
        float velocity;
        std::function<void(ALuint)> setUp;
        int offsetAfter800;
    } cases[] = {
        {"still", 0.0f, nullptr, 800},
        {"approaching", -34.33f, nullptr, 888},
        {"receding", 34.33f, nullptr, 727},
        {"approaching, no Doppler for this source", -34.33f, [](ALuint s) { alSourcef(s, AL_DOPPLER_FACTOR, 0.0f); },
         800},
        {"approaching, direct", -34.33f, [](ALuint s) { alSourcei(s, AL_SOURCE_DIRECT, 1); }, 800},
        {"listener approaching", 0.0f, [](ALuint) { alListener3f(AL_VELOCITY, 34.33f, 0, 0); }, 879},
    };
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    for (const auto& c : cases) {
        // The listener's velocity is context state that the last case sets, so it is cleared
        // before every case.
        alListener3f(AL_VELOCITY, 0, 0, 0);
        const ALuint s = NewSource();
        alSource3f(s, AL_POSITION, 10, 0, 0);
        alSource3f(s, AL_VELOCITY, c.velocity, 0, 0);
        if (c.setUp) c.setUp(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSourcePlay(s);
        device.StepFloat(800);
        EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), c.offsetAfter800) << c.what;
        alDeleteSources(1, &s);
    }
}

// At pitch 5 each frame moves five samples through the four-sample loop: positions 0, 5, 10, 15
// and 20 wrap to 0, 1, 2, 3 and 0. That is why the expected values match those at pitch 1.
TEST_F(Mix, LoopingAndTheEndOfData) {
    const std::vector<float> four = {0.1f, 0.2f, 0.3f, 0.4f};
    const struct {
        const char* what;
        bool looping;
        float pitch;
        std::vector<float> expected;
        ALenum state;
    } cases[] = {
        {"looping", true, 1.0f, {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f}, AL_PLAYING},
        {"looping five samples a frame",
         true,
         5.0f,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f},
         AL_PLAYING},
        // The frame in which the data runs out is not played.
        {"not looping", false, 1.0f, {0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, AL_STOPPED},
    };
    for (const auto& c : cases) {
        const ALuint s = NewSource();
        alSourcei(s, AL_SOURCE_DIRECT, 1);
        alSourcei(s, AL_LOOPING, c.looping ? 1 : 0);
        alSourcef(s, AL_PITCH, c.pitch);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, four, 48000)));
        alSourcePlay(s);
        const std::vector<float> out = device.StepFloat(10);
        // Exact equality: a direct source at gain 1 carries the samples unchanged.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(At(out, i).left, c.expected[i]) << c.what << ", frame " << i;
        // After ten frames the looping source is still playing and the other has stopped.
        EXPECT_EQ(Geti(s, AL_SOURCE_STATE), c.state) << c.what;
        EXPECT_EQ(Geti(s, AL_BUFFER), 1) << c.what << ": the buffer stays";
        alDeleteSources(1, &s);
    }
}

// Neither a huge pitch on a looping source nor a start offset far past the end may read outside
// the four samples. Every output value, in three blocks, must lie in [0.1, 0.4], and the -99 fill
// that StepFloat starts from would fail that check if any frame went unwritten.
TEST_F(Mix, PitchesAndOffsetsBeyondTheDataStayInsideIt) {
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, {0.1f, 0.2f, 0.3f, 0.4f}, 48000);
    const ALuint fast = PlayDirect(b);
    alSourcei(fast, AL_LOOPING, 1);
    alSourcef(fast, AL_PITCH, 1e9f);
    const ALuint late = NewSource();
    alSourcei(late, AL_SOURCE_DIRECT, 1);
    alSourcei(late, AL_BUFFER, static_cast<ALint>(b));
    alSourcef(late, AL_SAMPLE_OFFSET, 1e12f);
    alSourcePlay(late);
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> out = device.StepFloat(64);
        for (float v : out) EXPECT_TRUE(v >= 0.1f && v <= 0.4f) << v;
    }
    EXPECT_EQ(Geti(fast, AL_SOURCE_STATE), AL_PLAYING);
    // However far the pitch pushes it, the looping position stays below the buffer's length of 4.
    EXPECT_LT(Geti(fast, AL_SAMPLE_OFFSET), 4);
    // An offset past the end stops the source instead of wrapping it.
    EXPECT_EQ(Geti(late, AL_SOURCE_STATE), AL_STOPPED);
}

// Three four-sample buffers: the first eight frames play a then b with no silent frame between
// them, and both then count as processed.
TEST_F(Mix, QueuedBuffersPlayInTurn) {
    const ALuint a = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4, 0.1f), 48000);
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4, 0.2f), 48000);
    const ALuint c = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4, 0.3f), 48000);
    const ALuint s = NewSource();
    alSourcei(s, AL_SOURCE_DIRECT, 1);
    const ALuint queue[] = {a, b, c};
    alSourceQueueBuffers(s, 3, queue);
    EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_INITIAL) << "queueing does not play";
    alSourcePlay(s);

    const std::vector<float> first = device.StepFloat(8);
    const float expectedFirst[] = {0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(first, i).left, expectedFirst[i]) << "frame " << i;
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 2);

    ALuint out[3] = {};
    // Only two buffers are processed, so asking for three fails with AL_INVALID_VALUE. The
    // following request for two succeeds and returns them in queue order.
    alSourceUnqueueBuffers(s, 3, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 0);

    const std::vector<float> second = device.StepFloat(8);
    // c plays three frames, the fourth being the frame in which the data runs out, and then
    // silence as the source stops.
    const float expectedSecond[] = {0.3f, 0.3f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(second, i).left, expectedSecond[i]) << "frame " << i;
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(Geti(s, AL_BUFFER), 0) << "the exhausted queue leaves no current buffer";

    // Refilled after it ran dry, it plays on from the new buffer.
    alSourceUnqueueBuffers(s, 1, out);
    // The processed c was unqueued first, so the queue holds only a when play restarts.
    alSourceQueueBuffers(s, 1, &a);
    alSourcePlay(s);
    EXPECT_EQ(At(device.StepFloat(2), 0).left, 0.1f);
}

// One source is driven through its states: each step acts, mixes the given number of frames, then
// checks state and sample offset. A paused source does not advance, and play from pause resumes
// (100 + 50 = 150). Play while playing restarts from 0 and counts only the new 10, and a stopped
// source stays at 0 however much is mixed. The 48000-sample buffer outlasts all 380 frames.
TEST_F(Mix, SourceStatesMoveTheirPosition) {
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(48000, 0.5f), 48000);
    const ALuint s = NewSource();
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    const struct {
        const char* step;
        std::function<void()> action;
        int mix;
        ALenum state;
        ALint offset;
    } steps[] = {
        {"play", [&] { alSourcePlay(s); }, 100, AL_PLAYING, 100},
        {"pause", [&] { alSourcePause(s); }, 100, AL_PAUSED, 100},
        {"play from pause continues", [&] { alSourcePlay(s); }, 50, AL_PLAYING, 150},
        {"play while playing restarts", [&] { alSourcePlay(s); }, 10, AL_PLAYING, 10},
        {"stop", [&] { alSourceStop(s); }, 100, AL_STOPPED, 0},
        {"play from stop starts at 0", [&] { alSourcePlay(s); }, 20, AL_PLAYING, 20},
    };
    for (const auto& st : steps) {
        st.action();
        device.StepFloat(st.mix);
        EXPECT_EQ(Geti(s, AL_SOURCE_STATE), st.state) << st.step;
        EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), st.offset) << st.step;
    }
}

// The drop from 0.5 to 0 is spread over the next 100-frame block: frame i gets 0.5 x (1 - i /
// 100). That gives 0.375 at 25, 0.25 at 50 and 0.005 at 99, never reaching 0 within the block; the
// block after is silent.
TEST_F(Mix, GainChangesRampOverOneBlock) {
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    const ALuint s = PlayDirect(b);
    const std::vector<float> started = device.StepFloat(100);
    EXPECT_EQ(At(started, 0).left, 0.5f) << "a started source begins at its gain";
    EXPECT_EQ(At(started, 99).left, 0.5f);

    alSourcef(s, AL_GAIN, 0.0f);
    const std::vector<float> ramp = device.StepFloat(100);
    const struct {
        int frame;
        float value;
    } points[] = {{0, 0.5f}, {25, 0.375f}, {50, 0.25f}, {99, 0.005f}};
    for (const auto& p : points) EXPECT_NEAR(At(ramp, p.frame).left, p.value, 1e-5f) << "frame " << p.frame;
    // Every frame of the ramp must be strictly below the one before it.
    for (int i = 1; i < 100; ++i) EXPECT_LT(At(ramp, i).left, At(ramp, i - 1).left) << "frame " << i;

    const std::vector<float> silent = device.StepFloat(100);
    for (float v : silent) EXPECT_EQ(v, 0.0f);
}

// Clock values are in microseconds, so 5000 after the last mix is 5 ms, or 240 frames at 48000 Hz.
// Both sources start on frame 240 and together give 0.5 + 0.25 = 0.75. The full-rate source then
// plays 800 - 240 = 560 samples; the 24000 Hz one reads half a sample a frame, so 280.
TEST_F(Mix, SourcesStartedInATickStartTogetherInsideTheNextBlock) {
    const ALuint full = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(48000, 0.5f), 48000);
    const ALuint half = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(24000, 0.25f), 24000);
    device.StepFloat(800);  // the last mix at the clock's 1,000,000
    // The tick's stamp is 5 ms after the last mix: 240 frames into the block.
    zezurava::Mixer_SetAudioTimeStamp(1005000);
    ALuint s[2];
    alGenSources(2, s);
    for (int i = 0; i < 2; ++i) {
        alSourcei(s[i], AL_SOURCE_DIRECT, 1);
        alSourcei(s[i], AL_BUFFER, static_cast<ALint>(i == 0 ? full : half));
    }
    alSourcePlayv(2, s);
    const std::vector<float> out = device.StepFloat(800);
    EXPECT_EQ(At(out, 239).left, 0.0f);
    EXPECT_EQ(At(out, 240).left, 0.75f) << "both sources start on frame 240, whatever their rate";
    EXPECT_EQ(At(out, 799).left, 0.75f);
    EXPECT_EQ(Geti(s[0], AL_SAMPLE_OFFSET), 560);
    EXPECT_EQ(Geti(s[1], AL_SAMPLE_OFFSET), 280);

    // A stamp from before the last mix starts at the block's beginning.
    mixer_test::g_FakeNow = 2000000;
    // This mix records 2000000 as the last mix time, so the stamp of 1005000 set earlier now lies
    // before it. s[0], restarted, starts on frame 0, while s[1] is still playing at 0.25.
    device.StepFloat(8);
    alSourcePlay(s[0]);
    EXPECT_EQ(At(device.StepFloat(8), 0).left, 0.75f);
}

// Under play-listener mask 2, the source with its mask unchanged is silent yet still advances 64
// samples. Once its mask is set to 3, which shares bit value 2, it is heard at 0.5.
TEST_F(Mix, SourcesOutsideTheDeviceMaskAdvanceSilently) {
    const ALuint b = store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f), 48000);
    alSetPlayListenerMask(2);
    const ALuint s = PlayDirect(b);
    for (float v : device.StepFloat(64)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 64);
    alSourceListenerMask(s, 3);
    EXPECT_EQ(At(device.StepFloat(64), 0).left, 0.5f);
}

// MainConsole points at a capturing console during the mix and is put back before the checks, so
// the mixer's log line can be looked up in log. A mono source of 8-byte samples has no mixing
// function: output stays 0, yet the source keeps playing and advances 800 samples.
TEST_F(Mix, FormatsWithoutAMixerAdvanceAndSayWhy) {
    test_support::CaptureConsole log;
    tagIConsole* saved = MainConsole;
    MainConsole = &log;
    const ALuint b = store.Buffer<double>(AL_FORMAT_MONO_DOUBLE_EXT, std::vector<double>(4800, 0.5), 48000);
    const ALuint s = PlayDirect(b);
    const std::vector<float> out = device.StepFloat(800);
    MainConsole = saved;
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(log.Has("no mixing function for 1 source channels 8 source bytes\n")) << log.text;
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 800);
}

TEST_F(Mix, BuffersWithoutDataEndInsteadOfLoopingForever) {
    test_support::CaptureConsole log;
    tagIConsole* saved = MainConsole;
    MainConsole = &log;
    ALuint empty[2];
    alGenBuffers(2, empty);
    const ALuint looping = NewSource();
    alSourcei(looping, AL_BUFFER, static_cast<ALint>(empty[0]));
    alSourcei(looping, AL_LOOPING, 1);
    alSourcePlay(looping);
    const ALuint plain = NewSource();
    alSourcei(plain, AL_BUFFER, static_cast<ALint>(empty[1]));
    alSourcePlay(plain);
    // An empty buffer at the head of a queue is passed over.
    const ALuint queued = NewSource();
    alSourcei(queued, AL_SOURCE_DIRECT, 1);
    const ALuint queue[] = {empty[1], store.Buffer<float>(AL_FORMAT_MONO_FLOAT32, std::vector<float>(64, 0.5f), 48000)};
    alSourceQueueBuffers(queued, 2, queue);
    alSourcePlay(queued);

    device.StepFloat(16);
    const std::vector<float> next = device.StepFloat(16);
    // The saved console is put back before the checks, as in the test above.
    MainConsole = saved;
    EXPECT_EQ(Geti(looping, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Geti(plain, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Geti(queued, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(At(next, 0).left, 0.5f);
}

}  // namespace

}  // namespace audio_mix_test
