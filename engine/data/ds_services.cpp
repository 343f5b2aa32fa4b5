/*
 * Lets engine code create and fill maps, lists and queues by integer handle. Most functions build
 * an Args holding their arguments and hand them to Call, which looks the builtin up by name and
 * runs it; both the arguments and the result are then released. RoundedHandle turns a builtin's
 * real result into an int32. DsMap_CreateFromArgs, the checked map adds and the list add, clear
 * and get functions work on the table objects directly, and AddChecked holds DsMutexGuard across
 * its lookup and add.
 */
#include "engine/data/ds_services.h"

#include <cmath>
#include <cstdarg>
#include <initializer_list>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_value.h"
#include "engine/script/builtin_registry.h"

namespace {

// Argument values owned by one service call.
class Args {
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    // Each value was made or copied for this call, so all are released when the Args goes out of
    // scope, after the builtin has run.
    ~Args() {
        for (ScriptValue& v : values) DsValue_Release(&v);
    }
    Args& Real(double d) {
        values.push_back(ScriptValue::Real(d));
        return *this;
    }
    Args& Text(const char* text) {
        ScriptValue v = ScriptValue::Undefined();
        ScriptValue_MakeString(&v, text ? text : "");
        values.push_back(v);
        return *this;
    }
    Args& Value(const ScriptValue& src) {
        ScriptValue v = ScriptValue::Undefined();
        // The source is copied rather than stored, so the caller keeps its own value and only the
        // copy is released in the destructor.
        ScriptValue_Copy(&v, &src);
        values.push_back(v);
        return *this;
    }
    std::vector<ScriptValue> values;
};

// Runs the registered builtin of that name on the arguments; the result is
// undefined when no such builtin is registered.
ScriptValue Call(const char* name, Args& args) {
    ScriptValue result = ScriptValue::Undefined();
    int32_t id = -1;
    // A failed lookup or an id outside the registry leaves result undefined, which RoundedHandle
    // later reads as 0.
    if (!Function_Find(name, &id) || id < 0 || id >= Function_Count()) return result;
    BuiltinFunction fn = nullptr;
    Function_GetEntry(id, nullptr, &fn, nullptr);
    // The builtin writes into result; the caller owns it and must release it, as CallAndDrop and
    // RoundedHandle do.
    if (fn != nullptr) fn(result, nullptr, nullptr, static_cast<int>(args.values.size()), args.values.data());
    return result;
}

void CallAndDrop(const char* name, Args& args) {
    ScriptValue r = Call(name, args);
    DsValue_Release(&r);
}

// Takes the value by copy and releases it, so Call's result can be passed straight in. Only a Real
// is read and anything else gives 0; the real is rounded to nearest, e.g. 2.6 becomes 3.
int32_t RoundedHandle(ScriptValue r) {
    double d = r.kind() == ValueKind::Real ? r.real : 0.0;
    DsValue_Release(&r);
    return static_cast<int32_t>(std::lround(d));
}

ScriptValue DsServicesTextValue(const char* text) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, text);
    return v;
}

// Takes ownership of value: it is released on every path, including a null key or a dead handle.
bool AddChecked(int32_t handle, const char* key, ScriptValue value) {
    bool ok = false;
    if (key != nullptr) {
        DsMutexGuard lock;
        if (CDS_Map* m = DsMap_Table().Get(handle)) {
            ScriptValue k = DsServicesTextValue(key);
            m->Add(&k, &value);
            DsValue_Release(&k);
            ok = true;
        }
    }
    DsValue_Release(&value);
    return ok;
}

CDS_List* ListOrReport(int32_t handle) {
    // Unlike the lookups in DsList_GetString and DsList_GetReal, a missing list is reported here.
    CDS_List* l = DsList_Table().Get(handle);
    if (l == nullptr) Ds_ReportBadHandle();
    return l;
}

void AddToList(int32_t handle, ScriptValue value) {
    if (CDS_List* l = ListOrReport(handle)) l->Add(&value);
    // Released whether or not a list was found, so callers hand over temporaries without cleanup.
    DsValue_Release(&value);
}

}  // namespace

