// The software mixer's cost: 64 playing voices mixed into 48 kHz stereo
// 16-bit output in blocks of 800 frames, as the system output's thread does.
// One iteration mixes and advances one second of audio, so the reported CPU
// time is the CPU the mixer needs per second of sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"

namespace {

constexpr int kVoices = 64;
constexpr int kBlockFrames = 800;
constexpr int kBlocksPerSecond = 48000 / kBlockFrames;

// A device the benchmark steps itself, like the system output's thread.
struct BenchDevice : zezurava::ALCdevice_struct {
    BenchDevice() { zezurava::ALu_InitSpeakers(this); }
};

std::vector<int16_t> Tone(int frames, int channels, double hz, int rate) {
    std::vector<int16_t> v(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * hz * (i + c * 7) / rate));
    return v;
}

// The voices a busy game scene plays: positioned mono effects at 44.1 kHz,
// stereo music-like loops at 48 kHz, and pitched 22.05 kHz effects. With
// changing set, every voice gets a new gain and position each block, so
// every block ramps.
void BM_Mix64Voices(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    BenchDevice device;
    ALCcontext* context = alcCreateContext(&device, nullptr);
    alcMakeContextCurrent(context);

    const std::vector<int16_t> mono44 = Tone(44100, 1, 440.0, 44100);
    const std::vector<int16_t> stereo48 = Tone(48000, 2, 220.0, 48000);
    const std::vector<int16_t> mono22 = Tone(22050, 1, 880.0, 22050);
    ALuint buffers[3];
    alGenBuffers(3, buffers);
    alBufferData(buffers[0], AL_FORMAT_MONO16, mono44.data(), static_cast<ALsizei>(mono44.size() * 2), 44100);
    alBufferData(buffers[1], AL_FORMAT_STEREO16, stereo48.data(), static_cast<ALsizei>(stereo48.size() * 2), 48000);
    alBufferData(buffers[2], AL_FORMAT_MONO16, mono22.data(), static_cast<ALsizei>(mono22.size() * 2), 22050);

    ALuint sources[kVoices];
    alGenSources(kVoices, sources);
    for (int i = 0; i < kVoices; ++i) {
        const int kind = i % 4 == 3 ? 1 : (i % 4 == 2 ? 2 : 0);
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[kind]));
        alSourcei(sources[i], AL_LOOPING, 1);
        alSourcef(sources[i], AL_GAIN, 0.3f);
        if (kind == 1) alSourcei(sources[i], AL_SOURCE_DIRECT, 1);
        if (kind == 2) alSourcef(sources[i], AL_PITCH, 0.8f + 0.01f * static_cast<float>(i));
        alSource3f(sources[i], AL_POSITION, static_cast<float>(i % 9) - 4.0f, 0.0f, static_cast<float>(i % 5) - 2.0f);
    }
    alSourcePlayv(kVoices, sources);

    std::vector<int16_t> out(static_cast<size_t>(kBlockFrames) * 2);
    int step = 0;
    for (auto _ : state) {
        for (int block = 0; block < kBlocksPerSecond; ++block) {
            if (changing) {
                ++step;
                for (int i = 0; i < kVoices; ++i) {
                    alSourcef(sources[i], AL_GAIN, 0.2f + 0.1f * static_cast<float>((step + i) % 3));
                    alSource3f(sources[i], AL_POSITION, std::sin(0.1f * static_cast<float>(step + i)) * 5.0f, 0.0f,
                               std::cos(0.1f * static_cast<float>(step + i)) * 5.0f);
                }
            }
            zezurava::ALu_Mix(&device, out.data(), kBlockFrames);
            zezurava::ALu_Advance(&device, kBlockFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("one iteration = one second of audio");

    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}
BENCHMARK(BM_Mix64Voices)->Arg(0)->Arg(1)->ArgName("changing")->Unit(benchmark::kMillisecond);

}  // namespace
