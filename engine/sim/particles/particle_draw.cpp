// Drawing particle systems, the textures of the fourteen built-in particle
// shapes, and the depth queries the room drawing without layers uses to put
// systems between instances. A shape particle without a game image is two
// triangles straight into the shared vertex batch; the blend mode changes
// only where consecutive particles differ in their additive flag.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/assets/sprite.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/sim/particles/particle_internal.h"
#include "engine/sim/simulation.h"

namespace {

// Side length in texels of the plain white texture. It matches the half-size of 32 that
// DrawShapeQuad uses.
constexpr int kShapeSide = 64;
constexpr float kDegreesToRadians = 0.017453292f;
// Returned by the depth queries when no self-drawing system qualifies, and so marks the end of a
// depth walk.
constexpr float kNoDepth = -1e9f;

// Indexed by shape number. Each word is appended to "pt_shape_" to find the game's own image for
// that shape.
const char* const kShapeWords[kParticleShapeCount] = {"pixel",     "disk",  "square", "line",  "star",
                                                      "circle",    "ring",  "sphere", "flare", "spark",
                                                      "explosion", "cloud", "smoke",  "snow"};

// Built-in textures owned here. ParticleShapes_CreateBuiltin replaces them and
// ParticleShapes_FreeBuiltin releases them.
GLTexture* s_Shapes[kParticleShapeCount] = {};
GLTexture* s_White = nullptr;
GLTexture* s_RoomPicture = nullptr;
// Copies of the game's own shape images (the draw may adjust a copy).
TexturePageEntry s_GameImages[kParticleShapeCount] = {};
// Marks which entries of s_GameImages hold a bound copy; only marked entries are returned.
bool s_HasGameImage[kParticleShapeCount] = {};

// "RAW ", 64, 64, format 0, then white opaque texels.
const uint8_t* WhiteImage() {
    // Built on the first call and kept afterwards. The whole buffer is first filled with 0xFF, so
    // the texels are opaque white, and then the header overwrites the first 16 bytes.
    static uint8_t image[16 + kShapeSide * kShapeSide * 4];
    static bool made = false;
    if (!made) {
        std::memset(image, 0xFF, sizeof image);
        std::memcpy(image, "RAW ", 4);
        const uint32_t header[3] = {kShapeSide, kShapeSide, 0};
        // Each header word is written lowest byte first, so 64 becomes the bytes 40 00 00 00.
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 4; ++b) image[4 + 4 * i + b] = static_cast<uint8_t>(header[i] >> (8 * b));
        made = true;
    }
    return image;
}

// Converts a float to an int toward zero without an out-of-range cast. NaN gives 0 and values past
// either limit clamp: 3.7 gives 3, -3.7 gives -3, 1e10 gives INT32_MAX.
int32_t Truncate(float v) {
    // Only NaN fails this comparison.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A triangle wave over 0 to 4 that peaks at f = 2: 0 maps to -1, 1 to 0, 2 to 1 and 3 to 0.
// Callers pass ((age + phase) % 16) * 0.25, which gives a cycle of 16 steps.
float Wave(float f) { return (f > 2.0f ? 4.0f - f : f) - 1.0f; }

// Keeps the low 24 bits of the colour and puts alpha into the top byte. Alpha 0.5 gives 127 (the
// value is truncated), alpha of 1 or more gives 255, and alpha of 0 or less, or NaN, gives 0.
uint32_t VertexColour(uint32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    uint32_t byte = 0;
    if (a >= 255.0f) {
        byte = 255;
    } else if (a > 0.0f) {
        byte = static_cast<uint32_t>(a);
    }
    return (colour & 0xFFFFFFu) | byte << 24;
}

// Two triangles of a 64 x 64 texture about (X, Y), scaled and rotated.
void DrawShapeQuad(GLTexture* texture, float px, float py, float xScale, float yScale, float angle, uint32_t colour,
                   float alpha) {
    // The centre is truncated to whole pixels, so quads snap to the pixel grid before the corners
    // are scaled.
    const float X = static_cast<float>(Truncate(px)), Y = static_cast<float>(Truncate(py));
    const float hx = 32.0f * xScale, hy = 32.0f * yScale;
    float cx[4], cy[4];  // top-left, top-right, bottom-right, bottom-left
    const float dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
    // A near-zero angle skips the trigonometry and gives an axis-aligned quad.
    if (std::fabs(angle) < 0.0001f) {
        for (int i = 0; i < 4; ++i) {
            cx[i] = X + dx[i];
            cy[i] = Y + dy[i];
        }
    } else {
        const float a = angle * kDegreesToRadians;
        const float c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i) {
            // Rotates each corner counter-clockwise on screen, where y points down. At 90 degrees
            // the top-right corner (hx, -hy) moves to (-hy, -hx), that is, to the upper left.
            cx[i] = X + dx[i] * c + dy[i] * s;
            cy[i] = Y - dx[i] * s + dy[i] * c;
        }
    }
    // Takes the depth from the current graphics state, so the quad lands at whatever depth is
    // being drawn.
    const float z = Graphics_GetDepth();
    const uint32_t word = VertexColour(colour, alpha);
    // Six vertices form the triangles 0-1-2 and 2-3-0, which share the diagonal; the texture
    // coordinates span the whole texture.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, sizeof(BatchVertex), 6));
    v[0] = BatchVertex(cx[0], cy[0], z, word, 0.0f, 0.0f);
    v[1] = BatchVertex(cx[1], cy[1], z, word, 1.0f, 0.0f);
    v[2] = BatchVertex(cx[2], cy[2], z, word, 1.0f, 1.0f);
    v[3] = v[2];
    v[4] = BatchVertex(cx[3], cy[3], z, word, 0.0f, 1.0f);
    v[5] = v[0];
}

