/*
 * Holds every GLTexture and the GL objects behind it. The makers build a texture from encoded
 * image data, from rows of pixels, or from nothing, and Upload later turns whichever source the
 * texture holds into a GL texture: on a bind, on a prefetch, or when the stage's mip mode no
 * longer suits what is on the GPU. All textures are kept on one doubly linked list headed by
 * s.first. The shared state in s also records, for each stage, what was last bound there, with
 * dirty flags for stages whose GL binding changed behind that record, plus the active stage and
 * the default texture. GLTexture_Bind reuploads when needed, binds, and then calls
 * GLTexture_ApplySampler, which pushes only the sampler values that changed for that texture.
 */
#include "engine/gfx/gl/gl_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <initializer_list>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/gl/render_target.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"

namespace {

constexpr const char* kGlTextureMemorySource = "Files/Graphics_API/CommonOpenGL/GLTexture";
constexpr uint32_t kPngMagic = 0x474E5089u;
constexpr uint32_t kRawMagic = 0x20574152u;
constexpr uint32_t kPvrMagic = 0x21525650u;
constexpr int32_t kDefaultSide = 16;

// All module state. stages is this code's record of what each stage holds; an entry is nullptr
// once its texture is unloaded or freed. dirty marks stages whose GL binding was changed without
// updating that record, as Generate and UpdateRect do. activeStage starts at -1, which matches no
// stage, so the first GLTexture_SetActiveStage always calls GL.
struct TextureState {
    GLTexture* stages[kTextureStageCount] = {};
    bool dirty[kTextureStageCount] = {};
    int activeStage = -1;
    GLTexture* defaultTexture = nullptr;
    GLTexture* first = nullptr;
    uint32_t binds = 0;
    int logLevel = 0;
};

TextureState s;

// Reads four bytes as little-endian whatever the host order: bytes 01 02 03 04 give 0x04030201.
uint32_t GlTextureLoad32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

enum class ImageKind { Png, Raw, Pvr, Unknown };

// Png and Raw are told by the first four bytes, and Pvr by a signature at offset 44, which needs
// 48 bytes. Because Png and Raw are tested first, data that also carries the Pvr signature counts
// as Png or Raw. Null data or fewer than four bytes gives Unknown.
ImageKind KindOf(const uint8_t* data, int32_t length) {
    if (data == nullptr || length < 4) return ImageKind::Unknown;
    const uint32_t magic = GlTextureLoad32(data);
    if (magic == kPngMagic) return ImageKind::Png;
    if (magic == kRawMagic) return ImageKind::Raw;
    if (length >= 48 && GlTextureLoad32(data + 44) == kPvrMagic) return ImageKind::Pvr;
    return ImageKind::Unknown;
}

// The side of a RAW or PVR header, refused (0) past what any texture holds.
int32_t HeaderSide(uint32_t v) { return v <= static_cast<uint32_t>(kImageMaxSide) ? static_cast<int32_t>(v) : 0; }

// Whether the texels of a RAW image lie inside its data.
bool RawFits(const uint8_t* data, int32_t length, int32_t* w, int32_t* h, bool* sixteenBit) {
    // The header is 16 bytes: width at 4, height at 8, a word at 12 that is 1 for 16-bit texels,
    // and texels from 16. The length is checked before any of those offsets is read.
    if (length < 16) return false;
    *w = HeaderSide(GlTextureLoad32(data + 4));
    *h = HeaderSide(GlTextureLoad32(data + 8));
    *sixteenBit = GlTextureLoad32(data + 12) == 1;
    // The product is taken in 64 bits so it cannot wrap. For example, 256x128 at 32 bits needs
    // 131072 bytes, so the data must be at least 131088 long.
    const uint64_t bytes = static_cast<uint64_t>(*w) * static_cast<uint64_t>(*h) * (*sixteenBit ? 2u : 4u);
    // A side that HeaderSide refused comes back as 0 and fails here. The subtraction cannot wrap
    // because length is at least 16 at this point.
    return *w > 0 && *h > 0 && bytes <= static_cast<uint64_t>(length) - 16;
}

// v & (v - 1) clears the lowest set bit, so it is zero only for powers of two: 64 & 63 is 0, but
// 48 & 47 is 32.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

uint32_t s_Serial = 0;

// Pushes t at the head of the list, so GLTexture_First returns the newest texture. Each texture
// gets the next serial, starting at 1.
void Link(GLTexture* t) {
    t->serial = ++s_Serial;
    t->next = s.first;
    if (s.first != nullptr) s.first->previous = t;
    s.first = t;
}

// Works for any position, including the head. t's links are cleared afterwards, so a second call
// on a texture that is not the head changes nothing.
void Unlink(GLTexture* t) {
    if (t->previous != nullptr) t->previous->next = t->next;
    if (t->next != nullptr) t->next->previous = t->previous;
    if (s.first == t) s.first = t->next;
    t->previous = t->next = nullptr;
}

// Computed in 64 bits and 16 bytes larger than the texels: 16x16 gives 1040.
uint64_t PixelBytes(int32_t w, int32_t h) { return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 + 16; }

// A new GL texture bound to the active stage, which must then be bound again.
void Generate(GLTexture* t) {
    unsigned name = 0;
    g_GL.GenTextures(1, &name);
    // The name is stored signed because -1 means no GL texture (see Unload).
    t->glName = static_cast<int32_t>(name);
    g_GL.BindTexture(GL_TEXTURE_2D, name);
    GLTexture_MarkActiveStageDirty();
}

// Mode 1 always wants mips, mode 2 only when the texture asks for them with WantMips, and any
// other mode never does.
bool WantsMips(const GLTexture* t, int mipMode) {
    return mipMode == 1 || (mipMode == 2 && (t->flags & kTextureFlagWantMips) != 0);
}

// Whether a texture on the GPU may be used as it is under a mip mode.
bool MipStateSuits(const GLTexture* t, int mode) {
    switch (mode) {
        case 0: return (t->flags & kTextureFlagHasMips) == 0;
        case 1: return !((t->flags & kTextureFlagLevel0) != 0 && (t->flags & kTextureFlagHasMips) == 0);
        case 2: {
            const uint32_t m = t->flags & (kTextureFlagWantMips | kTextureFlagHasMips);
            return m != kTextureFlagWantMips && m != kTextureFlagHasMips;
        }
        default: return true;
    }
}

// A table that discards texels gets the sizes alone: the image is not
// decoded, and no mip levels are made from it.
void SizeTextureFromPNG(GLTexture* t) {
    int w = 0, h = 0;
    if (!PNG_ReadSize(t->image, t->imageLength, &w, &h)) {
        MainConsole->Output("LoadTextureFromPNG :: a PNG error occured\n");
        return;
    }
    if ((t->flags & kTextureFlagKeepSize) == 0) {
        // Halves both sides once for each factor of two in the scale: a scale of 4 takes 256x128
        // to 64x32. Halving stops once a side is below 2. The loop's s hides the module state s
        // inside the loop.
        for (int32_t s = Texture_Scale(); s >= 2 && w >= 2 && h >= 2; s /= 2) {
            w /= 2;
            h /= 2;
        }
    }
    GLTexture_BindDefault();
    t->width = w;
    t->height = h;
    Generate(t);
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Null data makes GL allocate storage of this size with no texels.
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    t->flags |= kTextureFlagLevel0;
    t->format = kTextureFormatRGBA8;
}

void LoadTextureFromPNG(GLTexture* t, int mipMode) {
    if (g_GL.discardsTexels) {
        SizeTextureFromPNG(t);
        return;
    }
    int w = 0, h = 0;
    const bool scalable = (t->flags & kTextureFlagKeepSize) == 0;
    // Pixels decoded ahead on a worker (the first upload of a game's page),
    // else decoded here.
    uint32_t* ahead = TextureDecoder_Take(t->image, &w, &h);
    // Pixels decoded ahead arrive unscaled, so they are scaled here. PNG_Decode is given the same
    // scalable flag instead.
    if (ahead != nullptr && scalable) PNG_ScaleDown(ahead, &w, &h);
    const uint32_t* decoded = ahead != nullptr ? ahead : PNG_Decode(t->image, t->imageLength, &w, &h, scalable);
    // Nothing has been generated at this point, so the texture gets no new GL name from this call.
    if (decoded == nullptr) {
        MainConsole->Output("LoadTextureFromPNG :: a PNG error occured\n");
        PNG_FreeDecoded();
        return;
    }
    GLTexture_BindDefault();
    t->width = w;
    t->height = h;
    Generate(t);
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded);
    t->flags |= kTextureFlagLevel0;
    // The mip chain is built from the decoded texels at their final, scaled size, so the buffers
    // can only be freed after it.
    if (WantsMips(t, mipMode)) t->BuildMipChain(w, h, reinterpret_cast<const uint8_t*>(decoded));
    // Each buffer goes back to its own owner: the worker's pixels to MemoryManager, the decoder's
    // to PNG_FreeDecoded.
    if (ahead != nullptr) {
        MemoryManager::Free(ahead);
    } else {
        PNG_FreeDecoded();
    }
    t->format = kTextureFormatRGBA8;
}

