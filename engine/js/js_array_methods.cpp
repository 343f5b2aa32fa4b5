// The Array prototype's methods. The generic ones read and write this through
// [[Get]], [[Put]] and delete with the decimal names of the indexes; the
// others walk the element store of an Array this directly.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_object_access.h"
#include "engine/js/js_operators.h"
#include "engine/js/properties/js_property_write.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/text_builder.h"

using namespace js_support;

namespace {

using K = ValueKind;

// Whether an exception is in flight; each helper below checks it after writing, deleting or
// defining, because those calls report no status of their own.
bool Throwing() { return JS_IsUnwinding(); }

// The decimal name of an index.
struct IndexText {
    // The index is cut to 32 bits and printed unsigned; sixteen bytes hold the ten digits of the
    // largest such value and the terminator.
    explicit IndexText(int64_t index) { std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(index)); }
    char text[16];
};

// A value this code owns (a string or script array reference released when
// it goes).
struct Held {
    Held() { SetUnset(&v); }
    ~Held() { Clear(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Releases the value when it needs it and then leaves it Unset, so a second Clear, the
    // destructor or a later CopyFrom never releases the same string or array twice.
    void Clear() {
        if (v.needsFree()) ScriptValue_Free(&v);
        SetUnset(&v);
    }
    // Releases what was held before taking a copy, so a Held can be reused across loop iterations
    // without leaking.
    void CopyFrom(const ScriptValue* value) {
        Clear();
        ScriptValue_Assign(&v, value);
    }
    ScriptValue v;
};

// [[Get]] into an owned value: Unset when no object of the chain has it.
int32_t Read(DVObjectBase* object, const char* name, Held& out) {
    // Clearing first means an absent property leaves out Unset, which callers read as a hole
    // rather than as undefined.
    out.Clear();
    ScriptValue view = UnsetValue();
    if (object == nullptr || !JS_GetProperty(object, &view, name)) return kJSDone;
    // A plain data property is copied so that out owns it whatever later happens to the object; an
    // accessor pair has to be called to get a value.
    if (!JS_IsAccessorPair(&view)) {
        out.CopyFrom(&view);
        return kJSDone;
    }
    ScriptValue got = ScriptValue::Undefined();
    // The getter's result is already owned by this call and moves into out without another copy;
    // the getter's status, 2 when it threw, is what Read returns.
    const int32_t status = JS_GetPropertyValue(object, &got, name);
    out.v = got;
    return status;
}

int32_t ReadIndex(DVObjectBase* object, int64_t index, Held& out) { return Read(object, IndexText(index).text, out); }

// this.length as DVGU32 reads it; false when its getter threw.
bool ReadLength(DVObjectBase* object, uint32_t* length) {
    Held value;
    // Only a throwing getter aborts; any other status still reads whatever value was left, through
    // DVGU32.
    if (Read(object, "length", value) == kJSThrowing) return false;
    *length = DVGU32(&value.v, 0);
    return true;
}

bool Put(DVObjectBase* object, int64_t index, const ScriptValue* value) {
    // The final true asks [[Put]] to throw on a rejected write, so a read-only element stops the
    // method instead of being skipped silently.
    JS_PutPropertyValue(object, value, IndexText(index).text, true);
    return !Throwing();
}

bool PutLength(DVObjectBase* object, double length) {
    const ScriptValue value = ScriptValue::Real(length);
    JS_PutPropertyValue(object, &value, "length", true);
    return !Throwing();
}

bool Delete(DVObjectBase* object, int64_t index) {
    ScriptValue answer;
    answer.setUndefined();
    // The answer of delete is discarded; only an exception raised during the delete matters to the
    // callers.
    JS_Object_Delete(object, &answer, IndexText(index).text, true);
    return !Throwing();
}

// Some object of the chain that has a get-own hook answers for the index.
bool HasIndex(DVObjectBase* object, int64_t index) {
    const IndexText name(index);
    // The guard stops the walk after kChainLimit objects, whatever the prototype links are.
    int32_t guard = 0;
    for (DVObjectBase* o = object; o != nullptr && guard < kChainLimit; o = o->prototype, ++guard) {
        // An object without a get-own hook is passed over rather than ending the search, so a
        // later prototype can still answer.
        if (o->getOwnProperty == nullptr) continue;
        ScriptValue v = UnsetValue();
        o->getOwnProperty(o, &v, name.text);
        // Any answer but Unset counts as present, an undefined value included; this is what tells
        // a stored undefined apart from a hole in reverse, shift, slice and splice.
        if (!v.is(K::Unset)) return true;
    }
    return false;
}

// Makes a new Array in result and answers its element store.
DVObjectBase* NewArray(ScriptValue& result, int32_t capacity) {
    // The store returned is the one inside result, so writes through it appear in the new array.
    JS_NewArrayObject(&result, capacity);
    return JS_Array_ElementStore(result.obj);
}

// Stores a copy in a new array at an index through its define hook (so with
// the element store's attributes).
void DefineInResult(DVObjectBase* array, int64_t index, const ScriptValue* value) {
    ScriptValue stored = *value;
    stored.flags = kECW;
    JS_DefineProperty(array, IndexText(index).text, &stored, false);
}

// The element store of an Array this, or null after a TypeError.
DVObjectBase* StoreOfThis(CInstance* self) {
    DVObjectBase* object = Self(self);
    DVObjectBase* store = IsArray(object) ? JS_Array_ElementStore(object) : nullptr;
    // The methods that walk the store directly have no meaning for any other
    // this; they refuse it instead of reading a store that is not there.
    if (store == nullptr) JS_ThrowTypeError("NoMessage");
    return store;
}

// A slot of a store as it is now (Unset at or beyond the current length: a
// callback may have shortened the array).
ScriptValue SlotNow(const DVObjectBase* store, int64_t index) {
    if (store->slots == nullptr || index < 0 || index >= store->slotCount) return UnsetValue();
    return store->slots[index];
}

// Calls a callback with owned copies of the arguments (Unset passed as
// undefined), so that a callback that changes the array cannot free what it
// was given.
int32_t CallWith(DVObjectBase* self, ScriptValue* result, DVObjectBase* function, int32_t argc,
                 const ScriptValue* args) {
    // Four slots suffice because the callers pass two (sort), three (the walking methods) or four
    // (reduce) arguments.
    ScriptValue copies[4];
    for (int32_t i = 0; i < argc; ++i) {
        // Holes arrive as Unset slots; a callback must never see Unset, so it is handed undefined
        // instead.
        if (args[i].is(K::Unset))
            copies[i].setUndefined();
        else
            ScriptValue_Assign(&copies[i], &args[i]);
    }
    result->setUndefined();
    // The copies are released after the call whatever its status, so nothing given to the callback
    // outlives it here.
    const int32_t status = JS_CallFunctionObject(self, result, function, argc, copies);
    for (int32_t i = 0; i < argc; ++i) {
        if (copies[i].needsFree()) ScriptValue_Free(&copies[i]);
    }
    return status;
}

// ---------------------------------------------------------------------------
// join and toLocaleString

// Appends the elements of this with the separator; `locale` converts each
// through its toLocaleString. False when an exception is in flight.
bool JoinInto(DVObjectBase* object, const char* separator, bool locale, CTextBuilder& text) {
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return false;
    // A hole drops itself and the separator that would follow it, while undefined and null keep
    // their separators: with "," the elements a, hole, b give "a,b", but a, undefined, b give
    // "a,,b".
    bool skipSeparator = true;
    Held element;
    for (uint32_t k = 0; k < length; ++k) {
        if (!skipSeparator) text.AppendString(separator);
        skipSeparator = false;
        if (ReadIndex(object, k, element) == kJSThrowing) return false;
        if (element.v.is(K::Unset)) {
            skipSeparator = true;
            continue;
        }
        // Undefined and null add no text, yet the separator before them has already been written.
        if (element.v.is(K::Undefined) || element.v.is(K::Null)) continue;
        if (!locale) {
            Held converted;
            const int32_t status = F_JS_ToString(&converted.v, &element.v);
            if (status == kJSThrowing) return false;
            if (status != kJSDone) {
                JS_ThrowTypeError("Array.join : toString on element caused exception");
                return false;
            }
            text.AppendString(ScriptValue_Text(&converted.v));
            continue;
        }
        // For toLocaleString a primitive element is first wrapped, so that its toLocaleString is
        // found through the wrapper's prototype.
        ScriptValue wrapped = UnsetValue();
        const int32_t status = F_JS_ToObject(&wrapped, &element.v);
        if (status == kJSThrowing) return false;
        if (status != kJSDone || !wrapped.is(K::Object)) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return false;
        }
        Held method;
        if (Read(wrapped.obj, "toLocaleString", method) == kJSThrowing) return false;
        // When toLocaleString is not callable the element adds no text and the loop moves on, with
        // no error raised.
        if (!JS_IsCallable(&method.v)) continue;
        Held returned;
        returned.v.setUndefined();
        if (JS_CallFunctionObject(wrapped.obj, &returned.v, method.v.obj, 0, nullptr) == kJSThrowing) return false;
        // The method's result becomes text through DVGS, not through ToString, and is appended as
        // it comes back.
        const char* t = DVGS(&returned.v, 0);
        text.AppendString(t);
    }
    return true;
}

// ---------------------------------------------------------------------------
// sort

struct SortState {
    DVObjectBase* store;
    DVObjectBase* compare;  // null: the default comparison
    bool stopped = false;   // an exception, or the array shrank under the sort
};

// -1, 0 or 1 into *order; false when the sort must stop.
bool Compare(SortState& s, int64_t i, int64_t j, int32_t* order) {
    // Both slots are read again at every comparison, because a comparison function may have
    // changed or shortened the array since the last one.
    const ScriptValue x = SlotNow(s.store, i);
    const ScriptValue y = SlotNow(s.store, j);
    if (s.compare != nullptr) {
        // The comparison function is called with a null this, and holes are passed to it as
        // undefined by CallWith.
        const ScriptValue args[2] = {x, y};
        Held returned;
        if (CallWith(nullptr, &returned.v, s.compare, 2, args) == kJSThrowing) return false;
        ScriptValue number = UnsetValue();
        const int32_t status = F_JS_ToNumber(&number, &returned.v);
        if (status == kJSThrowing) return false;
        // A result that cannot be made a number counts as NaN, and NaN orders x first; otherwise
        // only the integer side of the result matters, so 0.5 gives 0, 1.2 gives 1 and -3 gives
        // -1.
        const double d = status == kJSDone && number.is(K::Real) ? number.real : JS_NaN();
        if (std::isnan(d))
            *order = -1;
        else
            *order = d >= 1 ? 1 : (d <= -1 ? -1 : 0);
        return true;
    }
    // Mended: a hole was compared by the text "[[unknown]]" and landed among
    // the elements; holes sort last, after undefined.
    if (x.is(K::Unset)) {
        *order = y.is(K::Unset) ? 0 : 1;
        return true;
    }
    if (y.is(K::Unset)) {
        *order = -1;
        return true;
    }
    if (x.is(K::Undefined)) {
        *order = 1;
        return true;
    }
    if (y.is(K::Undefined)) {
        *order = -1;
        return true;
    }
    // The default order is present values first, then undefined, then holes; the present ones are
    // compared by the bytes of their string forms.
    Held a, b;
    int32_t status = F_JS_ToString(&a.v, &x);
    if (status == kJSDone) status = F_JS_ToString(&b.v, &y);
    if (status == kJSThrowing) return false;
    if (status != kJSDone) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return false;
    }
    const char* ta = ScriptValue_Text(&a.v);
    const char* tb = ScriptValue_Text(&b.v);
    // A null text compares as the empty string; since this is a byte comparison, 10 sorts before 9
    // because "10" is less than "9".
    const int c = std::strcmp(ta ? ta : "", tb ? tb : "");
    *order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return true;
}

