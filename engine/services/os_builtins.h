// OS, device and browser query builtins, the pause event, and the OS
// constants and variables. The builtins that read the runner's start-up (the
// orientation lock, the hand-over to another game) are the runner's
// (engine/runner/launch_builtins.h), registered after these.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"
// The pause state os_is_paused reports (the platform-service tick turns a
// request into the one-step pause).
#include "engine/services/platform_services.h"

// Adds the OS, device, browser and related constants after the built-in
// ones; format2 is the header's second-format flag (major version above 1).
void InitOsConstants(bool format2);
// Registers the six read-only OS variables (variable registrar).
void InitOsVariables();
// Registers the OS, device and browser builtins (each Drovan_ name too), up
// to os_powersave_enable; the runner's InitOsFunctions registers them first.
void InitOsQueryFunctions();

void F_GetTimer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrovanGetPlatform(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrovanGetDevice(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrovanGetCPUDetails(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsGetConfig(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsGetInfo(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsGetLanguage(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsGetRegion(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsRequestPermission(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsCheckPermission(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsIsPaused(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_WindowHasFocus(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CodeIsCompiled(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsIsNetworkConnected(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_OsPowersaveEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