// The integer mean rounds down in each channel: 255 and 0 give 127.
void Average(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] + b[c]) / 2);
}

}  // namespace

// ---- makers -----------------------------------------------------------------

GLTexture* GLTexture_CreateFromData(const uint8_t* data, int32_t length, GLTextureInfo* info, int32_t defaultFormat,
                                    bool scalable) {
    // No GL work is done here; only the header is read for the size and format, and Upload does
    // the rest later. The texture keeps the data pointer, not a copy, so the data must stay valid
    // for every later Upload.
    auto* t = new GLTexture();
    if (!scalable) t->flags |= kTextureFlagKeepSize;
    t->image = data;
    // A negative length is stored as 0.
    t->imageLength = length > 0 ? length : 0;
    Link(t);
    switch (KindOf(data, length)) {
        case ImageKind::Png: {
            int w = 0, h = 0;
            // If the size cannot be read, width and height keep the values the new GLTexture was
            // given.
            if (PNG_ReadSize(data, length, &w, &h)) {
                t->width = w;
                t->height = h;
            }
            t->format = kTextureFormatRGBA8;
            break;
        }
        case ImageKind::Raw: {
            int32_t w = 0, h = 0;
            bool sixteen = false;
            if (RawFits(data, length, &w, &h, &sixteen)) {
                t->width = w;
                t->height = h;
                t->format = sixteen ? kTextureFormatRGBA4 : kTextureFormatRGBA8;
            } else {
                // Texels that would lie past the data are never read.
                MainConsole->Output("FAILED: RAW texture data shorter than its size.\n");
                // With no image, Upload later takes the path for textures without one.
                t->image = nullptr;
                t->imageLength = 0;
            }
            break;
        }
        case ImageKind::Pvr:
            // The PVR header holds the height before the width.
            t->height = HeaderSide(GlTextureLoad32(data + 4));
            t->width = HeaderSide(GlTextureLoad32(data + 8));
            t->format = kTextureFormatRGBA8;
            break;
        // An unknown kind keeps the caller's format and gets no size.
        case ImageKind::Unknown: t->format = defaultFormat; break;
    }
    if (info != nullptr) {
        info->width = t->width;
        info->height = t->height;
        // Only RGBA8 is reported as 32 bits; every other format is reported as 16.
        info->bitsPerPixel = t->format == kTextureFormatRGBA8 ? 32 : 16;
        info->reserved = 0;
        info->format = t->format;
    }
    return t;
}

