// Setup of one path constraint: moves and rotates bones along the path
// attachment of a target slot.
#pragma once

#include <cstdint>

struct BoneData;
struct SlotData;

enum class PositionMode : int32_t { Fixed = 0, Percent = 1 };
enum class SpacingMode : int32_t { Length = 0, Fixed = 1, Percent = 2 };
enum class RotateMode : int32_t { Tangent = 0, Chain = 1, ChainScale = 2 };

struct PathConstraintData {
    char* name;  // owned copy
    int32_t order;
    int32_t bonesCount;
    BoneData** bones;  // owned array of references
    SlotData* target;  // the slot whose path attachment is followed
    PositionMode positionMode;
    SpacingMode spacingMode;
    RotateMode rotateMode;
    float offsetRotation, position, spacing, rotateMix, translateMix;
};

// Every number 0: fixed, length and tangent modes.
PathConstraintData* PathConstraintData_Create(const char* name);
// Frees the name, the bones array and the record, not the bone data.
void PathConstraintData_Dispose(PathConstraintData* self);
