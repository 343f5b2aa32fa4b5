#include "engine/runner/game_step.h"

#include <cmath>

#include "engine/foundation/timing.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/room/room.h"
#include "engine/runner/input_record.h"
#include "engine/runner/run_state.h"
#include "engine/script/gc.h"
#include "engine/script/timeline.h"

int64_t g_StepStart = 0;
int64_t g_StepDelta = 0;
bool g_WindowVisible = true;

namespace {

bool TakesPart(const CInstance* inst, int64_t stamp) { return inst->IsActive() && inst->creationStamp <= stamp; }

bool RoomChangePending() { return g_RunState.newRoom != ROOM_NONE; }

// Applies the pending lists; true when the step must end (room change).
bool Check() {
    UpdateActiveLists();
    return RoomChangePending();
}

template <typename Visit>
void ForEachListedInstance(int32_t type, int32_t number, Visit visit) {
    for (int32_t objectIndex : Object_EventList(type, number)) {
        CObject* o = Object_Lookup(objectIndex);
        if (!o) continue;
        CInstance* next = nullptr;
        for (CInstance* inst = o->firstInstance; inst != nullptr; inst = next) {
            next = inst->objectNext;
            visit(inst);
        }
    }
}

// With a sprite or a mask the bounding box is tested, else the position.
bool InsideRoom(const CInstance* inst, const CRoom* room) {
    const float w = static_cast<float>(room->width);
    const float h = static_cast<float>(room->height);
    if (inst->HasShape()) {
        return inst->bboxRight >= 0 && static_cast<float>(inst->bboxLeft) <= w && inst->bboxBottom >= 0 &&
               static_cast<float>(inst->bboxTop) <= h;
    }
    return inst->x >= 0.0f && inst->x <= w && inst->y >= 0.0f && inst->y <= h;
}

bool WhollyInsideRoom(const CInstance* inst, const CRoom* room) {
    const float w = static_cast<float>(room->width);
    const float h = static_cast<float>(room->height);
    if (inst->HasShape()) {
        return inst->bboxLeft >= 0 && static_cast<float>(inst->bboxRight) <= w && inst->bboxTop >= 0 &&
               static_cast<float>(inst->bboxBottom) <= h;
    }
    return inst->x >= 0.0f && inst->x <= w && inst->y >= 0.0f && inst->y <= h;
}

}  // namespace

void Sweep_PerformEvent(int32_t type, int32_t number) {
    const int64_t stamp = InstanceCreationStamp++;
    ForEachListedInstance(type, number, [&](CInstance* inst) {
        if (TakesPart(inst, stamp)) Event_PerformInstance(inst, inst, type, number);
    });
}

void CInstance_UpdateAnimation(CInstance* inst) {
    // Sprite speed types belong to sprites; without one the image speed is
    // added as it stands.
    inst->imageIndex += inst->imageSpeed;
    const float n = inst->GetImageNumber();
    if (n <= 0.0f) return;  // no frames: nothing to wrap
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
    const int64_t stamp = InstanceCreationStamp++;
    for (int32_t alarm = 0; alarm < 12; ++alarm) {
        ForEachListedInstance(EventType::Alarm, alarm, [&](CInstance* inst) {
            if (!TakesPart(inst, stamp)) return;
            if (inst->alarms[alarm] < 0) return;
            --inst->alarms[alarm];
            if (inst->alarms[alarm] == 0) Event_PerformInstance(inst, inst, EventType::Alarm, alarm);
        });
    }
}

