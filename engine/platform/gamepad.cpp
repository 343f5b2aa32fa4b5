/*
 * Holds the list of gamepads and turns raw device state into the button and axis values scripts
 * read. Each step, a device layer hands its raw arrays to Gamepad_ApplyMapping or
 * Gamepad_ApplyRaw. These build float buttons and axes, resize the gamepad and call
 * Gamepad_Update, which saves the last values as previous before copying in the new ones. The
 * pressed and released queries therefore compare two successive steps. Connection changes post
 * "gamepad discovered" or "gamepad lost" events carrying the pad index.
 */
#include "engine/platform/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/async_request.h"
#include "engine/platform/gamepad_mapping.h"

namespace {

// Owns every non-null Gamepad; the position in this list is the pad index posted with connection
// events.
std::vector<Gamepad*> s_Gamepads;

// Mapped button numbers of gp_face1 .. gp_padr; axis numbers of gp_axislh ..
// gp_axisrv. Other numbers are used as they stand.
int32_t TranslateButton(int32_t button) {
    return button >= kGpFace1 && button <= kGpPadR ? button - kGpFace1 : button;
}
int32_t TranslateAxis(int32_t axis) { return axis >= kGpAxisLH && axis <= kGpAxisRV ? axis - kGpAxisLH : axis; }

// Linear search; a gamepad not in the list gives -1.
int32_t IndexOf(const Gamepad* gamepad) {
    for (size_t i = 0; i < s_Gamepads.size(); ++i)
        if (s_Gamepads[i] == gamepad) return static_cast<int32_t>(i);
    return -1;
}

// Builds a map with event_type and pad_index and posts it as an asynchronous system event.
void PostConnection(const char* eventType, int32_t index) {
    CDS_Map* map = new CDS_Map();
    map->AddByName("event_type", eventType, 0.0);
    map->AddByName("pad_index", nullptr, index);
    AsyncEvent_PostMap(DsMap_AllocIndex(map), kGamepadSystemEvent);
}

// Any non-zero raw key value, including 2 for a repeat, reads as 1.
float ButtonFromRaw(uint8_t raw) { return raw != 0 ? 1.0f : 0.0f; }
// Maps the full 16-bit range onto 0 .. 1: -32768 gives 0, 0 gives 0.5 and 32767 about 0.99998.
float TriggerFromRaw(int16_t raw) { return (raw / 32768.0f + 1.0f) * 0.5f; }

}  // namespace

// Starts with no hats.
Gamepad::Gamepad(int32_t buttons, int32_t axes) { SetCounts(buttons, axes, 0); }

// Negative counts become 0. Growing keeps existing values and fills new entries with 0; shrinking
// drops the tail.
void Gamepad::SetCounts(int32_t buttons_, int32_t axes_, int32_t hats_) {
    buttonCount = std::max(buttons_, 0);
    axisCount = std::max(axes_, 0);
    hatCount = std::max(hats_, 0);
    buttons.resize(buttonCount, 0.0f);
    previousButtons.resize(buttonCount, 0.0f);
    axes.resize(axisCount, 0.0f);
    previousAxes.resize(axisCount, 0.0f);
    hats.resize(hatCount, 0);
    previousHats.resize(hatCount, 0);
}

void Gamepad::SetDescription(const char* text) {
    description.assign(text != nullptr ? text : "");
    // Descriptions are kept to at most 511 characters.
    if (description.size() > 511) description.resize(511);
}

void Gamepad::DropMapping() {
    // A mapping with fromList set is only released, not freed; any other mapping is freed here.
    if (mapping != nullptr && !mapping->fromList) GamepadMapping_Free(mapping);
    mapping = nullptr;
}

// Fills the present and previous value of a button and reports whether the number names one.
// Without kGamepadCrossRead, the number indexes buttons. With it, the remaining bits (less the
// negative-half and ignored bits) name an axis, and kGamepadNegativeHalf selects that axis's
// negative half, read as a magnitude. Numbers out of range give false and leave both outputs
// untouched.
bool Gamepad::ReadButton(int32_t button, float* current, float* previous) const {
    int32_t b = TranslateButton(button);
    if (b < 0) return false;
    if ((b & kGamepadCrossRead) == 0) {
        if (b >= buttonCount) return false;
        *current = buttons[b];
        *previous = previousButtons[b];
        return true;
    }
    const bool negative = (b & kGamepadNegativeHalf) != 0;
    const int32_t axis = b & ~(kGamepadCrossRead | kGamepadNegativeHalf | kGamepadIgnoredBit);
    if (axis >= axisCount) return false;
    const float dz = axisDeadZone;
    auto half = [negative, dz](float v) {
        // For the negative half with a dead zone of 0.2, -0.5 reads 0.5 and -0.1 reads 0.
        if (negative) return v < -dz ? std::fabs(v) : 0.0f;
        return v > -dz ? v : 0.0f;
    };
    *current = half(axes[axis]);
    *previous = half(previousAxes[axis]);
    return true;
}

