/*
 * Adds one pair to a map from native code rather than script; each entry point takes DsMutex
 * itself. The typed variants build a key and a value and hand both to AddTo. AddTo adds the pair
 * only while the handle names a live map and releases both values afterwards. DsMap_AddLocked
 * instead takes the caller's values as they are and reports a dead handle as a runtime error.
 */
#include "engine/data/ds_map.h"
#include "engine/data/ds_value.h"
#include "engine/script/runtime_error.h"

namespace {

// Adds key -> value to a live map; false for a handle that names none.
bool AddTo(int32_t handle, ScriptValue* key, ScriptValue* value) {
    // The lock covers only the table lookup and Add. The temporaries are released after it, on
    // both the added and the refused path, so callers must not release them again.
    bool added = false;
    {
        DsMutexGuard lock;
        if (CDS_Map* m = DsMap_Table().Get(handle)) added = m->Add(key, value);
    }
    DsValue_Release(key);
    DsValue_Release(value);
    return added;
}

ScriptValue TextValue(const char* text) {
    ScriptValue v;
    // v is given a known kind before MakeString fills it.
    v.setUndefined();
    ScriptValue_MakeString(&v, text);
    return v;
}

}  // namespace

bool DsMap_AddLocked(int32_t handle, const ScriptValue* key, const ScriptValue* value) {
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Table().Get(handle);
    if (m == nullptr) {
        // Unlike AddTo, a dead handle is reported here, and the caller's key and value are not
        // released.
        Error_Runtime("Data structure with index %d, does not exist", handle);
        return false;
    }
    return m->Add(key, value);
}

bool DsMap_AddRealLocked(int32_t handle, const char* key, double value) {
    ScriptValue k = TextValue(key), v = ScriptValue::Real(value);
    return AddTo(handle, &k, &v);
}

bool DsMap_AddStringLocked(int32_t handle, const char* key, const char* value) {
    ScriptValue k = TextValue(key), v = TextValue(value);
    return AddTo(handle, &k, &v);
}

bool DsMap_AddInt64Locked(int32_t handle, const char* key, int64_t value) {
    ScriptValue k = TextValue(key), v;
    v.setInt64(value);
    return AddTo(handle, &k, &v);
}

bool DsMap_AddValueLocked(int32_t handle, const char* key, const ScriptValue* value) {
    ScriptValue k = TextValue(key), v;
    v.setUndefined();
    // Copying first lets AddTo release v without touching the caller's value.
    ScriptValue_Copy(&v, value);
    return AddTo(handle, &k, &v);
}

bool DsMap_AddRealRealLocked(int32_t handle, double key, double value) {
    ScriptValue k = ScriptValue::Real(key), v = ScriptValue::Real(value);
    return AddTo(handle, &k, &v);
}

bool DsMap_AddRealStringLocked(int32_t handle, double key, const char* value) {
    ScriptValue k = ScriptValue::Real(key), v = TextValue(value);
    return AddTo(handle, &k, &v);
}
