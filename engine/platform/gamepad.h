// The gamepads scripts read: 32 of them, numbered like the device slots.
// Each holds buttons and axes as floats and hats as direction bits, as a
// current and a previous copy so that presses and releases show between
// steps. Raw device state reaches a gamepad through its mapping when one is
// known for the device's GUID, in the device's own order otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GamepadMapping;

// Script numbers of the mapped buttons and axes.
constexpr int32_t kGpFace1 = 32769;   // mapped buttons 0 .. 15 (gp_face1 .. gp_padr)
constexpr int32_t kGpPadR = 32784;
constexpr int32_t kGpAxisLH = 32785;  // axes 0 .. 3 (gp_axislh .. gp_axisrv)
constexpr int32_t kGpAxisRV = 32788;
// Bits of raw button and axis numbers.
constexpr int32_t kGamepadCrossRead = 0x1000;     // a button read from an axis, or an axis from a button
constexpr int32_t kGamepadNegativeHalf = 0x2000;  // with 0x1000 in a button number: the axis's negative half
constexpr int32_t kGamepadIgnoredBit = 0x4000;
constexpr int32_t kGamepadNegateAxis = 0x8000;

// Hat direction bits.
constexpr int32_t kHatUp = 1;
constexpr int32_t kHatRight = 2;
constexpr int32_t kHatDown = 4;
constexpr int32_t kHatLeft = 8;

// The asynchronous system event that announces gamepad connections.
constexpr int32_t kGamepadSystemEvent = 75;

struct GamepadOption {
    std::string name;
    double value = 0.0;
    bool set = false;
};

struct Gamepad {
    Gamepad(int32_t buttons, int32_t axes);

    bool connected = false;
    int32_t buttonCount = 0;
    int32_t axisCount = 0;
    int32_t hatCount = 0;
    std::vector<float> buttons, previousButtons;
    std::vector<float> axes, previousAxes;
    std::vector<int32_t> hats, previousHats;
    GamepadMapping* mapping = nullptr;
    std::string guid;  // 32 lowercase hexadecimal digits; empty until the first connection
    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;
    float vibrationLeft = 0.0f;
    float vibrationRight = 0.0f;
    std::string description;  // at most 511 characters
    std::vector<GamepadOption> options;

    // Resizes the current and previous arrays, keeping existing values and
    // zeroing new ones.
    void SetCounts(int32_t buttonCount, int32_t axisCount, int32_t hatCount);
    void SetDescription(const char* text);
    // Frees the mapping when it is the gamepad's own (not held by the list)
    // and leaves the gamepad without one.
    void DropMapping();

    // Button and axis reads of the scripts, with the gp_ numbers translated.
    float ButtonValue(int32_t button) const;
    bool ButtonHeld(int32_t button) const;
    bool ButtonPressed(int32_t button) const;
    bool ButtonReleased(int32_t button) const;
    float AxisValue(int32_t axis) const;

private:
    // The button's current and previous value; false when it reads nothing.
    bool ReadButton(int32_t button, float* current, float* previous) const;
};

// Raw state of a device as the device layer keeps it.
struct GamepadRawState {
    int32_t buttonCount = 0;
    int32_t axisCount = 0;
    int32_t hatCount = 0;
    const uint8_t* buttons = nullptr;  // 0 released, 1 pressed, 2 repeat
    const int16_t* axes = nullptr;
    const int32_t* hats = nullptr;     // direction bits
};

// The gamepad array: its length is the gamepad count.
int32_t Gamepad_GetCount();
// Logs the request, then resizes the array (new entries null).
void Gamepad_SetCount(int32_t count);
// The gamepad at an index, or null (outside the array or not created).
Gamepad* Gamepad_Get(int32_t index);
// Creates the gamepad at an index of the array with that many buttons and
// axes, replacing any there.
Gamepad* Gamepad_Create(int32_t index, int32_t buttons, int32_t axes);
// Destroys every gamepad and sets the count to 0.
void Gamepad_DestroyAll();

// Stores the flag; a change posts "gamepad discovered" or "gamepad lost"
// with the pad's index. A disconnected gamepad is cleared.
void Gamepad_SetConnected(Gamepad* gamepad, bool connected);
// Posts "gamepad discovered" again for every connected gamepad (game restart).
void Gamepad_RepostConnected();
void Gamepad_AnnounceConnected();
// Gives the gamepad the GUID and the list's mapping for it.
void Gamepad_AssignMappingByGuid(Gamepad* gamepad, const uint8_t guid[16]);
// Raw device state through the gamepad's mapping into its values.
void Gamepad_ApplyMapping(Gamepad* gamepad, const GamepadRawState& device);
// Raw device state in the device's own order (no mapping).
void Gamepad_ApplyRaw(Gamepad* gamepad, const GamepadRawState& device);
// The new values become current, the current ones previous. Axes are kept
// when axes is null; hats copy hatCount values.
void Gamepad_Update(Gamepad* gamepad, const float* buttons, const float* axes, const int32_t* hats);
