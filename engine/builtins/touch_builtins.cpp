/*
 * Script builtins for mouse and touch-contact buttons and positions, device tilt, display DPI, and
 * the GUI layer's size and scaling. Every button builtin goes through ButtonCheck. The
 * script-facing F_ wrappers first turn the argument list into a (button, device) pair, and each
 * passes one of three IO_ tests: held, pressed or released. The GUI-size setters only store their
 * values until g_GuiTransformReady is set; once it is, they also push the change at once through
 * Display_UpdateGUIBounds. The GUI-size getters fall back to the window size while no fixed size
 * is stored.
 */
#include "engine/builtins/touch_builtins.h"

#include <cmath>

#include "engine/platform/io_input.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/view.h"
#include "engine/room/layer.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

namespace {

using ButtonTest = bool (*)(int button, int device);

// Shared rule of every button builtin: result starts at 0. Button -1 gives 1 when any button
// passes the test. Button 0 gives 1 only when none does. A single button in 1..IO_MOUSE_BUTTONS
// gives that button's own test. Any other value, such as -2, leaves 0.
void ButtonCheck(ScriptValue& result, int button, int device, ButtonTest test) {
    result.setReal(0.0);
    if (button == -1) {
        for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b)
            if (test(b, device)) result.setReal(1.0);
    } else if (button == 0) {
        // Assumes "no button" and drops back to 0 as soon as one button passes, so button 0 with
        // button 2 held gives 0.
        result.setReal(1.0);
        for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b)
            if (test(b, device)) result.setReal(0.0);
    } else if (button >= 1 && button <= IO_MOUSE_BUTTONS) {
        result.setReal(test(button, device) ? 1.0 : 0.0);
    }
}

// device_mouse_check_button and friends: (device, button).
void DeviceForm(ScriptValue& result, int argc, ScriptValue* args, ButtonTest test) {
    // A missing device means device 0, the mouse. A missing button means 0, the "no button" test,
    // so a call with no arguments asks whether the mouse has nothing held.
    const int device = argc >= 1 ? DVGI32(args, 0) : 0;
    const int button = argc >= 2 ? DVGI32(args, 1) : 0;
    ButtonCheck(result, button, device, test);
}

// mouse_check_button and friends: (button) on device 0.
void MouseForm(ScriptValue& result, int argc, ScriptValue* args, ButtonTest test) {
    // Device is fixed at 0. A call with no argument tests button 0, "no button".
    const int button = argc >= 1 ? DVGI32(args, 0) : 0;
    ButtonCheck(result, button, 0, test);
}

// Device index for the position builtins, 0 when no argument is given. It is passed through
// unchecked, unlike in ToGui.
int32_t DeviceArg(int argc, ScriptValue* args) { return argc >= 1 ? DVGI32(args, 0) : 0; }

void ToGui(ScriptValue& result, int argc, ScriptValue* args, bool wantX) {
    if (argc < 1) return;
    const int32_t device = DVGI32(args, 0);
    if (device < 0 || device >= TOUCH_TRACKED_DEVICES) return;
    float gx = 0.0f, gy = 0.0f;
    Device_WindowToGui(static_cast<float>(Device_MouseRawX(device)), static_cast<float>(Device_MouseRawY(device)), &gx,
                       &gy);
    result.setReal(std::floor(wantX ? gx : gy));
}

}  // namespace

// These take button and device directly, for callers that do not go through a script argument
// list. They follow the ButtonCheck rules.
void Device_MouseCheckButton(ScriptValue& result, int button, int device) {
    ButtonCheck(result, button, device, IO_MouseButtonDown);
}
void Device_MouseCheckButtonPressed(ScriptValue& result, int button, int device) {
    ButtonCheck(result, button, device, IO_MouseButtonPressed);
}
void Device_MouseCheckButtonReleased(ScriptValue& result, int button, int device) {
    ButtonCheck(result, button, device, IO_MouseButtonReleased);
}

// (device, button) argument order, with both optional.
void F_DeviceMouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DeviceForm(result, argc, args, IO_MouseButtonDown);
}
void F_DeviceMouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DeviceForm(result, argc, args, IO_MouseButtonPressed);
}
void F_DeviceMouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    DeviceForm(result, argc, args, IO_MouseButtonReleased);
}
// Single (button) argument on device 0.
void F_MouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MouseForm(result, argc, args, IO_MouseButtonDown);
}
void F_MouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MouseForm(result, argc, args, IO_MouseButtonPressed);
}
void F_MouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MouseForm(result, argc, args, IO_MouseButtonReleased);
}

// Position in room coordinates through the view, while the raw builtins below return the window
// position unconverted.
void F_DeviceMouseX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(View_DeviceRoomX(DeviceArg(argc, args)));
}
void F_DeviceMouseY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(View_DeviceRoomY(DeviceArg(argc, args)));
}
void F_DeviceMouseRawX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(Device_MouseRawX(DeviceArg(argc, args)));
}
void F_DeviceMouseRawY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(Device_MouseRawY(DeviceArg(argc, args)));
}
void F_DeviceMouseXToGui(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ToGui(result, argc, args, true);
}
void F_DeviceMouseYToGui(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ToGui(result, argc, args, false);
}

