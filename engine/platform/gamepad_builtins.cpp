/*
 * Script-callable gamepad functions: each reads its pad index from argument 0, looks the pad up
 * with Gamepad_Get, and answers 0, an empty or fixed text, or false when no pad exists at that
 * index. Reads go straight to the Gamepad's fields and to its button and axis methods. Mapping
 * calls work on the GamepadMapping list, whose texts are allocated and must be freed or handed to
 * the result. Gamepad_RegisterBuiltins names every function to the script runtime, so it must run
 * before scripts call them. It also loads the default mappings and opens the devices.
 */
#include "engine/platform/gamepad_builtins.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/gamepad_mapping.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Arguments a call did not pass read as the given default.
int32_t IntArg(int argc, ScriptValue* args, int i, int32_t fallback) {
    return argc > i ? DVGI32(args, i) : fallback;
}
float FloatArg(int argc, ScriptValue* args, int i, float fallback) { return argc > i ? DVGF(args, i) : fallback; }

// A missing index reads as -1, and Gamepad_Get answers that with null, so every function below
// treats a call without arguments as a call for an absent pad.
int32_t PadIndex(int argc, ScriptValue* args) { return IntArg(argc, args, 0, -1); }
Gamepad* PadArg(int argc, ScriptValue* args) { return Gamepad_Get(PadIndex(argc, args)); }

void SetText(ScriptValue& result, const char* text) { ScriptValue_MakeString(&result, text); }

// Names match regardless of case, so "MODE" finds "mode". If names repeat, the first in the pad's
// list wins, and a null name finds nothing.
GamepadOption* FindOption(Gamepad* pad, const char* name) {
    if (name == nullptr) return nullptr;
    for (GamepadOption& option : pad->options)
        if (strcasecmp(option.name.c_str(), name) == 0) return &option;
    return nullptr;
}

// Always answers 1, whether or not any pad exists.
void F_GamepadIsSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1.0); }

void F_GamepadGetDeviceCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // This is the length of the pad array, counting slots whose pad is null or disconnected, not
    // the number of connected pads.
    result.setReal(Gamepad_GetCount());
}

void F_GamepadIsConnected(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    result.setReal(pad != nullptr && pad->connected ? 1.0 : 0.0);
}

void F_GamepadGetDescription(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // A missing pad reads as an empty string; a pad that exists but is disconnected still reports
    // its stored description.
    SetText(result, pad != nullptr ? pad->description.c_str() : "");
}

void F_GamepadGetButtonThreshold(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // Threshold and dead zone are read even from a disconnected pad, unlike the counts below.
    result.setReal(pad != nullptr ? pad->buttonThreshold : 0.0);
}

// Sets a pad's setting in [0, 1] from argument 1; a value outside the range
// is shown as an error and leaves the setting as it was.
void SetUnitSetting(ScriptValue& result, int argc, ScriptValue* args, float Gamepad::*setting,
                    const char* outOfRange) {
    // The function's answer is 0 in every case; success shows only in the changed setting.
    result.setReal(0.0);
    Gamepad* pad = PadArg(argc, args);
    if (pad == nullptr) return;
    // Without argument 1 the current value is used, so the call stores it back unchanged. The
    // range is inclusive: 0 and 1 are accepted, while 1.01 shows the error.
    const float value = FloatArg(argc, args, 1, pad->*setting);
    if (value < 0.0f || value > 1.0f) {
        Error_Show(outOfRange, false);
        return;
    }
    pad->*setting = value;
}

void F_GamepadSetButtonThreshold(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetUnitSetting(result, argc, args, &Gamepad::buttonThreshold, "Button threshold is outside the accepted range");
}

void F_GamepadGetAxisDeadzone(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    result.setReal(pad != nullptr ? pad->axisDeadZone : 0.0);
}

void F_GamepadSetAxisDeadzone(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetUnitSetting(result, argc, args, &Gamepad::axisDeadZone, "Axis dead zone is outside the accepted range");
}

void F_GamepadButtonCount(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // Counts read 0 unless the pad is connected.
    result.setReal(pad != nullptr && pad->connected ? pad->buttonCount : 0);
}

void F_GamepadAxisCount(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    result.setReal(pad != nullptr && pad->connected ? pad->axisCount : 0);
}

void F_GamepadHatCount(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    result.setReal(pad != nullptr && pad->connected ? pad->hatCount : 0);
}

// The button reads: a call without a button number reads nothing.
template <bool (Gamepad::*Test)(int32_t) const>
void ButtonTest(ScriptValue& result, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // Test is one of Gamepad's const button methods, bound at compile time, so the three checks
    // share one guard: a missing pad or a missing argument 1 answers 0 without calling it.
    result.setReal(pad != nullptr && argc > 1 && (pad->*Test)(DVGI32(args, 1)) ? 1.0 : 0.0);
}

