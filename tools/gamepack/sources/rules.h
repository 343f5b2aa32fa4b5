// The game's data contract as one table of rules. Each row has a name; a
// broken rule stops the pack with "<file>: rule "<name>": <what is wrong>".
#pragma once

#include <string>
#include <vector>

#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

enum class RuleKind {
    FixedIndices,        // every identity list is dense and ascending from 0
    FrameCounts,         // every sprite has at least its list's min_frames
    RoomCodesBound,      // every ROOMCODE entry is bound by its room's source
    RoomHoldsObjects,    // `rooms` each place an instance of every one of `objects`
    RoomHasLayer,        // `rooms` (or, with no rooms, every room placing one of `objects`) have `layer`
    HiddenUnderFill,     // in `rooms` (every room having `layer` when empty), `layer` starts hidden only
                         // when a visible opaque colour fill lies in front of it: hiding it changes no pixel
    SharedUniformOrder,  // `shaders` declare the same uniforms in the same order
    NoOverlap,           // in `rooms` (every room when empty), no two instances of `objects` overlap (hit
                         // boxes from `box` when given, else from the object's sprite or mask)
};

struct Rule {
    std::string name;
    RuleKind kind;
    std::vector<std::string> rooms = {};
    std::vector<std::string> objects = {};
    std::vector<std::string> shaders = {};
    std::string layer = {};
    // NoOverlap: the hit box, relative to the instance's position, {left,
    // top, right, bottom}, edges included (the pick test counts a point on an
    // edge). Empty: the box game/identity/hitboxes.def gives the object (or
    // the nearest parent listed there), else the sprite's box. A box written
    // here is the reach of a figure whose box its Create computes.
    std::vector<int32_t> box = {};
    // NoOverlap with a listed box: how far the figure's box can grow past
    // the listed one in play, {left, top, right, bottom}, outwards.
    std::vector<int32_t> grow = {};
};

// The fixed hit box game/identity/hitboxes.def lists for an object, walking
// up its parents; false when neither it nor a parent is listed.
bool ListedHitBox(const Identity& identity, const std::string& object, std::vector<int32_t>* box);

// The game's table (tools/gamepack/sources/rules.cpp).
const std::vector<Rule>& GameRules();

// Checks the rows that need only the identity lists (fixed indices) when
// `listsOnly`, else every other row. A row naming a room, object, shader or
// layer the lists do not hold is itself broken.
void CheckRules(const std::vector<Rule>& rules, const PackModel& model, bool listsOnly);

}  // namespace gamepack::src
