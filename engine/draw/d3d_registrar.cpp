// The registrar of the 3D builtins: these calls fix the order the families
// come in.
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"

void Init3DFunctions() {
    // Games of the second format see the matrix stack, gpu and light
    // families; older ones the d3d_* family; both the matrix builtins.
    const bool version2 = Header_State().format2;
    if (!version2) InitD3DFunctions();
    InitMatrixFunctions();
    if (!version2) return;
    Draw_SetColour(0xFFFFFFFFu);
    InitMatrixStackFunctions();
    InitGpuStateFunctions();
    InitLightFunctions();
    MatrixStack_ResetTop();
}
