/*
 * Keeps the single table of virtual buttons. It fills the table from the options file, hands out
 * and frees slots, saves and loads the table as a tagged block, checks such a block without
 * keeping it, and draws the buttons that are shown. The storage has a fixed VIRTUAL_BUTTON_SLOTS
 * entries and a separate count; UsableCount clamps that count to the storage, so every loop stays
 * inside it. A slot is free when its flags are 0, and its far edges are stored beside width and
 * height. Until VirtualButton_InitTable allocates storage, finding, filling and drawing all do
 * nothing.
 */
#include "engine/builtins/virtual_button.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/script/ibuffer.h"
#include "engine/data/ini_file.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics.h"
#include "engine/instance/save_stream.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/view.h"
#include "engine/services/debug_overlay.h"
#include "engine/script/argument_getters.h"
#include "engine/script/constants.h"

namespace {

// Shared by every function here; while slots is null, each lookup gives null and each loop runs
// zero times.
VirtualButtonTable g_VirtualButtons = {nullptr, 0};

// Low 8 bits of the constant of that name (any case), 0 when there is none.
int32_t ConstantLowByte(const char* name) {
    // The constant is truncated toward zero before masking, so a constant worth 0x1A3 gives 0xA3
    // and -1 gives 255.
    ScriptValue* value = Code_Constant_FindNoCase(name);
    if (value == nullptr) return 0;
    return static_cast<int32_t>(ScriptValue_ToReal(value)) & 0xFF;
}

// KEY text starting with MB_ names a mouse button and so gives no key. VK_ names are resolved
// through the constants. Any other text uses its first byte, so "A" gives 65. Missing, empty or
// whitespace-first text gives 0.
int32_t KeyFromText(const char* text) {
    if (text == nullptr) return 0;
    if (std::strncmp(text, "MB_", 3) == 0) return 0;
    if (std::strncmp(text, "VK_", 3) == 0) return ConstantLowByte(text);
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (first == 0 || std::isspace(first)) return 0;
    return first;
}

// Only MB_ names give a button; other text and a missing entry give 0.
int32_t ButtonFromText(const char* text) {
    if (text == nullptr || std::strncmp(text, "MB_", 3) != 0) return 0;
    return ConstantLowByte(text);
}

// The value is narrowed to int16 before the S16 write, so numbers outside the 16-bit range wrap;
// for example 65537 becomes 1.
void WriteS16(IBuffer* buffer, int32_t value) {
    ScriptValue v = ScriptValue::Real(static_cast<int16_t>(value));
    buffer->Write(kBufferS16, &v);
}

void WriteS32(IBuffer* buffer, int32_t value) {
    ScriptValue v = ScriptValue::Real(value);
    buffer->Write(kBufferS32, &v);
}

// Starts from undefined and truncates whatever the buffer read toward zero; if the read writes
// nothing, the conversion of undefined decides the number.
int32_t ReadNumber(IBuffer* buffer, int32_t type) {
    ScriptValue v = ScriptValue::Undefined();
    buffer->Read(type, &v);
    return static_cast<int32_t>(ScriptValue_ToReal(&v));
}

}  // namespace

