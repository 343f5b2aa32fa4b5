/*
 * Runs one frame of game logic and the event sweeps it is made of. DoAStep times the frame, runs
 * garbage collection and input, and records each instance's previous position and advances its
 * animation. It then calls the sweeps in a fixed order, and after each one Check applies the
 * pending lists and ends the step early when a room change is pending. Each sweep takes a fresh
 * InstanceCreationStamp value before it iterates. HandleOther tests the room and every visible
 * view using the box helpers here; for a rotated view it checks which side of each view edge the
 * box corners fall on. A step that finishes without a room change removes dead instances, draws,
 * scrolls backgrounds and counts the frame.
 */
#include "engine/runner/game_step.h"
#include "engine/runner/sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/timing.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance_builtins.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/room/room.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room_setup.h"
#include "engine/room/view.h"
#include "engine/gfx/graphics.h"
#include "engine/net/network.h"
#include "engine/services/extension.h"
#include "engine/services/store_layer.h"
#include "engine/services/store_services.h"
#include "engine/sim/simulation.h"
#include "engine/runner/input_record.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/save_state.h"
#include "engine/services/os_builtins.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/runner/room_switch.h"
#include "engine/services/timing_bars.h"
#include "engine/services/run_state.h"
#include "engine/sim/physics.h"
#include "engine/script/gc.h"
#include "engine/instance/timeline.h"

// Set at the start of every DoAStep to the microseconds since the previous step began, measured
// against s_StepStartTime.
int64_t g_StepDelta = 0;

namespace {
// When the last step began.
int64_t s_StepStartTime = 0;
}  // namespace

// Without this call the first step's delta would count from a clock value of 0.
void GameStep_SetClockStart(int64_t now) { s_StepStartTime = now; }

namespace {

// ROOM_NONE means no change is pending; a room index, ROOM_ABORT or ROOM_GAME_RESTART all count as
// pending.
bool RoomChangePending() { return g_RunState.newRoom != ROOM_NONE; }

// Applies the pending lists; true when the step must end (room change).
bool Check() {
    // The lists are applied before the room-change test, so activation and depth changes made by
    // the sweep take effect even when the step then ends.
    UpdateActiveLists();
    return RoomChangePending();
}


// With a sprite or a mask the bounding box is tested, else the position.
bool InsideRoom(const CInstance* inst, const CRoom* room) {
    // Inclusive test that the box touches the room at all: in a 640-wide room a box from 630 to
    // 660 counts as inside, and one from 641 to 660 does not.
    const float w = static_cast<float>(room->width);
    const float h = static_cast<float>(room->height);
    if (inst->HasShape()) {
        return inst->bboxRight >= 0 && static_cast<float>(inst->bboxLeft) <= w && inst->bboxBottom >= 0 &&
               static_cast<float>(inst->bboxTop) <= h;
    }
    return inst->x >= 0.0f && inst->x <= w && inst->y >= 0.0f && inst->y <= h;
}

bool WhollyInsideRoom(const CInstance* inst, const CRoom* room) {
    // Needs the whole box within the room, edges included, so the 630-to-660 box fails here
    // because 660 is past 640; without a shape this is the same position test as InsideRoom.
    const float w = static_cast<float>(room->width);
    const float h = static_cast<float>(room->height);
    if (inst->HasShape()) {
        return inst->bboxLeft >= 0 && static_cast<float>(inst->bboxRight) <= w && inst->bboxTop >= 0 &&
               static_cast<float>(inst->bboxBottom) <= h;
    }
    return inst->x >= 0.0f && inst->x <= w && inst->y >= 0.0f && inst->y <= h;
}

// A visible view as the boundary sweeps see it: its axis-aligned bounds
// and, when it is rotated, its four corners in order round the rectangle.
struct ViewArea {
    float left, top, right, bottom;
    bool rotated;
    float cornerX[4], cornerY[4];
    float centreX, centreY;
};

ViewArea ViewAreaOf(const RoomView& view) {
    ViewArea a{};
    a.left = view.xview;
    a.top = view.yview;
    a.right = view.xview + view.wview;
    a.bottom = view.yview + view.hview;
    a.centreX = view.xview + view.wview * 0.5f;
    a.centreY = view.yview + view.hview * 0.5f;
    // A view turned by no more than a ten-thousandth of a degree either way
    // counts as unrotated.
    a.rotated = std::fabs(view.angle) > 1e-4f;
    if (!a.rotated) return a;
    // The corners are turned by the negated angle about the view centre. For example, a 200 by 100
    // view at the origin turned 90 degrees has corners spanning 50 to 150 across and -50 to 150
    // down, and those become its bounds.
    const double radians = -static_cast<double>(view.angle) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    // Corners are listed top-left, top-right, bottom-right, bottom-left, so consecutive entries
    // form the four edges that InsideEdge uses.
    const float xs[4] = {a.left, a.right, a.right, a.left};
    const float ys[4] = {a.top, a.top, a.bottom, a.bottom};
    for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - a.centreX;
        const float dy = ys[i] - a.centreY;
        a.cornerX[i] = a.centreX + dx * c - dy * s;
        a.cornerY[i] = a.centreY + dx * s + dy * c;
    }
    a.left = std::min(std::min(a.cornerX[0], a.cornerX[1]), std::min(a.cornerX[2], a.cornerX[3]));
    a.right = std::max(std::max(a.cornerX[0], a.cornerX[1]), std::max(a.cornerX[2], a.cornerX[3]));
    a.top = std::min(std::min(a.cornerY[0], a.cornerY[1]), std::min(a.cornerY[2], a.cornerY[3]));
    a.bottom = std::max(std::max(a.cornerY[0], a.cornerY[1]), std::max(a.cornerY[2], a.cornerY[3]));
    return a;
}