void F_GamepadButtonCheck(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ButtonTest<&Gamepad::ButtonHeld>(result, argc, args);
}

void F_GamepadButtonCheckPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ButtonTest<&Gamepad::ButtonPressed>(result, argc, args);
}

void F_GamepadButtonCheckReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ButtonTest<&Gamepad::ButtonReleased>(result, argc, args);
}

void F_GamepadButtonValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // The button number goes to Gamepad::ButtonValue unchanged, so raw numbers and gp_ numbers
    // both reach its translation.
    result.setReal(pad != nullptr && argc > 1 ? pad->ButtonValue(DVGI32(args, 1)) : 0.0);
}

void F_GamepadAxisValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    result.setReal(pad != nullptr && argc > 1 ? pad->AxisValue(DVGI32(args, 1)) : 0.0);
}

void F_GamepadHatValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // A missing hat number becomes -1 and fails the range check. The answer is the hat's direction
    // bits, so up and right together read 3 (kHatUp | kHatRight). The bound is hatCount, not the
    // connected flag.
    const int32_t hat = IntArg(argc, args, 1, -1);
    result.setReal(pad != nullptr && hat >= 0 && hat < pad->hatCount ? pad->hats[static_cast<size_t>(hat)] : 0);
}

void F_GamepadRemoveMapping(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    // DropMapping frees only a mapping the pad owns; a mapping taken from the list stays in the
    // list for other pads.
    if (Gamepad* pad = PadArg(argc, args)) pad->DropMapping();
}

void F_GamepadTestMapping(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    Gamepad* pad = PadArg(argc, args);
    if (pad == nullptr) return;
    // The old mapping is dropped first so that a pad-owned mapping is freed before being replaced.
    // GamepadMapping_Parse returns a mapping with fromList false, so the pad owns it and a later
    // DropMapping frees it. It is not added to the list, and its GUID is not checked against the
    // pad. Unparsable text or a missing argument leaves the pad with no mapping.
    pad->DropMapping();
    pad->mapping = argc > 1 ? GamepadMapping_Parse(DVGS(args, 1)) : nullptr;
}

void F_GamepadGetMapping(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    if (pad == nullptr) {
        SetText(result, "device index out of range");
    } else if (pad->mapping == nullptr) {
        SetText(result, "no mapping");
    } else {
        // ToString returns a fresh allocation, which goes to the result through
        // ScriptValue_AdoptString, whereas the listing further down frees each string itself after
        // appending it.
        ScriptValue_AdoptString(&result, GamepadMapping_ToString(pad->mapping));
    }
}

void F_GamepadGetGuid(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gamepad* pad = PadArg(argc, args);
    // guid stays empty until the pad's first connection, so a pad that never connected reads
    // "none".
    if (pad == nullptr)
        SetText(result, "device index out of range");
    else
        SetText(result, pad->guid.empty() ? "none" : pad->guid.c_str());
}

void F_GamepadSetVibration(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    Gamepad* pad = PadArg(argc, args);
    if (pad == nullptr) return;
    // Missing arguments read as 0, and values outside [0, 1] are clamped without an error: 1.7
    // stores 1 and -0.2 stores 0. The threshold and dead zone setters instead reject such values.
    pad->vibrationLeft = std::clamp(FloatArg(argc, args, 1, 0.0f), 0.0f, 1.0f);
    pad->vibrationRight = std::clamp(FloatArg(argc, args, 2, 0.0f), 0.0f, 1.0f);
}

void F_GamepadAddHardwareMappingFromString(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result is never set here. A parsed mapping is pushed to the front of the list, so a GUID
    // lookup finds it before any older mapping for the same GUID.
    if (argc < 1) return;
    const char* text = DVGS(args, 0);
    GamepadMapping* mapping = GamepadMapping_Parse(text);
    if (mapping == nullptr) {
        MainConsole->Output("Unable to parse mapping string - %s\n", text != nullptr ? text : "");
        return;
    }
    GamepadMapping_AddToList(mapping);
}

void F_GamepadAddHardwareMappingFromFile(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    if (argc < 1) return;
    int32_t size = 0;
    char* file = LoadSave_ReadAnyFile(DVGS(args, 0), &size);
    if (file == nullptr) return;
    // The answer is the number of lines added. Comment lines and lines that fail to parse do not
    // count, and a file that cannot be read answers 0. LoadText copies each line, so the buffer is
    // freed right after.
    result.setReal(GamepadMapping_LoadText(file, size));
    MM_FREE(file);
}

void F_GamepadGetHardwareMappings(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    std::string all;
    // GamepadMapping_First parses any pending built-in mappings before the walk, so they appear
    // here too, at the end. Each mapping is written on its own line, with a newline after the last
    // one as well.
    for (GamepadMapping* m = GamepadMapping_First(); m != nullptr; m = m->next) {
        char* text = GamepadMapping_ToString(m);
        all += text;
        all += "\n";
        MM_FREE(text);
    }
    SetText(result, all.c_str());
}

