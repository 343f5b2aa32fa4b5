/*
 * Input is kept in two copies: a live state that window events write (IO_KeyPress, IO_MouseDown,
 * IO_CharTyped, IO_SetPointer) and a step state that every script query reads. Each step,
 * IO_BeginStep drops the step state's pressed, released and wheel flags, and a following IO_Latch
 * copies held flags, text, keys and pointer from live to step. Latch also ORs in the live edges
 * and then clears them, so an edge seen between two latches lasts one step. Incoming keys pass
 * through g_KeyMap, which is all zero until IO_ResetKeyMap or IO_ResetState makes it the identity.
 * Only mouse device 0 is ever written here.
 */
#include "engine/platform/io_input.h"

#include <cctype>
#include <cstring>

namespace {

InputStepState g_InputStep;
InputLiveState g_InputLive;
// Zero-initialised, so before the first reset every key maps to 0.
int32_t g_KeyMap[IO_KEY_COUNT];

// Set by the first IO_Latch and never cleared, not even by IO_ResetState, so the live state is
// seeded from the step state only once per process.
bool g_FirstLatchDone = false;
// Room for IO_TEXT_MAX code points at up to 4 UTF-8 bytes each, plus the terminator.
char g_KeyboardStringUtf8[IO_TEXT_MAX * 4 + 1];

bool KeyInRange(int k) { return k >= 0 && k < IO_KEY_COUNT; }
// Buttons are 1-based and stored at index button - 1.
bool ButtonInRange(int b) { return b >= 1 && b <= IO_MOUSE_BUTTONS; }
bool DeviceInRange(int d) { return d >= 0 && d < IO_MOUSE_DEVICES; }

// The cap stops the count at IO_TEXT_MAX when the buffer holds no terminator.
int TextLength(const int32_t* text) {
    int n = 0;
    while (n < IO_TEXT_MAX && text[n] != 0) ++n;
    return n;
}

// One row of the keysym table; IO_TranslateKeysym takes the first row whose keysym matches.
struct KeysymEntry {
    unsigned long keysym;
    int key;
};

// Key symbols with a fixed virtual key; everything else goes by its character.
constexpr KeysymEntry kKeysymTable[] = {
    {0xFF08, 8},   {0xFF09, 9},   {0xFF0D, 13},  {0xFF13, 19},  {0xFFE5, 20},  {0xFF1B, 27},
    {0x20, 32},    {0xFF55, 33},  {0xFF56, 34},  {0xFF57, 35},  {0xFF50, 36},  {0xFF51, 37},
    {0xFF52, 38},  {0xFF53, 39},  {0xFF54, 40},  {0xFF63, 45},  {0xFFFF, 46},  {0xFFEB, 91},
    {0xFFEC, 92},  {0xFF67, 93},  {0xFFB0, 96},  {0xFFB1, 97},  {0xFFB2, 98},  {0xFFB3, 99},
    {0xFFB4, 100}, {0xFFB5, 101}, {0xFFB6, 102}, {0xFFB7, 103}, {0xFFB8, 104}, {0xFFB9, 105},
    {0xFF9E, 96},  {0xFF9C, 97},  {0xFF99, 98},  {0xFF9B, 99},  {0xFF96, 100}, {0xFF9D, 101},
    {0xFF98, 102}, {0xFF95, 103}, {0xFF97, 104}, {0xFF9A, 105}, {0xFFAA, 106}, {0xFFAB, 107},
    {0xFFAD, 109}, {0xFFAE, 110}, {0xFF9F, 110}, {0xFFAF, 111}, {0xFFBE, 112}, {0xFFBF, 113},
    {0xFFC0, 114}, {0xFFC1, 115}, {0xFFC2, 116}, {0xFFC3, 117}, {0xFFC4, 118}, {0xFFC5, 119},
    {0xFFC6, 120}, {0xFFC7, 121}, {0xFFC8, 128}, {0xFFC9, 129}, {0xFFE1, 160}, {0xFFE2, 161},
    {0xFFE3, 162}, {0xFFE4, 163}, {0xFFE9, 164}, {0xFFEA, 165}, {0xFE03, 165}, {0x3B, 186},
    {0x3D, 187},   {0x2C, 188},   {0x2D, 189},   {0x2E, 190},   {0x2F, 191},   {0x27, 192},
    {0x5B, 219},   {0x5C, 220},   {0x5D, 221},   {0x23, 222},   {0x60, 223},
};

// The generic key's live flags become the OR of the two side keys, all three looked up through the
// key map; if any mapped index is out of range nothing changes. A direct press of the generic key
// alone is overwritten with 0 here.
void MergeModifier(int left, int right, int generic) {
    int a = IO_KeyMap(left), b = IO_KeyMap(right), t = IO_KeyMap(generic);
    if (!KeyInRange(a) || !KeyInRange(b) || !KeyInRange(t)) return;
    InputLiveState& l = g_InputLive;
    l.keyPressed[t] = (l.keyPressed[a] || l.keyPressed[b]) ? 1 : 0;
    l.keyReleased[t] = (l.keyReleased[a] || l.keyReleased[b]) ? 1 : 0;
    l.keyHeld[t] = (l.keyHeld[a] || l.keyHeld[b]) ? 1 : 0;
}

// Keys 0 and 1 are not indices: 1 is true when any mark is set, 0 when none is. With only key 65
// held, key 1 gives true and key 0 false.
bool CheckKeyArray(const uint8_t* marks, int key) {
    if (key == 1 || key == 0) {
        bool any = false;
        for (int k = 0; k < IO_KEY_COUNT && !any; ++k) any = marks[k] != 0;
        return key == 1 ? any : !any;
    }
    return KeyInRange(key) && marks[key] != 0;
}

// Negative values also become U+FFFD, since the unsigned cast makes them huge. Example: 0xE9 gives
// 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
int EncodeUtf8(int32_t cp, char* out) {
    uint32_t c = static_cast<uint32_t>(cp);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Next code point of a 0-terminated UTF-8 text; a malformed byte stands for itself.
int32_t DecodeUtf8(const unsigned char*& p) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    // A stray continuation byte (0x80 to 0xBF) has no lead bits and returns itself.
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    if (extra == 0) return c;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. For C3 A9 it starts at 0x03,
    // then (0x03 << 6) | 0x29 gives 0xE9.
    int32_t cp = c & (0x3F >> extra);
    // A terminating 0 fails the continuation test, so decoding never reads past the end.
    for (int i = 0; i < extra; ++i) {
        if ((*p & 0xC0) != 0x80) return c;  // truncated sequence: keep the lead byte, resume after it
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

}  // namespace

void IO_ResetKeyMap() {
    for (int k = 0; k < IO_KEY_COUNT; ++k) g_KeyMap[k] = k;
}

// Keys outside the table pass through unmapped, so callers still range-check the result.
int IO_KeyMap(int key) { return KeyInRange(key) ? g_KeyMap[key] : key; }

// The value is not checked, and IO_KeyPress drops a key whose mapped value is out of range.
void IO_SetKeyMap(int key, int value) {
    if (KeyInRange(key)) g_KeyMap[key] = value;
}

const InputStepState& IO_StepState() { return g_InputStep; }
void IO_SetStepState(const InputStepState& state) { g_InputStep = state; }
const InputLiveState& IO_LiveState() { return g_InputLive; }
void IO_SetLiveState(const InputLiveState& state) { g_InputLive = state; }
int32_t IO_MouseX() { return g_InputStep.mouseX; }
int32_t IO_MouseY() { return g_InputStep.mouseY; }
// Devices other than 0 are never written here, so they read 0 unless set through IO_SetStepState.
int32_t IO_DeviceX(int32_t device) { return DeviceInRange(device) ? g_InputStep.deviceX[device] : 0; }
int32_t IO_DeviceY(int32_t device) { return DeviceInRange(device) ? g_InputStep.deviceY[device] : 0; }

// g_FirstLatchDone stays set, so the next latch does not seed the live state from the zeroed step
// state.
void IO_ResetState() {
    std::memset(&g_InputStep, 0, sizeof g_InputStep);
    std::memset(&g_InputLive, 0, sizeof g_InputLive);
    IO_ResetKeyMap();
}

// Clears device 0 of the step state. The pointer, stepCounter, previousKey and key map are kept.
void IO_Clear() {
    InputStepState& s = g_InputStep;
    InputLiveState& l = g_InputLive;
    std::memset(s.text, 0, sizeof s.text);
    std::memset(l.text, 0, sizeof l.text);
    l.textLength = 0;
    s.lastChar = l.lastChar = 0;
    s.lastKey = l.lastKey = 0;
    s.currentKey = l.currentKey = 0;
    std::memset(s.keyHeld, 0, sizeof s.keyHeld);
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(l.keyHeld, 0, sizeof l.keyHeld);
    std::memset(l.keyPressed, 0, sizeof l.keyPressed);
    std::memset(l.keyReleased, 0, sizeof l.keyReleased);
    s.lastButton[0] = s.currentButton[0] = 0;
    l.lastButton = l.currentButton = 0;
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        s.buttonHeld[0][b] = s.buttonPressed[0][b] = s.buttonReleased[0][b] = 0;
        l.buttonHeld[b] = l.buttonPressed[b] = l.buttonReleased[b] = 0;
    }
    s.wheelUp[0] = s.wheelDown[0] = 0;
    l.wheelUp = l.wheelDown = 0;
}

// This must come before IO_Latch in a step; the reverse order would wipe the edges the latch just
// ORed in.
void IO_BeginStep() {
    InputStepState& s = g_InputStep;
    ++s.stepCounter;
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(s.buttonPressed, 0, sizeof s.buttonPressed);
    std::memset(s.buttonReleased, 0, sizeof s.buttonReleased);
    std::memset(s.wheelUp, 0, sizeof s.wheelUp);
    std::memset(s.wheelDown, 0, sizeof s.wheelDown);
}

void IO_Latch() {
    InputStepState& s = g_InputStep;
    InputLiveState& l = g_InputLive;
    if (!g_FirstLatchDone) {
        // Values set before the first step (by scripts or builtins) survive it.
        g_FirstLatchDone = true;
        l.lastChar = s.lastChar;
        std::memcpy(l.text, s.text, sizeof l.text);
        l.text[IO_TEXT_MAX] = 0;
        l.textLength = TextLength(l.text);
        l.lastKey = s.lastKey;
        l.currentKey = s.currentKey;
        std::memcpy(l.keyHeld, s.keyHeld, sizeof l.keyHeld);
        std::memcpy(l.keyPressed, s.keyPressed, sizeof l.keyPressed);
        std::memcpy(l.keyReleased, s.keyReleased, sizeof l.keyReleased);
        l.lastButton = s.lastButton[0];
        l.currentButton = s.currentButton[0];
        std::memcpy(l.buttonHeld, s.buttonHeld[0], sizeof l.buttonHeld);
        std::memcpy(l.buttonPressed, s.buttonPressed[0], sizeof l.buttonPressed);
        std::memcpy(l.buttonReleased, s.buttonReleased[0], sizeof l.buttonReleased);
        l.wheelUp = s.wheelUp[0];
        l.wheelDown = s.wheelDown[0];
    }
    // Both the plain mouse position and device 0 take the live pointer.
    s.deviceX[0] = s.mouseX = l.pointerX;
    s.deviceY[0] = s.mouseY = l.pointerY;

    // Merging before the copy lets the generic keys' flags reach the step state in the same latch.
    MergeModifier(160, 161, 16);
    MergeModifier(162, 163, 17);
    MergeModifier(164, 165, 18);

    s.lastChar = l.lastChar;
    std::memcpy(s.text, l.text, sizeof s.text);
    s.lastKey = l.lastKey;
    s.currentKey = l.currentKey;
    std::memcpy(s.keyHeld, l.keyHeld, sizeof s.keyHeld);
    // Held flags are replaced, while edges are ORed in. A press and a release between two latches
    // show only as released, because IO_KeyRelease clears the live pressed flag.
    for (int k = 0; k < IO_KEY_COUNT; ++k) {
        s.keyPressed[k] |= l.keyPressed[k];
        s.keyReleased[k] |= l.keyReleased[k];
    }
    s.lastButton[0] = l.lastButton;
    s.currentButton[0] = l.currentButton;
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        s.buttonHeld[0][b] = l.buttonHeld[b];
        s.buttonPressed[0][b] |= l.buttonPressed[b];
        s.buttonReleased[0][b] |= l.buttonReleased[b];
    }
    // Wheel flags are replaced, not ORed.
    s.wheelUp[0] = l.wheelUp;
    s.wheelDown[0] = l.wheelDown;

