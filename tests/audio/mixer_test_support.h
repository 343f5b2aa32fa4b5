// Shared pieces of the mixer's tests: a device that mixes into memory when
// the test steps it, a context on it with a clock the test sets, and the
// stand-in system library.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"

namespace mixer_test {

// An output device the test steps: each step mixes n frames into memory and
// advances the sources by n.
class MemoryDevice : public zezurava::ALCdevice_struct {
public:
    explicit MemoryDevice(ALenum outputFormat = AL_FORMAT_STEREO_FLOAT32) {
        format = outputFormat;
        zezurava::ALu_InitSpeakers(this);
    }

    std::vector<float> StepFloat(int n) {
        format = AL_FORMAT_STEREO_FLOAT32;
        std::vector<float> out(static_cast<size_t>(n) * 2, -99.0f);
        zezurava::ALu_Mix(this, out.data(), n);
        zezurava::ALu_Advance(this, n);
        return out;
    }

    std::vector<int16_t> Step16(int n) {
        format = AL_FORMAT_STEREO16;
        std::vector<int16_t> out(static_cast<size_t>(n) * 2, -99);
        zezurava::ALu_Mix(this, out.data(), n);
        zezurava::ALu_Advance(this, n);
        return out;
    }
};

inline std::atomic<int64_t> g_FakeNow{0};
inline int64_t FakeNow() { return g_FakeNow.load(); }

// Polls the condition every 2 ms until it holds (true) or the hang guard
// runs out (false): a device thread run late by a busy machine or a
// sanitizer is waited for.
inline bool WaitFor(const std::function<bool()>& condition) {
    return test_support::WaitUntil(condition, std::chrono::milliseconds(2));
}

inline ALint Geti(ALuint source, ALenum param) {
    ALint v = -12345;
    alGetSourcei(source, param, &v);
    return v;
}

inline float Getf(ALuint source, ALenum param) {
    float v = -12345.0f;
    alGetSourcef(source, param, &v);
    return v;
}

// Keeps sample data alive for the buffers that point at it.
class SampleStore {
public:
    template <typename T>
    ALuint Buffer(ALenum format, const std::vector<T>& samples, int frequency) {
        m_Blocks.emplace_back(samples.size() * sizeof(T));
        std::memcpy(m_Blocks.back().data(), samples.data(), m_Blocks.back().size());
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, m_Blocks.back().data(), static_cast<ALsizei>(m_Blocks.back().size()), frequency);
        return id;
    }

private:
    std::deque<std::vector<uint8_t>> m_Blocks;
};

// A memory device with a current context on it; the mixer's clock is the
// test's (g_FakeNow) and both shared stamps start at 0.
class MixerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zezurava::Mixer_SetClock(FakeNow);
        g_FakeNow = 1000000;
        zezurava::Mixer_SetLastMixTime(0);
        zezurava::Mixer_SetAudioTimeStamp(0);
        context = alcCreateContext(&device, nullptr);
        ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
    }

    void TearDown() override {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        zezurava::Mixer_SetClock(nullptr);
        zezurava::Mixer_SetLastMixTime(0);
        zezurava::Mixer_SetAudioTimeStamp(0);
        EngineTest::TearDown();
    }

    ALuint NewSource() {
        ALuint id = 0;
        alGenSources(1, &id);
        return id;
    }

    // A source playing the buffer, not positioned (every output channel gets
    // the source's gain).
    ALuint PlayDirect(ALuint buffer) {
        ALuint s = NewSource();
        alSourcei(s, AL_SOURCE_DIRECT, 1);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(s);
        return s;
    }

    MemoryDevice device;
    ALCcontext* context = nullptr;
    SampleStore store;
};

// The stand-in system library's steering functions.
struct FakeOpenAl {
    static FakeOpenAl& Get() {
        static FakeOpenAl fake;
        return fake;
    }

    void (*Reset)() = nullptr;
    void (*SetFailures)(int openDevice, int captureOpen) = nullptr;
    void (*Counts)(int* devices, int* contexts, int* captures) = nullptr;
    int (*Blocks)(int16_t* out, int64_t capacity, int64_t* samples) = nullptr;
    int (*PushCapture)(const char* name, const int16_t* samples, int count) = nullptr;
    void (*LastCaptureOpen)(ALCuint* frequency, ALCenum* format, ALCsizei* bufferSize) = nullptr;

private:
    FakeOpenAl() {
        void* handle = dlopen(FAKE_OPENAL_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        Reset = reinterpret_cast<decltype(Reset)>(dlsym(handle, "FakeAl_Reset"));
        SetFailures = reinterpret_cast<decltype(SetFailures)>(dlsym(handle, "FakeAl_SetFailures"));
        Counts = reinterpret_cast<decltype(Counts)>(dlsym(handle, "FakeAl_Counts"));
        Blocks = reinterpret_cast<decltype(Blocks)>(dlsym(handle, "FakeAl_Blocks"));
        PushCapture = reinterpret_cast<decltype(PushCapture)>(dlsym(handle, "FakeAl_PushCapture"));
        LastCaptureOpen = reinterpret_cast<decltype(LastCaptureOpen)>(dlsym(handle, "FakeAl_LastCaptureOpen"));
    }
};

// Points the mixer's system binding at the stand-in (reset) or at a library
// that does not exist, and keeps the log; undone at the end of the scope.
class SystemLibraryScope {
public:
    enum Kind { kFake, kMissing };

    explicit SystemLibraryScope(Kind kind) : m_Saved(MainConsole) {
        const char* name = kind == kFake ? FAKE_OPENAL_PATH : "libopenal-absent-for-tests.so";
        zezurava::AlSystemLibrary_SetNames(&name, 1);
        if (kind == kFake) {
            FakeOpenAl& fake = FakeOpenAl::Get();
            EXPECT_NE(fake.Reset, nullptr) << "the stand-in library did not load";
            if (fake.Reset) fake.Reset();
        }
        MainConsole = &log;
    }
    ~SystemLibraryScope() {
        MainConsole = m_Saved;
        zezurava::AlSystemLibrary_SetNames(nullptr, 0);
    }

    test_support::CaptureConsole log;

private:
    tagIConsole* m_Saved;
};

}  // namespace mixer_test
