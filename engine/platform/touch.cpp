/*
 * Tracks each held input device (numbered 0-9) as a heap TouchTracker in a doubly linked list
 * owned by this file. Each tracker has a 64-slot ring of timestamped samples. Positions are turned
 * into inches by the display density, and each sample carries a velocity taken from the sample
 * before it. TouchTracker_UpdateAll runs once per step: it samples held trackers, marks those
 * whose button went up as released, deletes them on the following call, then starts a tracker for
 * each held device that has none. The file also keeps the GUI size settings and tilt readings that
 * callers receive by value.
 */
#include "engine/platform/touch.h"

#include <cstdlib>

#include "engine/platform/io_input.h"
#include "engine/platform/window.h"

namespace {

// Trackers are created only by TouchTracker_UpdateAll and freed by it or by TouchTracker_Clear;
// count always moves with Append and Unlink.
TouchTrackerList g_TouchTrackers = {nullptr, nullptr, 0};
GuiSettings g_Gui;
TouchTilt g_Tilt;

// Ids are handed out in creation order, starting at 0, and are never reused.
int32_t g_TouchIdCounter = 0;
// Ensures the exit handler is registered once, when the first tracker is created.
bool g_ExitHandlerRegistered = false;

void DeleteAllAtExit() { TouchTracker_Clear(); }

// When head >= tail the valid slots are tail..head-1. When head has wrapped below tail they are
// tail..63 plus 0..head-1; for example, head 3 and tail 10 make slots 10-63 and 0-2 valid.
bool SlotValid(const TouchTracker* t, int32_t slot) {
    if (t->head == t->tail) return false;
    if (t->head >= t->tail) return slot >= t->tail && slot < t->head;
    return slot < t->head || slot >= t->tail;
}

// t must be in the list; a null prev or next means t was the head or tail.
void Unlink(TouchTracker* t) {
    if (t->prev) t->prev->next = t->next; else g_TouchTrackers.head = t->next;
    if (t->next) t->next->prev = t->prev; else g_TouchTrackers.tail = t->prev;
    --g_TouchTrackers.count;
}

void Append(TouchTracker* t) {
    t->prev = g_TouchTrackers.tail;
    t->next = nullptr;
    if (g_TouchTrackers.tail) g_TouchTrackers.tail->next = t; else g_TouchTrackers.head = t;
    g_TouchTrackers.tail = t;
    ++g_TouchTrackers.count;
}

}  // namespace

// Devices 0-9 live in the step copy of the input state; device 10 is never
// written on this platform.
int32_t Device_MouseRawX(int32_t device) { return IO_DeviceX(device); }
int32_t Device_MouseRawY(int32_t device) { return IO_DeviceY(device); }

// 96 until the window layer has measured the screen, and also when the
// screen reports no physical size (a density of 0 would turn every position
// into an infinite number of inches).
float Platform_GetDpiX() {
    const float dpi = Window_DisplayDpiX();
    return Window_DisplayMeasured() && dpi > 0.0f ? dpi : 96.0f;
}
float Platform_GetDpiY() {
    const float dpi = Window_DisplayDpiY();
    return Window_DisplayMeasured() && dpi > 0.0f ? dpi : 96.0f;
}

