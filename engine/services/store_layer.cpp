// The store layer: loading the client library, start-up and shut-down in
// their fixed order, the per-step pump, and the registration and event
// helpers the features share.
#include "engine/services/store_layer.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/net/async_request.h"
#include "engine/platform/os_platform.h"
#include "engine/services/store/store_features.h"

using namespace store_api;

namespace {

// The open library and its entry points. It is reset to all-null on every load and unload, so a
// null member means the library is not loaded or that name was not found.
struct SteamLibrary {
    void* handle = nullptr;
    Fn_SteamAPI_Init init = nullptr;
    Fn_SteamAPI_InitSafe initSafe = nullptr;
    Fn_SteamClient client = nullptr;
    Fn_SteamAPI_RunCallbacks runCallbacks = nullptr;
    Fn_SteamAPI_Shutdown shutdown = nullptr;
    Fn_SteamAPI_GetHSteamUser getUser = nullptr;
    Fn_SteamAPI_GetHSteamPipe getPipe = nullptr;
    Fn_SteamAPI_RegisterCallback registerCallback = nullptr;
    Fn_SteamAPI_UnregisterCallback unregisterCallback = nullptr;
    Fn_SteamAPI_RegisterCallResult registerCallResult = nullptr;
    Fn_SteamAPI_UnregisterCallResult unregisterCallResult = nullptr;
};

constexpr const char* kLibraryName = "libsteam_api.so";

// True only from the end of a full Steam_Init until ShutdownLayer or Steam_Reset. Steam_RunFrame
// and Steam_Shutdown check it before touching the library.
bool g_bSteamInitialised = false;
// Set by FailStartup. While it is set, Steam_Init returns at once (logging "already initialised"),
// and only Steam_Reset clears it.
bool s_StartupFailed = false;
bool s_SteamRequested = false;
// Points either at a string literal or at s_FailureText. FailStartup and Steam_Init log it.
const char* s_LastFailure = nullptr;
// Holds the formatted "lacks <entry point>" message. s_LastFailure may point here, so it is static
// storage rather than a local.
char s_FailureText[256];
SteamLibrary s_Lib;
// Owned here. It is created only after SteamAPI_InitSafe succeeds, and deleted by ShutdownLayer
// and Steam_Reset.
SteamContext* s_Context = nullptr;
// Set by tests in place of the executable's path.
std::optional<std::string> s_ExePathForTests;
// Only the pointer is kept, not a copy, so the caller's string must outlive every later
// LoadSteamLib.
const char* s_LibraryPathForTests = nullptr;
// Called with 1000000 at the end of Steam_Shutdown; tests swap it out through
// Steam_SetSleepForTests.
SteamSleep s_Sleep = Timing_Sleep;
// Handlers still waiting for a result. ShutdownLayer deletes them from the back, and that loop
// only ends if deleting a handler removes it from this list, as Steam_ForgetHandler does.
std::vector<CCallbackBase*> s_Handlers;

// Looks up one entry point (dlerror cleared first); a missing one is logged
// and stays null.
template <typename Fn>
void LookUp(Fn* slot, const char* name) {
    // Clears any earlier error, so a message left over from a previous dl call is not blamed on
    // this lookup.
    dlerror();
    void* symbol = dlsym(s_Lib.handle, name);
    const char* error = dlerror();
    // A symbol whose value is null counts as missing even when dlerror reports nothing.
    if (symbol == nullptr || error != nullptr) {
        MainConsole->Output("ERROR: Failed to find function %s :error %s\n", name, error ? error : "(null)");
        *slot = nullptr;
        return;
    }
    *slot = reinterpret_cast<Fn>(symbol);
}

// Writes the app id as decimal text into the executable's folder.
void WriteAppIdFile(int32_t appId) {
    // A path set by tests wins over the platform's executable name.
    const char* exe = s_ExePathForTests ? s_ExePathForTests->c_str() : Platform_GetExeName();
    char path[1024];
    // The path stays empty when there is no executable name. The file is then not opened, and
    // "Failed to open" is logged with an empty path.
    path[0] = '\0';
    if (exe != nullptr && exe[0] != '\0') {
        char* folder = Path_GetDirectory(exe);
        // snprintf truncates a path longer than 1023 characters rather than overflowing. A null
        // folder yields "/steam_appid.txt".
        std::snprintf(path, sizeof path, "%s/steam_appid.txt", folder ? folder : "");
        MM_FREE(folder);
    }
    MainConsole->Output("steamfile:%s\n", path);
    // This is set before the id's sign is checked, so a negative id still marks the layer as
    // requested.
    s_SteamRequested = true;
    MainConsole->Output("Steam being initialised with appId %d\n", appId);
    // Mended: a negative id was written as "-N", an id no client accepts;
    // only a positive id is written.
    if (appId <= 0) return;
    FILE* f = path[0] != '\0' ? std::fopen(path, "wb") : nullptr;
    if (f == nullptr) {
        MainConsole->Output("Failed to open %s\n", path);
        return;
    }
    // Written as bare decimal with no newline, e.g. 480 becomes the three bytes "480".
    std::fprintf(f, "%d", appId);
    std::fclose(f);
}

// Marks start-up failed, logs why and closes the library. s_Context is not touched, since both
// callers fail before it is created.
void FailStartup() {
    s_StartupFailed = true;
    if (s_LastFailure != nullptr)
        MainConsole->Output("SteamInit failed: %s\n", s_LastFailure);
    else
        MainConsole->Output("SteamInit failed with no msg\n");
    UnloadSteamLib();
}

// The features' ends and the library's, in their fixed order; with log the
// numbered progress lines are written.
void ShutdownLayer(bool log) {
    auto line = [log](const char* text) {
        if (log) MainConsole->Output("%s", text);
    };
    line("Steam_Shutdown1\n");
    // The features end in the same order Steam_Init starts them: user stats, remote storage,
    // screenshots, friends, UGC.
    Steam_UserStats_Shutdown();
    line("Steam_Shutdown2\n");
    Steam_RemoteStorage_Shutdown();
    line("Steam_Shutdown3\n");
    Steam_Screenshots_Shutdown();
    line("Steam_Shutdown4\n");
    Steam_Friends_Shutdown();
    line("Steam_Shutdown5\n");
    Steam_UGC_Shutdown();
    // Results that never came: their handlers go while the library that
    // knows their bindings is still open.
    while (!s_Handlers.empty()) delete s_Handlers.back();
    line("Steam_Shutdown6\n");
    // SteamAPI_Shutdown is not among the required entry points, so it may be null here.
    if (s_Lib.shutdown) s_Lib.shutdown();
    line("Steam_Shutdown7\n");
    // Cleared before the library closes, so a later Steam_RunFrame never calls into a closed
    // library.
    g_bSteamInitialised = false;
    line("Steam_Shutdown8\n");
    UnloadSteamLib();
    line("Steam_Shutdown9\n");
    // The interface pointers belong to the closed library.
    delete s_Context;
    s_Context = nullptr;
}

}  // namespace

