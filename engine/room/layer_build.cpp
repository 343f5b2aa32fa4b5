// Building layers from the ROOM chunk and from saved games, and keeping every
// instance of a layer-format room on exactly one layer.
#include <cmath>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/save_stream.h"
#include "engine/room/layer.h"
#include "engine/room/layer_links.h"
#include "engine/room/room.h"
#include "engine/script/ibuffer.h"
#include "engine/script/robin_hood_map.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

// A layer record's fixed part: nine 4-byte fields (name offset, id, type, depth, x, y, hspeed,
// vspeed, visible), 9 × 4 = 36 bytes; each element-type's data begins right after it.
constexpr uint32_t kLayerHeader = 36;
// Legacy tile records are read up to the colour at byte 44, so 44 + 4 = 48 bytes.
constexpr uint32_t kTileRecord = 48;
// Sprite records end with the angle at byte 40, so 40 + 4 = 44 bytes.
constexpr uint32_t kSpriteRecord = 44;

// The fewest bytes each element record of a saved layer takes (a text takes
// at least its terminator), to bound the counts read with it.
constexpr int32_t kSavedBackgroundBytes = 13 * 4;
// Seven 4-byte values (tileset, x, y, width, height, frame, mask) plus at least the 1-byte
// terminator of the name; a zero-sized tilemap adds no cells.
constexpr int32_t kSavedTilemapBytes = 7 * 4 + 1;
// Ten 4-byte values, matching the ten writes per sprite in Layer_Serialise.
constexpr int32_t kSavedSpriteBytes = 10 * 4;
// Thirteen values, matching the thirteen writes per tile in Layer_Serialise.
constexpr int32_t kSavedTileBytes = 13 * 4;

// Reads a 32-bit float from the file by copying its bits through memcpy, which avoids reading the
// bytes through a float pointer of unknown alignment.
float F32(const uint8_t* p) {
    const uint32_t bits = GameFile_U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// True when the game header marks layer-format rooms; the instance functions below do nothing for
// other games.
bool LayerFormat() { return Header_State().format2; }

// A table {count, offsets} at `offset` whose records are `size` bytes: the
// record pointers, or false when any of it lies outside the file.
bool ReadTable(uint32_t offset, uint32_t size, std::vector<const uint8_t*>* out) {
    out->clear();
    // An offset of 0 means the table is absent, which counts as an empty table, not a failure.
    if (offset == 0) return true;
    const uint8_t* head = GameFile_Range(offset, 4);
    if (!head) return false;
    const int32_t count = GameFile_I32(head);
    if (count <= 0) return true;
    // The whole offset array is checked before any entry is read; the 64-bit product keeps a huge
    // count from wrapping to a small size.
    if (!GameFile_Range(offset + 4ull, 4ull * static_cast<uint32_t>(count))) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Each entry is an absolute file offset, and every record it names must fit `size` bytes,
        // so a single bad entry rejects the table.
        const uint8_t* r = GameFile_Range(GameFile_U32(head + 4 + 4 * i), size);
        if (!r) return false;
        out->push_back(r);
    }
    return true;
}

// The room's instance map, keyed by instance id; null when the instance has no element there.
CLayerInstanceElement* ElementOfInstance(CRoom* room, int32_t id) {
    CLayerInstanceElement** e = room->instanceMap->Find(id);
    return e ? *e : nullptr;
}

// The background record of a layer record or a saved game.
void SplitColour(uint32_t colour, uint32_t* blend, float* alpha) {
    *blend = colour & 0xFFFFFFu;
    *alpha = static_cast<float>(colour >> 24) / 255.0f;
}

