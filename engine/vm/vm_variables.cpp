// Variable access from bytecode: push, push.l, push.g, push.b, push.i, pop
// and popz, and the checked target read that compiled code calls.
#include <cstdio>
#include <cstring>

#include "engine/instance/instance.h"
#include "engine/instance/variable_access.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/variable_list.h"
#include "engine/script/variable_names.h"
#include "engine/vm/frames/vm_error.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"
#include "engine/vm/vm_host.h"
#include "engine/vm/vm_run.h"

namespace {

// Pseudo-targets are negative; a target of zero or more is an object index that the
// Variable_*OnTarget calls resolve. kAll is the only negative code that a read passes on to
// Variable_GetOnTarget.
constexpr int32_t kSelf = -1, kOther = -2, kAll = -3, kNoone = -4, kGlobal = -5, kUnqualified = -6, kLocal = -7,
                  kLocalOrSelf = -8, kMember = -9, kKeyed = -10, kScoped = -11, kEnclosing = -12, kArgument = -13,
                  kUnsetTarget = -14;

// `id` is the low 28 bits of the reference word. `target` is one of the codes above or an object
// index. `index` stays kNoArrayIndex unless an index entry was popped.
struct Reference {
    int32_t id;
    int32_t target;
    int32_t index;
    uint32_t word;  // the reference word (0 when there is none)
};

// Used only in messages, so an id with no known name still prints as a readable placeholder.
const char* VariableName(const VMRun& run, int32_t target, int32_t id) {
    const char* name = Code_Variable_GetName(run.code ? run.code->name : nullptr, target, id);
    return name ? name : "<unknown variable>";
}

// Only object indexes and kAll have names; any other pseudo-target prints as the placeholder.
const char* TargetName(int32_t target) {
    if (target >= 0 || target == kAll) return Variable_GetTargetName(target);
    return "<unknown_object>";
}

// Decodes the reference of a push or pop of type v: the reference word, then
// the array index and the target popped when the word does not hold them.
bool DecodeReference(VMRun& run, uint32_t word, const uint8_t* operand, int32_t operandSize, Reference* r) {
    // With an operand shorter than 4 bytes, the id is -1 and the word is treated as having bit 31
    // set. No index is popped, and bit 29 is clear, so the target is popped.
    uint32_t ref = 0;
    if (operandSize >= 4) {
        std::memcpy(&ref, operand, 4);
        r->id = static_cast<int32_t>(ref & 0x0FFFFFFFu);
    } else {
        r->id = -1;
        ref = 0x80000000u;
    }
    r->word = ref;
    r->index = kNoArrayIndex;
    // The index entry sits above the target entry, so it is popped first, and only when bit 31 is
    // clear.
    if (!(ref & 0x80000000u) && !VM_PopInt(run, &r->index)) return false;
    // With bit 29 set, the target comes from the signed low 16 bits of the instruction word
    // instead of the stack. For example, 0xFFFF gives -1, which is kSelf.
    if (ref & 0x20000000u) {
        r->target = static_cast<int16_t>(word & 0xFFFF);
    } else if (!VM_PopInt(run, &r->target)) {
        return false;
    }
    // Bit 30 shifts the target into the user-variable range, after either source of the target.
    if (ref & 0x40000000u) r->target += kUserVariableBase;
    return true;
}

// Local ids start at kUserVariableBase, so id kUserVariableBase+2 maps to slot 2. The subtraction
// is done in 64 bits so that very negative ids cannot wrap. Only flat slot arrays are reached; a
// Locals object without `slots` gives null.
ScriptValue* LocalSlot(DVObjectBase* locals, int32_t id) {
    const int64_t slot = static_cast<int64_t>(id) - kUserVariableBase;
    if (!locals || !locals->slots || slot < 0 || slot >= locals->slotCount) return nullptr;
    return &locals->slots[slot];
}

// One place through which every element read of a cell passes; whether `index` selects an element
// is up to ScriptValue_GetElement.
bool ReadCell(const ScriptValue* cell, int32_t index, ScriptValue* out) {
    return ScriptValue_GetElement(out, cell, index);
}

// A member cell holding an Accessor object is run through JS_CallGetter/JS_CallSetter instead of
// being read or written directly.
bool IsAccessorPair(const ScriptValue& v) {
    return v.is(ValueKind::Object) && v.obj && v.obj->objectKind == ObjectKind::Accessor;
}

// The arguments object of the function `depth` links up the Locals chain:
// that Locals object's slot 0 holds the function object, whose slot 1 holds
// the arguments object of its running call. Null when a link is missing.
DVObjectBase* EnclosingArguments(const VMRun& run, int32_t depth) {
    // Depth 0 uses the run's own Locals. Each step follows `prototype`, and a missing link leaves
    // null, which VM_ObjectCell turns into a null cell.
    DVObjectBase* locals = run.locals;
    for (int32_t i = 0; i < depth && locals; ++i) locals = locals->prototype;
    const ScriptValue* function = VM_ObjectCell(locals, 0, false);
    if (!function || !function->is(ValueKind::Object) || !function->obj) return nullptr;
    const ScriptValue* arguments = VM_ObjectCell(function->obj, 1, false);
    if (!arguments || !arguments->is(ValueKind::Object) || !arguments->obj) return nullptr;
    return arguments->obj;
}

// A member or keyed access on a value that has no object: a ReferenceError
// for an unset value, a TypeError for an undefined one.
void ThrowUnresolved(VMRun& run, const Reference& r, bool unset) {
    // The message is cut to 512 bytes by snprintf if the names are long.
    char message[512];
    std::snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.", TargetName(r.target),
                  VariableName(run, r.target, r.id), r.id, r.index);
    if (unset) JS_ThrowReferenceError(message);
    else JS_ThrowTypeError(message);
}

