/*
 * Drives the 32 device slots behind the gamepads: it opens each /dev/input/eventN, probes it into
 * a button, axis and hat layout and a GUID, and turns pending input events into raw state.
 * Evdev_Probe fills keyMap, axisMap and the calibration, which Evdev_ReadEvents and
 * Evdev_ResyncAxes then use to place each event. Gamepad_PollAll passes the raw arrays to the
 * gamepad, through a mapping or as they stand. The slots and the poll counter are file-level state
 * shared by all these functions.
 */
#include "engine/platform/evdev_joystick.h"

#include <linux/input.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/platform/evdev_io.h"
#include "engine/platform/gamepad.h"
#include "engine/platform/gamepad_mapping.h"

namespace {

// Slot i holds the device at /dev/input/event{i} and feeds gamepad i.
EvdevJoystick s_Slots[kEvdevSlotCount];
// Counts calls to Gamepad_PollAll; its remainder modulo the slot count picks the closed slot
// retried on that call.
uint64_t s_PollCounter = 0;

// Reads per step of one device: a device that never runs dry must not hold
// the frame forever.
constexpr int kMaxReadsPerPoll = 256;

// Direction bits indexed by y * 3 + x, with each component 0, 1 or 2 (see Evdev_HatState).
constexpr int32_t kHatTable[9] = {9, 1, 3, 8, 0, 2, 12, 4, 6};

// Each entry packs a vendor id in the high 16 bits and a product id in the low 16, the same way
// Evdev_IsKnownNonJoystick builds its lookup value.
constexpr uint32_t kNonJoysticks[] = {
    0x045E009D, 0x045E00B0, 0x045E00B4, 0x045E0730, 0x045E0745, 0x045E0748, 0x045E0750, 0x045E0768,
    0x045E0773, 0x045E07A5, 0x045E07B2, 0x045E0800, 0x056A0010, 0x056A0011, 0x056A0012, 0x056A0013,
    0x056A0014, 0x056A0015, 0x056A0016, 0x056A0017, 0x056A0016, 0x056A0017, 0x056A0018, 0x056A0019,
    0x056A00D1, 0x09DA054F, 0x09DA3043, 0x09DA31B5, 0x09DA3997, 0x09DA3F8B, 0x09DA51F4, 0x09DA5589,
    0x09DA7B22, 0x09DA7F2D, 0x09DA8090, 0x09DA9066, 0x09DA9090, 0x09DA90C0, 0x09DAF012, 0x09DAF32A,
    0x09DAF613, 0x09DAF624, 0x1D57AD03, 0x1E7D2E4A, 0x20A0422D, 0x2516001F, 0x25160028};

// Bit n of a little-endian bit array as EVIOCGBIT fills it. Numbers outside 0 .. bitCount - 1 read
// as unset, so callers pass the array's size in bits (64 for 8 bytes, 768 for 96).
bool TestBit(const uint8_t* bits, int bitCount, int n) {
    return n >= 0 && n < bitCount && ((bits[n / 8] >> (n % 8)) & 1) != 0;
}

bool IsHatCode(int code) { return code >= ABS_HAT0X && code <= ABS_HAT3Y; }

// The path comes from the index. A failed open leaves fd negative, and Gamepad_PollAll retries the
// slot later; a successful one is probed at once against gamepad i.
void OpenSlot(int32_t i) {
    EvdevJoystick& slot = s_Slots[i];
    snprintf(slot.path, sizeof slot.path, "/dev/input/event%d", i);
    slot.fd = Evdev_GetIO().Open(slot.path);
    if (slot.fd >= 0) Evdev_Probe(i, Gamepad_Get(i));
}

// Writes a 16-bit word low byte first, so word 2 fills GUID bytes 4 and 5.
void PutGuidWord(uint8_t* guid, int word, uint16_t value) {
    guid[word * 2] = static_cast<uint8_t>(value & 0xFF);
    guid[word * 2 + 1] = static_cast<uint8_t>(value >> 8);
}

void PrintAbsInfo(const input_absinfo& info) {
    MainConsole->Output("Values = { %d, %d, %d, %d, %d }\n", info.value, info.minimum, info.maximum, info.fuzz,
                        info.flat);
}

}  // namespace

// Every map entry starts as "none", so codes the probe doesn't find never point at a button or
// axis.
EvdevJoystick::EvdevJoystick() {
    std::fill(std::begin(keyMap), std::end(keyMap), kEvdevNoButton);
    std::fill(std::begin(axisMap), std::end(axisMap), kEvdevNoAxis);
}