// Turns the type-specific part of one layer record into elements. Record types are 1 background, 2
// instances, 3 legacy tiles and sprites, 4 tilemap; they are not the element kind numbers. False
// only when a range lies outside the file.
bool BuildElements(CRoom* room, CLayer* layer, const uint8_t* rec, uint32_t offset, int32_t type) {
    switch (type) {
        case 1: {
            // The background record is the 36-byte header plus ten 4-byte fields: 36 + 40 = 76.
            const uint8_t* b = GameFile_Range(offset, 76);
            if (!b) return false;
            LayerBackground* bg = new LayerBackground();
            bg->visible = GameFile_U32(b + 36) != 0;
            bg->foreground = GameFile_U32(b + 40) != 0;
            bg->spriteIndex = GameFile_I32(b + 44);
            bg->htiled = GameFile_U32(b + 48) != 0;
            bg->vtiled = GameFile_U32(b + 52) != 0;
            bg->stretch = GameFile_U32(b + 56) != 0;
            // The colour's low 24 bits become the blend and its top byte the alpha: 0x80FF0000
            // gives blend 0xFF0000 and alpha 128/255 ≈ 0.502.
            SplitColour(GameFile_U32(b + 60), &bg->blend, &bg->alpha);
            // The record holds no scale, so backgrounds from the file always start unscaled.
            bg->xscale = bg->yscale = 1.0f;
            bg->imageIndex = F32(b + 64);
            bg->imageSpeed = F32(b + 68);
            bg->speedType = GameFile_I32(b + 72);
            CLayerBackgroundElement* e = Layer_NewBackgroundElement();
            e->background = bg;
            // Background and tilemap elements take the layer's name pointer, a string in the file
            // image.
            e->name = layer->name;
            // Added unprepared (`ready` false); Layer_PrepareRoom prepares such elements later.
            Layer_AddElement(room, layer, e, false);
            return true;
        }
        case 2: {
            // Instance layers hold a count after the header, followed by that many instance ids.
            const uint8_t* c = GameFile_Range(offset + kLayerHeader, 4);
            if (!c) return false;
            const int32_t count = GameFile_I32(c);
            if (count <= 0) return true;
            const uint8_t* ids = GameFile_Range(offset + kLayerHeader + 4ull, 4ull * static_cast<uint32_t>(count));
            if (!ids) return false;
            for (int32_t i = 0; i < count; ++i) {
                CLayerInstanceElement* e = Layer_NewInstanceElement();
                // Only the id is stored; the instance pointer stays null until
                // Layer_BindInstanceElement finds the instance.
                e->instanceId = GameFile_I32(ids + 4 * i);
                Layer_AddElement(room, layer, e, false);
            }
            return true;
        }
        case 3: {
            // Two table offsets follow the header: legacy tiles, then sprites; either may be 0
            // (empty).
            const uint8_t* t = GameFile_Range(offset + kLayerHeader, 8);
            if (!t) return false;
            std::vector<const uint8_t*> tiles, sprites;
            if (!ReadTable(GameFile_U32(t), kTileRecord, &tiles)) return false;
            if (!ReadTable(GameFile_U32(t + 4), kSpriteRecord, &sprites)) return false;
            for (const uint8_t* r : tiles) {
                CLayerTileElement* e = Layer_NewTileElement();
                e->visible = true;
                e->spriteIndex = GameFile_I32(r + 8);
                // Positions are whole numbers in the record and are converted to floats.
                e->x = static_cast<float>(GameFile_I32(r));
                e->y = static_cast<float>(GameFile_I32(r + 4));
                e->left = GameFile_I32(r + 12);
                e->top = GameFile_I32(r + 16);
                e->width = GameFile_I32(r + 20);
                e->height = GameFile_I32(r + 24);
                e->xscale = F32(r + 36);
                e->yscale = F32(r + 40);
                // Tiles from the file carry no extra value; saved games restore it.
                e->extra = 0.0f;
                SplitColour(GameFile_U32(r + 44), &e->blend, &e->alpha);
                Layer_AddElement(room, layer, e, false);
            }
            for (const uint8_t* r : sprites) {
                CLayerSpriteElement* e = Layer_NewSpriteElement();
                e->name = GameFile_String(GameFile_U32(r));
                e->spriteIndex = GameFile_I32(r + 4);
                e->x = static_cast<float>(GameFile_I32(r + 8));
                e->y = static_cast<float>(GameFile_I32(r + 12));
                e->xscale = F32(r + 16);
                e->yscale = F32(r + 20);
                uint32_t blend = 0;
                // Like tiles, sprites get a 24-bit blend, replacing the 0xFFFFFFFF default, with
                // the alpha taken from the colour's top byte.
                SplitColour(GameFile_U32(r + 24), &blend, &e->alpha);
                e->blend = blend;
                e->imageSpeed = F32(r + 28);
                e->speedType = GameFile_I32(r + 32);
                e->imageIndex = F32(r + 36);
                e->angle = F32(r + 40);
                Layer_AddElement(room, layer, e, false);
            }
            return true;
        }
        case 4: {
            // Tileset index, width and height, in that order, then width × height cells.
            const uint8_t* t = GameFile_Range(offset + kLayerHeader, 12);
            if (!t) return false;
            const int32_t w = GameFile_I32(t + 4);
            const int32_t h = GameFile_I32(t + 8);
            // The cell count is taken in 64 bits and is 0 unless both sizes are positive; 65536 ×
            // 65536 gives 2^32 cells, which would wrap in 32 bits.
            const uint64_t cells = (w > 0 && h > 0) ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
            const uint32_t cellsOffset = offset + kLayerHeader + 12;
            const uint8_t* data = GameFile_Range(cellsOffset, 4 * cells);
            if (!data) return false;
            CLayerTilemapElement* e = Layer_NewTilemapElement();
            e->name = layer->name;
            e->tilesetIndex = GameFile_I32(t);
            // Negative sizes are stored as 0, so the element never claims cells it does not have.
            e->width = w > 0 ? w : 0;
            e->height = h > 0 ? h : 0;
            e->x = e->y = 0.0f;
            if (cells > 0) {
                // With a 4-aligned offset the cells are used in place in the file image, which the
                // header says is not freed.
                if (cellsOffset % 4 == 0) {
                    e->cells = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(data));
                } else {
                    // Unaligned in the file: an owned copy.
                    e->cells = static_cast<uint32_t*>(MM_ALLOC(4 * cells));
                    for (uint64_t i = 0; i < cells; ++i) e->cells[i] = GameFile_U32(data + 4 * i);
                }
            }
            Layer_AddElement(room, layer, e, false);
            return true;
        }
        // Any other type makes a layer with no elements; this still counts as success.
        default: (void)rec; return true;  // a layer without elements
    }
}

}  // namespace