// The object a member access works on, popped: an object value as it is,
// any other kind through the object conversion. An unset value is a
// ReferenceError and an undefined one a TypeError (unless bad references
// are ignored: `*ignored` is then set and no object given).
bool PopObject(VMRun& run, const Reference& r, DVObjectBase** object, bool* ignored = nullptr) {
    // The popped value is owned here. An object value is handed over without a free, while the
    // converted path frees the original because the new object replaces it.
    ScriptValue v;
    if (!VM_PopAsValue(run, VMType::V, &v)) return false;
    *object = nullptr;
    if (v.is(ValueKind::Object) && v.obj) {
        *object = v.obj;
        return true;
    }
    const bool unset = v.is(ValueKind::Unset);
    if (unset || v.is(ValueKind::Undefined)) {
        // Only callers that pass `ignored` can swallow the error. With no flag pointer, the error
        // is raised even when bad references are ignored.
        if (VM_IgnoreBadRefs() && ignored) {
            *ignored = true;
            return false;
        }
        ThrowUnresolved(run, r, unset);
        return false;
    }
    ScriptValue converted;
    converted.setUndefined();
    if (F_JS_ToObject(&converted, &v) == kJSDone && converted.is(ValueKind::Object) && converted.obj) {
        *object = converted.obj;
        ScriptValue_Free(&v);
        return true;
    }
    ScriptValue_Free(&v);
    JS_ThrowTypeError("unable to convert to object");
    return false;
}

// Key of a keyed access: an integer for arrays, a name otherwise.
bool PopKey(VMRun& run, ScriptValue* key) { return VM_PopAsValue(run, VMType::V, key); }

// Used only in the push error message; -1 when self is not an instance.
int32_t SelfId(const VMRun& run) {
    const CInstance* instance = Instance_FromObject(run.self);
    return instance ? instance->id : -1;
}

