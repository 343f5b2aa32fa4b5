#include "engine/net/network.h"

#define STAND_IN

STAND_IN void Network_Shutdown() {}
STAND_IN void Http_Shutdown() {}
STAND_IN void Network_RegisterBuiltins() {}
STAND_IN void Http_Poll() {}
STAND_IN void Network_ServeSockets() {}
STAND_IN void Debug_OnGameRestart() {}
STAND_IN bool Debugger_IsPaused() { return false; }
STAND_IN void Debug_Tick() {}
