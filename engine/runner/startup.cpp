/*
 * Brings one pass of the restart loop up and down. Runner_Init wires callbacks and data pointers
 * between subsystems. Runner_Start creates the error form, reads and parses the game file, opens
 * the window, starts graphics and input, then calls PrepareGame. PrepareGame seeds the generators,
 * loads the game data, prepares each resource kind in turn and enters the running state through
 * Run_Start. The shut-down functions release the error form and reset the run state so the next
 * pass begins from the same globals. The error form, its ready flag, the start time and the
 * swappable graphics and window start-up functions are file-scope state reached through small
 * accessors.
 */
#include "engine/assets/sprite.h"
#include "engine/platform/touch.h"
#include "engine/room/draw_room.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/startup.h"
#include "engine/runner/misc_functions.h"
#include "engine/runner/lifecycle.h"
#include "engine/services/debug_overlay.h"

#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_internal_builtins.h"
#include "engine/js/js_object.h"
#include "engine/js/js_json.h"
#include "engine/js/js_object_access.h"
#include "engine/assets/background.h"
#include "engine/assets/font_table.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/legacy_sound.h"
#include "engine/gfx/shader_resource.h"

#include "engine/audio/audio.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/runner/launch_builtins.h"
#include "engine/services/os_builtins.h"
#include "engine/platform/gamepad_builtins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/assets/glyph_cache.h"
#include "engine/assets/resources.h"
#include "engine/builtins/resource_registrar.h"
#include "engine/builtins/display_builtins.h"
#include "engine/builtins/file_registrar.h"
#include "engine/builtins/graphics_registrar.h"
#include "engine/draw/sprite_instance_reader.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_overlay.h"
#include "engine/data/buffer.h"
#include "engine/data/file_builtins.h"
#include "engine/data/ds_builtins.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map_secure.h"
#include "engine/data/file_system_builtins.h"
#include "engine/data/json_conversion.h"
#include "engine/draw/circle_table.h"
#include "engine/draw/draw_builtins.h"
#include "engine/draw/primitive_2d.h"
#include "engine/builtins/builtin_variable_instance.h"
#include "engine/foundation/console.h"
#include "engine/foundation/crc32.h"
#include "engine/builtins/action_builtins.h"
#include "engine/builtins/date_builtins.h"
#include "engine/runner/debug_output_builtins.h"
#include "engine/builtins/buffer_builtins.h"
#include "engine/builtins/digest_builtins.h"
#include "engine/foundation/file_locations.h"
#include "engine/builtins/math_registrar.h"
#include "engine/builtins/random_builtins.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/foundation/show_message.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"
#include "engine/spine/spine_error_hook.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/instance/event_description.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance_builtins.h"
#include "engine/runner/game_functions.h"
#include "engine/instance/object.h"
#include "engine/net/async_request.h"
#include "engine/net/debug_output.h"
#include "engine/net/http_transport.h"
#include "engine/net/network.h"
#include "engine/net/profiler.h"
#include "engine/builtins/window_builtins.h"
#include "engine/builtins/virtual_button_builtins.h"
#include "engine/builtins/touch_builtins.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/io_builtins.h"
#include "engine/builtins/interaction_registrar.h"
#include "engine/platform/io_input.h"
#include "engine/runner/launch_builtins.h"
#include "engine/services/os_builtins.h"
#include "engine/builtins/gesture.h"
#include "engine/platform/orientation.h"
#include "engine/platform/os_platform.h"
#include "engine/platform/window.h"
#include "engine/room/room.h"
#include "engine/instance/event_data.h"
#include "engine/instance/event_dispatch.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room_setup.h"
#include "engine/room/view.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/game_step.h"
#include "engine/runner/gen8.h"
#include "engine/services/high_score.h"
#include "engine/runner/input_record.h"
#include "engine/foundation/language.h"
#include "engine/runner/main_loop.h"
#include "engine/runner/options.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/save_state.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/services/debug_overlay.h"
#include "engine/services/timing_bars.h"
#include "engine/runner/test_hooks.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/constants.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_count_lock.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"
#include "engine/instance/timeline.h"
#include "engine/builtins/variable_builtins.h"
#include "engine/script/variable_names.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/path.h"
#include "engine/sim/physics.h"
#include "engine/sim/simulation.h"
#include "engine/services/extension.h"
#include "engine/services/external_call.h"
#include "engine/services/store_services.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_host.h"

