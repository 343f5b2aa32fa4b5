/*
 * Lists the room subsystem's lifecycle hooks for the shared lifecycle list. Each entry pairs a
 * label and a stage with three hook slots, any of which may be null. The Process entries fill only
 * the first slot, and the Game entries fill the second or the third. The layer builtins' reset
 * fills both of those.
 */
#include "engine/room/room_lifecycle.h"

#include "engine/room/camera_manager.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/room/view.h"

namespace {

// A single hook slot can run several steps, as the cameras' entry does with a lambda.
const LifecycleEntry kEntries[] = {
    {"room: view ports", LifecycleStage::Process, ViewPort_Init, nullptr, nullptr},
    {"room: camera and view builtins", LifecycleStage::Process, InitCameraFunctions, nullptr, nullptr},

    {"room: rooms", LifecycleStage::Game, nullptr, Room_FreeAll, nullptr},
    {"room: the views' size the window was last fitted to", LifecycleStage::Game, nullptr, Room_ForgetFittedViews,
     nullptr},
    {"room: cameras, their view cache and the layer-script instance", LifecycleStage::Game, nullptr,
     [] {
         Camera_Manager().Reset();
         Layer_DeleteScriptInstance();
     },
     nullptr},
    // Layer and element ids are never reused while the process runs; only
    // the tests' reset starts them again.
    {"room: layer and element id counters", LifecycleStage::Game, nullptr, nullptr, Layer_ResetIdCounters},
    {"room: layer target room and forced draw depth", LifecycleStage::Game, nullptr, LayerBuiltins_Reset,
     LayerBuiltins_Reset},
};

}  // namespace

// The whole table is handed over under the label "room".
LifecycleList Room_Lifecycle() { return MakeLifecycleList("room", kEntries); }
