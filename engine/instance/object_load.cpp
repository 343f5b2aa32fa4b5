// The object chunk ("OBJT"): a count, then one entry offset per object index
// (0: no object there). An entry holds the name, the instance defaults, the
// parent, the physics part (by format version) and the event block. Every
// offset and count is checked against the file before it is followed.
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/event.h"
#include "engine/instance/object.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/game_header.h"
#include "engine/script/script_value.h"

bool Object_SpriteMarkSeen = false;

namespace {

// Reads the event block at `offset`; false when any part lies outside the file.
bool ReadEvents(CObject* o, uint32_t offset) {
    const uint8_t* head = GameFile_Range(offset, 4);
    if (!head) return false;
    const uint32_t types = GameFile_U32(head);
    if (!GameFile_Range(offset + 4, 4ull * types)) return false;
    for (uint32_t type = 0; type < types; ++type) {
        const uint32_t listOffset = GameFile_U32(head + 4 + 4 * type);
        if (listOffset == 0) continue;
        const uint8_t* list = GameFile_Range(listOffset, 4);
        if (!list) return false;
        const int32_t count = GameFile_I32(list);
        if (count <= 0) continue;
        if (!GameFile_Range(listOffset + 4, 4ull * static_cast<uint32_t>(count))) return false;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t entryOffset = GameFile_U32(list + 4 + 4 * i);
            const uint8_t* entry = GameFile_Range(entryOffset, 8);
            if (!entry) return false;
            const int32_t number = GameFile_I32(entry);
            CEvent* e = new CEvent();
            if (!e->Load(GameFile_Image(), GameFile_Size(), entryOffset)) {
                delete e;
                return false;
            }
            e->owner = o->index;
            o->ownEvents.push_back(e);
            o->events[Event_Key(static_cast<int32_t>(type), number)] = e;
        }
    }
    return true;
}

bool ReadObject(int32_t index, uint32_t offset, uint8_t version) {
    const uint8_t* e = GameFile_Range(offset, 32);
    if (!e) return false;
    CObject* o = new CObject();
    o->index = index;
    Object_Set(index, o);
    o->name = String_Duplicate(GameFile_String(GameFile_U32(e)));
    uint32_t sprite = GameFile_U32(e + 4);
    if ((sprite & 0x70000000u) == 0) {
        if (sprite & 0x80000000u) Object_SpriteMarkSeen = true;
        sprite &= 0x7FFFFFFFu;
    }
    o->spriteIndex = static_cast<int32_t>(sprite);
    o->flags = ObjectFlag::CollisionsEnabled;
    if (GameFile_U32(e + 8)) o->flags |= ObjectFlag::Visible;
    if (GameFile_U32(e + 12)) o->flags |= ObjectFlag::Solid;
    o->depth = GameFile_I32(e + 16);
    if (GameFile_U32(e + 20)) o->flags |= ObjectFlag::Persistent;
    o->parentIndex = GameFile_I32(e + 24);
    o->maskIndex = GameFile_I32(e + 28);

    uint64_t events = offset + 32ull;
    if (version >= 6) {
        const uint8_t* physics = GameFile_Range(offset + 32, 36);
        if (!physics) return false;
        const uint32_t points = GameFile_U32(physics + 32);
        const uint64_t pointsAt = offset + (version >= 9 ? 80ull : 68ull);
        if (points > GameFile_Size() / 8 || pointsAt + 8ull * points > GameFile_Size()) return false;
        events = pointsAt + 8ull * points;
    }
    if (events > GameFile_Size()) return false;
    return ReadEvents(o, static_cast<uint32_t>(events));
}

}  // namespace

bool Object_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        MainConsole->Output("OBJT chunk lists more objects than it holds\n");
        return false;
    }
    const uint8_t version = g_HeaderState.header.version;
    Object_SetCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        if (!ReadObject(static_cast<int32_t>(i), offset, version)) {
            MainConsole->Output("OBJT entry %u lies outside the file\n", i);
            Object_FreeAll();
            return false;
        }
    }
    Object_BuildHierarchy();
    return true;
}