// Slots are swapped as raw values, so each string or reference keeps exactly one owner and nothing
// is copied or released.
void Exchange(DVObjectBase* store, int64_t a, int64_t b) {
    const ScriptValue t = store->slots[a];
    store->slots[a] = store->slots[b];
    store->slots[b] = t;
}

// The sort is a recursive quicksort over slots lo through hi in place, and it is not stable: equal
// elements may change their order.
void QuickSort(SortState& s, int64_t lo, int64_t hi) {
    if (s.stopped || lo >= hi) return;
    // Mended: a comparison function that shortened the array left the sort
    // moving slots past the new length; the sort stops instead.
    if (hi >= static_cast<int64_t>(s.store->slotCount)) {
        s.stopped = true;
        return;
    }
    // The middle slot is used as the pivot and parked at lo; for the values 3, 1, 2 the pivot is 1
    // and the row becomes 1, 3, 2.
    Exchange(s.store, lo, (lo + hi) / 2);
    int64_t last = lo;
    for (int64_t i = lo + 1; i <= hi; ++i) {
        int32_t order = 0;
        // The length is checked again after every comparison, because the comparison function may
        // have shortened the array during the call.
        if (!Compare(s, i, lo, &order) || hi >= static_cast<int64_t>(s.store->slotCount)) {
            s.stopped = true;
            return;
        }
        // Elements ordered before the pivot are gathered just after lo, and last marks the end of
        // that run.
        if (order < 0) Exchange(s.store, ++last, i);
    }
    // Moving the pivot to last leaves everything smaller on its left; the two sides are then
    // sorted, and the pivot slot itself is never visited again.
    Exchange(s.store, lo, last);
    QuickSort(s, lo, last - 1);
    QuickSort(s, last + 1, hi);
}

