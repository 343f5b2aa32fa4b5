// One fired event: a key of an event timeline, which owns it.
#pragma once

#include <cstdint>

struct EventData;

struct Event {
    EventData* data;
    float time;
    int32_t intValue;
    float floatValue;
    char* stringValue;  // owned copy or none
    float volume;
    float balance;
};

// Stores the data and the time only.
Event* Event_Create(float time, EventData* data);
// Frees the string value and the record.
void Event_Dispose(Event* self);
