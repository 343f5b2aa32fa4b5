#include "engine/runner/input_record.h"
#include "engine/runner/options.h"

#include <cstring>
#include <string>

#include "engine/platform/io_input.h"
#include "engine/builtins/virtual_button.h"
#include "engine/runner/command_line.h"
#include "engine/gfx/graphics.h"
#include "engine/runner/save_state.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/gamepad.h"
#include "engine/room/room.h"
#include "engine/runner/game_step.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/services/timing_bars.h"

namespace {

bool g_Record = false;
bool g_Playback = false;
std::string g_Path;
FILE* g_File = nullptr;

// Field-by-field layout of one record; the sizes add up to INPUT_RECORD_SIZE.
template <typename Visit>
void ForEachField(InputStepState& s, Visit&& visit) {
    visit(&s.lastChar, sizeof s.lastChar);
    visit(s.text, sizeof s.text);
    visit(&s.lastKey, sizeof s.lastKey);
    visit(&s.currentKey, sizeof s.currentKey);
    visit(s.keyHeld, sizeof s.keyHeld);
    visit(s.keyReleased, sizeof s.keyReleased);
    visit(s.keyPressed, sizeof s.keyPressed);
    visit(s.lastButton, sizeof s.lastButton);
    visit(s.currentButton, sizeof s.currentButton);
    visit(s.buttonHeld, sizeof s.buttonHeld);
    visit(s.buttonReleased, sizeof s.buttonReleased);
    visit(s.buttonPressed, sizeof s.buttonPressed);
    visit(s.wheelUp, sizeof s.wheelUp);
    visit(s.wheelDown, sizeof s.wheelDown);
    visit(s.reserved, sizeof s.reserved);
    visit(&s.mouseX, sizeof s.mouseX);
    visit(&s.mouseY, sizeof s.mouseY);
}

static_assert(sizeof(int32_t) * (1 + IO_TEXT_CAPACITY + 2 + 2 * IO_MOUSE_DEVICES + 2 + 2) +
                      3 * IO_KEY_COUNT + 3 * IO_MOUSE_DEVICES * IO_MOUSE_BUTTONS + 2 * IO_MOUSE_DEVICES ==
                  INPUT_RECORD_SIZE,
              "record layout");

}  // namespace

void InputRecord_ResetOptions() {
    g_Record = g_Playback = false;
    g_Path.clear();
}

void InputRecord_SetRecord(const char* path) {
    g_Record = true;
    g_Path = path ? path : "";
}

void InputRecord_SetPlayback(const char* path) {
    g_Playback = true;
    g_Path = path ? path : "";
}

void InputRecord_ConfigureFromCommandLine() {
    InputRecord_ResetOptions();
    // Both options may be given: the flags say which, the one shared path is
    // the later option's, and opening lets playback win.
    if (g_StartupOptions.recordInput) InputRecord_SetRecord(g_StartupPaths.inputFile);
    if (g_StartupOptions.playbackInput) InputRecord_SetPlayback(g_StartupPaths.inputFile);
}

bool InputRecord_IsRecording() { return g_Record; }
bool InputRecord_IsPlayingBack() { return g_Playback; }

void InputRecord_Open() {
    InputRecord_Close();
    if (g_Path.empty() || (!g_Record && !g_Playback)) return;
    if (g_Playback) {
        g_Record = false;
        g_File = std::fopen(g_Path.c_str(), "rb");
    } else {
        g_File = std::fopen(g_Path.c_str(), "w+b");
    }
    if (g_File) std::setvbuf(g_File, nullptr, _IONBF, 0);
}

void InputRecord_Close() {
    if (g_File) std::fclose(g_File);
    g_File = nullptr;
}

void InputRecord_Encode(const InputStepState& state, uint8_t out[INPUT_RECORD_SIZE]) {
    uint8_t* p = out;
    ForEachField(const_cast<InputStepState&>(state), [&p](const void* field, size_t size) {
        std::memcpy(p, field, size);
        p += size;
    });
}

void InputRecord_Decode(const uint8_t in[INPUT_RECORD_SIZE], InputStepState& state) {
    const uint8_t* p = in;
    ForEachField(state, [&p](void* field, size_t size) {
        std::memcpy(field, p, size);
        p += size;
    });
    // A record may come from anywhere: keep the typed text terminated.
    state.text[IO_TEXT_MAX] = 0;
}

void IO_RecordFrame() {
    if (!g_File) return;
    uint8_t record[INPUT_RECORD_SIZE];
    InputRecord_Encode(IO_StepState(), record);
    std::fwrite(record, 1, sizeof record, g_File);
    std::fflush(g_File);
}

void IO_PlaybackFrame() {
    if (!g_File || std::feof(g_File)) return;
    uint8_t record[INPUT_RECORD_SIZE];
    if (std::fread(record, 1, sizeof record, g_File) != sizeof record) return;
    InputStepState state = IO_StepState();
    InputRecord_Decode(record, state);
    // Mended: the mouse's device position (what instance mouse events, device
    // mouse builtins and gestures read) kept its stale value during playback,
    // so clicks landed elsewhere than recorded; it follows the recorded mouse.
    state.deviceX[0] = state.mouseX;
    state.deviceY[0] = state.mouseY;
    IO_SetStepState(state);
}

void IO_Init() {
    IO_ResetState();
    InputRecord_ConfigureFromCommandLine();
    InputRecord_Open();
    VirtualButton_InitTable();
    // The options file was read before the table existed; its buttons enter now.
    VirtualButton_ReadOptions(Options_GetFile());
}

void IO_End() {
    InputRecord_Close();
    Gamepad_ShutdownAll();
    VirtualButton_FreeTable();
}

void IO_Update() {
    IO_BeginStep();
    if (g_Playback) {
        IO_PlaybackFrame();
    } else {
        IO_Latch();
        Gamepad_PollAll();
    }
    if (g_Record) IO_RecordFrame();
}
