// The object family the variable tests target: objects 0 "obj_parent",
// 1 "obj_child" (child of 0) and 2 "obj_lonely", and instances of them with
// room for user variables.
#pragma once

#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/script/script_value.h"

namespace objtest {

// Fills a fresh object table with the three objects.
inline void AddObjectFamily() {
    Object_InitTable();
    Object_SetCount(3);
    const char* names[] = {"obj_parent", "obj_child", "obj_lonely"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* o = new CObject();
        o->name = String_Duplicate(names[i]);
        o->index = i;
        o->parentIndex = i == 1 ? 0 : -1;
        Object_Set(i, o);
    }
}

// An instance in the id map, and in the room's active list when inRoom;
// its user variables live in the property map.
inline CInstance* MakeFamilyInstance(CRoom& room, int32_t id, int32_t object, float x, bool inRoom,
                                     bool inObjectList) {
    auto* i = new CInstance(id, object, inObjectList, x, 0.0f);
    i->slotCount = 4;
    Instance_AddToIdMap(i);
    if (inRoom) room.InsertByDepth(i);
    return i;
}

}  // namespace objtest