bool Layer_BuildRoomLayers(CRoom* room, uint32_t listOffset) {
    // Called for every room built; per the header, calls after the first only delete the
    // layer-script instance and reset the tilemap mask.
    Layer_InitPools();
    std::vector<const uint8_t*> records;
    // A damaged layer list stops the build before any layer is made.
    if (!ReadTable(listOffset, kLayerHeader, &records)) return false;
    const uint8_t* image = GameFile_Image();
    for (const uint8_t* r : records) {
        // Records point into the image, so the difference is the record's file offset, which
        // BuildElements needs.
        const uint32_t offset = static_cast<uint32_t>(r - image);
        // A fresh layer from the pool.
        CLayer* layer = ThePoolLayer();
        layer->name = GameFile_String(GameFile_U32(r));
        layer->id = GameFile_I32(r + 4);
        const int32_t type = GameFile_I32(r + 8);
        layer->depth = GameFile_I32(r + 12);
        // Mended: a position that was not a number overflowed the integer
        // corner of a tilemap drawn on the layer.
        layer->x = Layer_ClampPosition(F32(r + 16));
        layer->y = Layer_ClampPosition(F32(r + 20));
        layer->hspeed = Layer_ClampPosition(F32(r + 24));
        layer->vspeed = Layer_ClampPosition(F32(r + 28));
        layer->visible = GameFile_U32(r + 32) != 0;
        // File layers are never dynamic, so empty-layer removal and depth merging leave them
        // alone.
        layer->dynamic = false;
        const bool built = BuildElements(room, layer, r, offset, type);
        // The layer is inserted and its id counted even when its elements failed to build, so it
        // is never left out of the room's list before the false result.
        Layer_InsertIntoRoom(room, layer);
        // Keeps ids of layers made at run time above every id in the game file.
        Layer_RaiseLayerIdFloor(layer->id);
        if (!built) return false;
    }
    return true;
}

// Example: NaN gives 0, 3.0e9 gives 1.0e9, and -infinity gives -1.0e9; values within range pass
// unchanged.
float Layer_ClampPosition(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::fmin(std::fmax(value, -kLayerPositionLimit), kLayerPositionLimit);
}

// ---- Saved games ----

