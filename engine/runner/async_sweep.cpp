#include "engine/net/async_request.h"
#include "engine/runner/game_step.h"

// Queued callbacks of the store services and the HTTP transfers are polled
// here once they exist; then every finished record becomes its event.
void HandleAsyncEvents() { AsyncEvent_Sweep(HandleAsyncEvent); }
