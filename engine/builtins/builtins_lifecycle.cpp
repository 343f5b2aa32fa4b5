/*
 * Registers the built-ins' parts with the lifecycle list named "builtins": the display settings at
 * the process stage, then the asynchronous buffer loads and saves, window limits and gestures at
 * the game stage, each paired with the functions that set it back.
 */
#include "engine/builtins/builtins_lifecycle.h"

#include "engine/builtins/buffer_async.h"
#include "engine/builtins/display_builtins.h"
#include "engine/builtins/gesture.h"
#include "engine/builtins/window_builtins.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"builtins: the display settings", LifecycleStage::Process, DisplayBuiltins_Reset, nullptr,
     DisplayBuiltins_Reset},

    // Before the buffers beneath, which the loads and saves write and read.
    {"builtins: asynchronous buffer loads and saves", LifecycleStage::Game, nullptr, BufferAsync_Reset, nullptr},
    {"builtins: window visibility and size limits", LifecycleStage::Game, nullptr, WindowBuiltins_Reset, nullptr},
    {"builtins: gesture trackers and settings", LifecycleStage::Game, nullptr,
     [] {
         // Both gesture steps run from one slot: the trackers are finalised first, then the
         // settings are put back.
         Gesture_Finalise();
         Gesture_ResetSettings();
     },
     nullptr},
};

}  // namespace

LifecycleList Builtins_Lifecycle() { return MakeLifecycleList("builtins", kEntries); }
