// The display_* builtins of this platform: the monitor size, fixed answers
// for colour depth, frequency and orientation, mode setters that accept
// anything and only reset the display, the display reset with its vsync
// flag, the pointer on the screen and the settings other parts read.
#include "engine/builtins/display_builtins.h"

#include "engine/assets/vector_sprite_draw.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/platform/os_platform.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "engine/services/run_state.h"

namespace {

// The margin used until DisplayBuiltins_BindSleepMargin points elsewhere. DisplayBuiltins_Reset
// sets it back to 10.
int32_t s_OwnSleepMargin = 10;
// Every read and write of the sleep margin goes through this pointer, so after binding, the
// builtins act on the runner's storage.
int32_t* s_SleepMargin = &s_OwnSleepMargin;
// Only 0 or 1 is ever stored here, by F_DisplaySetTimingMethod. It is 1 at start and after
// DisplayBuiltins_Reset.
int32_t s_TimingMethod = 1;

BUILTIN_FUNCTION(F_DisplayGetWidth) { result.setReal(Display_GetWidth()); }
BUILTIN_FUNCTION(F_DisplayGetHeight) { result.setReal(Display_GetHeight()); }
// Fixed constants are returned rather than a query of the monitor.
BUILTIN_FUNCTION(F_DisplayGetColourDepth) { result.setReal(kDisplayColourDepth); }
BUILTIN_FUNCTION(F_DisplayGetFrequency) { result.setReal(kDisplayFrequency); }
BUILTIN_FUNCTION(F_DisplayGetOrientation) { result.setReal(Platform_GetOrientation()); }

// The mode setters accept anything, change nothing and reset the display.
BUILTIN_FUNCTION(F_DisplaySetMode) {
    result.setReal(1);
    Graphics_ResetDisplay();
}
// The mode test accepts anything and changes nothing.
BUILTIN_FUNCTION(F_DisplayTestAll) { result.setReal(1); }

BUILTIN_FUNCTION(F_DisplayReset) {
    // The anti-aliasing argument has no effect here.
    if (argc > 1) Display_SetVsync(DVGB(args, 1) ? 1 : 0);
    Display_RequestReset();
}

BUILTIN_FUNCTION(F_DisplayMouseGetX) { result.setReal(Mouse_GetScreenX()); }
BUILTIN_FUNCTION(F_DisplayMouseGetY) { result.setReal(Mouse_GetScreenY()); }

BUILTIN_FUNCTION(F_DisplayMouseSet) {
    // With fewer than two arguments the pointer stays where it is.
    if (argc >= 2) Mouse_Warp(DVGI32(args, 0), DVGI32(args, 1));
}

BUILTIN_FUNCTION(F_DrawEnableDrawEvent) {
    // Writes the run state's flag directly, so the change shows wherever that flag is next read.
    if (argc >= 1) g_RunState.drawingEnabled = DVGB(args, 0);
}

// Settings of other platforms: fixed answers, no effect.
BUILTIN_FUNCTION(F_DisplayZero) { result.setReal(0); }

BUILTIN_FUNCTION(F_DisplaySetTimingMethod) {
    if (argc < 1) return;
    const int32_t method = DVGI32(args, 0);
    // Any other value, for example 2, is ignored and the method held stays.
    if (method == 0 || method == 1) s_TimingMethod = method;
}
BUILTIN_FUNCTION(F_DisplayGetTimingMethod) { result.setReal(s_TimingMethod); }

BUILTIN_FUNCTION(F_DisplaySetSleepMargin) {
    // The value is stored through the pointer with no range check, so a margin the runner has
    // bound changes too.
    if (argc >= 1) *s_SleepMargin = DVGI32(args, 0);
}
BUILTIN_FUNCTION(F_DisplayGetSleepMargin) { result.setReal(*s_SleepMargin); }

BUILTIN_FUNCTION(F_DrawEnableSwfAa) {
    if (argc >= 1) VectorSprite_SetAntiAlias(DVGB(args, 0));
}
BUILTIN_FUNCTION(F_DrawSetSwfAaLevel) {
    if (argc < 1) return;
    // The level is clamped to [0, 1]. Example: -0.5 stores 0, 2 stores 1 and 0.25 stores 0.25.
    const float level = DVGF(args, 0);
    // A level that is not a number keeps the one held.
    if (level < 0.0f)
        VectorSprite_SetAALevel(0.0f);
    else if (level > 1.0f)
        VectorSprite_SetAALevel(1.0f);
    else if (level == level)
        VectorSprite_SetAALevel(level);
}
BUILTIN_FUNCTION(F_DrawGetSwfAaLevel) { result.setReal(VectorSprite_AALevel()); }

}  // namespace

