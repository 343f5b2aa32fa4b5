// Capture: the byte ring, and capture devices fed by the stand-in library.
#include <cstring>
#include <numeric>

#include "engine/audio/mixer/ring_buffer.h"
#include "tests/audio/mixer_test_support.h"
#include "tests/engine_fixture.h"

namespace audio_capture_device_test {

namespace {

using mixer_test::FakeOpenAl;
using mixer_test::SystemLibraryScope;
using mixer_test::WaitFor;

// A ring of 8 bytes holds at most 7, because one byte always stays free. Writing 10 bytes into the
// empty ring keeps the first 7.
TEST(RingBuffer, KeepsOneByteFreeAndWrapsInOrder) {
    zezurava::RingBuffer ring(8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint8_t out[10] = {};
    EXPECT_EQ(ring.Writable(), 7);
    EXPECT_EQ(ring.Write(bytes, 10), 7) << "the newest bytes that do not fit are dropped";
    EXPECT_EQ(ring.Readable(), 7);
    EXPECT_EQ(ring.Read(out, 10), 7);
    EXPECT_EQ(std::memcmp(out, bytes, 7), 0);

    // Across the end of the block.
    const struct { int64_t write, read; } steps[] = {{5, 3}, {5, 7}, {6, 2}, {3, 7}};
    uint8_t next = 0, expected = 0;
    for (const auto& st : steps) {
        uint8_t in[8];
        for (int64_t i = 0; i < st.write; ++i) in[i] = next++;
        ASSERT_EQ(ring.Write(in, st.write), st.write);
        const int64_t n = ring.Read(out, st.read);
        for (int64_t i = 0; i < n; ++i) EXPECT_EQ(out[i], expected++);
    }
    EXPECT_EQ(expected, next) << "every byte written was read once";
    EXPECT_EQ(ring.Readable(), 0);
}

class CaptureDevice : public EngineTest {
protected:
    // The -1 start lets a device that fills in nothing show as -1 rather than as empty.
    static int Available(ALCdevice* device) {
        ALCint n = -1;
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &n);
        return n;
    }

    static std::vector<int16_t> Pattern(int count, int seed) {
        std::vector<int16_t> v(static_cast<size_t>(count));
        // Both bytes of every sample change, so a sample split across two
        // reads shows.
        for (int i = 0; i < count; ++i) v[i] = static_cast<int16_t>((i + seed) * 257 + seed);
        return v;
    }

    // The fake library stands in as the system library for each test, and fake steers that same
    // loaded instance.
    SystemLibraryScope library{SystemLibraryScope::kFake};
    FakeOpenAl& fake = FakeOpenAl::Get();
};

TEST_F(CaptureDevice, DeliversTheSystemSamplesAt16kMono) {
    // The asked 44100 Hz stereo with 1000 samples never reaches the system. The fake records 16000
    // Hz mono with a 65536 buffer.
    ALCdevice* device = alcCaptureOpenDevice("Fake Microphone", 44100, AL_FORMAT_STEREO16, 1000);
    ASSERT_NE(device, nullptr);
    ALCuint frequency = 0;
    ALCenum format = 0;
    ALCsizei size = 0;
    fake.LastCaptureOpen(&frequency, &format, &size);
    EXPECT_EQ(frequency, 16000u);
    EXPECT_EQ(format, AL_FORMAT_MONO16);
    EXPECT_EQ(size, 65536);

    const std::vector<int16_t> pushed = Pattern(2048, 3);
    // PushCapture returns 1 only when a capture device of that name is open in the fake.
    ASSERT_EQ(fake.PushCapture("Fake Microphone", pushed.data(), 2048), 1);
    // The 30 ms sleep gives any delivery time to happen, so a count of 0 shows that samples wait
    // for alcCaptureStart.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Available(device), 0) << "nothing moves before capture starts";
    alcCaptureStart(device);
    ASSERT_TRUE(WaitFor([&] { return Available(device) == 2048; })) << Available(device);

    // A size of 0 must leave the value alone, which -7 surviving shows.
    ALCint untouched = -7;
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 0, &untouched);
    EXPECT_EQ(untouched, -7);

    // 548 and then 1500 make up the 2048 pushed. The two reads must join with no gap or repeat.
    std::vector<int16_t> first(548);
    alcCaptureSamples(device, first.data(), 548);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), pushed.begin()));
    // 2000 asked for, 1500 waiting: 1500 copied, the rest left alone.
    std::vector<int16_t> rest(2000, 0x5555);
    alcCaptureSamples(device, rest.data(), 2000);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 1500, pushed.begin() + 548));
    EXPECT_TRUE(std::all_of(rest.begin() + 1500, rest.end(), [](int16_t v) { return v == 0x5555; }));
    EXPECT_EQ(Available(device), 0);

    alcCaptureStop(device);
    EXPECT_EQ(alcCaptureCloseDevice(device), ALC_TRUE);
}