namespace {

// Created by Runner_Start and deleted by Runner_ReleaseErrorForm; while it is null, ShowErrorForm
// returns true without showing anything.
ErrorForm* g_ErrorForm = nullptr;
bool g_ErrorFormReady = false;
// Seconds since the epoch, stamped by Runner_Start right after the game file is read; 0 before the
// first successful read.
int64_t g_GameStartTime = 0;

// These four values are used only in the start-up banner written to the debug console.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionBuild = 999;
constexpr int kVersionRevision = 32908;

// The button the error dialog's callback stored.
int32_t g_ErrorButton = 0;

// Callback handed to DialogBox_ShowError; Show zeroes g_ErrorButton first and reads it back
// afterwards, so a dialog that never calls back leaves 0.
void StoreErrorButton(int32_t button) { g_ErrorButton = button; }

// Becomes the environment's showDialog once the form exists; with no form it returns true, which
// for Show's callers means the game is to end.
bool ShowErrorForm(const char* text, bool canIgnore) {
    if (g_ErrorForm == nullptr) return true;
    return g_ErrorForm->Show(text, canIgnore);
}

// Asks for the abort through the pending-room field instead of ending anything directly.
void StopGame() { g_RunState.newRoom = ROOM_ABORT; }

void EndGameWithoutCode() { Game_End(0, nullptr); }

}  // namespace

// What the script runtime asks of the runner, set again every pass from the
// parsed command line.
void Runner_InstallServices() {
    // The environment is edited in place through a reference, so each field set here replaces the
    // value left by the previous pass.
    ErrorEnvironment& env = Error_GetEnvironment();
    env.dialogsEnabled = !g_StartupOptions.noErrors;
    env.headless = g_StartupOptions.headless;
    env.launchedByGame = g_GameHandOver.launchedByGame;
    env.objectName = Object_GetName;
    env.eventName = Event_GetDescription;
    env.clearInput = IO_Clear;
    env.stopGame = StopGame;
    env.endGame = EndGameWithoutCode;
    env.showDialog = nullptr;  // until Runner_Start makes the error form
    External_SetCallsDisabled(g_StartupOptions.extensionCallsOff);

    // The script and extension look-ups go over as one bundle, replacing whatever
    // Function_SetLookups held before.
    FunctionLookups lookups;
    lookups.findScript = Script_Find;
    lookups.findExtension = Extension_FindFunction;
    lookups.extensionArgCount = Extension_GetArgCount;
    lookups.callExtension = Extension_CallById;
    lookups.usesCompiledCode = GameFile_UsesCompiledCode();
    Function_SetLookups(lookups);

    // Starts from the current services and overrides only the three slot functions, so every other
    // field keeps what Object_GetServices returned.
    ObjectServices services = Object_GetServices();
    // Object properties live in the property slots of the variable names.
    services.findSlot = Code_Variable_FindPropertySlot;
    services.findOrAddSlot = Code_Variable_FindOrAddPropertySlot;
    services.slotName = Code_Variable_PropertySlotName;
    Object_SetServices(services);
}