// The instance's box, or its position as a box of no size.
void ShapeBox(const CInstance* inst, float* l, float* t, float* r, float* b) {
    if (inst->HasShape()) {
        *l = static_cast<float>(inst->bboxLeft);
        *t = static_cast<float>(inst->bboxTop);
        *r = static_cast<float>(inst->bboxRight);
        *b = static_cast<float>(inst->bboxBottom);
    } else {
        *l = *r = inst->x;
        *t = *b = inst->y;
    }
}

// Which side of the view's edge i a point lies on: true inside (the side of
// the view's centre, the edge itself included).
bool InsideEdge(const ViewArea& a, int i, float px, float py) {
    // Edge i runs from corner i to corner i+1, with 3 wrapping to 0. The cross products of the
    // point and of the view centre against the edge have the same sign on the inner side, and a
    // point on the edge gives 0, which counts as inside.
    const int j = (i + 1) & 3;
    const float ex = a.cornerX[j] - a.cornerX[i];
    const float ey = a.cornerY[j] - a.cornerY[i];
    const float side = ex * (py - a.cornerY[i]) - ey * (px - a.cornerX[i]);
    const float centre = ex * (a.centreY - a.cornerY[i]) - ey * (a.centreX - a.cornerX[i]);
    return side * centre >= 0.0f;
}

// For a rotated view: 0 when the box's corners are inside every edge, 1 when
// they all lie outside one edge, 2 when the box crosses the view's border.
int RotatedPlacement(const ViewArea& a, float l, float t, float r, float b) {
    const float xs[4] = {l, r, r, l};
    const float ys[4] = {t, t, b, b};
    bool allInside = true;
    for (int e = 0; e < 4; ++e) {
        int inside = 0;
        for (int k = 0; k < 4; ++k) inside += InsideEdge(a, e, xs[k], ys[k]) ? 1 : 0;
        // All four corners beyond one edge put the whole box outside the view, so the answer is 1
        // at once and the remaining edges are not tested.
        if (inside == 0) return 1;
        if (inside != 4) allInside = false;
    }
    return allInside ? 0 : 2;
}

// Inclusive overlap with the view's axis-aligned bounds; for a rotated view these bounds are the
// extent of the turned corners.
bool OverlapsBounds(const ViewArea& a, float l, float t, float r, float b) {
    return r >= a.left && l <= a.right && b >= a.top && t <= a.bottom;
}

