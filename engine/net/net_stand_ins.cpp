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

#include "engine/foundation/console.h"
#include "engine/net/http_get.h"

STAND_IN bool Http_LogEnabled = false;
// No transport: the request cannot start and finishes at once with nothing
// received, so its completion reports the failure in the next sweep.
STAND_IN void LoadSave_HttpGet(const char* url, int32_t, AsyncResultCallback done, AsyncCleanupCallback cleanup,
                               void* userData) {
    if (Http_LogEnabled) MainConsole->Output("Error starting http request\n");
    auto* request = new HTTP_REQ_CONTEXT(url, 0, done, cleanup, userData, true);
    request->status = 0;
    request->state = AsyncState::Finished;
}
