// The collision index and the collision pass.
//
// In indexed mode (the collision-index option) the instances that can take
// part in collisions are entered in one index; setters only queue a moved
// instance on the dirty list, and the entries' boxes are brought up to date
// lazily, at the start of every pass and of every indexed query. Instances
// whose objects have Collision events also wait on the event list until they
// have searched the index for partners: the pass searches the entries
// through a grid rebuilt from them in one linear sweep whenever any changed,
// and takes the partners each instance finds in ascending id order. The
// queries search the spatial tree, which learns changed entries only when
// it is asked for (Collision_Tree), so a room that moves thousands of
// instances and queries none pays nothing for the tree. Without the option
// the pass walks the object pairs that have Collision events and tests every
// instance of one against every instance of the other.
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

// The spatial tree of the index, made when there is none, with every
// change of the entries applied.
CInstanceRTree* Collision_Tree();
// The same, or null before the first use.
CInstanceRTree* Collision_TreeIfAny();

// Test seam: with `on` the pass searches the spatial tree instead of the
// grid, and the tree follows every entry change at once (the index as it
// was before the grid); `sortedPartners` takes each instance's partners in
// id order there too, else in the tree's order.
void Collision_SetReferencePass(bool on, bool sortedPartners);
// The pairs the last indexed pass found, in order: pairs[2k] searched and
// found pairs[2k + 1]. Copies at most `capacity` pairs; returns how many
// were found.
int32_t Collision_LastPassPairs(const CInstance** pairs, int32_t capacity);

// The instance's box with left <= right and top <= bottom.
RTreeRect Collision_NormalisedBox(const CInstance* instance);

// Counters of the indexed pass: passes run so far.
int32_t Collision_PassNumber();
// Whether the instance waits on the event list / the dirty list.
bool Collision_OnEventList(const CInstance* instance);
bool Collision_OnDirtyList(const CInstance* instance);

// Every collision table back to its start state (tests, shut-down).
void Collision_Finalise();
