/*
 * Script builtins for hash maps. Each builtin resolves its first argument through DsMap_Table with
 * Ds_Arg, forwards the call to a CDS_Map method and writes any answer into result. A nested list
 * or map is stored as its handle, with a mark in the kind word, and only after that handle has
 * been checked against the list or map table. DsMap_RegisterBuiltins binds every script name with
 * its argument count and then registers the secure save and load builtins.
 */
#include <cmath>

#include "engine/data/ds_builtins.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_map_secure.h"
#include "engine/script/runtime_error.h"

// Every map builtin holds DsMutex for its whole run: maps are filled from
// other threads too. The builtins that answer 1 or 0 set 0 before the
// handle check, so a bad handle or a refused argument answers 0.

namespace {

BUILTIN_FUNCTION(ds_map_create) {
    DsMutexGuard lock;
    // With exactly one argument, that argument is the bucket count; with any other count the map
    // gets CDS_Map::kDefaultBuckets. The table keeps the new map and answers its handle as a real.
    int32_t buckets = argc == 1 ? DVGI32(args, 0) : CDS_Map::kDefaultBuckets;
    Ds_SetReal(result, DsMap_AllocIndex(new CDS_Map(buckets)));
}

BUILTIN_FUNCTION(ds_map_destroy) {
    DsMutexGuard lock;
    int32_t h = DVGI32(args, 0);
    // An out-of-range handle is reported. An in-range slot for which Take yields no map ends the
    // call below without a report.
    if (!DsMap_Table().InRange(h)) {
        Ds_ReportBadHandle();
        return;
    }
    CDS_Map* m = DsMap_Table().Take(h);
    if (m == nullptr) return;
    // The map is first taken out of the table, so its handle no longer resolves; Destroy then runs
    // before the object is freed.
    m->Destroy();
    delete m;
}

BUILTIN_FUNCTION(ds_map_clear) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) m->Clear();
}

BUILTIN_FUNCTION(ds_map_copy) {
    DsMutexGuard lock;
    CDS_Map* dst = Ds_Arg(DsMap_Table(), args, 0);
    if (dst == nullptr) return;
    // Both handles must name live maps; a bad second handle returns before Assign, so dst is left
    // unchanged.
    CDS_Map* src = Ds_Arg(DsMap_Table(), args, 1);
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_map_size) {
    DsMutexGuard lock;
    // A refused handle leaves result as it was, since nothing sets it first here.
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetReal(result, m->Size());
}

BUILTIN_FUNCTION(ds_map_empty) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetReal(result, m->Empty() ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_add) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetReal(result, m->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_set) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) m->Set(&args[1], &args[2]);
}

BUILTIN_FUNCTION(ds_map_set_pre) {
    DsMutexGuard lock;
    // The stored value becomes the answer before the handle check, so even a refused handle
    // answers args[2].
    DsValue_Store(&result, &args[2]);
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) m->Set(&args[1], &args[2]);
}

BUILTIN_FUNCTION(ds_map_set_post) {
    DsMutexGuard lock;
    // Here result is passed to Set itself rather than being filled beforehand as in
    // ds_map_set_pre.
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) m->Set(&args[1], &args[2], &result);
}

// The handle in a plain real argument (kind word exactly Real), truncated
// toward zero; -1 for anything else.
int32_t PlainRealHandle(const ScriptValue* v) {
    // Any bit in the kind word besides Real's makes the value unequal to Real and refused.
    if (v->kindWord != static_cast<uint32_t>(ValueKind::Real)) return -1;
    double d = std::trunc(v->real);
    // NaN fails both comparisons and gives -1. 3.7 gives 3. -0.5 truncates to -0.0, which passes d
    // >= 0.0 and gives 0. 2147483648.0 gives -1.
    if (!(d >= 0.0 && d < 2147483648.0)) return -1;
    return static_cast<int32_t>(d);
}

