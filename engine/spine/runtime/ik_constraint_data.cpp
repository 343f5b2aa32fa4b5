/*
 * Creates the setup record of an IK constraint with a copied name, bend direction 1 and mix 1, and
 * frees it together with its name and bones array.
 */
#include "engine/spine/runtime/ik_constraint_data.h"

#include "engine/spine/runtime/extension.h"

IkConstraintData* IkConstraintData_Create(const char* name) {
    IkConstraintData* self = SPINE_NEW(IkConstraintData);
    self->name = SPINE_COPY_STRING(name);
    self->bendDirection = 1;
    self->mix = 1;
    return self;
}

void IkConstraintData_Dispose(IkConstraintData* self) {
    SPINE_FREE(self->name);
    SPINE_FREE(self->bones);
    SPINE_FREE(self);
}
