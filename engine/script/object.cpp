/*
 * Allocates, recycles and frees script objects and the 16-byte value cells that hold their
 * properties, and keeps the global object table in step with them. DVObjectBase_Alloc takes an
 * object from the free list or constructs a new one, then enters it in the table.
 * DVObjectBase_Free takes it out of the table, runs its callable dispose when disposal is on,
 * clears its contents and pushes it onto the free list; script references are deleted instead.
 * Property cells come from a recycled list before the bucket pool, and go back there when
 * released. Name-to-slot mapping, calls and regular-expression release go through installed
 * services, with built-in fallbacks where one is absent.
 */
#include "engine/script/object.h"

#include <cstring>

#include "engine/foundation/c_bucket.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/collector/gc_state.h"
#include "engine/script/gc.h"

namespace {

// Starts empty; EnsureTable gives it its first array on the first entry.
ObjectTable g_ObjectTable = {nullptr, 0, 0, 0};

// Objects cleared by DVObjectBase_Free, linked through next, which DVObjectBase_Alloc reuses
// before allocating anything new; the count follows every push and pop.
DVObjectBase* g_freeObjects = nullptr;
int32_t g_freeObjectCount = 0;
// When false, DVObjectBase_Free skips calling an object's dispose.
bool g_disposeEnabled = true;
// Default-constructed, so every hook is null until Object_SetServices installs one; each caller
// checks its hook for null before using it.
ObjectServices g_services;

// Value cells: 1 MB pages of 16-byte cells, never returned. Released cells
// wait on the recycled list (linked through their payload), used first.
CBucket<16u, 1048576u, false> g_cellPool;
// Head of a singly linked list of released cells, each linked to the next through its ptr field
// (see NextCell).
ScriptValue* g_recycledCells = nullptr;
int32_t g_recycledCellCount = 0;

// Wipes a cell to Undefined with no flags, so a reused cell never keeps a stale payload; it frees
// nothing the value owned.
void ResetCell(ScriptValue* cell) {
    cell->i64 = 0;
    cell->flags = 0;
    cell->kindWord = static_cast<uint32_t>(ValueKind::Undefined);
}

// Meaningful only while the cell sits on a recycled list, where its payload holds the link.
ScriptValue* NextCell(const ScriptValue* cell) { return static_cast<ScriptValue*>(cell->ptr); }

// Frees what a value owns only when it reports needing it; the cell itself is left as it is.
void ReleaseValue(ScriptValue* v) {
    if (v->needsFree()) ScriptValue_Free(v);
}

// Lazy first allocation, zero-filled so every entry starts empty (null).
void EnsureTable() {
    if (g_ObjectTable.entries != nullptr) return;
    g_ObjectTable.entries =
        static_cast<DVObjectBase**>(MM_ALLOC_CLEAR(sizeof(DVObjectBase*) * kObjectTableFirstCapacity));
    g_ObjectTable.capacity = kObjectTableFirstCapacity;
}

// Stamps each of the first n slots with the kind; an Undefined kind writes nothing.
void SetSlotKinds(ScriptValue* slots, uint32_t n, ValueKind kind) {
    if (kind == ValueKind::Undefined) return;
    for (uint32_t i = 0; i < n; ++i) slots[i].kindWord = static_cast<uint32_t>(kind);
}

// Only a non-null object value can be callable; the installed test decides if there is one, else a
// script reference with a native routine counts.
bool IsCallable(const ScriptValue& v) {
    if (v.kind() != ValueKind::Object || v.obj == nullptr) return false;
    if (g_services.isCallable != nullptr) return g_services.isCallable(v.obj);
    return v.obj->objectKind == ObjectKind::ScriptRef && static_cast<CScriptRef*>(v.obj)->native != nullptr;
}

// The Unset value, which the dispose lookups return as "nothing found".
ScriptValue UnsetValue() {
    ScriptValue v;
    v.i64 = 0;
    v.flags = 0;
    v.kindWord = static_cast<uint32_t>(ValueKind::Unset);
    return v;
}

// Releases every slot's value and frees the slot array.
void FreeSlots(ScriptValue* slots, uint32_t capacity) {
    // Walks the whole capacity rather than slotCount, since a reused object can hold more slots
    // than it uses.
    for (uint32_t i = 0; i < capacity; ++i) {
        ReleaseValue(&slots[i]);
        ResetCell(&slots[i]);
    }
    MM_FREE(slots);
}

// Releases every property's value and gives its cell back, onto the
// caller's list when head and tail are given.
void ReleaseProperties(const CPropertyMap* map, ScriptValue** head, ScriptValue** tail) {
    // Each cell's owned value is freed before the cell goes back, because the reset on release
    // only zeroes the payload.
    map->ForEach([&](const CPropertyMap::Entry& e) {
        ReleaseValue(e.value);
        ValueCell_Release(e.value, head, tail);
    });
}

// Both pointers are cleared even when no release service is installed, so a recycled object does
// not carry them into its next use.
void FreeRegularExpression(DVObjectBase* object) {
    if (object->regularExpression == nullptr && object->regularExpressionData == nullptr) return;
    if (g_services.freeRegularExpression != nullptr)
        g_services.freeRegularExpression(object->regularExpression, object->regularExpressionData);
    object->regularExpression = nullptr;
    object->regularExpressionData = nullptr;
}

// The callable "dispose" of a plain object without flat slots (the prototype
// chain included), or an unset value.
ScriptValue DisposeOf(const DVObjectBase* object) {
    // Objects with flat slots and non-plain objects never get a dispose call. The lookup follows
    // the prototype chain, so an inherited dispose counts, and the result is a plain copy of the
    // cell.
    if (object->objectKind != ObjectKind::Plain || object->slots != nullptr) return UnsetValue();
    if (g_services.findSlot == nullptr) return UnsetValue();
    const int32_t id = g_services.findSlot("dispose");
    if (id < 0) return UnsetValue();
    const ScriptValue* v = object->LookupSlot(id);
    if (v == nullptr || !IsCallable(*v)) return UnsetValue();
    return *v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Value cells

ScriptValue* ValueCell_Alloc() {
    // A recycled cell is taken first; the pool is only touched when the list is empty. Either way
    // the cell comes back reset to Undefined.
    ScriptValue* cell = g_recycledCells;
    if (cell != nullptr) {
        g_recycledCells = NextCell(cell);
        --g_recycledCellCount;
    } else {
        // A null from the pool passes through to callers as failure.
        cell = static_cast<ScriptValue*>(g_cellPool.Alloc(false));
        if (cell == nullptr) return nullptr;
    }
    ResetCell(cell);
    return cell;
}

// With no head the cell joins the global recycled list at once. With a caller's list it is pushed
// on that list instead and the global count is not raised; tail is set by the first push only, so
// it stays the chain's last cell for ValueCell_SpliceRecycled.
void ValueCell_Release(ScriptValue* cell, ScriptValue** head, ScriptValue** tail) {
    if (cell == nullptr) return;
    ResetCell(cell);
    if (head == nullptr) {
        cell->ptr = g_recycledCells;
        g_recycledCells = cell;
        ++g_recycledCellCount;
        return;
    }
    cell->ptr = *head;
    *head = cell;
    if (tail != nullptr && *tail == nullptr) *tail = cell;
}

// Counts the chain by walking it, then links tail in front of the current recycled list. Example:
// a chain of 3 cells over 5 recycled leaves 8.
void ValueCell_SpliceRecycled(ScriptValue* head, ScriptValue* tail) {
    if (head == nullptr || tail == nullptr) return;
    int32_t n = 0;
    for (ScriptValue* c = head; c != nullptr; c = NextCell(c)) ++n;
    tail->ptr = g_recycledCells;
    g_recycledCells = head;
    g_recycledCellCount += n;
}

int32_t ValueCell_RecycledCount() { return g_recycledCellCount; }

// ---------------------------------------------------------------------------
// DVObjectBase

void* DVObjectBase::operator new(size_t size) { return MM_ALLOC(size); }

void DVObjectBase::operator delete(void* block) { MM_FREE(block); }

// A new object starts extensible with both collector stamps at the current epoch; constructing it
// does not enter the table, DVObjectBase_Alloc does that.
DVObjectBase::DVObjectBase(uint32_t n, ValueKind k)
    : slotCount(n),
      flags(ObjectFlag::Extensible),
      slotCapacity(n),
      visitStamp(GC_Epoch()),
      creationEpoch(GC_Epoch()),
      defaultKind(k) {}

// Property cells go back to the recycled list before the map is deleted; the flat slot array is
// released over its full capacity.
DVObjectBase::~DVObjectBase() {
    if (propertyMap != nullptr) {
        ReleaseProperties(propertyMap, nullptr, nullptr);
        delete propertyMap;
        propertyMap = nullptr;
    }
    if (slots != nullptr) {
        FreeSlots(slots, slotCapacity);
        slots = nullptr;
    }
    prototype = nullptr;
    slotCount = 0;
    FreeRegularExpression(this);
}

void DVObjectBase::CreatePropertyMap() { propertyMap = new CPropertyMap(kPropertyMapFirstCapacity); }

// Finds or creates the map cell for a slot id; a new cell takes the object's default kind with a
// zero payload. Null only when no cell can be had.
ScriptValue* DVObjectBase::GetOrAddSlot(int32_t id) {
    if (propertyMap == nullptr) CreatePropertyMap();
    if (ScriptValue** found = propertyMap->Find(id)) return *found;
    ScriptValue* cell = ValueCell_Alloc();
    if (cell == nullptr) return nullptr;
    cell->kindWord = static_cast<uint32_t>(defaultKind);
    cell->i64 = 0;
    propertyMap->Insert(id, cell);
    return cell;
}

// In the base class the virtual entry point simply creates the cell on demand.
ScriptValue* DVObjectBase::GetSlotRef(int32_t id) { return GetOrAddSlot(id); }

// Unlike GetOrAddSlot it never creates the map or a cell.
ScriptValue* DVObjectBase::FindSlot(int32_t id) const {
    if (propertyMap == nullptr) return nullptr;
    ScriptValue** found = propertyMap->Find(id);
    return found != nullptr ? *found : nullptr;
}

const ScriptValue* DVObjectBase::LookupSlot(int32_t id) const {
    // Bounded, so that a prototype cycle cannot hang the lookup.
    const DVObjectBase* object = this;
    // Each object on the chain is asked through its own storage: flat slots by index when in
    // range, otherwise its map. An Unset value falls through to the prototype, so Unset means "not
    // here" rather than a stored value.
    for (int guard = 0; object != nullptr && guard < 10000; object = object->prototype, ++guard) {
        const ScriptValue* v = nullptr;
        if (object->slots != nullptr) {
            if (id >= 0 && static_cast<uint32_t>(id) < object->slotCount) v = &object->slots[id];
        } else {
            v = object->FindSlot(id);
        }
        if (v != nullptr && v->kind() != ValueKind::Unset) return v;
    }
    return nullptr;
}

// For a name already known to the slot service, a map-backed object gets a cell created if it has
// none; only an unknown name or an id past the flat slots gives null.
ScriptValue* DVObjectBase::FindProperty(const char* name) {
    if (name == nullptr || g_services.findSlot == nullptr) return nullptr;
    const int32_t id = g_services.findSlot(name);
    if (id < 0) return nullptr;
    if (slots != nullptr) return static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    return GetOrAddSlot(id);
}

// Registers an unknown name through findOrAddSlot, then resolves the id the same way as
// FindProperty.
ScriptValue* DVObjectBase::GetOrAddProperty(const char* name) {
    if (name == nullptr || g_services.findOrAddSlot == nullptr) return nullptr;
    const int32_t id = g_services.findOrAddSlot(name);
    if (id < 0) return nullptr;
    if (slots != nullptr) return static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    return GetOrAddSlot(id);
}

// Consults only the own map, not flat slots or the prototype; a cell holding Unset counts as
// absent.
bool DVObjectBase::HasProperty(const char* name) const {
    if (propertyMap == nullptr || name == nullptr || g_services.findSlot == nullptr) return false;
    const int32_t id = g_services.findSlot(name);
    if (id < 0) return false;
    const ScriptValue* cell = FindSlot(id);
    return cell != nullptr && cell->kind() != ValueKind::Unset;
}

ScriptValue DVObjectBase::FindDispose() const {
    // An object flagged Disposed reports no dispose.
    if ((flags & ObjectFlag::Disposed) != 0) return UnsetValue();
    return DisposeOf(this);
}

// Empties the object for reuse. Flat slots are released outright; a map whose capacity is under 9
// is kept and cleared when keepSmallMap asks, else deleted. Cells go to the global list, or to the
// caller's chain through cellHead and cellTail.
void DVObjectBase::ClearContents(bool keepSmallMap, ScriptValue** cellHead, ScriptValue** cellTail) {
    if (slots != nullptr) {
        FreeSlots(slots, slotCapacity);
        slots = nullptr;
        slotCount = 0;
        slotCapacity = 0;
    }
    if (propertyMap != nullptr) {
        ReleaseProperties(propertyMap, cellHead, cellTail);
        if (keepSmallMap && propertyMap->Capacity() < 9) {
            propertyMap->Clear();
        } else {
            delete propertyMap;
            propertyMap = nullptr;
        }
    }
    FreeRegularExpression(this);
    prototype = nullptr;
    outerScope = nullptr;
}

void DVObjectBase::RemoveFromGenerations() {
    GC_RemoveFromRemembered(this);
}

// Typed setters ------------------------------------------------------------

ScriptValue* DVObjectBase::PrepareTypedSetter(const char* name) {
    // A non-extensible object gets no new or changed property: the null return makes StoreTyped do
    // nothing. The old value is released before the fill overwrites the cell.
    if (!IsExtensible()) return nullptr;
    ScriptValue* v = GetOrAddProperty(name);
    if (v == nullptr) return nullptr;
    ReleaseValue(v);
    return v;
}

namespace {

// The last step of every typed setter: `fill` writes the new value into the
// released cell (none on a sealed object), then the attributes go on.
template <typename Fill>
void StoreTyped(ScriptValue* v, uint32_t attributes, Fill fill) {
    // The attributes replace the cell's flags after the fill, whatever the fill left there.
    if (v == nullptr) return;
    fill(v);
    v->flags = attributes;
}

}  // namespace

void DVObjectBase::AddObjectProperty(const char* name, DVObjectBase* value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) {
        v->obj = value;
        v->kindWord = static_cast<uint32_t>(ValueKind::Object);
        // Records the new reference from this object to value for the collector.
        GC_WriteBarrier(this, value);
    });
}

