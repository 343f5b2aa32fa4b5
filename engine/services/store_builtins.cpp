// The store builtin family: starts the store layer, then registers the 82
// store builtins in their fixed order (store_builtins.def).
#include "engine/script/builtin_registry.h"
#include "engine/services/store/store_features.h"
#include "engine/services/store_layer.h"
#include "engine/services/store_services.h"

void InitSteamFunctions() {
    Steam_Init();
#define STORE_BUILTIN_ENTRY(name, argc) Function_Register(#name, F_##name, argc);
#include "engine/services/store_builtins.def"
#undef STORE_BUILTIN_ENTRY
}
