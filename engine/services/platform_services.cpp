// The per-step service tick, the pause event and the service shut-down.
#include "engine/services/platform_services.h"

#include "engine/foundation/console.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/window.h"
#include "engine/services/achievement_queue.h"

OsPauseState g_OsPause;

void OS_RequestPause() { g_OsPause.pauseRequested = true; }

void OS_PausePoll() {
    // The window notes a focus lost to another window; that is a request.
    if (g_WindowFocusLost) {
        g_WindowFocusLost = 0;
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

void PlatformServices_Tick() {
    Platform_Tick();
    AchievementQueue_Tick();
    OS_PausePoll();
}

void PlatformServices_Shutdown() {
    AchievementCache_Save();
    Platform_ServicesShutdown();
    PlatformServices_Reset();
}

void PlatformServices_Reset() {
    AchievementQueue_Reset();
    SocialQueue_Forget();
    g_OsPause = OsPauseState{};
}
