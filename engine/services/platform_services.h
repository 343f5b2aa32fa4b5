// The platform services: the per-step service tick with the one-step pause
// event, the service shut-down, the script callback queue, and the registrar
// of the platform-service builtins (services a desktop does not have answer
// as this platform answers them).
#pragma once

#include <cstdint>

struct ScriptValue;

// ---- Pause ------------------------------------------------------------------
// Requested when the window loses the input focus to another window (or by the
// platform's pause notification); os_is_paused reports `paused` for exactly
// the one step after each request.
void OS_RequestPause();
// True for the one step after a request.
bool OS_IsPaused();
// No request and not paused.
void OS_ResetPause();
// The pause part of the service tick: a request (or a focus lost to another
// window) pauses this step with "Pause event has been registered for this
// frame"; the step after it "Pause event has been unregistered".
void OS_PausePoll();

// ---- Tick and shut-down -----------------------------------------------------
// Once per game step, right after the input update: the platform's own tick,
// one step of the achievement queue, then the pause event.
void PlatformServices_Tick();
// At process shut-down: saves the pending achievement and score posts, then
// forgets the service state (the next pass of the restart loop loads it
// again).
void PlatformServices_Shutdown();
// Forgets the service state without writing any file (tests).
void PlatformServices_Reset();

// ---- Script callback queue --------------------------------------------------
// A service on any thread asks for script `script` to run with `count`
// values (strings are copied, anything else passes as a real); the
// asynchronous sweep of the next step runs every queued call in order.
void SocialQueue_Push(int32_t script, int32_t count, const ScriptValue* values);
void SocialQueue_Dispatch();
// The ds queue holding the calls; -1 until the first push.
int32_t SocialQueue_Handle();
// Forgets the queue's handle (its container goes with the other ds containers).
void SocialQueue_Forget();

// ---- Builtins ---------------------------------------------------------------
// Prepares the achievement queue (loads the saved posts, marks the service
// unavailable) and registers the platform-service, achievement and cloud
// builtins.
void InitDrovanFunctions();

// How url_open hands a URL to the desktop (Platform_OpenURL unless a test
// installs its own; null puts the platform's back).
using UrlOpener = int32_t (*)(const char* url);
void PlatformServices_SetUrlOpener(UrlOpener opener);