float Gamepad::ButtonValue(int32_t button) const {
    float current = 0.0f, previous = 0.0f;
    return ReadButton(button, &current, &previous) ? current : 0.0f;
}

// Held checks only the current value against buttonThreshold; pressed and released also need the
// previous value on the other side of it.
bool Gamepad::ButtonHeld(int32_t button) const {
    float current = 0.0f, previous = 0.0f;
    return ReadButton(button, &current, &previous) && current >= buttonThreshold;
}

// True only on the step where the value first reaches the threshold.
bool Gamepad::ButtonPressed(int32_t button) const {
    float current = 0.0f, previous = 0.0f;
    return ReadButton(button, &current, &previous) && current >= buttonThreshold && previous < buttonThreshold;
}

bool Gamepad::ButtonReleased(int32_t button) const {
    float current = 0.0f, previous = 0.0f;
    return ReadButton(button, &current, &previous) && current < buttonThreshold && previous >= buttonThreshold;
}

// Gamepad axis numbers are translated first. kGamepadCrossRead makes the axis read a button's
// value instead, and kGamepadNegateAxis flips the sign. Numbers out of range give 0.
float Gamepad::AxisValue(int32_t axisNumber) const {
    int32_t a = TranslateAxis(axisNumber);
    if (a < 0) return 0.0f;
    if ((a & kGamepadCrossRead) != 0) {
        int32_t b = a & ~kGamepadCrossRead;
        return b < buttonCount ? buttons[b] : 0.0f;
    }
    const float sign = (a & kGamepadNegateAxis) != 0 ? -1.0f : 1.0f;
    const int32_t index = a & ~kGamepadNegateAxis;
    if (index >= axisCount) return 0.0f;
    float v = axes[index];
    const float dz = axisDeadZone;
    // The dead zone is cut out and the rest is stretched back to full range: with a dead zone of
    // 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, 0.1 gives 0, and 1 stays 1.
    if (dz > 0.0f) {
        const float magnitude = std::fabs(v);
        const float direction = v < 0.0f ? -1.0f : 1.0f;
        // With a dead zone of 1 or more, any value at or beyond it snaps to -1 or 1 instead of
        // being divided.
        if (magnitude < dz)
            v = 0.0f;
        else if (dz >= 1.0f)
            v = direction;
        else
            v = direction * (magnitude - dz) / (1.0f - dz);
    }
    return sign * v;
}

int32_t Gamepad_GetCount() { return static_cast<int32_t>(s_Gamepads.size()); }

// Shrinking drops the mappings of the gamepads past the new count and deletes them; growing adds
// null entries for Gamepad_Create to fill. An unchanged count does nothing.
void Gamepad_SetCount(int32_t count) {
    MainConsole->Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0) count = 0;
    if (count == Gamepad_GetCount()) return;
    for (size_t i = static_cast<size_t>(count); i < s_Gamepads.size(); ++i) {
        if (s_Gamepads[i] != nullptr) s_Gamepads[i]->DropMapping();
        delete s_Gamepads[i];
    }
    s_Gamepads.resize(static_cast<size_t>(count), nullptr);
}

// Null for an index out of range and for an entry never created.
Gamepad* Gamepad_Get(int32_t index) {
    if (index < 0 || index >= Gamepad_GetCount()) return nullptr;
    return s_Gamepads[static_cast<size_t>(index)];
}

// Only indices within the current count are accepted. An existing gamepad at the index is deleted
// and replaced, so earlier pointers to it become invalid.
Gamepad* Gamepad_Create(int32_t index, int32_t buttons, int32_t axes) {
    if (index < 0 || index >= Gamepad_GetCount()) return nullptr;
    Gamepad*& slot = s_Gamepads[static_cast<size_t>(index)];
    if (slot != nullptr) {
        slot->DropMapping();
        delete slot;
    }
    slot = new Gamepad(buttons, axes);
    return slot;
}

