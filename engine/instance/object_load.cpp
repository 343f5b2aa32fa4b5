// The object chunk ("OBJT"): a count, then one entry offset per object index
// (0: no object there). An entry holds the name, the instance defaults, the
// parent, the physics part (by format version) and the event block. Offsets
// are from the start of the file; every entry, list and action must lie
// inside the chunk, and no count is followed past its end.
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/event.h"
#include "engine/instance/object.h"
#include "engine/script/script_value.h"

// Set while loading when an object's sprite word has its top bit on and bits 28 to 30 off; nothing
// in this file clears it again.
bool Object_SpriteMarkSeen = false;

namespace {

// The bytes of the chunk, by file offset.
struct ChunkView {
    const uint8_t* image;
    uint64_t begin;  // file offset of the chunk's first byte
    uint64_t end;    // one past its last byte

    // Checks `size > end - offset` rather than `offset + size > end`, so a huge size cannot wrap
    // around. Example: with begin 100 and end 200, At(196, 4) succeeds but At(197, 4) gives null,
    // because 4 exceeds the 3 bytes left.
    const uint8_t* At(uint64_t offset, uint64_t size) const {
        if (offset < begin || offset > end || size > end - offset) return nullptr;
        return image + offset;
    }
};

// Copies the word's bits into a float with memcpy, which keeps the exact bit pattern the file
// stores.
float ReadF32(const uint8_t* p) {
    const uint32_t bits = GameFile_U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Reads the event block at `offset`; false when any part lies outside the chunk.
bool ReadEvents(const ChunkView& c, CObject* o, uint64_t offset) {
    const uint8_t* head = c.At(offset, 4);
    if (!head) return false;
    const uint32_t types = GameFile_U32(head);
    // The 4ull widening keeps `4 * types` from wrapping in 32 bits, so a huge type count fails the
    // bounds check.
    if (!c.At(offset + 4, 4ull * types)) return false;
    for (uint32_t type = 0; type < types; ++type) {
        const uint32_t listOffset = GameFile_U32(head + 4 + 4ull * type);
        // A zero list offset means that event type has no handlers.
        if (listOffset == 0) continue;
        const uint8_t* list = c.At(listOffset, 4);
        if (!list) return false;
        const int32_t count = GameFile_I32(list);
        // A count of zero or less is treated as an empty list, not as an error.
        if (count <= 0) continue;
        if (!c.At(listOffset + 4ull, 4ull * static_cast<uint32_t>(count))) return false;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t entryOffset = GameFile_U32(list + 4 + 4ull * static_cast<uint32_t>(i));
            const uint8_t* entry = c.At(entryOffset, 8);
            if (!entry) return false;
            const int32_t number = GameFile_I32(entry);
            if (GameFile_U32(entry + 4) != 0) {
                // The handler's code index sits 32 bytes into the first action.
                const uint8_t* first = c.At(entryOffset + 8ull, 4);
                // Both the pointer word at entry+8 and 36 bytes at the first action (through its
                // word at +32) must lie in the chunk before CEvent::Load runs.
                if (!first || !c.At(GameFile_U32(first), 36)) return false;
            }
            CEvent* e = new CEvent();
            // The limit passed is the chunk's end, cut to 32 bits. On failure only this event is
            // deleted; events already added stay on the object.
            if (!e->Load(c.image, static_cast<uint32_t>(c.end), entryOffset)) {
                delete e;
                return false;
            }
            o->AddEvent(static_cast<int32_t>(type), number, e);
        }
    }
    return true;
}

bool ReadObject(const ChunkView& c, int32_t index, uint32_t offset, uint8_t version) {
    // The fixed head is eight 32-bit words: name offset, sprite, visible, solid, depth,
    // persistent, parent and mask.
    const uint8_t* e = c.At(offset, 32);
    if (!e) return false;
    CObject* o = new CObject();
    // The object goes into the table before the rest is read, so a later failure leaves it there;
    // Object_Load then frees every object.
    Object_Set(index, o);
    o->name = String_Duplicate(GameFile_String(GameFile_U32(e)));
    uint32_t sprite = GameFile_U32(e + 4);
    // Example: 0x80000005 has bits 28 to 30 clear, so it sets the mark and leaves sprite 5.
    // 0xFFFFFFFF has those bits set, so it stays unchanged and reads as -1.
    if ((sprite & 0x70000000u) == 0) {
        if (sprite & 0x80000000u) Object_SpriteMarkSeen = true;
        sprite &= 0x7FFFFFFFu;
    }
    o->spriteIndex = static_cast<int32_t>(sprite);
    // Collisions always start on. Visible, solid and persistent are set by any nonzero word.
    o->flags = ObjectFlag::CollisionsEnabled;
    if (GameFile_U32(e + 8)) o->flags |= ObjectFlag::Visible;
    if (GameFile_U32(e + 12)) o->flags |= ObjectFlag::Solid;
    o->depth = GameFile_I32(e + 16);
    if (GameFile_U32(e + 20)) o->flags |= ObjectFlag::Persistent;
    o->parentIndex = GameFile_I32(e + 24);
    o->maskIndex = GameFile_I32(e + 28);

    uint64_t events = offset + 32ull;
    if (version >= 6) {
        // From version 6 a physics block follows the head: 36 bytes, or 48 bytes from version 9,
        // then the shape points, then the events.
        const uint64_t fixed = version >= 9 ? 48 : 36;
        const uint8_t* p = c.At(offset + 32ull, fixed);
        if (!p) return false;
        o->usesPhysics = GameFile_U32(p) != 0;
        o->sensor = GameFile_U32(p + 4) != 0;
        o->shape = GameFile_I32(p + 8);
        o->density = ReadF32(p + 12);
        o->restitution = ReadF32(p + 16);
        o->collisionGroup = GameFile_I32(p + 20);
        o->linearDamping = ReadF32(p + 24);
        o->angularDamping = ReadF32(p + 28);
        const int32_t points = GameFile_I32(p + 32);
        if (version >= 9) {
            o->friction = ReadF32(p + 36);
            o->awake = GameFile_U32(p + 40) != 0;
            o->kinematic = GameFile_U32(p + 44) != 0;
        } else {
            // Versions 6 to 8 store no friction, awake or kinematic, so fixed values fill them.
            o->friction = 0.2f;
            o->awake = true;
            o->kinematic = false;
        }
        const uint64_t pointsAt = offset + 32ull + fixed;
        if (points < 0) return false;
        // Each point takes 8 bytes. Example: entry at 1000, version 9, 3 points: the points start
        // at 1080, span 24 bytes, and the events start at 1104.
        const uint8_t* pts = c.At(pointsAt, 8ull * static_cast<uint32_t>(points));
        if (!pts) return false;
        if (points > 0) {
            o->pointCount = points;
            o->shapePoints = static_cast<float*>(MM_ALLOC(sizeof(float) * 2u * static_cast<uint32_t>(points)));
            // Points are stored as interleaved x, y floats, 2 * points values in all.
            for (int32_t i = 0; i < 2 * points; ++i) o->shapePoints[i] = ReadF32(pts + 4 * i);
        }
        events = pointsAt + 8ull * static_cast<uint32_t>(points);
    }
    return ReadEvents(c, o, events);
}

}  // namespace

bool Object_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image) {
    if (!image) image = GameFile_Image();
    uint32_t count = 0;
    // The count must fit in the offset table after the 4-byte count. Example: a length of 20
    // allows at most 4 entries.
    if (!image || chunk < image || !GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        MainConsole->Output("OBJT chunk lists more objects than it holds\n");
        return false;
    }
    // Entry offsets are file offsets, so the view's bounds are the chunk's position inside the
    // image.
    const uint64_t begin = static_cast<uint64_t>(chunk - image);
    const ChunkView view{image, begin, begin + length};
    const uint8_t version = Header_State().header.version;
    // The table is sized first. Slots whose offset is 0 stay empty.
    Object_SetCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4ull * i);
        if (offset == 0) continue;
        if (!ReadObject(view, static_cast<int32_t>(i), offset, version)) {
            MainConsole->Output("OBJT entry %u lies outside the chunk\n", i);
            // One bad entry discards every object, including those already loaded.
            Object_FreeAll();
            return false;
        }
    }
    // Runs only after all entries are read, since a parent index may name a later object.
    Object_BuildHierarchy();
    return true;
}
