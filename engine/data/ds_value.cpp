/*
 * Thin helpers for ds containers: precision and comparison defer to the script runtime's
 * tolerance, and each store releases the old contents before copying in the new value.
 */
#include "engine/data/ds_value.h"

#include "engine/foundation/value_helpers.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_compare.h"

double DsPrecision_Get() { return Ds_Precision(); }

double DsPrecision_Set(double x) { return Ds_SetPrecision(x); }

int32_t Ds_Compare(const ScriptValue* a, const ScriptValue* b) {
    return ScriptValue_Compare(a, b, false, Ds_Precision());
}

void Ds_ReportBadHandle() { Error_Report("Data structure with index does not exist.", false); }

void DsValue_Release(ScriptValue* v) {
    if (v->needsFree()) ScriptValue_Free(v);
    v->setUndefined();
}

void DsValue_Store(ScriptValue* dst, const ScriptValue* src) {
    // Storing a value into itself returns early, because releasing first would free the source
    // before the copy reads it.
    if (dst == src) return;
    DsValue_Release(dst);
    ScriptValue_Copy(dst, src);
}

void DsValue_CopyOut(ScriptValue* dst, const ScriptValue* src) {
    if (dst == src) {
        dst->kindWord &= kKindMask;
        return;
    }
    DsValue_Release(dst);
    ScriptValue_Copy(dst, src);
    dst->kindWord &= kKindMask;
}
