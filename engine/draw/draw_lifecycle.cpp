#include "engine/draw/draw_lifecycle.h"

#include "engine/draw/circle_table.h"
#include "engine/draw/d3d_model.h"
#include "engine/draw/d3d/d3d_setup.h"
#include "engine/draw/d3d/matrix_builtins.h"
#include "engine/draw/primitive_builder/primitive_builder.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"draw: sine and cosine tables", LifecycleStage::Process, Draw_InitCircleTables, nullptr, nullptr},
    {"draw: 2D primitive builder", LifecycleStage::Process, nullptr, DrawPrim_Reset, nullptr},

    // Lights, the frustum and the matrix stacks live for the whole run; only
    // the tests' reset starts them again.
    {"draw: 3D models", LifecycleStage::Game, nullptr, D3DModel_FreeAll,
     [] {
         D3DModel_FreeAll();
         MatrixBuiltins_Reset();
         Lights_Reset();
     }},
};

}  // namespace

LifecycleList Draw_Lifecycle() { return MakeLifecycleList("draw", kEntries); }
