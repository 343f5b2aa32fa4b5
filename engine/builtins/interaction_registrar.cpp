/*
 * Registers the interaction builtins with the script function registry in one long, fixed
 * sequence. It covers splash and media display, message and question dialogs with their styling,
 * input prompts and file pickers, and their asynchronous forms. It then registers high scores,
 * keyboard, mouse, on-screen keyboard, joystick, input clearing and waiting, browser input capture
 * and GPIO. Each Function_Register call pairs a script name with its native function and a number.
 * High scores and gestures are registered through calls into their own modules. The gesture set is
 * added only when the header state's format2 flag is true, so without that flag this function
 * registers no gesture names.
 */
#include "engine/builtins/interaction_registrar.h"

#include "engine/platform/async_dialog.h"
#include "engine/platform/dialog_builtins.h"
#include "engine/builtins/gestures/gesture_builtins.h"
#include "engine/platform/interaction_builtins.h"
#include "engine/platform/io_builtins.h"
#include "engine/builtins/touch_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/services/high_score.h"
#include "engine/services/splash_builtins.h"
#include "engine/script/builtin_registry.h"

void InitInteractionFunctions() {
    // window_get_caption reads the window's own caption, which the header
    // already set, so there is no separate copy to fill here.
    Function_Register("splash_set_caption", F_SplashSetCaption, 1);
    // Each splash_set_ call registers one setting with a single argument, except splash_set_size,
    // which is registered with 2.
    Function_Register("splash_set_fullscreen", F_SplashSetFullscreen, 1);
    Function_Register("splash_set_border", F_SplashSetBorder, 1);
    Function_Register("splash_set_size", F_SplashSetSize, 2);
    Function_Register("splash_set_adapt", F_SplashSetAdapt, 1);
    Function_Register("splash_set_top", F_SplashSetTop, 1);
    Function_Register("splash_set_color", F_SplashSetColor, 1);
    Function_Register("splash_set_main", F_SplashSetMain, 1);
    Function_Register("splash_set_scale", F_SplashSetScale, 1);
    Function_Register("splash_set_cursor", F_SplashSetCursor, 1);
    Function_Register("splash_set_interrupt", F_SplashSetInterrupt, 1);
    Function_Register("splash_set_stop_key", F_SplashSetStopKey, 1);
    Function_Register("splash_set_stop_mouse", F_SplashSetStopMouse, 1);
    Function_Register("splash_show_video", F_SplashShowVideo, 2);
    Function_Register("splash_show_image", F_SplashShowImage, 2);
    Function_Register("splash_show_text", F_SplashShowText, 2);
    Function_Register("show_image", F_ShowImage, 3);
    Function_Register("show_video", F_ShowVideo, 3);
    Function_Register("show_text", F_ShowText, 4);

    // The blocking dialogs come first, then the message_ styling calls, then the get_ prompts and
    // file pickers.
    Function_Register("show_message", F_ShowMessage, 1);
    Function_Register("show_question", F_ShowQuestion, 1);
    Function_Register("show_error", F_ShowError, 2);
    Function_Register("show_info", F_ShowInfo, 0);
    Function_Register("load_info", F_LoadInfo, 1);
    Function_Register("show_message_ext", F_ShowMessageExt, 4);
    Function_Register("message_background", F_MessageBackground, 1);
    Function_Register("message_button", F_MessageButton, 1);
    Function_Register("message_alpha", F_MessageAlpha, 1);
    Function_Register("message_text_font", F_MessageTextFont, 4);
    Function_Register("message_button_font", F_MessageButtonFont, 4);
    Function_Register("message_input_font", F_MessageInputFont, 4);
    Function_Register("message_mouse_color", F_MessageMouseColor, 1);
    Function_Register("message_input_color", F_MessageInputColor, 1);
    Function_Register("message_position", F_MessagePosition, 2);
    Function_Register("message_size", F_MessageSize, 2);
    Function_Register("message_caption", F_MessageCaption, 2);
    Function_Register("show_menu", F_ShowMenu, 2);
    Function_Register("show_menu_pos", F_ShowMenuPos, 4);
    Function_Register("get_integer", F_GetInteger, 2);
    Function_Register("get_string", F_GetString, 2);
    Function_Register("get_color", F_GetColor, 1);
    Function_Register("get_open_filename", F_GetOpenFilename, 2);
    Function_Register("get_save_filename", F_GetSaveFilename, 2);
    Function_Register("get_open_filename_ext", F_GetOpenFilenameExt, 4);
    Function_Register("get_save_filename_ext", F_GetSaveFilenameExt, 4);
    Function_Register("get_directory", F_GetDirectory, 1);
    Function_Register("get_directory_alt", F_GetDirectoryAlt, 2);

    // The asynchronous forms take the same counts as their blocking counterparts listed above,
    // except get_login_async, which has no blocking form here.
    Function_Register("show_message_async", F_ShowMessageAsync, 1);
    Function_Register("show_question_async", F_ShowQuestionAsync, 1);
    Function_Register("get_integer_async", F_GetIntegerAsync, 2);
    Function_Register("get_string_async", F_GetStringAsync, 2);
    Function_Register("get_login_async", F_GetLoginAsync, 2);

    // The high score builtins are registered from their own module at this point in the sequence,
    // between the dialogs and the keyboard builtins.
    HighScore_RegisterBuiltins();

    // Keyboard state and key simulation come first, followed by mouse buttons and the wheel.
    Function_Register("keyboard_get_numlock", F_KeyboardGetNumlock, 0);
    Function_Register("keyboard_set_numlock", F_KeyboardSetNumlock, 1);
    Function_Register("keyboard_key_press", F_KeyboardKeyPress, 1);
    Function_Register("keyboard_key_release", F_KeyboardKeyRelease, 1);
    Function_Register("keyboard_set_map", F_KeyboardSetMap, 2);
    Function_Register("keyboard_get_map", F_KeyboardGetMap, 1);
    Function_Register("keyboard_unset_map", F_KeyboardUnsetMap, 0);
    Function_Register("keyboard_check", F_KeyboardCheck, 1);
    Function_Register("keyboard_check_pressed", F_KeyboardCheckPressed, 1);
    Function_Register("keyboard_check_released", F_KeyboardCheckReleased, 1);
    Function_Register("keyboard_check_direct", F_KeyboardCheckDirect, 1);
    Function_Register("mouse_check_button", F_MouseCheckButton, 1);
    Function_Register("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
    Function_Register("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
    Function_Register("mouse_wheel_up", F_MouseWheelUp, 0);
    Function_Register("mouse_wheel_down", F_MouseWheelDown, 0);
    // keyboard_virtual_show is registered with 4, and the other on-screen keyboard calls with 0.
    Function_Register("keyboard_virtual_show", F_KeyboardVirtualShow, 4);
    Function_Register("keyboard_virtual_hide", F_KeyboardVirtualHide, 0);
    Function_Register("keyboard_virtual_status", F_KeyboardVirtualStatus, 0);
    Function_Register("keyboard_virtual_height", F_KeyboardVirtualHeight, 0);
    // Each joystick call is registered with one argument, except joystick_check_button, which is
    // registered with two.
    Function_Register("joystick_exists", F_JoystickExists, 1);
    Function_Register("joystick_direction", F_JoystickDirection, 1);
    Function_Register("joystick_name", F_JoystickName, 1);
    Function_Register("joystick_axes", F_JoystickAxes, 1);
    Function_Register("joystick_buttons", F_JoystickButtons, 1);
    Function_Register("joystick_has_pov", F_JoystickHasPov, 1);
    Function_Register("joystick_check_button", F_JoystickCheckButton, 2);
    Function_Register("joystick_xpos", F_JoystickXpos, 1);
    Function_Register("joystick_ypos", F_JoystickYpos, 1);
    Function_Register("joystick_zpos", F_JoystickZpos, 1);
    Function_Register("joystick_rpos", F_JoystickRpos, 1);
    Function_Register("joystick_upos", F_JoystickUpos, 1);
    Function_Register("joystick_vpos", F_JoystickVpos, 1);
    Function_Register("joystick_pov", F_JoystickPov, 1);
    // keyboard_clear and mouse_clear are registered with one argument, and the clearing, handling
    // and waiting calls after them with none.
    Function_Register("keyboard_clear", F_KeyboardClear, 1);
    Function_Register("mouse_clear", F_MouseClear, 1);
    Function_Register("io_clear", F_IoClear, 0);
    Function_Register("io_handle", F_IoHandle, 0);
    Function_Register("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0);
    Function_Register("keyboard_wait", F_KeyboardWait, 0);
    Function_Register("mouse_wait", F_MouseWait, 0);
    Function_Register("browser_input_capture", F_BrowserInputCapture, 1);
    // GPIO pin calls; the last entry's script name is registered exactly as written, capitals
    // included.
    Function_Register("gpio_set", F_GpioSet, 2);
    Function_Register("gpio_clear", F_GpioClear, 1);
    Function_Register("gpio_get", F_GpioGet, 1);
    Function_Register("gpio_set_mode", F_GpioSetMode, 2);
    Function_Register("F_GPIO_Set_Function", F_FGPIOSetFunction, 2);

    // This comes last and only when Header_State().format2 is true; with the flag clear, no
    // gesture name is added by this function.
    if (Header_State().format2) Gesture_RegisterBuiltins();
}
