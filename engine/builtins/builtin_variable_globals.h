// The global built-in variables (argument0, room, score, view_xview,
// mouse_x, current_time, ...), registered by Variable_RegisterGlobalBuiltins
// after the instance built-ins, and the directory
// values some of them give.
#pragma once

#include "engine/script/script_value.h"

#include <cstdint>

// The working directory (working_directory) is set once when the game is
// loaded: when none is set yet it becomes "assets/".
void WorkingDirectory_Init();
// A string of the text when it ends with '\' or '/', else of the text with
// '/' appended (an empty or missing text gives "/").
void ScriptValue_SetDirectory(ScriptValue* value, const char* text);

// Adds these built-ins to the built-in variable table.
void Variable_RegisterGlobalBuiltins();
// Tests: the instances walked so far to index the active list by position
// for instance_id[i] (the index is made again only after the list changed).
uint64_t Variable_InstanceIdIndexWalked();
// Where fps reads the frames counted in the last whole second (the runner
// binds its main loop's when it builds the table); null: 0. fps_real reads
// the step length delta_time reads.
void BuiltinVariables_BindFrameRate(const int64_t* measuredFps);

struct ActionRunnerHooks;
// Fills the hooks' run-state entries (score, lives, health, the caption
// settings, the cursor sprite) with these built-ins' own accessors.
void Variable_FillActionRunState(ActionRunnerHooks* hooks);
