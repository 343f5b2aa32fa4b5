// The record of the event whose code is running. The event dispatcher stores
// type, number and object before running an event's code and restores them
// afterwards; the error reporter and the event built-in variables read it.
#pragma once

#include <cstdint>

// Event type while a timeline moment runs or is prepared.
constexpr int32_t kEventTypeTimeline = 100000;
// Event type while room creation code runs.
constexpr int32_t kEventTypeRoomCreation = -2;

struct CurrentEventRecord {
    int32_t eventType;
    int32_t eventNumber;   // the moment's step time for timelines
    int32_t objectIndex;   // the timeline index for timelines, -1 for room creation code
    int32_t actionNumber;  // stays 0
    uint8_t relative;      // relative flag of the running action
};

extern CurrentEventRecord CurrentEvent;