// Components outside 0 .. 2 give no direction bits at all.
int32_t Evdev_HatState(int32_t x, int32_t y) {
    if (x < 0 || x > 2 || y < 0 || y > 2) return 0;
    return kHatTable[y * 3 + x];
}

// Works on twice the value so the centre (min + max) needs no division. Example: min 0, max 255,
// flat 15 gives coefficients 225, 285 and 2^28 / 195 = 1376592. Value 128 doubles to 256, which is
// inside the band, so it reads 0. Value 200 doubles to 400; minus 285 is 115; times 1376592,
// shifted right 13, is 19324. Value 255 gives 37809, which is clamped to 32767.
int32_t Evdev_CorrectAxis(const EvdevAxisCalibration& c, int32_t value) {
    int64_t w = value;
    if (c.used) {
        w = 2 * static_cast<int64_t>(value);
        if (w > c.coef[0] && w < c.coef[1]) {
            w = 0;
        } else {
            // Above the band the upper edge is subtracted and below it the lower one, so the
            // output starts from 0 at each edge of the flat zone.
            w -= w > c.coef[0] ? c.coef[1] : c.coef[0];
            // coef[2] is 2^28 / span and the shift removes 2^13, so the span is scaled to about
            // 2^15.
            w = (w * c.coef[2]) >> 13;
        }
    }
    // An uncalibrated value passes through unchanged when it already fits in 16 bits.
    return static_cast<int32_t>(std::clamp<int64_t>(w, -32768, 32767));
}

bool Evdev_IsKnownNonJoystick(uint16_t vendor, uint16_t product) {
    const uint32_t id = (static_cast<uint32_t>(vendor) << 16) | product;
    for (uint32_t entry : kNonJoysticks)
        if (entry == id) return true;
    return false;
}

