/*
 * Builtins for alarms, game speed and reading one extension option, together with the registrar
 * that adds them alongside the event, external-call, desktop, debug, GIF, variable, clipboard and
 * date builtins. Each F_ function takes the builtin signature and reads its arguments through the
 * DVG getters. Game speed is kept in the game clock as a frame rate; a type of 1 means
 * microseconds per frame and is converted on the way in and out.
 */
#include "engine/runner/builtins/misc_functions.h"

#include "engine/builtins/date_builtins.h"
#include "engine/builtins/variable_builtins.h"
#include "engine/builtins/window_builtins.h"
#include "engine/data/ini_file.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/gif_builtins.h"
#include "engine/instance/event_builtins.h"
#include "engine/instance/instance.h"
#include "engine/net/debug_output.h"
#include "engine/runner/command_line.h"
#include "engine/runner/builtins/debug_output_builtins.h"
#include "engine/runner/options.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/services/external_call.h"

void F_AlarmSet(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Without an instance the call does nothing; the alarm index and the value both go through as
    // whole numbers.
    if (self == nullptr) return;
    self->SetAlarm(DVGI32(args, 0), DVGI32(args, 1));
}

void F_AlarmGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Without an instance the result is -1.
    result.setReal(self != nullptr ? self->GetAlarm(DVGI32(args, 0)) : -1.0);
}

void F_GameSetSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const double value = DVGR(args, 0);
    const int32_t type = DVGI32(args, 1);
    // A negative speed is refused with an error and leaves the clock unchanged.
    if (value < 0.0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    // Zero sets a rate of 0 for either type. Type 1 is microseconds per frame, so 16666.67 gives
    // 60 frames a second; type 0 is frames a second, and any other type changes nothing.
    if (value == 0.0) {
        GameClock_SetFrameRate(0.0);
    } else if (type == 1) {
        GameClock_SetFrameRate(1000000.0 / value);
    } else if (type == 0) {
        GameClock_SetFrameRate(value);
    }
}

void F_GameGetSpeed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const double speed = GameClock_Get().m_FixedFrameRate;
    // The negated test also catches NaN, so a clock with no positive fixed rate reports 0.
    if (!(speed > 0.0)) {
        result.setReal(0.0);
        return;
    }
    // Type 0 returns frames a second; any other type returns microseconds per frame, so 60 gives
    // 16666.67.
    result.setReal(DVGI32(args, 0) == 0 ? speed : 1000000.0 / speed);
}

void F_ExtensionGetString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result is set to the empty string first, so every error path returns "".
    ScriptValue_Free(&result);
    ScriptValue_MakeString(&result, "");
    if (argc != 2) {
        Error_Show("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = DVGS(args, 0);
    const char* option = DVGS(args, 1);
    IniFile* options = Options_GetFile();
    // The extension name must be a section of the options file.
    if (options == nullptr || extension == nullptr || options->FindSection(extension) == nullptr) {
        Error_Show("extension_get_string() - Extension not found, extension name not listed with options", false);
        return;
    }
    const char* text = options->ReadString(extension, option ? option : "", "<none>");
    // An option read as null or empty counts as not found, and the result stays the empty string.
    if (text == nullptr || text[0] == '\0') {
        Error_Show("extension_get_string() - Option name not found, option name not listed with options", false);
        return;
    }
    ScriptValue_Free(&result);
    ScriptValue_MakeString(&result, text);
}

void InitMiscFunctions() {
    Function_Register("event_inherited", F_EventInherited, 0);
    Function_Register("event_perform", F_EventPerform, 2);
    Function_Register("event_user", F_EventUser, 1);
    Function_Register("event_perform_object", F_EventPerformObject, 3);
    // The external-call builtins are skipped when g_StartupOptions.steam is set.
    if (!g_StartupOptions.steam) External_RegisterBuiltins();
    DesktopBuiltins_RegisterWindow();
    DebugOutput_RegisterBuiltins();
    Debug_RegisterCallstackBuiltin();
    DesktopBuiltins_RegisterProgram();
    // The GIF builtins are registered only for a file of the second format.
    if (Header_State().format2) Gif_RegisterBuiltins();
    Function_Register("alarm_set", F_AlarmSet, 2);
    Function_Register("alarm_get", F_AlarmGet, 1);
    VariableBuiltins_RegisterInMiscOrder();
    DesktopBuiltins_RegisterClipboard();
    Date_RegisterBuiltins();
    Function_Register("game_set_speed", F_GameSetSpeed, 2);
    Function_Register("game_get_speed", F_GameGetSpeed, 2);
    Function_Register("extension_get_string", F_ExtensionGetString, 2);
}
