/*
 * Binds the script-level ds_grid_* functions to CDS_Grid objects found through the grid handle
 * table. Each builtin resolves the handle in argument 0 with Ds_Arg and stops when that gives
 * null. It then reads the remaining arguments as integers, reals or text and passes them to one
 * CDS_Grid method, whose answer becomes the script result. The region, disk and grid-region
 * builtins share one helper body per shape and differ only in the DsCellOp code they pass.
 * DsGrid_RegisterBuiltins installs every name with its argument count, and DsGrid_SelectAccessors
 * later swaps ds_grid_set and ds_grid_get between their checking and fast forms.
 */
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_grid.h"
#include "engine/foundation/console.h"

namespace {

// Reads four consecutive integer arguments as x1, y1, x2, y2. With first = 1 these are arguments 1
// to 4, which is why the region builtins find their value at argument 5 and are registered with
// six arguments.
DsRect RectArgs(ScriptValue* args, int first) {
    return DsRect{DVGI32(args, first), DVGI32(args, first + 1), DVGI32(args, first + 2), DVGI32(args, first + 3)};
}

// Three consecutive real arguments give the centre and the radius. With first = 1 they are
// arguments 1 to 3, so the value is argument 4 and the count is five.
DsDisk DiskArgs(ScriptValue* args, int first) { return DsDisk{DVGR(args, first), DVGR(args, first + 1), DVGR(args, first + 2)}; }

// The new grid's handle goes back to the script as a real.
BUILTIN_FUNCTION(ds_grid_create) { Ds_SetReal(result, DsGrid_Create(DVGI32(args, 0), DVGI32(args, 1))); }

BUILTIN_FUNCTION(ds_grid_destroy) {
    // Take empties the slot before the grid is deleted, so the handle no longer resolves once the
    // table lock is released.
    if (Ds_Arg(DsGrid_Table(), args, 0) == nullptr) return;
    delete DsGrid_Table().Take(DVGI32(args, 0));
}

BUILTIN_FUNCTION(ds_grid_copy) {
    // The destination is resolved first, so a bad destination handle ends the call before the
    // source is looked at.
    CDS_Grid* dst = Ds_Arg(DsGrid_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_Grid* src = Ds_Arg(DsGrid_Table(), args, 1);
    if (src == nullptr) return;
    dst->Assign(src);
}

BUILTIN_FUNCTION(ds_grid_resize) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->Resize(DVGI32(args, 1), DVGI32(args, 2));
}

BUILTIN_FUNCTION(ds_grid_width) {
    // The result is set to 0 first, so a bad handle yields 0 instead of leaving the result as it
    // was.
    Ds_SetReal(result, 0.0);
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->Width());
}

BUILTIN_FUNCTION(ds_grid_height) {
    Ds_SetReal(result, 0.0);
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->Height());
}

BUILTIN_FUNCTION(ds_grid_clear) {
    // Argument 1 is passed unchanged, so every cell receives that value whatever its kind.
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->SetAll(&args[1]);
}

// The grid and cell of a checked write, or null after the bad-handle report
// or the "writing" console message.
CDS_Grid* CheckedCell(ScriptValue* args, int32_t* x, int32_t* y) {
    // The raw handle number is read first so the out-of-bounds message can name it.
    int32_t h = DVGI32(args, 0);
    CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0);
    if (g == nullptr) return nullptr;
    *x = DVGI32(args, 1);
    *y = DVGI32(args, 2);
    // Example: on a 10 by 5 grid, [10,0] fails because x must stay below the width 10, and the
    // message reports size [10,5].
    if (!g->InGrid(*x, *y)) {
        MainConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", h, *x, *y, g->Width(),
                            g->Height());
        return nullptr;
    }
    return g;
}

BUILTIN_FUNCTION(ds_grid_set_checked) {
    int32_t x, y;
    if (CDS_Grid* g = CheckedCell(args, &x, &y)) g->SetCell(x, y, &args[3]);
}

