/*
 * Creates and frees path constraint setup records. Each record owns its copied name and its bones
 * array, but not the bone data they point to.
 */
#include "engine/spine/runtime/path_constraint_data.h"

#include "engine/spine/runtime/extension.h"

PathConstraintData* PathConstraintData_Create(const char* name) {
    PathConstraintData* self = SPINE_NEW(PathConstraintData);
    self->name = SPINE_COPY_STRING(name);
    return self;
}

void PathConstraintData_Dispose(PathConstraintData* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self->bones);
    SPINE_FREE(self);
}