void Layer_Serialise(const CLayer* layer, IBuffer* buffer) {
    // Record order: layer fields, then counted sections of backgrounds, tilemaps, sprites and
    // tiles. Instance, particle and tile-list elements are not written. Layer_Deserialise and
    // Layer_CheckSaved read the same order.
    Save_WriteS32(buffer, layer->id);
    Save_WriteString(buffer, layer->name);
    Save_WriteS32(buffer, layer->depth);
    Save_WriteF32(buffer, layer->x);
    Save_WriteF32(buffer, layer->y);
    Save_WriteF32(buffer, layer->hspeed);
    Save_WriteF32(buffer, layer->vspeed);
    Save_WriteBool(buffer, layer->visible);
    Save_WriteBool(buffer, layer->dynamic);
    Save_WriteS32(buffer, layer->beginScript);
    Save_WriteS32(buffer, layer->endScript);
    Save_WriteS32(buffer, layer->shader);
    auto count = [&](uint32_t kind) {
        int32_t n = 0;
        for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            if (e->kind != kind) continue;
            // Backgrounds with no record are skipped here and in the write loop, so the count
            // matches the records that follow.
            if (kind == LayerElementKind::Background && !static_cast<const CLayerBackgroundElement*>(e)->background) {
                continue;
            }
            ++n;
        }
        return n;
    };
    Save_WriteS32(buffer, count(LayerElementKind::Background));
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Background) continue;
        const LayerBackground* b = static_cast<const CLayerBackgroundElement*>(e)->background;
        if (!b) continue;
        Save_WriteBool(buffer, b->visible);
        Save_WriteBool(buffer, b->foreground);
        Save_WriteS32(buffer, b->spriteIndex);
        Save_WriteBool(buffer, b->htiled);
        Save_WriteBool(buffer, b->vtiled);
        Save_WriteF32(buffer, b->xscale);
        Save_WriteF32(buffer, b->yscale);
        Save_WriteBool(buffer, b->stretch);
        // Written as a signed value and read back the same way, so the bit pattern survives the
        // round trip.
        Save_WriteS32(buffer, static_cast<int32_t>(b->blend));
        Save_WriteF32(buffer, b->alpha);
        Save_WriteF32(buffer, b->imageIndex);
        Save_WriteF32(buffer, b->imageSpeed);
        Save_WriteS32(buffer, b->speedType);
    }
    Save_WriteS32(buffer, count(LayerElementKind::Tilemap));
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Tilemap) continue;
        const CLayerTilemapElement* t = static_cast<const CLayerTilemapElement*>(e);
        Save_WriteS32(buffer, t->tilesetIndex);
        Save_WriteString(buffer, t->name);
        Save_WriteF32(buffer, t->x);
        Save_WriteF32(buffer, t->y);
        Save_WriteS32(buffer, t->width);
        Save_WriteS32(buffer, t->height);
        Save_WriteF32(buffer, t->frame);
        // Width × height in 64 bits, the number of cells the reader expects; a tilemap with no
        // cell array writes zeros so the byte count still matches.
        const int64_t cells = static_cast<int64_t>(t->width) * t->height;
        for (int64_t i = 0; i < cells; ++i) Save_WriteU32(buffer, t->cells ? t->cells[i] : 0u);
        Save_WriteU32(buffer, t->mask);
    }
    Save_WriteS32(buffer, count(LayerElementKind::Sprite));
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Sprite) continue;
        const CLayerSpriteElement* s = static_cast<const CLayerSpriteElement*>(e);
        Save_WriteS32(buffer, s->spriteIndex);
        // The image index is not saved; Layer_Deserialise restarts it at 0.
        Save_WriteF32(buffer, s->imageSpeed);
        Save_WriteS32(buffer, s->speedType);
        Save_WriteF32(buffer, s->xscale);
        Save_WriteF32(buffer, s->yscale);
        Save_WriteF32(buffer, s->angle);
        Save_WriteU32(buffer, s->blend);
        Save_WriteF32(buffer, s->alpha);
        Save_WriteF32(buffer, s->x);
        Save_WriteF32(buffer, s->y);
    }
    Save_WriteS32(buffer, count(LayerElementKind::Tile));
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Tile) continue;
        const CLayerTileElement* t = static_cast<const CLayerTileElement*>(e);
        Save_WriteBool(buffer, t->visible);
        Save_WriteS32(buffer, t->spriteIndex);
        Save_WriteF32(buffer, t->x);
        Save_WriteF32(buffer, t->y);
        Save_WriteS32(buffer, t->width);
        Save_WriteS32(buffer, t->height);
        Save_WriteF32(buffer, t->xscale);
        Save_WriteF32(buffer, t->yscale);
        Save_WriteF32(buffer, t->extra);
        Save_WriteU32(buffer, t->blend);
        Save_WriteF32(buffer, t->alpha);
        Save_WriteS32(buffer, t->left);
        Save_WriteS32(buffer, t->top);
    }
}

// Reads the thirteen background fields in the order Layer_Serialise writes them.
void Layer_DeserialiseBackground(LayerBackground* b, IBuffer* buffer) {
    b->visible = Save_ReadBool(buffer);
    b->foreground = Save_ReadBool(buffer);
    b->spriteIndex = Save_ReadS32(buffer);
    b->htiled = Save_ReadBool(buffer);
    b->vtiled = Save_ReadBool(buffer);
    b->xscale = Save_ReadF32(buffer);
    b->yscale = Save_ReadF32(buffer);
    b->stretch = Save_ReadBool(buffer);
    b->blend = static_cast<uint32_t>(Save_ReadS32(buffer));
    b->alpha = Save_ReadF32(buffer);
    b->imageIndex = Save_ReadF32(buffer);
    b->imageSpeed = Save_ReadF32(buffer);
    b->speedType = Save_ReadS32(buffer);
}

