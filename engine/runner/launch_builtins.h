// The OS builtins that read the runner's start-up: the orientation lock
// (back to the orientations of "options.ini") and the hand-over of the
// process to another game.
#pragma once

#include "engine/script/builtin_registry.h"

// Registers the OS, device and browser builtins of engine/services
// (InitOsQueryFunctions), then os_lock_orientation, dvg_player_run,
// dvg_player_restarted and dvg_player_launch_args.
void InitOsFunctions();

void F_OsLockOrientation(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DvgPlayerRun(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DvgPlayerRestarted(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DvgPlayerLaunchArgs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
