// The dialog builtins of the script library: message, question, string and
// number input, show_error, and the message, menu and file-dialog builtins
// that do nothing on this platform; then the asynchronous dialog builtins.
#pragma once

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

// Registers them in their fixed order (the interaction registrar calls it).
void Dialog_RegisterBuiltins();

// The text form of any value with "#" turned into a line break: a new
// memory-manager block the caller frees (null reads as "").
char* Dialog_ValueText(const ScriptValue* value);
