// Stand-ins for the collision index calls of the instance model until the
// collision subsystem is built. Each keeps its real name and is a plain
// definition: when the real one is built, delete the stand-in (the linker
// reports the duplicate otherwise).
#pragma once

class CInstance;

// Queues the instance for the collision pass and for the update of its
// collision-index entry.
void Collision_MarkDirty(CInstance* instance);
// Takes the instance out of the collision index and both collision lists.
void Collision_RemoveInstance(CInstance* instance);
// Recomputes the integer bounding box from the mask or sprite, the scale and
// the angle, and clears the out-of-date flag.
void Compute_BoundingBox(CInstance* instance, bool update);
// Set once a collision query has put every instance into the index.
extern bool Collision_AllIndexed;