int32_t DsMap_CreateEmpty() {
    Args a;
    return RoundedHandle(Call("ds_map_create", a));
}

int32_t DsMap_CreateFromArgs(int32_t count, ...) {
    CDS_Map* map = new CDS_Map(CDS_Map::kDefaultBuckets);
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        // Each entry is read as three varargs in this order. The middle one is fetched as double,
        // so callers must pass a floating value there; an int argument there is undefined
        // behaviour.
        const char* key = va_arg(ap, const char*);
        double real = va_arg(ap, double);
        const char* text = va_arg(ap, const char*);
        ScriptValue k = DsServicesTextValue(key ? key : "");
        // Example: ("hp", 0.0, "full") stores the text "full", while ("hp", 5.0, nullptr) stores
        // the real 5.
        ScriptValue v = text != nullptr ? DsServicesTextValue(text) : ScriptValue::Real(real);
        map->Add(&k, &v);
        DsValue_Release(&k);
        DsValue_Release(&v);
    }
    va_end(ap);
    // The slot is taken and the map stored in one locked step.
    return DsMap_AllocIndex(map);
}

CDS_Map* DsMap_Get(int32_t handle) { return DsMap_Table().Get(handle); }

void DsMap_ClearIndex(int32_t handle) {
    Args a;
    a.Real(handle);
    CallAndDrop("ds_map_clear", a);
}

void DsMap_DestroyIndex(int32_t handle) {
    Args a;
    a.Real(handle);
    CallAndDrop("ds_map_destroy", a);
}

// Widening to double is exact for every int32, so the value reaches ds_map_add unchanged.
void DsMap_PutInt(int32_t handle, const char* key, int32_t value) { DsMap_PutReal(handle, key, value); }

void DsMap_PutReal(int32_t handle, const char* key, double value) {
    Args a;
    a.Real(handle).Text(key).Real(value);
    CallAndDrop("ds_map_add", a);
}

void DsMap_PutInt64(int32_t handle, const char* key, int64_t value) {
    ScriptValue v = ScriptValue::Undefined();
    v.setInt64(value);
    DsMap_PutValue(handle, key, &v);
}

void DsMap_PutString(int32_t handle, const char* key, const char* value) {
    Args a;
    a.Real(handle).Text(key).Text(value);
    CallAndDrop("ds_map_add", a);
}

void DsMap_PutPointer(int32_t handle, const char* key, void* value) {
    ScriptValue v = ScriptValue::Undefined();
    v.setPointer(value);
    DsMap_PutValue(handle, key, &v);
}

void DsMap_PutValue(int32_t handle, const char* key, const ScriptValue* value) {
    Args a;
    a.Real(handle).Text(key).Value(*value);
    CallAndDrop("ds_map_add", a);
}

void DsMap_PutList(int32_t handle, const char* key, int32_t listHandle) {
    Args a;
    a.Real(handle).Text(key).Real(listHandle);
    CallAndDrop("ds_map_add_list", a);
}

bool DsMap_AddRealChecked(int32_t handle, const char* key, double value) {
    return AddChecked(handle, key, ScriptValue::Real(value));
}

bool DsMap_AddStringChecked(int32_t handle, const char* key, const char* value) {
    return AddChecked(handle, key, DsServicesTextValue(value ? value : ""));
}

int32_t DsList_CreateEmpty() {
    Args a;
    return RoundedHandle(Call("ds_list_create", a));
}

void DsList_DestroyIndex(int32_t handle) {
    Args a;
    a.Real(handle);
    CallAndDrop("ds_list_destroy", a);
}

void DsList_ClearIndex(int32_t handle) {
    // Clears the list object directly rather than through ds_list_clear, reporting a bad handle
    // itself.
    if (CDS_List* l = ListOrReport(handle)) l->Clear();
}

void DsList_AddInt(int32_t handle, int32_t value) { AddToList(handle, ScriptValue::Real(value)); }

