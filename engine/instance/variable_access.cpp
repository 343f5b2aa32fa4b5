/*
 * Reads, writes, deletes and saves script variables by numeric id. Ids in the builtin range go to
 * the builtin getter and setter on the instance behind the object; any other id is a user variable
 * whose cell UserCell finds either in the object's flat slot array or in its property map. The
 * target routines turn a target number into instances: `all` means the room's active list, an
 * object index means its own and its descendants' instances plus the pending lists, and a larger
 * number is an instance id. The scoped routines walk outerScope links from the global object and
 * run accessor getters and setters they meet. The save block holds the global count, one record
 * per global slot, and the declared-global flags.
 */
#include "engine/instance/variable_access.h"

#include "engine/script/ibuffer.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/js/js_runtime.h"
#include "engine/instance/room_instances.h"
#include "engine/instance/save_stream.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/variable_names.h"

// Number of global user slots; saving writes exactly this many records, and loading and checking
// compare the saved count with it.
int32_t g_GlobalVariableCount = 0;
int32_t g_InstanceVariableCount = 0;

namespace {


// The value cell of a user variable: a flat slot or the property map's cell.
ScriptValue* UserCell(DVObjectBase* object, int32_t id, bool create) {
    // User ids sit above kUserVariableBase, so an id of kUserVariableBase + 3 gives slot 3, and a
    // builtin or negative id gives a negative slot and no cell.
    const int32_t slot = id - kUserVariableBase;
    if (slot < 0) return nullptr;
    // A flat slot array never grows: a slot at or past slotCount gives null even when create is
    // true. Only the property-map form adds a cell on demand.
    if (object->slots) {
        return static_cast<uint32_t>(slot) < object->slotCount ? &object->slots[slot] : nullptr;
    }
    return create ? object->GetOrAddSlot(slot) : object->FindSlot(slot);
}

bool IsBuiltin(int32_t id) { return id >= 0 && id < kBuiltinVariableLimit; }

// Overwrites payload, attribute flags and kind without releasing what the value held, so where out
// may already own something the caller frees it first (as Variable_GetScoped does).
void SetUnset(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Unset);
}

// A null pointer is never live; an instance marked Inactive is skipped by every walk that uses
// this test.
bool IsLive(const CInstance* instance) { return instance && (instance->flags & InstanceFlag::Inactive) == 0; }

bool MatchesByAncestry(const CInstance* instance, int32_t index) {
    if (instance->objectIndex == index) return true;
    return instance->object && instance->object->HasAncestor(index);
}

// Calls visit(instance) for every live instance of the object and of its
// children (the object first, then its descendants in index order) until
// visit answers true. Answers whether it stopped early.
template <typename Visit>
bool ForEachOfObject(int32_t index, Visit visit) {
    // Pass 0 visits only the object at index, and pass 1 visits every other object that has it as
    // an ancestor. For example, with index 2 and children 5 and 3, instances are offered as those
    // of 2, then 3, then 5.
    const int32_t count = Object_Count();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t o = 0; o < count; ++o) {
            CObject* object = Object_Lookup(o);
            if (!object) continue;
            const bool own = o == index;
            // On pass 0 everything but the object itself is skipped; on pass 1 the object itself
            // and non-descendants are skipped, so no object is visited twice.
            if (pass == 0 ? !own : (own || !object->HasAncestor(index))) continue;
            for (CInstance* i = object->firstInstance; i; i = i->objectNext) {
                if (IsLive(i) && visit(i)) return true;
            }
        }
    }
    return false;
}

// The live instances of a pending list that belong to the object.
template <typename Visit>
bool ForEachPending(const PendingInstanceList& list, int32_t index, bool byAncestry, Visit visit) {
    for (CInstance* i : list.items) {
        if (!IsLive(i)) continue;
        // byAncestry decides whether an instance of a child object counts or only an exact
        // object-index match.
        const bool match = byAncestry ? MatchesByAncestry(i, index) : i->objectIndex == index;
        if (match && visit(i)) return true;
    }
    return false;
}

CInstance* FirstActiveInstance() {
    if (!Room_CurrentInstances) return nullptr;
    for (CInstance* i = Room_CurrentInstances->activeFirst; i; i = i->next) {
        if (IsLive(i)) return i;
    }
    return nullptr;
}

