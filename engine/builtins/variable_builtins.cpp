/*
 * Implements the script builtins that test, read and write global and instance variables by name
 * at run time, and that list the variable names an object holds. A name is looked up first in the
 * built-in variable table and only then as a user slot on the object, whose id is
 * kUserVariableBase plus the slot. Built-ins below Variable_FirstGlobalBuiltin belong to instances
 * and are ignored whenever the global object is the target. Reads start from an Unset value and
 * turn a result that is still Unset into undefined, so a missing name reads as undefined.
 * variable_instance_exists walks every live instance a target names, while get and set accept only
 * an instance id.
 */
#include "engine/builtins/variable_builtins.h"

#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/instance/variable_access.h"
#include "engine/script/variable_names.h"

namespace {

// Overwrites payload, flags and kind directly without freeing anything the value held before.
void SetUnset(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Unset);
}

// A getter leaves the result Unset when it read nothing; scripts then receive undefined instead.
void UnsetToUndefined(ScriptValue& result) {
    if (result.is(ValueKind::Unset)) result.setUndefined();
}

// Indices from 0 up to (not including) the first global built-in are instance variables; -1 (no
// built-in of that name) and every global built-in answer false.
bool IsInstanceBuiltin(int32_t builtin) { return builtin >= 0 && builtin < Variable_FirstGlobalBuiltin(); }

// Self and other are script objects; only real instances are walked.
CInstance* AsLiveInstance(CInstance* object) {
    // Non-instance script objects and inactive instances both give null, so self and other never
    // visit them.
    if (object == nullptr || object->objectKind != ObjectKind::Instance) return nullptr;
    return object->IsActive() ? object : nullptr;
}

// The instance with that id, whatever its state; null for anything else.
CInstance* InstanceById(int32_t id) { return id >= kTargetInstanceIdBase ? Instance_FindById(id) : nullptr; }

// Matches when the instance's current object is index itself or descends from it; an instance with
// no object matches only by its objectIndex.
bool MatchesByAncestry(const CInstance* instance, int32_t index) {
    return instance->objectIndex == index || (instance->object != nullptr && instance->object->HasAncestor(index));
}

// Calls visit(instance) for every live instance the target names until
// visit answers true: all, self, other, an instance id, or an object index
// with its children (the object's own instances, its descendants', then the
// instances whose object changed this step). Answers whether it stopped.
template <typename Visit>
bool ForEachNamedInstance(int32_t target, CInstance* self, CInstance* other, Visit visit) {
    // kTargetAll walks the current room's active list; with no current room nothing is visited and
    // the answer is false.
    if (target == kTargetAll) {
        if (Room_Current() == nullptr) return false;
        for (CInstance* i = Room_Current()->activeFirst; i != nullptr; i = i->next) {
            if (i->IsActive() && visit(i)) return true;
        }
        return false;
    }
    if (target == kTargetSelf || target == kTargetOther) {
        CInstance* i = AsLiveInstance(target == kTargetSelf ? self : other);
        return i != nullptr && visit(i);
    }
    // Any other negative keyword names no instance here.
    if (target < 0) return false;
    // An instance id visits at most one instance, and only while it is active.
    if (target >= kTargetInstanceIdBase) {
        CInstance* i = Instance_FindById(target);
        return i != nullptr && i->IsActive() && visit(i);
    }
    // What remains is an object index: every object that is the target or has it as an ancestor
    // contributes its own instance chain.
    const int32_t count = Object_Count();
    for (int32_t o = 0; o < count; ++o) {
        CObject* object = Object_Lookup(o);
        if (object == nullptr || (o != target && !object->HasAncestor(target))) continue;
        for (CInstance* i = object->firstInstance; i != nullptr; i = i->objectNext) {
            if (i->IsActive() && visit(i)) return true;
        }
    }
    // These instances are matched by their current objectIndex and its ancestry rather than
    // through an object's chain.
    for (CInstance* i : InstanceLists_ObjectChanged().items) {
        if (i != nullptr && i->IsActive() && MatchesByAncestry(i, target) && visit(i)) return true;
    }
    return false;
}

