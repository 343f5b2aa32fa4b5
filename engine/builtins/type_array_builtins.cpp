/*
 * Script builtins that test a value's kind, measure arrays, read and write their elements by one
 * packed index or by row and column, compare two arrays and create or copy them. Element access
 * shares the global g_ArrayIndexError record. Each access clears it first, then the access routine
 * (or Pack2D) fills it when the index is out of range, and ReportIndexError raises the runtime
 * error afterwards. Changing that order would report a stale failure or miss one. The pre forms
 * return the value just stored, and the post forms return the element as it was before the store.
 */
#include "engine/builtins/type_array_builtins.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "engine/script/argument_getters.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_compare.h"

namespace {

using K = ValueKind;

// With no argument the result is left untouched; otherwise it is real 1 or 0.
void SetTest(ScriptValue& result, int argc, const ScriptValue* args, K kind) {
    if (argc < 1) return;
    result.setReal(args[0].is(kind) ? 1.0 : 0.0);
}

// Reads argument 0 as a real with runtime errors suppressed; the error state
// is left as it was.
double QuietReal(ScriptValue* args) {
    // Both flags are saved, so a conversion failure while suppressed, such as a non-numeric value,
    // neither raises an error nor marks one as having happened.
    const bool suppressed = Error_State().suppressed;
    const bool happened = Error_State().happened;
    Error_SetSuppressed(true);
    const double x = DVGR(args, 0);
    Error_SetSuppressed(suppressed);
    Error_SetHappened(happened);
    return x;
}

bool IsArray(const ScriptValue* v) { return v->is(K::Array); }
// An array value may carry no block, as the checks for a null arr show. Such a value is an array
// for IsArray but has no rows to read or write.
bool HasBlock(const ScriptValue* v) { return v->is(K::Array) && v->arr != nullptr; }

void ClearIndexError() { g_ArrayIndexError.failed = false; }

// Reports the out-of-range record left by the last element access, if any.
bool ReportIndexError(const char* prefix) {
    if (!g_ArrayIndexError.failed) return false;
    const ArrayIndexError& e = g_ArrayIndexError;
    Error_Runtime("%s :: variable Index [%d,%d] out of range [%d,%d]", prefix, e.row, e.column, e.rowCount,
                  e.rowLength);
    return true;
}

// The packed index of (row, column); false when it does not fit the packed
// form, in which case the out-of-range record is filled for the pair as given.
bool Pack2D(const ScriptValue* array, int32_t row, int32_t column, int32_t* packed) {
    // The product is formed in 64 bits so a large row cannot wrap before the range test. The
    // lowest int32 value is rejected along with everything outside the range.
    const int64_t p = static_cast<int64_t>(row) * kArrayRowStride + column;
    if (p > std::numeric_limits<int32_t>::max() || p <= std::numeric_limits<int32_t>::min()) {
        const RefArray* block = array->arr;
        g_ArrayIndexError.failed = true;
        g_ArrayIndexError.row = row;
        g_ArrayIndexError.column = column;
        g_ArrayIndexError.rowCount = block != nullptr ? block->rowCount : 0;
        g_ArrayIndexError.rowLength =
            (block != nullptr && row >= 0 && row < block->rowCount) ? block->rows[row].length : -1;
        return false;
    }
    *packed = static_cast<int32_t>(p);
    return true;
}

// Reads element `packed` of an array into result. The one packed value that
// means "no index" would hand back the whole array; here it is an index like
// any other, and outside every array.
void GetElement(ScriptValue& result, const ScriptValue* array, int32_t packed) {
    if (packed == kNoArrayIndex && HasBlock(array)) {
        g_ArrayIndexError.failed = true;
        // The reported row and column are decoded from the packed value, and the row length is -1
        // as for any row outside the block.
        g_ArrayIndexError.row = ArrayIndex_Row(packed);
        g_ArrayIndexError.column = ArrayIndex_Column(packed);
        g_ArrayIndexError.rowCount = array->arr->rowCount;
        g_ArrayIndexError.rowLength = -1;
        return;
    }
    ScriptValue_GetElement(&result, array, packed);
}

void TypeArrayBuiltinsSetCopy(ScriptValue& result, const ScriptValue* source) {
    ScriptValue copy;
    // The copy is taken before result is cleared, so the source is fully read before the old
    // result is released.
    ScriptValue_Copy(&copy, source);
    ScriptValue_Clear(&result);
    result = copy;
}

// The shared checks of the 2D reader and the setters: exactly `count`
// arguments and an array with a block; false, after the report, when the
// call must stop.
bool CheckAccess(const char* name, int count, int argc, const ScriptValue* args) {
    // Passes only with the exact count and a real block. A non-array argument 0 gets the "not an
    // array" message. Any other failure, including an array with no block and the right count,
    // gets the count message, e.g. "array_set :: takes 3 arguments".
    if (argc == count && HasBlock(&args[0])) return true;
    if (argc >= 1 && !IsArray(&args[0])) {
        Error_Runtime("%s :: argument 0 is not an array", name);
    } else {
        Error_Runtime("%s :: takes %d arguments", name, count);
    }
    return false;
}

bool CheckSet(int argc, const ScriptValue* args) { return CheckAccess("array_set", 3, argc, args); }
bool CheckSet2D(int argc, const ScriptValue* args) { return CheckAccess("array_set_2d", 4, argc, args); }

// Stores argument 2 at the index in argument 1; true when the index was out
// of range, reported under `name`.
bool StoreAtIndex(ScriptValue* args, const char* name) {
    // The index is read before the record is cleared, so any error record from reading the
    // argument cannot be mistaken for an out-of-range store.
    const int32_t index = DVGI32(args, 1);
    ClearIndexError();
    RefArray_SetElement(&args[0], &args[2], index);
    return ReportIndexError(name);
}

// Reads the row and column arguments (1 and 2) and packs them, with the
// out-of-range record cleared first; false when the pair does not pack.
bool ReadPacked2D(ScriptValue* args, int32_t* packed) {
    const int32_t row = DVGI32(args, 1);
    const int32_t column = DVGI32(args, 2);
    ClearIndexError();
    *packed = 0;
    // packed was set to 0 just before, so a pair that does not pack leaves 0 rather than an unset
    // value.
    return Pack2D(&args[0], row, column, packed);
}

// The checks of the whole-array builtins: exactly `count` arguments, and
// arrays at the positions listed; false, after the report, when the call
// must stop.
bool CheckWholeArrays(const char* name, int count, int argc, const ScriptValue* args,
                      std::initializer_list<int> arrayPositions) {
    // The count is checked first, then the listed positions in order; only the first non-array
    // found is reported.
    if (argc != count) {
        Error_Runtime("%s :: takes %d arguments", name, count);
        return false;
    }
    for (int i : arrayPositions) {
        if (!IsArray(&args[i])) {
            Error_Runtime("%s :: argument %d is not an array", name, i);
            return false;
        }
    }
    return true;
}

// 0 for a non-array or an array with no block, so callers can treat both as empty.
int32_t RowCount(const ScriptValue* v) { return HasBlock(v) ? v->arr->rowCount : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Type tests

void F_IsBool(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Bool); }
void F_IsReal(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Real); }
void F_IsString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::String); }
void F_IsArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Array); }
void F_IsUndefined(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Undefined); }
void F_IsInt32(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Int32); }
void F_IsInt64(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Int64); }
void F_IsPtr(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Pointer); }
void F_IsVec3(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Vec3); }
void F_IsVec4(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Vec4); }
void F_IsMatrix(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { SetTest(result, argc, args, K::Vec44); }

// No argument leaves result untouched. A value that cannot be read as a real is tested as whatever
// QuietReal returned, with no error raised.
void F_IsNan(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::isnan(QuietReal(args)) ? 1.0 : 0.0);
}

