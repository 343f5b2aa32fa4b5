// A room's piece of a saved game: properties, background slots, views,
// run-time tiles, layers and both instance lists.
#include <algorithm>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance.h"
#include "engine/instance/save_stream.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/script/ibuffer.h"
#include "engine/script/runtime_error.h"

namespace {

// The fewest bytes each record can take, to bound counts read from a state.
// Mended: a tile was taken as 15 values and a layer as 64 bytes, so that a
// valid state with many tiles, or layers without names, near its end was
// refused as cut short.
constexpr int32_t kTileBytes = 14 * 4;
// Id, name (its terminator at least), depth, position, speeds, two flags,
// three scripts and four element counts.
constexpr int32_t kLayerBytes = 4 + 1 + 4 + 4 * 4 + 2 * 4 + 3 * 4 + 4 * 4;
// The smallest size an instance record is taken to have, 45 four-byte values, when Deserialise and
// CheckSaved bound an instance count read from a state.
constexpr int32_t kInstanceBytes = 45 * 4;

// Turns a view coordinate into a whole number for saving. NaN and values outside the int32 range
// give 0, since casting them would be undefined; others are cut toward zero, so -3.7 gives -3 and
// 3e9 gives 0.
int32_t Truncated(float f) {
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
    return static_cast<int32_t>(f);
}

}  // namespace

// Writes the room in the fixed order that Deserialise reads back and CheckSaved walks: properties,
// background slots, the views flag and views, then tiles, layers, active instances and deactivated
// instances, each section after its count.
void CRoom::Serialise(IBuffer* buffer) {
    // A room with a physics world has no saved form, so the error is raised before anything is
    // written.
    if (physicsWorld) Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    Save_WriteString(buffer, caption);
    Save_WriteS32(buffer, width);
    Save_WriteS32(buffer, height);
    Save_WriteS32(buffer, speed);
    Save_WriteBool(buffer, persistent);
    Save_WriteU32(buffer, colour);
    Save_WriteBool(buffer, showColour);
    Save_WriteString(buffer, creationCodeText);
    // Every background slot is written, used or not, at 13 values each; CheckSaved skips the slots
    // as 13 values apiece.
    for (const RoomBackground& b : backgrounds) {
        Save_WriteBool(buffer, b.visible);
        Save_WriteBool(buffer, b.foreground);
        Save_WriteS32(buffer, b.index);
        Save_WriteF32(buffer, b.x);
        Save_WriteF32(buffer, b.y);
        Save_WriteBool(buffer, b.tileX);
        Save_WriteBool(buffer, b.tileY);
        Save_WriteF32(buffer, b.hspeed);
        Save_WriteF32(buffer, b.vspeed);
        Save_WriteF32(buffer, b.xscale);
        Save_WriteF32(buffer, b.yscale);
        Save_WriteS32(buffer, static_cast<int32_t>(b.blend));
        Save_WriteF32(buffer, b.alpha);
    }
    Save_WriteBool(buffer, viewsEnabled);
    // Each view gives 17 values. Its view rectangle goes out through Truncated, so a view at x
    // 10.75 comes back at 10.
    for (const RoomView& v : views) {
        Save_WriteBool(buffer, v.visible);
        Save_WriteS32(buffer, Truncated(v.xview));
        Save_WriteS32(buffer, Truncated(v.yview));
        Save_WriteS32(buffer, Truncated(v.wview));
        Save_WriteS32(buffer, Truncated(v.hview));
        Save_WriteS32(buffer, v.xport);
        Save_WriteS32(buffer, v.yport);
        Save_WriteS32(buffer, v.wport);
        Save_WriteS32(buffer, v.hport);
        Save_WriteF32(buffer, v.angle);
        Save_WriteS32(buffer, v.hborder);
        Save_WriteS32(buffer, v.vborder);
        Save_WriteS32(buffer, v.hspeed);
        Save_WriteS32(buffer, v.vspeed);
        Save_WriteS32(buffer, v.object);
        Save_WriteS32(buffer, v.surfaceId);
        Save_WriteS32(buffer, v.camera);
    }
    // Only the first tileCount entries are written, not the spare capacity of the array.
    Save_WriteS32(buffer, tileCount);
    for (int32_t i = 0; i < tileCount; ++i) {
        const RoomTile& t = tiles[i];
        Save_WriteF32(buffer, t.x);
        Save_WriteF32(buffer, t.y);
        Save_WriteS32(buffer, t.backgroundIndex);
        Save_WriteS32(buffer, t.left);
        Save_WriteS32(buffer, t.top);
        Save_WriteS32(buffer, t.width);
        Save_WriteS32(buffer, t.height);
        Save_WriteF32(buffer, t.depth);
        Save_WriteS32(buffer, t.id);
        Save_WriteF32(buffer, t.xscale);
        Save_WriteF32(buffer, t.yscale);
        Save_WriteS32(buffer, static_cast<int32_t>(t.blend));
        Save_WriteF32(buffer, t.alpha);
        Save_WriteBool(buffer, t.visible);
    }
    // Deserialise reads exactly this many layers, so the count must equal the length of the layer
    // list walked next, or every later field is misread.
    Save_WriteS32(buffer, layerCount);
    for (const CLayer* l = layerFirst; l != nullptr; l = l->next) Layer_Serialise(l, buffer);
    // Each list's count precedes its instances; a count that differs from the list length would
    // misalign everything read after it.
    Save_WriteS32(buffer, activeCount);
    for (CInstance* inst = activeFirst; inst != nullptr; inst = inst->next) inst->SaveState(buffer);
    Save_WriteS32(buffer, deactivatedCount);
    for (CInstance* inst = deactivatedFirst; inst != nullptr; inst = inst->next) inst->SaveState(buffer);
}