// Rounds up to a power of two unless the GL has non-power-of-two support, and is capped at
// maxTextureSize when that is set. For example, 300 becomes 512, or 256 under a cap of 256. A cap
// of 0 means no cap, and a side of 0 or less comes back unchanged.
int32_t GLTexture_RoundSide(int32_t side) {
    const GLCapabilities& caps = GL_Capabilities();
    if (caps.nonPowerOfTwo || side <= 0) return side;
    int32_t p = 1;
    while (p < side) {
        if (caps.maxTextureSize > 0 && p * 2 > caps.maxTextureSize) return caps.maxTextureSize;
        p *= 2;
    }
    return p;
}

// A linked texture is returned even for refused sizes; it then has no size and no pixels.
// Non-target textures get a CPU buffer of the rounded size. Render targets keep their size and get
// their GL storage now, unless GL is absent or creation is deferred to first use.
GLTexture* GLTexture_CreateBlank(int32_t width, int32_t height, int creationFlags, int32_t format) {
    auto* t = new GLTexture();
    t->format = format;
    Link(t);
    if (width <= 0 || height <= 0) return t;
    if (width > kImageMaxSide || height > kImageMaxSide) return t;
    t->width = GLTexture_RoundSide(width);
    t->height = GLTexture_RoundSide(height);
    GLTexture_BindDefault();
    if ((creationFlags & kTextureCreateTarget) == 0) {
        t->pixels = static_cast<uint8_t*>(
            MemoryManager::Alloc(PixelBytes(t->width, t->height), kGlTextureMemorySource, __LINE__, true));
        return t;
    }
    t->flags |= kTextureFlagKeepSize;
    if ((creationFlags & kTextureCreateDepth) != 0) t->flags |= kTextureFlagTarget | kTextureFlagDepth;
    // Its first bind or use as a target uploads it: the blank texture, then
    // the framebuffer (GLTexture::Upload).
    if (!GL_HasFunctions() || (creationFlags & kTextureCreateOnFirstUse) != 0) return t;
    Generate(t);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The flag can only be set when the GL took the sides unrounded.
    if (!IsPowerOfTwo(t->width) || !IsPowerOfTwo(t->height)) t->flags |= kTextureFlagNotPowerOfTwo;
    CreateTexture(t, t->width, t->height);
    return t;
}