void F_IsInfinity(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.setReal(std::isinf(QuietReal(args)) ? 1.0 : 0.0);
}

void F_Typeof(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The old result is cleared before the kind's name is stored as a new string.
    ScriptValue_Clear(&result);
    ScriptValue_MakeString(&result, ScriptValue_KindName(&args[0]));
}

// ---------------------------------------------------------------------------
// Lengths

void F_ArrayLength1d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const ScriptValue* a = &args[0];
    // The length of row 0, or 0 when there are no rows.
    result.setReal(RowCount(a) > 0 ? static_cast<double>(a->arr->rows[0].length) : 0.0);
}

void F_ArrayLength2d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Fewer than two arguments leaves result untouched. An array with no block, or a row outside
    // 0..rowCount-1, gives 0.
    if (argc < 2) return;
    const ScriptValue* a = &args[0];
    if (!HasBlock(a)) {
        result.setReal(0.0);
        return;
    }
    const int32_t row = DVGI32(args, 1);
    result.setReal(row >= 0 && row < a->arr->rowCount ? static_cast<double>(a->arr->rows[row].length) : 0.0);
}

void F_ArrayHeight2d(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Exactly one array argument gives its row count; any other call gives 0 with no error.
    result.setReal(argc == 1 && IsArray(&args[0]) ? static_cast<double>(RowCount(&args[0])) : 0.0);
}

