// Setup of one drawing slot of the skeleton data.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/color.h"

struct BoneData;

enum class BlendMode : int32_t {
    Normal = 0,
    Additive = 1,
    Multiply = 2,
    Screen = 3,
};

struct SlotData {
    int32_t index;  // position in the slot list (the setup draw order)
    char* name;     // owned copy
    BoneData* boneData;
    char* attachmentName;  // owned copy or none
    Color color;           // setup tint, (1, 1, 1, 1) when created
    Color* darkColor;      // owned; none unless the file gives a dark tint
    BlendMode blendMode;
};

SlotData* SlotData_Create(int32_t index, const char* name, BoneData* boneData);
// Frees the name, the attachment name, the dark colour and the record.
void SlotData_Dispose(SlotData* self);
// Replaces the setup attachment name with a copy of the given one, or none.
void SlotData_SetAttachmentName(SlotData* self, const char* attachmentName);
