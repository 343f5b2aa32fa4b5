// Whether two instances touch: bounding boxes first, then the rotated boxes
// of rotated-rectangle sprites, then, when asked for precision and a mask is
// precise, the per-pixel masks (or the skeletons).
#pragma once

class CInstance;

bool Collision_Instance(CInstance* a, CInstance* b, bool precise);
