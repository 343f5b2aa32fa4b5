// Push-notification builtins and the Windows 8 / UWP builtins: they exist so
// that games written for other targets run, and report that the function is
// not supported here.
#pragma once

#include "engine/script/builtin_registry.h"

// Registers the push-notification builtins.
void InitPushFunctions();
// Registers the Windows 8 and UWP builtins.
void InitWin8Functions();
// Handles queued push events (asynchronous sweep); there are none here.
void Push_ProcessEvents();

void F_PushLocalNotification(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PushGetFirstLocalNotification(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PushGetNextLocalNotification(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PushCancelLocalNotification(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PushGetApplicationBadgeNumber(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PushSetApplicationBadgeNumber(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Every win8_ builtin: logs "Windows8 functionality not supported", result 0.
void F_Win8NotSupported(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Every uwp_ builtin: logs "Windows UWP functionality not supported", result 0.
void F_UwpNotSupported(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