BUILTIN_FUNCTION(ds_grid_get_checked) {
    int32_t h = DVGI32(args, 0);
    CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0);
    if (g == nullptr) return;
    int32_t x = DVGI32(args, 1), y = DVGI32(args, 2);
    // Unlike the write path, an out-of-range read also releases whatever the result held, so the
    // script gets an emptied result along with the "reading" message.
    if (!g->InGrid(x, y)) {
        MainConsole->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", h, x, y, g->Width(),
                            g->Height());
        DsValue_Release(&result);
        return;
    }
    DsValue_Store(&result, g->Cell(x, y));
}

// The fast pair skips the handle and index reports. It still refuses a dead
// handle or a cell outside the grid (doing nothing) instead of touching
// memory that is not the grid's.
BUILTIN_FUNCTION(ds_grid_set_unchecked) {
    // Get reads the slot under the table lock but makes no report, so a dead handle simply gives
    // null.
    CDS_Grid* g = DsGrid_Table().Get(DVGI32(args, 0));
    int32_t x = DVGI32(args, 1), y = DVGI32(args, 2);
    if (g != nullptr && g->InGrid(x, y)) g->SetCell(x, y, &args[3]);
}

BUILTIN_FUNCTION(ds_grid_get_unchecked) {
    CDS_Grid* g = DsGrid_Table().Get(DVGI32(args, 0));
    int32_t x = DVGI32(args, 1), y = DVGI32(args, 2);
    // Out of range, the result is left untouched, whereas the checked form releases it.
    if (g != nullptr && g->InGrid(x, y)) DsValue_Store(&result, g->Cell(x, y));
}

BUILTIN_FUNCTION(ds_grid_set_pre) {
    int32_t x, y;
    if (CDS_Grid* g = CheckedCell(args, &x, &y)) {
        g->SetCell(x, y, &args[3]);
        // The result is stored after the write, so the script receives the new value.
        DsValue_Store(&result, &args[3]);
    }
}

BUILTIN_FUNCTION(ds_grid_set_post) {
    int32_t x, y;
    if (CDS_Grid* g = CheckedCell(args, &x, &y)) {
        // The old cell is copied into the result before SetCell replaces it; swapping these two
        // lines would return the new value instead.
        DsValue_Store(&result, g->Cell(x, y));
        g->SetCell(x, y, &args[3]);
    }
}

void ApplyAt(ScriptValue* args, int32_t op) {
    // The handle number is passed through so CDS_Grid::ApplyAt can name it in its out-of-range
    // message.
    int32_t h = DVGI32(args, 0);
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->ApplyAt(h, op, DVGI32(args, 1), DVGI32(args, 2), &args[3]);
}

BUILTIN_FUNCTION(ds_grid_add) { ApplyAt(args, DsCellOp::Add); }
BUILTIN_FUNCTION(ds_grid_multiply) { ApplyAt(args, DsCellOp::Multiply); }

void ApplyRegion(ScriptValue* args, int32_t op) {
    // RectArgs uses arguments 1 to 4, so the value to apply is argument 5.
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->ApplyRegion(op, RectArgs(args, 1), &args[5]);
}

BUILTIN_FUNCTION(ds_grid_set_region) { ApplyRegion(args, DsCellOp::Set); }
BUILTIN_FUNCTION(ds_grid_add_region) { ApplyRegion(args, DsCellOp::Add); }
BUILTIN_FUNCTION(ds_grid_multiply_region) { ApplyRegion(args, DsCellOp::Multiply); }

void ApplyDisk(ScriptValue* args, int32_t op) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->ApplyDisk(op, DiskArgs(args, 1), &args[4]);
}

BUILTIN_FUNCTION(ds_grid_set_disk) { ApplyDisk(args, DsCellOp::Set); }
BUILTIN_FUNCTION(ds_grid_add_disk) { ApplyDisk(args, DsCellOp::Add); }
BUILTIN_FUNCTION(ds_grid_multiply_disk) { ApplyDisk(args, DsCellOp::Multiply); }

void ApplyGridRegion(ScriptValue* args, int32_t op) {
    // Argument 0 is the grid written to and argument 1 the grid read from; arguments 2 to 5 form
    // the rectangle and 6 and 7 the position.
    CDS_Grid* dst = Ds_Arg(DsGrid_Table(), args, 0);
    if (dst == nullptr) return;
    CDS_Grid* src = Ds_Arg(DsGrid_Table(), args, 1);
    if (src == nullptr) return;
    dst->ApplyGridRegion(op, src, RectArgs(args, 2), DVGI32(args, 6), DVGI32(args, 7));
}