// ---------------------------------------------------------------------------
// One-dimensional access

void F_ArrayGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A non-array argument 0 is reported before the count, so array_get("a") reports the kind
    // rather than the missing index.
    if (argc >= 1 && !IsArray(&args[0])) {
        Error_Runtime("array_get :: argument 0 is not an array");
        return;
    }
    if (argc < 2 || !HasBlock(&args[0])) {
        Error_Runtime("array_get :: takes 2 arguments");
        return;
    }
    const int32_t index = DVGI32(args, 1);
    ClearIndexError();
    GetElement(result, &args[0], index);
    if (g_ArrayIndexError.failed) {
        const ArrayIndexError& e = g_ArrayIndexError;
        // Same record as ReportIndexError, without the "variable" word in the message.
        Error_Runtime("array_get :: Index [%d,%d] out of range [%d,%d]", e.row, e.column, e.rowCount, e.rowLength);
    }
}

void F_ArraySet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckSet(argc, args)) return;
    StoreAtIndex(args, "array_set");
}

void F_ArraySetPre(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Returns the copy only when the store succeeded. On an out-of-range index, result is left as
    // it was.
    if (!CheckSet(argc, args) || StoreAtIndex(args, "array_set_pre")) return;
    TypeArrayBuiltinsSetCopy(result, &args[2]);
}

void F_ArraySetPost(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Too few arguments, or nothing to store into, ends the call after the
    // read: there is no value or no block to write.
    if (argc < 2) return;
    const int32_t index = DVGI32(args, 1);
    ClearIndexError();
    // The old element is read into result before anything is written, which is what makes this the
    // post form.
    GetElement(result, &args[0], index);
    if (ReportIndexError("array_set_post")) return;
    if (argc < 3 || !HasBlock(&args[0])) return;
    // Stores at the same index that was just read. A second report covers a store that fails after
    // a read that succeeded.
    RefArray_SetElement(&args[0], &args[2], index);
    ReportIndexError("array_set_post");
}

// ---------------------------------------------------------------------------
// Two-dimensional access

void F_ArrayGet2D(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckAccess("array_get_2D", 3, argc, args)) return;
    int32_t packed = 0;
    // The element is read only when the pair packs. The report after it covers both a pair that
    // does not pack and a packed index outside the block.
    if (ReadPacked2D(args, &packed)) ScriptValue_GetElement(&result, &args[0], packed);
    ReportIndexError("array_get_2d");
}

void F_ArraySet2D(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckSet2D(argc, args)) return;
    int32_t packed = 0;
    if (ReadPacked2D(args, &packed)) RefArray_SetElement(&args[0], &args[3], packed);
    ReportIndexError("array_set_2d");
}

void F_ArraySet2DPre(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckSet2D(argc, args)) return;
    int32_t packed = 0;
    // A pair that does not pack skips the store, and the report then stops the call before the
    // result is written.
    if (ReadPacked2D(args, &packed)) RefArray_SetElement(&args[0], &args[3], packed);
    if (ReportIndexError("array_set_2d_pre")) return;
    TypeArrayBuiltinsSetCopy(result, &args[3]);
}

