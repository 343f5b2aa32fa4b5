/*
 * Gives the collision index calls empty bodies, except that removal clears the instance's in-index
 * flag; Collision_AllIndexed stays false.
 */
#include "engine/instance/collision.h"
#include "engine/instance/instance.h"

#define STAND_IN

STAND_IN bool Collision_AllIndexed = false;

STAND_IN void Collision_MarkDirty(CInstance*) {}

STAND_IN void Collision_RemoveInstance(CInstance* instance) { instance->flags &= ~InstanceFlag::InCollisionIndex; }

STAND_IN void Collision_UpdateTreeEntry(CInstance*, const int32_t[4]) {}