void DsList_AddInt64(int32_t handle, int64_t value) {
    ScriptValue v = ScriptValue::Undefined();
    v.setInt64(value);
    AddToList(handle, v);
}

void DsList_AddReal(int32_t handle, double value) { AddToList(handle, ScriptValue::Real(value)); }

void DsList_AddString(int32_t handle, const char* value) { AddToList(handle, DsServicesTextValue(value ? value : "")); }

void DsList_AddMap(int32_t handle, int32_t mapHandle) {
    CDS_List* l = ListOrReport(handle);
    if (l == nullptr) return;
    ScriptValue v = ScriptValue::Real(mapHandle);
    l->Add(&v);
    Args a;
    // The handle was appended as a plain real; its position, Size() - 1 right after the add, is
    // what gets marked. For example, a list that held 3 elements marks position 3.
    a.Real(handle).Real(l->Size() - 1);
    CallAndDrop("ds_list_mark_as_map", a);
}

const char* DsList_GetString(int32_t handle, int32_t position) {
    CDS_List* l = DsList_Table().Get(handle);
    // A dead handle or out-of-range position gives null without any report.
    if (l == nullptr || position < 0 || position >= l->Size()) return nullptr;
    return ScriptValue_Text(l->GetItem(position));
}

double DsList_GetReal(int32_t handle, int32_t position) {
    CDS_List* l = DsList_Table().Get(handle);
    if (l == nullptr || position < 0 || position >= l->Size()) return 0.0;
    const ScriptValue* v = l->GetItem(position);
    // Only a Real element yields its number; other kinds, including Int32 and Int64, give 0.
    return v->kind() == ValueKind::Real ? v->real : 0.0;
}

int32_t DsQueue_CreateEmpty() {
    Args a;
    return RoundedHandle(Call("ds_queue_create", a));
}

void DsQueue_EnqueueValues(int32_t handle, int32_t count, ...) {
    if (handle < 0) return;
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        // Both varargs of an entry are read even when the text is given, so each entry must pass a
        // text pointer and a double.
        const char* text = va_arg(ap, const char*);
        double real = va_arg(ap, double);
        // A fresh Args per entry sends one value per builtin call and releases it before the next
        // entry.
        Args a;
        a.Real(handle);
        if (text != nullptr)
            a.Text(text);
        else
            a.Real(real);
        CallAndDrop("ds_queue_enqueue", a);
    }
    va_end(ap);
}

void DsQueue_EnqueuePointers(int32_t handle, int32_t count, ...) {
    if (handle < 0) return;
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        void* pointer = va_arg(ap, void*);
        double real = va_arg(ap, double);
        Args a;
        a.Real(handle);
        if (pointer != nullptr) {
            ScriptValue p = ScriptValue::Undefined();
            p.setPointer(pointer);
            // The pointer value is pushed without a copy, so the Args destructor is what releases
            // it.
            a.values.push_back(p);
        } else {
            a.Real(real);
        }
        CallAndDrop("ds_queue_enqueue", a);
    }
    va_end(ap);
}

void DsQueue_DequeueValue(int32_t handle, ScriptValue& out) {
    if (handle < 0) return;
    Args a;
    a.Real(handle);
    ScriptValue r = Call("ds_queue_dequeue", a);
    // out's old contents are released first. A dead handle or an empty queue leaves Call's
    // undefined result in out, while a negative handle leaves out untouched.
    DsValue_Release(&out);
    out = r;
}

int32_t DsQueue_SizeByIndex(int32_t handle) {
    if (handle < 0) return 0;
    Args a;
    a.Real(handle);
    // The size comes back as a real, which RoundedHandle converts; a dead handle's result gives 0.
    return RoundedHandle(Call("ds_queue_size", a));
}

void DsQueue_ClearIndex(int32_t handle) {
    if (handle < 0) return;
    Args a;
    a.Real(handle);
    CallAndDrop("ds_queue_clear", a);
}
