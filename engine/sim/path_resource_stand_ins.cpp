#include "engine/sim/path_resource_builtins.h"

#define STAND_IN

STAND_IN void InitPathResourceFunctions() {}