TEST_F(CaptureDevice, TwoRecordersKeepTheirOwnSystemDevices) {
    // Each name opens its own system capture device, so samples pushed under one name reach only
    // its recorder.
    ALCdevice* mic = alcCaptureOpenDevice("Fake Microphone", 16000, AL_FORMAT_MONO16, 32000);
    ALCdevice* line = alcCaptureOpenDevice("Fake Line In", 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(mic, nullptr);
    ASSERT_NE(line, nullptr);
    alcCaptureStart(mic);
    alcCaptureStart(line);
    const std::vector<int16_t> a(1024, 111), b(1024, -222);
    fake.PushCapture("Fake Microphone", a.data(), 1024);
    fake.PushCapture("Fake Line In", b.data(), 1024);
    ASSERT_TRUE(WaitFor([&] { return Available(mic) == 1024 && Available(line) == 1024; }));
    std::vector<int16_t> out(1024);
    alcCaptureSamples(mic, out.data(), 1024);
    EXPECT_EQ(out, a);
    alcCaptureSamples(line, out.data(), 1024);
    EXPECT_EQ(out, b);

    // Closing one leaves the other recording.
    EXPECT_EQ(alcCaptureCloseDevice(mic), ALC_TRUE);
    // captures starts at -1 so a count that is never filled fails. After one close, the fake still
    // holds one capture device.
    int devices = 0, contexts = 0, captures = -1;
    fake.Counts(&devices, &contexts, &captures);
    EXPECT_EQ(captures, 1);
    const std::vector<int16_t> c(1024, 333);
    fake.PushCapture("Fake Line In", c.data(), 1024);
    ASSERT_TRUE(WaitFor([&] { return Available(line) == 1024; }));
    alcCaptureSamples(line, out.data(), 1024);
    EXPECT_EQ(out, c);

    EXPECT_EQ(alcCaptureCloseDevice(line), ALC_TRUE);
    fake.Counts(&devices, &contexts, &captures);
    EXPECT_EQ(captures, 0) << "closing releases the system devices";
    EXPECT_EQ(alcCaptureCloseDevice(line), ALC_FALSE) << "a closed device is gone";
}

TEST_F(CaptureDevice, AFullRingKeepsWholeSamples) {
    ALCdevice* device = alcCaptureOpenDevice("Fake Microphone", 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(device, nullptr);
    alcCaptureStart(device);
    // 32 blocks of 1024 samples; the ring holds 63999 bytes.
    const std::vector<int16_t> first = Pattern(32 * 1024, 1);
    fake.PushCapture("Fake Microphone", first.data(), static_cast<int>(first.size()));
    // 32768 samples are 65536 bytes. Of the ring's 63999 bytes only 63998 form whole samples, so
    // 31999 wait and the newest 769 are dropped.
    ASSERT_TRUE(WaitFor([&] { return Available(device) == 31999; })) << Available(device);
    std::vector<int16_t> out(31999);
    alcCaptureSamples(device, out.data(), 31999);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), first.begin())) << "the oldest samples are kept";

    // With the ring emptied, 1024 new samples must arrive aligned, with no odd byte left over from
    // the overflow.
    const std::vector<int16_t> second = Pattern(1024, 9);
    fake.PushCapture("Fake Microphone", second.data(), 1024);
    ASSERT_TRUE(WaitFor([&] { return Available(device) >= 1024; }));
    EXPECT_EQ(Available(device), 1024);
    std::vector<int16_t> after(1024);
    alcCaptureSamples(device, after.data(), 1024);
    EXPECT_EQ(after, second) << "samples after a full ring arrive whole";
    EXPECT_EQ(alcCaptureCloseDevice(device), ALC_TRUE);
}

TEST_F(CaptureDevice, ADeviceThatCannotBeOpenedGivesNull) {
    // The second flag makes the fake's capture open fail, and the engine passes that on as null.
    fake.SetFailures(0, 1);
    EXPECT_EQ(alcCaptureOpenDevice("Fake Microphone", 16000, AL_FORMAT_MONO16, 32000), nullptr);
}

TEST(CaptureWithoutLibrary, OpeningGivesNull) {
    // With the system library missing, opening gives null even with a null device name.
    SystemLibraryScope library(SystemLibraryScope::kMissing);
    EXPECT_EQ(alcCaptureOpenDevice(nullptr, 16000, AL_FORMAT_MONO16, 32000), nullptr);
}

}  // namespace

}  // namespace audio_capture_device_test