    // Clearing the live edges reports each edge in one step only; held flags persist until
    // release.
    std::memset(l.keyPressed, 0, sizeof l.keyPressed);
    std::memset(l.keyReleased, 0, sizeof l.keyReleased);
    std::memset(l.buttonPressed, 0, sizeof l.buttonPressed);
    std::memset(l.buttonReleased, 0, sizeof l.buttonReleased);
    l.wheelUp = l.wheelDown = 0;
}

// Keysyms missing from the table go by their character's low byte. Bytes of 0x80 and up come back
// negative (0xE9 gives -23), which IO_KeyPress rejects. Letters are upper-cased, so 'a' (97) gives
// 65.
int IO_TranslateKeysym(unsigned long keysym, int character) {
    for (const KeysymEntry& e : kKeysymTable)
        if (e.keysym == keysym) return e.key;
    int c = static_cast<signed char>(static_cast<unsigned char>(character));
    if (c < 0) return c;
    return std::toupper(c);
}

// A key that is already held marks no new press, so repeated presses while held set pressed only
// once. previousKey keeps the earlier current key for IO_KeyRelease to fall back to.
void IO_KeyPress(int key) {
    int k = IO_KeyMap(key);
    if (!KeyInRange(k)) return;
    InputLiveState& l = g_InputLive;
    if (l.currentKey != l.previousKey) l.previousKey = l.currentKey;
    l.lastKey = k;
    l.currentKey = k;
    if (l.keyHeld[k] != 1) l.keyPressed[k] = 1;
    l.keyHeld[k] = 1;
}

