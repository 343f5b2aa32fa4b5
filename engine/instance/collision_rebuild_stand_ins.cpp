/*
 * Collision_RebuildTree accepts its flag and does nothing.
 */
#include "engine/instance/collision.h"

#define STAND_IN

STAND_IN void Collision_RebuildTree(bool) {}
