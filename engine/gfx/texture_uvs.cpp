/*
 * Computes where a texture-page entry's image lies as the eight numbers listed in the header,
 * wraps them into script real arrays, and turns a script texture value back into an entry pointer.
 * TextureUVs_MakeArray uses the output of TextureUVs_Compute even when that fails, so a missing
 * entry or texture yields the default numbers.
 */
#include "engine/gfx/texture_uvs.h"

#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/result_array.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"

namespace {

constexpr double kDefaults[kTextureUVCount] = {0, 0, 1, 1, 0, 0, 1, 1};

// part / whole, or 1 for a whole of 0.
double Share(int16_t part, int16_t whole) {
    return whole != 0 ? static_cast<double>(part) / static_cast<double>(whole) : 1.0;
}

}  // namespace

bool TextureUVs_Compute(const TexturePageEntry* e, double out[kTextureUVCount]) {
    for (int i = 0; i < kTextureUVCount; ++i) out[i] = kDefaults[i];
    // Texel sizes come from the GL texture's own size, not from the page record.
    const GLTexture* t = e != nullptr ? TexturePage_GetTexture(e->texturePage) : nullptr;
    if (t == nullptr || t->width <= 0 || t->height <= 0) return false;
    // The page coordinates are single precision, as the draw routines use them.
    const float texelWidth = 1.0f / static_cast<float>(t->width);
    const float texelHeight = 1.0f / static_cast<float>(t->height);
    out[0] = static_cast<float>(e->x) * texelWidth;
    out[1] = static_cast<float>(e->y) * texelHeight;
    // Right and bottom use the crop size: x 64 and cropWidth 32 on a 256-wide texture give 0.25
    // and 0.375.
    out[2] = static_cast<float>(e->x + e->cropWidth) * texelWidth;
    out[3] = static_cast<float>(e->y + e->cropHeight) * texelHeight;
    out[4] = e->xOffset;
    out[5] = e->yOffset;
    // This is the image width over the full-frame width: 24 of 32 gives 0.75.
    out[6] = Share(e->width, e->fullWidth);
    out[7] = Share(e->height, e->fullHeight);
    return true;
}

void TextureUVs_MakeArray(ScriptValue* result, const TexturePageEntry* entry, int count) {
    double uv[kTextureUVCount];
    TextureUVs_Compute(entry, uv);
    // Any count up to 4, including zero or negative, gives four numbers; anything larger gives
    // eight.
    if (count <= 4)
        ScriptValue_MakeRealArray(result, 4, uv[0], uv[1], uv[2], uv[3]);
    else
        ScriptValue_MakeRealArray(result, 8, uv[0], uv[1], uv[2], uv[3], uv[4], uv[5], uv[6], uv[7]);
}

const TexturePageEntry* TexturePageEntry_FromArgument(int64_t value) {
    // -1 and values from 0 to the page count are page ids, so they give null. Other negatives
    // become large unsigned numbers and, like positive ones, are treated as an address only when
    // TexturePageEntry_IsIssued recognises them.
    if (value == -1 || static_cast<uint64_t>(value) <= static_cast<uint64_t>(TexturePage_Count())) return nullptr;
    const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
    return TexturePageEntry_IsIssued(address) ? static_cast<const TexturePageEntry*>(address) : nullptr;
}
