#include "engine/instance/collision_options.h"

bool g_CollisionIndexOption = false;
bool g_CollisionRoundingOption = false;