void DVObjectBase::AddBoolProperty(const char* name, bool value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) {
        // A Bool carries its truth as the double 1.0 or 0.0, like every other Bool.
        v->setBool(value);
    });
}

// Stored as a Real, so an int property reads back like any double. Example: 7 is stored as 7.0.
void DVObjectBase::AddIntProperty(const char* name, int32_t value, uint32_t attributes) {
    AddRealProperty(name, static_cast<double>(value), attributes);
}

void DVObjectBase::AddRealProperty(const char* name, double value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) { v->setReal(value); });
}

void DVObjectBase::AddInt64Property(const char* name, int64_t value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) { v->setInt64(value); });
}

void DVObjectBase::AddStringProperty(const char* name, const char* value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) {
        // Cleared first so MakeString starts from a value that owns nothing.
        v->setUndefined();
        ScriptValue_MakeString(v, value);
    });
}

void DVObjectBase::AddPointerProperty(const char* name, void* value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) { v->setPointer(value); });
}

void DVObjectBase::AddNullProperty(const char* name, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [](ScriptValue* v) {
        v->i64 = 0;
        v->kindWord = static_cast<uint32_t>(ValueKind::Null);
    });
}

void DVObjectBase::AddValueProperty(const char* name, const ScriptValue* value, uint32_t attributes) {
    StoreTyped(PrepareTypedSetter(name), attributes, [&](ScriptValue* v) {
        v->setUndefined();
        // This object is pushed as the collector's context for the duration of the assignment.
        GC_PushContext(this);
        ScriptValue_Assign(v, value);
        GC_PopContext();
    });
}

