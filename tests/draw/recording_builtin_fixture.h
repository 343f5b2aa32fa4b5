// The fixture of the drawing builtin tests: the device on the recording GL
// table, the builtin families registered once, fatal errors captured and
// non-fatal reports read back from the error state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/draw_builtins.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace drawtest {

inline std::vector<std::string> g_Fatal;

// Registers a builtin family unless a builtin of it (`probe`) is there
// already; tests that empty the registry leave the next test to fill it.
inline void EnsureFamily(const char* probe, void (*registrar)()) {
    int32_t id = -1;
    if (!Function_Find(probe, &id)) registrar();
}

// The families these tests call.
inline void EnsureDrawFamilies() {
    EnsureFamily("draw_primitive_begin", InitPrimitiveBuilderFunctions);
    EnsureFamily("texture_exists", InitTextureFunctions);
    EnsureFamily("surface_create", InitSurfaceFunctions);
    EnsureFamily("texture_global_scale", InitTextureScaleFunctions);
    EnsureFamily("gpu_get_state", InitGpuStateFunctions);
    EnsureFamily("sprite_get_uvs", InitResourceTextureFunctions);
    EnsureFamily("background_create_gradient", InitBackgroundResourceFunctions);
}

inline ScriptValue R(double d) { return ScriptValue::Real(d); }

// Calls a builtin by name with real arguments.
inline ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
    return test_support::CallBuiltin(name, std::move(args));
}

// The real result of a call; NaN when it is not a real.
inline double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = Call(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : std::nan("");
    ScriptValue_Clear(&r);
    return d;
}

// An array value of reals; the caller's to release (Call releases its arguments).
inline ScriptValue Array(std::vector<double> values) {
    std::vector<ScriptValue> elements;
    for (double d : values) elements.push_back(R(d));
    ScriptValue a;
    calltest::FillArray(&a, elements);
    return a;
}

// The reals of row 0 of an array result.
inline std::vector<double> Reals(const ScriptValue& array) {
    std::vector<double> out;
    if (!array.is(ValueKind::Array) || array.arr == nullptr || array.arr->rowCount < 1) return out;
    for (int32_t i = 0; i < array.arr->rows[0].length; ++i) out.push_back(calltest::ElementReal(&array, 0, i));
    return out;
}

class DrawBuiltinTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(320, 240);
        RenderStateCache::Reset();
        EnsureDrawFamilies();
        g_Fatal.clear();
        Error_ResetState();
        Error_SetCaptureHook([](const char* message) { g_Fatal.emplace_back(message); });
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        while (Surface_StackDepth() > 0) Surface_ResetTarget();
        Surface_FreeAll();
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }

    // Whether the last report shown holds text.
    static bool Reported(const std::string& text) { return calltest::LastReport().find(text) != std::string::npos; }
    static bool AnyReport() { return Error_State().shown; }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

}  // namespace drawtest
