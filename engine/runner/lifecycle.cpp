#include "engine/runner/lifecycle.h"

#include "engine/assets/resources.h"
#include "engine/assets/text.h"
#include "engine/audio/audio.h"
#include "engine/builtins/buffer_async.h"
#include "engine/builtins/display_builtins.h"
#include "engine/data/buffer.h"
#include "engine/data/ds_builtins.h"
#include "engine/data/file_builtins.h"
#include "engine/data/file_handles.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/draw/circle_table.h"
#include "engine/draw/d3d_model.h"
#include "engine/draw/d3d_setup.h"
#include "engine/draw/matrix_builtins.h"
#include "engine/draw/primitive_builder.h"
#include "engine/foundation/crc32.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/gif_writer.h"
#include "engine/gfx/vertex_buffer.h"
#include "engine/gfx/vertex_format.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/js/js_exception.h"
#include "engine/net/async_request.h"
#include "engine/net/debug_output.h"
#include "engine/net/network.h"
#include "engine/net/profiler.h"
#include "engine/platform/dialog_box.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/file_functions.h"
#include "engine/platform/window.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/gesture.h"
#include "engine/runner/high_score.h"
#include "engine/runner/language.h"
#include "engine/runner/os_builtins.h"
#include "engine/runner/run_state.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/save_state.h"
#include "engine/runner/startup.h"
#include "engine/vm/vm_debug.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/constants.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/services/extension.h"
#include "engine/services/external_call.h"
#include "engine/services/platform_services.h"
#include "engine/services/store_layer.h"
#include "engine/services/store_services.h"
#include "engine/sim/simulation.h"

