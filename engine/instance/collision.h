// The collision index and the collision pass.
//
// In indexed mode (the collision-index option) the instances that can take
// part in collisions live in one spatial index; setters only queue a moved
// instance on the dirty list, and the index is brought up to date lazily, at
// the start of every pass and of every indexed query. Instances whose
// objects have Collision events also wait on the event list until they have
// searched the index for partners. Without the option the pass walks the
// object pairs that have Collision events and tests every instance of one
// against every instance of the other.
#pragma once

#include <cstdint>

#include "engine/instance/rtree.h"

class CInstance;
class CObject;

// Queues the instance for the collision pass and for the update of its
// collision-index entry.
void Collision_MarkDirty(CInstance* instance);

// A new instance of the room: its box enters the index, and it searches for
// partners in the next pass when its object has Collision events.
void Collision_AddInstance(CInstance* instance);

// Takes the instance out of the collision index and both collision lists.
void Collision_RemoveInstance(CInstance* instance);

// The bounding box of the instance changed from `previous` {left, top,
// right, bottom} to its current one: its index entry follows.
void Collision_UpdateTreeEntry(CInstance* instance, const int32_t previous[4]);

// Brings the boxes of every queued instance up to date; the dirty list is
// empty afterwards.
void Collision_ApplyDirty();

// Set once a collision query has put every instance into the index; cleared
// when the room state is reset.
extern bool Collision_AllIndexed;

// The collision sweep of the game step.
void HandleCollision();

// The spatial index replaced by an empty one and both lists emptied (room
// end, game end).
void Collision_ResetTree();

// A new index filled from the running room's active instances; with
// `clearMarks` no object stays marked as queried.
void Collision_RebuildTree(bool clearMarks);

// How a query on `target` searches: 2 linearly, 1 through the index, -1
// nothing can match. For an object target *object is the object (or null).
int32_t Collision_PrepareQuery(int32_t target, CObject** object);

// The index, made when there is none.
CInstanceRTree* Collision_Tree();
// The index as it is (null before the first use).
CInstanceRTree* Collision_TreeIfAny();

// The instance's box with left <= right and top <= bottom.
RTreeRect Collision_NormalisedBox(const CInstance* instance);

// Counters of the indexed pass: passes run so far.
int32_t Collision_PassNumber();
// Whether the instance waits on the event list / the dirty list.
bool Collision_OnEventList(const CInstance* instance);
bool Collision_OnDirtyList(const CInstance* instance);

// Every collision table back to its start state (tests, shut-down).
void Collision_Finalise();
