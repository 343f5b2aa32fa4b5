#include "engine/sim/path.h"

#define STAND_IN

STAND_IN void CPath::ComputeInternal() {}
STAND_IN float CPath::GetLength() const { return 0.0f; }
STAND_IN float CPath::GetTime() const { return 0.0f; }
STAND_IN float CPath::GetX(float) const { return 0.0f; }
STAND_IN float CPath::GetY(float) const { return 0.0f; }
STAND_IN float CPath::GetSpeed(float) const { return 100.0f; }