void F_GamepadSetColour(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    if (PadArg(argc, args) == nullptr) return;
    const uint32_t colour = static_cast<uint32_t>(IntArg(argc, args, 1, 0));
    // The function only logs. The colour keeps its low 24 bits and gets bit 24 set, so 0xFF0000
    // prints as 0x1ff0000.
    MainConsole->Output("setting pad color to 0x%x\n", (colour & 0xFFFFFFu) | 0x1000000u);
}

void F_GamepadSetOption(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(0.0);
    const int32_t index = PadIndex(argc, args);
    Gamepad* pad = Gamepad_Get(index);
    if (pad == nullptr) return;
    // A name that is not a string argument becomes null, which FindOption never matches, so the
    // call fails and logs an empty name.
    const char* name = argc > 1 && args[1].is(ValueKind::String) ? ScriptValue_Text(&args[1]) : nullptr;
    GamepadOption* option = FindOption(pad, name);
    // Only options already in the pad's list can be set; an unknown name is not added.
    if (option == nullptr || argc < 3) {
        MainConsole->Output("Failed to set option '%s' for gamepad %d.\n", name != nullptr ? name : "", index);
        result.setBool(false);
        return;
    }
    // The argument is converted with ScriptValue_ToReal, and set records that a value was stored.
    option->value = ScriptValue_ToReal(&args[2]);
    option->set = true;
    result.setBool(true);
}

void F_GamepadGetOption(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t index = PadIndex(argc, args);
    Gamepad* pad = Gamepad_Get(index);
    if (pad == nullptr) {
        result.setReal(0.0);
        return;
    }
    const char* name = argc > 1 && args[1].is(ValueKind::String) ? ScriptValue_Text(&args[1]) : nullptr;
    GamepadOption* option = FindOption(pad, name);
    // When the option is not found, only the message is logged and the result is left as it came
    // in.
    if (option == nullptr) {
        MainConsole->Output("Could not get option '%s' for gamepad %d.\n", name != nullptr ? name : "", index);
        return;
    }
    result.setReal(option->value);
}

}  // namespace

void Gamepad_RegisterBuiltins() {
    Function_Register("gamepad_is_supported", F_GamepadIsSupported, 0);
    Function_Register("gamepad_get_device_count", F_GamepadGetDeviceCount, 0);
    Function_Register("gamepad_is_connected", F_GamepadIsConnected, 1);
    Function_Register("gamepad_get_description", F_GamepadGetDescription, 1);
    Function_Register("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1);
    Function_Register("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2);
    Function_Register("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1);
    Function_Register("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2);
    Function_Register("gamepad_button_count", F_GamepadButtonCount, 1);
    Function_Register("gamepad_axis_count", F_GamepadAxisCount, 1);
    Function_Register("gamepad_hat_count", F_GamepadHatCount, 1);
    Function_Register("gamepad_button_check", F_GamepadButtonCheck, 2);
    Function_Register("gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2);
    Function_Register("gamepad_button_check_released", F_GamepadButtonCheckReleased, 2);
    Function_Register("gamepad_button_value", F_GamepadButtonValue, 2);
    Function_Register("gamepad_axis_value", F_GamepadAxisValue, 2);
    Function_Register("gamepad_hat_value", F_GamepadHatValue, 2);
    Function_Register("gamepad_remove_mapping", F_GamepadRemoveMapping, 1);
    Function_Register("gamepad_test_mapping", F_GamepadTestMapping, 2);
    Function_Register("gamepad_get_mapping", F_GamepadGetMapping, 1);
    Function_Register("gamepad_get_guid", F_GamepadGetGuid, 1);
    Function_Register("gamepad_set_vibration", F_GamepadSetVibration, 3);
    Function_Register("gamepad_add_hardware_mapping_from_string", F_GamepadAddHardwareMappingFromString, 1);
    Function_Register("gamepad_add_hardware_mapping_from_file", F_GamepadAddHardwareMappingFromFile, 1);
    Function_Register("gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0);
    Function_Register("gamepad_set_color", F_GamepadSetColour, 2);
    // Both spellings of the colour function map to the same handler.
    Function_Register("gamepad_set_colour", F_GamepadSetColour, 2);
    Function_Register("gamepad_set_option", F_GamepadSetOption, 3);
    Function_Register("gamepad_get_option", F_GamepadGetOption, 2);

    // The defaults load only on the first call, guarded inside GamepadMapping_LoadDefaults, while
    // Gamepad_InitDevices runs on every call.
    GamepadMapping_LoadDefaults();
    Gamepad_InitDevices();
}
