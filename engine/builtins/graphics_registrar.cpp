// The graphics builtins, registered family by family; these calls fix the
// order the families come in.
#include "engine/builtins/graphics_registrar.h"

#include "engine/builtins/display_builtins.h"
#include "engine/builtins/window_builtins.h"
#include "engine/draw/draw_builtins.h"
#include "engine/room/layer_builtins.h"

void InitGraphicsFunctions() {
    InitDisplayFunctions();
    WindowBuiltins_Register();
    InitDrawStateFunctions();
    InitPrimitive2DFunctions();
    InitPrimitiveBuilderFunctions();
    InitResourceTextureFunctions();
    InitTextureFunctions();
    InitTextFunctions();
    InitSpriteDrawFunctions();
    // The older tile builtins work on the room's tile store.
    LegacyTileBuiltins_Register();
    InitSurfaceFunctions();
    InitCornerIdFunctions();
    InitSkeletonDrawFunctions();
    InitTextureScaleFunctions();
}