// Entries are nulled before Gamepad_SetCount(0), so its shrink loop deletes nothing twice.
void Gamepad_DestroyAll() {
    for (Gamepad*& g : s_Gamepads) {
        if (g != nullptr) g->DropMapping();
        delete g;
        g = nullptr;
    }
    Gamepad_SetCount(0);
}

// An event is posted only on a real change. A disconnect always zeroes present and previous state
// and unsets every option, so a pad never reads as held or moved while it is gone.
void Gamepad_SetConnected(Gamepad* gamepad, bool connected) {
    if (gamepad == nullptr) return;
    const bool changed = gamepad->connected != connected;
    gamepad->connected = connected;
    if (changed) PostConnection(connected ? "gamepad discovered" : "gamepad lost", IndexOf(gamepad));
    if (!connected) {
        std::fill(gamepad->buttons.begin(), gamepad->buttons.end(), 0.0f);
        std::fill(gamepad->previousButtons.begin(), gamepad->previousButtons.end(), 0.0f);
        std::fill(gamepad->axes.begin(), gamepad->axes.end(), 0.0f);
        std::fill(gamepad->previousAxes.begin(), gamepad->previousAxes.end(), 0.0f);
        std::fill(gamepad->hats.begin(), gamepad->hats.end(), 0);
        std::fill(gamepad->previousHats.begin(), gamepad->previousHats.end(), 0);
        for (GamepadOption& option : gamepad->options) {
            option.value = 0.0;
            option.set = false;
        }
    }
}

// Posts "gamepad discovered" again for every connected pad, without changing any state.
void Gamepad_RepostConnected() {
    for (size_t i = 0; i < s_Gamepads.size(); ++i)
        if (s_Gamepads[i] != nullptr && s_Gamepads[i]->connected)
            PostConnection("gamepad discovered", static_cast<int32_t>(i));
}

void Gamepad_AnnounceConnected() { Gamepad_RepostConnected(); }

// Replaces the gamepad's mapping with the one found for the GUID, which may be null, and stores
// the GUID as 32-character hex text.
void Gamepad_AssignMappingByGuid(Gamepad* gamepad, const uint8_t guid[16]) {
    if (gamepad == nullptr) return;
    gamepad->DropMapping();
    char text[33];
    GamepadMapping_GuidToText(guid, text);
    gamepad->guid = text;
    gamepad->mapping = GamepadMapping_FindByGuid(guid);
}