// Opens the library and looks up every entry point. It returns false with s_LastFailure set when
// the open fails or a required one is missing. SteamAPI_Init, SteamAPI_RunCallbacks and
// SteamAPI_Shutdown are optional.
bool LoadSteamLib() {
    const char* name = s_LibraryPathForTests ? s_LibraryPathForTests : kLibraryName;
    // Clears every pointer first, so none from an earlier load survives into this one.
    s_Lib = SteamLibrary{};
    s_Lib.handle = dlopen(name, RTLD_LAZY);
    if (s_Lib.handle == nullptr) {
        const char* error = dlerror();
        MainConsole->Output("Error: Failed to load libsteam_api.so: %s\n", error ? error : "");
        s_LastFailure = "Error loading libsteam_api.so";
        return false;
    }
    LookUp(&s_Lib.init, "SteamAPI_Init");
    LookUp(&s_Lib.initSafe, "SteamAPI_InitSafe");
    LookUp(&s_Lib.client, "SteamClient");
    LookUp(&s_Lib.runCallbacks, "SteamAPI_RunCallbacks");
    LookUp(&s_Lib.shutdown, "SteamAPI_Shutdown");
    LookUp(&s_Lib.getUser, "SteamAPI_GetHSteamUser");
    LookUp(&s_Lib.getPipe, "SteamAPI_GetHSteamPipe");
    LookUp(&s_Lib.registerCallback, "SteamAPI_RegisterCallback");
    LookUp(&s_Lib.unregisterCallback, "SteamAPI_UnregisterCallback");
    LookUp(&s_Lib.registerCallResult, "SteamAPI_RegisterCallResult");
    LookUp(&s_Lib.unregisterCallResult, "SteamAPI_UnregisterCallResult");
    // Mended: an entry point whose lookup failed was later called through a
    // null pointer. Those start-up and every callback need make the load
    // fail; the others are tested before each call.
    const struct {
        const void* fn;
        const char* name;
    } needed[] = {
        {reinterpret_cast<const void*>(s_Lib.initSafe), "SteamAPI_InitSafe"},
        {reinterpret_cast<const void*>(s_Lib.client), "SteamClient"},
        {reinterpret_cast<const void*>(s_Lib.getUser), "SteamAPI_GetHSteamUser"},
        {reinterpret_cast<const void*>(s_Lib.getPipe), "SteamAPI_GetHSteamPipe"},
        {reinterpret_cast<const void*>(s_Lib.registerCallback), "SteamAPI_RegisterCallback"},
        {reinterpret_cast<const void*>(s_Lib.unregisterCallback), "SteamAPI_UnregisterCallback"},
        {reinterpret_cast<const void*>(s_Lib.registerCallResult), "SteamAPI_RegisterCallResult"},
        {reinterpret_cast<const void*>(s_Lib.unregisterCallResult), "SteamAPI_UnregisterCallResult"},
    };
    // The first missing entry point in table order names the failure, e.g. "libsteam_api.so lacks
    // SteamClient". Unloading then nulls all the others too.
    for (const auto& n : needed) {
        if (n.fn != nullptr) continue;
        std::snprintf(s_FailureText, sizeof s_FailureText, "libsteam_api.so lacks %s", n.name);
        s_LastFailure = s_FailureText;
        UnloadSteamLib();
        return false;
    }
    return true;
}

