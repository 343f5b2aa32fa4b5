// The view through which draw_path sees the path table.
#include "engine/draw/path_drawer.h"
#include "engine/sim/path.h"

namespace {

// Length, Closed and Position below dereference the path without a check, so they must only be
// called for an index that Exists accepted.
bool Exists(int32_t path) { return PathResource_Get(path) != nullptr; }
float Length(int32_t path) { return PathResource_Get(path)->GetLength(); }
bool Closed(int32_t path) { return PathResource_Get(path)->GetClosed(); }
void Position(int32_t path, float t, float* x, float* y) {
    const CPath* p = PathResource_Get(path);
    *x = p->GetX(t);
    *y = p->GetY(t);
}

// The four functions fill PathView's members in declaration order.
constexpr PathView kPathView = {Exists, Length, Closed, Position};

}  // namespace

void Path_InstallDrawView() { Draw_SetPathView(&kPathView); }
