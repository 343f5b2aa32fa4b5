#include "engine/platform/orientation.h"

#define STAND_IN

