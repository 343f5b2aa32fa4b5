// The instance built-in variables (x, speed, sprite_index, path_position,
// phy_rotation, layer, ...), registered by Variable_RegisterInstanceBuiltins
// before every global built-in.
#pragma once

#include <cstdint>

// The ds map id of the event data being run (event_data); -1 when none.
extern int32_t g_EventDataMap;

// Adds these built-ins to the built-in variable table.
void Variable_RegisterInstanceBuiltins();