BUILTIN_FUNCTION(ds_grid_set_grid_region) { ApplyGridRegion(args, DsCellOp::Set); }
BUILTIN_FUNCTION(ds_grid_add_grid_region) { ApplyGridRegion(args, DsCellOp::Add); }
BUILTIN_FUNCTION(ds_grid_multiply_grid_region) { ApplyGridRegion(args, DsCellOp::Multiply); }

BUILTIN_FUNCTION(ds_grid_get_sum) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->GetSum(RectArgs(args, 1)));
}

BUILTIN_FUNCTION(ds_grid_get_max) {
    // GetMax writes straight into the result, so when the rectangle selects no cell the result
    // keeps its previous content.
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->GetMax(&result, RectArgs(args, 1));
}

BUILTIN_FUNCTION(ds_grid_get_min) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->GetMin(&result, RectArgs(args, 1));
}

BUILTIN_FUNCTION(ds_grid_get_mean) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->GetMean(RectArgs(args, 1)));
}

BUILTIN_FUNCTION(ds_grid_get_disk_sum) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->GetDiskSum(DiskArgs(args, 1)));
}

BUILTIN_FUNCTION(ds_grid_get_disk_max) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->GetDiskMax(&result, DiskArgs(args, 1));
}

BUILTIN_FUNCTION(ds_grid_get_disk_min) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->GetDiskMin(&result, DiskArgs(args, 1));
}

BUILTIN_FUNCTION(ds_grid_get_disk_mean) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetReal(result, g->GetDiskMean(DiskArgs(args, 1)));
}

enum class Want { Exists, X, Y };

// Exists turns found into 1.0 or 0.0, while X and Y return the coordinate as a real. The rectangle
// is arguments 1 to 4 and the sought value is argument 5.
void FindRect(ScriptValue& result, ScriptValue* args, Want want) {
    CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0);
    if (g == nullptr) return;
    int32_t x = -1, y = -1;
    bool found = g->FindValue(RectArgs(args, 1), &args[5], &x, &y);
    Ds_SetReal(result, want == Want::Exists ? (found ? 1.0 : 0.0) : want == Want::X ? x : y);
}

// Works like FindRect, but the disk takes arguments 1 to 3, so the sought value is argument 4.
void FindDisk(ScriptValue& result, ScriptValue* args, Want want) {
    CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0);
    if (g == nullptr) return;
    int32_t x = -1, y = -1;
    bool found = g->FindValueDisk(DiskArgs(args, 1), &args[4], &x, &y);
    Ds_SetReal(result, want == Want::Exists ? (found ? 1.0 : 0.0) : want == Want::X ? x : y);
}

BUILTIN_FUNCTION(ds_grid_value_exists) { FindRect(result, args, Want::Exists); }
BUILTIN_FUNCTION(ds_grid_value_x) { FindRect(result, args, Want::X); }
BUILTIN_FUNCTION(ds_grid_value_y) { FindRect(result, args, Want::Y); }
BUILTIN_FUNCTION(ds_grid_value_disk_exists) { FindDisk(result, args, Want::Exists); }
BUILTIN_FUNCTION(ds_grid_value_disk_x) { FindDisk(result, args, Want::X); }
BUILTIN_FUNCTION(ds_grid_value_disk_y) { FindDisk(result, args, Want::Y); }

BUILTIN_FUNCTION(ds_grid_shuffle) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->Shuffle();
}

BUILTIN_FUNCTION(ds_grid_write) {
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) Ds_SetText(result, g->WriteToString());
}

BUILTIN_FUNCTION(ds_grid_read) {
    CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0);
    if (g == nullptr) return;
    // Ds_LegacyInt decides the legacy flag from the argument count and the arguments.
    bool legacy = Ds_LegacyInt(argc, args);
    g->ReadFromString(DVGS(args, 1), legacy);
}

BUILTIN_FUNCTION(ds_grid_sort) {
    // Argument 1 is passed as the column; a true argument 2 becomes direction 1 and false becomes
    // -1.
    if (CDS_Grid* g = Ds_Arg(DsGrid_Table(), args, 0)) g->Sort(DVGI32(args, 1), DVGB(args, 2) ? 1 : -1);
}

}  // namespace

