// Vector sprite frames and 3D model replays per second on the recording GL
// table: the renderer's and the batch's own cost, with and without
// anti-aliasing fringes and clip objects; a model drawn from its recording.
#include <benchmark/benchmark.h>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/draw/d3d_model.h"
#include "engine/foundation/console.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/gfx_support/recording_gl.h"

namespace {

struct Device {
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    Device() {
        MainConsole = &quiet;
        RecordingDevice_StartCounting();
        Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
    }
    ~Device() {
        RecordingDevice_StopCounting();
        MainConsole = saved;
    }
};

// range(0): anti-aliasing; range(1): a clip object over three others.
void BM_VectorFrames(benchmark::State& state) {
    Device device;
    vector_test::ShapeSpec spec;
    if (state.range(1) != 0) {
        spec.clipDepth = 5;
        spec.extraObjects = {{2, 0}, {3, 0}, {4, 0}};
    }
    const auto bytes = vector_test::ShapeData(spec);
    CSprite s;
    s.Clear();
    Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 0, 0);
    s.vector = true;
    VectorSprite_SetAntiAlias(state.range(0) != 0);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            SpriteDraw(&s, 0xFFFFFF, 0, static_cast<float>(i % 20) * 30.0f, static_cast<float>(i / 20) * 30.0f, 1, 1,
                       static_cast<float>(i), 1);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    VectorDraw_Reset();
    s.Clear();
}
BENCHMARK(BM_VectorFrames)->Args({0, 0})->Args({1, 0})->Args({0, 1});

void BM_ModelReplay(benchmark::State& state) {
    Device device;
    D3DModel* m = D3DModel_Get(D3DModel_Create());
    const float cylinder[10] = {0, 0, 0, 10, 10, 10, 1, 1, 1, 32};
    const float block[10] = {0, 0, 0, 5, 5, 5, 1, 1};
    m->AddCommand(11, cylinder);
    m->AddCommand(10, block);
    for (auto _ : state) m->Draw(-1, 1, 2, 3);
    state.SetItemsProcessed(state.iterations());
    D3DModel_FreeAll();
}
BENCHMARK(BM_ModelReplay);

}  // namespace