void Layer_Deserialise(CRoom* room, IBuffer* buffer) {
    // Unlike the file build, the name read here is a copy the layer owns.
    CLayer* layer = ThePoolLayer();
    layer->id = Save_ReadS32(buffer);
    char* name = Save_ReadString(buffer);
    layer->name = name;
    layer->depth = Save_ReadS32(buffer);
    layer->x = Layer_ClampPosition(Save_ReadF32(buffer));
    layer->y = Layer_ClampPosition(Save_ReadF32(buffer));
    layer->hspeed = Layer_ClampPosition(Save_ReadF32(buffer));
    layer->vspeed = Layer_ClampPosition(Save_ReadF32(buffer));
    layer->visible = Save_ReadBool(buffer);
    layer->dynamic = Save_ReadBool(buffer);
    layer->beginScript = Save_ReadS32(buffer);
    layer->endScript = Save_ReadS32(buffer);
    layer->shader = Save_ReadS32(buffer);
    // Either script being set needs the shared script instance, used as self and other when the
    // scripts run.
    if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
    // Inserted before its elements so they attach to a layer that is already in the room.
    Layer_InsertIntoRoom(room, layer);
    // Layers made later take ids past the restored ones.
    Layer_RaiseIdCounters(layer->id, -1);

    // Elements are prepared at once only when restoring into the current room; other rooms keep
    // unready elements until they are prepared.
    const bool prepare = room == Room_Current();
    // Restored elements keep their saved order: each is appended.
    auto add = [&](CLayerElement* e) {
        // Element ids are not saved: each element takes the next id, and raising the counter to it
        // keeps later elements from reusing it. Example: next id 40 gives this element 40, and the
        // counter moves past it.
        e->id = Layer_NextElementId();
        Layer_RaiseIdCounters(-1, e->id);
        Layer_InsertElement(room, layer, e, true);
        if (prepare && !e->ready) Layer_PrepareElement(room, layer, e);
    };
    // The saved count is bounded by the bytes each record needs at least, so a damaged count
    // cannot drive the loop far past the data.
    int32_t n = Save_BoundCount(buffer, Save_ReadS32(buffer), kSavedBackgroundBytes);
    for (int32_t i = 0; i < n; ++i) {
        CLayerBackgroundElement* e = Layer_NewBackgroundElement();
        e->background = new LayerBackground();
        Layer_DeserialiseBackground(e->background, buffer);
        // Backgrounds get an interned copy, which outlives the layer's own name string.
        e->name = layer->name ? Layer_InternName(layer->name) : nullptr;
        add(e);
    }
    n = Save_BoundCount(buffer, Save_ReadS32(buffer), kSavedTilemapBytes);
    for (int32_t i = 0; i < n; ++i) {
        CLayerTilemapElement* e = Layer_NewTilemapElement();
        e->tilesetIndex = Save_ReadS32(buffer);
        char* elementName = Save_ReadString(buffer);
        // The read buffer is freed once its text has been interned.
        e->name = Layer_InternName(elementName);
        MM_FREE(elementName);
        e->x = Layer_ClampPosition(Save_ReadF32(buffer));
        e->y = Layer_ClampPosition(Save_ReadF32(buffer));
        const int32_t w = Save_ReadS32(buffer);
        const int32_t h = Save_ReadS32(buffer);
        e->frame = Save_ReadF32(buffer);
        // The cells must lie in the data: a damaged size reads nothing more.
        const int64_t cells = (w > 0 && h > 0) ? static_cast<int64_t>(w) * h : 0;
        // Example: 5 × 5 = 25 cells need 100 bytes; with only 80 bytes left the element is kept
        // with zero size.
        if (cells > buffer->BytesLeft() / 4) {
            e->width = e->height = 0;
            add(e);
            // This return ends the whole layer read, leaving the sprite and tile sections unread;
            // Layer_CheckSaved refuses the same case.
            return;
        }
        e->width = cells > 0 ? w : 0;
        e->height = cells > 0 ? h : 0;
        if (cells > 0) {
            // Cleared memory of exactly `cells` entries, owned by the element.
            e->cells = static_cast<uint32_t*>(MM_ALLOC_CLEAR(sizeof(uint32_t) * static_cast<size_t>(cells)));
            for (int64_t c = 0; c < cells; ++c) e->cells[c] = Save_ReadU32(buffer);
        }
        e->mask = Save_ReadU32(buffer);
        add(e);
    }
    n = Save_BoundCount(buffer, Save_ReadS32(buffer), kSavedSpriteBytes);
    for (int32_t i = 0; i < n; ++i) {
        CLayerSpriteElement* e = Layer_NewSpriteElement();
        e->spriteIndex = Save_ReadS32(buffer);
        e->imageSpeed = Save_ReadF32(buffer);
        e->speedType = Save_ReadS32(buffer);
        e->xscale = Save_ReadF32(buffer);
        e->yscale = Save_ReadF32(buffer);
        e->angle = Save_ReadF32(buffer);
        e->blend = Save_ReadU32(buffer);
        e->alpha = Save_ReadF32(buffer);
        e->x = Layer_ClampPosition(Save_ReadF32(buffer));
        e->y = Layer_ClampPosition(Save_ReadF32(buffer));
        // Matches Layer_Serialise, which does not write the image index.
        e->imageIndex = 0.0f;
        add(e);
    }
    n = Save_BoundCount(buffer, Save_ReadS32(buffer), kSavedTileBytes);
    for (int32_t i = 0; i < n; ++i) {
        CLayerTileElement* e = Layer_NewTileElement();
        e->visible = Save_ReadBool(buffer);
        e->spriteIndex = Save_ReadS32(buffer);
        e->x = Layer_ClampPosition(Save_ReadF32(buffer));
        e->y = Layer_ClampPosition(Save_ReadF32(buffer));
        e->width = Save_ReadS32(buffer);
        e->height = Save_ReadS32(buffer);
        e->xscale = Save_ReadF32(buffer);
        e->yscale = Save_ReadF32(buffer);
        e->extra = Save_ReadF32(buffer);
        e->blend = Save_ReadU32(buffer);
        e->alpha = Save_ReadF32(buffer);
        e->left = Save_ReadS32(buffer);
        e->top = Save_ReadS32(buffer);
        add(e);
    }
}