void DsGrid_SelectAccessors(bool checks) {
    // The switch is set first; DsGrid_SetCell and DsGrid_GetCell test it on each call.
    Function_SetChecksEnabled(checks);
    Function_Replace("ds_grid_set", checks ? ds_grid_set_checked : ds_grid_set_unchecked);
    Function_Replace("ds_grid_get", checks ? ds_grid_get_checked : ds_grid_get_unchecked);
}

void DsGrid_RegisterBuiltins() {
    // The number after each name is the argument count, and it matches the highest argument index
    // each body reads plus one.
    Function_Register("ds_grid_create", ds_grid_create, 2);
    Function_Register("ds_grid_destroy", ds_grid_destroy, 1);
    Function_Register("ds_grid_copy", ds_grid_copy, 2);
    Function_Register("ds_grid_resize", ds_grid_resize, 3);
    Function_Register("ds_grid_width", ds_grid_width, 1);
    Function_Register("ds_grid_height", ds_grid_height, 1);
    Function_Register("ds_grid_clear", ds_grid_clear, 2);
    // ds_grid_set and ds_grid_get start as their checking forms; Function_SetReleaseVariants
    // records both forms of each.
    Function_Register("ds_grid_set", ds_grid_set_checked, 4);
    Function_Register("ds_grid_get", ds_grid_get_checked, 3);
    Function_SetReleaseVariants("ds_grid_set", ds_grid_set_checked, ds_grid_set_unchecked);
    Function_SetReleaseVariants("ds_grid_get", ds_grid_get_checked, ds_grid_get_unchecked);
    Function_Register("ds_grid_set_pre", ds_grid_set_pre, 4);
    Function_Register("ds_grid_set_post", ds_grid_set_post, 4);
    Function_Register("ds_grid_add", ds_grid_add, 4);
    Function_Register("ds_grid_multiply", ds_grid_multiply, 4);
    Function_Register("ds_grid_set_region", ds_grid_set_region, 6);
    Function_Register("ds_grid_add_region", ds_grid_add_region, 6);
    Function_Register("ds_grid_multiply_region", ds_grid_multiply_region, 6);
    Function_Register("ds_grid_set_disk", ds_grid_set_disk, 5);
    Function_Register("ds_grid_add_disk", ds_grid_add_disk, 5);
    Function_Register("ds_grid_multiply_disk", ds_grid_multiply_disk, 5);
    Function_Register("ds_grid_set_grid_region", ds_grid_set_grid_region, 8);
    Function_Register("ds_grid_add_grid_region", ds_grid_add_grid_region, 8);
    Function_Register("ds_grid_multiply_grid_region", ds_grid_multiply_grid_region, 8);
    Function_Register("ds_grid_get_sum", ds_grid_get_sum, 5);
    Function_Register("ds_grid_get_max", ds_grid_get_max, 5);
    Function_Register("ds_grid_get_min", ds_grid_get_min, 5);
    Function_Register("ds_grid_get_mean", ds_grid_get_mean, 5);
    Function_Register("ds_grid_get_disk_sum", ds_grid_get_disk_sum, 4);
    Function_Register("ds_grid_get_disk_max", ds_grid_get_disk_max, 4);
    Function_Register("ds_grid_get_disk_min", ds_grid_get_disk_min, 4);
    Function_Register("ds_grid_get_disk_mean", ds_grid_get_disk_mean, 4);
    Function_Register("ds_grid_value_exists", ds_grid_value_exists, 6);
    Function_Register("ds_grid_value_x", ds_grid_value_x, 6);
    Function_Register("ds_grid_value_y", ds_grid_value_y, 6);
    Function_Register("ds_grid_value_disk_exists", ds_grid_value_disk_exists, 5);
    Function_Register("ds_grid_value_disk_x", ds_grid_value_disk_x, 5);
    Function_Register("ds_grid_value_disk_y", ds_grid_value_disk_y, 5);
    Function_Register("ds_grid_shuffle", ds_grid_shuffle, 1);
    Function_Register("ds_grid_write", ds_grid_write, 1);
    Function_Register("ds_grid_read", ds_grid_read, 2);
    Function_Register("ds_grid_sort", ds_grid_sort, 3);
}
