/*
 * Routes variable reads and writes by id. Ids in the built-in range go to the built-in getter and
 * setter, with the object viewed as an instance; other ids go to a user cell found through
 * UserCell, which is either a flat slot or the object's property-map cell. Globals are user cells
 * of the GC's global object, and each write to one is bracketed by a GC context push and pop.
 * Saving writes the global cells in slot order and then the declared-global flags; loading reads
 * them back in the same order.
 */
#include "engine/script/variable_access.h"

#include "engine/data/ibuffer.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/variable_names.h"

int32_t g_GlobalVariableCount = 0;
int32_t g_InstanceVariableCount = 0;

namespace {

// Instances start with their script-object base, so an object that has
// built-ins is the instance itself.
CInstance* AsInstance(DVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// The value cell of a user variable: a flat slot or the property map's cell.
ScriptValue* UserCell(DVObjectBase* object, int32_t id, bool create) {
    // With the header's base of 100000, id 100003 maps to slot 3; a lower id, a negative one
    // included, gets no cell.
    const int32_t slot = id - kUserVariableBase;
    if (slot < 0) return nullptr;
    if (object->slots) {
        // A flat slot array never grows: an index past slotCount yields no cell even when create
        // is set.
        return static_cast<uint32_t>(slot) < object->slotCount ? &object->slots[slot] : nullptr;
    }
    // A property map adds the cell only when creating; a read uses FindSlot and adds nothing.
    return create ? object->GetOrAddSlot(slot) : object->FindSlot(slot);
}

bool IsBuiltin(int32_t id) { return id >= 0 && id < kBuiltinVariableLimit; }

}  // namespace

bool Variable_GetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    if (IsBuiltin(id)) return Variable_GetBuiltinValue(AsInstance(object), id, arrayIndex, out);
    // A missing object or one with no declared slots holds no user variables, so the read fails
    // with out still Unset.
    if (!object || object->slotCount == 0) return false;
    ScriptValue* cell = UserCell(object, id, false);
    if (!cell) return false;
    return ScriptValue_GetElement(out, cell, arrayIndex);
}

bool Variable_SetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (IsBuiltin(id)) return Variable_SetBuiltinValue(AsInstance(object), id, arrayIndex, value);
    // A write to a missing or slotless object is dropped but still answers true.
    if (!object || object->slotCount == 0) return true;
    ScriptValue* cell = UserCell(object, id, true);
    if (cell) ScriptValue_SetElement(cell, value, arrayIndex);
    return true;
}

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* out) {
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    DVObjectBase* global = GC_GetGlobalObject();
    if (!global || global->slotCount == 0) return false;
    // Unlike Variable_GetValue, a read here passes create, so it can add the global's cell to a
    // property-map global.
    ScriptValue* cell = UserCell(global, id, true);
    if (!cell) return false;
    return ScriptValue_GetElement(out, cell, arrayIndex);
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    DVObjectBase* global = GC_GetGlobalObject();
    if (!global) return;
    // The early return comes before the push, so every push is matched by the pop below.
    GC_PushContext(global);
    if (global->slotCount != 0) {
        if (ScriptValue* cell = UserCell(global, id, true)) {
            // The state and flags are captured before SetElement so they can be restored after it.
            const bool wasUnset = cell->kind() == ValueKind::Unset;
            const uint32_t flags = cell->flags;
            ScriptValue_SetElement(cell, value, arrayIndex);
            // A first write gives the cell the enumerable, configurable and writable flags; later
            // writes put back the flags the cell had.
            cell->flags = wasUnset ? (ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable) : flags;
        }
    }
    GC_PopContext();
}

namespace {

void WriteS32(IBuffer* buffer, int32_t v) {
    // Each number is written as a real value tagged with the S32 buffer type.
    ScriptValue value = ScriptValue::Real(v);
    buffer->Write(kBufferS32, &value);
}

ScriptValue ReadS32(IBuffer* buffer) {
    ScriptValue value;
    value.setUndefined();
    buffer->Read(kBufferS32, &value);
    return value;
}

}  // namespace

void Variable_SaveGlobals(IBuffer* buffer) {
    DVObjectBase* global = GC_GetGlobalObject();
    WriteS32(buffer, g_GlobalVariableCount);
    for (int32_t slot = 0; slot < g_GlobalVariableCount; ++slot) {
        // Without a global object each slot is written as an Unset record, so the record count
        // still matches the count written first.
        ScriptValue* cell = global ? UserCell(global, kUserVariableBase + slot, true) : nullptr;
        ScriptValue unset;
        unset.i64 = 0;
        unset.flags = 0;
        unset.kindWord = static_cast<uint32_t>(ValueKind::Unset);
        ScriptValue_Serialise(cell ? cell : &unset, buffer);
    }
    const int32_t flags = Code_Variable_DeclaredLength();
    WriteS32(buffer, flags);
    const uint8_t* bytes = Code_Variable_DeclaredFlags();
    // Each flag is written as 0 or 1, whatever byte it holds.
    for (int32_t i = 0; i < flags; ++i) WriteS32(buffer, bytes[i] ? 1 : 0);
}

bool Variable_LoadGlobals(IBuffer* buffer) {
    ScriptValue count = ReadS32(buffer);
    if (DVGI32(&count, 0) != g_GlobalVariableCount) Error_Runtime("Save game format has changed");
    DVObjectBase* global = GC_GetGlobalObject();
    for (int32_t slot = 0; slot < g_GlobalVariableCount; ++slot) {
        ScriptValue* cell = global ? UserCell(global, kUserVariableBase + slot, true) : nullptr;
        ScriptValue read;
        read.setUndefined();
        ScriptValue_Deserialise(&read, buffer);
        if (cell) {
            // The old value is freed before the read one takes its place; with no cell, the read
            // value is freed instead.
            ScriptValue_Free(cell);
            *cell = read;
        } else {
            ScriptValue_Free(&read);
        }
    }
    ScriptValue n = ReadS32(buffer);
    // A read that fails leaves the value Undefined, and DVGI32 is then given a fallback of 0.
    int32_t flags = DVGI32(&n, 0);
    // A damaged save cannot ask for more flags than it holds.
    const int64_t present = buffer->BytesLeft() / 4;
    if (flags < 0) flags = 0;
    // With 40 bytes left, at most 10 flags are read, so a count of 1000 becomes 10.
    if (flags > present) flags = static_cast<int32_t>(present);
    // The flag array is sized before its pointer is fetched and written through.
    Code_Variable_SetDeclaredLength(flags);
    uint8_t* bytes = Code_Variable_DeclaredFlags();
    for (int32_t i = 0; i < flags; ++i) {
        ScriptValue flag = ReadS32(buffer);
        bytes[i] = DVGB(&flag, 0) ? 1 : 0;
    }
    return true;
}
