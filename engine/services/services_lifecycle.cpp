/*
 * Lists the services' lifecycle entries and hands them out as one list named "services". Each
 * entry gives a name, a Process or Game stage and up to three hooks, nullptr where an entry has
 * none. The Process entries cover the high-score table and the run state; the Game entries cover
 * store services, extensions and native functions, splash settings and the debug overlay's click
 * sequence.
 */
#include "engine/services/services_lifecycle.h"

#include "engine/services/debug_overlay.h"
#include "engine/services/extension.h"
#include "engine/services/external_call.h"
#include "engine/services/high_score.h"
#include "engine/services/platform_services.h"
#include "engine/services/run_state.h"
#include "engine/services/splash_builtins.h"
#include "engine/services/store_layer.h"
#include "engine/services/store_services.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"services: high-score table", LifecycleStage::Process, HighScore_Init, HighScore_Save, HighScore_Init},
    // The run state the runner drives: made at start, its frame count
    // cleared at the end of every pass.
    {"services: run state", LifecycleStage::Process, Run_InitState, [] { g_RunState.frameCounter = 0; }, nullptr},

    {"services: store services, the achievement queue and the script callback queue", LifecycleStage::Game, nullptr,
     [] {
         // Platform services shut down before Steam, while the reset hook below runs the other way
         // round, Steam first.
         PlatformServices_Shutdown();
         Steam_Shutdown();
     },
     [] {
         Steam_Reset();
         PlatformServices_Reset();
     }},
    {"services: extension packages and native functions", LifecycleStage::Game, nullptr,
     [] {
         Extension_FreeAll();
         External_FreeAll();
     },
     nullptr},
    {"services: splash screen settings", LifecycleStage::Game, nullptr, Splash_ResetSettings, nullptr},
    {"services: the debug overlay's click sequence", LifecycleStage::Game, nullptr, ClickSequence_Reset, nullptr},
};

}  // namespace

// MakeLifecycleList gets the whole array, so a new service needs only a new row in kEntries.
LifecycleList Services_Lifecycle() { return MakeLifecycleList("services", kEntries); }