// Reads a variable of the target into out; false when the read failed.
bool ReadTarget(VMRun& run, const Reference& r, ScriptValue* out) {
    // The output starts Unset, so a getter that writes nothing shows up as Unset to the caller.
    // The not-found flag is cleared so that VM_DoPush can tell a kNoone miss from other failures.
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    g_InstanceNotFound = false;
    switch (r.target) {
        case kSelf: return Variable_GetValue(run.self, r.id, r.index, out);
        case kOther: return Variable_GetValue(run.other, r.id, r.index, out);
        case kGlobal: return Variable_GetGlobal(r.id, r.index, out);
        case kUnqualified:
            // A declared id is a global even without a qualifier; any other id is read from self.
            if (Code_Variable_IsDeclared(r.id)) return Variable_GetGlobal(r.id, r.index, out);
            return Variable_GetValue(run.self, r.id, r.index, out);
        case kLocal: {
            const ScriptValue* cell = LocalSlot(run.locals, r.id);
            return cell && ReadCell(cell, r.index, out);
        }
        // The local slot is tried only for user ids. If it is missing, unreadable or Unset, `out`
        // is reset to Unset and the read falls through to self.
        case kLocalOrSelf: {
            const ScriptValue* cell = r.id >= kUserVariableBase ? LocalSlot(run.locals, r.id) : nullptr;
            if (cell && ReadCell(cell, r.index, out) && !out->is(ValueKind::Unset)) return true;
            ScriptValue_Clear(out);
            out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
            return Variable_GetValue(run.self, r.id, r.index, out);
        }
        case kNoone: g_InstanceNotFound = true; return false;
        case kScoped: return Variable_GetScoped(r.id, r.index, out);
        // The Locals chain is searched up its prototypes, and the first slot that is not Unset
        // wins. The 4096 budget bounds a cyclic chain. Finding nothing still returns true with
        // `out` Unset, which VM_DoPush reports as not set (when GC is off).
        case kEnclosing: {
            int32_t budget = 4096;
            for (DVObjectBase* o = run.locals; o && budget-- > 0; o = o->prototype) {
                const ScriptValue* cell = LocalSlot(o, r.id);
                if (cell && ReadCell(cell, r.index, out) && !out->is(ValueKind::Unset)) return true;
                ScriptValue_Clear(out);
                out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
            }
            return true;
        }
        // The id packs the argument number in its low byte and the depth in the next byte. For
        // example, 0x0203 means argument 3 of the function two Locals links up.
        case kArgument: {
            const int32_t argument = r.id & 0xFF;
            const int32_t depth = (r.id >> 8) & 0xFF;
            if (depth == 0) {
                // At depth 0, arguments are the run's stack entries from `base` upward; a number
                // past argCount fails the read.
                if (argument >= run.argCount) return false;
                return ReadCell(&run.values[run.base + argument], r.index, out);
            }
            const ScriptValue* cell = VM_ObjectCell(EnclosingArguments(run, depth), argument, false);
            return cell && ReadCell(cell, r.index, out);
        }
        // Succeeds with `out` still Unset.
        case kUnsetTarget: return true;
        // DecodeReference has already popped the index and target, so the object is the next
        // entry.
        case kMember: {
            DVObjectBase* object;
            bool ignored = false;
            if (!PopObject(run, r, &object, &ignored)) {
                // Ignored bad references read as undefined.
                if (ignored) out->setUndefined();
                return ignored;
            }
            // Ids below kUserVariableBase are built-ins. An Unset result becomes undefined and
            // still counts as a successful read.
            if (r.id < kUserVariableBase) {
                // A built-in variable of an instance.
                const bool read = Variable_GetValue(object, r.id, r.index, out);
                if (out->is(ValueKind::Unset)) out->setUndefined();
                return read || out->is(ValueKind::Undefined);
            }
            // The member by id, up the prototype chain while unset; an
            // accessor pair runs its getter on the object.
            const ScriptValue* cell = object->LookupSlot(r.id - kUserVariableBase);
            if (cell && IsAccessorPair(*cell)) {
                const ScriptValue accessor = *cell;
                JS_CallGetter(object, out, &accessor);
                if (out->is(ValueKind::Unset)) out->setUndefined();
                return true;
            }
            // A missing member reads as undefined and succeeds; only a failed element read fails.
            const bool read = !cell || ReadCell(cell, r.index, out);
            if (out->is(ValueKind::Unset)) out->setUndefined();
            return read;
        }
        // The key lies above the container, so it is popped first. Both are freed on every path
        // after the container pop.
        case kKeyed: {
            ScriptValue key;
            if (!PopKey(run, &key)) return false;
            ScriptValue container;
            if (!VM_PopAsValue(run, VMType::V, &container)) {
                ScriptValue_Free(&key);
                return false;
            }
            bool ok = false;
            // Arrays take the key as an int32 element index. Objects look up the key's string
            // form, and a missing property stays Unset, becoming undefined below.
            if (container.is(ValueKind::Array)) {
                ok = ScriptValue_GetElement(out, &container, ScriptValue_ToInt32(&key));
            } else if (container.is(ValueKind::Object) && container.obj) {
                ScriptValue name;
                if (F_JS_ToString(&name, &key) == kJSDone) {
                    if (const char* text = ScriptValue_Text(&name)) {
                        if (ScriptValue* cell = container.obj->FindProperty(text)) ScriptValue_Copy(out, cell);
                    }
                    ScriptValue_Free(&name);
                }
                // The object case succeeds even when the key cannot be converted to a string.
                ok = true;
            } else if (container.is(ValueKind::Unset) || container.is(ValueKind::Undefined)) {
                if (VM_IgnoreBadRefs()) {
                    ok = true;
                } else {
                    ThrowUnresolved(run, r, container.is(ValueKind::Unset));
                }
            } else {
                JS_ThrowTypeError("unable to convert to object");
            }
            if (out->is(ValueKind::Unset)) out->setUndefined();
            ScriptValue_Free(&key);
            ScriptValue_Free(&container);
            return ok;
        }
        // Object indexes and kAll go to the per-target lookup; any other code fails the read.
        default:
            if (r.target >= 0 || r.target == kAll) return Variable_GetOnTarget(r.target, r.id, r.index, out);
            return false;
    }
}

