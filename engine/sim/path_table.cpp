// The path table: paths by index with their names, filled from the game
// file's PATH chunk and by the path builtins.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"

namespace {

// A null path marks an empty slot, left by a delete or by a null chunk entry.
struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};

// Indices are positions in this vector. Slots are only ever appended or emptied, never removed one
// at a time, so an index stays valid until the whole table is freed.
std::vector<PathSlot> s_Paths;

bool InRange(int32_t index) { return index >= 0 && index < static_cast<int32_t>(s_Paths.size()); }

// The name is built from the index the new slot gets. For example, appending to a table of 5 slots
// gives "__newpath5".
int32_t Append(std::unique_ptr<CPath> path) {
    const auto index = static_cast<int32_t>(s_Paths.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    s_Paths.push_back({std::move(path), name});
    return index;
}

}  // namespace

void PathResource_FreeAll() {
    s_Paths.clear();
    // shrink_to_fit also releases the vector's capacity.
    s_Paths.shrink_to_fit();
}

void PathResource_InitTable() { PathResource_FreeAll(); }

namespace {

// One entry of the chunk: name offset, kind, closed, precision, point count,
// then x, y and speed of each point as 32-bit floats. False when the entry
// does not fit inside the chunk or its name lies outside the image.
bool LoadEntry(const uint8_t* entry, const uint8_t* chunkEnd, PathSlot* slot) {
    constexpr uint64_t kHeader = 20, kPoint = 12;
    const auto room = static_cast<uint64_t>(chunkEnd - entry);
    if (room < kHeader) return false;
    const int32_t count = GameFile_I32(entry + 16);
    // The header is subtracted before comparing, and count * 12 fits in 64 bits for any 32-bit
    // count, so the check cannot wrap. For example, 44 bytes of room fit a header and two points.
    if (count < 0 || static_cast<uint64_t>(count) * kPoint > room - kHeader) return false;
    const uint32_t nameOffset = GameFile_U32(entry);
    // Offset 0 means an empty name. Any other offset for which GameFile_String answers null fails
    // the entry.
    const char* name = nameOffset == 0 ? "" : GameFile_String(nameOffset);
    if (name == nullptr) return false;

    std::vector<PathPoint> points(static_cast<size_t>(count));
    const uint8_t* at = entry + kHeader;
    for (PathPoint& p : points) {
        // Each float is read as 32 raw bits and copied into place bit for bit with memcpy, instead
        // of through a pointer cast.
        const uint32_t bits[3] = {GameFile_U32(at), GameFile_U32(at + 4), GameFile_U32(at + 8)};
        std::memcpy(&p.x, &bits[0], 4);
        std::memcpy(&p.y, &bits[1], 4);
        std::memcpy(&p.speed, &bits[2], 4);
        at += kPoint;
    }
    slot->path = std::make_unique<CPath>();
    // Kind is at +4, closed (any non-zero value) at +8 and precision at +12. SetFromData keeps the
    // kind as it is and clamps the precision.
    slot->path->SetFromData(GameFile_I32(entry + 4), GameFile_I32(entry + 8) != 0, GameFile_I32(entry + 12),
                            std::move(points));
    slot->name = name;
    return true;
}

}  // namespace

bool PathResource_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    PathResource_FreeAll();
    uint32_t count = 0;
    if (!GameFile_ChunkListCount(chunk, length, &count)) return false;
    // The table is sized first so that each entry fills its own slot. A null entry leaves its slot
    // empty.
    s_Paths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = nullptr;
        if (!GameFile_ChunkListEntry(chunk, length, count, i, &entry) ||
            (entry != nullptr && !LoadEntry(entry, chunk + length, &s_Paths[i]))) {
            // Nothing of a malformed chunk stays in the table.
            PathResource_FreeAll();
            return false;
        }
    }
    return true;
}

// Only occupied slots are counted, while PathResource_Count also includes empty ones.
int32_t PathResource_CountUsed() {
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

// Empty slots are skipped, so a deleted path's cleared name never matches. When names repeat, the
// lowest index wins.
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
    // Existence is checked before self-assignment, so assigning a missing path to itself fails
    // without the self-assignment message.
    if (!PathResource_Exists(source) || !InRange(target)) return false;
    if (target == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = s_Paths[static_cast<size_t>(target)];
    // A refilled slot keeps its name as it is, which is empty after a delete.
    if (slot.path == nullptr) slot.path = std::make_unique<CPath>();
    slot.path->Assign(*PathResource_Get(source));
    return true;
}

bool PathResource_Delete(int32_t index) {
    if (!PathResource_Exists(index)) return false;
    PathSlot& slot = s_Paths[static_cast<size_t>(index)];
    // Any CPath* taken from this slot earlier no longer points to a live path.
    slot.path.reset();
    slot.name.clear();
    return true;
}
