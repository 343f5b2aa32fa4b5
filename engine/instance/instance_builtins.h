// Object preparation and the instance builtin families.
#pragma once

#include <cstdint>


// The game-function family in its fixed order is registered by the runner
// (InitGameFunctions); these register this area's stretches of it.
// move_random .. path_end.
void InstanceBuiltins_RegisterMotion();
// collision_point .. instance_deactivate_region_special.
void InstanceBuiltins_RegisterQueries();
// point_in_rectangle .. rectangle_in_circle.
void GeometryBuiltins_Register();

// The geometry tests: a point in a triangle (edges A-B and A-C inside, B-C
// outside), and a rectangle against a rectangle, a triangle or a circle:
// 0 apart, 1 the source wholly inside, 2 overlapping otherwise.
bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2);
int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2,
                                     float y2, float x3, float y3);
int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);