// ---------------------------------------------------------------------------
// The callback methods

enum class Walk { Every, Some, ForEach, Map, Filter };

const char* MethodName(Walk w) {
    switch (w) {
        case Walk::Every:
            return "every";
        case Walk::Some:
            return "some";
        case Walk::ForEach:
            return "forEach";
        case Walk::Map:
            return "map";
        case Walk::Filter:
            return "filter";
    }
    return "";
}

// The second message is raised when the argument is not callable, the first when a call to the
// callback ends with a status that is neither done nor throwing.
void ThrowCallbackError(const char* method, bool cannotCall) {
    char message[128];
    if (cannotCall)
        std::snprintf(message, sizeof message, "Type error occurred in function called by Array.prototype.%s", method);
    else
        std::snprintf(message, sizeof message, "Could not call comparison function from Array.prototype.%s", method);
    JS_ThrowTypeError(message);
}

// The callback argument, or null after the TypeError of the method.
DVObjectBase* CallbackOf(int argc, ScriptValue* args, const char* method) {
    // The this check in StoreOfThis runs before this one, so a bad this is reported ahead of a
    // missing or non-callable callback.
    if (argc < 1 || args == nullptr || !JS_IsCallable(&args[0])) {
        ThrowCallbackError(method, false);
        return nullptr;
    }
    return args[0].obj;
}

