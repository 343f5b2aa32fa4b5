// Drawing the particles of a physics world: one quad of a sprite frame per
// selected particle, written straight into the shared vertex batch.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/assets/sprite.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/value_number.h"
#include "engine/sim/physics_particles.h"

namespace {

// The frame to draw, its page and texture coordinates; false when there is
// nothing to draw with.
struct Frame {
    const CSprite* sprite = nullptr;
    TexturePageEntry* entry = nullptr;
    GLTexture* texture = nullptr;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

// Fills out only on success; false for a missing sprite, a sprite with no frames, or a frame whose
// page is gone.
bool FrameOf(int32_t spriteIndex, int32_t frame, Frame* out) {
    if (!Sprite_Exists(spriteIndex)) return false;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    const int32_t n = sprite ? static_cast<int32_t>(sprite->frames.size()) : 0;
    if (n <= 0) return false;
    // Wraps the frame into range in both directions: with 4 frames, frame 5 gives 1 and frame -1
    // gives 3.
    int32_t f = frame % n;
    if (f < 0) f += n;
    TexturePageEntry* entry = sprite->frames[static_cast<size_t>(f)];
    if (!entry || !TexturePage_Exists(entry->texturePage)) return false;
    const TexturePage* page = TexturePage_Get(entry->texturePage);
    out->sprite = sprite;
    out->entry = entry;
    out->texture = page->texture;
    // Pixel rectangle scaled by the page's texel size gives normalised coordinates: x 32 on a page
    // of texel width 1/256 gives 0.125.
    out->s0 = entry->x * page->texelWidth;
    out->t0 = entry->y * page->texelHeight;
    out->s1 = (entry->x + entry->width) * page->texelWidth;
    out->t1 = (entry->y + entry->height) * page->texelHeight;
    return true;
}

// A particle with no flags passes any mask, and category 0 accepts every category.
bool Selected(const PhysicsParticle& p, uint32_t typeMask, int32_t category) {
    return (p.flags == 0 || (p.flags & typeMask) != 0) &&
           (category == 0 || static_cast<uint32_t>(p.category) == static_cast<uint32_t>(category));
}

int32_t CountSelected(const PhysicsParticleSystem& system, uint32_t typeMask, int32_t category) {
    int32_t n = 0;
    for (const PhysicsParticle& p : system.particles) n += Selected(p, typeMask, category) ? 1 : 0;
    return n;
}

// A crop of nothing would draw nothing; it is one pixel.
void WidenEmptyCrop(TexturePageEntry* e) {
    // This writes into the sprite's shared entry, so the widened crop persists for later uses of
    // that frame.
    if (e->cropWidth == 0) e->cropWidth = 1;
    if (e->cropHeight == 0) e->cropHeight = 1;
}

// The six corners of a quad (two triangles) in the batch's vertex order.
void PutQuad(BatchVertex* v, const float (&x)[6], const float (&y)[6], const Frame& f, uint32_t colour, float z) {
    const float s[6] = {f.s0, f.s1, f.s1, f.s1, f.s0, f.s0};
    const float t[6] = {f.t0, f.t0, f.t1, f.t1, f.t1, f.t0};
    for (int i = 0; i < 6; ++i) v[i] = BatchVertex(x[i], y[i], z, colour, s[i], t[i]);
}

}  // namespace

void PhysicsParticles_Draw(const PhysicsParticleSystem& system, float scale, uint32_t typeMask, int32_t category,
                           int32_t sprite, int32_t frame) {
    Frame f;
    if (!FrameOf(sprite, frame, &f)) return;
    // Counted first so the batch space asked for matches the quads written.
    int32_t left = CountSelected(system, typeMask, category);
    if (left == 0) return;
    WidenEmptyCrop(f.entry);
    const TexturePageEntry& e = *f.entry;
    const float inv = 1.0f / scale;
    // Moves the quad so the sprite's origin, not its crop corner, sits on the particle.
    const float dx = static_cast<float>(e.xOffset - f.sprite->xOrigin);
    const float dy = static_cast<float>(e.yOffset - f.sprite->yOrigin);
    const float z = Graphics_GetDepth();
    // The most quads one allocation may take; with room for 1000 vertices that is 166, so 400
    // particles are drawn as 166, 166 and 68.
    const int32_t chunkMax = Batch_GetMaxVertices() / 6;
    size_t next = 0;
    while (left > 0) {
        const int32_t chunk = std::min(left, chunkMax);
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, f.texture, sizeof(BatchVertex), chunk * 6));
        // next advances over every particle, q only over selected ones, so each chunk resumes
        // where the last one stopped.
        for (int32_t q = 0; q < chunk; ++next) {
            const PhysicsParticle& p = system.particles[next];
            if (!Selected(p, typeMask, category)) continue;
            // Position divided by scale: x 2 at scale 0.1 is 20, before the origin shift.
            const float l = p.x * inv + dx, t = p.y * inv + dy;
            const float r = l + e.cropWidth, b = t + e.cropHeight;
            // Packs alpha, blue, green, red from high byte to low.
            const uint32_t colour = (static_cast<uint32_t>(p.a) << 24) | (static_cast<uint32_t>(p.b) << 16) |
                                    (static_cast<uint32_t>(p.g) << 8) | p.r;
            // Corners match PutQuad's texture order: top-left, top-right, bottom-right twice,
            // bottom-left, top-left.
            PutQuad(v + 6 * q, {l, r, r, r, l, l}, {t, t, b, b, b, t}, f, colour, z);
            ++q;
        }
        left -= chunk;
    }
}