// The instance with that id unless it is missing or marked destroyed.
CInstance* InstanceById(int32_t id) {
    CInstance* i = Instance_FindById(id);
    // Only the Deleted flag is tested, so an Inactive instance with a valid id is still returned
    // here, unlike in the object walks.
    return (i && (i->flags & InstanceFlag::Deleted) == 0) ? i : nullptr;
}

// The first instance an object index names: its own and its children's
// instances, then the instances whose object or activation is changing.
CInstance* FirstOfObject(int32_t index, bool pendingByAncestry, bool searchActivation) {
    CInstance* found = nullptr;
    // Records the first instance offered and answers true, which stops whichever walk is running.
    auto take = [&](CInstance* i) {
        found = i;
        return true;
    };
    // Search order: the object table first, then instances whose object is changing, then, only if
    // asked, those whose activation is changing.
    if (ForEachOfObject(index, take)) return found;
    if (ForEachPending(g_ObjectChangedList, index, pendingByAncestry, take)) return found;
    if (searchActivation && ForEachPending(g_ActivationChangedList, index, pendingByAncestry, take)) return found;
    return nullptr;
}

// Negative targets other than `all` resolve to nothing here. Numbers below kTargetInstanceIdBase
// are object indexes, and the rest are instance ids.
CInstance* FindTarget(int32_t target, bool pendingByAncestry) {
    if (target == kTargetAll) return FirstActiveInstance();
    if (target < 0) return nullptr;
    if (target < kTargetInstanceIdBase) return FirstOfObject(target, pendingByAncestry, true);
    return InstanceById(target);
}

// Stores into a user slot, creating the cell.
void StoreUser(DVObjectBase* object, int32_t slot, int32_t arrayIndex, const ScriptValue* value) {
    // slot is relative, so the full id is rebuilt for UserCell. An out-of-range slot on a
    // flat-array object stores nothing.
    if (ScriptValue* cell = UserCell(object, kUserVariableBase + slot, true)) ScriptValue_SetElement(cell, value, arrayIndex);
}

// Stores into a cell of a scope object and keeps the cell's attribute flags
// (a cell that was unset becomes enumerable, configurable and writable).
void StoreKeepingFlags(DVObjectBase* scope, ScriptValue* cell, const ScriptValue* value, int32_t arrayIndex) {
    // The scope object is the GC context for the whole store and is popped only after the flags
    // are restored.
    GC_PushContext(scope);
    const bool wasUnset = cell->kind() == ValueKind::Unset;
    // Flags are captured before the store and written back after it, so overwriting a cell that
    // was, say, not writable leaves it not writable.
    const uint32_t flags = cell->flags;
    ScriptValue_SetElement(cell, value, arrayIndex);
    cell->flags = wasUnset ? (ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable) : flags;
    GC_PopContext();
}

bool IsAccessorPair(const ScriptValue* v) {
    return v->is(ValueKind::Object) && v->obj && v->obj->objectKind == ObjectKind::Accessor;
}

// Walks the scope chain (the outer-scope links from the global object); a
// loop cannot make the walk endless: it
// stops after as many objects as the object table can hold.
template <typename Visit>
void ForEachScope(Visit visit) {
    // Capacity + 1 steps at most. The walk also ends at a null outerScope or as soon as visit
    // answers true.
    int64_t budget = static_cast<int64_t>(ObjectTable_View().capacity) + 1;
    for (DVObjectBase* o = GC_GetGlobalObject(); o && budget-- > 0; o = o->outerScope) {
        if (visit(o)) return;
    }
}

}  // namespace

// Builtin ids never look at slots. For user ids a null object, an object with slotCount 0, or a
// cell that does not exist reads as false without creating anything.
bool Variable_GetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    SetUnset(out);
    if (IsBuiltin(id)) return Variable_GetBuiltinValue(Instance_FromObject(object), id, arrayIndex, out);
    if (!object || object->slotCount == 0) return false;
    ScriptValue* cell = UserCell(object, id, false);
    if (!cell) return false;
    return ScriptValue_GetElement(out, cell, arrayIndex);
}