// Every, some, forEach, map and filter share this loop; the Walk value decides what each callback
// result does and what the method returns.
void WalkArray(Walk walk, ScriptValue& result, CInstance* self, int argc, ScriptValue* args) {
    const char* method = MethodName(walk);
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    DVObjectBase* callback = CallbackOf(argc, args, method);
    if (callback == nullptr) return;
    DVObjectBase* array = Self(self);
    const ScriptValue thisArg = RawArg(argc, args, 1);
    // A thisArg that is not an object, undefined or a missing argument included, calls the
    // callback with a null this.
    DVObjectBase* callThis = thisArg.is(K::Object) ? thisArg.obj : nullptr;
    // The length is fixed before the first call, so elements appended by a callback are never
    // visited, while elements it removes read as Unset through SlotNow and are skipped.
    const uint32_t length = store->slotCount;

    ScriptValue made = ScriptValue::Undefined();
    DVObjectBase* madeStore = nullptr;
    uint32_t appended = 0;
    if (walk == Walk::Map || walk == Walk::Filter) {
        // Map gets a result as long as the source up front, so an index the walk skips stays an
        // Unset slot, that is a hole in the result; filter starts empty and grows.
        madeStore = NewArray(made, walk == Walk::Map ? static_cast<int32_t>(length) : 0);
        if (walk == Walk::Map) madeStore->slotCount = length;
    }
    bool answer = walk == Walk::Every;
    for (uint32_t i = 0; i < length; ++i) {
        const ScriptValue element = SlotNow(store, i);
        // Holes are skipped, so the callback sees only elements that are present at the moment
        // they are reached.
        if (element.is(K::Unset)) continue;
        const ScriptValue callArgs[3] = {element, ScriptValue::Real(i), ObjectValue(array)};
        Held returned;
        const int32_t status = CallWith(callThis, &returned.v, callback, 3, callArgs);
        if (status == kJSThrowing) return;
        if (status != kJSDone) {
            ThrowCallbackError(method, true);
            return;
        }
        if (walk == Walk::ForEach) continue;
        if (walk == Walk::Map) {
            GC_PushContext(madeStore);
            // The map result already has room and length for index i, so the cell is written in
            // place; its attributes are configurable and writable but not enumerable.
            ScriptValue& cell = madeStore->slots[i];
            ScriptValue_Assign(&cell, &returned.v);
            cell.flags = ValueFlag::Configurable | ValueFlag::Writable;
            GC_PopContext();
            continue;
        }
        // Every ends at the first falsy result and some at the first truthy one; when neither
        // happens the starting values stand, so every on an empty array answers true and some
        // answers false.
        const bool truth = JS_ToBoolean(&returned.v);
        if (walk == Walk::Every && !truth) {
            answer = false;
            break;
        }
        if (walk == Walk::Some && truth) {
            answer = true;
            break;
        }
        if (walk == Walk::Filter && truth) {
            // Filter keeps the element as it is after the callback returned; if the callback
            // removed it, undefined is stored in its place.
            ScriptValue now = SlotNow(store, i);
            if (now.is(K::Unset)) now.setUndefined();
            // A false return means the element store refused the index and a RangeError is already
            // in flight.
            if (!JS_ElementStore_Set(madeStore, appended++, &now)) return;
        }
    }
    switch (walk) {
        case Walk::Every:
        case Walk::Some:
            result.setBool(answer);
            break;
        case Walk::ForEach:
            result.setUndefined();
            break;
        case Walk::Map:
        case Walk::Filter:
            result = made;
            break;
    }
}