// The sum is widened to 64 bits, so INT32_MAX + 10 saturates to INT32_MAX instead of wrapping to a
// negative number.
int32_t VirtualButton_EdgeSum(int32_t position, int32_t size) {
    int64_t sum = static_cast<int64_t>(position) + size;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

void VirtualButton_InitTable() {
    // Re-initialising frees any earlier storage first. The count becomes the full storage size, so
    // all 128 slots are usable.
    if (g_VirtualButtons.slots != nullptr) MM_FREE(g_VirtualButtons.slots);
    g_VirtualButtons.count = VIRTUAL_BUTTON_SLOTS;
    g_VirtualButtons.slots =
        static_cast<VirtualButton*>(MM_ALLOC_CLEAR(sizeof(VirtualButton) * VIRTUAL_BUTTON_SLOTS));
    // Zeroed storage leaves every slot free; index records the slot's position, from which
    // F_VirtualKeyAdd forms the handle index + 1.
    for (int32_t i = 0; i < VIRTUAL_BUTTON_SLOTS; ++i) g_VirtualButtons.slots[i].index = static_cast<uint16_t>(i);
}

// The count is kept, so a later Save still writes the tag and count but no records.
void VirtualButton_FreeTable() {
    if (g_VirtualButtons.slots != nullptr) MM_FREE(g_VirtualButtons.slots);
    g_VirtualButtons.slots = nullptr;
}

void VirtualButton_ResetTable() {
    VirtualButton_FreeTable();
    g_VirtualButtons.count = 0;
}

// Checks bounds against the storage, not the count; SlotOfHandle checks the count itself.
VirtualButton* VirtualButton_Slot(int32_t slot) {
    if (g_VirtualButtons.slots == nullptr || slot < 0 || slot >= VIRTUAL_BUTTON_SLOTS) return nullptr;
    return &g_VirtualButtons.slots[slot];
}

int32_t VirtualButton_Count() { return g_VirtualButtons.count; }

// The usable slot count: never more than the storage holds.
static int32_t UsableCount() {
    if (g_VirtualButtons.slots == nullptr) return 0;
    int32_t n = g_VirtualButtons.count;
    if (n > VIRTUAL_BUTTON_SLOTS) n = VIRTUAL_BUTTON_SLOTS;
    return n < 0 ? 0 : n;
}

// Returns the first free slot in index order among the usable ones, or null when all are in use or
// there is no storage.
VirtualButton* VirtualButton_FindFree() {
    int32_t n = UsableCount();
    for (int32_t i = 0; i < n; ++i) {
        if (g_VirtualButtons.slots[i].flags == 0) return &g_VirtualButtons.slots[i];
    }
    return nullptr;
}

// Slots outside the usable range are ignored.
void VirtualButton_Delete(int32_t slot) {
    if (slot >= 0 && slot < UsableCount()) g_VirtualButtons.slots[slot].flags = 0;
}

void VirtualButton_ClearAll() {
    int32_t n = UsableCount();
    for (int32_t i = 0; i < n; ++i) g_VirtualButtons.slots[i].flags = 0;
}

// Section i fills the next free slot rather than slot i, so buttons already in use are kept and
// section numbers need not match slots.
void VirtualButton_ReadOptions(IniFile* options) {
    if (options == nullptr || UsableCount() <= 0) return;
    // The count comes from a file the user can edit: never read more
    // sections than the table has slots, and stop once it is full.
    int32_t sections = options->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    if (sections > UsableCount()) sections = UsableCount();
    for (int32_t i = 0; i < sections; ++i) {
        VirtualButton* slot = VirtualButton_FindFree();
        if (slot == nullptr) break;
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        slot->x = options->ReadInt(section, "X", 0);
        slot->y = options->ReadInt(section, "Y", 0);
        slot->width = options->ReadInt(section, "W", 0);
        slot->height = options->ReadInt(section, "H", 0);
        slot->u = options->ReadInt(section, "U", 0);
        slot->v = options->ReadInt(section, "V", 0);
        // Far edges are computed once here; EdgeSum keeps a huge W or H from wrapping.
        slot->right = VirtualButton_EdgeSum(slot->x, slot->width);
        slot->bottom = VirtualButton_EdgeSum(slot->y, slot->height);
        slot->key = KeyFromText(options->ReadString(section, "KEY", nullptr));
        slot->button = ButtonFromText(options->ReadString(section, "BUTTON", nullptr));
        // Buttons from the options file start in use but hidden.
        slot->flags = VIRTUAL_BUTTON_IN_USE;
    }
}

// Writes an S32 tag and S32 count, then for each usable slot two S16 values (flags, index) and ten
// S32 fields in fixed order. Load and CheckSaved read this same order, so all three must change
// together. Free slots are written as well.
void VirtualButton_Save(IBuffer* buffer) {
    if (buffer == nullptr) return;
    WriteS32(buffer, VIRTUAL_BUTTON_BLOCK_TAG);
    WriteS32(buffer, g_VirtualButtons.count);
    int32_t n = UsableCount();
    for (int32_t k = 0; k < n; ++k) {
        const VirtualButton& b = g_VirtualButtons.slots[k];
        WriteS16(buffer, b.flags);
        WriteS16(buffer, b.index);
        const int32_t fields[10] = {b.x, b.y, b.right, b.bottom, b.width, b.height, b.u, b.v, b.key, b.button};
        for (int32_t f : fields) WriteS32(buffer, f);
    }
}

bool VirtualButton_Load(IBuffer* buffer) {
    if (buffer == nullptr) return false;
    if (ReadNumber(buffer, kBufferS32) != VIRTUAL_BUTTON_BLOCK_TAG) return false;
    // The raw count is kept as read, even when it exceeds the storage; UsableCount clamps it
    // wherever it is used. A count below 1 reads no records and leaves the slots as they were.
    g_VirtualButtons.count = ReadNumber(buffer, kBufferS32);
    if (g_VirtualButtons.count < 1) return true;
    // The storage holds 128 slots; a block claiming more fills those and
    // leaves the rest of the block unread.
    int32_t n = UsableCount();
    for (int32_t k = 0; k < n; ++k) {
        VirtualButton& b = g_VirtualButtons.slots[k];
        b.flags = static_cast<uint16_t>(ReadNumber(buffer, kBufferS16));
        b.index = static_cast<uint16_t>(ReadNumber(buffer, kBufferS16));
        int32_t* fields[10] = {&b.x, &b.y, &b.right, &b.bottom, &b.width, &b.height, &b.u, &b.v, &b.key, &b.button};
        for (int32_t* f : fields) *f = ReadNumber(buffer, kBufferS32);
    }
    return true;
}

// Walks the block as Load does: tag, count, then per record two S16 numbers and ten 32-bit values.
bool VirtualButton_CheckSaved(SaveCheck& check) {
    if (check.S32() != VIRTUAL_BUTTON_BLOCK_TAG) return check.Refuse();
    const int32_t count = check.S32();
    // A count above 128 is refused here, although Load would clamp such a count.
    if (!check.Ok() || count < 0 || count > VIRTUAL_BUTTON_SLOTS) return check.Refuse();
    // The records VirtualButton_Load reads: as many as the table will use.
    const int32_t n = g_VirtualButtons.slots == nullptr ? 0 : count;
    for (int32_t k = 0; k < n && check.Ok(); ++k) {
        check.Number(kBufferS16, 2);
        check.Number(kBufferS16, 2);
        check.Skip32(10);
    }
    return check.Ok();
}

// Counts by the shown bit alone; delete clears every flag, so deleted buttons stop counting.
int32_t VirtualButton_CountShown() {
    int32_t n = UsableCount(), shown = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (g_VirtualButtons.slots[i].flags & VIRTUAL_BUTTON_SHOWN) ++shown;
    }
    return shown;
}

