// Sprite and background records: sizes, origins and frame counts, held in
// their tables by index.
#pragma once

#include <cstdint>

class CInstance;
struct TexturePageEntry;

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

    // The default drawing of an instance: its image, position, scales,
    // angle, blend and alpha (culled against the view for plain 2D
    // cameras); the simple form unscaled, unrotated and untinted.
    void DrawInstance(CInstance* instance) const;
    void DrawInstanceSimple(CInstance* instance) const;
    // A rectangle of a frame with its top-left at (x, y), scaled.
    void DrawPart(int32_t frame, uint32_t colour, float left, float top, float width, float height, float x,
                  float y, float xscale, float yscale, float alpha) const;
    // Copies of a frame repeated over an area so that one lies at (x, y).
    void DrawTiled(int32_t frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale,
                   float yscale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const;
};

// The general draw of one frame of a sprite.
void SpriteDraw(const CSprite* sprite, uint32_t colour, float imageIndex, float x, float y, float xscale, float yscale,
                float angle, float alpha);
// The sprite, or null when the index names none.
CSprite* Sprite_Get(int32_t index);

// Per-pixel test of two instances' masks: true when set pixels overlap.
bool PreciseCollision(const CSprite* a, const SpriteMaskPose& poseA, const CSprite* b, const SpriteMaskPose& poseB);

struct CBackground {
    int32_t width = 0, height = 0;
    // The texture page the background owns (-1 none) and the entry it is
    // drawn through (null none).
    int32_t textureId = -1;
    TexturePageEntry* entry = nullptr;
    // As a tileset: cells of tileWidth x tileHeight with a border around
    // each, tileColumns per image row; the frame table holds tileCount x
    // framesPerTile cell numbers. Animation frames and the length of one
    // in microseconds.
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    const uint32_t* tileIds = nullptr;
    int32_t frameCount = 1;
    int64_t frameLength = 0;

    void DrawPart(uint32_t colour, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, float alpha) const;
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width,
                     float height, float x, float y, float xscale, float yscale, float angle, float alpha) const;
    void DrawTiled(bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                   float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const;
};

bool Sprite_Exists(int32_t index);

// The sprite, or null when the index names none.
const CSprite* Sprite_Data(int32_t index);
bool Background_Exists(int32_t index);
const CBackground* Background_Get(int32_t index);

// Adds a record at the end of its table; answers its index.
int32_t Sprite_Add(const CSprite& sprite);
int32_t Background_Add(const CBackground& background);
