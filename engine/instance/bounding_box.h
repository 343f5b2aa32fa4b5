// Instance bounding boxes.
#pragma once

#include <cstdint>

class CInstance;

// Recomputes the integer bounding box from the mask or sprite, the scale and
// the angle, and clears the out-of-date flag.
void Compute_BoundingBox(CInstance* instance, bool update);