namespace {

// The entries, in start-up order. The first group is made by Runner_Init;
// the second holds what the load and the game make, in the order they are
// made, so that the finalisers (last entry first) take down the game's
// instances and rooms before the resources, registries and services beneath.
const LifecycleEntry kTable[] = {
    {"foundation: allocation failure hook",
     [] { MemoryManager::FatalErrorHook = Error_AllocationFailed; }, nullptr, nullptr},
    {"runner: services the lower areas ask of the runner", Runner_InstallServices, nullptr, nullptr},
    {"gfx: built-in textures, device, shaders, texture pages and groups, surfaces", Texture_InitBuiltins,
     [] {
         Shader_Shutdown();
         Graphics_Shutdown();
         TexturePage_FlushAll();
         AppSurface_Free();
         TextureGroup_FreeAll();
         EmbeddedImage_FreeAll();
     },
     nullptr},
    {"gfx: vertex buffers, vertex formats and open GIFs", nullptr,
     [] {
         Gif_FreeAll();
         VertexBuffer_FreeAll();
         VertexFormat_FreeAll();
     },
     nullptr},
    {"foundation: microsecond clock", Timing_Init, nullptr, nullptr},
    {"foundation: CRC-32 table", CRC32_InitTable, nullptr, nullptr},
    {"platform: window, input and dialogs", Platform_Init,
     [] {
         Platform_Shutdown();
         if (Window_Exists()) g_RunnerFlags.windowForgotten = 1;
         DialogBox_Destroy();
     },
     nullptr},
    {"draw: sine and cosine tables", Draw_InitCircleTables, nullptr, nullptr},
    {"draw: 2D primitive builder", nullptr, DrawPrim_Reset, nullptr},
    {"script: named constants",
     [] {
         Code_Constant_RegisterBuiltins(g_HeaderState.format2, g_StartupOptions.steam);
         InitOsConstants(g_HeaderState.format2);
     },
     Code_Constant_Clear, nullptr},
    {"runner: providers of the areas above", Runner_InstallProviders, nullptr, nullptr},
    {"room: view ports", ViewPort_Init, nullptr, nullptr},
    {"sim: particle types, systems and shape textures", Particles_Init,
     [] {
         Particles_Shutdown();
         g_ParticleDepthList.clear();
     },
     nullptr},
    {"runner: run state", Run_InitState, [] { g_RunState.frameCounter = 0; }, nullptr},
    {"script: built-in variables",
     [] {
         Variable_Init();
         BuiltinVariables_RegisterAll();
     },
     Variable_Free, nullptr},
    {"sim: paths", PathResource_InitTable, PathResource_FreeAll, nullptr},
    {"sim: motion-planning grids and potential-field settings", MotionPlanning_Reset, MotionPlanning_Reset, nullptr},
    {"runner: high-score table", HighScore_Init, HighScore_Save, HighScore_Init},
    {"instance: pending instance lists",
     [] {
         g_ActivationChangedList.Clear();
         g_InstancesMarkedForDeath = 0;
     },
     [] {
         g_ObjectChangedList.Clear();
         g_DepthChangedList.Clear();
         g_ActivationChangedList.Clear();
     },
     nullptr},
    {"room: camera and view builtins", InitCameraFunctions, nullptr, nullptr},

    // Made by the load and the game.
    {"script: builtin registry", nullptr, Function_FreeAll, nullptr},
    {"script: code table", nullptr, Code_TableFree, nullptr},
    // Breakpoints are patched into the code: they go before it.
    {"vm: breakpoints and the script exception in flight", nullptr,
     [] {
         VM_ClearBreakpoints();
         JS_Exception_Reset();
     },
     nullptr},
    {"runner: game data and languages", nullptr,
     [] {
         GameData_Release();
         Language_Free();
     },
     nullptr},
    {"script: scripts", nullptr, Script_FreeAll, nullptr},
    {"instance: timelines", nullptr, TimeLine_FreeAll, nullptr},
    {"instance: objects", nullptr, Object_FreeAll, nullptr},
    {"instance: collision index, collision lists and pair array", nullptr, Collision_Finalise, nullptr},
    {"instance: activation caches", nullptr, Activation_Finalise, nullptr},
    // Set from the options when the game starts.
    {"instance: collision options", nullptr,
     [] {
         g_CollisionIndexOption = false;
         g_CollisionRoundingOption = false;
     },
     nullptr},
    {"assets: sprites, backgrounds and fonts", nullptr,
     [] {
         Sprite_FreeAll();
         Background_Free();
         Text_Shutdown();
         Font_Shutdown();
     },
     nullptr},
    // Lights, the frustum and the matrix stacks live for the whole run; only
    // the tests' reset starts them again.
    {"assets: pending draw_shape clips and the anti-aliasing settings", nullptr, VectorDraw_Reset, VectorDraw_Reset},
    {"builtins: the display settings", DisplayBuiltins_Reset, nullptr, DisplayBuiltins_Reset},
    {"draw: 3D models", nullptr, D3DModel_FreeAll,
     [] {
         D3DModel_FreeAll();
         MatrixBuiltins_Reset();
         Lights_Reset();
     }},
    {"audio: sounds", nullptr, Sound_FreeAll, nullptr},
    {"audio: sound system, voices, audio assets and the Ogg layer", nullptr, Audio_Finalise, nullptr},
    {"data: open files and buffers", nullptr,
     [] {
         File_CloseAll();
         BufferAsync_Reset();
         Buffer_FreeAll();
     },
     [] {
         FileHandles_Reset();
         BufferAsync_Reset();
         Buffer_FreeAll();
     }},
    {"net: sockets, HTTP, async requests, debug output, profiler", nullptr,
     [] {
         Network_Shutdown();
         Http_Shutdown();
         AsyncRequest_FreeAll();
         Debug_ResetOutput();
         g_Profiler.Free();
     },
     nullptr},
    {"services: store services, the achievement queue and the script callback queue", nullptr,
     [] {
         PlatformServices_Shutdown();
         Steam_Shutdown();
     },
     [] {
         Steam_Reset();
         PlatformServices_Reset();
     }},
    {"services: extension packages and native functions", nullptr,
     [] {
         Extension_FreeAll();
         External_FreeAll();
     },
     nullptr},
    // An INI document still open at the end is dropped unwritten.
    {"data: the current INI document and the file search", nullptr, FileFunctions_Reset, nullptr},
    {"data: ds containers", nullptr, FreeAllDataStructures, nullptr},
    // With the object model the collector's clean-up releases every object,
    // instances among them: the rooms and instances below are taken out of
    // their tables first, so nothing deletes them a second time.
    {"script: collector", nullptr,
     [] {
         if (g_HeaderState.objectModel) GC_FreeAll();
         GC_ResetGenerations();
     },
     nullptr},
    {"instance: instances", nullptr, Instance_FreeAll, nullptr},
    {"room: rooms", nullptr, Room_FreeAll, nullptr},
    {"room: cameras and the layer-script instance", nullptr,
     [] {
         g_CameraManager.Reset();
         Layer_DeleteScriptInstance();
     },
     nullptr},
    // Layer and element ids are never reused while the process runs; only
    // the tests' reset starts them again.
    {"room: layer and element id counters", nullptr, nullptr, Layer_ResetIdCounters},
    {"room: layer target room and forced draw depth", nullptr, LayerBuiltins_Reset, LayerBuiltins_Reset},
    {"runner: queued save state", nullptr, GameLoad_Reset, nullptr},
    {"runner: gesture trackers", nullptr, Gesture_Finalise, nullptr},
    {"runner: error form", nullptr, Runner_ReleaseErrorForm, nullptr},
};

constexpr int32_t kCount = static_cast<int32_t>(sizeof kTable / sizeof kTable[0]);

}  // namespace

int32_t Lifecycle_Count() { return kCount; }

const LifecycleEntry& Lifecycle_Entry(int32_t index) { return kTable[index]; }

void Lifecycle_InitAll() {
    for (const LifecycleEntry& e : kTable) {
        if (e.init) e.init();
    }
}

void Lifecycle_FinaliseAll() {
    for (int32_t i = kCount - 1; i >= 0; --i) {
        if (kTable[i].finalise) kTable[i].finalise();
    }
}

void Lifecycle_ResetAll() {
    for (int32_t i = kCount - 1; i >= 0; --i) {
        const LifecycleEntry& e = kTable[i];
        if (e.reset) {
            e.reset();
        } else if (e.finalise) {
            e.finalise();
        }
    }
}
