// Animation events of skeletons: the listener every skeleton instance's
// animation state carries, and the delivery of user events to the instance
// being drawn as its Other event 59 (Animation Event) with event_data
// describing the event.
#include <cstdint>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/data/ds_services.h"
#include "engine/spine/runtime/animation_state.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// Turns runtime animation callbacks into an event on the instance being drawn. The listener passes
// on the track index and event type, and only user events that carry event data go further. The
// handler builds a temporary ds_map holding the name, track, integer, float and string values. It
// publishes that map as the current event data, fires Other event 59 on the instance, then
// destroys the map and publishes -1. Each hook call is skipped when that hook is not installed,
// and an event that arrives while no instance is being drawn is dropped.
constexpr int32_t kOtherEvent = 7;
constexpr int32_t kAnimationEvent = 59;

// Passes a map handle, or -1 to clear it, to the sprite layer's event-data hook; does nothing when
// that hook is not installed.
void SetEventData(int32_t map) {
    if (SkeletonSprite_Hooks().setEventData != nullptr) SkeletonSprite_Hooks().setEventData(map);
}

}  // namespace

void SkeletonHook_AnimationListener(AnimationState*, AnimationEventType type, TrackEntry* entry, Event* event) {
    // A null track entry is reported as track 0.
    SkeletonHook_PerformAnimationEvent(entry != nullptr ? entry->trackIndex : 0, static_cast<int32_t>(type), event);
}

void SkeletonHook_PerformAnimationEvent(int32_t track, int32_t type, Event* event) {
    if (type != static_cast<int32_t>(AnimationEventType::Event) || event == nullptr || event->data == nullptr) return;
    CInstance* instance = Draw_CurrentInstance;
    if (instance == nullptr) return;
    const EventData* data = event->data;
    // The event's own string wins over the event data's default; with neither, an empty string is
    // sent.
    const char* text = event->stringValue != nullptr  ? event->stringValue
                       : data->stringValue != nullptr ? data->stringValue
                                                      : "";
    // Each key is followed by a number and a string: name and string pass their text with 0.0,
    // while track, integer and float pass their number with a null string.
    const int32_t map = DsMap_CreateFromArgs(5, "name", 0.0, data->name != nullptr ? data->name : "", "track",
                                             static_cast<double>(track), static_cast<const char*>(nullptr), "integer",
                                             static_cast<double>(event->intValue), static_cast<const char*>(nullptr),
                                             "float", static_cast<double>(event->floatValue),
                                             static_cast<const char*>(nullptr), "string", 0.0, text);
    // The map is published before the event runs so the event code can read it, and withdrawn
    // after the event has run.
    SetEventData(map);
    if (SkeletonSprite_Hooks().performEvent != nullptr)
        SkeletonSprite_Hooks().performEvent(instance, kOtherEvent, kAnimationEvent);
    // Take removes the map from the handle table under the data-structure mutex before it is
    // destroyed; a negative handle is not looked up.
    if (map >= 0) {
        DsMutexGuard lock;
        if (CDS_Map* m = DsMap_Table().Take(map)) {
            m->Destroy();
            delete m;
        }
    }
    // Clearing to -1 after the destruction keeps the freed handle from being read as the current
    // event data.
    SetEventData(-1);
}
