// Collision and position queries: what lies at a point, in a shape, or under
// an instance placed somewhere. A target is -3 (all), an object index (the
// object and its descendants) or an instance id. In indexed mode rectangle,
// line, place and position queries on objects and on all instances search
// the spatial index; the others walk the instance lists.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CDS_List;

// Matches of a query that collects them all, in the order found.
using InstanceResults = std::vector<CInstance*>;

// Without `list` the first match (or null); with it every match is appended
// and the answer is null. `notMe` skips `self`.
CInstance* Collision_QueryPoint(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                                float x, float y);
CInstance* Collision_QueryRectangle(CInstance* self, int32_t target, bool precise, bool notMe,
                                    InstanceResults* list, float x1, float y1, float x2, float y2);
// The ellipse inscribed in the rectangle x1, y1, x2, y2.
CInstance* Collision_QueryEllipse(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                                  float x1, float y1, float x2, float y2);
CInstance* Collision_QueryLine(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list,
                               float x1, float y1, float x2, float y2);
// The instances whose precise shape holds the point.
CInstance* Instance_QueryPosition(int32_t target, InstanceResults* list, float x, float y);
// Nearest and furthest by the instances' positions; ties keep list order.
CInstance* Instance_Nearest(int32_t target, float x, float y);
CInstance* Instance_Furthest(int32_t target, float x, float y);
// Whether an instance of `target` holds the point, precisely: (x, y) on the
// list walk, the whole-pixel point (ix, iy) through the index.
bool Instance_PositionMeeting(int32_t target, float x, float y, int32_t ix, int32_t iy);

// Appends the ids of `found` (as reals) to `list`; with `ordered` by
// ascending squared distance of each instance's position from (sx, sy).
void Query_AppendResults(const InstanceResults& found, CDS_List* list, bool ordered, float sx, float sy);