GLTexture* GLTexture_CreateFromPixels(const uint8_t* rows, int32_t width, int32_t height, GLTextureInfo* info) {
    GLTexture* t = GLTexture_CreateBlank(width, height, 0, kTextureFormatRGBA8);
    // Each source row of width*4 bytes is laid at the rounded row stride. For a width of 100
    // rounded to 128, 400-byte rows land 512 bytes apart and the last 112 bytes of each row are
    // not written.
    if (t->pixels != nullptr && rows != nullptr) {
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(t->pixels + static_cast<size_t>(y) * t->width * 4, rows + y * rowBytes, rowBytes);
    }
    // The reported size is the rounded one.
    if (info != nullptr) *info = GLTextureInfo{t->width, t->height, 32, 0, t->format};
    // Without a ready GL, the first bind does the upload instead.
    if (t->pixels != nullptr && GL_IsReady()) t->Upload(true, -1);
    DebugConsole->Output("finished(2)!!\n");
    return t;
}

// ---- GPU life ---------------------------------------------------------------

void GLTexture::Upload(bool rebindDefault, int mipMode) {
    // Without GL functions this is a no-op, and the texture stays off the GPU.
    if (!GL_HasFunctions()) return;
    if (rebindDefault) GLTexture_BindDefault();
    // The source is chosen in this order: the encoded image first, then the CPU pixels, then blank
    // storage.
    if (image != nullptr) {
        switch (KindOf(image, imageLength)) {
            case ImageKind::Png:
                DebugConsole->Output("Texture #3 %d,%d\n", width, height);
                LoadTextureFromPNG(this, mipMode);
                break;
            case ImageKind::Raw: {
                int32_t w = 0, h = 0;
                bool sixteen = false;
                if (!RawFits(image, imageLength, &w, &h, &sixteen)) break;
                Generate(this);
                width = w;
                height = h;
                // 16-bit rows need only 2-byte alignment.
                g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, sixteen ? 2 : 4);
                if (sixteen) {
                    // 16-bit texels get neither the Level0 flag nor a mip chain.
                    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, image + 16);
                    format = kTextureFormatRGBA4;
                } else {
                    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image + 16);
                    format = kTextureFormatRGBA8;
                    flags |= kTextureFlagLevel0;
                    if (WantsMips(this, mipMode)) BuildMipChain(w, h, image + 16);
                }
                break;
            }
            case ImageKind::Pvr:
                Generate(this);
                // As in GLTexture_CreateFromData, the height comes first in the header.
                height = HeaderSide(GlTextureLoad32(image + 4));
                width = HeaderSide(GlTextureLoad32(image + 8));
                format = kTextureFormatRGBA8;
                break;
            case ImageKind::Unknown:
                // Shows the first four bytes as hex, or 0 when there are fewer than four.
                MainConsole->Output("FAILED: Unknown texture format. %08x\n",
                                    imageLength >= 4 ? GlTextureLoad32(image) : 0u);
                break;
        }
    } else {
        DebugConsole->Output("Texture #1 %d,%d\n", width, height);
        if (pixels != nullptr) {
            DebugConsole->Output("Texture #2 %d,%d\n", width, height);
            Generate(this);
            g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
            g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            flags |= kTextureFlagLevel0;
            if (WantsMips(this, mipMode)) BuildMipChain(width, height, pixels);
        } else {
            // A texture with neither source (a render target) gets blank storage of its size.
            Generate(this);
            g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            CreateTexture(this, width, height);
        }
    }
    // Logs once per load. Unload clears Logged, so each reload logs again.
    if ((flags & kTextureFlagLogged) == 0) {
        flags |= kTextureFlagLogged;
        if (s.logLevel != 0) Texture_LogUnpacked(this);
    }
    // A zero side is counted as not a power of two too. The flag is only ever set here, never
    // cleared.
    if (width == 0 || height == 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) flags |= kTextureFlagNotPowerOfTwo;
    // The new GL object has none of the cached sampler values, so both of these make the next
    // GLTexture_ApplySampler set every parameter.
    reapply = 1;
    samplerSerial = -1;
}

