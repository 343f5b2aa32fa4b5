/*
 * Works on values whose kind word carries a list or map mark, treating each such value as the
 * handle of a container it owns. DsNested_Handle and QuietHandle turn the value into an int32
 * handle. DestroyMarked removes and deletes the named container under DsMutexGuard, and CopyValue
 * deep-copies it under the same lock, using DsCopyPath to stop at a cycle.
 */
#include "engine/data/ds_storage/ds_nested.h"

#include <cmath>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_value.h"
#include "engine/script/argument_getters.h"
#include "engine/script/value_number.h"

bool DsNested_Handle(const ScriptValue* v, int32_t* handle) {
    if ((v->kindWord & kDsMarkBits) == 0) return false;
    ScriptValue plain = *v;
    plain.kindWord &= kKindMask;
    if (plain.kind() == ValueKind::Real) {
        // Only reals strictly inside the int32 range convert, truncating toward zero: 3.9 gives 3,
        // while NaN, infinities and 2147483648.0 give -1.
        double d = plain.real;
        *handle = (std::isfinite(d) && d > -2147483648.0 && d < 2147483648.0) ? static_cast<int32_t>(d) : -1;
    } else {
        *handle = ScriptValue_ToInt32(&plain);
    }
    return true;
}

void DsNested_DestroyMarked(const ScriptValue* v) {
    int32_t h;
    if (!DsNested_Handle(v, &h)) return;
    DsMutexGuard lock;
    // The map mark is tested first; any other mark is treated as a list.
    if (v->kindWord & KindMark::Map) {
        CDS_Map* m = DsMap_Table().Get(h);
        if (m == nullptr || m->IsClearing()) return;
        // Take runs before destruction, so a nested mark that leads back to this handle no longer
        // finds it.
        DsMap_Table().Take(h);
        m->Destroy();
        delete m;
    } else {
        CDS_List* l = DsList_Table().Get(h);
        if (l == nullptr || l->IsClearing()) return;
        DsList_Table().Take(h);
        delete l;
    }
}

namespace {

// The handle a marked value names, for a copy: like DsNested_Handle but never
// reports. A value that names no number (a marked string without digits, an
// array) gives -1, so the copy keeps it plainly instead of stopping the game.
int32_t QuietHandle(const ScriptValue* v) {
    ScriptValue plain = *v;
    plain.kindWord &= kKindMask;
    double d;
    switch (plain.kind()) {
        case ValueKind::Real:
        case ValueKind::Bool: d = plain.real; break;
        case ValueKind::Int32: return plain.i32;
        // An Int64 goes through double, so e.g. 5000000000 fails the range check below and gives
        // -1.
        case ValueKind::Int64: d = static_cast<double>(plain.i64); break;
        case ValueKind::String: {
            const char* t = (plain.str != nullptr && plain.str->text != nullptr) ? plain.str->text : "";
            char* end = nullptr;
            d = Text_ToDouble(t, &end);
            // No characters consumed means no number, as for an empty or null string.
            if (end == t) return -1;
            break;
        }
        default: return -1;
    }
    return (std::isfinite(d) && d > -2147483648.0 && d < 2147483648.0) ? static_cast<int32_t>(d) : -1;
}

}  // namespace

bool DsCopyPath::Contains(const void* c) const {
    for (const void* p : containers)
        if (p == c) return true;
    return false;
}

void DsNested_CopyValue(ScriptValue* dst, const ScriptValue* src, DsCopyPath& path) {
    if ((src->kindWord & kDsMarkBits) == 0) {
        DsValue_Store(dst, src);
        return;
    }
    int32_t h = QuietHandle(src);
    DsMutexGuard lock;
    uint32_t mark = (src->kindWord & KindMark::Map) ? KindMark::Map : KindMark::List;
    int32_t copy = -1;
    if (mark == KindMark::Map) {
        CDS_Map* m = DsMap_Table().Get(h);
        if (m != nullptr && !path.Contains(m)) {
            // The new map takes the source's bucket count, and AssignDeep copies the contents
            // along the same path.
            auto* nm = new CDS_Map(m->BucketCount());
            nm->AssignDeep(m, path);
            copy = DsMap_Table().Insert(nm);
        }
    } else {
        CDS_List* l = DsList_Table().Get(h);
        if (l != nullptr && !path.Contains(l)) {
            auto* nl = new CDS_List();
            nl->AssignDeep(l, path);
            copy = DsList_Table().Insert(nl);
        }
    }
    if (copy < 0) {
        DsValue_CopyOut(dst, src);
        return;
    }
    DsValue_Release(dst);
    dst->setReal(static_cast<double>(copy));
    // The mark is OR'd in after setReal, so the result is a marked real naming the new container.
    dst->kindWord |= mark;
}