void F_ArraySet2DPost(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckSet2D(argc, args)) return;
    int32_t packed = 0;
    if (ReadPacked2D(args, &packed)) ScriptValue_GetElement(&result, &args[0], packed);
    // A failed read or pack stops the call before the store, so an out-of-range post call changes
    // nothing.
    if (ReportIndexError("array_set_2d_post")) return;
    RefArray_SetElement(&args[0], &args[3], packed);
    ReportIndexError("array_set_2d_post");
}

// ---------------------------------------------------------------------------
// Whole arrays

void F_ArrayEquals(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Row counts are compared first, then each row's length, then the elements in order. The first
    // difference found gives false. ScriptValue_Compare reads as equal only when it returns 0,
    // with g_MathEpsilon as the tolerance. Two arrays without blocks both count 0 rows and are
    // equal.
    if (!CheckWholeArrays("array_equals", 2, argc, args, {0, 1})) return;
    const int32_t rows = RowCount(&args[0]);
    if (rows != RowCount(&args[1])) {
        result.setBool(false);
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        const RefArrayRow& ra = args[0].arr->rows[r];
        const RefArrayRow& rb = args[1].arr->rows[r];
        if (ra.length != rb.length) {
            result.setBool(false);
            return;
        }
        for (int32_t c = 0; c < ra.length; ++c) {
            if (ScriptValue_Compare(&ra.values[c], &rb.values[c], false, g_MathEpsilon) != 0) {
                result.setBool(false);
                return;
            }
        }
    }
    result.setBool(true);
}

void F_ArrayCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t size = argc >= 1 ? DVGI32(args, 0) : 0;
    // result always becomes a new array, even when size is 0 or negative; the value in size only
    // decides what is stored.
    ScriptValue_Clear(&result);
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(K::Array);
    if (size <= 0) return;
    if (argc < 2) {
        const ScriptValue zero = ScriptValue::Real(0.0);
        // With no fill value, only the last index, size-1, is written with real 0.
        RefArray_SetElement(&result, &zero, size - 1);
        return;
    }
    // Filled from the last index down, so the first store sets the highest index. Each store is
    // given argument 1 as the value.
    for (int32_t i = size - 1; i >= 0; --i) RefArray_SetElement(&result, &args[1], i);
}

namespace {
// Running count of source indices array_copy has examined, across all calls; nothing shown resets
// it.
uint64_t g_ArrayCopyVisited = 0;
}  // namespace

uint64_t ArrayCopy_IndicesVisited() { return g_ArrayCopyVisited; }

// Arguments are (destination, destination index, source, source index, count), with arrays
// required at 0 and 2. The indices and count are widened to 64 bits so di+k and si+k cannot
// overflow.
void F_ArrayCopy(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CheckWholeArrays("array_copy", 5, argc, args, {0, 2})) return;
    const int64_t di = DVGI32(args, 1);
    const int64_t si = DVGI32(args, 3);
    const int64_t n = DVGI32(args, 4);
    if (n <= 0 || !HasBlock(&args[0])) return;
    // Only source indices inside the source's packed range can exist; the
    // loop visits just those, from the last down, so a huge count with a
    // small source does not spin.
    const int64_t sourceEnd = static_cast<int64_t>(RowCount(&args[2])) * kArrayRowStride;  // one past the last
    int64_t kHigh = n - 1;
    // The top index is clamped to the last packed index the source can hold. For example, with
    // sourceEnd 10, si 8 and n 5, kHigh drops from 4 to 1.
    if (si + kHigh > sourceEnd - 1) kHigh = sourceEnd - 1 - si;
    // A negative source index skips the offsets that would read below 0. For example, si -3 gives
    // kLow 3, so copying starts at source index 0 into di+3.
    const int64_t kLow = si < 0 ? -si : 0;
    for (int64_t k = kHigh; k >= kLow; --k) {
        const int64_t target = di + k;
        ++g_ArrayCopyVisited;
        // A target outside 0..INT32_MAX is counted as visited but not written.
        if (target < 0 || target > std::numeric_limits<int32_t>::max()) continue;
        const ScriptValue* element = ScriptValue_ElementForRead(&args[2], static_cast<int32_t>(si + k));
        // A source index that holds no element is skipped, so the destination keeps its value
        // there.
        if (element == nullptr) continue;
        RefArray_SetElement(&args[0], element, static_cast<int32_t>(target));
    }
}
