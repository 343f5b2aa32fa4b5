// Texture atlases: the text that describes which images are packed where on
// which texture pages. The reader makes each page's texture through the
// engine (SkeletonHook_CreatePageTexture) and does not load images itself.
//
// The text: lines separated by line feeds, each trimmed (leading white
// space, trailing carriage returns). A page block is the page's file name,
// then property lines "key: values" recognised by position only: an optional
// size tuple (two values), the format, the filters, the repeat. A region
// block is the region name, then rotate, xy, size, optional split and pad
// (four values each), orig, offset and index. An empty line ends a page.
#pragma once

#include <cstdint>

enum class AtlasFormat : int32_t {
    Unknown = 0,
    Alpha = 1,
    Intensity = 2,
    LuminanceAlpha = 3,
    RGB565 = 4,
    RGBA4444 = 5,
    RGB888 = 6,
    RGBA8888 = 7,
};

enum class AtlasFilter : int32_t {
    Unknown = 0,
    Nearest = 1,
    Linear = 2,
    MipMap = 3,
    MipMapNearestNearest = 4,
    MipMapLinearNearest = 5,
    MipMapNearestLinear = 6,
    MipMapLinearLinear = 7,
};

enum class AtlasWrap : int32_t {
    ClampToEdge = 1,
    Repeat = 2,
};

struct Atlas;

struct AtlasPage {
    Atlas* atlas;  // owner
    char* name;    // the texture's file name, owned
    AtlasFormat format;
    AtlasFilter minFilter, magFilter;
    AtlasWrap uWrap, vWrap;
    void* rendererObject;   // the engine's texture, set by the page texture hook
    int32_t width, height;  // pixels
    AtlasPage* next;
};

struct AtlasRegion {
    char* name;                             // owned
    int32_t x, y;                           // top-left pixel on the page
    int32_t width, height;                  // packed size (unrotated)
    float u, v, u2, v2;                     // texture rectangle, 0..1
    int32_t offsetX, offsetY;               // pixels trimmed at the left and bottom
    int32_t originalWidth, originalHeight;  // size before trimming
    int32_t index;
    int32_t rotate;   // stored rotated by 90 degrees on the page
    int32_t* splits;  // owned, 4 values, or none
    int32_t* pads;    // owned, 4 values, or none
    AtlasPage* page;
    AtlasRegion* next;
};

struct Atlas {
    AtlasPage* pages;      // file order
    AtlasRegion* regions;  // file order
    void* rendererObject;
};

// Reads length bytes of atlas text (no terminating zero needed). The
// directory is put before each page name, with a '/' between them unless it
// is empty or already ends with a separator. None on malformed text, after
// releasing everything built (page textures included).
Atlas* Atlas_Create(const char* text, int32_t length, const char* directory, void* rendererObject);
// Reads the file through the engine; the directory is the path's folder.
Atlas* Atlas_CreateFromFile(const char* path, void* rendererObject);
// First region of that exact name in file order, or none.
AtlasRegion* Atlas_FindRegion(const Atlas* self, const char* name);
// Releases every page (its texture through the engine) and every region.
void Atlas_Dispose(Atlas* self);

AtlasPage* AtlasPage_Create(Atlas* atlas, const char* name);
void AtlasPage_Dispose(AtlasPage* self);
AtlasRegion* AtlasRegion_Create();
void AtlasRegion_Dispose(AtlasRegion* self);