// Builds the mapped layout: 17 buttons, then 4 axes from the mapping's entries, then every raw
// button and axis that no entry used. An entry can read a hat direction, a raw button or a raw
// axis, whatever its output. A hat gives 0 or 1, an axis read as a button is scaled to 0 .. 1 like
// a trigger, and a button read as an axis gives its raw value.
void Gamepad_ApplyMapping(Gamepad* gamepad, const GamepadRawState& device) {
    if (gamepad == nullptr) return;
    const GamepadMapping* mapping = gamepad->mapping;
    if (mapping == nullptr) {
        Gamepad_ApplyRaw(gamepad, device);
        return;
    }
    const int32_t nb = std::max(device.buttonCount, 0);
    const int32_t na = std::max(device.axisCount, 0);
    const int32_t nh = std::max(device.hatCount, 0);
    std::vector<bool> buttonUsed(static_cast<size_t>(nb), false);
    std::vector<bool> axisUsed(static_cast<size_t>(na), false);

    // Entry indices may name raw buttons, axes or hats the device lacks:
    // those read as nothing.
    auto hatOn = [&](const GamepadMappingEntry& e) {
        return e.index >= 0 && e.index < nh && (device.hats[e.index] & e.hatMask) != 0 ? 1.0f : 0.0f;
    };
    auto rawButton = [&](const GamepadMappingEntry& e) -> const uint8_t* {
        return e.index >= 0 && e.index < nb ? &device.buttons[e.index] : nullptr;
    };
    auto rawAxis = [&](const GamepadMappingEntry& e) -> const int16_t* {
        return e.index >= 0 && e.index < na ? &device.axes[e.index] : nullptr;
    };

    std::vector<float> buttons;
    buttons.reserve(static_cast<size_t>(17 + nb));
    for (int32_t out = 0; out < 17; ++out) {
        // Outputs 0 .. 15 take the entry with the same number; the seventeenth reads the
        // kGamepadEntryBack entry.
        const GamepadMappingEntry& e = mapping->entries[out < 16 ? out : kGamepadEntryBack];
        float value = 0.0f;
        if (e.kind == GamepadEntryKind::Hat) {
            value = hatOn(e);
        } else if (e.kind == GamepadEntryKind::Button) {
            if (const uint8_t* raw = rawButton(e)) {
                value = ButtonFromRaw(*raw);
                // Only button entries mark a raw button as used. A raw axis read here as a trigger
                // is not marked, so it also appears among the extra axes.
                buttonUsed[static_cast<size_t>(e.index)] = true;
            }
        } else if (e.kind == GamepadEntryKind::Axis) {
            if (const int16_t* raw = rawAxis(e)) value = TriggerFromRaw(*raw);
        }
        buttons.push_back(value);
    }

    std::vector<float> axes;
    axes.reserve(static_cast<size_t>(4 + na));
    for (int32_t out = 0; out < 4; ++out) {
        // The four axes read the entries from kGamepadEntryLeftX on.
        const GamepadMappingEntry& e = mapping->entries[kGamepadEntryLeftX + out];
        float value = 0.0f;
        if (e.kind == GamepadEntryKind::Hat) {
            value = hatOn(e);
        } else if (e.kind == GamepadEntryKind::Button) {
            if (const uint8_t* raw = rawButton(e)) value = static_cast<float>(*raw);
        } else if (e.kind == GamepadEntryKind::Axis) {
            if (const int16_t* raw = rawAxis(e)) {
                // -32768 gives -1 and 32767 gives just under 1.
                value = *raw / 32768.0f;
                axisUsed[static_cast<size_t>(e.index)] = true;
            }
        }
        axes.push_back(value);
    }

    // Leftover raw buttons are appended with their raw value, so a repeat reads 2 here.
    for (int32_t i = 0; i < nb; ++i)
        if (!buttonUsed[static_cast<size_t>(i)]) buttons.push_back(static_cast<float>(device.buttons[i]));
    for (int32_t i = 0; i < na; ++i)
        if (!axisUsed[static_cast<size_t>(i)]) axes.push_back(device.axes[i] / 32768.0f);

    // Resizing to the built lengths before the update keeps Gamepad_Update's copies within the
    // vectors.
    gamepad->SetCounts(static_cast<int32_t>(buttons.size()), static_cast<int32_t>(axes.size()), nh);
    Gamepad_Update(gamepad, buttons.data(), axes.data(), device.hats);
}

// Without a mapping, each raw button becomes 0 or 1 and each raw axis is scaled to 0 .. 1 like a
// trigger, so a centred stick reads 0.5.
void Gamepad_ApplyRaw(Gamepad* gamepad, const GamepadRawState& device) {
    if (gamepad == nullptr) return;
    const int32_t nb = std::max(device.buttonCount, 0);
    const int32_t na = std::max(device.axisCount, 0);
    const int32_t nh = std::max(device.hatCount, 0);
    std::vector<float> buttons(static_cast<size_t>(nb));
    std::vector<float> axes(static_cast<size_t>(na));
    for (int32_t i = 0; i < nb; ++i) buttons[static_cast<size_t>(i)] = ButtonFromRaw(device.buttons[i]);
    for (int32_t i = 0; i < na; ++i) axes[static_cast<size_t>(i)] = TriggerFromRaw(device.axes[i]);
    gamepad->SetCounts(nb, na, nh);
    Gamepad_Update(gamepad, buttons.data(), axes.data(), device.hats);
}

// Each array must hold at least the gamepad's current count. A null array leaves that part's
// current values as they were, while its previous values still take the old current ones, so
// pressed and released edges clear after one step.
void Gamepad_Update(Gamepad* gamepad, const float* buttons, const float* axes, const int32_t* hats) {
    if (gamepad == nullptr) return;
    gamepad->previousButtons = gamepad->buttons;
    gamepad->previousAxes = gamepad->axes;
    if (buttons != nullptr) std::copy(buttons, buttons + gamepad->buttonCount, gamepad->buttons.begin());
    if (axes != nullptr) std::copy(axes, axes + gamepad->axisCount, gamepad->axes.begin());
    gamepad->previousHats = gamepad->hats;
    if (hats != nullptr) std::copy(hats, hats + gamepad->hatCount, gamepad->hats.begin());
}
