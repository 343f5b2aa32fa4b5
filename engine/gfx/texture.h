// A texture as the device layer keeps it: a record on the CPU side (encoded
// image data, a pixel copy, or nothing for render targets) that reaches the
// GPU lazily, on its first bind, on prefetch, or when its mip state no longer
// suits the stage it is bound to; bound to one of eight stages with the
// sampler values of that stage. Every record is linked into the texture
// list, newest first.
#pragma once

#include <cstdint>

// Pixel formats.
constexpr int32_t kTextureFormatRGBA8 = 6;
constexpr int32_t kTextureFormatRGBA4 = 11;  // "RAW " with format word 1
constexpr int32_t kTextureFormatSurface12 = 12;
constexpr int32_t kTextureFormatSurface13 = 13;

// Flag bits.
constexpr uint32_t kTextureFlagTarget = 0x01;        // render target with depth (set with 0x08), made late
constexpr uint32_t kTextureFlagKeepSize = 0x02;      // the decoder does not down-scale it
constexpr uint32_t kTextureFlagNotPowerOfTwo = 0x04;
constexpr uint32_t kTextureFlagDepth = 0x08;
constexpr uint32_t kTextureFlagWantMips = 0x10;
constexpr uint32_t kTextureFlagHasMips = 0x20;
constexpr uint32_t kTextureFlagLevel0 = 0x40;        // level 0 came from image data or the pixel copy
constexpr uint32_t kTextureFlagLogged = 0x80;        // the unpacked line was written
constexpr uint32_t kTextureFlagKeepResident = 0x100;  // kept by a partial unload

// Creation flags of GLTexture_CreateBlank.
constexpr int kTextureCreateTarget = 0x2;
constexpr int kTextureCreateDepth = 0x4;
// With kTextureCreateTarget: the GL texture and its framebuffer are made at
// the target's first use, not at once.
constexpr int kTextureCreateOnFirstUse = 0x8;

constexpr int kTextureStageCount = 8;

// What a maker reports of the texture it made.
struct GLTextureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t reserved = 0;
    int32_t format = 0;
};

struct GLTexture {
    int32_t format = kTextureFormatRGBA8;
    int32_t width = 0;
    int32_t height = 0;
    int32_t texturePageId = -1;
    uint32_t flags = 0;
    int32_t glName = -1;
    int32_t framebuffer = -1;
    int32_t depthBuffer = -1;    // depth, with stencil when packed
    int32_t stencilBuffer = -1;  // only with a separate 8-bit stencil
    // A target's depth and stencil buffers are made when a draw can see them
    // (render_target): until then, the depth and stencil its last whole
    // clear gave, which the buffers are cleared to when they are made.
    double heldDepth = 1.0;
    int32_t heldStencil = 0;
    // Sampler values last given to GL for this texture; -1 unknown.
    int32_t magFilter = -1, minFilter = -1, mipFilter = -1, addressU = -1, addressV = -1;
    float minLod = -1.0f, maxLod = -1.0f, lodBias = -1.0f;
    int32_t maxAnisotropy = -1;
    uint8_t reapply = 1;
    int32_t samplerSerial = -1;
    // CPU copy: width x height RGBA words, top row first, plus 16 spare bytes.
    uint8_t* pixels = nullptr;
    // Encoded image (PNG, RAW or PVR), borrowed: the game file or its owner.
    const uint8_t* image = nullptr;
    int32_t imageLength = 0;
    GLTexture* previous = nullptr;
    GLTexture* next = nullptr;
    // Given when the texture is made and never given again: tells a texture
    // apart from a later one that happens to get the same address.
    uint32_t serial = 0;

    bool OnGPU() const { return glName >= 0; }

    // Puts the texture on the GPU: level 0 from the image data or the pixel
    // copy (empty storage without either) and, as the mip mode asks, the
    // mip chain. rebindDefault binds the default texture first.
    void Upload(bool rebindDefault, int mipMode);
    // Takes it off the GPU (the CPU side stays).
    void Unload();
    // Unloads and frees the record; nothing for null.
    static void Free(GLTexture* texture);
    // Refills the pixel copy from rows of width x height and uploads it when
    // the texture is not on the GPU. False without a pixel copy or for a size
    // larger than the texture.
    bool SetPixels(int32_t rowsWidth, int32_t rowsHeight, const uint8_t* rows);
    // Gives a rectangle of the pixel copy to the GPU copy; false without a
    // pixel copy.
    bool UpdateRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // Writes RGBA rows (w texels each) into the GPU copy at (x, y), clipped.
    static void WritePixels(const uint8_t* rows, GLTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
    // Uploads levels 1, 2, ... made by 2 x 2 averaging of the RGBA texels.
    void BuildMipChain(int32_t w, int32_t h, const uint8_t* texels);

    // Read-back (render targets and textures): a new memory-manager block of
    // w x h RGBA texels, top row first, or null. The caller frees it.
    static uint8_t* ReadPixels(GLTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
    static uint8_t* ReadTargetPixels(GLTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
    // Draws a rectangle of source into target at (x, y).
    static void CopyRegionFrom(GLTexture* target, int32_t x, int32_t y, GLTexture* source, int32_t sourceX,
                               int32_t sourceY, int32_t w, int32_t h);
};

// Makers. Every record is linked into the texture list.
// From encoded image data (PNG, "RAW ", PVR), kept as a borrowed pointer:
// nothing goes to the GPU. A RAW image whose texels would reach past length,
// and data of no known kind, make a record of size 0.
GLTexture* GLTexture_CreateFromData(const uint8_t* data, int32_t length, GLTextureInfo* info, int32_t defaultFormat,
                                    bool scalable);
// Blank: a pixel copy, or a render target (creation flag 0x2; 0x4 adds depth
// and stencil, made at the first draw that can see them; 0x8 leaves its GL
// side to its first use). A side of 0 makes a
// record of size 0 with nothing else.
GLTexture* GLTexture_CreateBlank(int32_t width, int32_t height, int creationFlags, int32_t format);
// From RGBA rows, uploaded at once; null pixels leave the copy cleared.
GLTexture* GLTexture_CreateFromPixels(const uint8_t* rows, int32_t width, int32_t height, GLTextureInfo* info);

// Binds a texture to a stage (null: the default texture).
void GLTexture_Bind(int stage, GLTexture* texture, bool forced = false);
// Puts a texture on the GPU ahead of its first draw, with stage 0's mip mode.
void GLTexture_Prefetch(GLTexture* texture);
// The texture log level (texture_debug_messages); 0 off.
void GLTexture_SetLogLevel(int level);
int GLTexture_LogLevel();