// Stores value into the target's variable; false when the write failed.
bool WriteTarget(VMRun& run, const Reference& r, const ScriptValue* value, DVObjectBase* object,
                 const ScriptValue* key) {
    // `object` and `key` are used only by the kMember and kKeyed cases, which the caller has
    // popped them for.
    switch (r.target) {
        case kSelf: return Variable_SetValue(run.self, r.id, r.index, value);
        case kOther: return Variable_SetValue(run.other, r.id, r.index, value);
        case kGlobal:
            Variable_SetGlobal(r.id, r.index, value);
            return true;
        // Both codes write the same way: a declared id goes to the global, any other id to self.
        // Neither writes a Locals slot.
        case kUnqualified:
        case kLocalOrSelf:
            if (Code_Variable_IsDeclared(r.id)) {
                Variable_SetGlobal(r.id, r.index, value);
                return true;
            }
            return Variable_SetValue(run.self, r.id, r.index, value);
        // A missing local slot is skipped but still counts as written, so nothing is reported.
        // When GC is on, the owning object is pushed as context around the store and popped after.
        case kLocal: {
            ScriptValue* cell = LocalSlot(run.locals, r.id);
            if (cell) {
                if (GC_IsEnabled()) GC_PushContext(run.locals);
                ScriptValue_SetElement(cell, value, r.index);
                if (GC_IsEnabled()) GC_PopContext();
            }
            return true;
        }
        case kScoped:
            Variable_SetScoped(r.id, r.index, value);
            return true;
        // Without Locals this succeeds silently. Otherwise the first slot up the chain that is
        // already set is overwritten. If none is found, the result is false and the caller reports
        // a failed write.
        case kEnclosing: {
            if (!run.locals) return true;
            int32_t budget = 4096;
            for (DVObjectBase* o = run.locals; o && budget-- > 0; o = o->prototype) {
                ScriptValue* cell = LocalSlot(o, r.id);
                if (cell && !cell->is(ValueKind::Unset)) {
                    if (GC_IsEnabled()) GC_PushContext(o);
                    ScriptValue_SetElement(cell, value, r.index);
                    if (GC_IsEnabled()) GC_PopContext();
                    return true;
                }
            }
            return false;
        }
        // At depth 0, only existing argument entries can be written. At a deeper depth, the cell
        // is created in the enclosing arguments object if needed.
        case kArgument: {
            const int32_t argument = r.id & 0xFF;
            const int32_t depth = (r.id >> 8) & 0xFF;
            ScriptValue* cell = nullptr;
            DVObjectBase* arguments = nullptr;
            if (depth == 0) {
                if (argument < run.argCount) cell = &run.values[run.base + argument];
            } else {
                arguments = EnclosingArguments(run, depth);
                cell = VM_ObjectCell(arguments, argument, true);
            }
            if (!cell) {
                // The error is raised here and true is returned, so the caller does not add a
                // second report.
                VM_Error(&run, "Unable to find any instance for argument scope '%d / %d'", argument, depth);
                return true;
            }
            if (arguments && GC_IsEnabled()) GC_PushContext(arguments);
            ScriptValue_SetElement(cell, value, r.index);
            if (arguments && GC_IsEnabled()) GC_PopContext();
            return true;
        }
        // Only an own slot is checked for an accessor, unlike the read, which follows the
        // prototype chain. Every other member write goes through Variable_SetValue.
        case kMember: {
            if (r.id >= kUserVariableBase) {
                // An own accessor pair runs its setter.
                const ScriptValue* own = VM_ObjectCell(object, r.id - kUserVariableBase, false);
                if (own && IsAccessorPair(*own)) {
                    const ScriptValue accessor = *own;
                    JS_CallSetter(object, value, &accessor);
                    return true;
                }
            }
            if (GC_IsEnabled()) GC_PushContext(object);
            const bool ok = Variable_SetValue(object, r.id, r.index, value);
            if (GC_IsEnabled()) GC_PopContext();
            return ok;
        }
        // PopObject has already turned non-objects into objects. The property is created by name
        // if absent, and the write fails only when the key has no string form or no cell is given.
        case kKeyed:
            if (object) {
                ScriptValue name;
                bool ok = false;
                if (F_JS_ToString(&name, key) == kJSDone) {
                    if (const char* text = ScriptValue_Text(&name)) {
                        if (GC_IsEnabled()) GC_PushContext(object);
                        if (ScriptValue* cell = object->GetOrAddProperty(text)) {
                            ScriptValue_SetElement(cell, value, kNoArrayIndex);
                            ok = true;
                        }
                        if (GC_IsEnabled()) GC_PopContext();
                    }
                    ScriptValue_Free(&name);
                }
                return ok;
            }
            return false;
        // Writing to every instance or to none is an error. True is returned so the caller does
        // not report again.
        case kAll:
        case kNoone:
            VM_Error(&run, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.target,
                     VariableName(run, r.target, r.id));
            return true;
        default:
            if (r.target >= 0) return Variable_SetOnTarget(r.target, r.id, r.index, value);
            return false;
    }
}

