// Sprite frames per second through the texture-page draw family: frames of
// one page drawn scaled and rotated with their crop offsets, as sprites are,
// on the recording GL table (the family's and the batch's own cost), and on
// the real device under a private Xvfb with Mesa's software renderer, into
// the window and into a surface.
#include <benchmark/benchmark.h>

#include "engine/foundation/console.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/platform/window.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/gl_entries.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/gfx_support/recording_gl.h"
#include "tests/platform/xvfb_server.h"

namespace {

// Draws `count` frames of 16 x 16 (cropped to 12 x 14) from a 64 x 64 page.
void Frames(TexturePageEntry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i % 40) * 16.0f;
        const float y = static_cast<float>((i / 40) % 30) * 16.0f;
        TexturePageEntry_DrawExt(&entries[i & 3], 0xFFFFFF, 8, 8, x, y, 1.0f, 1.0f, (i & 7) * 0.1f, 1.0f);
    }
}

void MakeEntries(int32_t page, TexturePageEntry out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = TexturePageEntry{static_cast<int16_t>(16 * i), 0, 12, 14, 2, 1, 12, 14, 16, 16,
                                  static_cast<int16_t>(page)};
}

void BM_SpriteFramesRecording(benchmark::State& state) {
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    RecordingDevice_StartCounting();
    const int32_t page = TexturePage_CreateBlank(64, 64, false, 0, 0);
    TexturePageEntry entries[4];
    MakeEntries(page, entries);
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Frames(entries, perFrame);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    state.counters["draws/frame"] = static_cast<double>(Recorder().drawCalls) / static_cast<double>(state.iterations());
    RecordingDevice_StopCounting();
    MainConsole = saved;
}
BENCHMARK(BM_SpriteFramesRecording)->Arg(1000)->Arg(10000);

// Real GL: each frame's sprites are drawn and finished before the next; with
// range(1) set they go into a surface of the window's size.
void BM_SpriteFramesXvfb(benchmark::State& state) {
    XvfbServer server;
    if (!server.Running()) {
        state.SkipWithError("no virtual X server");
        return;
    }
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    Window_Configure(WindowConfig{0, "Sprites", nullptr, true, false, nullptr});
    // The window hands its context to the device, as the runner has it do.
    Window_SetContextHooks(WindowContextHooks{Graphics_OnContextMade, Graphics_OnContextReleased});
    CreateDesktopWindow(640, 480);
    GR_D3D_Init(Window_Handle(), 640, 480, 0);
    Graphics_SetViewArea(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const int32_t page = TexturePage_CreateBlank(64, 64, false, 0, 0);
    TexturePageEntry entries[4];
    MakeEntries(page, entries);
    const bool intoSurface = state.range(1) != 0;
    const int32_t surface = intoSurface ? Surface_Create(640, 480, -1) : -1;
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (intoSurface) Surface_PushTarget(0, surface);
        Frames(entries, perFrame);
        if (intoSurface) Surface_ResetTarget();
        Batch_Flush();
        pixel_test::FinishDevice();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    Graphics_Shutdown();
    Window_Destroy();
    MainConsole = saved;
}
BENCHMARK(BM_SpriteFramesXvfb)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