// Reduce and reduceRight share this loop and differ only in where they start and the direction
// they step.
void ReduceArray(bool right, ScriptValue& result, CInstance* self, int argc, ScriptValue* args) {
    const char* method = right ? "reduceRight" : "reduce";
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    DVObjectBase* callback = CallbackOf(argc, args, method);
    if (callback == nullptr) return;
    DVObjectBase* array = Self(self);
    const int64_t length = store->slotCount;
    Held accumulator;
    // The walk starts at index 0, or at the last index for reduceRight; without an initial value
    // that first slot becomes the accumulator, so for 1, 2, 3 reduce starts with 1 at k = 1, and
    // reduceRight starts with 3 and then visits 1 and 0.
    int64_t k = right ? length - 1 : 0;
    const int64_t step = right ? -1 : 1;
    if (argc >= 2) {
        accumulator.CopyFrom(&args[1]);
    } else {
        // Mended: with no elements and no initial value the first slot was
        // read from a store that has none; that is a TypeError now.
        if (length == 0) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        const ScriptValue first = SlotNow(store, k);
        accumulator.CopyFrom(&first);
        k += step;
    }
    // The bounds are checked both ways so that a single loop serves both directions.
    for (; k >= 0 && k < length; k += step) {
        const ScriptValue element = SlotNow(store, k);
        if (element.is(K::Unset)) continue;
        // The callback receives the accumulator, the element, its index as a real and the array,
        // always with a null this.
        const ScriptValue callArgs[4] = {accumulator.v, element, ScriptValue::Real(static_cast<double>(k)),
                                         ObjectValue(array)};
        Held returned;
        const int32_t status = CallWith(nullptr, &returned.v, callback, 4, callArgs);
        if (status == kJSThrowing) return;
        if (status != kJSDone) {
            ThrowCallbackError(method, true);
            return;
        }
        // The previous accumulator is released and the callback's result moves in; returned is
        // left Unset so that its destructor does not release the new accumulator.
        accumulator.Clear();
        accumulator.v = returned.v;
        SetUnset(&returned.v);
    }
    // An accumulator still Unset, for example from an array whose only slot is a hole, is answered
    // as undefined.
    if (accumulator.v.is(K::Unset)) accumulator.v.setUndefined();
    result = accumulator.v;
    // Ownership of the accumulator passes to result, and the Held is left Unset so it frees
    // nothing on exit.
    SetUnset(&accumulator.v);
}

// A position argument clamped to 0 .. length (negative counts from the end).
int64_t Clamp(int64_t p, int64_t length) {
    // A negative position counts back from the end and stops at 0: with length 5, -2 gives 3, -9
    // gives 0 and 7 gives 5.
    if (p < 0) return p + length > 0 ? p + length : 0;
    return p > length ? length : p;
}

}  // namespace

// ---------------------------------------------------------------------------
// The methods

void JS_ArrayProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // The join method is looked up on this and its prototype chain, so an overridden join is the
    // one used.
    DVObjectBase* object = Self(self);
    Held join;
    if (Read(object, "join", join) == kJSThrowing) return;
    if (JS_IsCallable(&join.v)) {
        // The result of join goes straight into result, as returned by the call.
        JS_CallFunctionObject(object, &result, join.v.obj, 0, nullptr);
        return;
    }
    // When join is missing or is not callable, the generic Object.prototype.toString answers
    // instead.
    JS_ObjectProto_ToString(result, self, other, argc, args);
}

void JS_ArrayProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    CTextBuilder text;
    text.AppendString("");
    // The separator is always a comma; only the conversion of each element differs from join.
    if (!JoinInto(Self(self), ",", true, text)) return;
    ScriptValue_MakeString(&result, text.Text());
}

void JS_ArrayProto_Join(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Held separator;
    // Any separator argument passed is converted through ToString, and a separator that cannot be
    // converted raises a TypeError.
    if (argc >= 1 && args != nullptr) {
        const int32_t status = F_JS_ToString(&separator.v, &args[0]);
        if (status == kJSThrowing) return;
        if (status != kJSDone) {
            JS_ThrowTypeError("Array.join : toString on seperator caused exception");
            return;
        }
    } else {
        ScriptValue_MakeString(&separator.v, ",");
    }
    const char* sep = ScriptValue_Text(&separator.v);
    CTextBuilder text;
    text.AppendString("");
    if (!JoinInto(Self(self), sep ? sep : "", false, text)) return;
    ScriptValue_MakeString(&result, text.Text());
}

