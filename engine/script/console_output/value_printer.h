// The text form of one value written to a console, as instance dumps and
// variable lists print it.
#pragma once

#include "engine/script/script_value.h"

struct tagIConsole;

// Writes value through console->Output: reals as "%d" when whole, else "%f";
// strings quoted; arrays as "{ { a ,b},   }" with at most 30 rows of 30
// elements each (" ... " marks what is left out); the other kinds by name.
void ScriptValue_DebugPrint(tagIConsole* console, const ScriptValue* value);