namespace {

// Defaults used by Runner_Start; the setters below swap them, and passing null puts these back.
GraphicsInitFunction g_GraphicsInit = GR_D3D_Init;
WindowCreateFunction g_WindowCreate = CreateDesktopWindow;

// Opens the window with the header's size and flags.
void CreateWindow() {
    // Starts from the current window config so fields not set here keep their values; the caption
    // is the header's display name, while displayName comes from the options file.
    const GameHeader& h = Header_State().header;
    WindowConfig config = Window_Config();
    config.infoFlags = h.infoFlags;
    config.caption = Header_State().displayName;
    config.displayName = g_OptionsFile.displayName;
    // The option chunk is read later, in PrepareGame: its default holds here.
    config.showCursor = true;
    config.launchedByGame = g_GameHandOver.launchedByGame;
    config.loadIcon = nullptr;
    // The configuration has to be applied before g_WindowCreate, which receives only the size; the
    // dialog box is created once the window exists.
    Window_Configure(config);
    g_WindowCreate(h.windowWidth, h.windowHeight);
    DialogBox_Create();
}

// One prepare step: its log line, then the step; a failure shows its message.
bool PrepareStep(const char* line, bool (*step)(), const char* failure) {
    // The step's name is logged before it runs; PrepareGame chains these calls with ||, so the
    // first failing step stops every later one.
    DebugConsole->Output("%s", line);
    if (step()) return true;
    ShowMessage(failure);
    return false;
}

}  // namespace

ErrorForm* Runner_ErrorForm() { return g_ErrorForm; }
bool Runner_ErrorFormReady() { return g_ErrorFormReady; }
int64_t Runner_GameStartTime() { return g_GameStartTime; }

// A null argument restores the default device start-up, so a test can undo its replacement by
// passing nullptr.
void Runner_SetGraphicsInit(GraphicsInitFunction init) { g_GraphicsInit = init != nullptr ? init : GR_D3D_Init; }

void Runner_SetWindowCreate(WindowCreateFunction create) {
    g_WindowCreate = create != nullptr ? create : CreateDesktopWindow;
}

// Keeps its own copy of the text (an empty string for null), freeing the previous message first.
// The stored button is zeroed before the dialog runs, so it stays 0 if the callback never fires.
// Example: allowIgnore true and the dialog returns with button 0 gives canAbort 1 and a result of
// false, so the game goes on; allowIgnore false gives true whatever was pressed.
bool ErrorForm::Show(const char* text, bool allowIgnore) {
    MM_FREE(message);
    message = String_Duplicate(text != nullptr ? text : "");
    canAbort = allowIgnore ? 1 : 0;
    g_ErrorButton = 0;
    DialogBox_ShowError(message, StoreErrorButton, allowIgnore);
    button = g_ErrorButton;
    return !canAbort || button != 0;
}

