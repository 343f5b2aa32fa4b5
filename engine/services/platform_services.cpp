// The per-step service tick, the pause event and the service shut-down.
#include "engine/services/platform_services.h"

#include "engine/foundation/console.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/window.h"
#include "engine/services/platform_services/achievement_queue.h"

namespace {

// pauseRequested collects requests between polls; paused is what os_is_paused reports and lasts
// one poll.
struct OsPauseState {
    bool pauseRequested = false;
    bool paused = false;
};
OsPauseState g_OsPause;

}  // namespace

void OS_RequestPause() { g_OsPause.pauseRequested = true; }
bool OS_IsPaused() { return g_OsPause.paused; }
void OS_ResetPause() { g_OsPause = OsPauseState{}; }

// Trace: a request during step N sets paused in poll N and clears the request. Poll N+1 without a
// new request clears paused. A request every step keeps paused true and logs "registered" every
// step.
void OS_PausePoll() {
    // The window notes a focus lost to another window; that is a request.
    if (Window_TakeFocusLost()) {
        g_OsPause.pauseRequested = true;
    }
    if (g_OsPause.pauseRequested) {
        MainConsole->Output("Pause event has been registered for this frame\n");
        g_OsPause.paused = true;
        g_OsPause.pauseRequested = false;
    } else if (g_OsPause.paused) {
        MainConsole->Output("Pause event has been unregistered\n");
        g_OsPause.paused = false;
    }
}

// Order matters: a pause requested during Platform_Tick or the queue step is seen by OS_PausePoll
// in the same step.
void PlatformServices_Tick() {
    Platform_Tick();
    AchievementQueue_Tick();
    OS_PausePoll();
}

void PlatformServices_Shutdown() {
    // The cache is written before the reset, because the reset deletes the queued entries it would
    // save.
    AchievementCache_Save();
    Platform_ServicesShutdown();
    PlatformServices_Reset();
}

void PlatformServices_Reset() {
    AchievementQueue_Reset();
    SocialQueue_Forget();
    OS_ResetPause();
}
