// The room chunk ("ROOM"): a count, then one entry offset per room index
// (0: no room there). Every offset and count is checked against the file;
// the file image is only read, so reading it again gives the same rooms.
#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/script/code.h"
#include "engine/script/script_value.h"

namespace {

constexpr uint32_t kEntrySize = 56;
constexpr uint32_t kEntrySizePhysics = 88;
constexpr uint32_t kEntrySizeLayers = 92;
constexpr uint32_t kBackgroundSize = 40;
constexpr uint32_t kViewSize = 56;
constexpr uint32_t kRecordSize = 48;
constexpr int32_t kSlots = 8;

float RoomLoadF32(const uint8_t* p) {
    const uint32_t bits = GameFile_U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A list {count, offsets} at `offset`: the record pointers (at most `limit`
// of them), or false when the list or a record it names does not lie inside
// the file. An offset of 0 or a count of 0 or less is an empty list.
bool ReadList(uint32_t offset, uint32_t recordSize, uint32_t limit, std::vector<const uint8_t*>* records) {
    records->clear();
    if (offset == 0) return true;
    const uint8_t* head = GameFile_Range(offset, 4);
    if (!head) return false;
    const int32_t count = GameFile_I32(head);
    if (count <= 0) return true;
    if (!GameFile_Range(offset + 4ull, 4ull * static_cast<uint32_t>(count))) return false;
    const uint32_t n = static_cast<uint32_t>(count) < limit ? static_cast<uint32_t>(count) : limit;
    records->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = GameFile_Range(GameFile_U32(head + 4 + 4 * i), recordSize);
        if (!r) return false;
        records->push_back(r);
    }
    return true;
}

RoomTileRecord ReadTileRecord(const uint8_t* t) {
    RoomTileRecord r;
    r.x = GameFile_I32(t);
    r.y = GameFile_I32(t + 4);
    r.backgroundIndex = GameFile_I32(t + 8);
    r.left = GameFile_I32(t + 12);
    r.top = GameFile_I32(t + 16);
    r.width = GameFile_I32(t + 20);
    r.height = GameFile_I32(t + 24);
    r.depth = GameFile_I32(t + 28);
    r.id = GameFile_I32(t + 32);
    r.xscale = RoomLoadF32(t + 36);
    r.yscale = RoomLoadF32(t + 40);
    r.colour = GameFile_U32(t + 44);
    return r;
}

int32_t Truncate(float f) {
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
    return static_cast<int32_t>(f);
}

}  // namespace

bool CRoom::LoadFromChunk(uint32_t offset) {
    Reset();
    const bool physicsFields = Header_State().header.version >= 6;
    const uint8_t* e = GameFile_Range(offset, physicsFields ? kEntrySizePhysics : kEntrySize);
    if (!e) return false;
    const uint32_t flags = GameFile_U32(e + 36);
    const bool layerList = flags > 0x1FFFF;
    if (layerList && !GameFile_Range(offset, kEntrySizeLayers)) return false;

    stored = std::make_shared<RoomStoredForm>();
    const char* entryName = GameFile_String(GameFile_U32(e));
    if (name) MM_FREE(name);
    name = String_Duplicate(entryName ? entryName : "");
    const char* entryCaption = GameFile_String(GameFile_U32(e + 4));
    caption = entryCaption ? String_Duplicate(entryCaption) : nullptr;
    width = GameFile_I32(e + 8);
    height = GameFile_I32(e + 12);
    speed = GameFile_I32(e + 16);
    stored->speed = speed;
    persistent = GameFile_U32(e + 20) != 0;
    colour = GameFile_U32(e + 24);
    showColour = GameFile_U32(e + 28) != 0;
    creationCodeText = String_Duplicate("");
    const int32_t codeIndex = GameFile_I32(e + 32);
    creationCode = codeIndex < 0 ? nullptr : Code_Get(Code_Create(codeIndex, 0));
    viewsEnabled = (flags & 1u) != 0;
    clearViews = (flags & 2u) != 0;
    clearDisplay = (flags & 4u) == 0;

    if (physicsFields) {
        physicsEnabled = GameFile_U32(e + 56) != 0;
        gravityX = Truncate(RoomLoadF32(e + 76));
        gravityY = Truncate(RoomLoadF32(e + 80));
        pixelsToMetres = RoomLoadF32(e + 84);
        if (physicsEnabled && Room_PhysicsHooks().create) {
            // Mended: the header's game speed (a float of the file, any bits)
            // was converted with undefined behaviour beyond the int range; it
            // reads as 0 there, as the gravity does (a world that never steps).
            const int32_t updateSpeed = Header_State().format2 ? Truncate(Header_State().header.gameSpeed) : speed;
            physicsWorld = Room_PhysicsHooks().create(updateSpeed, pixelsToMetres, static_cast<float>(gravityX),
                                                     static_cast<float>(gravityY));
        }
    }

    // The room has 8 background slots and 8 views: longer lists fill those.
    std::vector<const uint8_t*> records;
    if (!ReadList(GameFile_U32(e + 40), kBackgroundSize, kSlots, &records)) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t* b = records[i];
        RoomBackground& slot = backgrounds[i];
        slot.visible = GameFile_U32(b) != 0;
        slot.foreground = GameFile_U32(b + 4) != 0;
        slot.index = GameFile_I32(b + 8);
        slot.x = static_cast<float>(GameFile_I32(b + 12));
        slot.y = static_cast<float>(GameFile_I32(b + 16));
        slot.tileX = GameFile_U32(b + 20) != 0;
        slot.tileY = GameFile_U32(b + 24) != 0;
        slot.hspeed = static_cast<float>(GameFile_I32(b + 28));
        slot.vspeed = static_cast<float>(GameFile_I32(b + 32));
        slot.blend = 0xFFFFFF;
        slot.alpha = 1.0f;
        if (GameFile_U32(b + 36) != 0) {
            if (const CBackground* bg = Background_Get(slot.index)) {
                if (bg->width > 0) slot.xscale = static_cast<float>(width) / static_cast<float>(bg->width);
                if (bg->height > 0) slot.yscale = static_cast<float>(height) / static_cast<float>(bg->height);
            }
        }
    }

