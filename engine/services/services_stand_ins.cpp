/*
 * Defines Steam_Shutdown and InitSteamFunctions with empty bodies, so calls to them do nothing.
 */
#include "engine/services/store_services.h"


#define STAND_IN

STAND_IN void Steam_Shutdown() {}
STAND_IN void InitSteamFunctions() {}