// Reads the fields back in Serialise's order. Tiles are appended to whatever the room already
// holds, and instances are linked into its existing lists. Each counted section is bounded by the
// bytes left, and a short section ends the method with false once its allowed records are read.
// This leaves the room partly loaded.
bool CRoom::Deserialise(IBuffer* buffer, bool registerInstances) {
    // The old caption and creation code are freed before replacement so they are not leaked; a
    // null pointer is skipped.
    if (caption) MM_FREE(caption);
    caption = Save_ReadString(buffer);
    width = Save_ReadS32(buffer);
    height = Save_ReadS32(buffer);
    speed = Save_ReadS32(buffer);
    persistent = Save_ReadBool(buffer);
    colour = Save_ReadU32(buffer);
    showColour = Save_ReadBool(buffer);
    if (creationCodeText) MM_FREE(creationCodeText);
    creationCodeText = Save_ReadString(buffer);
    for (RoomBackground& b : backgrounds) {
        b.visible = Save_ReadBool(buffer);
        b.foreground = Save_ReadBool(buffer);
        b.index = Save_ReadS32(buffer);
        b.x = Save_ReadF32(buffer);
        b.y = Save_ReadF32(buffer);
        b.tileX = Save_ReadBool(buffer);
        b.tileY = Save_ReadBool(buffer);
        b.hspeed = Save_ReadF32(buffer);
        b.vspeed = Save_ReadF32(buffer);
        b.xscale = Save_ReadF32(buffer);
        b.yscale = Save_ReadF32(buffer);
        b.blend = static_cast<uint32_t>(Save_ReadS32(buffer));
        b.alpha = Save_ReadF32(buffer);
    }
    viewsEnabled = Save_ReadBool(buffer);
    for (RoomView& v : views) {
        v.visible = Save_ReadBool(buffer);
        // View coordinates were saved as int32, so they return as whole-number floats.
        v.xview = static_cast<float>(Save_ReadS32(buffer));
        v.yview = static_cast<float>(Save_ReadS32(buffer));
        v.wview = static_cast<float>(Save_ReadS32(buffer));
        v.hview = static_cast<float>(Save_ReadS32(buffer));
        // Mended: an unbounded port overflowed its position plus its size.
        v.xport = View_ClampPort(Save_ReadS32(buffer));
        v.yport = View_ClampPort(Save_ReadS32(buffer));
        v.wport = View_ClampPort(Save_ReadS32(buffer));
        v.hport = View_ClampPort(Save_ReadS32(buffer));
        v.angle = Save_ReadF32(buffer);
        v.hborder = Save_ReadS32(buffer);
        v.vborder = Save_ReadS32(buffer);
        v.hspeed = Save_ReadS32(buffer);
        v.vspeed = Save_ReadS32(buffer);
        v.object = Save_ReadS32(buffer);
        v.surfaceId = Save_ReadS32(buffer);
        v.camera = Save_ReadS32(buffer);
    }
    // Save_BoundCount limits the saved count by kTileBytes per tile. When it gives fewer, the
    // tiles it allows are still appended, and then the method returns false.
    const int32_t savedTiles = Save_ReadS32(buffer);
    const int32_t tilesToRead = Save_BoundCount(buffer, savedTiles, kTileBytes);
    for (int32_t i = 0; i < tilesToRead; ++i) {
        RoomTile t;
        t.x = Save_ReadF32(buffer);
        t.y = Save_ReadF32(buffer);
        t.backgroundIndex = Save_ReadS32(buffer);
        t.left = Save_ReadS32(buffer);
        t.top = Save_ReadS32(buffer);
        t.width = Save_ReadS32(buffer);
        t.height = Save_ReadS32(buffer);
        t.depth = Save_ReadF32(buffer);
        t.id = Save_ReadS32(buffer);
        t.xscale = Save_ReadF32(buffer);
        t.yscale = Save_ReadF32(buffer);
        t.blend = static_cast<uint32_t>(Save_ReadS32(buffer));
        t.alpha = Save_ReadF32(buffer);
        t.visible = Save_ReadBool(buffer);
        // lastFoundTile ends on the last appended tile, the first index FindTile tries.
        lastFoundTile = AppendTile(t);
    }
    if (tilesToRead != savedTiles) return false;

    const int32_t savedLayers = Save_ReadS32(buffer);
    const int32_t layersToRead = Save_BoundCount(buffer, savedLayers, kLayerBytes);
    for (int32_t i = 0; i < layersToRead; ++i) Layer_Deserialise(this, buffer);
    if (layersToRead != savedLayers) return false;

    // List 0 is the active list and list 1 the deactivated list, in the order Serialise writes
    // them.
    for (int list = 0; list < 2; ++list) {
        const int32_t saved = Save_ReadS32(buffer);
        const int32_t n = Save_BoundCount(buffer, saved, kInstanceBytes);
        for (int32_t i = 0; i < n; ++i) {
            // A blank instance is filled by LoadState. It stays linked into the room even if the
            // count check after the loop fails.
            CInstance* inst = new CInstance(0, -1, false, 0.0f, 0.0f);
            inst->LoadState(buffer, registerInstances);
            if (list == 0) {
                // Active instances go in through InsertByDepth; deactivated ones are appended in
                // saved order.
                InsertByDepth(inst);
            } else {
                AppendDeactivated(inst);
            }
            // Without registering, the instances are in the room but not in the id map or on a
            // layer.
            if (registerInstances) {
                Instance_AddToIdMap(inst);
                Layer_AssignInstance(this, inst);
            }
        }
        if (n != saved) return false;
    }
    return true;
}

