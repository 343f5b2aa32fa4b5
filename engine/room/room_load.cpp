// The room chunk ("ROOM"): a count, then one entry offset per room index
// (0: no room there). Of each entry the runner reads the name, size, speed,
// persistence, colour, creation code, the background slots and the instance
// placements; every offset and count is checked against the file.
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/room/room.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/game_header.h"
#include "engine/script/code.h"
#include "engine/script/script_value.h"

namespace {

constexpr uint32_t kEntrySize = 56;
constexpr uint32_t kBackgroundSize = 40;
constexpr uint32_t kPlacementSize = 48;

float F32(const uint8_t* p) {
    uint32_t bits = GameFile_U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

CCode* CodeFor(int32_t codeIndex) {
    if (codeIndex < 0) return nullptr;
    return Code_Get(Code_Create(codeIndex, 0));
}

// A list {count, offsets} at `offset`: the record offsets, or false when the
// list does not lie inside the file. An offset of 0 is an empty list.
bool ReadList(uint32_t offset, uint32_t recordSize, std::vector<const uint8_t*>* records) {
    records->clear();
    if (offset == 0) return true;
    const uint8_t* head = GameFile_Range(offset, 4);
    if (!head) return false;
    const int32_t count = GameFile_I32(head);
    if (count <= 0) return true;
    if (!GameFile_Range(offset + 4, 4ull * static_cast<uint32_t>(count))) return false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = GameFile_Range(GameFile_U32(head + 4 + 4 * i), recordSize);
        if (!r) return false;
        records->push_back(r);
    }
    return true;
}

bool ReadRoom(CRoom* room, uint32_t offset) {
    const uint8_t* e = GameFile_Range(offset, kEntrySize);
    if (!e) return false;
    room->stored = true;
    room->name = String_Duplicate(GameFile_String(GameFile_U32(e)));
    room->width = GameFile_I32(e + 8);
    room->height = GameFile_I32(e + 12);
    room->speed = GameFile_I32(e + 16);
    room->persistent = GameFile_U32(e + 20) != 0;
    room->colour = GameFile_U32(e + 24);
    room->showColour = GameFile_U32(e + 28) != 0;
    room->creationCode = CodeFor(GameFile_I32(e + 32));
    room->viewsEnabled = (GameFile_U32(e + 36) & 1u) != 0;

    std::vector<const uint8_t*> records;
    if (!ReadList(GameFile_U32(e + 40), kBackgroundSize, &records)) return false;
    for (size_t i = 0; i < records.size() && i < 8; ++i) {
        const uint8_t* b = records[i];
        RoomBackground& slot = room->backgrounds[i];
        slot.visible = GameFile_U32(b) != 0;
        slot.foreground = GameFile_U32(b + 4) != 0;
        slot.index = GameFile_I32(b + 8);
        slot.x = static_cast<float>(GameFile_I32(b + 12));
        slot.y = static_cast<float>(GameFile_I32(b + 16));
        slot.tileX = GameFile_U32(b + 20) != 0;
        slot.tileY = GameFile_U32(b + 24) != 0;
        slot.hspeed = static_cast<float>(GameFile_I32(b + 28));
        slot.vspeed = static_cast<float>(GameFile_I32(b + 32));
    }

    if (!ReadList(GameFile_U32(e + 48), kPlacementSize, &records)) return false;
    room->placements.reserve(records.size());
    for (const uint8_t* r : records) {
        RoomInstancePlacement p;
        p.x = static_cast<float>(GameFile_I32(r));
        p.y = static_cast<float>(GameFile_I32(r + 4));
        p.objectIndex = GameFile_I32(r + 8);
        p.id = GameFile_I32(r + 12);
        p.creationCode = CodeFor(GameFile_I32(r + 16));
        p.xscale = F32(r + 20);
        p.yscale = F32(r + 24);
        p.imageSpeed = F32(r + 28);
        p.imageIndex = GameFile_I32(r + 32);
        p.colour = GameFile_U32(r + 36);
        p.angle = F32(r + 40);
        p.preCreationCode = CodeFor(GameFile_I32(r + 44));
        room->placements.push_back(p);
    }
    return true;
}

}  // namespace

bool Room_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        MainConsole->Output("ROOM chunk lists more rooms than it holds\n");
        return false;
    }
    Room_FreeAll();
    Room_SetTableLength(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        CRoom* room = new CRoom();
        if (!ReadRoom(room, offset)) {
            delete room;
            MainConsole->Output("ROOM entry %u lies outside the file\n", i);
            Room_FreeAll();
            return false;
        }
        Room_SetSlot(static_cast<int32_t>(i), room);
    }
    return true;
}

int32_t Room_First() { return Header_RoomOrderAt(g_HeaderState.header, 0); }

int32_t Room_Last() {
    return Header_RoomOrderAt(g_HeaderState.header, g_HeaderState.header.roomOrderCount - 1);
}