void IO_KeyRelease(int key) {
    int k = IO_KeyMap(key);
    if (!KeyInRange(k)) return;
    InputLiveState& l = g_InputLive;
    // Releasing the current key falls back to previousKey while it is still held, otherwise to 0.
    // Example: hold A, press B, release B, and A is current again.
    if (l.currentKey == k) {
        int prev = l.previousKey;
        l.currentKey = (prev != k && KeyInRange(prev) && l.keyHeld[prev]) ? prev : 0;
    }
    l.keyHeld[k] = 0;
    l.keyPressed[k] = 0;
    l.keyReleased[k] = 1;
}

void IO_KeyPressSym(unsigned long keysym, int character) { IO_KeyPress(IO_TranslateKeysym(keysym, character)); }

void IO_KeyReleaseSym(unsigned long keysym, int character) {
    IO_KeyRelease(IO_TranslateKeysym(keysym, character));
}

// Only the low byte is kept. Any nonzero byte, even a control code, becomes lastChar. A full
// buffer restarts holding just its last character. Byte 8 removes one character, and other codes
// below 32 add nothing to the text.
void IO_CharTyped(int character) {
    int c = character & 0xFF;
    InputLiveState& l = g_InputLive;
    if (c != 0) l.lastChar = c;
    if (l.textLength >= IO_TEXT_MAX - 1) {
        l.text[0] = l.text[l.textLength - 1];
        l.textLength = 1;
    }
    if (c == 8) {
        if (l.text[0] != 0 && l.textLength > 0) --l.textLength;
    } else if (c >= 32) {
        l.text[l.textLength++] = c;
    }
    l.text[l.textLength] = 0;
}