// Box-filters level after level until 1x1, uploading each level to the texture bound on the active
// stage. The caller has just bound it and uploaded level 0. The two scratch buffers are sized for
// level 1, the largest level, and take turns as source and destination. For example, 5x3 gives 2x1
// (the odd column and row are dropped) and then 1x1.
void GLTexture::BuildMipChain(int32_t w, int32_t h, const uint8_t* texels) {
    if (w <= 0 || h <= 0 || texels == nullptr) return;
    const int32_t hw = w / 2 > 0 ? w / 2 : 1;
    const int32_t hh = h / 2 > 0 ? h / 2 : 1;
    const uint64_t scratch = static_cast<uint64_t>(hw) * static_cast<uint64_t>(hh) * 4;
    auto* a = static_cast<uint8_t*>(MemoryManager::Alloc(scratch, kGlTextureMemorySource, __LINE__, false));
    auto* b = static_cast<uint8_t*>(MemoryManager::Alloc(scratch, kGlTextureMemorySource, __LINE__, false));
    const uint8_t* source = texels;
    uint8_t* destination = a;
    int32_t sw = w, sh = h;
    for (int level = 1; sw > 1 || sh > 1; ++level) {
        const int32_t nw = sw / 2 > 0 ? sw / 2 : 1;
        const int32_t nh = sh / 2 > 0 ? sh / 2 : 1;
        for (int32_t y = 0; y < nh; ++y) {
            for (int32_t x = 0; x < nw; ++x) {
                uint8_t* out = destination + (static_cast<size_t>(y) * nw + x) * 4;
                // When both sides can halve, each texel is the mean of a 2x2 block. The sum of
                // four channels reaches at most 1020, so it fits in an int before the division.
                if (sw > 1 && sh > 1) {
                    const uint8_t* p00 = source + (static_cast<size_t>(2 * y) * sw + 2 * x) * 4;
                    const uint8_t* p01 = p00 + 4;
                    const uint8_t* p10 = p00 + static_cast<size_t>(sw) * 4;
                    const uint8_t* p11 = p10 + 4;
                    for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((p00[c] + p01[c] + p10[c] + p11[c]) / 4);
                } else if (sh == 1) {
                    const uint8_t* p = source + static_cast<size_t>(2 * x) * 4;
                    Average(out, p, p + 4);
                } else {
                    // In a single column sw is 1, so the texel below is just the next 4 bytes, and
                    // p + 4 reaches it.
                    const uint8_t* p = source + static_cast<size_t>(2 * y) * 4;
                    Average(out, p, p + 4);
                }
            }
        }
        g_GL.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, destination);
        source = destination;
        // The next level reads what was just written, and the other buffer becomes the
        // destination.
        destination = destination == a ? b : a;
        sw = nw;
        sh = nh;
    }
    MemoryManager::Free(a);
    MemoryManager::Free(b);
    flags |= kTextureFlagHasMips;
}

// Deletes the GL texture, framebuffer and renderbuffers, and resets every name to -1. The CPU
// pixels and the image pointer are kept, so Upload can rebuild the texture. Clearing HasMips makes
// MipStateSuits judge the reload afresh.
void GLTexture::Unload() {
    if ((flags & kTextureFlagLogged) != 0 && s.logLevel != 0) Texture_LogFlushed(this);
    Framebuffer_ForgetTexture(this);
    flags &= ~(kTextureFlagLogged | kTextureFlagHasMips);
    if (glName >= 0) {
        if (GL_HasFunctions()) {
            const unsigned name = static_cast<unsigned>(glName);
            g_GL.DeleteTextures(1, &name);
        }
        // Stage records are cleared only when there was a GL name, and they are marked dirty so
        // the next bind on that stage is not skipped.
        for (int i = 0; i < kTextureStageCount; ++i) {
            if (s.stages[i] == this) {
                s.stages[i] = nullptr;
                s.dirty[i] = true;
            }
        }
    }
    if (GL_HasFunctions()) {
        if (framebuffer >= 0) {
            const unsigned name = static_cast<unsigned>(framebuffer);
            g_GL.DeleteFramebuffers(1, &name);
        }
        for (int32_t buffer : {depthBuffer, stencilBuffer}) {
            if (buffer < 0) continue;
            const unsigned name = static_cast<unsigned>(buffer);
            g_GL.DeleteRenderbuffers(1, &name);
        }
    }
    glName = framebuffer = depthBuffer = stencilBuffer = -1;
    reapply = 1;
    samplerSerial = -1;
}