// Each call hands a lower module either a pointer to runner-owned data or a callback; the string
// look-up below reads the game file only when it is called, not when it is installed.
void Runner_InstallProviders() {
    DisplayBuiltins_BindSleepMargin(&g_RunnerFlags.sleepMargin);
    BuiltinVariables_BindStepDelta(&g_StepDelta);
    Overlay_BindSettings(&g_StartupOptions.overlayFlags, &g_Options.versionMajor, &g_Options.versionMinor);
    Code_SetInterpreter(CodeInterpreter{VM_Execute, VM_HandlerForOpcode});
    VM_InstallObjectRuntimeHooks();
    VMHost host;
    // Returns null for an index at or past the string count, or when there is no offsets table.
    // Otherwise it reads the 32-bit offset stored at 4 bytes per entry (index 3 reads at
    // StringOffsets()+12) and returns the text starting 4 bytes past that offset.
    host.stringAt = [](uint32_t index) -> const char* {
        if (index >= GameFile_StringCount() || !GameFile_StringOffsets()) return nullptr;
        return GameFile_String(GameFile_U32(GameFile_StringOffsets() + 4ull * index) + 4);
    };
    VM_SetHost(host);
    Network_SetEventRunner(HandleNetworkEvent);
    Window_SetContextHooks(WindowContextHooks{Graphics_OnContextMade, Graphics_OnContextReleased});
    Function_SetInstanceView([](DVObjectBase* object) { return Instance_FromObject(object); });
    DialogBox_SetModalLoop(Window_PumpModal);
    JS_InstallObjectRuntime();
    // JSON.parse and JSON.stringify convert through the engine's JSON converter.
    JS_SetJsonHooks(JSJsonHooks{Json_FromValue, Json_ScalarToValue});
    // The resource object's families, in the order later names win.
    static const JSResourceFamily kResourceFamilies[] = {
        {Object_Count, Object_Exists, Object_GetName},
        {Sprite_Count, Sprite_Exists, Sprite_GetName},
        {Sound_Count, Sound_Exists, Sound_GetName},
        {Audio_NameCount, Audio_Exists, Audio_GetName},
        {Background_Count, Background_Exists, Background_GetName},
        {PathResource_Count, PathResource_Exists, PathResource_GetName},
        {Font_Count, Font_Exists, Font_GetName},
        {TimeLine_Count, TimeLine_Exists, TimeLine_GetName},
        {Script_Count, Script_Exists, Script_GetName},
        {Room_Count, Room_Exists, Room_GetName},
        {Shader_Count, Shader_Exists,
         [](int32_t i) -> const char* {
             // An index with no shader yields a null name.
             const Shader* shader = Shader_Get(i);
             return shader ? shader->name : nullptr;
         }},
    };
    // The table is static, so the pointer passed here still points at live data after this
    // function returns; the count comes from the array size, 11 entries.
    JS_SetResourceFamilies(kResourceFamilies, sizeof kResourceFamilies / sizeof kResourceFamilies[0]);
    static const ResourceFinder kResourceFinders[] = {
        Sprite_FindByName,       Sound_FindByName, Object_FindByName, Audio_FindByName, Background_FindByName,
        PathResource_FindByName, Font_FindByName,  TimeLine_Find,     Script_Find,      Room_Find,
        Shader_FindByName};
    // Static for the same reason as the families: only a pointer and a count are handed over.
    Code_Constant_SetResourceFinders(kResourceFinders, sizeof kResourceFinders / sizeof kResourceFinders[0]);
    Room_InstallHooks();
    Draw_InstallSpriteInstanceReader();
    SkeletonSprite_Install();
    SkeletonSpriteHooks spriteHooks;
    spriteHooks.instanceSkeleton = [](CInstance* instance) { return instance->GetSkeleton(); };
    // The event runs with the instance passed in both instance positions.
    spriteHooks.performEvent = [](CInstance* instance, int32_t type, int32_t number) {
        Event_PerformInstance(instance, instance, type, number);
    };
    spriteHooks.setEventData = [](int32_t map) { Event_SetDataMap(map); };
    spriteHooks.drawLine = Draw_Line;
    SkeletonSprite_SetHooks(spriteHooks);
    SkeletonInstanceHooks skeletonHooks;
    // Animation updates run event type 7, number 58, on the instance itself.
    skeletonHooks.animationUpdate = [](CInstance* inst) { Event_PerformInstance(inst, inst, 7, 58); };
    skeletonHooks.spriteOf = [](CInstance* inst) { return Sprite_Data(inst->spriteIndex); };
    // Returns -1 when no room is current; otherwise the room's speed as a float.
    skeletonHooks.roomSpeed = [] { return Room_Current() ? static_cast<float>(Room_Current()->speed) : -1.0f; };
    SkeletonInstance_SetHooks(skeletonHooks);
    Runner_InstallInstanceRoomHooks();
    Runner_InstallActionHooks();
    Room_InstallCameraHooks();
    Particles_InstallRoomHooks();
    // Reads the measured frame rate each time it is asked, truncated to an integer.
    Effect_SetFpsSource([] { return static_cast<int32_t>(g_FrameTiming.measuredFps); });
    Path_InstallDrawView();
    Path_InstallInstanceSource();
    // Before the game data: rooms make their physics worlds as they load.
    Physics_InstallHooks();
    // Does nothing when the cursor sprite index does not resolve; otherwise it draws frame
    // cursorFrame at the raw mouse position of device 0.
    Room_SetCursorDraw([] {
        CSprite* sprite = Sprite_Get(g_RunState.cursorSprite);
        if (!sprite) return;
        SpriteDraw(sprite, 0xFFFFFF, static_cast<float>(g_RunState.cursorFrame), static_cast<float>(Device_MouseRawX(0)),
                   static_cast<float>(Device_MouseRawY(0)), 1.0f, 1.0f, 0.0f, 1.0f);
    });
    Graphics_SetHooks(GraphicsHooks{Overlay_Init, Overlay_CountTextureBind, Overlay_CountBatchFlush,
                                    TimingBar_Begin, TimingBar_End});
    GlyphCache_SetFrameCounter(Overlay_FrameCounter);
    // The flag is read on each call, so a later change to g_Options.newAudio is seen.
    Audio_SetEngineFlagSource([] { return g_Options.newAudio; });
    // Static, so the pointer given to Audio_SetOverlay stays valid. The text lambda passes the
    // string through "%s", so a % in it is printed rather than read as a format. The width lambda
    // measures the whole string with strlen.
    static const AudioOverlay kAudioOverlay = {
        [](uint32_t outline, uint32_t colour, int x, int y, const char* text) {
            return Overlay_TextOutlined(outline, colour, x, y, "%s", text);
        },
        Overlay_FillRect, Overlay_LineHeight,
        [](const char* text) { return Overlay_TextWidth(text, static_cast<int>(std::strlen(text))); },
        [](uint32_t flags) { Overlay_Options() = flags; }};
    Audio_SetOverlay(&kAudioOverlay);
    DsMapSecure_SetMachineIdSource(Platform_GetMachineId);
    FileSystem_SetParameterSource(ParameterSource{CommandLine_ParameterCount, CommandLine_Parameter});
}