// The shared test for the self drawing and the depth queries. A missing system counts as not
// drawing itself.
bool DrawsItself(const CParticleSystem* s) { return s != nullptr && s->automaticDraw; }

}  // namespace

// ---- Shape textures ----

void ParticleShapes_CreateBuiltin() {
    // Frees first, so calling this again replaces the textures instead of leaking them.
    ParticleShapes_FreeBuiltin();
    for (int32_t i = 0; i < kParticleShapeCount; ++i) s_Shapes[i] = Texture_CreateBuiltin(i + 1);
    s_White = GLTexture_CreateFromData(WhiteImage(), 16 + kShapeSide * kShapeSide * 4, nullptr, 0, true);
    s_RoomPicture = Texture_CreateBuiltin(16);
}

void ParticleShapes_FreeBuiltin() {
    for (GLTexture*& t : s_Shapes) {
        GLTexture::Free(t);
        t = nullptr;
    }
    GLTexture::Free(s_White);
    s_White = nullptr;
    GLTexture::Free(s_RoomPicture);
    s_RoomPicture = nullptr;
}

void ParticleShapes_ForgetEmbedded() {
    for (bool& has : s_HasGameImage) has = false;
}

// A shape with no usable image has its flag cleared, so rebinding drops images from before. A
// found entry is copied, and the copy is what the drawer hands out.
void ParticleShapes_BindEmbedded() {
    for (int32_t i = 0; i < kParticleShapeCount; ++i) {
        const std::string name = std::string("pt_shape_") + kShapeWords[i];
        const EmbeddedImage* image = EmbeddedImage_Find(name.c_str(), true);
        s_HasGameImage[i] = image != nullptr && image->entry != nullptr;
        if (s_HasGameImage[i]) s_GameImages[i] = *image->entry;
    }
}

// A shape outside 0 to 13 gives null.
GLTexture* ParticleShapes_Texture(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount ? s_Shapes[shape] : nullptr;
}

const TexturePageEntry* ParticleShapes_GameImage(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount && s_HasGameImage[shape] ? &s_GameImages[shape] : nullptr;
}

GLTexture* ParticleShapes_RoomPicture() { return s_RoomPicture; }

// ---- Drawing ----

