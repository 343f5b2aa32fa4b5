#include "engine/runner/builtin_variable_table.h"

#include "engine/builtins/builtin_variable_globals.h"
#include "engine/builtins/builtin_variable_instance.h"
#include "engine/runner/main_loop.h"
#include "engine/script/builtin_variables.h"
#include "engine/services/os_builtins.h"

void BuiltinVariables_RegisterAll() {
    // fps reads the main loop's count of the frames in the last second.
    BuiltinVariables_BindFrameRate(&g_FrameTiming.measuredFps);
    Variable_RegisterInstanceBuiltins();
    Variable_BeginGlobalBuiltins();
    Variable_RegisterGlobalBuiltins();
    InitOsVariables();
}
