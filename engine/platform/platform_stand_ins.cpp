#include "engine/platform/platform_stand_ins.h"

#define STAND_IN

