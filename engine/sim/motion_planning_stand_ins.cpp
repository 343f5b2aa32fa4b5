/*
 * Registers the mp_* builtin names, each with its argument count, and binds every one of them to
 * F_NotBuiltYet. That function sets the result to undefined and then raises a runtime error naming
 * the builtin that was called. STAND_IN expands to nothing, so it only marks the registration
 * function.
 */
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/simulation.h"

#define STAND_IN

namespace {

// The names keep their places in the registry; calling one before motion
// planning exists is a runtime error rather than a silent no-op.
void F_NotBuiltYet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The result is set before the error is raised, so it holds undefined if Error_Runtime
    // returns.
    result.setUndefined();
    // g_CurrentBuiltinName may be null; the message then uses the word builtin instead.
    Error_Runtime("%s is not available in this build", g_CurrentBuiltinName ? g_CurrentBuiltinName : "builtin");
}

}  // namespace

STAND_IN void MotionPlanning_RegisterBuiltins() {
    // Twenty-one names; the count paired with each is what Function_Register records for that
    // name.
    static const struct {
        const char* name;
        int32_t args;
    } kNames[] = {{"mp_linear_step", 4},          {"mp_linear_path", 5},        {"mp_linear_step_object", 4},
                  {"mp_linear_path_object", 5},   {"mp_potential_settings", 4}, {"mp_potential_step", 4},
                  {"mp_potential_path", 6},       {"mp_potential_step_object", 4}, {"mp_potential_path_object", 6},
                  {"mp_grid_create", 6},          {"mp_grid_destroy", 1},       {"mp_grid_clear_all", 1},
                  {"mp_grid_clear_cell", 3},      {"mp_grid_clear_rectangle", 5}, {"mp_grid_add_cell", 3},
                  {"mp_grid_get_cell", 3},        {"mp_grid_add_rectangle", 5}, {"mp_grid_add_instances", 3},
                  {"mp_grid_path", 7},            {"mp_grid_draw", 1},          {"mp_grid_to_ds_grid", 1}};
    // Every name gets the same handler, so all of them fail in the same way whatever arguments
    // they are given.
    for (const auto& n : kNames) Function_Register(n.name, F_NotBuiltYet, n.args);
}