// Buttons 4 and 5 only raise the wheel flags and are handled before the range check, so they never
// mark a button.
void IO_MouseDown(int button) {
    InputLiveState& l = g_InputLive;
    if (button == 4) {
        l.wheelUp = 1;
        return;
    }
    if (button == 5) {
        l.wheelDown = 1;
        return;
    }
    if (!ButtonInRange(button)) return;
    l.lastButton = button;
    l.currentButton = button;
    if (l.buttonHeld[button - 1] == 0) l.buttonPressed[button - 1] = 1;
    l.buttonHeld[button - 1] = 1;
}

void IO_MouseUp(int button) {
    if (!ButtonInRange(button)) return;
    InputLiveState& l = g_InputLive;
    // Releasing any button clears currentButton, even while another is still held.
    l.currentButton = 0;
    l.buttonHeld[button - 1] = 0;
    l.buttonPressed[button - 1] = 0;
    l.buttonReleased[button - 1] = 1;
}

void IO_SetPointer(int x, int y) {
    g_InputLive.pointerX = x;
    g_InputLive.pointerY = y;
}

// These read the step state, so they reflect the last latch rather than live events.
bool IO_KeyHeld(int key) { return KeyInRange(key) && g_InputStep.keyHeld[key]; }
bool IO_KeyPressed(int key) { return KeyInRange(key) && g_InputStep.keyPressed[key]; }
bool IO_KeyReleased(int key) { return KeyInRange(key) && g_InputStep.keyReleased[key]; }