// The texture is detached in this order: batches, stages, GL objects, CPU pixels, the list, and
// finally the default pointer; then it is deleted. The image data is not freed here. A null
// pointer is ignored.
void GLTexture::Free(GLTexture* t) {
    if (t == nullptr) return;
    Batch_ForgetTexture(t);
    for (int i = 0; i < kTextureStageCount; ++i) {
        if (s.stages[i] == t) {
            s.stages[i] = nullptr;
            s.dirty[i] = true;
        }
    }
    t->Unload();
    if (t->pixels != nullptr) MemoryManager::Free(t->pixels);
    t->pixels = nullptr;
    t->image = nullptr;
    Unlink(t);
    if (s.defaultTexture == t) s.defaultTexture = nullptr;
    delete t;
}

bool GLTexture::SetPixels(int32_t rowsWidth, int32_t rowsHeight, const uint8_t* rows) {
    if (pixels == nullptr || rows == nullptr || rowsWidth <= 0 || rowsHeight <= 0 || rowsWidth > width ||
        rowsHeight > height)
        return false;
    // A smaller block leaves the rest of the buffer zeroed. A full-size block overwrites every
    // byte, so zeroing is skipped.
    if (rowsWidth != width || rowsHeight != height) std::memset(pixels, 0, PixelBytes(width, height));
    for (int32_t y = 0; y < rowsHeight; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * width * 4, rows + static_cast<size_t>(y) * rowsWidth * 4,
                    static_cast<size_t>(rowsWidth) * 4);
    // A texture already on the GPU is not refreshed here; UpdateRect pushes its changes.
    if (!OnGPU() && GL_IsReady()) Upload(true, -1);
    DebugConsole->Output("finished(2)!!\n");
    return true;
}

// Clips the rectangle to the texture and copies it into a tightly packed block, because the CPU
// rows have the texture's stride. For example, x = -4 and w = 10 give x0 = 0 and cw = 6. Returns
// false only when there is no CPU buffer. A texture off the GPU returns true, and its next upload
// carries the whole buffer.
bool GLTexture::UpdateRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (pixels == nullptr) return false;
    if (!OnGPU() || !GL_HasFunctions()) return true;
    int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int32_t x1 = x + w > width ? width : x + w, y1 = y + h > height ? height : y + h;
    if (x1 <= x0 || y1 <= y0) return true;
    const int32_t cw = x1 - x0, ch = y1 - y0;
    auto* block = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch) * 4, kGlTextureMemorySource, __LINE__, false));
    for (int32_t row = 0; row < ch; ++row)
        std::memcpy(block + static_cast<size_t>(row) * cw * 4,
                    pixels + (static_cast<size_t>(y0 + row) * width + x0) * 4, static_cast<size_t>(cw) * 4);
    // GLTexture_BindDefault records the default on the active stage, so binding this texture
    // afterwards leaves that record wrong, and the stage is marked dirty.
    GLTexture_BindDefault();
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<unsigned>(glName));
    GLTexture_MarkActiveStageDirty();
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, block);
    MemoryManager::Free(block);
    return true;
}

void GLTexture::WritePixels(const uint8_t* rows, GLTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || rows == nullptr || w <= 0 || h <= 0) return;
    // Draws already queued are flushed first, so they still see the old texels.
    Batch_Flush();
    if (!GL_HasFunctions()) return;
    if (!t->OnGPU()) t->Upload(true, -1);
    if (!t->OnGPU()) return;
    const int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int32_t x1 = x + w > t->width ? t->width : x + w, y1 = y + h > t->height ? t->height : y + h;
    if (x1 <= x0 || y1 <= y0) return;
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<unsigned>(t->glName));
    GLTexture_MarkActiveStageDirty();
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A rectangle lying wholly inside the texture goes up in one call.
    if (x0 == x && y0 == y && x1 == x + w && y1 == y + h) {
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        return;
    }
    // The source keeps its full row length.
    for (int32_t row = y0; row < y1; ++row) {
        // A clipped rectangle skips (x0 - x) texels into each source row: x = -2 starts 2 texels
        // in.
        const uint8_t* from = rows + (static_cast<size_t>(row - y) * w + (x0 - x)) * 4;
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, row, x1 - x0, 1, GL_RGBA, GL_UNSIGNED_BYTE, from);
    }
}

