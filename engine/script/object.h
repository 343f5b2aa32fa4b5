// Script objects: the base of every script-visible object (the global
// object, instances, object-runtime objects, method values), their variables
// in flat slots or a property map, the value-cell pool, and the global object
// table the collector walks. Objects, the table, the free list and the cell
// pool belong to the main thread; the collector thread only clears objects
// that have already left the table.
#pragma once

#include <cstdint>

#include "engine/script/property_map.h"
#include "engine/script/script_value.h"

class CInstance;

namespace ObjectKind {
constexpr int32_t Plain = 0;
constexpr int32_t Instance = 1;
constexpr int32_t Accessor = 2;  // slot 0 getter, slot 1 setter
constexpr int32_t ScriptRef = 3;
}  // namespace ObjectKind

namespace ObjectFlag {
constexpr uint8_t Extensible = 0x1;
constexpr uint8_t Disposed = 0x2;
}  // namespace ObjectFlag

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

struct DVObjectBase;
class CScript;
// The per-object property hooks of the object runtime. An empty hook is
// taken from the nearest prototype that has one, and is always called with
// the object first asked.
// Get-own: result becomes a plain copy of the own property's cell (no
// reference taken), or has kind Unset when there is none.
using GetOwnPropertyHook = void (*)(DVObjectBase* object, ScriptValue* result, const char* name);
// Delete: result becomes a Bool, true when deleted or absent.
using DeletePropertyHook = void (*)(DVObjectBase* object, ScriptValue* result, const char* name, bool strict);
// Define-own: 1 done; a rejection answers 2 with the throw flag, else 0.
using DefineOwnPropertyHook = int32_t (*)(DVObjectBase* object, const char* name, const ScriptValue* descriptor,
                                          bool throwOnReject);

struct DVObjectBase : public CInstanceBase {
    DVObjectBase(uint32_t slotCount, ValueKind defaultKind);
    ~DVObjectBase() override;
    DVObjectBase(const DVObjectBase&) = delete;
    DVObjectBase& operator=(const DVObjectBase&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // The value cell of a variable, created on demand (objects without flat slots).
    virtual ScriptValue* GetSlotRef(int32_t id);

    ScriptValue* GetOrAddSlot(int32_t id);
    ScriptValue* FindSlot(int32_t id) const;
    // The first set value of a variable along the prototype chain, or null.
    const ScriptValue* LookupSlot(int32_t id) const;
    ScriptValue* FindProperty(const char* name);
    ScriptValue* GetOrAddProperty(const char* name);
    bool HasProperty(const char* name) const;
    bool IsExtensible() const { return (flags & ObjectFlag::Extensible) != 0; }
    void CreatePropertyMap();
    // The object's callable "dispose", or an unset value.
    ScriptValue FindDispose() const;
    void ClearContents(bool keepSmallMap, ScriptValue** cellHead, ScriptValue** cellTail);
    // Removes it from the collector's remembered sets of generations 0 up to its own.
    void RemoveFromGenerations();

    void AddObjectProperty(const char* name, DVObjectBase* value, uint32_t attributes);
    void AddBoolProperty(const char* name, bool value, uint32_t attributes);
    void AddIntProperty(const char* name, int32_t value, uint32_t attributes);
    void AddRealProperty(const char* name, double value, uint32_t attributes);
    void AddInt64Property(const char* name, int64_t value, uint32_t attributes);
    void AddStringProperty(const char* name, const char* value, uint32_t attributes);
    void AddPointerProperty(const char* name, void* value, uint32_t attributes);
    void AddNullProperty(const char* name, uint32_t attributes);
    void AddValueProperty(const char* name, const ScriptValue* value, uint32_t attributes);

    static void CopyProperties(DVObjectBase* target, const DVObjectBase* source);

    ScriptValue* slots = nullptr;
    DVObjectBase* next = nullptr;  // free list and the collector's hand-back list
    DVObjectBase* prototype = nullptr;
    // Where a free name's lookup continues once this object lacks it (the
    // global object's leads to the runtime's namespace object).
    DVObjectBase* outerScope = nullptr;
    void* regularExpression = nullptr;
    void* regularExpressionData = nullptr;
    const char* className = nullptr;
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    CPropertyMap* propertyMap = nullptr;
    uint32_t slotCount = 0;
    uint8_t flags = 0;
    uint32_t slotCapacity = 0;
    uint32_t visitStamp = 0;
    int32_t generation = 0;
    uint32_t creationEpoch = 0;
    int32_t tableIndex = -1;
    int32_t objectKind = ObjectKind::Plain;
    ValueKind defaultKind = ValueKind::Unset;

private:
    ScriptValue* PrepareTypedSetter(const char* name);
};

// A method or function value; never recycled: releasing one deletes it.
using ScriptRefNative = void (*)(ScriptValue& result, DVObjectBase* self, DVObjectBase* other, int argc,
                                 ScriptValue* args);
// [[HasInstance]] of a function object: 0 no, 1 yes, 2 its prototype is not an object.
using HasInstanceHook = int32_t (*)(DVObjectBase* function, const ScriptValue* value);

// A function object (object kind 3). Slot 0 holds the prototype given to the
// objects it constructs; its "length" property its declared parameter count.
struct CScriptRef : public DVObjectBase {
    CScriptRef();
    ~CScriptRef() override;

