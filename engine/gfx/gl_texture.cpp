/*
 * Keeps each texture as an in-memory copy of RGBA words, links every live texture into a doubly
 * linked list, and records which texture each of the eight stages holds. The GL object is made
 * only when needed: GLTexture_Bind uploads a texture the first time it is bound with a ready
 * context, and afterwards just binds its name; either way it then applies the sampler values that
 * RenderStateCache reports for that stage. GLTexture_UnloadAll drops the GL objects but keeps the
 * pixels, so the next bind uploads again. GLTexture_Free unlinks the texture and clears every
 * stage record that points at it.
 */
#include "engine/gfx/gl_texture.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl_functions.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state_cache.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

// Passed to MemoryManager::Alloc, together with __LINE__, as the source tag of the pixel copies.
constexpr const char* kMemorySource = "Files/Graphics_API/CommonOpenGL/GLTexture";

// Cleared for a texture by GLTexture_Free and for all stages by GLTexture_ForgetBindings, so a
// stage record never outlives its texture.
GLTexture* s_Stages[kTextureStageCount] = {};
// Head of the live list; new textures are pushed at the front.
GLTexture* s_All = nullptr;
GLTexture* s_Default = nullptr;
uint32_t s_BindCount = 0;

// Reads four bytes as a little-endian word whatever the host byte order; the bytes 10 00 00 00
// give 16.
uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Does nothing when the texture is already resident or GL functions are not loaded. It leaves the
// new name bound on the active unit, which is why GLTexture_Bind does not bind again after an
// upload.
void Upload(GLTexture* t) {
    if (t->resident || !GL_HasFunctions()) return;
    g_GL.GenTextures(1, &t->glName);
    g_GL.BindTexture(GL_TEXTURE_2D, t->glName);
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels);
    t->resident = true;
}

}  // namespace

// The texture is only linked into the list here; no GL work is done until its first bind. The byte
// count is worked out in 64 bits because, for example, 40000 x 40000 x 4 is 6.4e9, which does not
// fit in 32 bits.
GLTexture* GLTexture_CreateFromPixels(int32_t width, int32_t height, const uint32_t* pixels) {
    if (width < 1 || height < 1) return nullptr;
    auto* t = new GLTexture();
    t->next = s_All;
    if (s_All != nullptr) s_All->prev = t;
    s_All = t;
    t->width = width;
    t->height = height;
    // With null pixels nothing is allocated and pixels stays null.
    if (pixels != nullptr) {
        const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
        t->pixels = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, kMemorySource, __LINE__, false));
        std::memcpy(t->pixels, pixels, bytes);
    }
    return t;
}

GLTexture* GLTexture_CreateFromImage(const void* bytes, int size, TexturePageEntry* pageInfo, int, int) {
    if (bytes == nullptr || size <= 0) return nullptr;
    const auto* data = static_cast<const uint8_t*>(bytes);
    GLTexture* t = nullptr;
    // A raw image needs at least a 16-byte header: the tag, then width, height and format, each
    // four little-endian bytes.
    if (size >= 16 && std::memcmp(data, "RAW ", 4) == 0) {
        const uint32_t w = Load32(data + 4);
        const uint32_t h = Load32(data + 8);
        const uint32_t format = Load32(data + 12);
        // Each side is capped at 0x8000, so w * h * 4 stays well inside 64 bits and the int32
        // casts below keep their values.
        if (format != 0 || w == 0 || h == 0 || w > 0x8000 || h > 0x8000) return nullptr;
        // The payload after the header must hold w * h * 4 bytes; a 2 x 2 image needs 16 of them,
        // so size must be at least 32. size - 16 cannot wrap here because size is at least 16.
        if (static_cast<uint64_t>(w) * h * 4 > static_cast<uint64_t>(size) - 16) return nullptr;
        // Copying into a vector of words gives the pixels proper uint32_t alignment, which data +
        // 16 is not guaranteed to have.
        std::vector<uint32_t> copy(static_cast<size_t>(w) * h);
        std::memcpy(copy.data(), data + 16, copy.size() * 4);
        t = GLTexture_CreateFromPixels(static_cast<int32_t>(w), static_cast<int32_t>(h), copy.data());
    } else {
        int w = 0, h = 0;
        // The shared decoder state is released once the pixels are copied.
        const uint32_t* pixels = PNG_Decode(data, size, &w, &h, true);
        if (pixels != nullptr) t = GLTexture_CreateFromPixels(w, h, pixels);
        PNG_FreeDecoded();
    }
    if (t != nullptr && pageInfo != nullptr) {
        *pageInfo = TexturePageEntry{};
        pageInfo->width = pageInfo->cropWidth = pageInfo->fullWidth = static_cast<int16_t>(t->width);
        pageInfo->height = pageInfo->cropHeight = pageInfo->fullHeight = static_cast<int16_t>(t->height);
    }
    return t;
}

