// The instance built-in variables (x, speed, sprite_index, path_position,
// phy_rotation, layer, ...), registered by Variable_RegisterInstanceBuiltins
// before every global built-in.
#pragma once

#include <cstdint>

// Adds these built-ins to the built-in variable table.
void Variable_RegisterInstanceBuiltins();
// Where delta_time reads the step's length in microseconds (the runner binds
// its game step's at start-up); null: 0.
void BuiltinVariables_BindStepDelta(const int64_t* delta);
// The bound step length (0 while none is bound).
int64_t BuiltinVariables_StepDelta();