// Replaces the target's map wholesale with fresh cells holding assigned copies of the source's map
// values; flat slots are not copied. A cell that cannot be allocated is skipped, so that property
// is missing from the copy. A source without a map leaves the target untouched.
void DVObjectBase::CopyProperties(DVObjectBase* target, const DVObjectBase* source) {
    if (target == nullptr || source == nullptr || source->propertyMap == nullptr) return;
    if (target->propertyMap != nullptr) {
        // The old cells go back to the pool instead of being lost.
        ReleaseProperties(target->propertyMap, nullptr, nullptr);
        delete target->propertyMap;
    }
    target->CreatePropertyMap();
    source->propertyMap->ForEach([&](const CPropertyMap::Entry& e) {
        ScriptValue* cell = ValueCell_Alloc();
        if (cell == nullptr) return;
        ScriptValue_Assign(cell, e.value);
        target->propertyMap->Insert(e.key, cell);
    });
}

// ---------------------------------------------------------------------------
// CScriptRef

CScriptRef::CScriptRef() : DVObjectBase(0, ValueKind::Unset) {
    // A script reference enters the table here, since DVObjectBase_Alloc, which enters plain
    // objects, does not create it.
    objectKind = ObjectKind::ScriptRef;
    boundThis = UnsetValue();
    scope = UnsetValue();
    ObjectTable_Enter(this);
}

