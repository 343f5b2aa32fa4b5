// Store services, the achievement cache and the platform-service builtins.
#pragma once

#include <cstdint>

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

// Runs the script callbacks that other threads queued (asynchronous sweep).
void SocialQueue_Dispatch();
