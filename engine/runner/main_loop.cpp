#include "engine/runner/main_loop.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "engine/foundation/memory_manager.h"
#include "engine/builtins/virtual_button.h"
#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/net/network.h"
#include "engine/net/profiler.h"
#include "engine/platform/window.h"
#include "engine/foundation/game_header.h"
#include "engine/runner/process_entry.h"
#include "engine/runner/debugger_hook.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/runner/save_state.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/services/timing_bars.h"
#include "engine/services/debug_overlay.h"
#include "engine/audio/audio.h"
#include "engine/runner/test_hooks.h"
#include "engine/script/runtime_error.h"
#include "engine/script/temp_string.h"
#include "engine/script/value_number.h"

FrameTiming g_FrameTiming;
namespace {
bool s_PacingEnabled = true;
bool s_SplashActive = false;
}  // namespace

void MainLoop_SetPacing(bool enabled) { s_PacingEnabled = enabled; }
bool MainLoop_PacingEnabled() { return s_PacingEnabled; }
void MainLoop_SetSplashActive(bool active) { s_SplashActive = active; }

namespace {

FrameClockNow g_Now = Timing_Time;
FrameClockSleep g_Sleep = Platform_Sleep;
bool g_LastFrameNoRoomChange = true;
int64_t g_FramesRun = 0;

void ExposeFrame() { Run_Frame(); }

// The frame is drawn at the device size. A window resized from outside (a
// window manager, a player dragging its edge, xdotool) reports its new
// client size through the event pump; the device follows it before the next
// frame, so that frame fills the whole window instead of the old size's
// corner with stale pixels around it.
void FollowWindowSize() {
    const WindowSize device = Window_DeviceSize();
    if (!Window_Exists() || !Graphics_IsReady() || device.width <= 0 || device.height <= 0) return;
    int32_t w = 0, h = 0;
    Graphics_GetDeviceSize(&w, &h);
    if (w != device.width || h != device.height) Graphics_SetDeviceSize(device.width, device.height);
}

// The screenshot hook's file for a frame that changed the room (and so drew
// nothing), taken by the next drawn frame.
std::string g_PendingShot;

// The whole window as the frame drew it (the back buffer, before the swap),
// as an opaque PNG file at `path`.
void SaveWindowShot(const std::string& path) {
    const int w = Window_GetWidth(), h = Window_GetHeight();
    uint8_t* pixels = Graphics_ReadScreenPixels(w, h, 0, 0, w, h);
    if (pixels == nullptr) {
        MainConsole->Output("Screenshot %s: the window cannot be read\n", path.c_str());
        return;
    }
    for (int64_t i = 0, n = static_cast<int64_t>(w) * h; i < n; ++i) pixels[i * 4 + 3] = 0xFF;
    int length = 0;
    uint8_t* png = PNG_Encode(reinterpret_cast<const uint32_t*>(pixels), w, h, &length);
    MemoryManager::Free(pixels);
    bool ok = false;
    if (png != nullptr) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            ok = std::fwrite(png, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
            ok = std::fclose(f) == 0 && ok;
        }
        MemoryManager::Free(png);
    }
    if (!ok) MainConsole->Output("Screenshot %s: the file cannot be written\n", path.c_str());
}

// After a frame, before its swap: the screenshot the test hook asks for.
void TakeDueScreenshot() {
    std::string path;
    if (TestHooks_ScreenshotPath(g_FramesRun, &path)) g_PendingShot = path;
    if (g_PendingShot.empty() || !g_LastFrameNoRoomChange) return;
    SaveWindowShot(g_PendingShot);
    g_PendingShot.clear();
}