// Reads a typed entry as the value a store keeps; false after an error.
bool PopStoredValue(VMRun& run, uint8_t type, bool longAsInt64, ScriptValue* out) {
    // Longs become reals unless `longAsInt64`: pop with first type i passes false, pop with first
    // type v passes true. Float and the other types are not stored and raise an error.
    switch (type) {
        case VMType::D:
        case VMType::I:
        case VMType::B:
        case VMType::V:
        case VMType::S:
            return VM_PopAsValue(run, type, out);
        case VMType::L:
            if (!VM_PopAsValue(run, type, out)) return false;
            if (!longAsInt64) out->setReal(static_cast<double>(out->i64));
            return true;
        default:
            VM_Error(&run, "Pop :: Execution Engine");
            return false;
    }
}

// Relies on g_ArrayIndexError being reset before the write (VM_DoPop does this). It picks the
// index message when the write set that flag and the read-only message otherwise.
void ReportFailedWrite(VMRun& run, const Reference& r) {
    if (g_ArrayIndexError.failed) {
        VM_Error(&run, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                 g_ArrayIndexError.row, g_ArrayIndexError.column, g_ArrayIndexError.rowCount,
                 g_ArrayIndexError.rowLength, r.target, VariableName(run, r.target, r.id), r.id, r.index);
    } else {
        VM_Error(&run, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                 VariableName(run, r.target, r.id));
    }
}

// Delete form: a bool takes the place of what the instruction consumed.
void DeleteTarget(VMRun& run, const Reference& r) {
    // Any target not listed below answers false.
    bool answer = false;
    // A local delete clears nothing; it answers true only when the local already holds undefined.
    if (r.target == kLocal) {
        const ScriptValue* cell = LocalSlot(run.locals, r.id);
        answer = cell && cell->is(ValueKind::Undefined);
    } else if (r.target == kScoped) {
        answer = Variable_DeleteScoped(r.id, r.index);
    } else if (r.target == kEnclosing) {
        int32_t budget = 4096;
        bool found = false;
        for (DVObjectBase* o = run.locals; o && budget-- > 0 && !found; o = o->prototype) {
            ScriptValue* cell = LocalSlot(o, r.id);
            if (cell && !cell->is(ValueKind::Unset)) {
                found = true;
                if (cell->flags & ValueFlag::Configurable) {
                    ScriptValue_Clear(cell);
                    answer = true;
                }
            }
        }
        if (!found) {
            ReportFailedWrite(run, r);
            return;
        }
    } else if (r.target == kMember || r.target == kKeyed) {
        DVObjectBase* object = nullptr;
        ScriptValue key;
        key.setUndefined();
        if (r.target == kKeyed && !PopKey(run, &key)) return;
        // An Unset object entry is dropped and turned into a ReferenceError before PopObject, so
        // deleting through an unset value gets this message, not PopObject's.
        if (VM_Need(run, 1) && VM_CheckEntry(run, 0, VMType::V) && run.values[run.sp].is(ValueKind::Unset)) {
            VM_Drop(run, 1);
            ScriptValue_Free(&key);
            JS_ThrowReferenceError("Cannot find variable to delete");
            return;
        }
        if (!PopObject(run, r, &object)) {
            ScriptValue_Free(&key);
            return;
        }
        // The member goes unless it is not configurable; a missing one counts as deleted.
        ScriptValue* cell = nullptr;
        if (r.target == kMember) {
            if (r.id >= kUserVariableBase) cell = object->FindSlot(r.id - kUserVariableBase);
        } else {
            ScriptValue name;
            name.setUndefined();
            if (F_JS_ToString(&name, &key) == kJSDone && ScriptValue_Text(&name))
                cell = object->FindProperty(ScriptValue_Text(&name));
            ScriptValue_Free(&name);
        }
        ScriptValue_Free(&key);
        // A member that is absent or already Unset counts as deleted. A present one answers false
        // only when it is not configurable.
        answer = true;
        if (cell && !cell->is(ValueKind::Unset)) {
            if (cell->flags & ValueFlag::Configurable) {
                ScriptValue_Free(cell);
                cell->i64 = 0;
                cell->flags = 0;
                cell->kindWord = static_cast<uint32_t>(ValueKind::Unset);
            } else {
                answer = false;
            }
        }
    }
    // The answer is pushed as a v entry holding a bool value.
    if (!VM_Room(run, 1)) return;
    ScriptValue b;
    b.setBool(answer);
    VM_PushValue(run, b);
}

