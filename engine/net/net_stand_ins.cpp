#include "engine/net/net_stand_ins.h"

#define STAND_IN __attribute__((weak))

STAND_IN void Network_Shutdown() {}
STAND_IN void Http_Shutdown() {}
STAND_IN void Network_RegisterBuiltins() {}