CScriptRef::~CScriptRef() = default;

// ---------------------------------------------------------------------------
// Object table and life cycle

void ObjectTable_Enter(DVObjectBase* object) {
    EnsureTable();
    ObjectTable& t = g_ObjectTable;
    // Grows by half when every entry is taken. Example: 128 full entries become 192, with the new
    // 64 zeroed. A failed realloc leaves the table as it was.
    if (t.live >= t.capacity) {
        const int32_t newCapacity = t.capacity * 3 / 2;
        auto** grown =
            static_cast<DVObjectBase**>(MM_REALLOC(t.entries, sizeof(DVObjectBase*) * static_cast<uint64_t>(newCapacity)));
        if (grown != nullptr) {
            std::memset(grown + t.capacity, 0, sizeof(DVObjectBase*) * static_cast<size_t>(newCapacity - t.capacity));
            t.entries = grown;
            t.capacity = newCapacity;
        }
    }
    int32_t index = -1;
    // Searches from the hint, wrapping round once over the whole table, for the first empty entry;
    // a hint out of range restarts at 0.
    int32_t pos = t.nextFree < t.capacity && t.nextFree >= 0 ? t.nextFree : 0;
    for (int32_t n = 0; n < t.capacity; ++n) {
        if (t.entries[pos] == nullptr) {
            index = pos;
            break;
        }
        if (++pos >= t.capacity) pos = 0;
    }
    object->tableIndex = index;
    object->generation = 0;
    object->creationEpoch = GC_Epoch();
    if (index < 0) return;  // cannot happen after growth
    t.entries[index] = object;
    // The hint points at the entry just taken; Leave lowers it when a lower entry empties.
    t.nextFree = index;
    ++t.live;
    GC_NoteObjectEntered(object);
}

