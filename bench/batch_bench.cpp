// Textured quads per second through the shared vertex batch: on the
// recording GL table (the batch's own cost), and on the real device under a
// private Xvfb with Mesa's software renderer when one can be started.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/foundation/console.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/platform/window.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/gl_entries.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/gfx_support/recording_gl.h"
#include "tests/platform/xvfb_server.h"

namespace {

// Appends `count` quads of 6 vertices (stride 24) on one texture.
void Quads(GLTexture* texture, int count) {
    // The grid wraps every 32 quads across and every 24 rows down, so positions repeat after 768
    // quads; for example i = 800 gives x = (800 % 32) * 2 = 0 and y = (25 % 24) * 2 = 2.
    for (int i = 0; i < count; ++i) {
        // Every call asks for 6 vertices of stride 24 on the same texture, and the returned memory
        // is filled as six BatchVertex values.
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, 24, 6));
        const float x = static_cast<float>(i % 32) * 2.0f;
        const float y = static_cast<float>((i / 32) % 24) * 2.0f;
        // Two triangles, 0-1-2 and 3-4-5, share the diagonal from the corner (x, y) to the corner
        // (x + 2, y + 2), in opaque white with texture coordinates spanning 0 to 1.
        v[0] = BatchVertex(x, y, 0, 0xFFFFFFFFu, 0, 0);
        v[1] = BatchVertex(x + 2, y, 0, 0xFFFFFFFFu, 1, 0);
        v[2] = BatchVertex(x + 2, y + 2, 0, 0xFFFFFFFFu, 1, 1);
        v[3] = BatchVertex(x + 2, y + 2, 0, 0xFFFFFFFFu, 1, 1);
        v[4] = BatchVertex(x, y + 2, 0, 0xFFFFFFFFu, 0, 1);
        v[5] = BatchVertex(x, y, 0, 0xFFFFFFFFu, 0, 0);
    }
}

// The same as joined triangle strips of 4 vertices.
void StripQuads(GLTexture* texture, int count) {
    // Every strip sits in the row from y = 0 to y = 2, and x wraps every 32 quads.
    for (int i = 0; i < count; ++i) {
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, texture, 24, 4));
        const float x = static_cast<float>(i % 32) * 2.0f;
        // Vertex order is bottom-left, bottom-right, top-left, top-right, so the strip's two
        // triangles cover the quad.
        v[0] = BatchVertex(x, 0, 0, 0xFFFFFFFFu, 0, 0);
        v[1] = BatchVertex(x + 2, 0, 0, 0xFFFFFFFFu, 1, 0);
        v[2] = BatchVertex(x, 2, 0, 0xFFFFFFFFu, 0, 1);
        v[3] = BatchVertex(x + 2, 2, 0, 0xFFFFFFFFu, 1, 1);
    }
}

// For its lifetime this swaps the console for a capturing one, starts counting on the recording
// table and holds a 1 x 1 white texture. The destructor undoes these steps in reverse order.
class RecordingDevice {
public:
    RecordingDevice() {
        saved_ = MainConsole;
        MainConsole = &quiet_;
        RecordingDevice_StartCounting();
        const uint32_t white = 0xFFFFFFFFu;
        // The single pixel is read as the four bytes of one 32-bit word, in memory order.
        texture_ = GLTexture_CreateFromPixels(reinterpret_cast<const uint8_t*>(&white), 1, 1, nullptr);
    }
    ~RecordingDevice() {
        GLTexture::Free(texture_);
        RecordingDevice_StopCounting();
        MainConsole = saved_;
    }
    GLTexture* texture() const { return texture_; }

private:
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
    GLTexture* texture_ = nullptr;
};

void BM_BatchQuadsRecording(benchmark::State& state) {
    RecordingDevice device;
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Quads(device.texture(), perFrame);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    // This is the total of recorded draw calls divided by the number of iterations, giving the
    // average number of draws each frame's flush produced.
    state.counters["draws/frame"] = static_cast<double>(Recorder().drawCalls) / static_cast<double>(state.iterations());
}
// The argument is the number of quads per frame.
BENCHMARK(BM_BatchQuadsRecording)->Arg(1000)->Arg(10000);

void BM_BatchStripQuadsRecording(benchmark::State& state) {
    RecordingDevice device;
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        StripQuads(device.texture(), perFrame);
        Batch_Flush();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_BatchStripQuadsRecording)->Arg(1000)->Arg(10000);

// Real GL: each frame's quads are drawn and finished before the next.
void BM_BatchQuadsXvfb(benchmark::State& state) {
    XvfbServer server;
    // Without a server it skips before the console is swapped, so there is nothing to restore.
    if (!server.Running()) {
        state.SkipWithError("no virtual X server");
        return;
    }
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    Window_Configure(WindowConfig{0, "Batch", nullptr, true, false, nullptr});
    // The window hands its context to the device, as the runner has it do.
    Window_SetContextHooks(WindowContextHooks{Graphics_OnContextMade, Graphics_OnContextReleased});
    CreateDesktopWindow(640, 480);
    GR_D3D_Init(Window_Handle(), 640, 480, 0);
    Graphics_SetViewArea(0.0f, 0.0f, 640.0f, 480.0f, 0.0f);
    const uint32_t white = 0xFFFFFFFFu;
    GLTexture* texture = GLTexture_CreateFromPixels(reinterpret_cast<const uint8_t*>(&white), 1, 1, nullptr);
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Quads(texture, perFrame);
        Batch_Flush();
        pixel_test::FinishDevice();
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    // Teardown frees the texture while the device still exists, then shuts down graphics and the
    // window, and only then puts the console back.
    GLTexture::Free(texture);
    Graphics_Shutdown();
    Window_Destroy();
    MainConsole = saved;
}
BENCHMARK(BM_BatchQuadsXvfb)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