// Outside View (40 + v) and Intersect View Boundary (50 + v) of every
// visible view of the room.
void HandleViews(const CRoom* room) {
    // Views are tested only when the room has views enabled, and then only the visible ones among
    // the eight.
    if (!room->viewsEnabled) return;
    for (int v = 0; v < 8; ++v) {
        if (!room->views[v].visible) continue;
        const ViewArea area = ViewAreaOf(room->views[v]);
        const int32_t outsideNumber = OtherEvent::OutsideView0 + v;
        // Each of the two events takes its own stamp, so every visible view uses two stamps.
        int64_t stamp = InstanceCreationStamp++;
        Sweep_ForEachListedInstance(EventType::Other, outsideNumber, [&](CInstance* inst) {
            if (!Sweep_TakesPart(inst, stamp)) return;
            float l, t, r, b;
            ShapeBox(inst, &l, &t, &r, &b);
            // The axis-aligned test decides first, and a rotated view can only add outside cases,
            // when the box lies beyond one turned edge. Unlike Outside Room, this event runs on
            // every step the instance stays outside, because no flag is kept.
            bool outside = !OverlapsBounds(area, l, t, r, b);
            if (!outside && area.rotated) outside = RotatedPlacement(area, l, t, r, b) == 1;
            if (outside) Event_PerformInstance(inst, inst, EventType::Other, outsideNumber);
        });
        const int32_t boundaryNumber = OtherEvent::BoundaryView0 + v;
        stamp = InstanceCreationStamp++;
        Sweep_ForEachListedInstance(EventType::Other, boundaryNumber, [&](CInstance* inst) {
            // Only instances with a sprite or mask can cross a view border; a bare position never
            // raises Intersect View Boundary.
            if (!Sweep_TakesPart(inst, stamp) || !inst->HasShape()) return;
            float l, t, r, b;
            ShapeBox(inst, &l, &t, &r, &b);
            // A box wholly clear of the view's bounds does not cross the border.
            if (!OverlapsBounds(area, l, t, r, b)) return;
            bool crosses;
            if (area.rotated) {
                crosses = RotatedPlacement(area, l, t, r, b) == 2;
            } else {
                // Unrotated, the box crosses when any of its sides pokes past the view's bounds.
                crosses = !(l >= area.left && r <= area.right && t >= area.top && b <= area.bottom);
            }
            if (crosses) Event_PerformInstance(inst, inst, EventType::Other, boundaryNumber);
        });
    }
}

}  // namespace

void Sweep_PerformEvent(int32_t type, int32_t number) {
    // The stamp is taken before iterating, so instances created by the event itself are skipped.
    const int64_t stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(type, number, [&](CInstance* inst) {
        if (Sweep_TakesPart(inst, stamp)) Event_PerformInstance(inst, inst, type, number);
    });
}

void CInstance_UpdateAnimation(CInstance* inst) {
    // Sprite speed types belong to sprites; without one the image speed is
    // added as it stands.
    inst->imageIndex += inst->imageSpeed;
    const float n = inst->GetImageNumber();
    if (n <= 0.0f) return;  // no frames: nothing to wrap
    // Wraps by one frame count. With 4 frames, index 3.5 and speed 1 give 4.5 and then 0.5; index
    // 0.2 and speed -0.5 give -0.3 and then 3.7. Either wrap runs Animation End.
    if (inst->imageIndex >= n) {
        inst->imageIndex -= n;
        Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::AnimationEnd);
    } else if (inst->imageIndex < 0.0f) {
        inst->imageIndex += n;
        Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::AnimationEnd);
    }
}

void HandleStep(int32_t which) {
    ProfileSection section(ProfileMarker::HandleStep);
    Sweep_PerformEvent(EventType::Step, which);
}

void HandleAlarm() {
    ProfileSection section(ProfileMarker::HandleAlarm);
    // One stamp serves all twelve alarm sweeps, so an instance created by any alarm event takes
    // part in none of the later alarms in this step.
    const int64_t stamp = InstanceCreationStamp++;
    for (int32_t alarm = 0; alarm < 12; ++alarm) {
        Sweep_ForEachListedInstance(EventType::Alarm, alarm, [&](CInstance* inst) {
            if (!Sweep_TakesPart(inst, stamp)) return;
            // A negative alarm is off. A running alarm counts down once per step and fires on
            // reaching 0: set to 3, it fires on the third step; set to 0, it drops to -1 and stays
            // off without firing.
            if (inst->alarms[alarm] < 0) return;
            --inst->alarms[alarm];
            if (inst->alarms[alarm] != 0) return;
            // Mended: an alarm that fell due while a room change is pending and
            // whose event the room-change filter holds back would end at 0 and
            // then -1 without ever firing; it is held at 1 instead, so it fires
            // in the next step wherever the instance still is.
            if (!Event_PassesRoomChangeFilter(inst, EventType::Alarm)) {
                inst->alarms[alarm] = 1;
                return;
            }
            Event_PerformInstance(inst, inst, EventType::Alarm, alarm);
        });
    }
}

