// The collision index and the collision pass.
#pragma once

#include <cstdint>

class CInstance;

// Queues the instance for the collision pass and for the update of its
// collision-index entry.
void Collision_MarkDirty(CInstance* instance);

// Takes the instance out of the collision index and both collision lists.
void Collision_RemoveInstance(CInstance* instance);

// The bounding box of the instance changed from `previous` {left, top,
// right, bottom} to its current one: its index entry follows.
void Collision_UpdateTreeEntry(CInstance* instance, const int32_t previous[4]);

// Set once a collision query has put every instance into the index.
extern bool Collision_AllIndexed;

// The collision sweep of the game step.
void HandleCollision();

// The spatial index replaced by an empty one (room end, game end).
void Collision_ResetTree();

// A new index with every instance of the current room entered again; with
// clearObjectMarks the queried flag of every object is cleared.
void Collision_RebuildTree(bool clearObjectMarks);
