#include "engine/runner/builtin_variable_table.h"

#include "engine/runner/builtin_variable_globals.h"
#include "engine/builtins/builtin_variable_instance.h"
#include "engine/runner/os_builtins.h"
#include "engine/script/builtin_variables.h"

void BuiltinVariables_RegisterAll() {
    Variable_RegisterInstanceBuiltins();
    Variable_BeginGlobalBuiltins();
    Variable_RegisterGlobalBuiltins();
    InitOsVariables();
}