void HandleTimelines() {
    CRoom* room = Room_Current();
    if (!room) return;
    const int64_t stamp = InstanceCreationStamp++;
    CInstance* next = nullptr;
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        // Only taking-part instances with a running timeline and path-timeline state advance, and
        // a missing or empty timeline is skipped.
        if (!Sweep_TakesPart(inst, stamp) || !(inst->flags & InstanceFlag::TimelineRunning) || !inst->pathTimeline) continue;
        InstancePathTimeline* t = inst->pathTimeline;
        CTimeLine* timeline = TimeLine_Get(t->timelineIndex);
        if (!timeline || timeline->GetCount() < 1) continue;
        const float p = t->timelinePosition;
        const float s = t->timelineSpeed;
        const float q = t->timelinePositionPrevious;
        const int32_t index = t->timelineIndex;
        // Positive speed runs the moments from p up to, but not including, p + s: at p 10 and
        // speed 1, a moment at 10 runs and one at 11 waits for the next step.
        if (s > 0.0f) {
            const int32_t end = timeline->FirstAtOrAfter(p + s);
            for (int32_t m = timeline->FirstAtOrAfter(p); m < end; ++m) TimeLine_PerformMoment(inst, inst, index, m);
        } else if (s == 0.0f) {
            const int32_t end = timeline->FirstAtOrAfter(p);
            for (int32_t m = timeline->FirstAtOrAfter(q); m < end; ++m) TimeLine_PerformMoment(inst, inst, index, m);
        } else {
            const int32_t end = timeline->FirstAtOrAfter(p + s);
            for (int32_t m = timeline->LastAtOrBefore(p); m > end; --m) TimeLine_PerformMoment(inst, inst, index, m);
        }
        // A moment may have replaced the state.
        t = inst->PathTimeline();
        // The position advances by the speed only when no moment changed it, so a position set by
        // a moment is kept; the previous position records where this step began.
        if (t->timelinePosition == p) t->timelinePosition = p + s;
        t->timelinePositionPrevious = p;
        // Looping wraps once past either end. Moving forward or standing still, a position beyond
        // the last moment's time returns to 0; moving backward, a position below 0 goes to the
        // last moment's time.
        if (inst->flags & InstanceFlag::TimelineLoops) {
            const float last = static_cast<float>(timeline->MaxMoment());
            if (s >= 0.0f && t->timelinePosition > last) t->timelinePosition = 0.0f;
            if (s < 0.0f && t->timelinePosition < 0.0f) t->timelinePosition = last;
        }
    }
}

bool HandleInstanceMovement(bool anyPath) {
    ProfileSection section(ProfileMarker::HandleInstanceMovement);
    CRoom* room = Room_Current();
    if (!room) return false;
    // A room with a physics world moves everything through that world and answers true, which
    // makes DoAStep skip the collision sweep.
    if (room->physicsWorld) {
        PhysicsWorldUpdate(room->physicsWorld, room->speed, anyPath);
        return true;
    }
    const int64_t stamp = InstanceCreationStamp++;
    CInstance* next = nullptr;
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        // Friction and gravity adjust the speed before the path update and the move. Every
        // instance in the active list moves, but only taking-part instances get End of Path.
        inst->ApplyFrictionAndGravity();
        if (inst->UpdatePath() && Sweep_TakesPart(inst, stamp)) {
            Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::EndOfPath);
        }
        inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    }
    return false;
}

void HandleOther() {
    ProfileSection section(ProfileMarker::HandleOther);
    CRoom* room = Room_Current();
    if (!room) return;
    int64_t stamp = InstanceCreationStamp++;
    // Outside Room fires once on leaving. The OutsideRoom flag stops repeats while the instance
    // stays out and is cleared when it comes back, so the next exit fires again.
    Sweep_ForEachListedInstance(EventType::Other, OtherEvent::OutsideRoom, [&](CInstance* inst) {
        if (!Sweep_TakesPart(inst, stamp)) return;
        if (InsideRoom(inst, room)) {
            inst->flags &= ~InstanceFlag::OutsideRoom;
        } else {
            if (!(inst->flags & InstanceFlag::OutsideRoom)) {
                Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::OutsideRoom);
            }
            inst->flags |= InstanceFlag::OutsideRoom;
        }
    });
    stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Other, OtherEvent::IntersectBoundary, [&](CInstance* inst) {
        if (!Sweep_TakesPart(inst, stamp)) return;
        // With a shape the event fires whenever the box is not wholly inside the room, including
        // when it is entirely outside; without one it fires only when the position is outside.
        if (inst->HasShape()) {
            if (WhollyInsideRoom(inst, room)) return;
        } else if (InsideRoom(inst, room)) {
            return;
        }
        Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::IntersectBoundary);
    });
    // View events run after both room events, against the same room.
    HandleViews(room);
}