void ObjectTable_Leave(DVObjectBase* object) {
    ObjectTable& t = g_ObjectTable;
    const int32_t index = object->tableIndex;
    // The entry is cleared only if it still holds this object, so a stale or out-of-range index
    // leaves the table untouched; the object's index is reset either way.
    if (index >= 0 && index < t.capacity && t.entries[index] == object) {
        t.entries[index] = nullptr;
        if (index < t.nextFree) t.nextFree = index;
        --t.live;
    }
    object->tableIndex = -1;
}

void ObjectTable_Finalise() {
    MM_FREE(g_ObjectTable.entries);
    g_ObjectTable = {nullptr, 0, 0, 0};
}

// A recycled object keeps its slot array and map; its kind, flags and stamp are reset and its
// slots restamped with the default kind. A flat array is allocated zeroed only when flatSlots
// asks, n is not 0 and none exists. Every path ends in the table.
DVObjectBase* DVObjectBase_Alloc(uint32_t n, ValueKind k, bool flatSlots) {
    DVObjectBase* object = g_freeObjects;
    if (object != nullptr) {
        g_freeObjects = object->next;
        --g_freeObjectCount;
        object->next = nullptr;
        // Capacity only grows; a smaller request reuses the larger array as it stands.
        if (object->slotCapacity < n) {
            object->slotCapacity = n;
            if (flatSlots) {
                object->slots = static_cast<ScriptValue*>(MM_REALLOC(object->slots, sizeof(ScriptValue) * n));
            }
        }
        object->slotCount = n;
        object->defaultKind = k;
        object->objectKind = ObjectKind::Plain;
        object->flags = ObjectFlag::Extensible;
        object->visitStamp = GC_Epoch();
        if (object->slots != nullptr) SetSlotKinds(object->slots, n, k);
    } else {
        object = new DVObjectBase(n, k);
    }
    if (flatSlots && object->slots == nullptr && n > 0) {
        object->slots = static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * n));
        object->slotCapacity = n;
        if (object->slots != nullptr) SetSlotKinds(object->slots, n, k);
    }
    ObjectTable_Enter(object);
    return object;
}