// Probes an open slot in three stages. The capability bits decide whether the device is a
// joystick; the id and name give its GUID and mapping; a second round of bit queries numbers its
// buttons, axes and hats. It ends by resizing the gamepad and marking it disconnected, so the next
// Gamepad_PollAll connects it and posts the discovery.
void Evdev_Probe(int32_t index, Gamepad* gamepad) {
    if (index < 0 || index >= kEvdevSlotCount) return;
    EvdevJoystick& slot = s_Slots[index];
    EvdevIO& io = Evdev_GetIO();
    MainConsole->Output("GAMEPAD: Enumerating %d\n", slot.fd);

    uint8_t evBits[8] = {}, keyBits[96] = {}, absBits[8] = {}, relBits[8] = {};
    const int nEv = io.GetBits(slot.fd, 0, evBits, sizeof evBits);
    const int nKey = io.GetBits(slot.fd, EV_KEY, keyBits, sizeof keyBits);
    const int nAbs = io.GetBits(slot.fd, EV_ABS, absBits, sizeof absBits);
    // On any failed query all three arrays are cleared, so the device is treated as having no keys
    // or axes rather than half-read bits.
    if (nEv < 0 || nKey < 0 || nAbs < 0) {
        MainConsole->Output("Something not big enough 1 : nEVBIT=%d, nKEYBIT=%d, nABSBIT=%d\n", nEv, nKey, nAbs);
        memset(evBits, 0, sizeof evBits);
        memset(keyBits, 0, sizeof keyBits);
        memset(absBits, 0, sizeof absBits);
    }
    // A joystick needs key and absolute events and at least the X and Y axes.
    bool joystick = TestBit(evBits, 64, EV_KEY) && TestBit(evBits, 64, EV_ABS) && TestBit(absBits, 64, ABS_X) &&
                    TestBit(absBits, 64, ABS_Y);
    if (!joystick) MainConsole->Output("Something not big enough 2\n");

    char name[129] = {};
    // The buffer holds one byte beyond the 128 the query may write, so the name always stays
    // terminated.
    if (io.GetName(slot.fd, name, 128) < 0) {
        MainConsole->Output("Nae name\n");
        name[0] = '\0';
    }
    name[128] = '\0';
    input_id id = {};
    if (io.GetId(slot.fd, &id) < 0) {
        MainConsole->Output("no EBIOCGID\n");
        id = {};
    }
    // The listed ids are refused even when the device shows joystick axes.
    if (Evdev_IsKnownNonJoystick(id.vendor, id.product)) joystick = false;

    // The GUID is cleared first so no bytes of an earlier device survive.
    memset(slot.guid, 0, sizeof slot.guid);
    if (joystick) {
        MainConsole->Output("Joystick: %s, bustype = %d, vendor = 0x%.4x, product = 0x%.4x, version = %d\n", name,
                            id.bustype, id.vendor, id.product, id.version);
        // GUID layout: word 0 is the bus type, and vendor, product and version go in words 2, 4
        // and 6, each little-endian; the odd words stay zero.
        PutGuidWord(slot.guid, 0, id.bustype);
        if (id.vendor != 0 && id.product != 0) {
            PutGuidWord(slot.guid, 2, id.vendor);
            PutGuidWord(slot.guid, 4, id.product);
            PutGuidWord(slot.guid, 6, id.version);
        } else {
            // Without both a vendor and a product, up to 12 bytes of the name go in from byte 4
            // on, filling bytes 4 .. 15.
            memcpy(slot.guid + 4, name, strnlen(name, 12));
        }
        // 32 hex characters plus the terminator.
        char hex[33];
        GamepadMapping_GuidToText(slot.guid, hex);
        MainConsole->Output("looks like a joystick with guid : %s\n", hex);
    } else {
        MainConsole->Output("!!!!!Hmmmm we don't think this is a joystick!!!!!\n");
    }

    memcpy(slot.name, name, sizeof slot.name);
    // A null mapping is allowed; Gamepad_PollAll looks it up again when it connects the device.
    slot.mapping = GamepadMapping_FindByGuid(slot.guid);
    if (slot.mapping == nullptr) MainConsole->Output("Unable to find mapping for device \"%s\"\n", slot.name);

    // Evdev_ReadEvents depends on this: a device with nothing pending must return at once rather
    // than block the frame.
    io.SetNonBlocking(slot.fd);

    // Counts, maps and calibration are rebuilt from scratch so a reprobe never keeps numbers from
    // the previous device in the slot.
    slot.buttonCount = slot.axisCount = slot.hatCount = slot.ballCount = 0;
    std::fill(std::begin(slot.keyMap), std::end(slot.keyMap), kEvdevNoButton);
    std::fill(std::begin(slot.axisMap), std::end(slot.axisMap), kEvdevNoAxis);
    for (EvdevAxisCalibration& c : slot.calibration) c = EvdevAxisCalibration{};
    memset(keyBits, 0, sizeof keyBits);
    memset(absBits, 0, sizeof absBits);
    const bool keysOk = io.GetBits(slot.fd, EV_KEY, keyBits, sizeof keyBits) >= 0;
    const bool absOk = io.GetBits(slot.fd, EV_ABS, absBits, sizeof absBits) >= 0;
    const bool relOk = io.GetBits(slot.fd, EV_REL, relBits, sizeof relBits) >= 0;
    if (keysOk && absOk && relOk) {
        // Buttons are numbered in the order found; each key code gets the next number.
        auto addButton = [&slot](int code) {
            MainConsole->Output("Joystick has button: 0x%x\n", code);
            slot.keyMap[code] = static_cast<uint16_t>(slot.buttonCount++);
        };
        // Codes from BTN_JOYSTICK up are numbered first and the lower codes after them, so a pad's
        // own buttons get the smallest numbers.
        for (int code = BTN_JOYSTICK; code < kEvdevKeyCodes; ++code)
            if (TestBit(keyBits, 768, code)) addButton(code);
        for (int code = 0; code < BTN_JOYSTICK; ++code)
            if (TestBit(keyBits, 768, code)) addButton(code);

        // Hat codes are skipped here because they are counted as hats below.
        for (int code = 0; code < 63; ++code) {
            if (IsHatCode(code) || !TestBit(absBits, 64, code)) continue;
            input_absinfo info = {};
            if (io.GetAbs(slot.fd, code, &info) < 0) continue;
            MainConsole->Output("Joystick has absolute axis: 0x%.2x\n", code);
            PrintAbsInfo(info);
            slot.axisMap[code] = static_cast<uint8_t>(slot.axisCount++);
            EvdevAxisCalibration& c = slot.calibration[code];
            // A fixed axis (minimum equal to maximum) stays uncalibrated and passes raw values
            // through.
            if (info.minimum == info.maximum) {
                c.used = false;
            } else {
                const int64_t min = info.minimum, max = info.maximum, flat = info.flat;
                c.used = true;
                // coef[0] and coef[1] are the doubled edges of the flat zone around the centre;
                // with min -32768, max 32767 and flat 0, both are -1.
                c.coef[0] = min + max - 2 * flat;
                c.coef[1] = min + max + 2 * flat;
                const int64_t divisor = max - min - 4 * flat;
                // A zero span (flat zone covering the whole range) gives a zero scale, so the axis
                // always reads 0.
                c.coef[2] = divisor != 0 ? (int64_t{1} << 28) / divisor : 0;
            }
        }

        for (int h = 0; h < kEvdevMaxHats; ++h) {
            const int x = ABS_HAT0X + 2 * h, y = ABS_HAT0Y + 2 * h;
            // A hat counts when either component is reported, but only its X component is queried.
            if (!TestBit(absBits, 64, x) && !TestBit(absBits, 64, y)) continue;
            input_absinfo info = {};
            if (io.GetAbs(slot.fd, x, &info) < 0) continue;
            MainConsole->Output("Joystick has hat %d\n", h);
            PrintAbsInfo(info);
            ++slot.hatCount;
        }

        // Relative X or Y counts as a single ball.
        if (TestBit(relBits, 64, REL_X) || TestBit(relBits, 64, REL_Y)) ++slot.ballCount;
    }
    // Every hat starts centred (1, 1), whatever the probe found.
    for (auto& pair : slot.hatPairs) pair[0] = pair[1] = 1;
    slot.rawButtons.assign(static_cast<size_t>(slot.buttonCount), 0);
    slot.rawAxes.assign(static_cast<size_t>(slot.axisCount), 0);
    slot.rawHats.assign(static_cast<size_t>(slot.hatCount), 0);

    if (gamepad != nullptr) {
        // The gamepad's hat count is kept as it was; only buttons and axes follow the device.
        gamepad->SetCounts(slot.buttonCount, slot.axisCount, gamepad->hatCount);
        gamepad->SetDescription(slot.mapping != nullptr ? slot.mapping->name : slot.name);
        // Left disconnected so that Gamepad_PollAll's connect path assigns the mapping and posts
        // "gamepad discovered".
        Gamepad_SetConnected(gamepad, false);
    }
}

