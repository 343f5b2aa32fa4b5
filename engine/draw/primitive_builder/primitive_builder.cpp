/*
 * Gathers the vertices of one script-built primitive in a single static buffer between a begin and
 * an end, then copies them into the vertex batch as one allocation. A begin resets the count,
 * records the kind and resolves the texture value, which may also set the texture-page entry
 * shared with the 3D builder. Textured vertex calls remap their u and v through that entry before
 * storing. Colours come from the draw colour or from a script colour given the supplied alpha.
 * Calls need the order begin, vertices, end.
 */
#include "engine/draw/primitive_builder/primitive_builder.h"

#include <cstring>

#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"

namespace {

// Written only by PrimitiveTexture_Resolve and DrawPrim_Reset and read by the UV mapping, so a
// later begin of either builder replaces it.
PrimitiveTextureEntry g_PrimitiveTextureEntry;

// texture holds the resolved page id, or -1 when there is none.
struct PendingPrimitive {
    BatchVertex vertices[kPrimitiveBuilderCapacity];
    int count = 0;
    int32_t kind = 0;
    int32_t texture = -1;
};

PendingPrimitive s_Builder;

// The range test comes first so the cast to int32_t never truncates, e.g. 4294967296 fails before
// reaching TexturePage_Exists.
bool IsPageInUse(int64_t value) {
    return value >= 0 && value <= INT32_MAX && TexturePage_Exists(static_cast<int32_t>(value));
}

// Vertices past capacity are dropped silently; depth is read for each vertex, so a depth change
// inside a primitive shows up in its vertices.
inline void Add(float x, float y, uint32_t colour, float u, float v) {
    PendingPrimitive& b = s_Builder;
    if (b.count >= kPrimitiveBuilderCapacity) return;
    b.vertices[b.count++] = BatchVertex(x, y, Graphics_GetDepth(), colour, u, v);
}

// Keeps the low 24 bits and replaces the top byte, e.g. 0x12FF8000 becomes 0xAAFF8000 when the
// alpha converts to byte 0xAA.
inline uint32_t WithAlpha(uint32_t colour, float alpha) {
    return (colour & 0xFFFFFFu) | (static_cast<uint32_t>(Colour_AlphaToByte(alpha)) << 24);
}

}  // namespace

const PrimitiveTextureEntry& PrimitiveTexture_Current() { return g_PrimitiveTextureEntry; }

// The entry is cleared first, so a page id or -1 leaves no stale entry from an earlier begin.
int32_t PrimitiveTexture_Resolve(int64_t texture) {
    g_PrimitiveTextureEntry = PrimitiveTextureEntry{};
    if (IsPageInUse(texture)) return static_cast<int32_t>(texture);
    if (texture == -1) return -1;
    // A large number is taken for an entry only when this layer handed it
    // out: anything else is never turned into an address.
    const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(texture));
    if (static_cast<uint64_t>(texture) >= kTextureEntryThreshold && TexturePageEntry_IsIssued(address)) {
        const auto* entry = static_cast<const TexturePageEntry*>(address);
        const GLTexture* t = TexturePage_GetTexture(entry->texturePage);
        g_PrimitiveTextureEntry.entry = entry;
        g_PrimitiveTextureEntry.textureWidth = t != nullptr ? static_cast<float>(t->width) : 0.0f;
        g_PrimitiveTextureEntry.textureHeight = t != nullptr ? static_cast<float>(t->height) : 0.0f;
        return entry->texturePage;
    }
    Error_Report("Illegal texture supplied.", true);
    return -1;
}

// Example: an entry at x 64, y 32 with a 32 by 32 crop on a 256 by 256 texture maps u 0.5 to
// (32*0.5+64)/256 = 0.3125.
void PrimitiveTexture_MapUV(float* u, float* v) {
    const PrimitiveTextureEntry& p = g_PrimitiveTextureEntry;
    if (p.entry == nullptr) return;
    // A page without a texture has no size to map onto: its corner.
    *u = p.textureWidth > 0.0f ? (static_cast<float>(p.entry->cropWidth) * *u + static_cast<float>(p.entry->x)) /
                                     p.textureWidth
                               : 0.0f;
    *v = p.textureHeight > 0.0f ? (static_cast<float>(p.entry->cropHeight) * *v + static_cast<float>(p.entry->y)) /
                                      p.textureHeight
                                : 0.0f;
}

void DrawPrim_Begin(int32_t kind, int64_t texture) {
    PendingPrimitive& b = s_Builder;
    b.count = 0;
    b.kind = kind;
    // An illegal value resolves to -1, so the primitive still gathers vertices but draws
    // untextured.
    b.texture = PrimitiveTexture_Resolve(texture);
}

void DrawPrim_Vertex(float x, float y) { Add(x, y, Draw_GetColour(), 0.0f, 0.0f); }

void DrawPrim_VertexColour(uint32_t colour, float x, float y, float alpha) {
    Add(x, y, WithAlpha(colour, alpha), 0.0f, 0.0f);
}

void DrawPrim_VertexTexture(float x, float y, float u, float v) {
    PrimitiveTexture_MapUV(&u, &v);
    Add(x, y, Draw_GetColour(), u, v);
}

void DrawPrim_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha) {
    PrimitiveTexture_MapUV(&u, &v);
    Add(x, y, WithAlpha(colour, alpha), u, v);
}

// With 5 vertices: a line list gives 2, a line strip 4, a triangle list 1, and a triangle strip or
// fan 3.
int DrawPrim_PrimitiveCount(int32_t kind, int count) {
    switch (kind) {
        case BATCH_POINT_LIST:
            return count;
        case BATCH_LINE_LIST:
            return count / 2;
        case BATCH_LINE_STRIP:
            return count - 1;
        case BATCH_TRIANGLE_LIST:
            return count / 3;
        case BATCH_TRIANGLE_STRIP:
        case BATCH_TRIANGLE_FAN:
            return count - 2;
        default:
            return 0;
    }
}

void DrawPrim_End() {
    // The vertices stay: a second end without a begin draws them again.
    const PendingPrimitive& b = s_Builder;
    // Too few vertices for one primitive (e.g. 2 in a triangle list) or an unknown kind draws
    // nothing.
    if (DrawPrim_PrimitiveCount(b.kind, b.count) <= 0) return;
    // The page is checked again here, so a page gone since the begin draws without a texture.
    GLTexture* texture = IsPageInUse(b.texture) ? TexturePage_GetTexture(b.texture) : nullptr;
    void* out = Batch_AllocVertices(b.kind, texture, static_cast<int>(sizeof(BatchVertex)), b.count);
    std::memcpy(out, b.vertices, sizeof(BatchVertex) * static_cast<size_t>(b.count));
}

int DrawPrim_VertexCount() { return s_Builder.count; }

// Also clears the shared entry, which the 3D builder reads as well.
void DrawPrim_Reset() {
    s_Builder.count = 0;
    s_Builder.kind = 0;
    s_Builder.texture = -1;
    g_PrimitiveTextureEntry = PrimitiveTextureEntry{};
}