// The order matters: the object leaves the remembered sets and the table first, dispose then runs
// while its contents are intact, and only after that are they cleared and the object pushed on the
// free list.
void DVObjectBase_Free(DVObjectBase* object, bool keepSmallMap) {
    if (object == nullptr) return;
    // A released object must not stay behind as a root of a later pass.
    GC_RemoveFromRemembered(object);
    // Script references are never recycled: they leave the table and are deleted outright.
    if (object->objectKind == ObjectKind::ScriptRef) {
        ObjectTable_Leave(object);
        delete static_cast<CScriptRef*>(object);
        return;
    }
    if (object->tableIndex >= 0) ObjectTable_Leave(object);
    object->generation = 0;
    if (g_disposeEnabled) {
        ScriptValue dispose = DisposeOf(object);
        if (dispose.kind() == ValueKind::Object) Object_CallDispose(dispose, object);
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->outerScope = nullptr;
    object->ClearContents(keepSmallMap, nullptr, nullptr);
    object->next = g_freeObjects;
    g_freeObjects = object;
    ++g_freeObjectCount;
}

// Deletes every waiting object, running each destructor.
void DVObjectBase_FreeRecycled() {
    while (g_freeObjects != nullptr) {
        DVObjectBase* object = g_freeObjects;
        g_freeObjects = object->next;
        delete object;
    }
    g_freeObjectCount = 0;
}

int32_t DVObjectBase_RecycledCount() { return g_freeObjectCount; }

// Like ValueCell_SpliceRecycled: counts the chain through next and puts it in front of the free
// list.
void DVObjectBase_SpliceRecycled(DVObjectBase* head, DVObjectBase* tail) {
    if (head == nullptr || tail == nullptr) return;
    int32_t n = 0;
    for (DVObjectBase* o = head; o != nullptr; o = o->next) ++n;
    tail->next = g_freeObjects;
    g_freeObjects = head;
    g_freeObjectCount += n;
}

void DVObjectBase_SetDisposeEnabled(bool enabled) { g_disposeEnabled = enabled; }

void Object_SetServices(const ObjectServices& services) { g_services = services; }

const ObjectServices& Object_GetServices() { return g_services; }

// The installed call service wins; otherwise only a script reference with a native routine runs,
// with self as both self and other, no arguments, and its result released afterwards.
void Object_CallDispose(const ScriptValue& function, DVObjectBase* self) {
    if (function.kind() != ValueKind::Object || function.obj == nullptr) return;
    if (g_services.call != nullptr) {
        g_services.call(function.obj, self);
        return;
    }
    if (function.obj->objectKind != ObjectKind::ScriptRef) return;
    auto* ref = static_cast<CScriptRef*>(function.obj);
    if (ref->native == nullptr) return;
    ScriptValue result;
    result.setUndefined();
    ref->native(result, self, self, 0, nullptr);
    ReleaseValue(&result);
}

// Two views of the same table: read-only for general use, writable for the collector.
const ObjectTable& ObjectTable_View() { return g_ObjectTable; }
ObjectTable& ObjectTable_ForCollector() { return g_ObjectTable; }