void JS_ArrayProto_Concat(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // Concat builds a new Array with no room to start with; each element store write grows it as
    // needed.
    ScriptValue made = ScriptValue::Undefined();
    DVObjectBase* store = NewArray(made, 0);
    uint32_t n = 0;
    // Index -1 stands for this, so this is handled as the first item and then each argument
    // follows in turn.
    for (int i = -1; i < argc; ++i) {
        const ScriptValue item = i < 0 ? ObjectValue(Self(self)) : args[i];
        // Array items are spread element by element; holes are dropped, so the elements that
        // follow them move down to close the gap.
        if (item.is(K::Object) && IsArray(item.obj)) {
            DVObjectBase* source = JS_Array_ElementStore(item.obj);
            const uint32_t count = source != nullptr ? source->slotCount : 0;
            for (uint32_t k = 0; k < count; ++k) {
                const ScriptValue element = SlotNow(source, k);
                if (element.is(K::Unset)) continue;
                if (!JS_ElementStore_Set(store, n++, &element)) return;
            }
            continue;
        }
        // An object value holding a null object contributes nothing to the result.
        if (item.is(K::Object) && item.obj == nullptr) continue;
        Held text;
        // Every other item, a non-Array object or a number included, is stored as its string form:
        // concat of the array 1 with the argument 2 gives 1 and "2".
        const int32_t status = F_JS_ToString(&text.v, &item);
        if (status == kJSThrowing) return;
        if (status != kJSDone) {
            JS_ThrowTypeError("Array.concat : toString on element caused exception");
            return;
        }
        if (!JS_ElementStore_Set(store, n++, &text.v)) return;
    }
    result = made;
}

void JS_ArrayProto_Pop(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    if (length == 0) {
        result.setUndefined();
        return;
    }
    Held element;
    // The last element is read before anything is removed, so its value survives the delete.
    if (ReadIndex(object, length - 1, element) == kJSThrowing) return;
    // The element is deleted first and the length is written second; an exception in either one
    // stops the method with result untouched.
    if (!Delete(object, length - 1) || !PutLength(object, length - 1)) return;
    if (element.v.is(K::Unset)) element.v.setUndefined();
    // The popped value moves into result, and element is left Unset so that its destructor does
    // not release it.
    result = element.v;
    SetUnset(&element.v);
}

void JS_ArrayProto_Push(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* object = Self(self);
    if (argc < 0 || args == nullptr) argc = 0;
    // A single value pushed onto a real Array is appended straight to the element store and skips
    // [[Put]]; result is the new length.
    if (argc == 1 && IsArray(object)) {
        if (DVObjectBase* store = JS_Array_ElementStore(object)) {
            if (!JS_ElementStore_Set(store, store->slotCount, &args[0])) return;
            result.setReal(store->slotCount);
            return;
        }
    }
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    // Generic push counts in a double; with length 3, pushing a and b writes indexes 3 and 4, sets
    // length to 5 and returns 5.
    double n = length;
    for (int i = 0; i < argc; ++i, n += 1) {
        if (!Put(object, static_cast<int64_t>(n), &args[i])) return;
    }
    if (!PutLength(object, n)) return;
    result.setReal(n);
}

void JS_ArrayProto_Reverse(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    Held lower, upper;
    // Only the first half of the indexes is walked, and each one is paired with its mirror; with
    // length 5 the pairs are 0 and 4 and then 1 and 3, and index 2 stays where it is.
    for (int64_t lo = 0; lo < length / 2; ++lo) {
        const int64_t hi = static_cast<int64_t>(length) - 1 - lo;
        if (ReadIndex(object, lo, lower) == kJSThrowing || ReadIndex(object, hi, upper) == kJSThrowing) return;
        // Presence is tested apart from the values that were read, so a hole moves as a hole and a
        // stored undefined moves as a value; when both sides are holes nothing changes.
        const bool hasLower = HasIndex(object, lo);
        const bool hasUpper = HasIndex(object, hi);
        bool ok = true;
        if (hasLower && hasUpper)
            ok = Put(object, lo, &upper.v) && Put(object, hi, &lower.v);
        else if (hasUpper)
            ok = Put(object, lo, &upper.v) && Delete(object, hi);
        else if (hasLower)
            ok = Put(object, hi, &lower.v) && Delete(object, lo);
        if (!ok) return;
    }
    // Reverse answers this itself, or undefined when there is no this object.
    result = ObjectValue(object);
    if (object == nullptr) result.setUndefined();
}