// Walks a saved room without changing anything, mirroring Deserialise. It refuses a state whose
// counts overrun it or whose instance ids repeat. Skip32 counts 32-bit values, so flags are
// skipped as four bytes each, as in the record sizes above.
bool CRoom::CheckSaved(SaveCheck& check) {
    // Keep in step with Deserialise.
    check.Text();      // caption
    check.Skip32(6);   // width to show colour
    check.Text();      // creation code
    check.Skip32(8 * 13);  // background slots
    check.Bool();          // views enabled
    check.Skip32(8 * 17);  // views
    // A tile count that check.Count rejects ends the walk with false. Otherwise tiles are skipped
    // at 14 values each, so 3 tiles skip 42 values.
    const int32_t tiles = check.S32();
    if (!check.Count(tiles, kTileBytes)) return false;
    check.Skip32(14 * tiles);
    const int32_t layers = check.S32();
    if (!check.Count(layers, kLayerBytes)) return false;
    // Layers differ in length, so each one is checked in turn by Layer_CheckSaved.
    for (int32_t i = 0; i < layers; ++i) {
        if (!Layer_CheckSaved(check)) return false;
    }
    // Two instances of a room never share an id: the id map would find
    // only one of them.
    std::vector<int32_t> ids;
    // Ids of both lists go into one vector, so a repeat between an active and a deactivated
    // instance is caught too.
    for (int list = 0; list < 2; ++list) {
        const int32_t n = check.S32();
        if (!check.Count(n, kInstanceBytes)) return false;
        ids.reserve(ids.size() + static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            int32_t id = 0;
            if (!CInstance::CheckSavedState(check, &id)) return false;
            ids.push_back(id);
        }
    }
    // Sorting puts equal ids side by side for adjacent_find. For example, ids 5, 2, 5 sort to 2,
    // 5, 5 and are refused.
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return check.Refuse();
    return check.Ok();
}