void UnloadSteamLib() {
    if (s_Lib.handle != nullptr) dlclose(s_Lib.handle);
    s_Lib = SteamLibrary{};
}

// Fills the context's interface pointers one by one. It stops at the first null, leaving the
// earlier members set and the later ones as they were. getUser and getPipe are called unchecked,
// so this must only run after a LoadSteamLib that returned true.
bool SteamContext_Init(SteamContext* c) {
    ISteamClient* client = s_Lib.client ? s_Lib.client() : nullptr;
    if (client == nullptr) return false;
    const HSteamUser user = s_Lib.getUser();
    const HSteamPipe pipe = s_Lib.getPipe();
    // Each request in the fixed order; the first that gives nothing ends them.
    if (!(c->user = client->GetISteamUser(user, pipe, "SteamUser018"))) return false;
    if (!(c->friends = client->GetISteamFriends(user, pipe, "SteamFriends015"))) return false;
    if (!(c->utils = client->GetISteamUtils(pipe, "SteamUtils007"))) return false;
    if (!(c->matchmaking = client->GetISteamMatchmaking(user, pipe, "SteamMatchMaking009"))) return false;
    if (!(c->matchmakingServers = client->GetISteamMatchmakingServers(user, pipe, "SteamMatchMakingServers002")))
        return false;
    if (!(c->userStats = client->GetISteamUserStats(user, pipe, "STEAMUSERSTATS_INTERFACE_VERSION011"))) return false;
    if (!(c->apps = client->GetISteamApps(user, pipe, "STEAMAPPS_INTERFACE_VERSION007"))) return false;
    if (!(c->networking = client->GetISteamNetworking(user, pipe, "SteamNetworking005"))) return false;
    if (!(c->remoteStorage = client->GetISteamRemoteStorage(user, pipe, "STEAMREMOTESTORAGE_INTERFACE_VERSION013")))
        return false;
    if (!(c->screenshots = client->GetISteamScreenshots(user, pipe, "STEAMSCREENSHOTS_INTERFACE_VERSION002")))
        return false;
    if (!(c->http = client->GetISteamHTTP(user, pipe, "STEAMHTTP_INTERFACE_VERSION002"))) return false;
    if (!(c->unifiedMessages =
              client->GetISteamUnifiedMessages(user, pipe, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001")))
        return false;
    if (!(c->controller = client->GetISteamController(user, pipe, "SteamController003"))) return false;
    if (!(c->ugc = client->GetISteamUGC(user, pipe, "STEAMUGC_INTERFACE_VERSION007"))) return false;
    if (!(c->appList = client->GetISteamAppList(user, pipe, "STEAMAPPLIST_INTERFACE_VERSION001"))) return false;
    if (!(c->music = client->GetISteamMusic(user, pipe, "STEAMMUSIC_INTERFACE_VERSION001"))) return false;
    if (!(c->musicRemote = client->GetISteamMusicRemote(user, pipe, "STEAMMUSICREMOTE_INTERFACE_VERSION001")))
        return false;
    if (!(c->htmlSurface = client->GetISteamHTMLSurface(user, pipe, "STEAMHTMLSURFACE_INTERFACE_VERSION_003")))
        return false;
    if (!(c->inventory = client->GetISteamInventory(user, pipe, "STEAMINVENTORY_INTERFACE_V001"))) return false;
    if (!(c->video = client->GetISteamVideo(user, pipe, "STEAMVIDEO_INTERFACE_V001"))) return false;
    return true;
}

// Forwards the client's warning text to the console, ignoring the severity; null text prints
// nothing.
void Steam_WarningHook(int, const char* text) { MainConsole->Output("%s", text ? text : ""); }

// Order: app id file, library load, InitSafe, context, warning hook, feature starts, then the
// flag. Any failure before the context exists goes through FailStartup.
void Steam_Init() {
    if (g_bSteamInitialised || s_StartupFailed) {
        MainConsole->Output("Steam already initialised\n");
        return;
    }
    // An id of 0 means no store. Steam_Init returns without logging, writing or marking anything.
    const int32_t appId = static_cast<int32_t>(Header_State().header.steamAppId);
    if (appId == 0) return;
    // Done before loading, since SteamAPI_InitSafe can take the app id from steam_appid.txt beside
    // the executable.
    WriteAppIdFile(appId);

    MainConsole->Output("Steam_Init\n");
    if (!LoadSteamLib()) {
        MainConsole->Output("Failed LoadSteamLib() call: %s\n", s_LastFailure ? s_LastFailure : "");
        FailStartup();
        return;
    }
    MainConsole->Output("Steam - SteamAPI_InitSafe\n");
    // initSafe is on LoadSteamLib's required list, so it is never null here.
    if (!s_Lib.initSafe()) {
        MainConsole->Output("SteamAPI_InitSafe() failed\n");
        s_LastFailure = "SteamAPI_InitSafe() found no running client";
        MainConsole->Output("Steam_Init\n");
        FailStartup();
        return;
    }
    s_Context = new SteamContext();
    // The result is ignored, so the context may be only partly filled. Users such as
    // Steam_RunningAppId test a member for null before using it.
    SteamContext_Init(s_Context);

    MainConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (ISteamClient* client = s_Lib.client()) client->SetWarningMessageHook(Steam_WarningHook);

    MainConsole->Output("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    MainConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    MainConsole->Output("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    MainConsole->Output("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    MainConsole->Output("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();

    // Set last, so the per-step pump does nothing until every feature has started.
    g_bSteamInitialised = true;
    MainConsole->Output("g_bSteamInitialised being set to true");
    MainConsole->Output("Steam_Init\n");
    MainConsole->Output("LoadSteamLib and _steamInit both ok\n");
}

bool Steam_IsInitialised() { return g_bSteamInitialised; }

// Per step, it runs the library's callbacks and then stores user stats if they are dirty; before
// start-up it does nothing.
void Steam_RunFrame() {
    if (!g_bSteamInitialised) return;
    if (s_Lib.runCallbacks) s_Lib.runCallbacks();
    SteamUserStats_StoreIfDirty();
}

void Steam_Shutdown() {
    if (!g_bSteamInitialised) {
        MainConsole->Output("Not shutting down steam as it is not initialised\n");
        return;
    }
    ShutdownLayer(true);
    // Waits through s_Sleep after the library has gone; tests replace this with a no-op.
    s_Sleep(1000000);
}

// Returns the layer to its state before any Steam_Init, even after a failed start, so Steam_Init
// can run again. The unload and delete after ShutdownLayer are harmless repeats, since both leave
// null behind.
void Steam_Reset() {
    if (g_bSteamInitialised) ShutdownLayer(false);
    UnloadSteamLib();
    delete s_Context;
    s_Context = nullptr;
    g_bSteamInitialised = false;
    s_StartupFailed = false;
    s_SteamRequested = false;
    s_LastFailure = nullptr;
}

// Null before a successful InitSafe and after shutdown or reset.
SteamContext* Steam_Context() { return s_Context; }

// 0 when there is no context or its utils interface is missing.
AppId_t Steam_RunningAppId() {
    SteamContext* c = Steam_Context();
    return c && c->utils ? c->utils->GetAppID() : 0;
}

// These four do nothing while the library is unloaded, because unloading nulls their entry points.
void Steam_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
    if (s_Lib.registerCallback) s_Lib.registerCallback(callback, callbackId);
}
void Steam_UnregisterCallback(CCallbackBase* callback) {
    if (s_Lib.unregisterCallback) s_Lib.unregisterCallback(callback);
}
void Steam_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (s_Lib.registerCallResult) s_Lib.registerCallResult(callback, call);
}
void Steam_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (s_Lib.unregisterCallResult) s_Lib.unregisterCallResult(callback, call);
}

// ShutdownLayer deletes whatever is still tracked, so every handler passed here must have been
// made with new.
void Steam_TrackHandler(CCallbackBase* handler) { s_Handlers.push_back(handler); }

// Searches from the back and removes only the last matching entry. A pointer tracked twice needs
// two calls, and an unknown one is ignored.
void Steam_ForgetHandler(CCallbackBase* handler) {
    for (size_t i = s_Handlers.size(); i-- > 0;) {
        if (s_Handlers[i] != handler) continue;
        s_Handlers.erase(s_Handlers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

int32_t Steam_PendingHandlerCount() { return static_cast<int32_t>(s_Handlers.size()); }

// Ids come from the shared async request counter, so they never collide with other request kinds.
int32_t Steam_TakeRequestId() { return AsyncRequest_TakeId(); }

// Posts the map as an event of the Steam kind.
void Steam_PostEvent(int32_t map) { AsyncEvent_PostMap(map, kEventSteam); }

void Steam_SetExecutablePathForTests(const char* path) {
    // The path is copied, so the caller's string need not live on; null goes back to the
    // platform's executable name.
    s_ExePathForTests = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
}

void Steam_SetLibraryPathForTests(const char* path) { s_LibraryPathForTests = path; }

// Null restores Timing_Sleep, so s_Sleep is never null.
void Steam_SetSleepForTests(SteamSleep sleep) { s_Sleep = sleep ? sleep : Timing_Sleep; }