// Written by the signal handler, read by the loops: lock-free, so the
// handler may touch it.
std::atomic<int> g_StopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) { g_StopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void MainLoop_InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Reset to the default after the first: a second Ctrl+C ends a game that
    // no longer reaches its main loop. Interrupted reads and writes restart.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool MainLoop_StopRequested() { return g_StopSignal.load(std::memory_order_relaxed) != 0; }

void MainLoop_SetClock(FrameClockNow now, FrameClockSleep sleep) {
    g_Now = now ? now : Timing_Time;
    g_Sleep = sleep ? sleep : Platform_Sleep;
}

void MainLoop_ResetTiming() {
    int64_t now = g_Now();
    g_FrameTiming.lastFrameTime = now;
    g_FrameTiming.framesThisSecond = 0;
    g_FrameTiming.measuredFps = 0;
    g_FrameTiming.secondStart = now;
}

int64_t MainLoop_FramesRun() { return g_FramesRun; }

int64_t Run_ComputeWait(int rate, int64_t elapsed, bool noFixedRate) {
    if (noFixedRate || rate <= 0) return 0;
    float w = 1000000.0f / static_cast<float>(rate) - static_cast<float>(elapsed);
    if (w < 0.0f) w = 0.0f;
    int64_t whole = static_cast<int64_t>(w);
    return whole < 1000000 ? whole : 1000000;
}

int Run_TargetRate(bool tickClock) {
    if (Header_State().format2) {
        if (tickClock) GameClock_Tick();
        // Mended: a rate beyond the int range (room_speed or the game data
        // sets any) was converted with undefined behaviour; it holds the
        // largest rate, a frame without a wait.
        if (GameClock_Get().m_FixedFrameRate > 0.0) return Real_SaturateToInt32(GameClock_FrameRate());
        return 60;
    }
    int32_t speed = 0;
    if (!Room_GetCurrentSpeed(&speed)) return 60;
    if (speed <= 0) {
        Room_SetCurrentSpeed(1);
        return 1;
    }
    return speed;
}

int Run_Frame() {
    TempString_Reset();
    g_Profiler.BeginFrame();
    MemoryManager::Tick();

    FrameTiming& t = g_FrameTiming;
    t.frameStart = g_Now();
    if (t.frameStart < t.lastFrameTime) t.lastFrameTime = t.frameStart;

    int rate = Run_TargetRate(true);
    int64_t elapsed = t.frameStart - t.lastFrameTime;
    // The profiler's own bookkeeping in the last frame does not count
    // against the wait.
    if (CProfiler::enabled) elapsed -= static_cast<int64_t>(g_Profiler.PublishedOverhead());
    bool noFixedRate = Header_State().format2 && !(GameClock_Get().m_FixedFrameRate > 0.0);
    t.lastWait = Run_ComputeWait(rate, elapsed, noFixedRate);
    if (s_PacingEnabled && Runner_DebuggerPacesFrames() && !TestHooks_NoPacing()) {
        TimingBar_Begin(0xff804040u, "TimingWait");
        {
            ProfileSection sync(ProfileMarker::RoomSpeedSync);
            g_Sleep(t.lastWait);
        }
        TimingBar_End();
    }

    int64_t now = g_Now();
    t.lastFrameTime = now;
    if (now < t.secondStart) t.secondStart = now;
    if (now / 1000000 > t.secondStart / 1000000) {
        t.measuredFps = t.framesThisSecond;
        t.framesThisSecond = 1;
        t.secondStart = now;
    } else {
        ++t.framesThisSecond;
    }

    SoundTick();
    ++g_FramesRun;

    // The remote debugger's pause holds the game step; the frame still runs.
    if (!g_RunState.paused && !Runner_DebuggerHoldsStep()) {
        if (Window_DisplayResetDue()) {
            Graphics_ResetDisplay();
            Window_DisplayResetDone();
        }
        Frame_Begin();
        const bool stepProfiled = CProfiler::enabled;
        if (stepProfiled) g_Profiler.BeginStep();
        DoAStep();
        if (stepProfiled && CProfiler::enabled) g_Profiler.EndStep();
        VirtualButton_Draw();
        bool noRoomChange = g_RunState.newRoom < 0;
        Frame_End(g_RunState.drawingEnabled && noRoomChange);
        g_LastFrameNoRoomChange = noRoomChange;

        if (g_GameHandOver.nextGame != nullptr) {
            g_RunState.newRoom = ROOM_ABORT;
            g_RunState.running = false;
            return 60;
        }
        switch (g_RunState.newRoom) {
            case ROOM_GAME_END:
            case ROOM_ABORT:
                g_RunState.running = false;
                return 60;
            case ROOM_GAME_RESTART:
                Run_GameEnd();
                Gamepad_AnnounceConnected();
                Run_GameStart();
                Runner_DebuggerGameRestarted();
                break;
            case ROOM_NONE:
                break;
            default:
                Room_Switch(g_RunState.newRoom);
                break;
        }
    }

    g_Profiler.EndFrame();
    Runner_DebuggerTick();
    return Run_TargetRate(false);
}

void MainLoop_Pass() {
    if (!Window_PumpEvents(ExposeFrame) || MainLoop_StopRequested()) g_RunState.running = false;
    if (DialogBox_IsActive()) DialogBox_Update();
    FollowWindowSize();
    Run_Frame();
    TakeDueScreenshot();
    if (Window_IsDoubleBuffered() && g_LastFrameNoRoomChange) Window_SwapBuffers();
}

void MainLoop_Run() {
    TestHooks_Load();
    g_PendingShot.clear();
    int64_t maxFrames = TestHooks_MaxFrames();
    int64_t firstFrame = g_FramesRun;
    const int64_t start = Timing_Time();
    while (g_RunState.running) {
        MainLoop_Pass();
        if (maxFrames > 0 && g_FramesRun - firstFrame >= maxFrames) g_RunState.running = false;
    }
    if (TestHooks_ReportFps()) {
        const double seconds = static_cast<double>(Timing_Time() - start) / 1e6;
        const int64_t frames = g_FramesRun - firstFrame;
        MainConsole->Output("frames: %lld in %.3f s, %.1f fps\n", static_cast<long long>(frames), seconds,
                            seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0);
    }
}

void Window_PumpModal() {
    for (;;) {
        if (!g_RunState.running && !s_SplashActive) return;
        if (Error_State().aborting) return;
        if (MainLoop_StopRequested()) {
            g_RunState.running = false;
            return;
        }
        if (!Window_PumpModalEvents()) g_RunState.running = false;
        bool active = DialogBox_IsActive();
        if (active) DialogBox_Update();
        Window_SwapBuffers();
        if (!active) return;
    }
}

void Frame_Begin() {
    Start_Frame();
    Overlay_BeginFrame();
}

void Frame_End(bool present) {
    if (Overlay_FrameActive()) Overlay_EndFrame(Runner_DebuggerHoldsStep());
    End_Frame(present);
}
