#include "engine/platform/platform_lifecycle.h"

#include "engine/foundation/platform_hooks.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/gamepad_mapping.h"
#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"platform: window, input and dialogs", LifecycleStage::Process, Platform_Init,
     [] {
         Platform_Shutdown();
         DialogBox_Destroy();
     },
     nullptr},

    // The input starts again with the game's IO_Init; only the tests' reset
    // clears it in between.
    {"platform: keys, mouse buttons and the key map", LifecycleStage::Game, nullptr, nullptr, IO_ResetState},
    // The game's IO_End takes the pads down; the tests' reset does it here.
    {"platform: gamepads, their slots and mappings", LifecycleStage::Game, nullptr,
     [] {
         Evdev_ResetSlots();
         GamepadMapping_FreeAll();
     },
     [] {
         Gamepad_DestroyAll();
         Evdev_ResetSlots();
         GamepadMapping_FreeAll();
     }},
    {"platform: GUI size, offset and scale", LifecycleStage::Game, nullptr, Touch_ResetGuiSettings, nullptr},
    {"platform: clipboard text", LifecycleStage::Game, nullptr, Clipboard_Clear, nullptr},
};

}  // namespace

LifecycleList Platform_Lifecycle() { return MakeLifecycleList("platform", kEntries); }
