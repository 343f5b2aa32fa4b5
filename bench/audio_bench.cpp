// The audio engine's per-frame and per-sound costs: the audio tick over a
// full pool of 128 playing voices, starting and soft-stopping sounds on a
// pool in steady state, and the sync groups' gain-ramped mixing of one
// 16384-byte block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/ogg/ogg_channel.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"

namespace {

struct BenchDevice : zezurava::ALCdevice_struct {
    BenchDevice() { zezurava::ALu_InitSpeakers(this); }
};

struct QuietConsole : tagIConsole {
    int Output(const char*, ...) override { return 0; }
};

// An engine on a device nobody steps (sources keep playing), with one sound
// of one second of 44.1 kHz stereo.
class Engine {
public:
    Engine() : saved_(MainConsole) {
        MainConsole = &quiet_;
        context_ = alcCreateContext(&device_, nullptr);
        alcMakeContextCurrent(context_);
        Audio_Off = false;
        Audio_ResetEngineState();
        g_Audio.useNewAudio = true;
        Audio_Init(&master_);
        std::vector<int16_t> pcm(44100 * 2);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000.0 * std::sin(0.03 * i));
        samples_ = pcm;
        AudioAsset* a = new AudioAsset();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, samples_.data(), static_cast<ALsizei>(samples_.size() * 2), 44100);
        a->mixerBufferId = static_cast<int32_t>(buffer);
        Audio_Assets().sounds.push_back(a);
        char* name = static_cast<char*>(MM_ALLOC(4));
        std::memcpy(name, "snd", 4);
        Audio_Assets().names.push_back(name);
    }
    ~Engine() {
        Audio_Shutdown();
        Audio_ResetEngineState();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        MainConsole = saved_;
    }

private:
    BenchDevice device_;
    ALCcontext* context_ = nullptr;
    float master_ = 1.0f;
    std::vector<int16_t> samples_;
    QuietConsole quiet_;
    tagIConsole* saved_;
};

void BM_AudioTick128Voices(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 128; ++i) Audio_PlaySimpleSound(0, 1, 1.0f);
    // Half the voices fade, so the tick computes and sends every kind of gain.
    for (int i = 0; i < 128; i += 2) Audio_SetGain(400001 + i, 0.25f, 1.0e9);
    for (auto _ : state) Audio_Tick();
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_AudioTick128Voices);

void BM_PlayAndStopOnAFullPool(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 128; ++i) Audio_PlaySimpleSound(0, 1, 1.0f);
    int32_t id = 0;
    for (auto _ : state) {
        // A higher priority steals the first voice of the lowest one; the
        // soft stop and two ticks give it back.
        id = Audio_PlaySimpleSound(0, 1, 2.0f);
        Audio_StopSound(id);
        Audio_Tick();
        Audio_Tick();
    }
    benchmark::DoNotOptimize(id);
}
BENCHMARK(BM_PlayAndStopOnAFullPool);

void BM_SyncMixBlock(benchmark::State& state) {
    std::vector<int16_t> decoded(kOggBlockBytes / 2), mix(kOggBlockBytes / 2);
    for (size_t i = 0; i < decoded.size(); ++i) decoded[i] = static_cast<int16_t>(20000.0 * std::sin(0.01 * i));
    for (auto _ : state) {
        Ogg_MixRamp(mix.data(), decoded.data(), static_cast<int32_t>(decoded.size()), 0.2f, 0.9f);
        benchmark::DoNotOptimize(mix.data());
    }
    state.SetBytesProcessed(state.iterations() * kOggBlockBytes);
}
BENCHMARK(BM_SyncMixBlock);

}  // namespace
