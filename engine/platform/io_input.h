// Keyboard and mouse input. The window's event handlers write the live copy
// between frames; once per game step the live copy is latched into the step
// copy, which is what builtins, event sweeps and the recorder read for the
// whole step. A press or release between two steps shows in exactly one step.
#pragma once

#include <cstdint>

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_MOUSE_DEVICES = 10;
constexpr int IO_MOUSE_BUTTONS = 3;  // 1 left, 2 right, 3 middle (slot = button - 1)
constexpr int IO_TEXT_CAPACITY = 1025;  // 1024 code points and the terminating 0
constexpr int IO_TEXT_MAX = 1024;

// What everybody reads during a step. The fields from lastChar to mouseY are
// also the fields of one input record (see input_record.h), in that order.
struct InputStepState {
    int32_t lastChar;
    int32_t text[IO_TEXT_CAPACITY];
    int32_t lastKey;
    int32_t currentKey;
    uint8_t keyHeld[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    int32_t lastButton[IO_MOUSE_DEVICES];
    int32_t currentButton[IO_MOUSE_DEVICES];
    uint8_t buttonHeld[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonReleased[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonPressed[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t wheelUp[IO_MOUSE_DEVICES];
    uint8_t wheelDown[IO_MOUSE_DEVICES];
    int32_t reserved[2];
    int32_t stepCounter;  // not recorded
    int32_t mouseX;
    int32_t mouseY;
    int32_t deviceX[IO_MOUSE_DEVICES];  // not recorded
    int32_t deviceY[IO_MOUSE_DEVICES];  // not recorded
};

// Written by the window's event handlers; only device 0 (the mouse) lives here.
struct InputLiveState {
    int32_t lastChar;
    int32_t text[IO_TEXT_CAPACITY];
    int32_t textLength;
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousKey;
    uint8_t keyHeld[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    int32_t lastButton;
    int32_t currentButton;
    uint8_t buttonHeld[IO_MOUSE_BUTTONS];
    uint8_t buttonReleased[IO_MOUSE_BUTTONS];
    uint8_t buttonPressed[IO_MOUSE_BUTTONS];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t pointerX;
    int32_t pointerY;
};

// The step copy as it stands; IO_SetStepState replaces it (input playback
// and tests).
const InputStepState& IO_StepState();
void IO_SetStepState(const InputStepState& state);
// The live copy as the event handlers left it; IO_SetLiveState replaces it
// (tests).
const InputLiveState& IO_LiveState();
void IO_SetLiveState(const InputLiveState& state);
// The mouse's position in the step copy (window pixels).
int32_t IO_MouseX();
int32_t IO_MouseY();
// A device's raw position in the step copy; 0 outside devices 0-9.
int32_t IO_DeviceX(int32_t device);
int32_t IO_DeviceY(int32_t device);

// Both copies (all devices) cleared, key map identity. The first-latch flag
// is process-wide and survives.
void IO_ResetState();
// Back to "nothing pressed"; key map, pointer position, devices 1-9 and the
// first-latch flag stay.
void IO_Clear();
// Start of IO_Update: step counter + 1, step pressed/released/wheel marks of
// every device cleared.
void IO_BeginStep();
// Live copy into the step copy (modifier merge included); live marks cleared.
void IO_Latch();

// X key symbol (with the byte it produced as text, 0 for none) to a virtual
// key code before the key map; may be outside 0-255 (then no key).
int IO_TranslateKeysym(unsigned long keysym, int character);
int IO_KeyMap(int key);
// Maps a key (0-255, others ignored) to another virtual key code.
void IO_SetKeyMap(int key, int value);
void IO_ResetKeyMap();

// Event handlers (main loop) and their virtual-key forms (builtins).
void IO_KeyPressSym(unsigned long keysym, int character);
void IO_KeyReleaseSym(unsigned long keysym, int character);
void IO_KeyPress(int key);
void IO_KeyRelease(int key);
void IO_CharTyped(int character);
void IO_MouseDown(int button);
void IO_MouseUp(int button);
void IO_SetPointer(int x, int y);

// Step-state readers: false for a key outside 0-255, a button outside 1-3 or
// a device outside 0-9.
bool IO_KeyHeld(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
bool IO_WheelUp(int device);
bool IO_WheelDown(int device);
// keyboard_check and friends: key 1 any key, key 0 no key, 2-255 the key.
bool Keyboard_Check(int key);
bool Keyboard_CheckPressed(int key);
bool Keyboard_CheckReleased(int key);

// Built-in variable accessors.
int IO_GetLastChar();
void IO_SetLastChar(int c);
// keyboard_string as UTF-8 (one static buffer, rewritten by every call).
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* utf8);
int IO_GetLastKey();
void IO_SetLastKey(int key);
int IO_GetCurrentKey();
void IO_SetCurrentKey(int key);
int IO_GetLastMouseButton();
void IO_SetLastMouseButton(int button);
int IO_GetMouseButton();
void IO_SetMouseButton(int button);

// keyboard_clear / mouse_clear: both copies; mouse_clear(-1) clears 1-3.
void IO_ClearKey(int key);
void IO_ClearMouseButton(int button);