void JS_ArrayProto_Shift(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    if (length == 0) {
        // Even an empty this gets its length written as 0.
        PutLength(object, 0);
        result.setUndefined();
        return;
    }
    Held first, element;
    if (ReadIndex(object, 0, first) == kJSThrowing) return;
    // Each index is moved one place down; where the source is a hole, the destination is deleted
    // so that the hole moves with it.
    for (int64_t k = 1; k < length; ++k) {
        if (HasIndex(object, k)) {
            if (ReadIndex(object, k, element) == kJSThrowing || !Put(object, k - 1, &element.v)) return;
        } else if (!Delete(object, k - 1)) {
            return;
        }
    }
    // The former last index is now a duplicate, so it is removed before the length is reduced by
    // one.
    if (!Delete(object, length - 1) || !PutLength(object, length - 1)) return;
    if (first.v.is(K::Unset)) first.v.setUndefined();
    result = first.v;
    SetUnset(&first.v);
}

void JS_ArrayProto_Slice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* object = Self(self);
    ScriptValue made = ScriptValue::Undefined();
    NewArray(made, 0);
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    // Missing arguments slice from 0 to the length; with length 5, slice of 1 and -1 copies
    // indexes 1 through 3.
    const int64_t start = Clamp(argc >= 1 ? DVGI32(args, 0) : 0, length);
    const int64_t end = Clamp(argc >= 2 ? DVGI32(args, 1) : static_cast<int64_t>(length), length);
    Held element;
    for (int64_t k = start; k < end; ++k) {
        // Holes are skipped, so the result has a hole at the same offset.
        if (!HasIndex(object, k)) continue;
        if (ReadIndex(object, k, element) == kJSThrowing) return;
        // The result index is relative to start, so in the example above index 1 lands at 0.
        DefineInResult(made.obj, k - start, &element.v);
        if (Throwing()) return;
    }
    result = made;
}

void JS_ArrayProto_Splice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* object = Self(self);
    if (argc < 0 || args == nullptr) argc = 0;
    ScriptValue made = ScriptValue::Undefined();
    NewArray(made, 0);
    uint32_t length = 0;
    if (!ReadLength(object, &length)) return;
    const int64_t len = length;
    // Mended: the start and the delete count were read from arguments that
    // were never passed; a missing start is 0 and a missing count deletes
    // nothing.
    const int64_t start = Clamp(argc >= 1 ? DVGI32(args, 0) : 0, len);
    // The delete count is limited to the range from 0 to the number of elements after start.
    int64_t deleteCount = argc >= 2 ? DVGI32(args, 1) : 0;
    if (deleteCount < 0) deleteCount = 0;
    if (deleteCount > len - start) deleteCount = len - start;
    const int64_t itemCount = argc > 2 ? argc - 2 : 0;
    Held element;
    // The removed elements are copied into the result array before anything in this moves, with
    // their holes kept as holes.
    for (int64_t i = 0; i < deleteCount; ++i) {
        if (!HasIndex(object, start + i)) continue;
        if (ReadIndex(object, start + i, element) == kJSThrowing) return;
        DefineInResult(made.obj, i, &element.v);
        if (Throwing()) return;
    }
    // Moves element `from` to `to`, or deletes `to` when `from` is absent.
    auto move = [&](int64_t from, int64_t to) {
        // A hole at from is moved by deleting to, so the holes keep their places relative to the
        // elements around them.
        if (HasIndex(object, from))
            return ReadIndex(object, from, element) != kJSThrowing && Put(object, to, &element.v);
        return Delete(object, to);
    };
    // When fewer items are inserted than removed, the tail moves down from the front; with length
    // 5, splicing at 1 with count 2 and one item moves 3 to 2 and 4 to 3, then deletes index 4.
    if (itemCount < deleteCount) {
        for (int64_t k = start; k < len - deleteCount; ++k) {
            if (!move(k + deleteCount, k + itemCount)) return;
        }
        for (int64_t k = len - 1; k >= len - deleteCount + itemCount; --k) {
            if (!Delete(object, k)) return;
        }
    } else if (itemCount > deleteCount) {
        // When more items are inserted than removed, the tail moves up starting from its end so no
        // element is overwritten before it is read; with length 3, splicing at 1 with count 0 and
        // two items moves 2 to 4 and then 1 to 3.
        for (int64_t k = len - deleteCount; k > start; --k) {
            if (!move(k + deleteCount - 1, k + itemCount - 1)) return;
        }
    }
    // The new items are written into the gap that has been opened, starting at start.
    for (int64_t j = 0; j < itemCount; ++j) {
        if (!Put(object, start + j, &args[2 + j])) return;
    }
    // The new length is the old one minus the removed count plus the inserted count, 4 in the
    // shrinking example above.
    if (!PutLength(object, static_cast<double>(len - deleteCount + itemCount))) return;
    result = made;
}

