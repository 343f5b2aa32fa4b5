// A named event of the skeleton data with its default values.
#pragma once

#include <cstdint>

struct EventData {
    char* name;  // owned copy
    int32_t intValue;
    float floatValue;
    char* stringValue;  // owned copy or none
    char* audioPath;    // owned copy or none
    float volume;
    float balance;
};

EventData* EventData_Create(const char* name);
// Frees the audio path, the string value, the name and the record.
void EventData_Dispose(EventData* self);