bool Layer_CheckSaved(SaveCheck& check) {
    // Keep in step with Layer_Deserialise.
    check.S32();   // id
    check.Text();  // name
    // Ten values from depth to shader, as Layer_Deserialise reads them.
    check.Skip32(10);  // depth to shader
    int32_t n = check.S32();
    // Count fails the check on a count its bytes cannot hold, before any skip uses it.
    if (!check.Count(n, kSavedBackgroundBytes)) return false;
    // Thirteen values per background record.
    check.Skip32(13 * n);
    n = check.S32();
    if (!check.Count(n, kSavedTilemapBytes)) return false;
    // The loop stops once the check has failed, so a bad width or height is not read further.
    for (int32_t i = 0; i < n && check.Ok(); ++i) {
        check.S32();   // tileset
        check.Text();  // name
        check.Skip32(2);  // x, y
        const int32_t w = check.S32();
        const int32_t h = check.S32();
        check.F32();  // frame
        const int64_t cells = (w > 0 && h > 0) ? static_cast<int64_t>(w) * h : 0;
        // Layer_Deserialise stops reading the layer at cells the data
        // cannot hold, which leaves the rest of the state out of step.
        if (!check.Ok() || cells > check.Buffer()->BytesLeft() / 4) return check.Refuse();
        // Safe to skip: the test above keeps `cells` within a quarter of the bytes left.
        check.Skip32(static_cast<int32_t>(cells));
        check.U32();  // mask
    }
    n = check.S32();
    if (!check.Count(n, kSavedSpriteBytes)) return false;
    check.Skip32(10 * n);
    n = check.S32();
    if (!check.Count(n, kSavedTileBytes)) return false;
    check.Skip32(13 * n);
    // True only when every read stayed inside the data.
    return check.Ok();
}

// ---- Instances on layers ----

void Layer_PrepareRoom(CRoom* room) {
    // Rooms of games without layer format are left untouched.
    if (!room || !LayerFormat()) return;
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next) {
        for (CLayerElement* e = l->first; e != nullptr;) {
            CLayerElement* next = e->next;
            // Only elements not yet ready are prepared, so a room prepared before is not prepared
            // again.
            if (!e->ready) Layer_PrepareElement(room, l, e);
            e = next;
        }
    }
    // Active instances are placed first, then deactivated ones; Layer_AssignInstance skips any
    // already on a layer.
    for (CInstance* inst = room->activeFirst; inst != nullptr; inst = inst->next) Layer_AssignInstance(room, inst);
    for (CInstance* inst = room->deactivatedFirst; inst != nullptr; inst = inst->next) {
        Layer_AssignInstance(room, inst);
    }
    // Walks each layer from its end and moves every deactivated instance element to the end.
    // Example: A(deactivated) B C(deactivated) D becomes B D C A, with the deactivated ones
    // grouped last.
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next) {
        CLayerElement* e = l->last;
        while (e) {
            CLayerElement* previous = e->previous;
            if (e->kind == LayerElementKind::Instance) {
                const CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
                if (inst && (inst->flags & InstanceFlag::Deactivated) && e != l->last) {
                    Layer_MoveToEnd(l, e);
                }
            }
            e = previous;
        }
    }
}