    if (!ReadList(GameFile_U32(e + 44), kViewSize, kSlots, &records)) return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t* v = records[i];
        RoomView& view = views[i];
        view.visible = GameFile_U32(v) != 0;
        view.xview = static_cast<float>(GameFile_I32(v + 4));
        view.yview = static_cast<float>(GameFile_I32(v + 8));
        view.wview = static_cast<float>(GameFile_I32(v + 12));
        view.hview = static_cast<float>(GameFile_I32(v + 16));
        // Mended: ports were taken as any 32-bit numbers, and a port's
        // position plus its size overflowed.
        view.xport = View_ClampPort(GameFile_I32(v + 20));
        view.yport = View_ClampPort(GameFile_I32(v + 24));
        view.wport = View_ClampPort(GameFile_I32(v + 28));
        view.hport = View_ClampPort(GameFile_I32(v + 32));
        view.angle = 0.0f;
        view.hborder = GameFile_I32(v + 36);
        view.vborder = GameFile_I32(v + 40);
        view.hspeed = GameFile_I32(v + 44);
        view.vspeed = GameFile_I32(v + 48);
        view.object = GameFile_I32(v + 52);
        if (Header_State().format2) {
            const RoomViewRecord r{GameFile_I32(v + 4),  GameFile_I32(v + 8),  GameFile_I32(v + 12),
                                   GameFile_I32(v + 16), view.hborder,         view.vborder,
                                   view.hspeed,          view.vspeed,          view.object};
            view.camera = Camera_Manager().CreateFromRoomView(r)->id;
        }
    }

    if (!ReadList(GameFile_U32(e + 48), kRecordSize, UINT32_MAX, &records)) return false;
    stored->instances.reserve(records.size());
    for (const uint8_t* r : records) {
        RoomInstanceRecord p;
        p.x = GameFile_I32(r);
        p.y = GameFile_I32(r + 4);
        p.objectIndex = GameFile_I32(r + 8);
        p.id = GameFile_I32(r + 12);
        // One code slot per index, an empty slot for -1: the slots follow
        // the records, so a record's slot numbers are stable.
        p.creationCodeSlot = Code_Create(GameFile_I32(r + 16), 0);
        p.xscale = RoomLoadF32(r + 20);
        p.yscale = RoomLoadF32(r + 24);
        p.imageSpeed = RoomLoadF32(r + 28);
        p.imageIndex = GameFile_I32(r + 32);
        p.colour = GameFile_U32(r + 36);
        p.angle = RoomLoadF32(r + 40);
        p.preCreationCodeSlot = Code_Create(GameFile_I32(r + 44), 0);
        stored->instances.push_back(p);
    }

    if (!ReadList(GameFile_U32(e + 52), kRecordSize, UINT32_MAX, &records)) return false;
    stored->tiles.reserve(records.size());
    for (const uint8_t* t : records) stored->tiles.push_back(ReadTileRecord(t));

    if (layerList && !Layer_BuildRoomLayers(this, GameFile_U32(e + 88))) return false;
    return true;
}

bool Room_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        MainConsole->Output("ROOM chunk lists more rooms than it holds\n");
        return false;
    }
    RoomArray_SetLength(0);
    RoomArray_SetLength(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        CRoom* room = new CRoom();
        if (!room->LoadFromChunk(offset)) {
            delete room;
            MainConsole->Output("ROOM entry %u lies outside the file\n", i);
            RoomArray_SetLength(0);
            return false;
        }
        Room_SetSlot(static_cast<int32_t>(i), room);
    }
    Camera_Manager().FinishRoomLoad();
    return true;
}

// Tile records read by layer builds share the room's record layout.
RoomTileRecord Room_ReadTileRecord(const uint8_t* record) { return ReadTileRecord(record); }
