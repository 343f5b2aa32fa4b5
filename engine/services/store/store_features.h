// The store features inside the layer: their starts and ends (run by the
// layer's start-up and shut-down) and the builtins that carry them out.
// Statistics, achievements and leaderboards (store_user_stats.cpp); cloud
// files, the workshop publish of cloud files, screenshots, the overlay and
// user queries (store_remote_storage.cpp); workshop items (store_ugc.cpp).
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"

void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
// The deferred statistics store, once per step after the callbacks.
void SteamUserStats_StoreIfDirty();

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();

void Steam_UGC_Init();
void Steam_UGC_Shutdown();

// Every store builtin, F_<name>; each answers its no-store value while the
// layer is not initialised.
#define STORE_BUILTIN_ENTRY(name, argc) BUILTIN_FUNCTION(F_##name);
#include "engine/services/store_builtins.def"
#undef STORE_BUILTIN_ENTRY
