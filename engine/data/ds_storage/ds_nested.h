// Lists and maps may own nested lists and maps: an element or map value
// whose kind word carries KindMark::List or KindMark::Map holds, as a real,
// the handle of a container that it owns. These helpers destroy owned
// containers and copy them deeply, refusing to follow a cycle of marks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/script_value.h"

// The nested handle a marked value holds (the value truncated toward zero);
// false when the value carries no mark.
bool DsNested_Handle(const ScriptValue* v, int32_t* handle);

// Destroys the live container that a marked value owns: a map when the map
// mark is set, else a list. Containers being cleared further up the call
// chain are skipped, so a container that owns itself, or a cycle of them,
// ends instead of recursing forever.
void DsNested_DestroyMarked(const ScriptValue* v);

// The containers being copied on the current path of a deep copy.
struct DsCopyPath {
    std::vector<const void*> containers;
    bool Contains(const void* c) const;
};

// Stores into dst (released first) a copy of src. A marked src owning a live
// container gets a deep copy of that container under a new handle, marked
// the same way; a mark that names no live container, or a container already
// on the copy path (a cycle), is dropped and the plain handle kept.
void DsNested_CopyValue(ScriptValue* dst, const ScriptValue* src, DsCopyPath& path);