void HandleTimelines() {
    CRoom* room = Room_Current;
    if (!room) return;
    const int64_t stamp = InstanceCreationStamp++;
    CInstance* next = nullptr;
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!TakesPart(inst, stamp) || !(inst->flags & InstanceFlag::TimelineRunning) || !inst->pathTimeline) continue;
        InstancePathTimeline* t = inst->pathTimeline;
        CTimeLine* timeline = TimeLine_Get(t->timelineIndex);
        if (!timeline || timeline->GetCount() < 1) continue;
        const float p = t->timelinePosition;
        const float s = t->timelineSpeed;
        const float q = t->timelinePositionPrevious;
        const int32_t index = t->timelineIndex;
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
        if (t->timelinePosition == p) t->timelinePosition = p + s;
        t->timelinePositionPrevious = p;
        if (inst->flags & InstanceFlag::TimelineLoops) {
            const float last = static_cast<float>(timeline->MaxMoment());
            if (s >= 0.0f && t->timelinePosition > last) t->timelinePosition = 0.0f;
            if (s < 0.0f && t->timelinePosition < 0.0f) t->timelinePosition = last;
        }
    }
}

bool HandleInstanceMovement(bool) {
    ProfileSection section(ProfileMarker::HandleInstanceMovement);
    CRoom* room = Room_Current;
    if (!room) return false;
    ++InstanceCreationStamp;
    CInstance* next = nullptr;
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (inst->hspeed != 0.0f || inst->vspeed != 0.0f) inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    }
    return false;
}

void HandleOther() {
    ProfileSection section(ProfileMarker::HandleOther);
    CRoom* room = Room_Current;
    if (!room) return;
    int64_t stamp = InstanceCreationStamp++;
    ForEachListedInstance(EventType::Other, OtherEvent::OutsideRoom, [&](CInstance* inst) {
        if (!TakesPart(inst, stamp)) return;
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
    ForEachListedInstance(EventType::Other, OtherEvent::IntersectBoundary, [&](CInstance* inst) {
        if (!TakesPart(inst, stamp)) return;
        if (inst->HasShape()) {
            if (WhollyInsideRoom(inst, room)) return;
        } else if (InsideRoom(inst, room)) {
            return;
        }
        Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::IntersectBoundary);
    });
}

void HandleAsyncEvent(int32_t number) {
    if (number < OtherEvent::AsyncFirst || number > OtherEvent::AsyncLast || number == 65 || number == 68) return;
    const int64_t stamp = InstanceCreationStamp++;
    ForEachListedInstance(EventType::Other, number, [&](CInstance* inst) {
        if (TakesPart(inst, stamp)) PerformEvent(inst, inst, inst->objectIndex, EventType::Other, number);
    });
}

void DoAStep() {
    const int64_t now = Timing_Time();
    g_StepDelta = now - g_StepStart;
    g_StepStart = now;

    GC_Step();
    IO_Update();

    CRoom* room = Room_Current;
    bool anyTimeline = false;
    bool anyPath = false;
    if (room) {
        CInstance* next = nullptr;
        for (CInstance* inst = room->activeFirst; inst != nullptr; inst = next) {
            next = inst->next;
            inst->xprevious = inst->x;
            inst->yprevious = inst->y;
            if (inst->pathTimeline) {
                inst->pathTimeline->pathPositionPrevious = inst->pathTimeline->pathPosition;
                if (inst->pathTimeline->pathIndex >= 0) anyPath = true;
            }
            if (inst->flags & InstanceFlag::TimelineRunning) anyTimeline = true;
            CInstance_UpdateAnimation(inst);
        }
    }

    HandleStep(1);
    if (Check()) return;
    // Sockets and store callbacks are served here.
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
    HandleStep(0);
    if (Check()) return;
    const bool physicsMoved = HandleInstanceMovement(anyPath);
    if (Check()) return;
    HandleOther();
    if (Check()) return;
    HandleAsyncEvents();
    if (Check()) return;
    if (!physicsMoved) {
        // The collision pass of the instance code runs here once it exists.
    }
    if (Check()) return;
    HandleStep(2);
    if (Check()) return;

    room = Room_Current;
    if (room) room->RemoveDeadInstances();
    if (g_RunState.drawingEnabled) UpdateActiveLists();
    if (room) room->ScrollBackgrounds();
    UpdateActiveLists();
    ++g_RunState.frameCounter;
}