// Only a resident texture has a GL name to delete. When the texture is the list head, the head
// moves on to its successor.
void GLTexture_Free(GLTexture* texture) {
    if (texture == nullptr) return;
    for (GLTexture*& bound : s_Stages)
        if (bound == texture) bound = nullptr;
    if (texture->resident && GL_HasFunctions()) g_GL.DeleteTextures(1, &texture->glName);
    if (texture->pixels != nullptr) MemoryManager::Free(texture->pixels);
    if (texture->prev != nullptr) texture->prev->next = texture->next;
    if (texture->next != nullptr) texture->next->prev = texture->prev;
    if (s_All == texture) s_All = texture->next;
    delete texture;
}

// Every call is counted, including calls that never reach GL. The stage record is written before
// the readiness check, so it exists even when there is no context.
void GLTexture_Bind(int stage, GLTexture* texture) {
    if (stage < 0 || stage >= kTextureStageCount) return;
    ++s_BindCount;
    Graphics_CountTextureBind();
    GLTexture* t = texture != nullptr ? texture : s_Default;
    s_Stages[stage] = t;
    if (t == nullptr || !GL_IsReady()) return;
    // The unit is selected first because Upload binds to whichever unit is active.
    g_GL.ActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(stage));
    if (!t->resident)
        Upload(t);
    else
        g_GL.BindTexture(GL_TEXTURE_2D, t->glName);
    GLTexture_ApplySampler(t, stage);
}

GLTexture* GLTexture_BoundAt(int stage) {
    return stage >= 0 && stage < kTextureStageCount ? s_Stages[stage] : nullptr;
}

// Filter values other than 0 mean linear and 0 means nearest; an address value of 0 means repeat
// and anything else means clamp. The parameters go to whatever texture is bound on the active
// unit, so the texture must already be bound there.
void GLTexture_ApplySampler(GLTexture* texture, int stage) {
    if (texture == nullptr || !texture->resident || !GL_IsReady()) return;
    const int mag = RenderStateCache::GetAppliedSamplerState(stage, SS_MAGFILTER);
    const int min = RenderStateCache::GetAppliedSamplerState(stage, SS_MINFILTER);
    const int u = RenderStateCache::GetAppliedSamplerState(stage, SS_ADDRESSU);
    const int v = RenderStateCache::GetAppliedSamplerState(stage, SS_ADDRESSV);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag != 0 ? GL_LINEAR : GL_NEAREST);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min != 0 ? GL_LINEAR : GL_NEAREST);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, u == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, v == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

GLTexture* GLTexture_Default() { return s_Default; }

// Any earlier default is freed first, so calling this again does not leak.
void GLTexture_MakeDefault() {
    GLTexture_FreeDefault();
    const uint32_t white = 0xFFFFFFFFu;
    s_Default = GLTexture_CreateFromPixels(1, 1, &white);
}

void GLTexture_FreeDefault() {
    GLTexture_Free(s_Default);
    s_Default = nullptr;
}

// Resetting glName and resident makes the next GLTexture_Bind upload again from the kept pixels.
// Stage records are left as they are.
void GLTexture_UnloadAll() {
    for (GLTexture* t = s_All; t != nullptr; t = t->next) {
        if (t->resident && GL_HasFunctions()) g_GL.DeleteTextures(1, &t->glName);
        t->resident = false;
        t->glName = 0;
    }
}

// Only the records are cleared; GL bindings and the textures themselves are not touched.
void GLTexture_ForgetBindings() {
    for (GLTexture*& bound : s_Stages) bound = nullptr;
}

uint32_t GLTexture_BindCount() { return s_BindCount; }
