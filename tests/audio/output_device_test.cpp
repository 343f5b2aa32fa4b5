// Output devices on their own threads: the system output through the
// stand-in library, the silent device that replaces it, their timing, and
// contexts destroyed while a device mixes.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/audio/mixer/alc_device_null.h"
#include "engine/audio/mixer/alc_device_openal.h"
#include "tests/audio/mixer_test_support.h"
#include "tests/engine_fixture.h"

namespace audio_output_device_test {

namespace {

using mixer_test::FakeOpenAl;
using mixer_test::Geti;
using mixer_test::SystemLibraryScope;
using mixer_test::WaitFor;

class OutputDevice : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zezurava::Mixer_SetClock(nullptr);
        zezurava::Mixer_SetLastMixTime(0);
        zezurava::Mixer_SetAudioTimeStamp(0);
    }
    void TearDown() override {
        zezurava::Mixer_SetClock(nullptr);
        zezurava::Mixer_SetLastMixTime(0);
        zezurava::Mixer_SetAudioTimeStamp(0);
        EngineTest::TearDown();
    }

    // Plays one second of a constant half-scale tone on the device (started
    // at the audio tick's stamp, as the engine does) until the source stops
    // by itself; answers how long that took, or a negative number when it
    // never stopped (the hang guard ran out).
    double PlayOneSecond(ALCdevice* device) {
        ALCcontext* context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(48000, 16384), 48000);
        ALuint s = 0;
        alGenSources(1, &s);
        alSourcei(s, AL_SOURCE_DIRECT, 1);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        zezurava::Mixer_SetAudioTimeStamp(zezurava::Mixer_Now());
        const auto start = std::chrono::steady_clock::now();
        alSourcePlay(s);
        const bool stopped = WaitFor([&] { return Geti(s, AL_SOURCE_STATE) == AL_STOPPED; });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        return stopped ? seconds : -1.0;
    }

    mixer_test::SampleStore store;
};

// A second of sound takes at least this long to play: the devices mix only
// as the time passes (the system source plays its four queued blocks of 800
// frames in real time; the silent device mixes a block per block of time).
// A busy machine only makes it longer, so there is no upper bound: how far
// the device thread falls behind is no fault as long as every frame asked
// for is mixed, once, in order.
constexpr double kShortest = 0.85;

TEST_F(OutputDevice, DeviceStrings) {
    SystemLibraryScope library(SystemLibraryScope::kFake);
    mixer_test::MemoryDevice device;
    EXPECT_STREQ(alcGetString(&device, ALC_DEVICE_SPECIFIER), "ZEZuraVA Device");
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::memcmp(list, "Fake Microphone\0Fake Line In\0\0", 31), 0);
    EXPECT_EQ(alcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_TRUE(library.log.Has("ZEZuraVa alcGetString currently does not support getting the name of a device\n"));
    EXPECT_EQ(alcGetString(&device, 0x1234), nullptr);
    EXPECT_TRUE(library.log.Has("ZEZuraVa alcGetIntegerv currently does not support parameter 4660\n"));
}

TEST_F(OutputDevice, SystemOutputPlaysASecondInASecondAndReceivesTheMix) {
    SystemLibraryScope library(SystemLibraryScope::kFake);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(dynamic_cast<zezurava::ALCdevice_openal*>(device), nullptr) << library.log.text;
    EXPECT_TRUE(library.log.Has("Opened libopenal.so...\n"));
    EXPECT_TRUE(library.log.Has("alcCaptureSamples : 0x"));
    EXPECT_TRUE(library.log.Has("g_context is set as current\n"));

    const double seconds = PlayOneSecond(device);
    ASSERT_GE(seconds, 0.0) << "the source never stopped";
    EXPECT_GE(seconds, kShortest);

    // Closing waits for the thread: once closed, nothing more is mixed.
    FakeOpenAl& fake = FakeOpenAl::Get();
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
    int64_t count = 0;
    const int calls = fake.Blocks(nullptr, 0, &count);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int64_t later = 0;
    EXPECT_EQ(fake.Blocks(nullptr, 0, &later), calls) << "the device thread ran on after the close";
    EXPECT_EQ(later, count);
    EXPECT_EQ(alcCloseDevice(device), ALC_FALSE) << "a closed device is not closed twice";

    int devices = -1, contexts = -1, captures = -1;
    fake.Counts(&devices, &contexts, &captures);
    EXPECT_EQ(devices, 0);
    EXPECT_EQ(contexts, 0);
    // Every block the system source played was mixed again: four blocks of
    // silence, then a block per 800 frames of the second, however late the
    // device thread ran.
    EXPECT_GE(calls, 4 + 48000 / 800);
    EXPECT_EQ(count, int64_t{calls} * 800 * 2) << "every block is 800 stereo frames";
    std::vector<int16_t> samples(static_cast<size_t>(count));
    fake.Blocks(samples.data(), count, &count);
    // What was produced against what was asked: the tone's frames, each
    // once and in one run (a late or preempted mixer may start it later in
    // its block or leave silence after it, never a gap or a repeat inside
    // it); the frame in which the data runs out is not played, and blocks
    // mixed after the context went are silent.
    int64_t tone = 0, other = 0, first = -1, last = -1;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const int64_t frame = static_cast<int64_t>(i / 2);
        if (samples[i] == 16384 && samples[i + 1] == 16384) {
            ++tone;
            if (first < 0) first = frame;
            last = frame;
        } else if (samples[i] != 0 || samples[i + 1] != 0) {
            ++other;
        }
    }
    EXPECT_EQ(tone, 47999);
    EXPECT_EQ(last - first + 1, tone) << "silence inside the tone";
    EXPECT_GE(first, 4 * 800) << "the tone came before the blocks queued ahead of it";
    EXPECT_EQ(other, 0);
}