void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    // Negative instance ids bind nothing.
    if (!room || !layer || !element || element->instanceId < 0) return;
    CInstance* inst = Instance_FindById(element->instanceId);
    if (!inst) return;
    // An instance keeps exactly one element: if it is already on a layer, its other element there
    // is unlinked, dropped from the element map and the lookup cache, and returned to the pool.
    if (inst->flags & InstanceFlag::OnLayer) {
        if (CLayer* old = Layer_Find(room, inst->layerId)) {
            for (CLayerElement* e = old->first; e != nullptr; e = e->next) {
                if (e == element || e->kind != LayerElementKind::Instance) continue;
                CLayerInstanceElement* other = static_cast<CLayerInstanceElement*>(e);
                if (other->instance != inst) continue;
                Layer_Unlink(old, other);
                room->elementMap->Remove(other->id);
                if (room->lastFoundElement == other) room->lastFoundElement = nullptr;
                Layer_ReturnElement(other);
                // Only the first other element found is removed.
                break;
            }
        }
    }
    element->instance = inst;
    inst->layerId = layer->id;
    inst->flags |= InstanceFlag::OnLayer;
    element->ready = true;
    // From here ElementOfInstance finds this element for the instance.
    room->instanceMap->Insert(inst->id, element);
}

// Mended: a depth beyond the int range or not a number (a script sets any)
// was converted with undefined behaviour.
int32_t Layer_DepthForInstance(float depth) { return Real_SaturateToInt32(depth); }

void Layer_AssignInstance(CRoom* room, CInstance* inst) {
    // Instances already on a layer, and games without layer format, are left as they are.
    if (!room || !inst || !LayerFormat() || (inst->flags & InstanceFlag::OnLayer)) return;
    // A remembered layer id wins when that layer still exists in this room.
    if (inst->layerId != -1) {
        if (CLayer* layer = Layer_Find(room, inst->layerId)) {
            Layer_AddInstance(room, layer, inst);
            return;
        }
    }
    // Otherwise the instance goes on a dynamic layer at its truncated depth, which is made if none
    // exists: depth 150.7 uses the dynamic layer at 150.
    const int32_t d = Layer_DepthForInstance(inst->depth);
    CLayer* layer = Layer_FindAtDepth(room, d, true);
    if (!layer) layer = Layer_CreateDynamic(room, d);
    Layer_AddInstance(room, layer, inst);
}

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* inst) {
    if (!room || !layer || !inst || !LayerFormat() || (inst->flags & InstanceFlag::OnLayer)) return;
    // An element already mapped to this instance id is reused.
    CLayerInstanceElement* element = ElementOfInstance(room, inst->id);
    const bool reused = element != nullptr;
    // An element whose instance is already bound means a second add, which is reported and
    // ignored.
    if (element && element->instance) {
        MainConsole->Output("Attempting to add instance %d multiple times to a layer\n", inst->id);
        return;
    }
    if (!element) {
        element = Layer_NewInstanceElement();
        // A new element's id comes from the counter, and the counter is raised past it, as in
        // Layer_Deserialise.
        element->id = Layer_NextElementId();
        Layer_RaiseIdCounters(-1, element->id);
        element->instanceId = inst->id;
    }
    element->instance = inst;
    element->ready = true;
    inst->flags |= InstanceFlag::OnLayer;
    const bool deactivated = (inst->flags & InstanceFlag::Deactivated) != 0;
    // A new element moves the instance to the given layer and sets its depth to the layer's depth;
    // deactivated instances are appended, active ones placed in front.
    if (!reused) {
        inst->layerId = layer->id;
        inst->depth = static_cast<float>(layer->depth);
        Layer_InsertElement(room, layer, element, deactivated);
    } else {
        // A reused element that is already linked keeps its own layer and ignores the `layer`
        // argument.
        CLayer* holder = element->layer ? element->layer : layer;
        inst->layerId = holder->id;
        inst->depth = static_cast<float>(holder->depth);
        if (!element->layer) Layer_InsertElement(room, holder, element, deactivated);
        // A deactivated instance on a reused element is moved to the end of its layer.
        if (deactivated) Layer_SortInstanceElement(room, inst);
    }
}