// ---- stages -----------------------------------------------------------------

void GLTexture_SetActiveStage(int stage) {
    // Out-of-range stages are ignored, and GL is called only on a change. The stage is recorded
    // even when there are no GL functions.
    if (stage < 0 || stage >= kTextureStageCount || stage == s.activeStage) return;
    s.activeStage = stage;
    if (GL_HasFunctions()) g_GL.ActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(stage));
}

// The unset value -1 reads as stage 0.
int GLTexture_ActiveStage() { return s.activeStage < 0 ? 0 : s.activeStage; }

void GLTexture_MarkActiveStageDirty() { s.dirty[GLTexture_ActiveStage()] = true; }
bool GLTexture_StageDirty(int stage) { return stage >= 0 && stage < kTextureStageCount && s.dirty[stage]; }
void GLTexture_ClearStageDirty(int stage) {
    if (stage >= 0 && stage < kTextureStageCount) s.dirty[stage] = false;
}

// A null texture means the default. The call returns early when the stage already records this
// texture and it is on the GPU, unless forced. A texture that is the current render target is
// refused. The mip mode comes from the applied sampler state: for example, under mode 0 a texture
// with mips is unloaded and reuploaded without them. The stage records t even when t is null.
void GLTexture_Bind(int stage, GLTexture* texture, bool forced) {
    if (stage < 0 || stage >= kTextureStageCount || !GL_IsGL2()) return;
    if (!GL_IsReady() || !GL_HasFunctions()) return;
    GLTexture* t = texture != nullptr ? texture : s.defaultTexture;
    if (!forced && s.stages[stage] == t && t != nullptr && t->OnGPU()) return;
    GLTexture_SetActiveStage(stage);
    if (t != nullptr && t->framebuffer >= 0 && Framebuffer_IsCurrentTarget(t)) {
        MainConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
        return;
    }
    if (t != nullptr) {
        const int mode = RenderStateCache::GetAppliedSamplerState(stage, SS_MIPENABLE);
        if (!t->OnGPU() || !MipStateSuits(t, mode)) {
            t->Unload();
            t->Upload(false, mode);
        }
        if (t->OnGPU()) g_GL.BindTexture(GL_TEXTURE_2D, static_cast<unsigned>(t->glName));
        ++s.binds;
        Graphics_CountTextureBind();
    }
    s.stages[stage] = t;
    s.dirty[stage] = false;
    // The sampler goes to the active stage, which is this stage by now.
    GLTexture_ApplySampler();
}

// The default is uploaded without mips (mode 0) and bound on the active stage without changing
// stages. The makers call this before they generate a new name.
void GLTexture_BindDefault() {
    GLTexture* t = s.defaultTexture;
    if (t == nullptr || !GL_HasFunctions()) return;
    if (!t->OnGPU()) t->Upload(false, 0);
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<unsigned>(t->glName));
    const int stage = GLTexture_ActiveStage();
    s.stages[stage] = t;
    s.dirty[stage] = false;
}

void GLTexture_Prefetch(GLTexture* t) {
    if (t == nullptr || !GL_HasFunctions()) return;
    // Uses stage 0's requested sampler state, not the applied one that GLTexture_Bind reads.
    const int mode = RenderStateCache::GetSamplerState(0, SS_MIPENABLE);
    if (t->OnGPU() && MipStateSuits(t, mode)) return;
    t->Unload();
    t->Upload(true, mode);
}