TEST_F(OutputDevice, WithoutTheSystemLibraryTheSilentDevicePlaysInRealTime) {
    SystemLibraryScope library(SystemLibraryScope::kMissing);
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(dynamic_cast<zezurava::ALCdevice_null*>(device), nullptr);
    EXPECT_TRUE(library.log.Has("dlopen failed to open libopenal.so, there will be no sound!\n"));
    EXPECT_TRUE(library.log.Has("Could not initialize audio output device.  Falling back to use dummy output.\n"));
    EXPECT_EQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);

    const double seconds = PlayOneSecond(device);
    ASSERT_GE(seconds, 0.0) << "the source never stopped";
    EXPECT_GE(seconds, kShortest);
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
}

TEST_F(OutputDevice, WithoutASystemDeviceTheSilentDeviceTakesOver) {
    SystemLibraryScope library(SystemLibraryScope::kFake);
    FakeOpenAl::Get().SetFailures(1, 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    EXPECT_NE(dynamic_cast<zezurava::ALCdevice_null*>(device), nullptr);
    EXPECT_TRUE(library.log.Has("g_device is (nil)\n"));
    EXPECT_TRUE(library.log.Has("Falling back to use dummy output.\n"));
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
}

std::atomic<int64_t> s_PacedNow{0};
int64_t PacedNow() { return s_PacedNow.load(); }

TEST_F(OutputDevice, TheSilentDeviceMixesABlockForEachBlockOfTime) {
    zezurava::Mixer_SetClock(PacedNow);
    s_PacedNow = 5000000;
    zezurava::ALCdevice_null device;
    zezurava::ALu_InitSpeakers(&device);
    ALCcontext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);
    const ALuint b = store.Buffer<int16_t>(AL_FORMAT_MONO16, std::vector<int16_t>(480000, 0), 48000);
    ALuint s = 0;
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcePlay(s);
    ASSERT_TRUE(device.StartPlayback());

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 0) << "no time has passed";
    s_PacedNow += 34000;  // one block of 1600 frames (33333 us) is due
    EXPECT_TRUE(WaitFor([&] { return Geti(s, AL_SAMPLE_OFFSET) == 1600; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 1600);
    s_PacedNow += 10 * 33333;
    EXPECT_TRUE(WaitFor([&] { return Geti(s, AL_SAMPLE_OFFSET) == 17600; }));
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 17600);

    device.StopPlayback();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

std::atomic<int64_t> s_RushingNow{0};
// A clock that runs 50 ms further at every reading: the silent device mixes
// without pause.
int64_t RushingNow() { return s_RushingNow.fetch_add(50000) + 50000; }

TEST_F(OutputDevice, ContextsComeAndGoWhileTheDeviceMixes) {
    zezurava::Mixer_SetClock(RushingNow);
    zezurava::ALCdevice_null device;
    zezurava::ALu_InitSpeakers(&device);
    ASSERT_TRUE(device.StartPlayback());

    // The audio tick's side of the shared stamps, from another thread.
    std::atomic<bool> done{false};
    std::thread tick([&] {
        while (!done.load()) {
            zezurava::Mixer_InitLastMixTime(zezurava::Mixer_Now());
            zezurava::Mixer_SetAudioTimeStamp(zezurava::Mixer_Now());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    const std::vector<int16_t> samples(4800, 1000);
    for (int round = 0; round < 12; ++round) {
        ALCcontext* context = alcCreateContext(&device, nullptr);
        alcMakeContextCurrent(context);
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 48000);
        ALuint s[8];
        alGenSources(8, s);
        for (ALuint id : s) {
            alSourcei(id, AL_BUFFER, static_cast<ALint>(b));
            alSourcei(id, AL_LOOPING, 1);
        }
        alSourcePlayv(8, s);
        // Under ThreadSanitizer on a loaded machine the device thread can
        // take seconds to reach its next block: waited for.
        EXPECT_TRUE(WaitFor([&] { return Geti(s[0], AL_SAMPLE_OFFSET) != 0; }));
        // Destroyed while the device thread mixes it; the destruction waits.
        alcDestroyContext(context);
        EXPECT_EQ(alcGetCurrentContext(), nullptr);
    }
    done = true;
    tick.join();
    device.StopPlayback();
}

}  // namespace

}  // namespace audio_output_device_test
