// The texts that name events in error reports ("Draw Event", "Alarm Event
// for alarm 3", "Keyboard Event for <Enter> Key", ...).
#pragma once

#include <cstdint>

// Written into one process-wide buffer that the next call overwrites.
const char* Event_GetDescription(int32_t eventType, int32_t eventNumber);
// The name of a virtual key code; formatted names share a second buffer.
const char* Event_GetKeyName(int32_t code);
