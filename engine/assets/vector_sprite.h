// Vector sprite data: frames kept as display lists of placed shapes and
// bitmaps, each shape made of triangulated fill and line meshes with
// optional anti-aliasing fringes. Coordinates of the data are twentieths of
// a pixel. The reader checks every count, length and index against the data
// it is given: anything that does not fit refuses the whole data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct CSprite;
struct TexturePageEntry;

struct VectorFill {
    int32_t kind = 0;  // 1 solid, 2 gradient, 3 bitmap; anything else draws nothing
    uint32_t colour = 0;
    int32_t gradientKind = 0;  // 0 linear, 1 radial
    int32_t entryIndex = -1;   // texture-page entry of the sprite, -1 for none
    float matrix[6] = {};      // a, c, tx, b, d, ty
    std::vector<uint8_t> ratios;
    std::vector<uint32_t> stopColours;
    int32_t addressing = 0;
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1;  // index of the bitmap item with that id, -1 when none
    int32_t texture = -1;     // the gradient's own texture page, -1 for none
};

struct VectorMesh {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillVertices;  // x, y pairs
    std::vector<uint16_t> fillTriangles;
    std::vector<float> lineVertices;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillEdges;  // pairs of fill vertices
    std::vector<float> fillOffsets;   // dx, dy per fill vertex
    std::vector<uint16_t> lineEdges;
    std::vector<float> lineOffsets;
};

struct VectorSubShape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineStyles;
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t type = 0;  // 1 shape, 2 bitmap, anything else empty
    int32_t id = 0;
    // Bitmaps.
    int32_t bitmapKind = 0;
    int32_t width = 0, height = 0;
    int32_t entryIndex = -1;  // format 8 and above
    int32_t texture = -1;     // own texture page (older formats), -1 for none
    // Shapes.
    std::vector<VectorSubShape> subShapes;
};

struct VectorObject {
    int32_t kind = 0;  // 0 not drawn
    int32_t item = 0;  // position in the item list
    int32_t depth = 0, clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    int32_t bounds[4] = {};
    float matrix[6] = {1, 0, 0, 0, 1, 0};  // a, c, tx, b, d, ty
};

struct VectorFrame {
    float bounds[4] = {};  // x min, x max, y min, y max in pixels
    std::vector<VectorObject> objects;
};

struct VectorData {
    int32_t formatVersion = 4;
    std::vector<uint8_t> jpegHeader;
    std::vector<VectorItem> items;
    float bounds[4] = {};  // of all frames, in pixels
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<VectorFrame> frames;
    // Run-length masks as read (the bytes of each).
    std::vector<std::vector<uint8_t>> packedMasks;
    // Pixels of older bitmap items (item index, RGBA words) until their
    // textures are made.
    std::vector<std::pair<std::size_t, std::vector<uint32_t>>> decodedPixels;

    ~VectorData();
    // Frees the textures of bitmap items and gradient fills.
    void FreeTextures();
};

// Parses shape data. entryCount: the sprite's texture-page entries (indices
// into them are checked). Null when the data does not hold what it says.
// Makes no texture: VectorData_MakeTextures does that.
VectorData* VectorData_Parse(const uint8_t* data, uint64_t length, int32_t entryCount);
// Gradient textures and the images of bitmap items of formats below 8.
void VectorData_MakeTextures(VectorData* data);

// The colour of a gradient at a ratio 0..255.
uint32_t Gradient_ColourAt(const VectorFill& fill, int32_t ratio);
// Pixels of the gradient's texture: 256 x 1 (linear) or 64 x 64 (radial);
// false for other kinds.
bool Gradient_Pixels(const VectorFill& fill, std::vector<uint32_t>& pixels, int32_t* width, int32_t* height);
// Expands run-length masks into width x height bytes each (1 solid): every
// byte c stands for (c & 0x7F) + 1 bytes of c >> 7; never past the end.
void VectorMask_Decode(const uint8_t* packed, uint64_t length, uint8_t* out, uint64_t outLength);
// Decodes the pixels of a bitmap item of an older format; false when they
// cannot be read. Fills width x height RGBA words.
bool VectorBitmap_Decode(int32_t kind, int32_t width, int32_t height, const uint8_t* data, uint32_t dataLength,
                         const uint8_t* alpha, uint32_t alphaLength, const uint8_t* colours, uint32_t colourLength,
                         const std::vector<uint8_t>& jpegHeader, std::vector<uint32_t>& pixels, int32_t* outWidth,
                         int32_t* outHeight);

// Reads shape data into the sprite: frame count, size, bounding box, origin,
// masks and cull radius. False for missing or malformed data (the sprite is
// then left without vector data).
bool Sprite_ReadVectorData(CSprite* sprite, const uint8_t* data, uint64_t length, int32_t xOrigin, int32_t yOrigin);
// Reads a whole ".dvs" file (save area first, then bundle) into the sprite;
// on success it becomes a vector sprite.
bool Sprite_LoadVectorFile(CSprite* sprite, const char* name, int32_t xOrigin, int32_t yOrigin);
