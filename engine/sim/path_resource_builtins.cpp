// The path resource builtins: the path table's paths by index, their
// computed length, time and positions, and the edits of their points and
// settings. A missing path makes an edit do nothing.
#include "engine/sim/path_resource_builtins.h"

#include <cstdint>

#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/path.h"

namespace {

// The first script argument, read as a 32-bit integer, picks the path. An out-of-range index or an
// empty slot gives null.
CPath* PathArgument(ScriptValue* args) { return PathResource_Get(DVGI32(args, 0)); }

// A value of the path named by the first argument, or -1 without one.
template <typename F>
void Query(ScriptValue& result, ScriptValue* args, double missing, F&& read) {
    const CPath* path = PathArgument(args);
    // The reader's value is widened to double, and the missing value is used as it stands. So
    // path_get_closed answers 0 for no path, while the other queries answer -1.
    result.setReal(path != nullptr ? static_cast<double>(read(*path)) : missing);
}

// An edit of the path named by the first argument; nothing without one.
template <typename F>
void Edit(ScriptValue* args, F&& change) {
    // The change runs only on an existing path. Otherwise nothing happens and no error is
    // reported.
    if (CPath* path = PathArgument(args)) change(*path);
}

// Existence means an in-range index whose slot still holds a path; a deleted slot answers 0.
BUILTIN_FUNCTION(F_PathExists) { result.setReal(PathResource_Exists(DVGI32(args, 0)) ? 1 : 0); }
// A missing path gives the name "<undefined>".
BUILTIN_FUNCTION(F_PathGetName) { ScriptValue_MakeString(&result, PathResource_GetName(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_PathGetLength) {
    Query(result, args, -1, [](const CPath& p) { return p.GetLength(); });
}
BUILTIN_FUNCTION(F_PathGetTime) {
    const float position = DVGF(args, 1);
    // The path's time at speed 100 is scaled by the given fraction without clamping. For example,
    // time 40 and position 0.25 give 10, and position 2 gives 80.
    Query(result, args, -1, [position](const CPath& p) { return position * p.GetTime(); });
}
BUILTIN_FUNCTION(F_PathGetKind) {
    Query(result, args, -1, [](const CPath& p) { return p.GetKind(); });
}
BUILTIN_FUNCTION(F_PathGetClosed) {
    Query(result, args, 0, [](const CPath& p) { return p.GetClosed() ? 1 : 0; });
}
BUILTIN_FUNCTION(F_PathGetPrecision) {
    Query(result, args, -1, [](const CPath& p) { return p.GetPrecision(); });
}
BUILTIN_FUNCTION(F_PathGetNumber) {
    Query(result, args, -1, [](const CPath& p) { return p.GetCount(); });
}
BUILTIN_FUNCTION(F_PathGetPointX) {
    const int32_t n = DVGI32(args, 1);
    // GetPoint returns the shared all-zero point for an out-of-range point index. So a bad point
    // index on an existing path gives 0, not -1.
    Query(result, args, -1, [n](const CPath& p) { return p.GetPoint(n).x; });
}
BUILTIN_FUNCTION(F_PathGetPointY) {
    const int32_t n = DVGI32(args, 1);
    Query(result, args, -1, [n](const CPath& p) { return p.GetPoint(n).y; });
}
BUILTIN_FUNCTION(F_PathGetPointSpeed) {
    const int32_t n = DVGI32(args, 1);
    Query(result, args, -1, [n](const CPath& p) { return p.GetPoint(n).speed; });
}
BUILTIN_FUNCTION(F_PathGetX) {
    const float position = DVGF(args, 1);
    // GetX clamps the position to 0..1. A path without internal points gives 0 here, not -1.
    Query(result, args, -1, [position](const CPath& p) { return p.GetX(position); });
}
BUILTIN_FUNCTION(F_PathGetY) {
    const float position = DVGF(args, 1);
    Query(result, args, -1, [position](const CPath& p) { return p.GetY(position); });
}
BUILTIN_FUNCTION(F_PathGetSpeed) {
    const float position = DVGF(args, 1);
    // A path without internal points answers speed 100.
    Query(result, args, -1, [position](const CPath& p) { return p.GetSpeed(position); });
}

BUILTIN_FUNCTION(F_PathSetKind) {
    // Only kind 1 makes the path smooth; any other value makes it straight.
    const int32_t kind = DVGI32(args, 1);
    Edit(args, [kind](CPath& p) { p.SetKind(kind); });
}
BUILTIN_FUNCTION(F_PathSetClosed) {
    const bool closed = DVGB(args, 1);
    Edit(args, [closed](CPath& p) { p.SetClosed(closed); });
}
BUILTIN_FUNCTION(F_PathSetPrecision) {
    // SetPrecision clamps the value to 0..8, so 12 is stored as 8.
    const int32_t precision = DVGI32(args, 1);
    Edit(args, [precision](CPath& p) { p.SetPrecision(precision); });
}

// This always appends a new slot, even when deleted slots are free, and answers its index.
BUILTIN_FUNCTION(F_PathAdd) { result.setReal(PathResource_Add()); }

BUILTIN_FUNCTION(F_PathDuplicate) {
    const int32_t index = DVGI32(args, 0);
    // A missing path reports an error and answers 0, which is also a valid path index. This
    // differs from the -1 that PathResource_Duplicate would give.
    if (!PathResource_Exists(index)) {
        Error_Report("Trying to duplicate non-existing path.", false);
        result.setReal(0);
        return;
    }
    result.setReal(PathResource_Duplicate(index));
}

BUILTIN_FUNCTION(F_PathAssign) {
    const int32_t target = DVGI32(args, 0), source = DVGI32(args, 1);
    // Failure covers a missing source, an out-of-range target and self-assignment. For
    // self-assignment two errors are reported, the table's own message first.
    if (!PathResource_Assign(target, source)) Error_Report("Error assigning a path.", false);
}

BUILTIN_FUNCTION(F_PathAppend) {
    const int32_t target = DVGI32(args, 0), source = DVGI32(args, 1);
    CPath* path = PathResource_Get(target);
    // A missing target reports both messages whatever the source is. A missing source with an
    // existing target reports nothing, because Append does nothing for null.
    if (path == nullptr) {
        Error_Report("Appending to non-existing path.", false);
        Error_Report("Appending a non-existing path.", false);
        return;
    }
    path->Append(PathResource_Get(source));
}

BUILTIN_FUNCTION(F_PathDelete) {
    const int32_t index = DVGI32(args, 0);
    // A missing path reports an error and answers 0, the same answer PathResource_Delete would
    // give.
    if (!PathResource_Exists(index)) {
        Error_Report("Trying to delete non-existing path.", false);
        result.setReal(0);
        return;
    }
    result.setReal(PathResource_Delete(index) ? 1 : 0);
}

BUILTIN_FUNCTION(F_PathAddPoint) {
    const float x = DVGF(args, 1), y = DVGF(args, 2), speed = DVGF(args, 3);
    // The index that AddPoint returns is dropped, and this builtin sets no result.
    Edit(args, [=](CPath& p) { p.AddPoint(x, y, speed); });
}
BUILTIN_FUNCTION(F_PathInsertPoint) {
    // An insert index from 0 to count, inclusive, is accepted; any other index does nothing.
    const int32_t n = DVGI32(args, 1);
    const float x = DVGF(args, 2), y = DVGF(args, 3), speed = DVGF(args, 4);
    Edit(args, [=](CPath& p) { p.InsertPoint(n, x, y, speed); });
}
BUILTIN_FUNCTION(F_PathChangePoint) {
    // Only indices from 0 to count - 1 change a point; any other index does nothing.
    const int32_t n = DVGI32(args, 1);
    const float x = DVGF(args, 2), y = DVGF(args, 3), speed = DVGF(args, 4);
    Edit(args, [=](CPath& p) { p.ChangePoint(n, x, y, speed); });
}
BUILTIN_FUNCTION(F_PathDeletePoint) {
    const int32_t n = DVGI32(args, 1);
    Edit(args, [n](CPath& p) { p.DeletePoint(n); });
}
BUILTIN_FUNCTION(F_PathClearPoints) {
    Edit(args, [](CPath& p) { p.Clear(); });
}
BUILTIN_FUNCTION(F_PathReverse) {
    Edit(args, [](CPath& p) { p.Reverse(); });
}
BUILTIN_FUNCTION(F_PathMirror) {
    // Mirror and Flip work about the centre of the points' bounds, so that centre stays where it
    // is.
    Edit(args, [](CPath& p) { p.Mirror(); });
}
BUILTIN_FUNCTION(F_PathFlip) {
    Edit(args, [](CPath& p) { p.Flip(); });
}
BUILTIN_FUNCTION(F_PathRotate) {
    // The angle is in degrees.
    const float angle = DVGF(args, 1);
    Edit(args, [angle](CPath& p) { p.Rotate(angle); });
}
BUILTIN_FUNCTION(F_PathRescale) {
    const float xscale = DVGF(args, 1), yscale = DVGF(args, 2);
    Edit(args, [=](CPath& p) { p.Rescale(xscale, yscale); });
}
BUILTIN_FUNCTION(F_PathShift) {
    const float dx = DVGF(args, 1), dy = DVGF(args, 2);
    Edit(args, [=](CPath& p) { p.Shift(dx, dy); });
}

}  // namespace

// Each builtin is registered under its script name with the number of arguments it reads.
// path_name and path_get_name share one handler.
void InitPathResourceFunctions() {
    Function_Register("path_exists", F_PathExists, 1);
    Function_Register("path_name", F_PathGetName, 1);
    Function_Register("path_get_name", F_PathGetName, 1);
    Function_Register("path_get_length", F_PathGetLength, 1);
    Function_Register("path_get_time", F_PathGetTime, 2);
    Function_Register("path_get_kind", F_PathGetKind, 1);
    Function_Register("path_get_closed", F_PathGetClosed, 1);
    Function_Register("path_get_precision", F_PathGetPrecision, 1);
    Function_Register("path_get_number", F_PathGetNumber, 1);
    Function_Register("path_get_point_x", F_PathGetPointX, 2);
    Function_Register("path_get_point_y", F_PathGetPointY, 2);
    Function_Register("path_get_point_speed", F_PathGetPointSpeed, 2);
    Function_Register("path_get_x", F_PathGetX, 2);
    Function_Register("path_get_y", F_PathGetY, 2);
    Function_Register("path_get_speed", F_PathGetSpeed, 2);
    Function_Register("path_set_kind", F_PathSetKind, 2);
    Function_Register("path_set_closed", F_PathSetClosed, 2);
    Function_Register("path_set_precision", F_PathSetPrecision, 2);
    Function_Register("path_add", F_PathAdd, 0);
    Function_Register("path_duplicate", F_PathDuplicate, 1);
    Function_Register("path_assign", F_PathAssign, 2);
    Function_Register("path_append", F_PathAppend, 2);
    Function_Register("path_delete", F_PathDelete, 1);
    Function_Register("path_add_point", F_PathAddPoint, 4);
    Function_Register("path_insert_point", F_PathInsertPoint, 5);
    Function_Register("path_change_point", F_PathChangePoint, 5);
    Function_Register("path_delete_point", F_PathDeletePoint, 2);
    Function_Register("path_clear_points", F_PathClearPoints, 1);
    Function_Register("path_reverse", F_PathReverse, 1);
    Function_Register("path_mirror", F_PathMirror, 1);
    Function_Register("path_flip", F_PathFlip, 1);
    Function_Register("path_rotate", F_PathRotate, 2);
    Function_Register("path_rescale", F_PathRescale, 3);
    Function_Register("path_shift", F_PathShift, 3);
}