bool IO_MouseButtonDown(int button, int device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_InputStep.buttonHeld[device][button - 1];
}
bool IO_MouseButtonPressed(int button, int device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_InputStep.buttonPressed[device][button - 1];
}
bool IO_MouseButtonReleased(int button, int device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_InputStep.buttonReleased[device][button - 1];
}
bool IO_WheelUp(int device) { return DeviceInRange(device) && g_InputStep.wheelUp[device]; }
bool IO_WheelDown(int device) { return DeviceInRange(device) && g_InputStep.wheelDown[device]; }

bool Keyboard_Check(int key) { return CheckKeyArray(g_InputStep.keyHeld, key); }
bool Keyboard_CheckPressed(int key) { return CheckKeyArray(g_InputStep.keyPressed, key); }
bool Keyboard_CheckReleased(int key) { return CheckKeyArray(g_InputStep.keyReleased, key); }

int IO_GetLastChar() { return g_InputStep.lastChar; }
// Writing both copies keeps the value through the next latch, which copies live into step.
void IO_SetLastChar(int c) { g_InputStep.lastChar = g_InputLive.lastChar = c; }

// The static buffer is reused by every call, so the returned text lasts only until the next call.
const char* IO_GetKeyboardString() {
    char* out = g_KeyboardStringUtf8;
    for (int i = 0; i < IO_TEXT_MAX && g_InputStep.text[i] != 0; ++i) out += EncodeUtf8(g_InputStep.text[i], out);
    *out = 0;
    return g_KeyboardStringUtf8;
}

// Null or empty input clears the text, and decoding stops at IO_TEXT_MAX code points. The live
// copy and its length are updated too, so the next latch keeps the text.
void IO_SetKeyboardString(const char* utf8) {
    int n = 0;
    if (utf8) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p && n < IO_TEXT_MAX) g_InputStep.text[n++] = DecodeUtf8(p);
    }
    g_InputStep.text[n] = 0;
    std::memcpy(g_InputLive.text, g_InputStep.text, sizeof g_InputLive.text);
    g_InputLive.textLength = n;
}

int IO_GetLastKey() { return g_InputStep.lastKey; }
void IO_SetLastKey(int key) {
    g_InputStep.lastKey = g_InputLive.lastKey = key;
    // Clearing the live current key makes the next latch report 0 until another press.
    g_InputLive.currentKey = 0;
}
int IO_GetCurrentKey() { return g_InputStep.currentKey; }
// Only the step state changes, so the next latch overwrites it from the live state; the two button
// setters below behave the same.
void IO_SetCurrentKey(int key) {
    if (KeyInRange(key)) g_InputStep.currentKey = key;
}
int IO_GetLastMouseButton() { return g_InputStep.lastButton[0]; }
void IO_SetLastMouseButton(int button) {
    if (ButtonInRange(button)) g_InputStep.lastButton[0] = button;
}
int IO_GetMouseButton() { return g_InputStep.currentButton[0]; }
void IO_SetMouseButton(int button) {
    if (ButtonInRange(button)) g_InputStep.currentButton[0] = button;
}

// Both copies are cleared so the cleared key does not come back at the next latch.
void IO_ClearKey(int key) {
    if (!KeyInRange(key)) return;
    g_InputStep.keyHeld[key] = g_InputStep.keyPressed[key] = g_InputStep.keyReleased[key] = 0;
    g_InputLive.keyHeld[key] = g_InputLive.keyPressed[key] = g_InputLive.keyReleased[key] = 0;
}

void IO_ClearMouseButton(int button) {
    // -1 clears buttons 1 to IO_MOUSE_BUTTONS one by one.
    if (button == -1) {
        for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b) IO_ClearMouseButton(b);
        return;
    }
    if (!ButtonInRange(button)) return;
    int i = button - 1;
    g_InputStep.buttonHeld[0][i] = g_InputStep.buttonPressed[0][i] = g_InputStep.buttonReleased[0][i] = 0;
    g_InputLive.buttonHeld[i] = g_InputLive.buttonPressed[i] = g_InputLive.buttonReleased[i] = 0;
}
