// Running events: PerformEvent finds an object's handler (inherited ones
// included), records the running event and runs its code; the Event_Perform
// forms add the filter that holds events back while a room change is
// pending.
#pragma once

#include <cstdint>

class CInstance;

// Nesting deeper than this is refused with a fatal error.
constexpr int32_t kPerformEventMaxDepth = 32;

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
// The filter, then PerformEvent with the given object.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
// The filter, then PerformEvent with self's own object; nothing for a null self.
void Event_PerformInstance(CInstance* self, CInstance* other, int32_t type, int32_t number);
// The event on every active instance of the current room, in list order.
void Event_PerformAll(int32_t type, int32_t number);
// Whether the filter lets the event run on self now.
bool Event_PassesRoomChangeFilter(const CInstance* self, int32_t type);
// The parent's handler of the running event, run for (self, other) with the
// filter; nothing at the top of the chain.
void Event_Inherited(CInstance* self, CInstance* other);
// event_perform: Event_PerformInstance.
void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number);
// event_user(n): Other event 10 + n.
void Event_User(CInstance* self, CInstance* other, int32_t n);
// Nesting depth of PerformEvent calls in progress.
int32_t Event_Depth();
// Where the filter reads the pending new-room code (-1: none pending). The
// run state binds its own when it is linked in; until then no change is
// ever pending.
void Event_BindNewRoomCode(const int32_t* code);
