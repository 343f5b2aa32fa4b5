// Particle systems at 10,000 particles a frame: one step of a system whose
// emitter streams 100 particles a step that live 100 steps (so particles are
// born and die every step), the drawing of those particles as shape quads
// through the shared batch on the recording GL table, and both together.
#include <benchmark/benchmark.h>

#include "engine/foundation/console.h"
#include "engine/foundation/random.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/sim/particles.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/gfx_support/recording_gl.h"

namespace {

constexpr int32_t kPerStep = 100;
constexpr int32_t kLife = 100;  // kPerStep x kLife = 10,000 live particles

// A system in its steady state: 10,000 particles of a moving, fading,
// growing, colour-changing type, two shapes and both blend modes mixed.
struct Scene {
    int32_t system = -1;

    Scene() {
        Particles_Init();
        Random_Seed(1);
        system = ParticleSystem_Create(-1, true);
        const int32_t glow = ParticleType_Create(), spark = ParticleType_Create();
        for (int32_t t : {glow, spark}) {
            ParticleType_SetLife(t, kLife, kLife);
            ParticleType_SetSpeed(t, 1, 4, -0.01f, 0.5f);
            ParticleType_SetDirection(t, 0, 360, 0.5f, 10);
            ParticleType_SetGravity(t, 0.05f, 270);
            ParticleType_SetSize(t, 0.2f, 0.5f, 0.001f, 0.05f);
            ParticleType_SetOrientation(t, 0, 360, 2, 5, false);
            ParticleType_SetColor3(t, 0xFF8000, 0x00FFFF, 0x0000FF);
            ParticleType_SetAlpha3(t, 1, 0.6f, 0);
        }
        ParticleType_SetShape(glow, 8);
        ParticleType_SetBlend(glow, true);
        ParticleType_SetShape(spark, 9);
        const int32_t a = ParticleEmitter_Create(system), b = ParticleEmitter_Create(system);
        ParticleEmitter_Region(system, a, 100, 540, 100, 380, 1, 1);
        ParticleEmitter_Region(system, b, 100, 540, 100, 380, 0, 0);
        ParticleEmitter_Stream(system, a, glow, kPerStep / 2);
        ParticleEmitter_Stream(system, b, spark, kPerStep / 2);
        for (int32_t i = 0; i < kLife + 5; ++i) ParticleSystem_Update(system);
    }
    ~Scene() { Particles_Shutdown(); }
};

struct Device {
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;

    Device() {
        MainConsole = &quiet;
        RecordingDevice_StartCounting();
        Texture_InitBuiltins();
        ParticleShapes_CreateBuiltin();
    }
    ~Device() {
        Batch_Reset();
        ParticleShapes_FreeBuiltin();
        RecordingDevice_StopCounting();
        MainConsole = saved;
    }
};

void BM_ParticleUpdate(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) ParticleSystem_Update(scene.system);
    state.SetItemsProcessed(state.iterations() * Particles_Count(scene.system));
    state.counters["particles"] = Particles_Count(scene.system);
}
BENCHMARK(BM_ParticleUpdate);

void BM_ParticleDraw(benchmark::State& state) {
    Device device;
    Scene scene;
    const uint64_t drawsBefore = Recorder().drawCalls;
    for (auto _ : state) {
        ParticleSystem_DrawIt(scene.system);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * Particles_Count(scene.system));
    state.counters["particles"] = Particles_Count(scene.system);
    state.counters["draws/frame"] =
        static_cast<double>(Recorder().drawCalls - drawsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticleDraw);

void BM_ParticleFrame(benchmark::State& state) {
    Device device;
    Scene scene;
    for (auto _ : state) {
        ParticleSystem_Update(scene.system);
        ParticleSystem_DrawIt(scene.system);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * Particles_Count(scene.system));
    state.counters["particles"] = Particles_Count(scene.system);
}
BENCHMARK(BM_ParticleFrame);

}  // namespace
