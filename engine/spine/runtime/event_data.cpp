/*
 * Creates and frees event definitions. The name is copied, and the other fields start zeroed
 * because SPINE_NEW zero-fills the record.
 */
#include "engine/spine/runtime/event_data.h"

#include "engine/spine/runtime/extension.h"

EventData* EventData_Create(const char* name) {
    EventData* self = SPINE_NEW(EventData);
    self->name = SPINE_COPY_STRING(name);
    return self;
}

void EventData_Dispose(EventData* self) {
    SPINE_FREE(self->audioPath);
    SPINE_FREE(self->stringValue);
    SPINE_FREE(self->name);
    SPINE_FREE(self);
}
