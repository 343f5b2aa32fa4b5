// Quadrilaterals for the exact collision stage of rotated-rectangle sprites:
// separating-axis tests on the edge normals. Corners are in double
// precision; projections are compared in single precision, and intervals
// that only touch count as separated.
#pragma once

class CInstance;

struct RotatedBox {
    double x[4];
    double y[4];
};

// The mask sprite's box around its origin, scaled, rotated by the instance's
// angle and moved to (x - 0.5, y - 0.5); corners (L,T), (R,T), (R,B), (L,B).
// False when the instance has no mask sprite.
bool RotatedBox_Build(const CInstance* instance, RotatedBox* out);
bool RotatedBox_Overlap(const RotatedBox& p, const RotatedBox& q);
bool RotatedBox_ContainsPoint(const RotatedBox& p, double px, double py);
bool RotatedBox_TouchesSegment(const RotatedBox& p, double x1, double y1, double x2, double y2);
bool RotatedBox_TouchesEllipse(const RotatedBox& p, double cx, double cy, double rx, double ry);