// A user variable always answers true, even when nothing was stored because there is no object, no
// slots, or the slot is out of range.
bool Variable_SetValue(DVObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (IsBuiltin(id)) return Variable_SetBuiltinValue(Instance_FromObject(object), id, arrayIndex, value);
    if (!object || object->slotCount == 0) return true;
    ScriptValue* cell = UserCell(object, id, true);
    if (cell) ScriptValue_SetElement(cell, value, arrayIndex);
    return true;
}

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* out) {
    SetUnset(out);
    DVObjectBase* global = GC_GetGlobalObject();
    if (!global || global->slotCount == 0) return false;
    // Unlike Variable_GetValue, a global read creates the cell when the property map allows it.
    ScriptValue* cell = UserCell(global, id, true);
    if (!cell) return false;
    const bool read = ScriptValue_GetElement(out, cell, arrayIndex);
    // The builtin fallback is tried only when the stored value is Unset, so any assignment, even
    // of undefined, hides it.
    if (out->kind() == ValueKind::Unset) {
        // A global never assigned that is named like a builtin reads as a
        // method value for it. Scripts and extension functions have no
        // registry entry to call, so their names read as unset.
        const char* name = Code_Variable_GetName(nullptr, kBindGlobal, id);
        int32_t function = -1;
        // The index is checked against Function_Count before the entry is fetched, so a name
        // lookup that answers an out-of-range index falls back to the Unset read.
        if (name && Function_Find(name, &function) && function >= 0 && function < Function_Count()) {
            BuiltinFunction builtin = nullptr;
            Function_GetEntry(function, nullptr, &builtin, nullptr);
            if (builtin) {
                ScriptValue_MakeScriptRef(out);
                auto* method = static_cast<CScriptRef*>(out->obj);
                // Instances are script objects at the same address, so the
                // builtin is called as the method's native routine.
                method->native = reinterpret_cast<ScriptRefNative>(builtin);
                // Both the native routine and callData[0] hold the builtin pointer. The call
                // answers true even though the stored read gave nothing.
                method->callData[0] = reinterpret_cast<void*>(builtin);
                return true;
            }
        }
    }
    return read;
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    DVObjectBase* global = GC_GetGlobalObject();
    if (!global || global->slotCount == 0) return;
    if (ScriptValue* cell = UserCell(global, id, true)) StoreKeepingFlags(global, cell, value, arrayIndex);
}


// The not-found flag is cleared on every call and set only when no instance is found. A found
// instance with a missing variable answers false with the flag clear.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    g_InstanceNotFound = false;
    CInstance* instance = FindTarget(target, true);
    if (!instance) {
        g_InstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, arrayIndex, out);
}

bool Variable_GetUserOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out) {
    // Pending instances match only by exact object index here. An answer of true with out still
    // Unset means the instance exists but the slot has no cell.
    CInstance* instance = FindTarget(target, false);
    if (!instance) return false;
    SetUnset(out);
    if (ScriptValue* cell = UserCell(instance, kUserVariableBase + slot, true)) ScriptValue_GetElement(out, cell, arrayIndex);
    return true;
}

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    bool result = true;
    bool any = false;
    // The visitor never stops a walk, so every match is stored, and result holds the outcome of
    // the last store. For example, if the first of three stores fails and the last succeeds, the
    // call answers true.
    auto store = [&](CInstance* i) {
        any = true;
        result = Variable_SetValue(i, id, arrayIndex, value);
        return false;
    };
    if (target == kTargetAll) {
        if (Room_CurrentInstances) {
            for (CInstance* i = Room_CurrentInstances->activeFirst; i;) {
                // The link is read before storing, so the walk continues from the saved successor
                // whatever the store does to i.
                CInstance* next = i->next;
                if (IsLive(i)) store(i);
                i = next;
            }
        }
        if (!any) {
            Error_Runtime("Unable to find any instance for object index '%d'", kTargetAll);
            return false;
        }
        return result;
    }
    // Other negative targets fail silently, without the runtime error the other branches raise.
    if (target < 0) return false;
    if (target < kTargetInstanceIdBase) {
        // All three sources match by ancestry. The visitor's false answer makes each walk run to
        // its end.
        ForEachOfObject(target, store);
        ForEachPending(g_ObjectChangedList, target, true, store);
        ForEachPending(g_ActivationChangedList, target, true, store);
        if (!any) {
            const char* name = Object_Exists(target) ? Object_GetName(target) : nullptr;
            Error_Runtime("Unable to find any instance for object index '%d' name '%s'", target, name ? name : "(null)");
            return false;
        }
        return result;
    }
    CInstance* instance = InstanceById(target);
    if (!instance) {
        Error_Runtime("Unable to find any instance for object index '%d'", target);
        return false;
    }
    return Variable_SetValue(instance, id, arrayIndex, value);
}