// Maps GUI coordinates into the device area between equal left and right margins (and equal top
// and bottom margins). For example, GUI width 480, device width 1024 and left 32 give a span of
// 960, so x 240 lands at 240/480*960+32 = 512. Emits two white triangles per shown button,
// (L,T)(R,T)(R,B) and (R,B)(L,B)(L,T), at depth 0.5 with zero texture coordinates.
void VirtualButton_BuildVertices(BatchVertex* out, float sx, float sy, int32_t deviceWidth, int32_t deviceHeight,
                                 int32_t left, int32_t top) {
    int32_t n = UsableCount();
    const float spanX = static_cast<float>(deviceWidth - 2 * left);
    const float spanY = static_cast<float>(deviceHeight - 2 * top);
    const float fl = static_cast<float>(left), ft = static_cast<float>(top);
    // Uses the same shown test as CountShown, so exactly six vertices are written per counted
    // button.
    for (int32_t i = 0; i < n; ++i) {
        const VirtualButton& b = g_VirtualButtons.slots[i];
        if (!(b.flags & VIRTUAL_BUTTON_SHOWN)) continue;
        const float L = static_cast<float>(b.x) / sx * spanX + fl;
        const float R = static_cast<float>(b.right) / sx * spanX + fl;
        const float T = static_cast<float>(b.y) / sy * spanY + ft;
        const float B = static_cast<float>(b.bottom) / sy * spanY + ft;
        const float corners[6][2] = {{L, T}, {R, T}, {R, B}, {R, B}, {L, B}, {L, T}};
        for (const auto& c : corners) {
            *out++ = BatchVertex{c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
        }
    }
}

// The GUI width and height are the scale base, and -1 selects the device size instead. Vertices
// are allocated for exactly shown*6. If that allocation fails nothing is drawn, but the overlay
// pass is still ended.
void VirtualButton_Draw() {
    int32_t shown = VirtualButton_CountShown();
    if (shown == 0) return;
    const GuiSettings gui = Gui_Settings();
    const WindowSize device = Window_DeviceSize();
    const float sx = static_cast<float>(gui.width != -1 ? gui.width : device.width);
    const float sy = static_cast<float>(gui.height != -1 ? gui.height : device.height);
    Overlay_BeginDraw();
    auto* vertices = static_cast<BatchVertex*>(
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), shown * 6));
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetDrawRect(&left, &top, &right, &bottom);
    if (vertices != nullptr) VirtualButton_BuildVertices(vertices, sx, sy, device.width, device.height, left, top);
    Overlay_EndDraw();
}