void PhysicsParticles_DrawExt(const PhysicsParticleSystem& system, float scale, uint32_t typeMask, int32_t category,
                              int32_t sprite, int32_t frame, float xscale, float yscale, float angle, uint32_t colour,
                              float alpha) {
    Frame f;
    if (!FrameOf(sprite, frame, &f)) return;
    const int32_t count = CountSelected(system, typeMask, category);
    if (count == 0) return;
    WidenEmptyCrop(f.entry);
    const TexturePageEntry& e = *f.entry;
    // One allocation for every selected particle, unlike the chunked plain draw.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, f.texture, sizeof(BatchVertex), count * 6));
    // Alpha 0.5 gives 127.5, truncated to 127; values outside 0..1 are clamped to 0 or 255.
    const int32_t a = std::clamp(Real_TruncToInt32(static_cast<double>(alpha * 255.0f)), 0, 255);
    const uint32_t vertexColour = (static_cast<uint32_t>(a) << 24) | (colour & 0xFFFFFFu);
    // Distance from the crop's corner to the origin, scaled: origin 16, offset 4, crop 24 and
    // scale 1 give a quad from -12 to 12.
    const float u = (f.sprite->xOrigin - e.xOffset) * xscale;
    const float w = (f.sprite->yOrigin - e.yOffset) * yscale;
    const float right = e.cropWidth * xscale - u;
    const float bottom = e.cropHeight * yscale - w;
    const float ox[6] = {-u, right, right, right, -u, -u};
    const float oy[6] = {-w, -w, bottom, bottom, bottom, -w};
    // Near-zero angles skip the rotation and use the plain offsets.
    const bool turned = std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float inv = 1.0f / scale;
    const float z = Graphics_GetDepth();
    int32_t q = 0;
    for (const PhysicsParticle& p : system.particles) {
        if (!Selected(p, typeMask, category)) continue;
        const float px = p.x * inv, py = p.y * inv;
        float x[6], y[6];
        for (int i = 0; i < 6; ++i) {
            x[i] = turned ? px + ox[i] * c + oy[i] * s : px + ox[i];
            y[i] = turned ? py - ox[i] * s + oy[i] * c : py + oy[i];
        }
        PutQuad(v + 6 * q++, x, y, f, vertexColour, z);
    }
}
