// The views through which the areas below see the path table: draw_path's
// and the instances' (path_start and the step along the path).
#include "engine/draw/path_drawer.h"
#include "engine/instance/instance_path_source.h"
#include "engine/sim/path.h"

namespace {

bool Exists(int32_t path) { return PathResource_Get(path) != nullptr; }
float Length(int32_t path) { return PathResource_Get(path)->GetLength(); }
bool Closed(int32_t path) { return PathResource_Get(path)->GetClosed(); }
void Position(int32_t path, float t, float* x, float* y) {
    const CPath* p = PathResource_Get(path);
    *x = p->GetX(t);
    *y = p->GetY(t);
}

constexpr PathView kPathView = {Exists, Length, Closed, Position};

// The instance code asks only after `exists` answered true.
double InstanceLength(int32_t path) { return PathResource_Get(path)->GetLength(); }
void InstancePosition(int32_t path, float t, float* x, float* y, float* speedFactor) {
    PathResource_Get(path)->GetPosition(t, x, y, speedFactor);
}

constexpr InstancePathSource kInstanceSource = {Exists, InstanceLength, InstancePosition};

}  // namespace

void Path_InstallDrawView() { Draw_SetPathView(&kPathView); }

void Path_InstallInstanceSource() { Instance_SetPathSource(&kInstanceSource); }