// Each tilt builtin ignores its arguments and reads one axis of the current Touch_Tilt value.
void F_DeviceGetTiltX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Touch_Tilt().x); }
void F_DeviceGetTiltY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Touch_Tilt().y); }
void F_DeviceGetTiltZ(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Touch_Tilt().z); }

void F_DisplayGetDpiX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetDpiX());
}
void F_DisplayGetDpiY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetDpiY());
}

// Missing width or height is passed as 0. The new size is only stored until the GUI transform is
// ready; after that, the GUI bounds are recomputed on the same call.
void F_DisplaySetGuiSize(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Gui_SetSize(argc >= 1 ? DVGI32(args, 0) : 0, argc >= 2 ? DVGI32(args, 1) : 0);
    if (g_GuiTransformReady) Display_UpdateGUIBounds();
    result.setReal(0.0);
}

void F_DisplaySetGuiMaximise(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A default-constructed GuiSettings supplies the scale and offset for any argument not given.
    // For example, one argument sets the x scale and keeps the default y scale and both default
    // offsets. The result is never written.
    const GuiSettings defaults;
    Gui_SetMaximised(argc >= 1 ? DVGF(args, 0) : defaults.xScale, argc >= 2 ? DVGF(args, 1) : defaults.yScale,
                     argc >= 3 ? DVGF(args, 2) : defaults.xOffset, argc >= 4 ? DVGF(args, 3) : defaults.yOffset);
    if (g_GuiTransformReady) Display_UpdateGUIBounds();
}
// Second spelling. It forwards every argument unchanged.
void F_DisplaySetGuiMaximize(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    F_DisplaySetGuiMaximise(result, self, other, argc, args);
}

void F_DisplayGetGuiWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // A negative stored width means no fixed GUI width, so the current window width is returned
    // instead. A width of 0 is returned as 0.
    const int32_t width = Gui_Settings().width;
    result.setReal(width >= 0 ? width : Platform_WindowWidth());
}
void F_DisplayGetGuiHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    const int32_t height = Gui_Settings().height;
    result.setReal(height >= 0 ? height : Platform_WindowHeight());
}

// Each Drovan_ name is bound to the same handler as the name before it, so the two behave
// identically. The _to_gui, DPI and GUI-size builtins get no second name.
void TouchBuiltins_Register() {
    Function_Register("device_mouse_check_button", F_DeviceMouseCheckButton, 2);
    Function_Register("Drovan_MouseCheckButton", F_DeviceMouseCheckButton, 2);
    Function_Register("device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2);
    Function_Register("Drovan_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2);
    Function_Register("device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2);
    Function_Register("Drovan_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2);
    Function_Register("device_mouse_x", F_DeviceMouseX, 1);
    Function_Register("Drovan_MouseX", F_DeviceMouseX, 1);
    Function_Register("device_mouse_y", F_DeviceMouseY, 1);
    Function_Register("Drovan_MouseY", F_DeviceMouseY, 1);
    Function_Register("device_mouse_raw_x", F_DeviceMouseRawX, 1);
    Function_Register("Drovan_MouseXRaw", F_DeviceMouseRawX, 1);
    Function_Register("device_mouse_raw_y", F_DeviceMouseRawY, 1);
    Function_Register("Drovan_MouseYRaw", F_DeviceMouseRawY, 1);
    Function_Register("device_mouse_x_to_gui", F_DeviceMouseXToGui, 1);
    Function_Register("device_mouse_y_to_gui", F_DeviceMouseYToGui, 1);
    Function_Register("device_get_tilt_x", F_DeviceGetTiltX, 0);
    Function_Register("Drovan_GetTiltX", F_DeviceGetTiltX, 0);
    Function_Register("device_get_tilt_y", F_DeviceGetTiltY, 0);
    Function_Register("Drovan_GetTiltY", F_DeviceGetTiltY, 0);
    Function_Register("device_get_tilt_z", F_DeviceGetTiltZ, 0);
    Function_Register("Drovan_GetTiltZ", F_DeviceGetTiltZ, 0);
    Function_Register("display_get_dpi_x", F_DisplayGetDpiX, 0);
    Function_Register("display_get_dpi_y", F_DisplayGetDpiY, 0);
    Function_Register("display_set_gui_size", F_DisplaySetGuiSize, 2);
    Function_Register("display_set_gui_maximise", F_DisplaySetGuiMaximise, 2);
    Function_Register("display_set_gui_maximize", F_DisplaySetGuiMaximize, 2);
    Function_Register("display_get_gui_width", F_DisplayGetGuiWidth, 0);
    Function_Register("display_get_gui_height", F_DisplayGetGuiHeight, 0);
}
