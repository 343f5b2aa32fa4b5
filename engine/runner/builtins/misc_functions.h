// The miscellaneous builtin registrar and the alarm, game-speed and
// extension-option builtins it owns.
#pragma once

class CInstance;
struct ScriptValue;

// Registers the event, external-call, desktop, debug, GIF, alarm, variable,
// clipboard, date and game-speed builtins in their fixed order. The external
// calls are left out when the runner was started for the store client, the
// GIF builtins unless the game file is of the second format.
void InitMiscFunctions();

void F_AlarmSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_AlarmGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GameSetSpeed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GameGetSpeed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ExtensionGetString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