// Reads the present value of each calibrated, non-hat axis with EVIOCGABS and stores it corrected,
// for times when change events were missed.
void Evdev_ResyncAxes(int32_t index) {
    if (index < 0 || index >= kEvdevSlotCount) return;
    EvdevJoystick& slot = s_Slots[index];
    EvdevIO& io = Evdev_GetIO();
    for (int code = 0; code < 63; ++code) {
        if (IsHatCode(code) || !slot.calibration[code].used) continue;
        input_absinfo info = {};
        if (io.GetAbs(slot.fd, code, &info) < 0) continue;
        const int32_t value = Evdev_CorrectAxis(slot.calibration[code], info.value);
        const int axis = slot.axisMap[code];
        MainConsole->Output("Joystick : Re-read Axis %d (%d) val= %d\n", axis, code, value);
        if (axis != kEvdevNoAxis && axis < slot.axisCount) slot.rawAxes[static_cast<size_t>(axis)] =
            static_cast<int16_t>(value);
    }
}

void Evdev_ReadEvents(int32_t index) {
    if (index < 0 || index >= kEvdevSlotCount) return;
    EvdevJoystick& slot = s_Slots[index];
    // Events only report changes, so the first read takes every axis's present value before
    // draining the queue.
    if (!slot.firstReadDone) {
        Evdev_ResyncAxes(index);
        slot.firstReadDone = true;
    }
    EvdevIO& io = Evdev_GetIO();
    input_event events[32];
    // At most 256 reads of up to 32 events each per call.
    for (int reads = 0; reads < kMaxReadsPerPoll; ++reads) {
        const long got = io.Read(slot.fd, events, sizeof events);
        if (got <= 0) break;
        // The count rounds down to whole input_event records, so a partial record is dropped.
        const size_t count = std::min(static_cast<size_t>(got), sizeof events) / sizeof(input_event);
        for (size_t e = 0; e < count; ++e) {
            const input_event& ev = events[e];
            if (ev.type == EV_SYN) {
                // SYN_DROPPED means the kernel discarded events, so axis values are read afresh;
                // buttons and hats keep their last reported values.
                if (ev.code == SYN_DROPPED) {
                    MainConsole->Output("Event SYN_DROPPED detected");
                    Evdev_ResyncAxes(index);
                }
            } else if (ev.type == EV_KEY) {
                // Codes beyond keyMap are ignored.
                if (ev.code >= kEvdevKeyCodes) continue;
                const int button = slot.keyMap[ev.code];
                if (button != kEvdevNoButton && button < slot.buttonCount)
                    slot.rawButtons[static_cast<size_t>(button)] = static_cast<uint8_t>(ev.value);
            } else if (ev.type == EV_ABS) {
                if (IsHatCode(ev.code)) {
                    // Hat codes come in x, y pairs; for example, ABS_HAT1Y is hat 1, component 1.
                    const int h = (ev.code - ABS_HAT0X) / 2;
                    const int component = (ev.code - ABS_HAT0X) % 2;
                    // Any negative value becomes 0, zero becomes 1 and any positive value becomes
                    // 2, matching hatPairs.
                    const int32_t value = ev.value < 0 ? 0 : (ev.value == 0 ? 1 : 2);
                    // Only a changed component recomputes the hat. Hats past hatCount update
                    // hatPairs but no raw state.
                    if (slot.hatPairs[h][component] != value) {
                        slot.hatPairs[h][component] = value;
                        if (h < slot.hatCount)
                            slot.rawHats[static_cast<size_t>(h)] =
                                Evdev_HatState(slot.hatPairs[h][0], slot.hatPairs[h][1]);
                    }
                } else if (ev.code < kEvdevAxisCodes) {
                    // An axis without calibration passes through unscaled.
                    const int32_t value = Evdev_CorrectAxis(slot.calibration[ev.code], ev.value);
                    const int axis = slot.axisMap[ev.code];
                    if (axis != kEvdevNoAxis && axis < slot.axisCount)
                        slot.rawAxes[static_cast<size_t>(axis)] = static_cast<int16_t>(value);
                }
            }
        }
    }
}

