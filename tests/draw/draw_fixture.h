// The recording device for drawing tests, the drawing builtins registered
// once, and what a draw left in the batch.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/draw/circle_table.h"
#include "engine/draw/draw_state_builtins.h"
#include "engine/draw/primitive_2d.h"
#include "engine/draw/sprite_draw_builtins.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace draw_test {

using XY = std::vector<std::pair<float, float>>;

// Engine fixture for drawing tests. It sends the main console to a capture, records device calls
// on a 640 x 480 device, and starts each test with black colour, full alpha, an empty batch and an
// empty call log.
class DrawTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        // This is static so that suite-level setups, which do not run this SetUp, can still
        // register the drawing builtins.
        InitDrawStateFunctions();
        InitCornerIdFunctions();
        InitPrimitive2DFunctions();
        InitSpriteDrawFunctions();
    }
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        // The previous console is kept so that TearDown can restore it.
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(640, 480);
        console_.text.clear();
        Draw_InitCircleTables();
        Draw_SetColour(0x000000);
        Draw_SetAlpha(1.0f);
        // The flush comes before ClearCalls, so whatever the setup itself sent to the device is
        // dropped from the call log.
        Batch_Flush();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // Positions and colours of the pending vertices, in the layout of
    // `stride` bytes (16 coloured, 24 textured).
    static XY Positions(int stride) {
        XY out;
        const int n = Batch_VertexCount();
        const uint8_t* m = Batch_Memory();
        for (int i = 0; i < n; ++i) {
            if (stride == 16) {
                const auto* v = reinterpret_cast<const ColourVertex*>(m) + i;
                out.emplace_back(v->x, v->y);
            } else {
                const auto* v = reinterpret_cast<const BatchVertex*>(m) + i;
                out.emplace_back(v->x, v->y);
            }
        }
        return out;
    }
    static std::vector<uint32_t> Colours(int stride) {
        std::vector<uint32_t> out;
        const int n = Batch_VertexCount();
        const uint8_t* m = Batch_Memory();
        for (int i = 0; i < n; ++i)
            out.push_back(stride == 16 ? (reinterpret_cast<const ColourVertex*>(m) + i)->colour
                                         : (reinterpret_cast<const BatchVertex*>(m) + i)->colour);
        return out;
    }
    // The kinds and counts drawn so far (flushed allocations).
    static std::vector<std::pair<int, int>> Draws() {
        std::vector<std::pair<int, int>> out;
        for (const RecordedCall& c : Recorder().Named("DrawArrays"))
            out.emplace_back(static_cast<int>(c.args[0]), static_cast<int>(c.args[2]));
        return out;
    }

    // Receives everything the engine writes to the main console during a test.
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

}  // namespace draw_test
