// What the instance code needs of the path resources, which live above it:
// the path area installs a source when it starts. Without one no path
// exists, so path_start leaves the instance without a path.
#pragma once

#include <cstdint>

struct InstancePathSource {
    // True when the index names a path.
    bool (*exists)(int32_t path);
    // The path's length in pixels.
    double (*length)(int32_t path);
    // The point at position 0..1 along the path and the speed factor there
    // (percent, 100 normal).
    void (*position)(int32_t path, float position, float* x, float* y, float* speedFactor);
};

// Null removes the source.
void Instance_SetPathSource(const InstancePathSource* source);