// Always returns true. Services and providers go in before Lifecycle_InitAll so the inits run with
// the hooks already in place.
bool Runner_Init() {
    // Wiring, not state: what the lower areas ask of the areas above them.
    Runner_InstallServices();
    Runner_InstallProviders();
    // HTTP goes out over libcurl (tests install their own transports).
    Http_SetTransport(Http_LibcurlTransport);
    Lifecycle_InitAll();
    return true;
}

void Runner_Start() {
    DebugConsole->Output("Create Error Form\n");
    // The form is made before the game file is read, so errors raised while loading can use the
    // dialog; its message starts null.
    g_ErrorForm = new ErrorForm{nullptr, 0, 0};
    g_ErrorFormReady = true;
    Error_GetEnvironment().showDialog = ShowErrorForm;

    DebugConsole->Output(
        "\n***************************************\n*     Drovan Games Runner v%d.%d(%d)[r%d]    *\n"
        "***************************************\t \n",
        kVersionMajor, kVersionMinor, kVersionBuild, kVersionRevision);
    RefCount_Init();

    // A failed read ends the pass here, before any window or graphics exist, and g_GameStartTime
    // keeps its previous value.
    if (!RunnerLoadGame(g_StartupPaths.gameFile)) return;
    g_GameStartTime = static_cast<int64_t>(std::time(nullptr));
    // "-trace" (or the options file's trace setting) names the code the interpreter runs.
    VM_SetTrace(g_StartupOptions.trace);

    DebugConsole->Output("Get Resolution\n");
    if (!Code_Load(GameFile_Image(), GameFile_Size())) {
        // A damaged header or chunk table: no window opens for it, and the
        // pass ends as after a failed load.
        MainConsole->Output("Failed to load the game\n");
        g_RunState.exitCode = 1;
        return;
    }

    DebugConsole->Output("Create Window\n");
    CreateWindow();

    DebugConsole->Output("Init Graphics\n");
    DebugConsole->Output("GR_D3D_Init()\n");
    // The format and clear mode are set before the device start-up call so that it runs with them.
    Graphics_SetNewerFormat(Header_State().format2);
    GL_SetClearByDrawing(g_StartupOptions.intelClear);
    if (!g_GraphicsInit(Window_Handle(), Window_Size().width, Window_Size().height, Header_State().header.infoFlags)) return;
    Overlay_Init();
    DebugConsole->Output("Background_InitTextures()\n");
    // Background and sprite textures are created only after the graphics device is up.
    Background_InitTextures();
    DebugConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();

    DebugConsole->Output("IO Init\n");
    IO_Init();
    DebugConsole->Output("Process Messages\n");
    DebugConsole->Output("Splash!\n");
    DebugConsole->Output("Start Frame\n");
    Frame_Begin();
    DebugConsole->Output("Part Create Textures\n");
    ParticleShapes_CreateBuiltin();
    DebugConsole->Output("Debug Init Remote Interface\n");
    DebugConsole->Output("VM Init\n");
    VM_Init();
    DebugConsole->Output("Create Score Form\n");
    DebugConsole->Output("Create Load Form\n");
    DebugConsole->Output("Do The Work\n");
    // A game that failed to load or prepare still shuts down through the main
    // loop, but the process must not report success.
    if (!PrepareGame()) g_RunState.exitCode = 1;

    // Errors collected while loading are reported once, in one dialog. The text is cut to fit the
    // 2048-byte buffer, and the counter is reset so the next report starts from zero.
    if (Spine_ErrorCount() > 0) {
        char text[2048];
        std::snprintf(text, sizeof text,
                      "Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors",
                      Spine_ErrorCount(), Spine_LastError() != nullptr ? Spine_LastError() : "");
        Error_Show(text, false);
        Spine_ResetErrors();
    }
}

