#include "engine/services/extension.h"
#include "engine/services/store_services.h"


#define STAND_IN

STAND_IN bool Extension_Prepare() { return true; }
STAND_IN int32_t Extension_FindFunction(const char*) { return -1; }
STAND_IN int32_t Extension_GetArgCount(int32_t) { return -100; }
STAND_IN void AchievementCache_Save() {}
STAND_IN void PlatformServices_Shutdown() {}
STAND_IN void InitDrovanFunctions() {}
STAND_IN void PlatformServices_Tick() {}
STAND_IN bool Extension_RunInitialisers() { return true; }
STAND_IN bool Extension_RunFinalisers() { return true; }
STAND_IN void SocialQueue_Dispatch() {}
STAND_IN void External_RegisterBuiltins() {}
