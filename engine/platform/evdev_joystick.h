// Gamepads read from the Linux input event devices "/dev/input/event0" to
// "/dev/input/event31". Each of the 32 device slots feeds the gamepad of the
// same index. Every slot is opened and probed at start-up; once per step
// Gamepad_PollAll retries at most one closed slot, notices removed devices,
// connects new ones and drains every open device's pending events into its
// raw state, which then reaches the gamepad. All device files are
// non-blocking; everything runs on the main thread.
#pragma once

#include <cstdint>
#include <vector>

struct Gamepad;
struct GamepadMapping;

constexpr int32_t kEvdevSlotCount = 32;
constexpr int32_t kEvdevKeyCodes = 767;   // key codes 0 .. 766
constexpr int32_t kEvdevAxisCodes = 64;   // absolute-axis codes 0 .. 63
constexpr int32_t kEvdevMaxHats = 4;
constexpr uint16_t kEvdevNoButton = 0xFFFF;
constexpr uint8_t kEvdevNoAxis = 0xFF;

struct EvdevAxisCalibration {
    bool used = false;
    int64_t coef[3] = {0, 0, 0};
};

struct EvdevJoystick {
    int fd = -1;
    char path[32] = {};
    char name[129] = {};
    GamepadMapping* mapping = nullptr;
    uint8_t guid[16] = {};
    bool firstReadDone = false;
    int32_t buttonCount = 0;
    int32_t axisCount = 0;
    int32_t hatCount = 0;
    int32_t ballCount = 0;
    // Per hat its x and y component: 0 negative, 1 centre, 2 positive.
    int32_t hatPairs[kEvdevMaxHats][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    uint16_t keyMap[kEvdevKeyCodes];     // key code -> button number, kEvdevNoButton when none
    uint8_t axisMap[kEvdevAxisCodes];    // axis code -> axis number, kEvdevNoAxis when none
    EvdevAxisCalibration calibration[kEvdevAxisCodes];
    std::vector<uint8_t> rawButtons;  // last key value: 0 released, 1 pressed, 2 repeat
    std::vector<int16_t> rawAxes;
    std::vector<int32_t> rawHats;     // hat direction bits

    EvdevJoystick();
};

// Direction bits of a hat from its x and y components.
int32_t Evdev_HatState(int32_t x, int32_t y);
// An axis value through its calibration, clamped to -32768 .. 32767.
int32_t Evdev_CorrectAxis(const EvdevAxisCalibration& calibration, int32_t value);
// True for the mice and keyboards known to report joystick axes.
bool Evdev_IsKnownNonJoystick(uint16_t vendor, uint16_t product);

// Start-up: 32 gamepads, every slot opened and probed.
void Gamepad_InitDevices();
// Once per step (not during input playback).
void Gamepad_PollAll();
// Destroys every gamepad; the device slots keep their files.
void Gamepad_ShutdownAll();

void Evdev_Probe(int32_t slot, Gamepad* gamepad);
void Evdev_ReadEvents(int32_t slot);
void Evdev_ResyncAxes(int32_t slot);

// The slot at an index (0 .. 31), or null.
EvdevJoystick* Evdev_GetSlot(int32_t slot);
// Closes every slot's file, empties the slots and restarts the poll counter.
void Evdev_ResetSlots();