// Never raises an error. Pending instances match by exact object index, and the activation-changed
// list is not searched.
bool Variable_SetUserOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value) {
    auto store = [&](CInstance* i) {
        StoreUser(i, slot, arrayIndex, value);
        return false;
    };
    if (target == kTargetAll) {
        if (Room_CurrentInstances) {
            for (CInstance* i = Room_CurrentInstances->activeFirst; i; i = i->next) {
                if (IsLive(i)) store(i);
            }
        }
        return true;
    }
    if (target < 0) return false;
    if (target < kTargetInstanceIdBase) {
        ForEachOfObject(target, store);
        ForEachPending(g_ObjectChangedList, target, false, store);
        return true;
    }
    if (CInstance* instance = InstanceById(target)) store(instance);
    return true;
}

// The not-found flag is set only for `all` with no live instance, and it is never cleared here.
const char* Variable_GetTargetName(int32_t target) {
    static const char kUnknown[] = "<unknown_object>";
    if (target == kTargetAll) {
        CInstance* first = FirstActiveInstance();
        if (!first) {
            g_InstanceNotFound = true;
            return kUnknown;
        }
        return Object_GetName(first->objectIndex);
    }
    // An object index is passed to Object_GetName without checking that the object exists.
    if (target >= 0 && target < kTargetInstanceIdBase) return Object_GetName(target);
    if (target >= kTargetInstanceIdBase) {
        if (CInstance* instance = InstanceById(target)) return Object_GetName(instance->objectIndex);
    }
    return kUnknown;
}

// The first scope whose cell reads a value other than Unset wins. If none does, result keeps the
// outcome of the last read and out is Unset.
bool Variable_GetScoped(int32_t id, int32_t arrayIndex, ScriptValue* out) {
    SetUnset(out);
    bool result = false;
    ForEachScope([&](DVObjectBase* scope) {
        if (scope->slotCount == 0) return false;
        ScriptValue* cell = UserCell(scope, id, true);
        if (!cell) return false;
        // Each scope's read replaces what an earlier scope left in out, so the previous value is
        // released first.
        ScriptValue_Free(out);
        SetUnset(out);
        result = ScriptValue_GetElement(out, cell, arrayIndex);
        if (out->kind() == ValueKind::Unset) return false;
        if (IsAccessorPair(out)) {
            // The accessor is copied because the getter writes its answer into out, which holds
            // the accessor.
            const ScriptValue accessor = *out;
            JS_CallGetter(scope, out, &accessor);
            result = out->kind() != ValueKind::Unset;
        }
        return true;
    });
    return result;
}

void Variable_SetScoped(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    // The holder is the first scope with a set cell. When no scope has one, the global object's
    // cell is created and used.
    DVObjectBase* holder = nullptr;
    ScriptValue* target = nullptr;
    ForEachScope([&](DVObjectBase* scope) {
        if (scope->slotCount == 0) return false;
        ScriptValue* cell = UserCell(scope, id, true);
        if (!cell || cell->kind() == ValueKind::Unset) return false;
        holder = scope;
        target = cell;
        return true;
    });
    if (!target) {
        DVObjectBase* global = GC_GetGlobalObject();
        if (!global || global->slotCount == 0) return;
        holder = global;
        target = UserCell(global, id, true);
        if (!target) return;
    }
    // A setter receives the whole value. arrayIndex is not used on this path.
    if (IsAccessorPair(target)) {
        const ScriptValue accessor = *target;
        JS_CallSetter(holder, value, &accessor);
        return;
    }
    StoreKeepingFlags(holder, target, value, arrayIndex);
}

// Only the first scope holding a set value is touched. A non-configurable cell answers false and
// stops the walk without changing anything.
bool Variable_DeleteScoped(int32_t id, int32_t arrayIndex) {
    bool result = true;
    ForEachScope([&](DVObjectBase* scope) {
        if (scope->slotCount == 0) return false;
        ScriptValue* cell = UserCell(scope, id, true);
        if (!cell || cell->kind() == ValueKind::Unset) return false;
        if ((cell->flags & ValueFlag::Configurable) == 0) {
            result = false;
            return true;
        }
        ScriptValue unset;
        SetUnset(&unset);
        GC_PushContext(scope);
        ScriptValue_SetElement(cell, &unset, arrayIndex);
        GC_PopContext();
        return true;
    });
    return result;
}