// Sets the count to 32 gamepads and creates each with 16 buttons and 4 axes; the probe of each
// opened slot then resizes its gamepad to the device.
void Gamepad_InitDevices() {
    MainConsole->Output("GAMEPAD: Initialising Ubuntu support\n");
    Gamepad_SetCount(kEvdevSlotCount);
    for (int32_t i = 0; i < kEvdevSlotCount; ++i) {
        // Gamepad_Create deletes and replaces any gamepad already at this index.
        Gamepad_Create(i, 16, 4);
        // A slot still open from an earlier pass is opened afresh.
        if (s_Slots[i].fd >= 0) {
            Evdev_GetIO().Close(s_Slots[i].fd);
            s_Slots[i].fd = -1;
        }
        OpenSlot(i);
    }
}

// Each call retries one closed slot, so a slot without a device is tried once every 32 calls. An
// open slot whose path has vanished is closed and disconnected; a newly opened one is connected
// with its mapping found by GUID. Then the events are drained, and the raw arrays, which point
// into the slot, go through the mapping or are applied as they stand.
void Gamepad_PollAll() {
    ++s_PollCounter;
    EvdevIO& io = Evdev_GetIO();
    for (int32_t i = 0; i < kEvdevSlotCount; ++i) {
        EvdevJoystick& slot = s_Slots[i];
        Gamepad* gamepad = Gamepad_Get(i);
        if (slot.fd < 0) {
            // With counter values 1, 2, ..., slot 1 is tried on the first call and slot 0 on the
            // 32nd.
            if (s_PollCounter % kEvdevSlotCount == static_cast<uint64_t>(i)) OpenSlot(i);
            continue;
        }
        // A removed device is noticed by its path, not by a read error.
        if (!io.PathExists(slot.path)) {
            io.Close(slot.fd);
            slot.fd = -1;
            Gamepad_SetConnected(gamepad, false);
            continue;
        }
        if (gamepad == nullptr) continue;
        if (!gamepad->connected) {
            // Runs on every connect, so a device plugged back in picks up a mapping added since
            // its probe.
            Gamepad_AssignMappingByGuid(gamepad, slot.guid);
            slot.mapping = gamepad->mapping;
            if (slot.mapping != nullptr) gamepad->SetDescription(slot.mapping->name);
            Gamepad_SetConnected(gamepad, true);
        }
        Evdev_ReadEvents(i);
        // The raw state only borrows the slot's vectors and is used within this iteration.
        GamepadRawState raw;
        raw.buttonCount = slot.buttonCount;
        raw.axisCount = slot.axisCount;
        raw.hatCount = slot.hatCount;
        raw.buttons = slot.rawButtons.data();
        raw.axes = slot.rawAxes.data();
        raw.hats = slot.rawHats.data();
        if (gamepad->mapping != nullptr)
            Gamepad_ApplyMapping(gamepad, raw);
        else
            Gamepad_ApplyRaw(gamepad, raw);
    }
}

// The slots' files stay open; Evdev_ResetSlots closes them.
void Gamepad_ShutdownAll() { Gamepad_DestroyAll(); }

EvdevJoystick* Evdev_GetSlot(int32_t index) {
    return index >= 0 && index < kEvdevSlotCount ? &s_Slots[index] : nullptr;
}

// Assigning a fresh EvdevJoystick sets fd back to -1 and every map entry back to "none".
void Evdev_ResetSlots() {
    for (EvdevJoystick& slot : s_Slots) {
        if (slot.fd >= 0) Evdev_GetIO().Close(slot.fd);
        slot = EvdevJoystick();
    }
    s_PollCounter = 0;
}