BUILTIN_FUNCTION(ds_map_add_list) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    // The value must be a plain real naming a live list; a value PlainRealHandle refuses reaches
    // Get as -1.
    if (DsList_Table().Get(PlainRealHandle(&args[2])) == nullptr) {
        Error_Report("Invalid list index for value", false);
        return;
    }
    // The mark goes onto a copy, so args[2] keeps its plain kind while the value Add receives
    // carries the List mark.
    ScriptValue v = args[2];
    v.kindWord |= KindMark::List;
    Ds_SetReal(result, m->Add(&args[1], &v) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_add_map) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    // The same check as for lists, here against the map table and with the Map mark.
    if (DsMap_Table().Get(PlainRealHandle(&args[2])) == nullptr) {
        Error_Report("Invalid map index for value", false);
        return;
    }
    ScriptValue v = args[2];
    v.kindWord |= KindMark::Map;
    Ds_SetReal(result, m->Add(&args[1], &v) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_replace) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetReal(result, m->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

// Keeps the low 28 bits of the kind word. The replace builtins clear the top four bits before
// OR-ing in the new mark; the add builtins only OR it in.
constexpr uint32_t kReplaceMarkClear = 0x0FFFFFFFu;

BUILTIN_FUNCTION(ds_map_replace_list) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    // The handle comes from DVGI32 here, not PlainRealHandle, so the value's kind word is not
    // checked before the lookup.
    if (DsList_Table().Get(DVGI32(args, 2)) == nullptr) {
        Error_Report("Invalid list index for value", false);
        return;
    }
    ScriptValue v = args[2];
    v.kindWord = (v.kindWord & kReplaceMarkClear) | KindMark::List;
    Ds_SetReal(result, m->Replace(&args[1], &v) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_replace_map) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    // The own handle is read before Ds_Arg so it can be compared with the nested handle number.
    int32_t own = DVGI32(args, 0);
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    int32_t nested = DVGI32(args, 2);
    // Nesting a map in itself is refused: ds_map_replace_map(5, key, 5) reports an error and
    // answers 0.
    if (nested == own) {
        Error_Report("Unable to use same map for replace", false);
        return;
    }
    if (DsMap_Table().Get(nested) == nullptr) {
        Error_Report("Invalid map index for value", false);
        return;
    }
    ScriptValue v = args[2];
    v.kindWord = (v.kindWord & kReplaceMarkClear) | KindMark::Map;
    Ds_SetReal(result, m->Replace(&args[1], &v) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_delete) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) m->Delete(&args[1]);
}

BUILTIN_FUNCTION(ds_map_exists) {
    DsMutexGuard lock;
    Ds_SetReal(result, 0.0);
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetReal(result, m->Exists(&args[1]) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ds_map_find_value) {
    DsMutexGuard lock;
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    // A missing key leaves result untouched.
    if (MapEntry* e = m->Find(&args[1])) DsValue_CopyOut(&result, &e->value);
}

// Shared by the four find builtins; a null key leaves result as it was.
void KeyOut(ScriptValue& result, const ScriptValue* key) {
    if (key != nullptr) DsValue_CopyOut(&result, key);
}

BUILTIN_FUNCTION(ds_map_find_first) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) KeyOut(result, m->FindFirst());
}

BUILTIN_FUNCTION(ds_map_find_last) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) KeyOut(result, m->FindLast());
}

BUILTIN_FUNCTION(ds_map_find_next) {
    DsMutexGuard lock;
    // The walk continues from the key given in args[1]. Each call asks the map afresh, so no
    // position is kept between calls in these builtins.
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) KeyOut(result, m->FindNext(&args[1]));
}

BUILTIN_FUNCTION(ds_map_find_previous) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) KeyOut(result, m->FindPrevious(&args[1]));
}

BUILTIN_FUNCTION(ds_map_write) {
    DsMutexGuard lock;
    if (CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0)) Ds_SetText(result, m->WriteToString());
}

BUILTIN_FUNCTION(ds_map_read) {
    DsMutexGuard lock;
    CDS_Map* m = Ds_Arg(DsMap_Table(), args, 0);
    if (m == nullptr) return;
    if (argc == 3) (void)DVGI32(args, 2);
    m->ReadFromString(DVGS(args, 1));
}

}  // namespace

void DsMap_RegisterBuiltins() {
    // The number is the argument count passed to Function_Register. ds_map_create and ds_map_read
    // also look at argc for an optional extra argument.
    Function_Register("ds_map_create", ds_map_create, 0);
    Function_Register("ds_map_destroy", ds_map_destroy, 1);
    Function_Register("ds_map_clear", ds_map_clear, 1);
    Function_Register("ds_map_copy", ds_map_copy, 2);
    Function_Register("ds_map_size", ds_map_size, 1);
    Function_Register("ds_map_empty", ds_map_empty, 1);
    Function_Register("ds_map_add", ds_map_add, 3);
    Function_Register("ds_map_set", ds_map_set, 3);
    Function_Register("ds_map_set_pre", ds_map_set_pre, 3);
    Function_Register("ds_map_set_post", ds_map_set_post, 3);
    Function_Register("ds_map_add_list", ds_map_add_list, 3);
    Function_Register("ds_map_add_map", ds_map_add_map, 3);
    Function_Register("ds_map_replace", ds_map_replace, 3);
    Function_Register("ds_map_replace_list", ds_map_replace_list, 3);
    Function_Register("ds_map_replace_map", ds_map_replace_map, 3);
    Function_Register("ds_map_delete", ds_map_delete, 2);
    Function_Register("ds_map_exists", ds_map_exists, 2);
    Function_Register("ds_map_find_value", ds_map_find_value, 2);
    Function_Register("ds_map_find_first", ds_map_find_first, 1);
    Function_Register("ds_map_find_last", ds_map_find_last, 1);
    Function_Register("ds_map_find_next", ds_map_find_next, 2);
    Function_Register("ds_map_find_previous", ds_map_find_previous, 2);
    Function_Register("ds_map_write", ds_map_write, 1);
    Function_Register("ds_map_read", ds_map_read, 2);
    DsMapSecure_RegisterBuiltins();
}