// Calls TestHooks_Load every time, so environment changes between passes take effect, and an
// override from TestHooks_SetOverrides still wins. Example: RUNNER_TEST_SEED=42 gives srand(42)
// and Random_FixClockSeed(true, 42); when it is unset, the current time is used with false.
void Run_SeedGenerators() {
    TestHooks_Load();
    int64_t seed = 0;
    const bool fixed = TestHooks_Seed(&seed);
    if (!fixed) seed = static_cast<int64_t>(std::time(nullptr));
    std::srand(static_cast<unsigned>(seed));
    Random_FixClockSeed(fixed, seed);
}

// The CRC table is built before the data load. Declared variables are reset after the load but
// before the first prepare step. Run_Start is reached only when the load and all seven steps
// succeed.
bool PrepareGame() {
    Run_SeedGenerators();
    CRC32_InitTable();
    if (!LoadGameData()) {
        MainConsole->Output("Failed to load the game\n");
        return false;
    }
    Code_Variable_ResetDeclared();

    DebugConsole->Output("PrepareGame()\n");
    if (!PrepareStep("Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages.") ||
        !PrepareStep("Code_Constant_Prepare() \n", Code_Constant_Prepare, "Failed to define the constants.") ||
        !PrepareStep("Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts.") ||
        !PrepareStep("TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines.") ||
        !PrepareStep("Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects.") ||
        !PrepareStep("Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects.") ||
        !PrepareStep("Sound_Prepare() \n", Sound_Prepare, "Failed to prepare the sounds.")) {
        return false;
    }
    DebugConsole->Output("InitGraphics() \n");
    DebugConsole->Output("Finished PrepareGame() \n");

    DebugConsole->Output("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
    return true;
}

// Run_GameStart runs only on the change from not running to running, so a later call just clears
// paused and restarts the timing.
void Run_Start() {
    if (!g_RunState.running) {
        g_RunState.running = true;
        Run_GameStart();
    }
    g_RunState.running = true;
    g_RunState.paused = false;

    MainLoop_ResetTiming();
    MainConsole->Output("**********************************.\n");
    MainConsole->Output("Entering main loop.\n");
    MainConsole->Output("**********************************.\n");
    // Timing is reset before the clock start is recorded, so the first step measures from this
    // point.
    GameStep_SetClockStart(Timing_Time());

    // The profiler is set up only when the header's debugOutputDisabled field is 0.
    if (Header_State().header.debugOutputDisabled == 0) {
        g_Profiler.Init(g_StartupPaths.profileDumpFile, g_StartupOptions.profileDumpCount, g_StartupPaths.gameFile,
                        Header_State().format2);
    }
}

// High scores are loaded before any group is registered. Each group's name is logged on the same
// console line, which Fini ends with a newline.
void Builtins_RegisterAll() {
    DebugConsole->Output("HighScore..");
    HighScore_Load();
    DebugConsole->Output("Game..");
    InitGameFunctions();
    DebugConsole->Output("Math..");
    InitMathFunctions();
    DebugConsole->Output("Graphic..");
    InitGraphicsFunctions();
    DebugConsole->Output("Action..");
    InitActionFunctions();
    DebugConsole->Output("File..");
    InitFileFunctions();
    DebugConsole->Output("Resource..");
    InitResourceFunctions();
    DebugConsole->Output("Interaction..");
    InitInteractionFunctions();
    DebugConsole->Output("3D..");
    Init3DFunctions();
    DebugConsole->Output("Particle..");
    InitParticleFunctions();
    DebugConsole->Output("Misc..");
    InitMiscFunctions();
    Function_RegisterReleaseMode();
    DebugConsole->Output("DS..");
    DataStructures_RegisterBuiltins();
    DebugConsole->Output("Sound..");
    InitSoundFunctions();
    DebugConsole->Output("Physics..");
    InitPhysicsFunctions();
    DebugConsole->Output("Gamepad..");
    Gamepad_RegisterBuiltins();
    DebugConsole->Output("Buffers..");
    InitBufferFunctions();
    InitVertexFormatFunctions();
    InitVertexBufferFunctions();
    DebugConsole->Output("Networking..");
    Network_RegisterBuiltins();
    DebugConsole->Output("Shaders..");
    InitShaderFunctions();
    InitSteamFunctions();
    InitPushFunctions();
    DebugConsole->Output("Drovan..");
    InitDrovanFunctions();
    AppSurface_RegisterBuiltins();
    TouchBuiltins_Register();
    VirtualButton_RegisterBuiltins();
    InitOsFunctions();
    Digest_RegisterBuiltins();
    InitWin8Functions();
    InitLayerFunctions();
    JS_RegisterInternalBuiltins();
    DebugConsole->Output("Fini\n");
}

// Input stops before sound, and the profiler dump is written last.
void Runner_EndServices() {
    IO_End();
    SoundSystem_End();
    g_Profiler.DumpAtExit();
}

void Runner_Finalise() { Lifecycle_FinaliseAll(); }

// The message is freed through the memory manager before delete, since ErrorForm has no destructor
// to do it. showDialog is cleared so later reports do not reach the freed form.
void Runner_ReleaseErrorForm() {
    if (g_ErrorForm != nullptr) MM_FREE(g_ErrorForm->message);
    delete g_ErrorForm;
    g_ErrorForm = nullptr;
    g_ErrorFormReady = false;
    Error_GetEnvironment().showDialog = nullptr;
}

void Run_ReleaseState() {
    // The path is nulled after it is freed so that nothing reads the freed name.
    MM_FREE(g_StartupPaths.gameFile);
    g_StartupPaths.gameFile = nullptr;
    // The end code of the game outlives the pass: the process returns it.
    const int32_t exitCode = g_RunState.exitCode;
    Run_InitState();
    g_RunState.exitCode = exitCode;
    GlobalObject_Release();
    Code_Variable_Reset();
    Error_ResetState();
}
