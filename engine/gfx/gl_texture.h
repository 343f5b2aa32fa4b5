// A texture as the device layer keeps it: RGBA pixels in memory, uploaded to
// GL the first time it is bound, bound to one of eight stages with the
// sampler values of that stage.
#pragma once

#include <cstdint>

struct TexturePageEntry;

struct GLTexture {
    unsigned glName = 0;  // 0 until uploaded
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;  // width x height RGBA words, owned
    bool resident = false;       // on the device
    GLTexture* prev = nullptr;   // every live texture, for GLTexture_UnloadAll
    GLTexture* next = nullptr;
};

constexpr int kTextureStageCount = 8;

// A texture holding a copy of width x height RGBA words (null pixels: zeroed).
// Null for a size below 1.
GLTexture* GLTexture_CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels);
// A texture made from PNG bytes or a raw image ("RAW ", width, height,
// format 0, then RGBA bytes); null when the bytes are neither or are cut
// short. pageInfo, when given, gets the full image as its rectangle.
GLTexture* GLTexture_CreateFromImage(const void* bytes, int size, TexturePageEntry* pageInfo, int flags,
                                     int mipmaps);
// Frees the texture and its GL object; unbinds it from every stage.
void GLTexture_Free(GLTexture* texture);
// Binds a texture (null: the default white texture) to a stage.
void GLTexture_Bind(int stage, GLTexture* texture);
// The texture recorded on a stage (null when none).
GLTexture* GLTexture_BoundAt(int stage);
// Applies the stage's sampler values to the texture bound there.
void GLTexture_ApplySampler(GLTexture* texture, int stage);
// The 1 x 1 white texture drawn for "no texture"; made by the device start-up.
GLTexture* GLTexture_Default();
void GLTexture_MakeDefault();
void GLTexture_FreeDefault();
// Deletes the GL object of every texture (their pixels stay); each is
// uploaded again on its next bind. The device's shut-down calls it while
// the context still exists.
void GLTexture_UnloadAll();
// Forgets every stage's record (device start-up and shut-down).
void GLTexture_ForgetBindings();
// How many binds ran (the debug overlay shows it).
uint32_t GLTexture_BindCount();
