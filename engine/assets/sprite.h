// Sprite and background records: sizes, origins and frame counts, held in
// their tables by index.
#pragma once

#include <cstdint>

// Where one instance's mask stands for a per-pixel test: the frame, the
// instance's bounding box, its position as integers, its scales and angle.
struct SpriteMaskPose {
    int32_t frame = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
};

struct CSprite {
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t frameCount = 0;
    bool skeleton = false;  // a skeleton (animated bones) sprite
    // The collision box of a frame in pixels, inclusive.
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    // Collisions: per-pixel masks, and the frame tested as a rotated
    // rectangle rather than by its axis-aligned box.
    bool precise = false;
    bool rotatedRect = false;

    // Per-pixel tests of one instance's mask: true when a set mask pixel is
    // hit by the point, the rectangle {left, top, right, bottom}, the
    // ellipse inscribed in the rectangle, or the segment.
    bool CollisionPoint(const SpriteMaskPose& pose, int32_t px, int32_t py) const;
    bool CollisionRectangle(const SpriteMaskPose& pose, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) const;
    bool CollisionEllipse(const SpriteMaskPose& pose, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) const;
    bool CollisionLine(const SpriteMaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
};

// Per-pixel test of two instances' masks: true when set pixels overlap.
bool PreciseCollision(const CSprite* a, const SpriteMaskPose& poseA, const CSprite* b, const SpriteMaskPose& poseB);

struct CBackground {
    int32_t width = 0, height = 0;
    // As a tileset: animation frames and the length of one in microseconds.
    int32_t frameCount = 1;
    int64_t frameLength = 0;
};

bool Sprite_Exists(int32_t index);

// The sprite, or null when the index names none.
const CSprite* Sprite_Data(int32_t index);
bool Background_Exists(int32_t index);
const CBackground* Background_Get(int32_t index);

// Adds a record at the end of its table; answers its index.
int32_t Sprite_Add(const CSprite& sprite);
int32_t Background_Add(const CBackground& background);