namespace {

void WriteS32(IBuffer* buffer, int32_t v) {
    // Integers are written as real values tagged as 32-bit signed buffer entries.
    ScriptValue value = ScriptValue::Real(v);
    buffer->Write(kBufferS32, &value);
}

ScriptValue ReadS32(IBuffer* buffer) {
    ScriptValue value;
    // If the buffer read leaves the value untouched, the caller sees undefined.
    value.setUndefined();
    buffer->Read(kBufferS32, &value);
    return value;
}

}  // namespace

void Variable_SaveGlobals(IBuffer* buffer) {
    DVObjectBase* global = GC_GetGlobalObject();
    WriteS32(buffer, g_GlobalVariableCount);
    for (int32_t slot = 0; slot < g_GlobalVariableCount; ++slot) {
        // Without a global object every slot is written as Unset, so the record count still
        // matches g_GlobalVariableCount.
        ScriptValue* cell = global ? UserCell(global, kUserVariableBase + slot, true) : nullptr;
        ScriptValue unset;
        unset.i64 = 0;
        unset.flags = 0;
        unset.kindWord = static_cast<uint32_t>(ValueKind::Unset);
        ScriptValue_Serialise(cell ? cell : &unset, buffer);
    }
    // Each declared-global flag takes one 32-bit entry, written as 1 or 0.
    const int32_t flags = Code_Variable_DeclaredLength();
    WriteS32(buffer, flags);
    const uint8_t* bytes = Code_Variable_DeclaredFlags();
    for (int32_t i = 0; i < flags; ++i) WriteS32(buffer, bytes[i] ? 1 : 0);
}

bool Variable_LoadGlobals(IBuffer* buffer) {
    ScriptValue count = ReadS32(buffer);
    // A count mismatch is reported, but reading continues with the game's own count, not the saved
    // one.
    if (DVGI32(&count, 0) != g_GlobalVariableCount) Error_Runtime("Save game format has changed");
    DVObjectBase* global = GC_GetGlobalObject();
    for (int32_t slot = 0; slot < g_GlobalVariableCount; ++slot) {
        ScriptValue* cell = global ? UserCell(global, kUserVariableBase + slot, true) : nullptr;
        ScriptValue read;
        read.setUndefined();
        ScriptValue_Deserialise(&read, buffer);
        if (cell) {
            // The old value is released before the read one takes the cell. A read value with
            // nowhere to go is released.
            ScriptValue_Free(cell);
            *cell = read;
        } else {
            ScriptValue_Free(&read);
        }
    }
    ScriptValue n = ReadS32(buffer);
    int32_t flags = DVGI32(&n, 0);
    // A damaged save cannot ask for more flags than it holds.
    const int64_t present = buffer->BytesLeft() / 4;
    // Negative counts become 0, and counts larger than the remaining 4-byte entries are cut down.
    // For example, a count of 50 with 12 bytes left reads 3 flags.
    if (flags < 0) flags = 0;
    if (flags > present) flags = static_cast<int32_t>(present);
    Code_Variable_SetDeclaredLength(flags);
    uint8_t* bytes = Code_Variable_DeclaredFlags();
    for (int32_t i = 0; i < flags; ++i) {
        ScriptValue flag = ReadS32(buffer);
        bytes[i] = DVGB(&flag, 0) ? 1 : 0;
    }
    return true;
}

bool Variable_CheckGlobals(SaveCheck& check) {
    // Follows the same layout as Variable_LoadGlobals. Each check that fails returns at once, so
    // later fields are never examined.
    const int32_t count = check.S32();
    if (!check.Ok()) return false;
    if (count != g_GlobalVariableCount) {
        Error_Runtime("Save game format has changed");
        return check.Refuse();
    }
    for (int32_t slot = 0; slot < g_GlobalVariableCount; ++slot) {
        if (!ScriptValue_CheckRecord(check.Buffer())) return check.Refuse();
    }
    const int32_t flags = check.S32();
    // Confirms that flags entries of 4 bytes each remain before skipping over them.
    if (!check.Count(flags, 4)) return false;
    check.Skip32(flags);
    return check.Ok();
}
