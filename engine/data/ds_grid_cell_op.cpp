/*
 * Applies one set, add or multiply step to a script value in place: the step that grid cells
 * share. Reals combine as doubles and strings are joined or copied. Any string or array the target
 * holds is released before a copy or a real result overwrites it.
 */
#include "engine/data/ds_grid_cell_op.h"

#include <cstdio>

#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

namespace {

bool DsGridCellOpIsString(const ScriptValue* v) { return v->is(ValueKind::String); }

const char* TextOf(const ScriptValue* v) { return v->str != nullptr && v->str->text != nullptr ? v->str->text : ""; }

double RealOf(const ScriptValue* v) { return v->is(ValueKind::Real) ? v->real : ScriptValue_ToReal(v); }

void ReleaseHeld(ScriptValue* v) {
    if (v->is(ValueKind::String) || v->is(ValueKind::Array)) ScriptValue_Free(v);
}

void SetCopy(ScriptValue* target, const ScriptValue* source) {
    // Without this guard, releasing the target would free the data about to be copied from it.
    if (target == source) return;
    ReleaseHeld(target);
    ScriptValue_Copy(target, source);
}

void SetRealResult(ScriptValue* target, double result) {
    ReleaseHeld(target);
    // Only the real and the kind word are written, so the value's other fields keep their
    // contents.
    target->real = result;
    target->kindWord = static_cast<uint32_t>(ValueKind::Real);
}

}  // namespace

void DsGrid_CellOp(int32_t operation, ScriptValue* target, const ScriptValue* source) {
    switch (operation) {
        case DsCellOp::Set:
            SetCopy(target, source);
            break;
        case DsCellOp::Add:
            if (DsGridCellOpIsString(target) && DsGridCellOpIsString(source)) {
                // Example: joining 700 and 500 bytes keeps only the first 1023 bytes, since
                // snprintf always ends the buffer with a terminator.
                char joined[1024] = {};
                std::snprintf(joined, sizeof joined, "%s%s", TextOf(target), TextOf(source));
                ScriptValue_SetString(target, joined);
            } else if (DsGridCellOpIsString(target) || DsGridCellOpIsString(source)) {
                SetCopy(target, source);
            } else {
                const double sum = RealOf(target) + RealOf(source);
                SetRealResult(target, sum);
            }
            break;
        case DsCellOp::Multiply:
            if (!DsGridCellOpIsString(target) && !DsGridCellOpIsString(source)) {
                const double product = RealOf(target) * RealOf(source);
                SetRealResult(target, product);
            }
            break;
        default:
            break;
    }
}
