// An instance's record in a saved game: its built-in state in a fixed order,
// the optional path and timeline block, its layer and its variables.
#include <initializer_list>

#include "engine/foundation/console.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/save_stream.h"
#include "engine/instance/variable_access.h"
#include "engine/script/ibuffer.h"
#include "engine/script/script_value.h"

namespace {

// Writes and reads an instance's record in a saved game. The record holds the built-in fields in a
// fixed order, a flag word and an optional path and timeline block, and the layer id. When the
// game has instance variables, their count and one serialised value per slot follow. LoadState
// reads in exactly the order SaveState writes, and CheckSavedState walks the same layout without
// applying it, skipping fixed runs of 32-bit words by count. So a field added to one of the three
// must be added to all of them.
float InstanceSaveStateClampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The cell of variable slot `slot`: a flat slot of the object, or the cell of
// its slot map (made when `create`). Null when the instance has no such slot.
ScriptValue* VariableCell(CInstance* instance, int32_t slot, bool create) {
    // A flat slot array is checked against slotCount. Otherwise the slot map is searched, and it
    // is only added to when create is set, as LoadState does.
    if (instance->slots) return static_cast<uint32_t>(slot) < instance->slotCount ? &instance->slots[slot] : nullptr;
    return create ? instance->GetOrAddSlot(slot) : instance->FindSlot(slot);
}

// The smallest record a saved variable value takes (its kind word).
constexpr int32_t kSmallestValueRecord = 4;
// The values of a record from its id to its alarms, and of its path and
// timeline block.
constexpr int32_t kFixedValues = 31 + static_cast<int32_t>(sizeof(CInstance::alarms) / sizeof(int32_t));
// Thirteen: nine path values and four timeline values, as SaveState writes them. kFixedValues
// likewise counts the 31 words from id to the persistent word, plus one per alarm.
constexpr int32_t kPathTimelineValues = 13;

}  // namespace

