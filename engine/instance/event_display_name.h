// The display text of an event for error reports ("Draw Event", "Alarm Event
// for alarm 3", ...).
#pragma once

#include <cstdint>

// Written into one process-wide buffer that the next call overwrites.
const char* Event_DisplayName(int32_t eventType, int32_t eventNumber);
