// The display_* builtins of this platform: the monitor size, fixed answers
// for colour depth and frequency, mode setters that accept anything and
// change nothing, the display reset with its vsync flag, and the pointer.
#include "engine/gfx/display.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace {

#define DISPLAY_BUILTIN(name)                                                                         \
    void name([[maybe_unused]] ScriptValue& result, [[maybe_unused]] CInstance* self,                 \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

DISPLAY_BUILTIN(F_DisplayGetWidth) { result.setReal(Display_GetWidth()); }
DISPLAY_BUILTIN(F_DisplayGetHeight) { result.setReal(Display_GetHeight()); }
DISPLAY_BUILTIN(F_DisplayGetColourDepth) { result.setReal(kDisplayColourDepth); }
DISPLAY_BUILTIN(F_DisplayGetFrequency) { result.setReal(kDisplayFrequency); }
// The mode setters and the mode test accept anything and change nothing.
DISPLAY_BUILTIN(F_DisplayAccept) { result.setReal(1); }

DISPLAY_BUILTIN(F_DisplayReset) {
    // The anti-aliasing argument has no effect here.
    if (argc > 1) Display_SetVsync(DVGB(args, 1) ? 1 : 0);
    Display_RequestReset();
}

DISPLAY_BUILTIN(F_DisplayMouseGetX) { result.setReal(Mouse_GetWindowX()); }
DISPLAY_BUILTIN(F_DisplayMouseGetY) { result.setReal(Mouse_GetWindowY()); }

DISPLAY_BUILTIN(F_DisplayMouseSet) {
    if (argc >= 2) Mouse_Warp(DVGI32(args, 0), DVGI32(args, 1));
}

}  // namespace

void InitDisplayFunctions() {
    Function_Register("display_get_width", F_DisplayGetWidth, 0);
    Function_Register("display_get_height", F_DisplayGetHeight, 0);
    Function_Register("display_get_colordepth", F_DisplayGetColourDepth, 0);
    Function_Register("display_get_frequency", F_DisplayGetFrequency, 0);
    Function_Register("display_set_size", F_DisplayAccept, 2);
    Function_Register("display_set_colordepth", F_DisplayAccept, 1);
    Function_Register("display_set_frequency", F_DisplayAccept, 1);
    Function_Register("display_set_all", F_DisplayAccept, 4);
    Function_Register("display_test_all", F_DisplayAccept, 4);
    Function_Register("display_reset", F_DisplayReset, 2);
    Function_Register("display_mouse_get_x", F_DisplayMouseGetX, 0);
    Function_Register("display_mouse_get_y", F_DisplayMouseGetY, 0);
    Function_Register("display_mouse_set", F_DisplayMouseSet, 2);
}