// pop with first type e: the top entry moves down past the next D entries
// (D = the signed low byte of the immediate); then the signed second byte
// drops entries (positive) or reserves undefined values (negative).
void Rearrange(VMRun& run, uint32_t word) {
    // Example: low byte 2 and second byte 0xFF. With a, b, c on top (a topmost), the stack becomes
    // b, c, a. The -1 then pushes one undefined value, giving undefined, b, c, a.
    const int32_t past = static_cast<int8_t>(word & 0xFF);
    const int32_t move = static_cast<int8_t>((word >> 8) & 0xFF);
    // A negative count is malformed; a stack too shallow for past+1 entries has already raised the
    // underflow error in VM_Need.
    if (past < 0 || !VM_Need(run, past + 1)) {
        if (past < 0) VM_Error(&run, "Pop :: Execution Error - Instruction malformed");
        return;
    }
    // The top entry's bits and tag are moved as they are: its old cell is overwritten by the
    // memmove, so no reference is gained or lost.
    const ScriptValue top = run.values[run.sp];
    const uint8_t tag = run.tags[run.sp];
    std::memmove(&run.values[run.sp], &run.values[run.sp + 1], sizeof(ScriptValue) * static_cast<size_t>(past));
    std::memmove(&run.tags[run.sp], &run.tags[run.sp + 1], static_cast<size_t>(past));
    run.values[run.sp + past] = top;
    run.tags[run.sp + past] = tag;
    if (move > 0) {
        if (VM_Need(run, move)) VM_Drop(run, move);
    } else if (move < 0) {
        if (!VM_Room(run, -move)) return;
        for (int32_t i = 0; i < -move; ++i) VM_PushValue(run, ScriptValue::Undefined());
    }
}

}  // namespace

// The type nibble is bits 16-19 of the word. A v push reads a variable through its reference;
// every other type pushes a constant from the operand or the word.
void VM_DoPush(VMRun& run, uint32_t word, const uint8_t* operand, int32_t operandSize) {
    const uint8_t type = (word >> 16) & 0xF;
    if (type == VMType::V) {
        Reference r;
        if (!DecodeReference(run, word, operand, operandSize, &r)) return;
        // Room is checked before the read, so a successful read is never lost for lack of space.
        if (!VM_Room(run, 1)) return;
        ScriptValue value;
        const bool read = ReadTarget(run, r, &value);
        // If the read ended the run or started an exception unwind, the error already stands, so
        // nothing is pushed or reported.
        if (run.ended || JS_IsUnwinding()) {
            ScriptValue_Free(&value);
            return;
        }
        if (!read) {
            ScriptValue_Free(&value);
            // The index error takes precedence, then the missing instance, then a generic failure.
            // For self, the instance id is shown instead of the target code.
            if (g_ArrayIndexError.failed) {
                VM_Error(&run,
                         "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                         g_ArrayIndexError.row, g_ArrayIndexError.column, g_ArrayIndexError.rowCount,
                         g_ArrayIndexError.rowLength, r.target, VariableName(run, r.target, r.id), r.id, r.index);
            } else if (g_InstanceNotFound) {
                VM_Error(&run, "Unable to find any instance for object index '%d' name '%s'", r.target,
                         TargetName(r.target));
            } else {
                VM_Error(&run, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                         r.target == kSelf ? SelfId(run) : r.target, VariableName(run, r.target, r.id), r.id,
                         r.index);
            }
            return;
        }
        // Reading an Unset value is an error only when GC is off; with GC on, the Unset value is
        // pushed.
        if (value.is(ValueKind::Unset) && !GC_IsEnabled()) {
            VM_Error(&run, "Variable %s.%s(%d, %d) not set before reading it.", TargetName(r.target),
                     VariableName(run, r.target, r.id), r.id, r.index);
            return;
        }
        VM_PushValue(run, value);
        return;
    }
    // Scalar operands shorter than their size push zero instead of reading past the operand.
    if (!VM_Room(run, 1)) return;
    switch (type) {
        case VMType::D: {
            double d = 0;
            if (operandSize >= 8) std::memcpy(&d, operand, 8);
            VM_PushReal(run, d);
            break;
        }
        case VMType::L: {
            int64_t l = 0;
            if (operandSize >= 8) std::memcpy(&l, operand, 8);
            VM_PushLong(run, l);
            break;
        }
        case VMType::F: {
            float f = 0;
            if (operandSize >= 4) std::memcpy(&f, operand, 4);
            VM_PushFloat(run, f);
            break;
        }
        case VMType::I:
        case VMType::B: {
            int32_t i = 0;
            if (operandSize >= 4) std::memcpy(&i, operand, 4);
            if (type == VMType::I) VM_PushInt(run, i);
            else VM_PushBool(run, i != 0);
            break;
        }
        // s takes its text from the host's string table, and ds from the debugger's table. Either
        // way the entry is an s string, and a missing table or index gives an empty string.
        case VMType::S:
        case VMType::DS: {
            uint32_t index = 0;
            if (operandSize >= 4) std::memcpy(&index, operand, 4);
            const VMHost& host = VM_GetHost();
            const VMDebugger& debugger = VM_GetDebugger();
            const char* text = type == VMType::S ? (host.stringAt ? host.stringAt(index) : nullptr)
                                                 : (debugger.stringAt ? debugger.stringAt(index) : nullptr);
            ScriptValue s;
            s.setUndefined();
            ScriptValue_MakeString(&s, text ? text : "");
            VM_PushStringRef(run, s);
            break;
        }
        // The signed low 16 bits of the word become an int entry; for example, 0xFFFE pushes -2.
        case VMType::E: VM_PushInt(run, static_cast<int16_t>(word & 0xFFFF)); break;
        default: break;  // types 8-14 push nothing
    }
}