// Each texture caches the sampler values it last set. The whole call is skipped while the
// texture's serial equals the global change count, and otherwise only differing values are sent,
// unless reapply forces all of them. A texture reached only as the default fallback gets non-mip
// filtering.
void GLTexture_ApplySampler() {
    if (!GL_HasFunctions()) return;
    const int stage = GLTexture_ActiveStage();
    GLTexture* t = s.stages[stage] != nullptr ? s.stages[stage] : s.defaultTexture;
    if (t == nullptr || !t->OnGPU()) return;
    const int32_t serial = static_cast<int32_t>(GL_SamplerChangeCount());
    if (t->samplerSerial == serial) return;
    const GLSamplerValues& v = GL_SamplerValues(stage);
    const bool again = t->reapply != 0;
    if (again || v.magFilter != t->magFilter) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, v.magFilter == 1 ? GL_LINEAR : GL_NEAREST);
        t->magFilter = v.magFilter;
    }
    const bool mips = s.stages[stage] != nullptr && (t->flags & kTextureFlagHasMips) != 0;
    if (mips) {
        if (again || v.minFilter != t->minFilter || v.mipFilter != t->mipFilter) {
            // The table's rows are chosen by mipFilter (1 or 2 is linear) and its columns by
            // minFilter (0 is nearest, anything else linear). For example, minFilter 1 with
            // mipFilter 2 gives GL_LINEAR_MIPMAP_LINEAR. Without mips only a minFilter of 1 is
            // linear, so 2 gives nearest there.
            const int minIndex = v.minFilter == 0 ? 0 : 1;
            const bool linearMip = v.mipFilter == 1 || v.mipFilter == 2;
            static const int kTable[2][2] = {{GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
                                             {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR}};
            g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kTable[linearMip ? 1 : 0][minIndex]);
            t->minFilter = v.minFilter;
            t->mipFilter = v.mipFilter;
        }
        const GLCapabilities& caps = GL_Capabilities();
        if (caps.anisotropic) {
            // Anisotropy is used only with mipFilter 2 and is capped at the GL's limit: a request
            // of 16 against a limit of 8 sets 8. Any other mipFilter sets 1.
            int32_t aniso = v.mipFilter == 2 ? v.maxAnisotropy : 1;
            if (aniso > caps.maxAnisotropy) aniso = caps.maxAnisotropy;
            if (again || aniso != t->maxAnisotropy) {
                g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
                t->maxAnisotropy = aniso;
            }
        }
    } else if (again || v.minFilter != t->minFilter) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, v.minFilter == 1 ? GL_LINEAR : GL_NEAREST);
        t->minFilter = v.minFilter;
    }
    if (again || v.addressU != t->addressU) {
        // Only 1 clamps; every other value repeats.
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, v.addressU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        t->addressU = v.addressU;
    }
    if (again || v.addressV != t->addressV) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, v.addressV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        t->addressV = v.addressV;
    }
    t->reapply = 0;
    t->samplerSerial = serial;
}

// The recorded binding, which may differ from GL while the stage is dirty.
GLTexture* GLTexture_BoundAt(int stage) {
    return stage >= 0 && stage < kTextureStageCount ? s.stages[stage] : nullptr;
}

GLTexture* GLTexture_Default() { return s.defaultTexture; }

void GLTexture_MakeDefault() {
    GLTexture_FreeDefault();
    GLTexture* t = GLTexture_CreateBlank(kDefaultSide, kDefaultSide, 0, kTextureFormatRGBA8);
    // PixelBytes minus 16 is exactly the texels, so all 1024 bytes of 16x16 are set to 255 in
    // every channel. It is uploaded at the first GLTexture_BindDefault.
    if (t->pixels != nullptr) std::memset(t->pixels, 0xFF, PixelBytes(t->width, t->height) - 16);
    s.defaultTexture = t;
}

void GLTexture_FreeDefault() {
    GLTexture* t = s.defaultTexture;
    // The pointer is cleared before Free. With no default, Free gets null and does nothing.
    s.defaultTexture = nullptr;
    GLTexture::Free(t);
}

GLTexture* GLTexture_First() { return s.first; }

// Clears only this code's record, without any GL call. Since activeStage is -1 again, the next
// GLTexture_SetActiveStage reaches GL.
void GLTexture_ForgetBindings() {
    for (int i = 0; i < kTextureStageCount; ++i) {
        s.stages[i] = nullptr;
        s.dirty[i] = false;
    }
    s.activeStage = -1;
}

uint32_t GLTexture_BindCount() { return s.binds; }
// A nonzero level turns on the upload and flush logging in Upload and Unload.
void GLTexture_SetLogLevel(int level) { s.logLevel = level; }
int GLTexture_LogLevel() { return s.logLevel; }
