// Variable id -> value cell of an object without flat slots, and the set of
// object pointers the collector's remembered sets use.
#pragma once

#include <cstdint>

#include "engine/script/robin_hood_map.h"
#include "engine/script/script_value.h"

struct DVObjectBase;

constexpr uint32_t kPropertyMapFirstCapacity = 8;
constexpr uint32_t kPointerSetFirstCapacity = 16;

class CPropertyMap : public RobinHoodMap<int32_t, ScriptValue*, IdKeyPolicy> {
public:
    explicit CPropertyMap(uint32_t capacity = kPropertyMapFirstCapacity) : RobinHoodMap(capacity) {}
};

class CPointerSet : public RobinHoodMap<const void*, DVObjectBase*, PointerKeyPolicy> {
public:
    explicit CPointerSet(uint32_t capacity = kPointerSetFirstCapacity) : RobinHoodMap(capacity) {}

    void Insert(DVObjectBase* object) { RobinHoodMap::Insert(object, object); }
    bool Remove(DVObjectBase* object) { return RobinHoodMap::Remove(object); }
    // Present and holding a value.
    bool Contains(DVObjectBase* object) const {
        DVObjectBase* const* v = Find(object);
        return v != nullptr && *v != nullptr;
    }
};
