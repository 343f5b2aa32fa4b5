// Instance bounding boxes.
#pragma once

#include <cstdint>

class CInstance;

// Recomputes the inclusive integer bounding box from the mask sprite (the
// mask, else the sprite), the scales and the angle in single precision, sets
// the precise-mask flag from the mask sprite and clears the out-of-date
// flag. With `update` the spatial index learns the old and new boxes. An
// instance without a mask sprite gets a point box at its truncated position.
void Compute_BoundingBox(CInstance* instance, bool update);