void JS_ArrayProto_Sort(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* compare = nullptr;
    // The comparison function is checked before this: an argument that is passed, undefined
    // included, must be callable.
    if (argc >= 1 && args != nullptr) {
        if (!JS_IsCallable(&args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        compare = args[0].obj;
    }
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    SortState state{store, compare};
    // An empty store gives hi = -1, so the sort returns at once.
    QuickSort(state, 0, static_cast<int64_t>(store->slotCount) - 1);
    if (Throwing()) return;
    // A sort that stopped because the array shrank still answers this; only an exception in flight
    // leaves result untouched.
    result = ObjectValue(Self(self));
}

void JS_ArrayProto_Unshift(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // Unshift works directly on the element store and does not call [[Put]].
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    if (argc < 0 || args == nullptr) argc = 0;
    const uint32_t old = store->slotCount;
    // The new length is computed in 64 bits so that it can be compared with the limit before
    // anything is allocated.
    const uint64_t length = static_cast<uint64_t>(old) + static_cast<uint64_t>(argc);
    if (argc == 0) {
        result.setReal(old);
        return;
    }
    if (length > kJSArrayMaxElements) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // Slots beyond the length are Unset: nothing to release when the block shrinks.
    store->slots = static_cast<ScriptValue*>(MM_REALLOC(store->slots, sizeof(ScriptValue) * length));
    // The slot block is made exactly as large as the new length.
    store->slotCapacity = static_cast<uint32_t>(length);
    // The old elements are shifted up by argc slots as raw bytes, so each value keeps its single
    // owner.
    std::memmove(&store->slots[argc], &store->slots[0], sizeof(ScriptValue) * old);
    GC_PushContext(store);
    // The first argc slots then take copies of the arguments in order: unshift of a and b on the
    // array 1 gives a, b, 1.
    for (int i = 0; i < argc; ++i) {
        ScriptValue_Assign(&store->slots[i], &args[i]);
        // Mended: the new elements kept the attribute bits of the argument
        // values (none, for values passed by script code), so they could not
        // be written afterwards; they are configurable and writable like
        // every element the store is given.
        store->slots[i].flags = ValueFlag::Configurable | ValueFlag::Writable;
    }
    GC_PopContext();
    // The length is set only once every slot below it holds a value.
    store->slotCount = static_cast<uint32_t>(length);
    result.setReal(static_cast<double>(length));
}

void JS_ArrayProto_IndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    result.setReal(-1);
    const int64_t length = store->slotCount;
    if (length == 0) return;
    // The start position goes through DVGI32; a negative start answers -1 at once and is never
    // counted back from the end.
    const int64_t from = argc >= 2 && args != nullptr ? DVGI32(args, 1) : 0;
    if (from < 0) return;
    const ScriptValue search = RawArg(argc, args, 0);
    for (int64_t i = from; i < length; ++i) {
        // Slots are compared by strict equality just as they are stored, with no [[Get]] and no
        // prototype lookup.
        if (JS_StrictEquals(&store->slots[i], &search)) {
            result.setReal(static_cast<double>(i));
            return;
        }
    }
}

void JS_ArrayProto_LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* store = StoreOfThis(self);
    if (store == nullptr) return;
    result.setReal(-1);
    const int64_t length = store->slotCount;
    if (length == 0) return;
    // Without a start the search begins at the last index; a start beyond it is lowered to it, so
    // with length 4 a start of 10 searches from index 3, and a negative start searches nothing.
    int64_t from = argc >= 2 && args != nullptr ? DVGI32(args, 1) : length - 1;
    if (from > length - 1) from = length - 1;
    const ScriptValue search = RawArg(argc, args, 0);
    for (int64_t i = from; i >= 0; --i) {
        if (JS_StrictEquals(&store->slots[i], &search)) {
            result.setReal(static_cast<double>(i));
            return;
        }
    }
}

// Every, some, forEach, map and filter only choose their Walk; WalkArray does all of their work.
void JS_ArrayProto_Every(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkArray(Walk::Every, result, self, argc, args);
}
void JS_ArrayProto_Some(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkArray(Walk::Some, result, self, argc, args);
}
void JS_ArrayProto_ForEach(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkArray(Walk::ForEach, result, self, argc, args);
}
void JS_ArrayProto_Map(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkArray(Walk::Map, result, self, argc, args);
}
void JS_ArrayProto_Filter(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    WalkArray(Walk::Filter, result, self, argc, args);
}
// Reduce and reduceRight pass only their direction to ReduceArray.
void JS_ArrayProto_Reduce(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ReduceArray(false, result, self, argc, args);
}
void JS_ArrayProto_ReduceRight(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ReduceArray(true, result, self, argc, args);
}
