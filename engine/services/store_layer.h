// The store layer: the store's client library opened at run time, its
// start-up and shut-down, the per-step pump and what the store features
// share (the interface set, callbacks and call results, event posts).
//
// The layer starts only when the game header names a store app id. Without
// one, without the library, or when the client refuses to start, it stays
// uninitialised and every store builtin answers its no-store value; nothing
// else in the runner changes. Main thread only.
#pragma once

#include <cstdint>

#include "engine/services/store/store_client_api.h"

// The interfaces asked of the client object at start-up; a pointer stays
// null when the client had no such interface (or an earlier one failed).
struct SteamContext {
    store_api::ISteamUser* user = nullptr;
    store_api::ISteamFriends* friends = nullptr;
    store_api::ISteamUtils* utils = nullptr;
    void* matchmaking = nullptr;
    void* matchmakingServers = nullptr;
    store_api::ISteamUserStats* userStats = nullptr;
    store_api::ISteamApps* apps = nullptr;
    void* networking = nullptr;
    store_api::ISteamRemoteStorage* remoteStorage = nullptr;
    store_api::ISteamScreenshots* screenshots = nullptr;
    void* http = nullptr;
    void* unifiedMessages = nullptr;
    void* controller = nullptr;
    store_api::ISteamUGC* ugc = nullptr;
    void* appList = nullptr;
    void* music = nullptr;
    void* musicRemote = nullptr;
    void* htmlSurface = nullptr;
    void* inventory = nullptr;
    void* video = nullptr;
};

// Starts the layer (the store builtin registrar calls it first); reads the
// app id from the loaded game header.
void Steam_Init();
bool Steam_IsInitialised();
// Once per game step: delivers the client's callbacks and results, then the
// deferred statistics store.
void Steam_RunFrame();
// Ends the layer after a complete start-up (and then waits one second);
// otherwise only logs that there is nothing to shut down.
void Steam_Shutdown();
// Tests: ends the layer without the wait and forgets a failed start-up, so
// the next Steam_Init starts again.
void Steam_Reset();

// Opens the library and looks up its entry points; false (with the failure
// text recorded) when the library cannot be opened or lacks an entry point
// start-up needs.
bool LoadSteamLib();
void UnloadSteamLib();
// Fills the interface set in its fixed order; false at the first interface
// the client does not give.
bool SteamContext_Init(SteamContext* context);
// Passes the client's warning text to the log.
void Steam_WarningHook(int severity, const char* text);

// The interface set while the layer is initialised, else null.
SteamContext* Steam_Context();
// The running app id as the client reports it (0 without the utilities).
store_api::AppId_t Steam_RunningAppId();

// Registration of broadcast callbacks and call results through the
// library's entry points (nothing happens when the library is not loaded).
void Steam_RegisterCallback(store_api::CCallbackBase* callback, int32_t callbackId);
void Steam_UnregisterCallback(store_api::CCallbackBase* callback);
void Steam_RegisterCallResult(store_api::CCallbackBase* callback, store_api::SteamAPICall_t call);
void Steam_UnregisterCallResult(store_api::CCallbackBase* callback, store_api::SteamAPICall_t call);

// Result handlers still waiting for their result: the layer's end deletes
// those that never got one.
void Steam_TrackHandler(store_api::CCallbackBase* handler);
void Steam_ForgetHandler(store_api::CCallbackBase* handler);
int32_t Steam_PendingHandlerCount();

// A fresh id of the shared asynchronous request counter.
int32_t Steam_TakeRequestId();
// Posts a filled ds map as the store's asynchronous event (ev_steam, 69).
constexpr int32_t kEventSteam = 69;
void Steam_PostEvent(int32_t map);

// Tests: the app id file goes into the folder of this path (copied) instead
// of the executable's (Platform_GetExeName); an empty path writes no file,
// null restores the executable's.
void Steam_SetExecutablePathForTests(const char* path);
// Tests: the library is opened from this path instead of by its name; null
// restores the name.
void Steam_SetLibraryPathForTests(const char* path);
// Tests: the shut-down's wait calls this instead of Timing_Sleep; null
// restores Timing_Sleep.
using SteamSleep = void (*)(int64_t microseconds);
void Steam_SetSleepForTests(SteamSleep sleep);
