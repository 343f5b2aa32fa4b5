// The application surface builtins of the platform-service family:
// application_surface_enable, application_surface_draw_enable,
// application_surface_is_enabled and application_get_position.
#include "engine/gfx/result_array.h"
#include "engine/room/draw_room.h"
#include "engine/room/view.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace {

BUILTIN_FUNCTION(F_ApplicationSurfaceEnable) { AppSurface_Enable(DVGF(args, 0) > 0.5); }

BUILTIN_FUNCTION(F_ApplicationSurfaceDrawEnable) { AppSurface_EnableDrawToWindow(DVGF(args, 0) > 0.5); }

BUILTIN_FUNCTION(F_ApplicationSurfaceIsEnabled) { result.setReal(AppSurface_Wanted() ? 1.0 : 0.0); }

// Where the application surface lands in the window: left, top, right, bottom.
BUILTIN_FUNCTION(F_ApplicationGetPosition) {
    int32_t rect[4];
    Window_GetDrawRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    ScriptValue_MakeRealArray(&result, 4, double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3]));
}

}  // namespace

void AppSurface_RegisterBuiltins() {
    Function_Register("application_surface_enable", F_ApplicationSurfaceEnable, 1);
    Function_Register("application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1);
    Function_Register("application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0);
    Function_Register("application_get_position", F_ApplicationGetPosition, 0);
}