    CScript* script = nullptr;        // the script it runs, or null
    ScriptRefNative native = nullptr; // a builtin run instead of a script, or null
    void* code = nullptr;             // the script's CCode (parameter count and flags)
    ScriptValue boundThis;   // an Object replaces the this of every call; followed by the collector
    ScriptValue scope;       // an Object is the outer scope of each call's Locals; followed by the collector
    void* callData[4] = {};
    HasInstanceHook hasInstance = nullptr;
    ScriptRefNative construct = nullptr;  // [[Construct]]: (result, the function, other, count, arguments)
};

// Object table: every live object has an entry.
struct ObjectTable {
    DVObjectBase** entries;
    int32_t capacity;
    int32_t live;
    int32_t nextFree;  // lowest index that may be empty
};
// The table as it stands (read-only; the collector keeps it).
const ObjectTable& ObjectTable_View();
constexpr int32_t kObjectTableFirstCapacity = 128;

DVObjectBase* DVObjectBase_Alloc(uint32_t slotCount, ValueKind defaultKind, bool flatSlots);
void DVObjectBase_Free(DVObjectBase* object, bool keepSmallMap);
void DVObjectBase_FreeRecycled();
// Enters an object in the table (allocator step 4 on); constructors of
// instances and script references use it.
void ObjectTable_Enter(DVObjectBase* object);
// Takes an object out of the table (entry cleared, hint lowered, live count - 1).
void ObjectTable_Leave(DVObjectBase* object);
// Process exit: releases the table array (objects must be gone).
void ObjectTable_Finalise();
// Objects waiting on the free list.
int32_t DVObjectBase_RecycledCount();
// Puts a chain of cleared objects (linked through next) on the free list.
void DVObjectBase_SpliceRecycled(DVObjectBase* head, DVObjectBase* tail);
// Disposal is on except while the collector releases everything at shut-down.
void DVObjectBase_SetDisposeEnabled(bool enabled);

// Value cells.
ScriptValue* ValueCell_Alloc();
void ValueCell_Release(ScriptValue* cell, ScriptValue** head, ScriptValue** tail);
// Puts a chain of released cells (from ValueCell_Release with a caller's list) back.
void ValueCell_SpliceRecycled(ScriptValue* head, ScriptValue* tail);
int32_t ValueCell_RecycledCount();

// What objects need of the variable names and of the object runtime. Each
// subsystem installs its part when it starts; unset entries find nothing.
struct ObjectServices {
    int32_t (*findSlot)(const char* name) = nullptr;       // slot of a name, or -1
    int32_t (*findOrAddSlot)(const char* name) = nullptr;  // adds the name when missing
    const char* (*slotName)(int32_t slot) = nullptr;       // the name of a slot, or null
    bool (*isCallable)(DVObjectBase* function) = nullptr;  // default: a script reference with a native routine
    void (*call)(DVObjectBase* function, DVObjectBase* self) = nullptr;  // default: the native routine
    void (*freeRegularExpression)(void* pattern, void* data) = nullptr;
};
void Object_SetServices(const ObjectServices& services);
const ObjectServices& Object_GetServices();
// Calls a callable object value with `self` and no arguments.
void Object_CallDispose(const ScriptValue& function, DVObjectBase* self);
