/*
 * Creates and frees the setup record; Create fills only the name, and the rest is set by whoever
 * loads the constraint.
 */
#include "engine/spine/runtime/transform_constraint_data.h"

#include "engine/spine/runtime/extension.h"

TransformConstraintData* TransformConstraintData_Create(const char* name) {
    TransformConstraintData* self = SPINE_NEW(TransformConstraintData);
    self->name = SPINE_COPY_STRING(name);
    return self;
}

void TransformConstraintData_Dispose(TransformConstraintData* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self->bones);
    SPINE_FREE(self);
}