// Numbers outside the asynchronous range return at once, as do the two excluded numbers.
void HandleAsyncEvent(int32_t number) {
    // The sweep leaves out number 65 and the networking events.
    if (number < OtherEvent::AsyncFirst || number > OtherEvent::AsyncLast || number == 65 ||
        number == OtherEvent::Networking) {
        return;
    }
    const int64_t stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Other, number, [&](CInstance* inst) {
        // Runs PerformEvent with the instance's object directly, rather than going through
        // Event_PerformInstance.
        if (Sweep_TakesPart(inst, stamp)) PerformEvent(inst, inst, inst->objectIndex, EventType::Other, number);
    });
}

void HandleNetworkEvent(bool throughInstanceFilter) {
    const int64_t stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Other, OtherEvent::Networking, [&](CInstance* inst) {
        if (!Sweep_TakesPart(inst, stamp)) return;
        // With the flag set, the event goes through Event_PerformInstance as in the other sweeps;
        // without it, PerformEvent runs it for the instance's object directly.
        if (throughInstanceFilter) {
            Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::Networking);
        } else {
            PerformEvent(inst, inst, inst->objectIndex, EventType::Other, OtherEvent::Networking);
        }
    });
}

void DoAStep() {
    const int64_t now = Timing_Time();
    // The delta is measured between step starts, so it includes the previous step's drawing and
    // any wait after it.
    g_StepDelta = now - s_StepStartTime;
    s_StepStartTime = now;

    TimingBar_Begin(0xff808080u, "Garbage Collector");
    // Garbage collection runs only for games using the object model.
    if (Header_State().objectModel) GC_Step();
    TimingBar_End();

    RenderStateCache::ApplyAll();
    // GameLoad_Apply runs before input is read and before any sweep of this step.
    GameLoad_Apply();

    TimingBar_Begin(0xff00ff00u, "IO&Drovan");
    IO_Update();
    PlatformServices_Tick();
    TimingBar_End();

    // The "Update" bar stays open until the particles have moved; an early
    // return leaves it to the overlay's frame end.
    TimingBar_Begin(0xff0000ffu, "Update");
    CRoom* room = Room_Current();
    bool anyTimeline = false;
    bool anyPath = false;
    if (room) {
        CInstance* next = nullptr;
        for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
            next = inst->next;
            // Previous positions are recorded before any event runs. The same pass notes whether
            // any path or timeline is in use, so the timeline sweep can be skipped and the physics
            // update is told whether paths exist.
            inst->xprevious = inst->x;
            inst->yprevious = inst->y;
            if (inst->pathTimeline) {
                inst->pathTimeline->pathPositionPrevious = inst->pathTimeline->pathPosition;
                if (inst->pathTimeline->pathIndex >= 0) anyPath = true;
            }
            if (inst->flags & InstanceFlag::TimelineRunning) anyTimeline = true;
            CInstance_UpdateAnimation(inst);
        }
        // Layers update only for format2 games.
        if (Header_State().format2) room->UpdateLayers();
    }

    HandleStep(StepEvent::Begin);
    // Each Check ends the step as soon as a sweep has asked for a room change; the remaining
    // sweeps, drawing, scrolling and the frame counter are then skipped for this step.
    if (Check()) return;
    Network_Service();
    Steam_RunFrame();
    if (Check()) return;
    if (anyTimeline) {
        HandleTimelines();
        if (Check()) return;
    }
    HandleAlarm();
    if (Check()) return;
    HandleKeyboard();
    if (Check()) return;
    if (Check()) return;  // an empty sweep slot
    HandleMouse();
    if (Check()) return;
    HandleStep(StepEvent::Normal);
    if (Check()) return;
    const bool physicsMoved = HandleInstanceMovement(anyPath);
    if (Check()) return;
    HandleOther();
    if (Check()) return;
    HandleAsyncEvents();
    if (Check()) return;
    // Collisions are left out when a physics world moved the instances.
    if (!physicsMoved) HandleCollision();
    if (Check()) return;
    HandleStep(StepEvent::End);
    if (Check()) return;
    ParticleSystem_UpdateAll();
    TimingBar_End();

    TimingBar_Begin(0xff00ffffu, "Draw");
    room = Room_Current();
    // Instances marked dead are removed before drawing.
    if (room) room->RemoveDeadInstances();
    if (g_RunState.drawingEnabled) {
        DrawRoom();
        // After drawing, the lists are applied only when drawing is enabled; they are applied
        // again after scrolling in every case.
        UpdateActiveLists();
    }
    TimingBar_End();

    TimingBar_Begin(0xff008080u, "Scroll");
    room = Room_Current();
    if (room) room->ScrollBackgrounds();
    UpdateActiveLists();
    // The counter rises only for a step that ran to its end.
    ++g_RunState.frameCounter;
    TimingBar_End();
}
