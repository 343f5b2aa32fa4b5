// The event data of the event being run: the ds map that describes it
// (event_data), set by the gesture events and a skeleton's animation events.
#pragma once

#include <cstdint>

// The ds map id of the event data being run (event_data); -1 when none.
extern int32_t g_EventDataMap;
