/*
 * Runs object event handlers while keeping a shared nesting counter and applying a room-change
 * filter. PerformEvent does the core work: it finds the handler, guards the depth, and swaps the
 * global CurrentEvent record around the handler's run. The Event_Perform entry points first apply
 * the filter, which reads the pending new-room code through a bound pointer. Event_Inherited uses
 * the record PerformEvent leaves behind and climbs from the handler's owner to its parent.
 */
#include "engine/instance/event_dispatch.h"

#include "engine/instance/event.h"
#include "engine/instance/event_data.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_number.h"

namespace {

int32_t g_EventDataMap = -1;

int32_t g_Depth = 0;
constexpr int32_t kNoRoomChange = -1;
// Always points at a valid int: the local -1 by default or after binding null, so
// RoomChangePending can dereference it without a check.
const int32_t* g_NewRoomCode = &kNoRoomChange;

bool RoomChangePending() { return *g_NewRoomCode != kNoRoomChange; }

bool RoomIsPersistent() { return Room_CurrentInstances != nullptr && Room_CurrentInstances->persistent; }

}  // namespace

int32_t Event_DataMap() { return g_EventDataMap; }
void Event_SetDataMap(int32_t map) { g_EventDataMap = map; }

int32_t Event_Depth() { return g_Depth; }

void Event_BindNewRoomCode(const int32_t* code) { g_NewRoomCode = code ? code : &kNoRoomChange; }

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number) {
    CObject* o = Object_Lookup(objectIndex);
    if (!o) return;
    CEvent* handler = o->FindEvent(type, number);
    if (!handler) return;
    // The counter rises before the check and falls after either branch, so it stays balanced even
    // when a call is refused; the call entered at depth 32 is the first one refused.
    const int32_t depth = g_Depth++;
    if (depth >= kPerformEventMaxDepth) {
        Error_Runtime("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    } else {
        // Saved and restored around the run so that, once nested events return, Event_Inherited in
        // the outer handler still sees its own object, type and number. The handler's owner is
        // recorded rather than objectIndex, so inheriting from an inherited handler climbs one
        // level further.
        CurrentEventRecord saved = CurrentEvent;
        CurrentEvent.objectIndex = handler->owner;
        CurrentEvent.eventType = type;
        CurrentEvent.eventNumber = number;
        handler->Execute(self, other);
        CurrentEvent = saved;
    }
    --g_Depth;
}

bool Event_PassesRoomChangeFilter(const CInstance* self, int32_t type) {
    // Clean-up ignores pending room changes and runs unless an error abort is under way.
    // Otherwise, while a change is pending, only persistent instances or instances in a persistent
    // room pass, and then only for the five listed types.
    if (type == EventType::CleanUp) return !Error_State().aborting;
    if (!RoomChangePending()) return true;
    if (!(self && self->IsPersistent()) && !RoomIsPersistent()) return false;
    return type == EventType::Create || type == EventType::Destroy || type == EventType::Alarm ||
           type == EventType::Other || type == EventType::PreCreate;
}

void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number) {
    if (!Event_PassesRoomChangeFilter(self, type)) return;
    PerformEvent(self, other, objectIndex, type, number);
}

void Event_PerformInstance(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    if (!self) return;
    if (!Event_PassesRoomChangeFilter(self, type)) return;
    PerformEvent(self, other, self->objectIndex, type, number);
}

void Event_PerformAll(int32_t type, int32_t number) {
    // Checked once here and again for each instance, because a handler may start a room change
    // partway through the walk; next is read before each handler runs.
    if (RoomChangePending() || Room_CurrentInstances == nullptr) return;
    CInstance* next = nullptr;
    for (CInstance* inst = Room_CurrentInstances->activeFirst; inst != nullptr; inst = next) {
        next = inst->next;
        if (!inst->IsActive()) continue;
        bool run;
        if (type == EventType::CleanUp) {
            run = !Error_State().aborting;
        } else if (!RoomChangePending()) {
            run = true;
        } else {
            bool kept = inst->IsPersistent() || RoomIsPersistent();
            if (type == EventType::Create || type == EventType::Destroy) {
                run = kept;
            } else {
                run = kept && (type == EventType::Alarm || type == EventType::Other || type == EventType::PreCreate);
            }
        }
        if (run) PerformEvent(inst, inst, inst->objectIndex, type, number);
    }
}

void Event_Inherited(CInstance* self, CInstance* other) {
    const CObject* running = Object_Lookup(CurrentEvent.objectIndex);
    if (!running) return;
    const int32_t parent = running->parentIndex;
    if (!Object_Exists(parent)) return;
    Event_PerformObject(self, other, parent, CurrentEvent.eventType, CurrentEvent.eventNumber);
}

void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    Event_PerformInstance(self, other, type, number);
}

void Event_User(CInstance* self, CInstance* other, int32_t n) {
    // Wrapping as script integers do: n near the top of the range overflowed.
    Event_PerformInstance(self, other, EventType::Other, Int32_Add(n, 10));
}