void Layer_SortInstanceElement(CRoom* room, CInstance* inst) {
    if (!room || !inst || !LayerFormat()) return;
    if (!Layer_Find(room, inst->layerId)) return;
    CLayerInstanceElement* e = ElementOfInstance(room, inst->id);
    if (!e || !e->layer) return;
    CLayer* layer = e->layer;
    Layer_Unlink(layer, e);
    // Deactivated instances go after all other elements (null position) and active ones in front
    // of the first element.
    Layer_Link(layer, e, (inst->flags & InstanceFlag::Deactivated) ? nullptr : layer->first);
}

void Layer_RemoveInstance(CRoom* room, CInstance* inst) {
    if (!room || !inst || !(inst->flags & InstanceFlag::OnLayer)) return;
    if (CLayer* layer = Layer_Find(room, inst->layerId)) {
        Layer_RemoveInstanceFromLayer(room, layer, inst);
        return;
    }
    // When the recorded layer is missing from this room, only the instance's own state is cleared.
    inst->flags &= ~InstanceFlag::OnLayer;
    inst->layerId = -1;
}

namespace {

// Steps 1 to 4 of taking an instance off a layer; `inst` may be null (by id).
void RemoveById(CRoom* room, CLayer* layer, int32_t id, CInstance* inst) {
    // Takes the instance's element off a layer. `inst` is null when called by id, and the
    // instance's flags are then left alone.
    CLayerInstanceElement* e = ElementOfInstance(room, id);
    if (!e || !e->layer) return;
    // An element found on a different layer is reported and left in place.
    if (e->layer != layer) {
        MainConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", id, layer->id);
        return;
    }
    // Both maps and the lookup cache drop the element before it goes back to the pool, so nothing
    // still points at it once it is reused.
    room->elementMap->Remove(e->id);
    room->instanceMap->Remove(id);
    Layer_Unlink(layer, e);
    if (room->lastFoundElement == e) room->lastFoundElement = nullptr;
    Layer_ReturnElement(e);
    if (inst) {
        inst->flags &= ~InstanceFlag::OnLayer;
        inst->layerId = -1;
    }
    // An emptied dynamic layer is destroyed; file layers stay even when empty.
    if (layer->dynamic && layer->count == 0) Layer_Destroy(room, layer->id);
}

}  // namespace

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* inst) {
    if (!room || !layer || !inst || !(inst->flags & InstanceFlag::OnLayer)) return;
    RemoveById(room, layer, inst->id, inst);
}

void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t id) {
    // An id of -1 names no instance and does nothing.
    if (!room || !layer || id == -1) return;
    RemoveById(room, layer, id, nullptr);
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* inst) {
    if (!room || !inst || !LayerFormat()) return;
    // Only instances on a layer that still exists are updated.
    CLayer* layer = (inst->flags & InstanceFlag::OnLayer) ? Layer_Find(room, inst->layerId) : nullptr;
    if (!layer) return;
    const int32_t d = Layer_DepthForInstance(inst->depth);
    // Depths that truncate to the layer's depth change nothing: 100.9 stays on the layer at 100.
    if (d == layer->depth) return;
    // A small change (under 20) for the sole occupant of a dynamic layer moves the whole layer.
    // Example: layer 100, depth 110.4 sets the layer to 110. A larger change, such as to 130,
    // moves the instance to another layer. If the layer's only element is not this instance,
    // nothing happens.
    if (std::fabs(inst->depth - static_cast<float>(layer->depth)) < 20.0f && layer->dynamic && layer->count == 1) {
        const CLayerElement* only = layer->first;
        if (only->kind == LayerElementKind::Instance &&
            static_cast<const CLayerInstanceElement*>(only)->instance == inst) {
            Layer_SetDepth(room, layer, d, true);
        }
        return;
    }
    Layer_RemoveInstanceFromLayer(room, layer, inst);
    // Clearing the id makes Layer_AssignInstance choose a layer by the new depth rather than by
    // the old id.
    inst->layerId = -1;
    Layer_AssignInstance(room, inst);
}

// -1 for a missing room, an instance with no element, or an element not linked to a layer.
int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t id) {
    if (!room) return -1;
    CLayerInstanceElement* e = ElementOfInstance(room, id);
    return e && e->layer ? e->layer->id : -1;
}
