// Virtual buttons: screen rectangles in GUI-layer pixels, each standing for a
// key or a mouse button, kept in one table of slots that lives from IO_Init
// to IO_End. Nothing on this platform presses them; they are stored, saved,
// loaded and, while shown, drawn as opaque white rectangles.
#pragma once

#include <cstdint>

class IBuffer;
class IniFile;
struct BatchVertex;

constexpr int32_t VIRTUAL_BUTTON_SLOTS = 128;
constexpr uint16_t VIRTUAL_BUTTON_IN_USE = 1;
constexpr uint16_t VIRTUAL_BUTTON_SHOWN = 2;
constexpr int32_t VIRTUAL_BUTTON_BLOCK_TAG = 852;

struct VirtualButton {
    uint16_t flags;  // bit 0 in use, bit 1 shown; 0 = free
    uint16_t index;  // the slot's own number
    int32_t x, y;
    int32_t right, bottom;
    int32_t width, height;
    int32_t u, v;
    int32_t key;     // virtual key 0-255, 0 when the slot stands for a mouse button
    int32_t button;  // 1 left, 2 right, 3 middle
};

struct VirtualButtonTable {
    VirtualButton* slots;
    int32_t count;
};

// The slot's storage (0-127), null while the table has none; the slots in
// use are the first VirtualButton_Count.
VirtualButton* VirtualButton_Slot(int32_t slot);
int32_t VirtualButton_Count();

// 128 zeroed slots with their indices (IO_Init, which then adds the buttons
// of the options file with VirtualButton_ReadOptions).
void VirtualButton_InitTable();
// Frees the storage; the count stays (IO_End).
void VirtualButton_FreeTable();
// Frees the storage and forgets the count.
void VirtualButton_ResetTable();

VirtualButton* VirtualButton_FindFree();
// A button's far edge (position + size), clamped to the int range instead of
// wrapping: options files and scripts can give any numbers.
int32_t VirtualButton_EdgeSum(int32_t position, int32_t size);
void VirtualButton_Delete(int32_t slot);
void VirtualButton_ClearAll();
void VirtualButton_ReadOptions(IniFile* options);
void VirtualButton_Save(IBuffer* buffer);
bool VirtualButton_Load(IBuffer* buffer);
class SaveCheck;
// Reads the block as VirtualButton_Load would, keeping nothing: false when
// it is cut short, has the wrong tag, or claims a slot count outside 0 to
// the table's 128.
bool VirtualButton_CheckSaved(SaveCheck& check);
void VirtualButton_Draw();

// The six vertices per shown slot that VirtualButton_Draw emits, written to
// out (room for six per shown slot); sx, sy are the GUI size bases, left and
// top the draw rectangle's offsets. Returns the number of shown slots.
int32_t VirtualButton_CountShown();
void VirtualButton_BuildVertices(BatchVertex* out, float sx, float sy, int32_t deviceWidth, int32_t deviceHeight,
                                 int32_t left, int32_t top);
