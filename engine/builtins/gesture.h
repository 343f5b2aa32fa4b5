// Gesture recognition: once per step the touch trackers are turned into tap,
// double tap, drag, flick, pinch and rotate gestures, whose events (type 13)
// go to the instances under the gesture (local numbers 0-12) and to every
// instance handling the global numbers (64-76), with event_data naming a ds
// map that describes the gesture.
#pragma once

#include <cstdint>

constexpr int32_t EV_GESTURE = 13;
enum GestureEventKind : int32_t {
    ev_gesture_tap = 0,
    ev_gesture_double_tap = 1,
    ev_gesture_drag_start = 2,
    ev_gesture_dragging = 3,
    ev_gesture_drag_end = 4,
    ev_gesture_flick = 5,
    ev_gesture_pinch_start = 6,
    ev_gesture_pinch_in = 7,
    ev_gesture_pinch_out = 8,
    ev_gesture_pinch_end = 9,
    ev_gesture_rotate_start = 10,
    ev_gesture_rotating = 11,
    ev_gesture_rotate_end = 12,
};
constexpr int32_t GESTURE_GLOBAL_OFFSET = 64;

enum GestureKind : int32_t {
    GESTURE_UNKNOWN = 0,
    GESTURE_TAP = 1,
    GESTURE_DOUBLE_TAP = 2,
    GESTURE_DRAG = 3,
    GESTURE_PINCH = 4,
    GESTURE_ROTATE = 5,
};

struct GestureSettings {
    int64_t dragTime = 160000;       // microseconds
    float dragDistance = 0.1f;       // inches
    float flickSpeed = 2.0f;         // inches per second
    int64_t doubleTapTime = 100000;  // microseconds
    float doubleTapDistance = 0.1f;  // inches
    float pinchDistance = 0.1f;      // inches
    float pinchAngleTowards = 45.0f; // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;
    int64_t rotateTime = 160000;     // microseconds
    float rotateAngle = 5.0f;        // degrees
    bool tapCountMode = true;
};
GestureSettings Gesture_Settings();
void Gesture_SetSettings(const GestureSettings& settings);
void Gesture_ResetSettings();

// Kind 0-12 to its local number (global false) or global number; -1 otherwise.
int32_t Gesture_EventNumber(int32_t kind, bool global);

class CGesture {
public:
    CGesture(int32_t kind, int64_t now);
    virtual ~CGesture();
    CGesture(const CGesture&) = delete;
    CGesture& operator=(const CGesture&) = delete;

    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    int32_t* instances = nullptr;  // instance ids under the gesture
    int32_t instanceCount = 0;
    int32_t state = 0;             // 0 new, 1 and 2 running, -1 finished
    int64_t startTime;
    int64_t lastUpdateTime;
    CGesture* prev = nullptr;
    CGesture* next = nullptr;
};

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int64_t now, int32_t device) : CGesture(kind, now), device(device) {}
    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }
    virtual void UpdatePosition(int64_t now);
    virtual int32_t MakeEventMap(int32_t x, int32_t y, int32_t refX, int32_t refY);

    bool Held() const;
    // The frame movement measured in inches.
    float FrameMovement() const;

    int32_t device;
    int32_t view = -1;
    int32_t curX = 0, curY = 0;
    int32_t prevX = 0, prevY = 0;
    int32_t startX = 0, startY = 0;
    int32_t dx = 0, dy = 0;
    int32_t tapCount = 0;
};

class CGestureUnknown : public CSingleFingerGesture {
public:
    CGestureUnknown(int64_t now, int32_t device) : CSingleFingerGesture(GESTURE_UNKNOWN, now, device) {}
    void Update(int64_t now) override;
};

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int64_t now, int32_t device, int32_t kind = GESTURE_TAP) : CSingleFingerGesture(kind, now, device) {}
    void Update(int64_t now) override;
};

class CGestureDoubleTap : public CGestureTap {
public:
    CGestureDoubleTap(int64_t now, int32_t device) : CGestureTap(now, device, GESTURE_DOUBLE_TAP) {}
    void Update(int64_t now) override;
};

class CGestureDrag : public CSingleFingerGesture {
public:
    CGestureDrag(int64_t now, int32_t device) : CSingleFingerGesture(GESTURE_DRAG, now, device) {}
    void Update(int64_t now) override;
};

class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t kind, int64_t now, int32_t touch1, int32_t touch2)
        : CGesture(kind, now), touchId1(touch1), touchId2(touch2) {}
    bool UsesDevice(int32_t device) const override;
    bool UsesTouch(int32_t touchId) const override { return touchId == touchId1 || touchId == touchId2; }
    int32_t TouchCount() const override { return 2; }

    int32_t touchId1, touchId2;
    float centreX = 0.0f, centreY = 0.0f;
    int32_t view = -1;
};

class CGesturePinch : public CTwoFingerGesture {
public:
    CGesturePinch(int64_t now, int32_t touch1, int32_t touch2) : CTwoFingerGesture(GESTURE_PINCH, now, touch1, touch2) {}
    void Update(int64_t now) override;
    float startDistance = 0.0f;
    float previousDistance = 0.0f;
};

class CGestureRotate : public CTwoFingerGesture {
public:
    CGestureRotate(int64_t now, int32_t touch1, int32_t touch2)
        : CTwoFingerGesture(GESTURE_ROTATE, now, touch1, touch2) {}
    void Update(int64_t now) override;
    float startAngle = 0.0f;
    float previousAngle = 0.0f;
    float totalAngle = 0.0f;
};

// One queued event. The instance list is a copy of the gesture's list as it
// stood when the event was queued, so the event never reads a list that its
// gesture has since freed or regrown.
struct GestureEvent {
    int32_t kind;
    int32_t map;  // ds map id, -1 none
    int32_t* instances;
    int32_t instanceCount;
    GestureEvent* prev;
    GestureEvent* next;
};

struct GestureList {
    CGesture* head;
    CGesture* tail;
    int32_t count;
};
struct GestureEventQueue {
    GestureEvent* head;
    GestureEvent* tail;
    int32_t count;
};
// The live gestures and the queued events, oldest first.
const GestureList& Gesture_List();
const GestureEventQueue& Gesture_EventQueue();

// The per-step entry (mouse sweep); nothing while the game-clock flag is clear.
void Gesture_Process();
// The step's work at a given time (Gesture_Process passes Timing_Time).
void Gesture_ProcessAt(int64_t now);
// Every gesture and queued event (with its map) deleted; the trackers stay.
void Gesture_Clear();
// Shut-down: Gesture_Clear.
void Gesture_Finalise();
void Gesture_HitTest(int32_t number, int32_t** list, int32_t* count, bool append, int32_t windowX, int32_t windowY);
void Gesture_DispatchEvents();
// Destroys the event's map (under DsMutex) and clears its slot.
void GestureEvent_Free(GestureEvent* event);
// Appends a gesture to the list (the list owns it).
void Gesture_Append(CGesture* gesture);
// Queues an event of the kind with the map and the gesture's instance list.
void Gesture_QueueEvent(CGesture* gesture, int32_t kind, int32_t map);
// A pixel vector's length in inches.
float Gesture_MeasureInches(float dx, float dy);