void VM_DoPushI(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    if (VM_Room(run, 1)) VM_PushInt(run, static_cast<int16_t>(word & 0xFFFF));
}

// Only flat local slots are reachable. The cell is copied, so the local keeps its value, and a
// missing or Unset cell is an error.
void VM_DoPushLocal(VMRun& run, uint32_t, const uint8_t* operand, int32_t operandSize) {
    if (!VM_Room(run, 1)) return;
    uint32_t ref = 0;
    if (operandSize >= 4) std::memcpy(&ref, operand, 4);
    const int32_t id = static_cast<int32_t>(ref & 0x0FFFFFFFu);
    const ScriptValue* cell = LocalSlot(run.locals, id);
    if (!cell || cell->is(ValueKind::Unset)) {
        VM_Error(&run, "local variable %s(%d, %d) not set before reading it.", VariableName(run, kLocal, id), id,
                 kNoArrayIndex);
        return;
    }
    ScriptValue copy;
    ScriptValue_Copy(&copy, cell);
    VM_PushValue(run, copy);
}

// Only the Unset check decides an error; the return value of Variable_GetGlobal is not consulted.
void VM_DoPushGlobal(VMRun& run, uint32_t, const uint8_t* operand, int32_t operandSize) {
    if (!VM_Room(run, 1)) return;
    uint32_t ref = 0;
    if (operandSize >= 4) std::memcpy(&ref, operand, 4);
    const int32_t id = static_cast<int32_t>(ref & 0x0FFFFFFFu);
    ScriptValue value;
    value.i64 = 0;
    value.flags = 0;
    value.kindWord = static_cast<uint32_t>(ValueKind::Unset);
    Variable_GetGlobal(id, kNoArrayIndex, &value);
    if (value.is(ValueKind::Unset)) {
        VM_Error(&run, "global variable name '%s' index (%d) not set before reading it.",
                 VariableName(run, kGlobal, id), id);
        return;
    }
    VM_PushValue(run, value);
}

// The getter is called with no instance. Without a getter, the value pushed is a real whose bits
// are all zero.
void VM_DoPushBuiltin(VMRun& run, uint32_t, const uint8_t* operand, int32_t operandSize) {
    if (!VM_Room(run, 1)) return;
    uint32_t ref = 0;
    if (operandSize >= 4) std::memcpy(&ref, operand, 4);
    const int32_t index = static_cast<int32_t>(ref & 0x0FFFFFFFu);
    const int32_t count = Variable_BuiltinCount();
    const BuiltinVariableEntry* entry = index < count ? Variable_GetBuiltin(index) : nullptr;
    if (!entry) {
        VM_Error(&run, "DoPushBuiltin :: variable index is out of range %d max is %d", index, count);
        return;
    }
    ScriptValue value;
    value.setReal(0);
    value.i64 = 0;
    if (entry->getter) entry->getter(nullptr, kNoArrayIndex, &value);
    VM_PushValue(run, value);
}

