#include "engine/script/variable_access.h"

#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/variable_names.h"

namespace {

// Instances start with their script-object base, so an object that has
// built-ins is the instance itself.
CInstance* AsInstance(DVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// The value cell of a user variable: a flat slot or the property map's cell.
ScriptValue* UserCell(DVObjectBase* object, int32_t id, bool create) {
    const int32_t slot = id - kUserVariableBase;
    if (slot < 0) return nullptr;
    if (object->slots) {
        return static_cast<uint32_t>(slot) < object->slotCount ? &object->slots[slot] : nullptr;
    }
    return create ? object->GetOrAddSlot(slot) : object->FindSlot(slot);
}

bool IsBuiltin(int32_t id) { return id >= 0 && id < kBuiltinVariableLimit; }

}  // namespace

bool Variable_GetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    if (IsBuiltin(id)) return Variable_GetBuiltinValue(AsInstance(object), id, arrayIndex, out);
    if (!object || object->slotCount == 0) return false;
    ScriptValue* cell = UserCell(object, id, false);
    if (!cell) return false;
    return ScriptValue_GetElement(out, cell, arrayIndex);
}

bool Variable_SetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (IsBuiltin(id)) return Variable_SetBuiltinValue(AsInstance(object), id, arrayIndex, value);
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
    ScriptValue* cell = UserCell(global, id, true);
    if (!cell) return false;
    return ScriptValue_GetElement(out, cell, arrayIndex);
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    DVObjectBase* global = GC_GetGlobalObject();
    if (!global) return;
    GC_PushContext(global);
    if (global->slotCount != 0) {
        if (ScriptValue* cell = UserCell(global, id, true)) {
            const bool wasUnset = cell->kind() == ValueKind::Unset;
            const uint32_t flags = cell->flags;
            ScriptValue_SetElement(cell, value, arrayIndex);
            cell->flags = wasUnset ? (ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable) : flags;
        }
    }
    GC_PopContext();
}
