// A named list of timelines with a duration, owned by the skeleton data.
#pragma once

#include <cstdint>

struct Timeline;

struct Animation {
    char* name;      // owned copy
    float duration;  // seconds
    int32_t timelinesCount;
    Timeline** timelines;  // owned array of owned timelines
};

// Disposes every timeline, then frees the array, the name and the record.
void Animation_Dispose(Animation* self);
