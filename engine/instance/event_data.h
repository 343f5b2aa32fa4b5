// The event data of the event being run: the ds map that describes it
// (event_data), set by the gesture events and a skeleton's animation events.
#pragma once

#include <cstdint>

// The ds map id of the event data being run (event_data); -1 when none.
int32_t Event_DataMap();
void Event_SetDataMap(int32_t map);