// The object variable_instance_names_count and _get_names look at.
DVObjectBase* NamesTarget(int32_t target) {
    // The global keyword maps to the global object; every other value goes through InstanceById,
    // so a value below kTargetInstanceIdBase gives null.
    if (target == kTargetGlobal) return GC_GetGlobalObject();
    return InstanceById(target);
}

}  // namespace

// Built-in names win over user slots, so a user variable with a built-in's name is never reached
// this way. For example, slot 3 gives kUserVariableBase + 3. A name with no slot gives -1 and no
// slot is added.
int32_t Variable_IdOnObject(const DVObjectBase* object, const char* name) {
    const int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    const int32_t slot = Code_Variable_FindSlot(object, name);
    return slot < 0 ? -1 : kUserVariableBase + slot;
}

// Reads into a local Unset value. The name counts as present only when the read succeeds and
// leaves something other than Unset. The local is cleared afterwards so whatever the read produced
// is released.
bool Variable_HasValue(DVObjectBase* object, const char* name) {
    const int32_t id = Variable_IdOnObject(object, name);
    if (id == -1) return false;
    ScriptValue value;
    SetUnset(&value);
    const bool read = Variable_GetValue(object, id, kNoArrayIndex, &value);
    const bool set = read && !value.is(ValueKind::Unset);
    ScriptValue_Clear(&value);
    return set;
}

// Answers false when no name is given and for instance built-ins; otherwise it answers whether the
// global object has the name set.
void F_VariableGlobalExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setBool(false);
    if (argc < 1) return;
    const char* name = DVGS(args, 0);
    // An instance built-in has no value on the global object (its getter
    // would read the global object as an instance).
    if (IsInstanceBuiltin(Variable_FindBuiltin(name))) return;
    result.setBool(Variable_HasValue(GC_GetGlobalObject(), name));
}

// Global built-ins are read through Variable_GetValue on the global object, and user names through
// Variable_GetGlobal with the slot's id. An unknown name adds no slot and yields undefined.
void F_VariableGlobalGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetUnset(&result);
    if (argc >= 1) {
        const char* name = DVGS(args, 0);
        DVObjectBase* global = GC_GetGlobalObject();
        const int32_t builtin = Variable_FindBuiltin(name);
        if (builtin >= 0) {
            if (!IsInstanceBuiltin(builtin)) Variable_GetValue(global, builtin, kNoArrayIndex, &result);
        } else {
            const int32_t slot = Code_Variable_FindSlot(global, name);
            if (slot >= 0) Variable_GetGlobal(kUserVariableBase + slot, kNoArrayIndex, &result);
        }
    }
    UnsetToUndefined(result);
}

// Unlike get, this creates the slot when the name is new (FindOrAddSlot). Instance built-ins are
// ignored. With fewer than two arguments nothing happens, and the result is never touched.
void F_VariableGlobalSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* name = DVGS(args, 0);
    DVObjectBase* global = GC_GetGlobalObject();
    const int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) {
        if (!IsInstanceBuiltin(builtin)) Variable_SetValue(global, builtin, kNoArrayIndex, &args[1]);
        return;
    }
    const int32_t slot = Code_Variable_FindOrAddSlot(global, name);
    if (slot >= 0) Variable_SetGlobal(kUserVariableBase + slot, kNoArrayIndex, &args[1]);
}

// The target may be all, self, other, an instance id or an object index. The answer is true as
// soon as any named live instance has the variable set, for example an instance of a child object
// when the parent's index is given.
void F_VariableInstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.setBool(false);
    if (argc < 2) return;
    const int32_t target = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    const bool found =
        ForEachNamedInstance(target, self, other, [&](CInstance* i) { return Variable_HasValue(i, name); });
    result.setBool(found);
}

