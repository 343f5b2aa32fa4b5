// The path table: paths by index with their names.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/runtime_error.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"

namespace {

struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};

std::vector<PathSlot> s_Paths;

bool InRange(int32_t index) { return index >= 0 && index < static_cast<int32_t>(s_Paths.size()); }

int32_t Append(std::unique_ptr<CPath> path) {
    const auto index = static_cast<int32_t>(s_Paths.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    s_Paths.push_back({std::move(path), name});
    return index;
}

}  // namespace

void Path_FreeAll() {
    s_Paths.clear();
    s_Paths.shrink_to_fit();
}

int32_t Path_CountUsed() {
    int32_t n = 0;
    for (const PathSlot& s : s_Paths) n += s.path != nullptr ? 1 : 0;
    return n;
}

int32_t PathResource_Count() { return static_cast<int32_t>(s_Paths.size()); }

bool PathResource_Exists(int32_t index) { return PathResource_Get(index) != nullptr; }

CPath* PathResource_Get(int32_t index) { return InRange(index) ? s_Paths[static_cast<size_t>(index)].path.get() : nullptr; }

const char* PathResource_GetName(int32_t index) {
    return PathResource_Exists(index) ? s_Paths[static_cast<size_t>(index)].name.c_str() : "<undefined>";
}

int32_t PathResource_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_Paths.size(); ++i)
        if (s_Paths[i].path != nullptr && s_Paths[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t PathResource_Add() { return Append(std::make_unique<CPath>()); }

int32_t PathResource_Duplicate(int32_t index) {
    const CPath* source = PathResource_Get(index);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CPath>();
    copy->Assign(*source);
    return Append(std::move(copy));
}

bool PathResource_Assign(int32_t target, int32_t source) {
    if (!PathResource_Exists(source) || !InRange(target)) return false;
    if (target == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = s_Paths[static_cast<size_t>(target)];
    if (slot.path == nullptr) slot.path = std::make_unique<CPath>();
    slot.path->Assign(*PathResource_Get(source));
    return true;
}

bool PathResource_Delete(int32_t index) {
    if (!PathResource_Exists(index)) return false;
    PathSlot& slot = s_Paths[static_cast<size_t>(index)];
    slot.path.reset();
    slot.name.clear();
    return true;
}
