// Stand-ins for the extension, Steam and platform-service calls of start-up
// and shut-down until those services are built. Each keeps its real name and
// is a plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

// Prepares the extension packages; false on failure.
bool Extension_Prepare();
// Index of the first extension function of that name, -1 when none.
int32_t Extension_FindFunction(const char* name);
// Its argument count, -100 when none.
int32_t Extension_GetArgCount(int32_t index);
// Saves the pending achievement and score posts.
void AchievementCache_Save();
void Steam_Shutdown();
void PlatformServices_Shutdown();
// Builtin families: Steam, push notifications, platform services, and the
// store-platform stubs.
void InitSteamFunctions();
void InitPushFunctions();
void InitDrovanFunctions();
void InitWin8Functions();
// Once per step: pause-event poll, store callbacks, pending posts.
void PlatformServices_Tick();
// The extensions' initialisers (game start) and finalisers (game end); false
// when one fails.
bool Extension_RunInitialisers();
bool Extension_RunFinalisers();
// Runs the script callbacks that other threads queued (asynchronous sweep).
void SocialQueue_Dispatch();