// Times are in microseconds, as the division by 1,000,000 below gives seconds for inches per
// second. Example: the previous x is 1.0 in at 1,000,000 and the new x is 1.5 in at 1,100,000, so
// dt is 0.1 s and vx is 5 in/s.
void TouchTracker_AddSample(TouchTracker* t, int64_t time, int32_t rawX, int32_t rawY) {
    const int32_t slot = t->head;
    TouchSample& s = t->ring[slot];
    s.time = time;
    s.rawX = rawX;
    s.rawY = rawY;
    s.x = static_cast<float>(rawX) / Platform_GetDpiX();
    s.y = static_cast<float>(rawY) / Platform_GetDpiY();
    t->head = (t->head + 1) % TOUCH_RING_SIZE;
    // When the write lands on the tail, the oldest sample is dropped by moving tail one past head,
    // so the ring holds at most 63 samples.
    if (t->head == t->tail) t->tail = (t->head + 1) % TOUCH_RING_SIZE;
    const int32_t prevSlot = (slot + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE;
    // The first sample of a tracker, or one with the same timestamp as the previous one, keeps
    // velocity 0.
    s.vx = s.vy = 0.0f;
    if (SlotValid(t, prevSlot)) {
        const TouchSample& p = t->ring[prevSlot];
        const float dt = static_cast<float>(time - p.time) / 1000000.0f;
        if (dt != 0.0f) {
            s.vx = (s.x - p.x) / dt;
            s.vy = (s.y - p.y) / dt;
        }
    }
}

int32_t TouchTracker_SampleCount(const TouchTracker* t) {
    return (t->head - t->tail + TOUCH_RING_SIZE) % TOUCH_RING_SIZE;
}

const TouchSample* TouchTracker_Newest(const TouchTracker* t) {
    if (t->head == t->tail) return nullptr;
    return &t->ring[(t->head + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE];
}

void TouchTracker_UpdateAll(int64_t now) {
    for (TouchTracker* t = g_TouchTrackers.head; t != nullptr;) {
        TouchTracker* next = t->next;
        // A tracker marked released on the previous call is deleted now. It therefore stays in the
        // list for one step with released and releaseTime set, where other code can read it.
        if (t->released) {
            Unlink(t);
            delete t;
        } else if (IO_MouseButtonDown(1, t->device)) {
            TouchTracker_AddSample(t, now, Device_MouseRawX(t->device), Device_MouseRawY(t->device));
        } else {
            // The button went up: the tracker is kept for this step and gets its release time.
            t->released = true;
            t->releaseTime = now;
        }
        t = next;
    }
    // Second pass: one tracker per held device. A device that already has a tracker, released or
    // not, gets no new one this step.
    for (int32_t device = 0; device < TOUCH_TRACKED_DEVICES; ++device) {
        if (!IO_MouseButtonDown(1, device)) continue;
        bool known = false;
        for (TouchTracker* t = g_TouchTrackers.head; t != nullptr; t = t->next) {
            if (t->device == device) { known = true; break; }
        }
        if (known) continue;
        TouchTracker* t = new TouchTracker{};
        t->touchId = g_TouchIdCounter++;
        t->device = device;
        // The -1 placeholders are overwritten below by the first real sample; releaseTime stays -1
        // while the device is held.
        t->first.time = -1;
        t->first.rawX = t->first.rawY = -1;
        t->first.x = t->first.y = -1.0f;
        t->releaseTime = -1;
        TouchTracker_AddSample(t, now, Device_MouseRawX(device), Device_MouseRawY(device));
        // Never null here, because the sample was just written to an empty ring.
        t->first = *TouchTracker_Newest(t);
        if (!g_ExitHandlerRegistered) {
            g_ExitHandlerRegistered = true;
            std::atexit(DeleteAllAtExit);
        }
        Append(t);
    }
}

TouchTracker* TouchTracker_FindById(int32_t touchId) {
    for (TouchTracker* t = g_TouchTrackers.head; t != nullptr; t = t->next)
        if (t->touchId == touchId) return t;
    return nullptr;
}

TouchTracker* TouchTracker_FindByDevice(int32_t device, int32_t touchId) {
    for (TouchTracker* t = g_TouchTrackers.head; t != nullptr; t = t->next) {
        if (t->released || t->device != device) continue;
        if (touchId == -1 || t->touchId == touchId) return t;
    }
    return nullptr;
}

// Frees every tracker without unlinking them one by one, then resets head, tail and count
// together.
void TouchTracker_Clear() {
    for (TouchTracker* t = g_TouchTrackers.head; t != nullptr;) {
        TouchTracker* next = t->next;
        delete t;
        t = next;
    }
    g_TouchTrackers = {nullptr, nullptr, 0};
}

void Touch_ResetGuiSettings() { g_Gui = GuiSettings{}; }

GuiSettings Gui_Settings() { return g_Gui; }

void Gui_SetSize(int32_t width, int32_t height) {
    // Starting from the defaults undoes an earlier Gui_SetMaximised: maximise becomes false, the
    // scales 1 and the offsets GUI_OFFSET_UNSET.
    g_Gui = GuiSettings{};
    g_Gui.width = width;
    g_Gui.height = height;
}

void Gui_SetMaximised(float xScale, float yScale, float xOffset, float yOffset) {
    // Likewise, width and height go back to -1.
    g_Gui = GuiSettings{};
    g_Gui.maximise = true;
    g_Gui.xScale = xScale;
    g_Gui.yScale = yScale;
    g_Gui.xOffset = xOffset;
    g_Gui.yOffset = yOffset;
}

// g_Tilt is file-local and nothing here writes it, so this returns zeros.
TouchTilt Touch_Tilt() { return g_Tilt; }

TouchTracker* TouchTracker_First() { return g_TouchTrackers.head; }
TouchTracker* TouchTracker_Last() { return g_TouchTrackers.tail; }
int32_t TouchTracker_Count() { return g_TouchTrackers.count; }
