/*
 * Creates and frees event records. SPINE_NEW zero-fills, so the values and the string pointer
 * start empty.
 */
#include "engine/spine/runtime/event.h"

#include "engine/spine/runtime/extension.h"

Event* Event_Create(float time, EventData* data) {
    Event* self = SPINE_NEW(Event);
    self->data = data;
    self->time = time;
    return self;
}

void Event_Dispose(Event* self) {
    SPINE_FREE(self->stringValue);
    SPINE_FREE(self);
}