void ParticleSystem_DrawRange(CParticleSystem* s, int32_t first, int32_t end, int32_t step) {
    bool additive = false;
    for (int32_t i = first; i != end; i += step) {
        const CParticle& p = s->particles[i];
        // Mended: a particle whose life is 0 or less (made after the step,
        // by a stream or a script) ended the pass, so the particles behind
        // it vanished for a frame; it is skipped instead.
        if (p.life <= 0) continue;
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        const CSprite* sprite = nullptr;
        const TexturePageEntry* image = nullptr;
        GLTexture* texture = nullptr;
        int64_t frame = p.startFrame;
        // An existing sprite takes precedence over the type's shape.
        if (Sprite_Exists(t->sprite)) {
            sprite = Sprite_Get(t->sprite);
            // A sprite with no frames stops the whole pass before the modulo below could divide by
            // zero.
            if (sprite->frameCount <= 0) break;
            if (t->animate) {
                // With stretch the frames are spread over the life: 8 frames, life 40, age 10 adds
                // 2. Without stretch one frame passes per step of age. The product is taken in 64
                // bits so it cannot overflow.
                frame += t->stretch ? static_cast<int64_t>(p.age) * sprite->frameCount / p.life : p.age;
            }
            frame %= sprite->frameCount;
        } else {
            // Mended: a negative shape read outside the shape tables; it
            // ends the pass as a shape above 13 does.
            if (t->shape < 0 || t->shape >= kParticleShapeCount) break;
            image = ParticleShapes_GameImage(t->shape);
            // The game's own image for the shape is preferred; the built-in texture is used only
            // without one.
            if (!image) texture = s_Shapes[t->shape];
        }
        const int64_t age = p.age, r = p.random;
        // Both wiggles come from the particle's random phase, and the angle uses twice the phase
        // so the two wiggles run out of step. For age 5 and random 3, (5 + 6) % 16 = 11, then
        // 2.75, which gives 0.25.
        const float wa = Wave(static_cast<float>((age + 2 * r) % 16) * 0.25f);
        const float ws = Wave(static_cast<float>((age + r) % 16) * 0.25f);
        const float angle = p.angle + (t->orientationRelative ? p.direction : 0.0f) + wa * t->orientationWiggle;
        const float size = p.size + ws * t->sizeWiggle;
        // The blend mode is switched only when the additive flag differs from the previous drawn
        // particle.
        if (t->additive != additive) {
            additive = t->additive;
            Graphics_SetBlendMode(additive ? 1 : 0);
        }
        // Particles hold coordinates relative to their system; the system's offset is added only
        // at draw time.
        const float x = p.x + s->x, y = p.y + s->y;
        const float xScale = t->xScale * size, yScale = t->yScale * size;
        if (sprite) {
            SpriteDraw(sprite, p.colour, static_cast<float>(frame), x, y, xScale, yScale, angle, p.alpha);
        } else if (image) {
            TexturePageEntry entry = *image;
            // A local copy is passed because the draw may adjust the entry. The origin at (32, 32)
            // centres the image, and this call takes radians while the sprite and quad paths take
            // degrees.
            TexturePageEntry_DrawExt(&entry, p.colour, 32.0f, 32.0f, x, y, xScale, yScale, angle * kDegreesToRadians,
                                     p.alpha);
        } else {
            DrawShapeQuad(texture, x, y, xScale, yScale, angle, p.colour, p.alpha);
        }
    }
    // Restores the normal blend mode so drawing that follows is unaffected by an additive last
    // particle.
    Graphics_SetBlendMode(0);
}

void ParticleSystem_DrawIt(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    if (s->drawOldToNew) {
        ParticleSystem_DrawRange(s, 0, s->particleCount, 1);
    } else {
        // Newest to oldest: from the last live index down to 0.
        ParticleSystem_DrawRange(s, s->particleCount - 1, -1, -1);
    }
}

void ParticleSystem_Draw(int32_t index) {
    // The draw through the room hooks respects automatic draw; ParticleSystem_DrawIt does not.
    if (DrawsItself(ParticleSystem_Get(index))) ParticleSystem_DrawIt(index);
}

// ---- Depth order in rooms without layers ----

float ParticleSystem_MaxDepth() {
    // The highest depth among self-drawing systems, or kNoDepth when there are none.
    float best = kNoDepth;
    for (int32_t i = 0; i < ParticleSystem_SlotCount(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (DrawsItself(s) && s->depth > best) best = s->depth;
    }
    return best;
}

// The largest depth strictly below the given one, so a caller can step down through distinct
// depths. With depths 10, 5, 5 and -2: after 10 comes 5, after 5 comes -2, and after -2 comes
// kNoDepth.
float ParticleSystem_NextDepthBelow(float depth) {
    float best = kNoDepth;
    for (int32_t i = 0; i < ParticleSystem_SlotCount(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (DrawsItself(s) && s->depth < depth && s->depth > best) best = s->depth;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    for (int32_t i = 0; i < ParticleSystem_SlotCount(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        // The 0.01 tolerance lets every system at a shared depth draw in the same call, in slot
        // order.
        if (DrawsItself(s) && std::fabs(s->depth - depth) < 0.01f) ParticleSystem_DrawIt(i);
    }
}