// The first type is bits 16-19 and the second is bits 20-23. First type e rearranges the stack; i
// and v store a value through a reference, and any other first type is malformed.
void VM_DoPop(VMRun& run, uint32_t word, const uint8_t* operand, int32_t operandSize) {
    const uint8_t first = (word >> 16) & 0xF;
    const uint8_t second = (word >> 20) & 0xF;
    if (first == VMType::E) {
        Rearrange(run, word);
        return;
    }
    if (first != VMType::I && first != VMType::V) {
        VM_Error(&run, "Pop :: Execution Error - Instruction malformed");
        return;
    }
    ScriptValue value;
    value.setUndefined();
    Reference r;
    // In the i form, the value lies above the reference entries, so it is popped first. Bit 28 of
    // the reference word then clears Configurable from the stored value.
    if (first == VMType::I) {
        if (!PopStoredValue(run, second, false, &value)) return;
        if (!DecodeReference(run, word, operand, operandSize, &r)) {
            ScriptValue_Free(&value);
            return;
        }
        if (r.word & 0x10000000u) value.flags &= ~ValueFlag::Configurable;
    } else {
        // In the v form, the reference entries lie above the value. Second type 8 deletes instead
        // of storing.
        if (!DecodeReference(run, word, operand, operandSize, &r)) return;
        if (second == 8) {
            DeleteTarget(run, r);
            return;
        }
        // Second type 9 resets an enclosing local slot to undefined; any id equal to
        // kUserVariableBase and any other target leave things unchanged.
        if (second == 9) {
            if (r.target == kEnclosing && r.id != kUserVariableBase) {
                if (ScriptValue* cell = LocalSlot(run.locals, r.id)) {
                    ScriptValue_Free(cell);
                    cell->setUndefined();
                }
            }
            return;
        }
        if (!PopStoredValue(run, second, true, &value)) return;
    }
    DVObjectBase* object = nullptr;
    ScriptValue key;
    key.setUndefined();
    // The key, then the object, lie below the value and the reference, so they are popped last.
    if (r.target == kKeyed && !PopKey(run, &key)) {
        ScriptValue_Free(&value);
        return;
    }
    if ((r.target == kKeyed || r.target == kMember) && !PopObject(run, r, &object)) {
        ScriptValue_Free(&value);
        ScriptValue_Free(&key);
        return;
    }
    // With GC on, storing an Unset value is a ReferenceError. The value itself needs no free,
    // since it is Unset.
    if (GC_IsEnabled() && value.is(ValueKind::Unset)) {
        char message[512];
        std::snprintf(message, sizeof message, "Attempting to set variable %s to an invalid value",
                      VariableName(run, r.target, r.id));
        JS_ThrowReferenceError(message);
        ScriptValue_Free(&key);
        return;
    }
    // Cleared right before the write so that ReportFailedWrite sees only an index error from this
    // store.
    g_ArrayIndexError.failed = false;
    const bool written = WriteTarget(run, r, &value, object, &key);
    // A write that ended the run or threw has already signalled its error, so it is not reported
    // again.
    if (!written && !run.ended && !JS_IsUnwinding()) ReportFailedWrite(run, r);
    ScriptValue_Free(&value);
    ScriptValue_Free(&key);
}

// Types 8 and above, including e, drop nothing. Otherwise the top entry must match the type; an
// Unset v entry is dropped and then becomes a ReferenceError.
void VM_DoPopNull(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t type = (word >> 16) & 0xF;
    if (type >= 8) return;  // nothing to drop
    if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, type)) return;
    if (type == VMType::V && run.values[run.sp].is(ValueKind::Unset)) {
        VM_Drop(run, 1);
        JS_ThrowReferenceError("DoPopNull : Could not find variable");
        return;
    }
    VM_Drop(run, 1);
}

// This is the same error choice as VM_DoPush, raised through Error_Runtime without a run. Both
// flags are cleared first so that only this read's failure picks the message.
void Variable_GetOnTargetChecked(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    g_ArrayIndexError.failed = false;
    g_InstanceNotFound = false;
    if (Variable_GetOnTarget(target, id, arrayIndex, out)) return;
    if (g_ArrayIndexError.failed) {
        Error_Runtime("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", g_ArrayIndexError.row,
                      g_ArrayIndexError.column, g_ArrayIndexError.rowCount, g_ArrayIndexError.rowLength, target, id,
                      id, arrayIndex);
    } else if (g_InstanceNotFound) {
        const char* name = target >= 0 ? Variable_GetTargetName(target) : "<undefined>";
        Error_Runtime("Unable to find any instance for object index '%d' name '%s'", target, name);
    } else {
        Error_Runtime("Variable Get %d (%d, %d)", target, id, arrayIndex);
    }
}

// Objects with flat slots never grow here: `create` is ignored, and the unsigned compare returns
// null for a slot past slotCount. Map-backed objects find the cell, or add it when `create` is
// set.
ScriptValue* VM_ObjectCell(DVObjectBase* object, int32_t slot, bool create) {
    if (!object || slot < 0) return nullptr;
    if (object->slots) return static_cast<uint32_t>(slot) < object->slotCount ? &object->slots[slot] : nullptr;
    return create ? object->GetOrAddSlot(slot) : object->FindSlot(slot);
}