// Accepts only an instance id, inactive instances included; self, other, all, object indices and
// unknown names all give undefined.
void F_VariableInstanceGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetUnset(&result);
    if (argc >= 2) {
        const int32_t target = DVGI32(args, 0);
        const char* name = DVGS(args, 1);
        if (CInstance* instance = InstanceById(target)) {
            const int32_t id = Variable_IdOnObject(instance, name);
            if (id != -1) Variable_GetValue(instance, id, kNoArrayIndex, &result);
        }
    }
    UnsetToUndefined(result);
}

// Needs three arguments and an existing instance id; a new user name gets a slot on that instance.
void F_VariableInstanceSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 3) return;
    const int32_t target = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    CInstance* instance = InstanceById(target);
    if (instance == nullptr) return;
    int32_t id = Variable_FindBuiltin(name);
    if (id < 0) {
        const int32_t slot = Code_Variable_FindOrAddSlot(instance, name);
        if (slot < 0) return;
        id = kUserVariableBase + slot;
    }
    // A read-only built-in refuses the value; nothing is reported.
    Variable_SetValue(instance, id, kNoArrayIndex, &args[2]);
}

// Gives -1 when the argument is missing, when the target resolves to no object, or when the object
// has no property map; otherwise gives the map's entry count.
void F_VariableInstanceNamesCount(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(-1.0);
    if (argc < 1) return;
    const DVObjectBase* object = NamesTarget(DVGI32(args, 0));
    if (object != nullptr && object->propertyMap != nullptr) result.setReal(object->propertyMap->Count());
}

void F_VariableInstanceGetNames(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t target = argc >= 1 ? DVGI32(args, 0) : kTargetSelf;
    const DVObjectBase* object = NamesTarget(target);
    // The scope selects which name table turns a slot id back into its name.
    const int32_t scope = target == kTargetGlobal ? kBindGlobal : kBindInstance;
    // The old result is freed first because it is overwritten with a fresh array that result owns.
    if (result.needsFree()) ScriptValue_Free(&result);
    result.i64 = 0;
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
    // A missing target or property map still answers an empty array rather than undefined.
    if (object == nullptr || object->propertyMap == nullptr) return;
    int32_t column = 0;
    // Names fill columns 0, 1, 2 and onward in the map's iteration order. Each entry key is a
    // slot, so its id is kUserVariableBase + key. The temporary name string is freed after each
    // store.
    object->propertyMap->ForEach([&](const CPropertyMap::Entry& entry) {
        ScriptValue name;
        ScriptValue_MakeString(&name, Code_Variable_GetName(nullptr, scope, kUserVariableBase + entry.key));
        RefArray_SetElement(&result, &name, column++);
        ScriptValue_Free(&name);
    });
}

// Each declared argument count equals the number of arguments the builtin reads: 1, 1, 2, 2, 2, 3,
// 1, 1.
void VariableBuiltins_Register() {
    Function_Register("variable_global_exists", F_VariableGlobalExists, 1);
    Function_Register("variable_global_get", F_VariableGlobalGet, 1);
    Function_Register("variable_global_set", F_VariableGlobalSet, 2);
    Function_Register("variable_instance_exists", F_VariableInstanceExists, 2);
    Function_Register("variable_instance_get", F_VariableInstanceGet, 2);
    Function_Register("variable_instance_set", F_VariableInstanceSet, 3);
    Function_Register("variable_instance_names_count", F_VariableInstanceNamesCount, 1);
    Function_Register("variable_instance_get_names", F_VariableInstanceGetNames, 1);
}

// Same eight registrations; only the last two swap places.
void VariableBuiltins_RegisterInMiscOrder() {
    Function_Register("variable_global_exists", F_VariableGlobalExists, 1);
    Function_Register("variable_global_get", F_VariableGlobalGet, 1);
    Function_Register("variable_global_set", F_VariableGlobalSet, 2);
    Function_Register("variable_instance_exists", F_VariableInstanceExists, 2);
    Function_Register("variable_instance_get", F_VariableInstanceGet, 2);
    Function_Register("variable_instance_set", F_VariableInstanceSet, 3);
    Function_Register("variable_instance_get_names", F_VariableInstanceGetNames, 1);
    Function_Register("variable_instance_names_count", F_VariableInstanceNamesCount, 1);
}
