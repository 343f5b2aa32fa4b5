#include "engine/net/async_request.h"
#include "engine/net/network.h"
#include "engine/platform/platform_builtins.h"
#include "engine/runner/game_step.h"
#include "engine/services/extension.h"
#include "engine/services/store_services.h"

// The callbacks other threads queued for scripts and the HTTP transfers are
// served first, outside the list's locks; then every finished record becomes
// its event.
void HandleAsyncEvents() {
    Push_ProcessEvents();
    SocialQueue_Dispatch();
    Http_Poll();
    AsyncEvent_Sweep(HandleAsyncEvent);
}
