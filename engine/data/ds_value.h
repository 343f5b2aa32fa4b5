// Value handling shared by every ds container: counted stores and releases,
// the copies handed out to scripts (marks stripped), comparison with the ds
// precision and the bad-handle report.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// The tolerance every container comparison uses (1e-08 at start).
double DsPrecision_Get();
// Stores |x| and returns it.
double DsPrecision_Set(double x);

// Three-way comparison with the ds precision; never reports.
int32_t Ds_Compare(const ScriptValue* a, const ScriptValue* b);

// Reports "Data structure with index does not exist." (not fatal).
void Ds_ReportBadHandle();

constexpr uint32_t kDsMarkBits = KindMark::List | KindMark::Map;

// Releases what v holds and leaves it undefined.
void DsValue_Release(ScriptValue* v);
// Releases dst, then stores a counted copy of src (kind word as it is, marks included).
void DsValue_Store(ScriptValue* dst, const ScriptValue* src);
// Releases dst, then stores a counted copy of src with the top byte of its kind word cleared.
void DsValue_CopyOut(ScriptValue* dst, const ScriptValue* src);
