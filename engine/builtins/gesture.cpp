/*
 * Recognises touch gestures once per step and turns them into queued events, each carrying a ds
 * map and the ids of the instances found under the gesture. Gesture_ProcessAt frees the previous
 * step's events, updates the touch trackers, and runs Update on every live gesture in list order.
 * It then dispatches the queue, removes finished gestures, starts an unknown gesture for each held
 * device that no gesture uses, and looks for new pinches and rotations among pairs of unreleased
 * trackers. A single-finger gesture changes kind by appending a successor to the tail of the list
 * and setting its own state to -1; because the update loop walks to the tail, the successor is
 * updated in the same pass. The settings, the gesture list, the event queue and the id counter are
 * file-level state shared by every function here.
 */
#include "engine/builtins/gesture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/instance/event_data.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"
#include "engine/room/view.h"
#include "engine/foundation/game_header.h"


namespace {

// Read through Gesture_Settings and replaced whole by Gesture_SetSettings or
// Gesture_ResetSettings.
GestureSettings g_GestureSettings;
// Doubly linked, oldest first; the list owns every gesture in it and RemoveGesture deletes them.
GestureList g_Gestures = {nullptr, nullptr, 0};
// Events queued during one step; they and their maps live until FreeQueuedEvents at the start of
// the next Gesture_ProcessAt or Gesture_Clear.
GestureEventQueue g_GestureEvents = {nullptr, nullptr, 0};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.01745329238f;

// Source of CGesture::id; Gesture_Clear does not reset it, so ids keep rising across clears.
int32_t s_GestureIdCounter = 0;

// Its destructor runs at static destruction, so gestures and event maps still alive at exit are
// deleted.
struct ExitCleanup {
    ~ExitCleanup() { Gesture_Clear(); }
} s_ExitCleanup;

// A device counts as held while its mouse button 1 is down.
bool DeviceHeld(int32_t device) { return IO_MouseButtonDown(1, device); }

// View -1 converts through View_WindowToRoom, any other value through that viewport; both calls
// take the window point truncated to integers.
void RoomPoint(int32_t view, float x, float y, float* rx, float* ry) {
    if (view == -1) {
        View_WindowToRoom(static_cast<int32_t>(x), static_cast<int32_t>(y), rx, ry);
    } else {
        ViewPort_WindowToRoom(view, static_cast<int32_t>(x), static_cast<int32_t>(y), rx, ry);
    }
}

void AddReal(int32_t map, const char* key, double value) { DsMap_AddRealLocked(map, key, value); }

// Allocates a fresh map and returns its index in the ds map table, which is the id placed in
// events.
int32_t NewMap() { return DsMap_AllocIndex(new CDS_Map()); }

// The angle of the vector, 0 pointing down the window's y axis, 0 to 2 pi.
float VectorAngle(float vx, float vy, float length) {
    // acos gives 0 to pi; a negative vx mirrors it to 2 pi minus that, covering the full turn.
    // Example: vx -1, vy 0, length 1 gives acos(0) = pi/2, mirrored to 3 pi/2.
    float angle = std::acos(vy / length);
    if (vx < 0.0f) angle = kTwoPi - angle;
    return angle;
}

// The newest sample of a tracker, null when gone or empty.
const TouchSample* NewestOf(const TouchTracker* t) { return t ? TouchTracker_Newest(t) : nullptr; }

// The sample before the newest, null when the ring holds fewer than two.
const TouchSample* PreviousOf(const TouchTracker* t) {
    if (t == nullptr || TouchTracker_SampleCount(t) < 2) return nullptr;
    // Indexing takes the newest sample as the slot just before head, so head - 2 is the one before
    // it; adding TOUCH_RING_SIZE keeps the modulus non-negative.
    return &t->ring[(t->head + TOUCH_RING_SIZE - 2) % TOUCH_RING_SIZE];
}

// Compares raw positions of the two newest samples; a tracker that is gone or holds fewer than two
// samples counts as not moved.
bool SampleMoved(const TouchTracker* t) {
    const TouchSample* newest = NewestOf(t);
    const TouchSample* previous = PreviousOf(t);
    if (newest == nullptr || previous == nullptr) return false;
    return newest->rawX != previous->rawX || newest->rawY != previous->rawY;
}

// A one-update snapshot of a two-finger gesture's trackers and their newest raw positions.
struct TwoFingerState {
    TouchTracker* t1;
    TouchTracker* t2;
    int32_t x1, y1, x2, y2;
    bool released;
};

TwoFingerState ReadTrackers(const CTwoFingerGesture& g) {
    // Value-initialised, so a tracker without samples reads as position 0,0.
    TwoFingerState s{};
    s.t1 = TouchTracker_FindById(g.touchId1);
    s.t2 = TouchTracker_FindById(g.touchId2);
    if (const TouchSample* n = NewestOf(s.t1)) {
        s.x1 = n->rawX;
        s.y1 = n->rawY;
    }
    if (const TouchSample* n = NewestOf(s.t2)) {
        s.x2 = n->rawX;
        s.y2 = n->rawY;
    }
    // Treats a pair as released as soon as either tracker is gone or marked released.
    s.released = s.t1 == nullptr || s.t2 == nullptr || s.t1->released || s.t2->released;
    return s;
}

// The common part of the two-finger maps; the centre keys use the prefix
// ("midpoint" or "pivot").
int32_t MakeTwoFingerMap(const CTwoFingerGesture& g, const TwoFingerState& s, const char* centreName) {
    // The per-finger keys get suffix 1 or 2, and the centre keys are built from centreName. For
    // example, "midpoint" yields midpointX, rawmidpointX and guimidpointX, each with a matching Y
    // key. A missing tracker reports touch -1.
    int32_t map = NewMap();
    AddReal(map, "gesture", g.id);
    AddReal(map, "touch1", s.t1 ? s.t1->device : -1);
    AddReal(map, "touch2", s.t2 ? s.t2->device : -1);
    const int32_t xs[2] = {s.x1, s.x2}, ys[2] = {s.y1, s.y2};
    for (int k = 0; k < 2; ++k) {
        float rx = 0, ry = 0, gx = 0, gy = 0;
        RoomPoint(g.view, static_cast<float>(xs[k]), static_cast<float>(ys[k]), &rx, &ry);
        Device_WindowToGui(static_cast<float>(xs[k]), static_cast<float>(ys[k]), &gx, &gy);
        char key[32];
        const char* names[6] = {"posX", "posY", "rawposX", "rawposY", "guiposX", "guiposY"};
        const double values[6] = {rx, ry, static_cast<double>(xs[k]), static_cast<double>(ys[k]), gx, gy};
        for (int i = 0; i < 6; ++i) {
            std::snprintf(key, sizeof key, "%s%d", names[i], k + 1);
            AddReal(map, key, values[i]);
        }
    }
    float rx = 0, ry = 0, gx = 0, gy = 0;
    RoomPoint(g.view, g.centreX, g.centreY, &rx, &ry);
    Device_WindowToGui(g.centreX, g.centreY, &gx, &gy);
    char key[32];
    std::snprintf(key, sizeof key, "%sX", centreName);
    AddReal(map, key, rx);
    std::snprintf(key, sizeof key, "%sY", centreName);
    AddReal(map, key, ry);
    std::snprintf(key, sizeof key, "raw%sX", centreName);
    AddReal(map, key, g.centreX);
    std::snprintf(key, sizeof key, "raw%sY", centreName);
    AddReal(map, key, g.centreY);
    std::snprintf(key, sizeof key, "gui%sX", centreName);
    AddReal(map, key, gx);
    std::snprintf(key, sizeof key, "gui%sY", centreName);
    AddReal(map, key, gy);
    return map;
}

// The drag begins at the source gesture's start point, so its first event reports where the finger
// went down rather than where it is now.
CGestureDrag* MakeDrag(const CSingleFingerGesture& from, int64_t now) {
    auto* drag = new CGestureDrag(now, from.device);
    drag->curX = drag->startX = from.startX;
    drag->curY = drag->startY = from.startY;
    return drag;
}

// Unlike MakeDrag, the double tap begins at the source's current point, which is the position of
// the second press.
CGestureDoubleTap* MakeDoubleTap(const CSingleFingerGesture& from, int64_t now) {
    auto* tap = new CGestureDoubleTap(now, from.device);
    tap->curX = tap->startX = from.curX;
    tap->curY = tap->startY = from.curY;
    return tap;
}

// A tap event with its count, after a fresh tap hit test at (hx, hy).
void QueueTap(CSingleFingerGesture& g, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t hx, int32_t hy,
              int32_t count) {
    // The hit test replaces (append false) the gesture's instance list before Gesture_QueueEvent
    // copies it, so each tap event targets whatever is under (hx, hy) at that moment.
    Gesture_HitTest(ev_gesture_tap, &g.instances, &g.instanceCount, false, hx, hy);
    int32_t map = g.MakeEventMap(x, y, refX, refY);
    AddReal(map, "tapcount", count);
    Gesture_QueueEvent(&g, ev_gesture_tap, map);
}

// Unlinks from either end as needed and deletes the gesture; the caller must not touch g
// afterwards.
void RemoveGesture(CGesture* g) {
    if (g->prev) g->prev->next = g->next; else g_Gestures.head = g->next;
    if (g->next) g->next->prev = g->prev; else g_Gestures.tail = g->prev;
    --g_Gestures.count;
    delete g;
}

// GestureEvent_Free destroys the map first; the copied instance list and the node are freed after
// it, and the queue is then reset to empty.
void FreeQueuedEvents() {
    GestureEvent* e = g_GestureEvents.head;
    while (e) {
        GestureEvent* next = e->next;
        GestureEvent_Free(e);
        if (e->instances) MM_FREE(e->instances);
        delete e;
        e = next;
    }
    g_GestureEvents = {nullptr, nullptr, 0};
}

// A pair is blocked when a gesture of the same kind already uses both touches, or when any
// two-finger gesture uses exactly one of them. A pinch on the pair therefore does not block a
// rotate on the same pair. Single-finger gestures never block, because their UsesTouch is always
// false.
bool PairTaken(int32_t kind, int32_t id1, int32_t id2) {
    for (CGesture* g = g_Gestures.head; g; g = g->next) {
        bool u1 = g->UsesTouch(id1), u2 = g->UsesTouch(id2);
        if (g->kind == kind && u1 && u2) return true;
        if (g->TouchCount() >= 2 && (u1 != u2)) return true;
    }
    return false;
}

// Tests each unordered pair of unreleased trackers once (q always follows p). Any new pinch is
// appended after the update loop, so its first Update runs in the next step.
void DetectPinches(int64_t now) {
    const GestureSettings& s = g_GestureSettings;
    // The angle settings become cosines so that they can be compared directly with dot products of
    // unit vectors; 45 degrees gives about 0.707.
    const float cT = std::cos(s.pinchAngleTowards * kRadiansPerDegree);
    const float cA = std::cos(s.pinchAngleAway * kRadiansPerDegree);
    const float cO = std::cos(s.pinchOppositionAngle * kRadiansPerDegree);
    for (TouchTracker* p = TouchTracker_First(); p; p = p->next) {
        if (p->released) continue;
        for (TouchTracker* q = p->next; q; q = q->next) {
            if (q->released) continue;
            if (PairTaken(GESTURE_PINCH, p->touchId, q->touchId)) continue;
            const TouchSample* np = TouchTracker_Newest(p);
            const TouchSample* nq = TouchTracker_Newest(q);
            // Movement of each finger is measured from its first sample; a tracker without a
            // newest sample counts as unmoved.
            float d1x = np ? np->x - p->first.x : 0.0f, d1y = np ? np->y - p->first.y : 0.0f;
            float d2x = nq ? nq->x - q->first.x : 0.0f, d2y = nq ? nq->y - q->first.y : 0.0f;
            const float limit = s.pinchDistance * s.pinchDistance;
            const float l1sq = d1x * d1x + d1y * d1y, l2sq = d2x * d2x + d2y * d2y;
            // Squared lengths are compared with the squared limit, so at least one finger must
            // have moved farther than pinchDistance.
            if (!(l1sq > limit || l2sq > limit)) continue;
            float fx = 0, fy = 0;
            // f becomes the unit vector from p's newest point to q's; it stays zero when the
            // points coincide.
            if (np && nq) {
                fx = nq->x - np->x;
                fy = nq->y - np->y;
            }
            float fl = std::sqrt(fx * fx + fy * fy);
            if (fl > 0.0f) {
                fx /= fl;
                fy /= fl;
            } else {
                fx = fy = 0.0f;
            }
            const float l1 = std::sqrt(l1sq), l2 = std::sqrt(l2sq);
            const float u1x = l1 > 0 ? d1x / l1 : 0, u1y = l1 > 0 ? d1y / l1 : 0;
            const float u2x = l2 > 0 ? d2x / l2 : 0, u2y = l2 > 0 ? d2y / l2 : 0;
            const float I = u1x * fx + u1y * fy;
            const float J = -(u2x * fx + u2y * fy);
            bool begin = false;
            // When one finger has barely moved, only the moving finger's angle is tested. Example:
            // q still and p heading straight at q gives I = 1, which is above 0.707, so the pinch
            // begins.
            if (l1 < 0.001f || l2 < 0.001f) {
                if (l2 < 0.001f && (I > cT || I < -cA)) begin = true;
                if (l1 < 0.001f && (J > cT || J < -cA)) begin = true;
            } else {
                // With both fingers moving, their directions must be nearly opposite. At 45
                // degrees the dot product of the unit movements must fall below -0.707, meaning
                // the directions are more than 135 degrees apart.
                if (!(u1x * u2x + u1y * u2y < -cO)) continue;
                begin = I > cT || I < -cA || J > cT || J < -cA;
            }
            if (begin) Gesture_Append(new CGesturePinch(now, p->touchId, q->touchId));
        }
    }
}

// The signed turn of the line between two trackers over the recent history.
bool RotationBegins(const TouchTracker* p, const TouchTracker* q, int64_t cutoff, float threshold) {
    if (TouchTracker_SampleCount(p) == 0 || TouchTracker_SampleCount(q) == 0) return false;
    int32_t ip = (p->head + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE;
    int32_t iq = (q->head + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE;
    bool haveAngle = false;
    float sum = 0.0f, previous = 0.0f;
    int64_t earliest = 0;
    for (;;) {
        const TouchSample& sp = p->ring[ip];
        const TouchSample& sq = q->ring[iq];
        earliest = sp.time < sq.time ? sp.time : sq.time;
        // Both samples older than cutoff means the history window is covered; earliest still
        // records this pair's time for the final test.
        if (sp.time < cutoff && sq.time < cutoff) break;
        const float vx = sq.x - sp.x, vy = sq.y - sp.y;
        const float length = std::sqrt(vx * vx + vy * vy);
        if (length != 0.0f) {
            const float angle = VectorAngle(vx, vy, length);
            if (!haveAngle) {
                haveAngle = true;
                sum = 0.0f;
            } else {
                float diff = angle - previous;
                // Wraps a jump across the zero angle. Example: previous 0.1 and angle 6.2 give a
                // diff of 6.1, which wraps to about -0.18.
                if (diff > kPi) diff -= kTwoPi;
                const float newSum = sum + diff;
                // A sign change in the sum means the turn reversed direction, so only the turn in
                // one steady direction counts. The first diff cannot trigger this because the sum
                // starts at 0.
                if (sum * newSum < 0.0f) break;
                sum = newSum;
            }
            previous = angle;
        }
        const bool stepP = sp.time >= sq.time, stepQ = sq.time >= sp.time;
        // The tail test comes after the current pair has been used, so the oldest sample of the
        // shorter ring is still counted.
        if (ip == p->tail || iq == q->tail) break;
        if (stepP) ip = (ip + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE;
        if (stepQ) iq = (iq + TOUCH_RING_SIZE - 1) % TOUCH_RING_SIZE;
    }
    // Begins only when the walk reached back to cutoff and the turn exceeds threshold; a history
    // shorter than rotateTime never starts a rotation.
    return earliest <= cutoff && std::fabs(sum) > threshold;
}

void DetectRotations(int64_t now) {
    // Defaults: a 160000 microsecond window, with 5 degrees converted to radians as the threshold.
    const int64_t cutoff = now - g_GestureSettings.rotateTime;
    const float threshold = g_GestureSettings.rotateAngle * kRadiansPerDegree;
    for (TouchTracker* p = TouchTracker_First(); p; p = p->next) {
        if (p->released) continue;
        for (TouchTracker* q = p->next; q; q = q->next) {
            if (q->released) continue;
            if (PairTaken(GESTURE_ROTATE, p->touchId, q->touchId)) continue;
            if (RotationBegins(p, q, cutoff, threshold)) Gesture_Append(new CGestureRotate(now, p->touchId, q->touchId));
        }
    }
}

}  // namespace

void Gesture_ResetSettings() { g_GestureSettings = GestureSettings{}; }
GestureSettings Gesture_Settings() { return g_GestureSettings; }
void Gesture_SetSettings(const GestureSettings& settings) { g_GestureSettings = settings; }
const GestureList& Gesture_List() { return g_Gestures; }
const GestureEventQueue& Gesture_EventQueue() { return g_GestureEvents; }

// Example: tap (0) gives local 0 and global 64; rotate_end (12) gives global 76.
int32_t Gesture_EventNumber(int32_t kind, bool global) {
    if (kind < 0 || kind > ev_gesture_rotate_end) return -1;
    return global ? kind + GESTURE_GLOBAL_OFFSET : kind;
}

// Each axis uses its own DPI. Example: 160 pixels horizontally at 160 dpi is 1 inch.
float Gesture_MeasureInches(float dx, float dy) {
    const float x = dx / Platform_GetDpiX(), y = dy / Platform_GetDpiY();
    return std::sqrt(x * x + y * y);
}

// Each gesture takes the next id, so successors created from a gesture get new ids.
CGesture::CGesture(int32_t kind, int64_t now)
    : id(s_GestureIdCounter++), kind(kind), startTime(now), lastUpdateTime(now) {}

CGesture::~CGesture() {
    if (instances) MM_FREE(instances);
}

bool CSingleFingerGesture::Held() const { return DeviceHeld(device); }

// This is movement over the last held step only, not distance from the start, so a slow drift
// never exceeds dragDistance on its own.
float CSingleFingerGesture::FrameMovement() const {
    return Gesture_MeasureInches(static_cast<float>(dx), static_cast<float>(dy));
}

// Does nothing once released, so the current and previous positions and dx/dy keep the last held
// step's values. Drag uses this on release to measure the final movement. The view is taken from
// the first position where one is found and then kept.
void CSingleFingerGesture::UpdatePosition(int64_t) {
    if (!Held()) return;
    prevX = curX;
    prevY = curY;
    curX = Device_MouseRawX(device);
    curY = Device_MouseRawY(device);
    dx = curX - prevX;
    dy = curY - prevY;
    if (view == -1) view = ViewPort_FindAtWindow(curX, curY);
}

// The diff keys give the point minus the reference point in room, raw and gui coordinates. The
// start keys come from startX/startY, and their room coordinates go under viewstartpos.
int32_t CSingleFingerGesture::MakeEventMap(int32_t x, int32_t y, int32_t refX, int32_t refY) {
    float rx, ry, refRx, refRy, gx, gy, refGx, refGy, sgx, sgy, srx, sry;
    RoomPoint(view, static_cast<float>(x), static_cast<float>(y), &rx, &ry);
    RoomPoint(view, static_cast<float>(refX), static_cast<float>(refY), &refRx, &refRy);
    RoomPoint(view, static_cast<float>(startX), static_cast<float>(startY), &srx, &sry);
    Device_WindowToGui(static_cast<float>(x), static_cast<float>(y), &gx, &gy);
    Device_WindowToGui(static_cast<float>(refX), static_cast<float>(refY), &refGx, &refGy);
    Device_WindowToGui(static_cast<float>(startX), static_cast<float>(startY), &sgx, &sgy);
    int32_t map = NewMap();
    AddReal(map, "gesture", id);
    AddReal(map, "touch", device);
    AddReal(map, "posX", rx);
    AddReal(map, "posY", ry);
    AddReal(map, "rawposX", x);
    AddReal(map, "rawposY", y);
    AddReal(map, "guiposX", gx);
    AddReal(map, "guiposY", gy);
    AddReal(map, "diffX", rx - refRx);
    AddReal(map, "diffY", ry - refRy);
    AddReal(map, "rawdiffX", x - refX);
    AddReal(map, "rawdiffY", y - refY);
    AddReal(map, "guidiffX", gx - refGx);
    AddReal(map, "guidiffY", gy - refGy);
    AddReal(map, "rawstartposX", startX);
    AddReal(map, "rawstartposY", startY);
    AddReal(map, "guistartposX", sgx);
    AddReal(map, "guistartposY", sgy);
    AddReal(map, "viewstartposX", srx);
    AddReal(map, "viewstartposY", sry);
    return map;
}

// While held, the gesture becomes a drag once it is older than dragTime or one step moves farther
// than dragDistance. A release before either happens turns it into a tap that carries the same
// start and current points.
void CGestureUnknown::Update(int64_t now) {
    UpdatePosition(now);
    if (Held()) {
        if (now - startTime > g_GestureSettings.dragTime || FrameMovement() > g_GestureSettings.dragDistance) {
            Gesture_Append(MakeDrag(*this, now));
            state = -1;
        }
        return;
    }
    auto* tap = new CGestureTap(now, device);
    tap->curX = curX;
    tap->curY = curY;
    tap->startX = startX;
    tap->startY = startY;
    Gesture_Append(tap);
    state = -1;
}

// In count mode, state 0 queues a tap with count 1 at once. State 1 waits up to doubleTapTime for
// a new press near the start point. State 2 is that press: it becomes a drag if held long or
// moved, and a release adds one to the count and queues another tap. Example: three quick taps
// queue tapcount 1, 2 and 3, and the first repeat press also spawns one double-tap gesture.
void CGestureTap::Update(int64_t now) {
    UpdatePosition(now);
    const GestureSettings& s = g_GestureSettings;
    const bool held = Held();
    const float fromStart =
        Gesture_MeasureInches(static_cast<float>(curX - startX), static_cast<float>(curY - startY));
    if (s.tapCountMode) {
        if (state == 0) {
            tapCount = 1;
            QueueTap(*this, curX, curY, prevX, prevY, curX, curY, tapCount);
            startTime = now;
            state = 1;
        } else if (state == 1) {
            if (now - startTime > s.doubleTapTime) {
                state = -1;
            } else if (held) {
                if (fromStart < s.doubleTapDistance) {
                    startTime = now;
                    state = 2;
                    if (tapCount == 1) Gesture_Append(MakeDoubleTap(*this, now));
                } else {
                    state = -1;
                }
            }
        } else if (state == 2) {
            if (held) {
                if (now - startTime > s.dragTime || FrameMovement() > s.dragDistance) {
                    Gesture_Append(MakeDrag(*this, now));
                    state = -1;
                }
            } else {
                ++tapCount;
                QueueTap(*this, curX, curY, prevX, prevY, curX, curY, tapCount);
                startTime = now;
                state = 1;
            }
        }
        return;
    }
    // Outside count mode the tap is held back during doubleTapTime. A nearby second press becomes
    // a double tap with no tap event. A far press or the end of the window queues a single tap
    // with count 1.
    if (state != 0) return;
    if (now - startTime <= s.doubleTapTime) {
        if (!held) return;
        if (fromStart < s.doubleTapDistance) {
            Gesture_Append(MakeDoubleTap(*this, now));
            state = -1;
            return;
        }
    }
    QueueTap(*this, curX, curY, prevX, prevY, curX, curY, 1);
    state = -1;
}

// While held, the gesture waits out dragTime and dragDistance. After that, count mode simply ends
// it, since the tap gesture reports the taps. Otherwise it becomes a drag and queues the first tap
// at the start point. A release queues the double-tap event at the current point.
void CGestureDoubleTap::Update(int64_t now) {
    UpdatePosition(now);
    const GestureSettings& s = g_GestureSettings;
    if (Held()) {
        if (now - startTime <= s.dragTime && FrameMovement() <= s.dragDistance) return;
        if (s.tapCountMode) {
            state = -1;
            return;
        }
        Gesture_Append(MakeDrag(*this, now));
        QueueTap(*this, startX, startY, prevX, prevY, startX, startY, 1);
        state = -1;
        return;
    }
    Gesture_HitTest(ev_gesture_double_tap, &instances, &instanceCount, false, curX, curY);
    Gesture_QueueEvent(this, ev_gesture_double_tap, MakeEventMap(curX, curY, prevX, prevY));
    state = -1;
}

void CGestureDrag::Update(int64_t now) {
    UpdatePosition(now);
    // The first hit test replaces the list and the other three append to it, so the list holds
    // every instance under the start point that handles any of the four drag events. The start
    // event uses the start point as its own reference, giving zero diffs.
    if (state == 0) {
        Gesture_HitTest(ev_gesture_drag_start, &instances, &instanceCount, false, startX, startY);
        Gesture_HitTest(ev_gesture_dragging, &instances, &instanceCount, true, startX, startY);
        Gesture_HitTest(ev_gesture_drag_end, &instances, &instanceCount, true, startX, startY);
        Gesture_HitTest(ev_gesture_flick, &instances, &instanceCount, true, startX, startY);
        Gesture_QueueEvent(this, ev_gesture_drag_start, MakeEventMap(startX, startY, startX, startY));
        state = 1;
        return;
    }
    if (state != 1) return;
    if (Held()) {
        // Dragging events are queued only in steps where the position changed.
        if (curX == prevX && curY == prevY) return;
        Gesture_QueueEvent(this, ev_gesture_dragging, MakeEventMap(curX, curY, prevX, prevY));
        return;
    }
    int32_t map = MakeEventMap(curX, curY, prevX, prevY);
    // lastUpdateTime is the previous step's time, since Gesture_ProcessAt sets it after each
    // Update; microseconds become seconds. Example: 8 pixels over 0.016 s gives 500 pixels per
    // second, about 3.1 inches per second at 160 dpi, which is above the 2.0 default, so it counts
    // as a flick.
    const float dt = static_cast<float>(now - lastUpdateTime) / 1000000.0f;
    int32_t vx = 0, vy = 0;
    if (dt != 0.0f) {
        vx = static_cast<int32_t>(static_cast<float>(curX - prevX) / dt);
        vy = static_cast<int32_t>(static_cast<float>(curY - prevY) / dt);
    }
    const bool flick =
        Gesture_MeasureInches(static_cast<float>(vx), static_cast<float>(vy)) > g_GestureSettings.flickSpeed;
    AddReal(map, "isflick", flick ? 1 : 0);
    Gesture_QueueEvent(this, ev_gesture_drag_end, map);
    if (flick) {
        Gesture_HitTest(ev_gesture_flick, &instances, &instanceCount, true, curX, curY);
        Gesture_QueueEvent(this, ev_gesture_flick, MakeEventMap(curX, curY, prevX, prevY));
    }
    state = -1;
}

// Maps touch ids to devices through the trackers; a tracker that no longer exists matches no
// device.
bool CTwoFingerGesture::UsesDevice(int32_t device) const {
    const TouchTracker* t1 = TouchTracker_FindById(touchId1);
    const TouchTracker* t2 = TouchTracker_FindById(touchId2);
    return (t1 && t1->device == device) || (t2 && t2->device == device);
}

// The distance is measured in inches between the newest raw positions of the two fingers.
void CGesturePinch::Update(int64_t) {
    TwoFingerState s = ReadTrackers(*this);
    const float distance =
        Gesture_MeasureInches(static_cast<float>(s.x2 - s.x1), static_cast<float>(s.y2 - s.y1));
    if (state == 0) {
        // The centre is fixed at the midpoint of the first update and reported unchanged in every
        // later event.
        centreX = static_cast<float>(s.x1 + s.x2) * 0.5f;
        centreY = static_cast<float>(s.y1 + s.y2) * 0.5f;
        const int32_t cx = static_cast<int32_t>(centreX), cy = static_cast<int32_t>(centreY);
        Gesture_HitTest(ev_gesture_pinch_in, &instances, &instanceCount, false, cx, cy);
        Gesture_HitTest(ev_gesture_pinch_out, &instances, &instanceCount, true, cx, cy);
        Gesture_HitTest(ev_gesture_pinch_start, &instances, &instanceCount, true, cx, cy);
        Gesture_HitTest(ev_gesture_pinch_end, &instances, &instanceCount, true, cx, cy);
        startDistance = previousDistance = distance;
        view = ViewPort_FindAtWindow(cx, cy);
        int32_t map = MakeTwoFingerMap(*this, s, "midpoint");
        AddReal(map, "relativescale", 1);
        AddReal(map, "absolutescale", 1);
        Gesture_QueueEvent(this, ev_gesture_pinch_start, map);
        state = 1;
        return;
    }
    if (state != 1) return;
    if (s.released) {
        int32_t map = MakeTwoFingerMap(*this, s, "midpoint");
        AddReal(map, "relativescale", 1);
        AddReal(map, "absolutescale", 1);
        Gesture_QueueEvent(this, ev_gesture_pinch_end, map);
        state = -1;
        return;
    }
    // Steps where neither finger produced a new position queue nothing.
    if (!SampleMoved(s.t1) && !SampleMoved(s.t2)) return;
    // Example: start 1.0 inch, previous 1.2, now 1.5 gives relative 1.25, which queues pinch_out,
    // and absolute 1.5. A previous distance of 0 stops all further events, since it is never
    // updated past this check.
    const float absolute = startDistance > 0.0f ? distance / startDistance : 1.0f;
    if (!(previousDistance > 0.0f)) return;
    const float relative = distance / previousDistance;
    previousDistance = distance;
    if (relative == 1.0f) return;
    int32_t map = MakeTwoFingerMap(*this, s, "midpoint");
    AddReal(map, "relativescale", relative);
    AddReal(map, "absolutescale", absolute);
    Gesture_QueueEvent(this, relative > 1.0f ? ev_gesture_pinch_out : ev_gesture_pinch_in, map);
}

void CGestureRotate::Update(int64_t) {
    TwoFingerState s = ReadTrackers(*this);
    const TouchSample* n1 = NewestOf(s.t1);
    const TouchSample* n2 = NewestOf(s.t2);
    float vx = 0, vy = 0;
    if (n1 && n2) {
        vx = n2->x - n1->x;
        vy = n2->y - n1->y;
    }
    const float length = std::sqrt(vx * vx + vy * vy);
    // The angle uses the samples' x/y rather than the raw positions used for the centre, with 0
    // when the fingers coincide.
    const float angle = length > 0.0f ? VectorAngle(vx, vy, length) : 0.0f;
    if (state == 0) {
        centreX = static_cast<float>(s.x1 + s.x2) * 0.5f;
        centreY = static_cast<float>(s.y1 + s.y2) * 0.5f;
        const int32_t cx = static_cast<int32_t>(centreX), cy = static_cast<int32_t>(centreY);
        Gesture_HitTest(ev_gesture_rotating, &instances, &instanceCount, false, cx, cy);
        Gesture_HitTest(ev_gesture_rotate_start, &instances, &instanceCount, true, cx, cy);
        Gesture_HitTest(ev_gesture_rotate_end, &instances, &instanceCount, true, cx, cy);
        // With coincident fingers the start angles stay 0.
        if (length > 0.0f) startAngle = previousAngle = angle;
        view = ViewPort_FindAtWindow(cx, cy);
        int32_t map = MakeTwoFingerMap(*this, s, "pivot");
        AddReal(map, "relativeangle", 0);
        AddReal(map, "absoluteangle", 0);
        Gesture_QueueEvent(this, ev_gesture_rotate_start, map);
        state = 1;
        return;
    }
    if (state != 1) return;
    if (s.released) {
        int32_t map = MakeTwoFingerMap(*this, s, "pivot");
        AddReal(map, "relativeangle", 0);
        AddReal(map, "absoluteangle", totalAngle * kDegreesPerRadian);
        Gesture_QueueEvent(this, ev_gesture_rotate_end, map);
        state = -1;
        return;
    }
    // Queues nothing when the fingers coincide or the angle has not changed. The diff is wrapped
    // as in RotationBegins; example: 0.1 to 6.2 radians gives about -0.18, roughly -10.5 degrees.
    // The absolute angle is the running total, not the angle minus startAngle.
    if (length == 0.0f || angle == previousAngle) return;
    float diff = angle - previousAngle;
    if (diff > kPi) diff -= kTwoPi;
    totalAngle += diff;
    int32_t map = MakeTwoFingerMap(*this, s, "pivot");
    AddReal(map, "relativeangle", diff * kDegreesPerRadian);
    AddReal(map, "absoluteangle", totalAngle * kDegreesPerRadian);
    Gesture_QueueEvent(this, ev_gesture_rotating, map);
    previousAngle = angle;
}

// Takes ownership and links at the tail, which the update loop in Gesture_ProcessAt reaches later
// in the same pass.
void Gesture_Append(CGesture* gesture) {
    gesture->prev = g_Gestures.tail;
    gesture->next = nullptr;
    if (g_Gestures.tail) g_Gestures.tail->next = gesture; else g_Gestures.head = gesture;
    g_Gestures.tail = gesture;
    ++g_Gestures.count;
}

void Gesture_QueueEvent(CGesture* gesture, int32_t kind, int32_t map) {
    // The node is linked after the current tail; the queue owns the map until GestureEvent_Free
    // runs.
    auto* e = new GestureEvent{kind, map, nullptr, 0, g_GestureEvents.tail, nullptr};
    // Copies the gesture's instance ids as they stand now, so later hit tests on the gesture do
    // not change this event's targets.
    if (gesture->instanceCount > 0 && gesture->instances) {
        const uint64_t bytes = sizeof(int32_t) * static_cast<uint64_t>(gesture->instanceCount);
        e->instances = static_cast<int32_t*>(MM_ALLOC(bytes));
        std::memcpy(e->instances, gesture->instances, bytes);
        e->instanceCount = gesture->instanceCount;
    }
    if (g_GestureEvents.tail) g_GestureEvents.tail->next = e; else g_GestureEvents.head = e;
    g_GestureEvents.tail = e;
    ++g_GestureEvents.count;
}

void GestureEvent_Free(GestureEvent* event) {
    // The map id is set to -1 after freeing, so a second call on the same event does nothing.
    if (event == nullptr || event->map == -1) return;
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Take(event->map);
    if (map) {
        map->Destroy();
        delete map;
    }
    event->map = -1;
}

// Without append, the old list is freed and emptied first. The window point is converted through
// View_WindowToRoom, not the gesture's own view.
void Gesture_HitTest(int32_t number, int32_t** list, int32_t* count, bool append, int32_t windowX, int32_t windowY) {
    if (!append) {
        if (*list) MM_FREE(*list);
        *list = nullptr;
        *count = 0;
    }
    const int32_t before = *count;
    float rx = 0, ry = 0;
    View_WindowToRoom(windowX, windowY, &rx, &ry);
    // Instances created after this stamp fail the creationStamp test and are skipped.
    const int64_t stamp = InstanceCreationStamp++;
    const std::vector<int32_t> objects = Object_EventList(EV_GESTURE, number);
    for (int32_t objectIndex : objects) {
        CObject* object = Object_Lookup(objectIndex);
        if (object == nullptr) continue;
        for (CInstance* inst = object->firstInstance; inst; inst = inst->objectNext) {
            if (!inst->IsActive() || inst->creationStamp > stamp) continue;
            if (!inst->CollisionPoint(true, rx, ry)) continue;
            // In append mode, only entries that were in the list before this call are checked for
            // duplicates; the list grows by one MM_REALLOC per added instance.
            if (append) {
                bool known = false;
                for (int32_t i = 0; i < before && !known; ++i) known = (*list)[i] == inst->id;
                if (known) continue;
            }
            *list = static_cast<int32_t*>(MM_REALLOC(*list, sizeof(int32_t) * static_cast<uint64_t>(*count + 1)));
            (*list)[(*count)++] = inst->id;
        }
    }
}

// Skips instances that are missing, inactive, created after the stamp, or whose object lacks a
// handler for this event number.
static void PerformIfLive(CInstance* inst, int64_t stamp, int32_t number) {
    if (inst == nullptr || !inst->IsActive() || inst->creationStamp > stamp) return;
    if (inst->object == nullptr || !inst->object->HasEvent(EV_GESTURE, number)) return;
    Event_PerformInstance(inst, inst, EV_GESTURE, number);
}

void Gesture_DispatchEvents() {
    for (GestureEvent* e = g_GestureEvents.head; e; e = e->next) {
        // A fresh stamp per event keeps instances created by earlier handlers from receiving this
        // event.
        const int64_t stamp = InstanceCreationStamp++;
        // Scripts read the gesture's map through g_EventDataMap while this event runs; it goes
        // back to -1 afterwards.
        g_EventDataMap = e->map;
        const int32_t local = Gesture_EventNumber(e->kind, false);
        if (local >= 0) {
            for (int32_t i = 0; i < e->instanceCount; ++i) {
                if (e->instances[i] < 0) continue;
                // Ids are looked up again because handlers may destroy instances; negative ids are
                // skipped.
                PerformIfLive(Instance_FindById(e->instances[i]), stamp, local);
            }
        }
        const int32_t global = Gesture_EventNumber(e->kind, true);
        if (global >= 0) {
            // The list may change while events run; walk a copy.
            const std::vector<int32_t> objects = Object_EventList(EV_GESTURE, global);
            for (int32_t objectIndex : objects) {
                CObject* object = Object_Lookup(objectIndex);
                if (object == nullptr) continue;
                std::vector<int32_t> ids;
                // Ids are collected before any handler runs, so instances created or destroyed
                // during dispatch do not disturb the walk.
                for (CInstance* inst = object->firstInstance; inst; inst = inst->objectNext) ids.push_back(inst->id);
                for (int32_t id : ids) PerformIfLive(Instance_FindById(id), stamp, global);
            }
        }
        g_EventDataMap = -1;
    }
}

// Freeing comes first, so last step's maps stay valid until this point. Gestures are removed only
// after dispatch, so every event queued this step is delivered.
void Gesture_ProcessAt(int64_t now) {
    FreeQueuedEvents();
    TouchTracker_UpdateAll(now);
    std::vector<CGesture*> finished;
    for (CGesture* g = g_Gestures.head; g; g = g->next) {
        g->Update(now);
        g->lastUpdateTime = now;
        if (g->state == -1) finished.push_back(g);
    }
    Gesture_DispatchEvents();
    for (CGesture* g : finished) RemoveGesture(g);
    // A device still held whose gesture just ended with no successor, such as a double tap ended
    // in count mode, gets a fresh unknown gesture here.
    for (int32_t device = 0; device < TOUCH_TRACKED_DEVICES; ++device) {
        if (!DeviceHeld(device)) continue;
        bool used = false;
        for (CGesture* g = g_Gestures.head; g && !used; g = g->next) used = g->UsesDevice(device);
        if (used) continue;
        auto* unknown = new CGestureUnknown(now, device);
        unknown->curX = unknown->startX = Device_MouseRawX(device);
        unknown->curY = unknown->startY = Device_MouseRawY(device);
        Gesture_Append(unknown);
    }
    DetectPinches(now);
    DetectRotations(now);
}

void Gesture_Process() {
    // Does nothing unless the header's format2 flag is set.
    if (!Header_State().format2) return;
    Gesture_ProcessAt(Timing_Time());
}

// Settings, the id counter and the touch trackers are left untouched.
void Gesture_Clear() {
    FreeQueuedEvents();
    while (g_Gestures.head) RemoveGesture(g_Gestures.head);
}

void Gesture_Finalise() { Gesture_Clear(); }