void CInstance::SaveState(IBuffer* buffer) {
    // The saved box is made current first, so that it matches the saved position.
    if (flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(this, true);
    Save_WriteS32(buffer, id);
    Save_WriteU32(buffer, flags);
    Save_WriteS32(buffer, objectIndex);
    Save_WriteS32(buffer, spriteIndex);
    Save_WriteF32(buffer, imageIndex);
    Save_WriteF32(buffer, imageSpeed);
    Save_WriteF32(buffer, imageXScale);
    Save_WriteF32(buffer, imageYScale);
    Save_WriteF32(buffer, imageAngle);
    Save_WriteF32(buffer, imageAlpha);
    Save_WriteU32(buffer, imageBlend);
    Save_WriteS32(buffer, maskIndex);
    Save_WriteF32(buffer, depth);
    for (float v : {x, y, xstart, ystart, xprevious, yprevious}) Save_WriteF32(buffer, v);
    for (float v : {direction, speed, friction, gravityDirection, gravity, hspeed, vspeed}) Save_WriteF32(buffer, v);
    for (int32_t v : {bboxLeft, bboxRight, bboxTop, bboxBottom}) Save_WriteS32(buffer, v);
    // Persistence is also written as its own word, and LoadState lets this word override the bit
    // restored with flags.
    Save_WriteS32(buffer, (flags & InstanceFlag::Persistent) ? 1 : 0);
    for (int32_t a : alarms) Save_WriteS32(buffer, a);
    Save_WriteS32(buffer, pathTimeline ? 1 : 0);
    if (pathTimeline) {
        const InstancePathTimeline& p = *pathTimeline;
        Save_WriteS32(buffer, p.pathIndex);
        Save_WriteF32(buffer, p.pathPosition);
        Save_WriteF32(buffer, p.pathPositionPrevious);
        Save_WriteF32(buffer, p.pathSpeed);
        Save_WriteF32(buffer, p.pathScale);
        Save_WriteF32(buffer, p.pathOrientation);
        Save_WriteS32(buffer, p.pathEndAction);
        Save_WriteF32(buffer, p.pathStartX);
        Save_WriteF32(buffer, p.pathStartY);
        Save_WriteS32(buffer, p.timelineIndex);
        Save_WriteF32(buffer, p.timelinePositionPrevious);
        Save_WriteF32(buffer, p.timelinePosition);
        Save_WriteF32(buffer, p.timelineSpeed);
    }
    Save_WriteS32(buffer, layerId);
    if (Variable_InstanceCount() > 0) {
        Save_WriteS32(buffer, Variable_InstanceCount());
        for (int32_t slot = 0; slot < Variable_InstanceCount(); ++slot) {
            ScriptValue* cell = VariableCell(this, slot, false);
            // A slot the instance lacks is written as an Unset value, so the record holds one
            // value for each slot.
            ScriptValue unset;
            unset.i64 = 0;
            unset.flags = 0;
            unset.kindWord = static_cast<uint32_t>(ValueKind::Unset);
            ScriptValue_Serialise(cell ? cell : &unset, buffer);
        }
    }
}

void CInstance::LoadState(IBuffer* buffer, bool addToObjectLists) {
    id = Save_ReadS32(buffer);
    const uint32_t saved = Save_ReadU32(buffer);
    // OnLayer comes from the live instance, not the file: a set bit in the save is dropped, and a
    // set bit on the live instance is kept.
    flags = (saved & ~InstanceFlag::OnLayer) | (flags & InstanceFlag::OnLayer);
    if (flags & InstanceFlag::Deleted) Instance_CountMarkedForDeath();
    // Deactivated instances are not added to the object lists.
    SetObject(Save_ReadS32(buffer), addToObjectLists && !(flags & InstanceFlag::Deactivated));
    // The cached frame is reset because the sprite index is read anew.
    cachedSpriteFrame = -1;
    spriteIndex = Save_ReadS32(buffer);
    imageIndex = Save_ReadF32(buffer);
    imageSpeed = Save_ReadF32(buffer);
    imageXScale = Save_ReadF32(buffer);
    imageYScale = Save_ReadF32(buffer);
    imageAngle = Save_ReadF32(buffer);
    imageAlpha = Save_ReadF32(buffer);
    imageBlend = Save_ReadU32(buffer);
    maskIndex = Save_ReadS32(buffer);
    depth = Save_ReadF32(buffer);
    for (float* v : {&x, &y, &xstart, &ystart, &xprevious, &yprevious}) *v = Save_ReadF32(buffer);
    for (float* v : {&direction, &speed, &friction, &gravityDirection, &gravity, &hspeed, &vspeed}) {
        *v = Save_ReadF32(buffer);
    }
    for (int32_t* v : {&bboxLeft, &bboxRight, &bboxTop, &bboxBottom}) *v = Save_ReadS32(buffer);
    if (Save_ReadS32(buffer) != 0) {
        flags |= InstanceFlag::Persistent;
    } else {
        flags &= ~InstanceFlag::Persistent;
    }
    for (int32_t& a : alarms) a = Save_ReadS32(buffer);
    // Without the block in the save, an existing path and timeline block is left as it was.
    if (Save_ReadS32(buffer) == 1) {
        InstancePathTimeline& p = *PathTimeline();
        p.pathIndex = Save_ReadS32(buffer);
        // Positions are clamped into 0..1, the range UpdatePath keeps.
        p.pathPosition = InstanceSaveStateClampUnit(Save_ReadF32(buffer));
        p.pathPositionPrevious = InstanceSaveStateClampUnit(Save_ReadF32(buffer));
        p.pathSpeed = Save_ReadF32(buffer);
        p.pathScale = Save_ReadF32(buffer);
        p.pathOrientation = Save_ReadF32(buffer);
        p.pathEndAction = Save_ReadS32(buffer);
        p.pathStartX = Save_ReadF32(buffer);
        p.pathStartY = Save_ReadF32(buffer);
        p.timelineIndex = Save_ReadS32(buffer);
        p.timelinePositionPrevious = Save_ReadF32(buffer);
        p.timelinePosition = Save_ReadF32(buffer);
        p.timelineSpeed = Save_ReadF32(buffer);
    }
    layerId = Save_ReadS32(buffer);
    if (Variable_InstanceCount() > 0) {
        const int32_t stored = Save_ReadS32(buffer);
        // A different count only warns, and loading goes on slot by slot.
        if (stored != Variable_InstanceCount()) {
            MainConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
        }
        const int32_t n = Save_BoundCount(buffer, stored, kSmallestValueRecord);
        for (int32_t slot = 0; slot < n; ++slot) {
            ScriptValue read;
            read.setUndefined();
            ScriptValue_Deserialise(&read, buffer);
            // Values past the slots this game has are read and dropped.
            ScriptValue* cell = slot < Variable_InstanceCount() ? VariableCell(this, slot, true) : nullptr;
            if (cell) {
                // The old value is freed before the new one takes its cell. The contents of read
                // then belong to the cell, so read itself is freed only when it is dropped.
                ScriptValue_Free(cell);
                *cell = read;
            } else {
                ScriptValue_Free(&read);
            }
        }
    }
}

bool CInstance::CheckSavedState(SaveCheck& check, int32_t* id) {
    // Keep in step with LoadState.
    *id = check.S32();
    // This skips one word less, since the id was just read.
    check.Skip32(kFixedValues - 1);
    if (check.S32() == 1) check.Skip32(kPathTimelineValues);
    check.S32();  // layer id
    if (Variable_InstanceCount() > 0) {
        const int32_t stored = check.S32();
        if (!check.Count(stored, kSmallestValueRecord)) return false;
        for (int32_t slot = 0; slot < stored; ++slot) {
            // Each stored value must pass ScriptValue_CheckRecord, or the check refuses the
            // record.
            if (!ScriptValue_CheckRecord(check.Buffer())) return check.Refuse();
        }
    }
    return check.Ok();
}
