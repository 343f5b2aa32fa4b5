// Numbered input devices (0 the mouse, 1-9 touch contacts): their raw window
// positions, the display density, the GUI-size settings, and a tracker with
// a position history for every held device.
#pragma once

#include <cstdint>

constexpr int TOUCH_DEVICE_SLOTS = 11;  // raw positions kept for devices 0-10
constexpr int TOUCH_TRACKED_DEVICES = 10;
constexpr int TOUCH_RING_SIZE = 64;
constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct TouchSample {
    int64_t time;
    int32_t rawX, rawY;
    float x, y;    // inches
    float vx, vy;  // inches per second
};

struct TouchTracker {
    int32_t device;
    int32_t touchId;
    TouchSample first;
    TouchSample ring[TOUCH_RING_SIZE];
    int32_t head;  // next slot to write
    int32_t tail;  // oldest valid slot; empty when head == tail
    bool released;
    int64_t releaseTime;
    TouchTracker* prev;
    TouchTracker* next;
};

struct TouchTrackerList {
    TouchTracker* head;
    TouchTracker* tail;
    int32_t count;
};
// The trackers, oldest first (null when none); the list is the touch code's.
TouchTracker* TouchTracker_First();
TouchTracker* TouchTracker_Last();
int32_t TouchTracker_Count();

// Raw positions of devices 0-10 (only 0 is written on this platform).
int32_t Device_MouseRawX(int32_t device);
int32_t Device_MouseRawY(int32_t device);
float Platform_GetDpiX();
float Platform_GetDpiY();

// GUI settings shared with the GUI transform.
struct GuiSettings {
    int32_t width = -1, height = -1;  // -1 follows the window
    bool maximise = false;
    float xOffset = GUI_OFFSET_UNSET, yOffset = GUI_OFFSET_UNSET;
    float xScale = 1.0f, yScale = 1.0f;
};
GuiSettings Gui_Settings();
// A fixed GUI size; the maximised framing goes back to its defaults.
void Gui_SetSize(int32_t width, int32_t height);
// The GUI follows the window, scaled and offset (GUI_OFFSET_UNSET: centred).
void Gui_SetMaximised(float xScale, float yScale, float xOffset, float yOffset);

// The tilt readings (nothing on this platform writes them).
struct TouchTilt {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
TouchTilt Touch_Tilt();

void TouchTracker_AddSample(TouchTracker* tracker, int64_t time, int32_t rawX, int32_t rawY);
// Samples in the ring (0-63).
int32_t TouchTracker_SampleCount(const TouchTracker* tracker);
// The newest sample, or null when the ring is empty.
const TouchSample* TouchTracker_Newest(const TouchTracker* tracker);
// Once per step: sample held devices, retire released trackers, start new ones.
void TouchTracker_UpdateAll(int64_t now);
TouchTracker* TouchTracker_FindById(int32_t touchId);
// First tracker not released with that device (and touch id unless -1).
TouchTracker* TouchTracker_FindByDevice(int32_t device, int32_t touchId);
// Deletes every tracker (the id counter keeps counting).
void TouchTracker_Clear();
// GUI settings back to their defaults.
void Touch_ResetGuiSettings();