void DisplayBuiltins_BindSleepMargin(int32_t* sleepMargin) {
    // A null binding falls back to the builtins' own margin, which keeps whatever value it last
    // held.
    s_SleepMargin = sleepMargin != nullptr ? sleepMargin : &s_OwnSleepMargin;
}

int32_t Display_GetTimingMethod() { return s_TimingMethod; }

// Only the builtins' own margin is reset. A margin bound by the runner keeps both its value and
// its binding.
void DisplayBuiltins_Reset() {
    s_TimingMethod = 1;
    s_OwnSleepMargin = 10;
}

// Several names share one function. The four mode setters all go to F_DisplaySetMode, with
// argument counts 2, 1, 1 and 4. Five settings of other platforms, getters and setters alike,
// answer 0 through F_DisplayZero.
void InitDisplayFunctions() {
    Function_Register("display_get_width", F_DisplayGetWidth, 0);
    Function_Register("display_get_height", F_DisplayGetHeight, 0);
    Function_Register("display_get_colordepth", F_DisplayGetColourDepth, 0);
    Function_Register("display_get_frequency", F_DisplayGetFrequency, 0);
    Function_Register("display_get_orientation", F_DisplayGetOrientation, 0);
    Function_Register("display_set_size", F_DisplaySetMode, 2);
    Function_Register("display_set_colordepth", F_DisplaySetMode, 1);
    Function_Register("display_set_frequency", F_DisplaySetMode, 1);
    Function_Register("display_set_all", F_DisplaySetMode, 4);
    Function_Register("display_test_all", F_DisplayTestAll, 4);
    Function_Register("display_reset", F_DisplayReset, 2);
    Function_Register("display_mouse_get_x", F_DisplayMouseGetX, 0);
    Function_Register("display_mouse_get_y", F_DisplayMouseGetY, 0);
    Function_Register("display_mouse_set", F_DisplayMouseSet, 2);
    Function_Register("draw_enable_drawevent", F_DrawEnableDrawEvent, 1);
    Function_Register("display_get_windows_vertex_buffer_method", F_DisplayZero, 0);
    Function_Register("display_get_windows_alternate_sync", F_DisplayZero, 0);
    Function_Register("display_set_windows_vertex_buffer_method", F_DisplayZero, 1);
    Function_Register("display_set_ui_visibility", F_DisplayZero, 1);
    Function_Register("display_set_windows_alternate_sync", F_DisplayZero, 1);
    Function_Register("display_set_timing_method", F_DisplaySetTimingMethod, 1);
    Function_Register("display_get_timing_method", F_DisplayGetTimingMethod, 0);
    Function_Register("display_set_sleep_margin", F_DisplaySetSleepMargin, 1);
    Function_Register("display_get_sleep_margin", F_DisplayGetSleepMargin, 0);
    Function_Register("draw_enable_swf_aa", F_DrawEnableSwfAa, 1);
    Function_Register("draw_set_swf_aa_level", F_DrawSetSwfAaLevel, 1);
    Function_Register("draw_get_swf_aa_level", F_DrawGetSwfAaLevel, 0);
}
