// Skeleton drawing: a posed skeleton's attachments as textured triangles of
// the shared vertex batch (with per-slot blend modes when switched on, the
// dark tint colour fed to "kr_SpineTintBlackColour", and clipping), bounding
// boxes as lines, and the drawing entry points of a skeleton sprite.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/assets/sprite.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/value_helpers.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/shader_uniforms.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_bounds.h"
#include "engine/spine/runtime/skeleton_clipping.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"

// Read by DrawSkeleton for per-slot blending; SkeletonDraw_Reset switches it off.
bool SkeletonBlendModesEnabled = false;

namespace {

constexpr const char* kTintUniform = "kr_SpineTintBlackColour";
// Two triangles over the region's four corners, in the order RegionAttachment_ComputeWorldVertices
// writes them.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// Blend factors (the bm_ constants).
constexpr int32_t kOne = 2, kInvSrcColour = 4, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColour = 9;
// DrawSkeleton saves and restores these four states by index, and sets the colour and alpha
// factors alike.
constexpr int kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};

// Drawing state shared by every skeleton draw: a reusable world-vertex buffer and the last tint
// uniform sent.
struct DrawState {
    float* world = nullptr;   // MemoryManager, 128-byte aligned
    uint32_t worldPairs = 0;  // capacity in x, y pairs
    const Shader* tintShader = nullptr;
    int32_t tintHandle = -1;
    float tint[4] = {};
    // Set when the shader changes, so the next SendTint uploads even an unchanged tint.
    bool tintStale = true;
};
DrawState s_Draw;

// Set by SkeletonSprite_SetHooks; it supplies an instance's own skeleton and the line drawer used
// when no shader is requested.
SkeletonSpriteHooks s_DrawHooks;

// Grows to NextPowerOfTwo of the request, at 8 bytes per x, y pair, and never shrinks. Old
// contents are not copied, so callers write the buffer after each call.
float* WorldBuffer(int32_t pairs) {
    // A negative request is treated as 0 and returns the current buffer.
    if (pairs < 0) pairs = 0;
    if (static_cast<uint32_t>(pairs) > s_Draw.worldPairs) {
        const uint32_t capacity = NextPowerOfTwo(static_cast<uint32_t>(pairs));
        float* grown = static_cast<float*>(
            MemoryManager::AllocAligned(static_cast<uint64_t>(capacity) * 8, 128, __FILE__, __LINE__, false));
        MemoryManager::Free(s_Draw.world);
        s_Draw.world = grown;
        s_Draw.worldPairs = capacity;
    }
    return s_Draw.world;
}

// Premultiplied colour already carries its alpha, so Normal and Additive use One instead of
// SrcAlpha as the source; Multiply and Screen ignore the flag. Any other mode falls back to
// SrcAlpha and InvSrcAlpha.
void BlendFactors(BlendMode mode, bool premultiplied, int32_t* source, int32_t* destination) {
    switch (mode) {
        case BlendMode::Normal:
            *source = premultiplied ? kOne : kSrcAlpha;
            *destination = kInvSrcAlpha;
            return;
        case BlendMode::Additive:
            *source = premultiplied ? kOne : kSrcAlpha;
            *destination = kOne;
            return;
        case BlendMode::Multiply:
            *source = kDestColour;
            *destination = kInvSrcAlpha;
            return;
        case BlendMode::Screen:
            *source = kOne;
            *destination = kInvSrcColour;
            return;
    }
    *source = kSrcAlpha;
    *destination = kInvSrcAlpha;
}

// The engine texture of an atlas region's page; null for a page whose image
// did not load (it keeps id 0 and size 0).
GLTexture* PageTexture(const AtlasRegion* region) {
    // No region or no page also gives null, and DrawSkeleton then draws nothing for that
    // attachment.
    if (region == nullptr || region->page == nullptr) return nullptr;
    const AtlasPage* page = region->page;
    const int32_t id = static_cast<int32_t>(reinterpret_cast<intptr_t>(page->rendererObject));
    if (id == 0 && page->width == 0 && page->height == 0) return nullptr;
    return TexturePage_GetTexture(id);
}

// Looks the tint uniform up again when the selected shader changed.
void RefreshTintShader() {
    const Shader* shader = Shader_Compile(Shader_Requested());
    // Compared by pointer, so the uniform lookup runs once per shader switch rather than once per
    // slot.
    if (shader == s_Draw.tintShader) return;
    s_Draw.tintShader = shader;
    s_Draw.tintStale = true;
    // Without a shader the handle is -1, and DrawSkeleton then sends no tint.
    s_Draw.tintHandle = shader != nullptr ? GLShader_GetUniform(shader->program, kTintUniform) : -1;
}

void SendTint(const float tint[4]) {
    // An unchanged tint sends nothing, so runs of slots with the same dark colour cost no flush.
    if (!s_Draw.tintStale && std::memcmp(tint, s_Draw.tint, sizeof s_Draw.tint) == 0) return;
    // Batched vertices are flushed first so they draw with the old tint, and a pending shader
    // change is applied so the uniform lands on the program that will draw.
    Batch_Flush();
    if (Shader_ChangePending()) Shader_Apply();
    std::memcpy(s_Draw.tint, tint, sizeof s_Draw.tint);
    GLShader_SetUniformF(s_Draw.tintHandle, 4, s_Draw.tint);
    s_Draw.tintStale = false;
}

// A colour channel times 255, cut toward zero as an int. Mended: a channel
// that is not a number (a colour or an alpha a script set so, or an
// animation mixed it to) or beyond the int range was converted with
// undefined behaviour; it gives 0, or the nearer end of the int range.
int32_t WholeChannel(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Keeps the low 8 bits of the whole channel: 0.5 × 255 = 127.5 gives 127.
uint32_t Channel(float v) { return static_cast<uint32_t>(WholeChannel(v)) & 0xFFu; }

// A skeleton instance that lives for one call.
struct TemporarySkeleton {
    // The instance is built from the sprite and freed when the wrapper goes out of scope or is
    // deleted.
    explicit TemporarySkeleton(CSkeletonSprite* sprite) : instance(sprite) {}
    ~TemporarySkeleton() { instance.Free(); }
    CSkeletonInstance instance;
};

// The named animation (null: the first) on track 0, looping, from frame 0.
void UseAnimation(CSkeletonInstance* s, const char* name) {
    if (s->skeletonData == nullptr) return;
    if (name == nullptr) {
        // A skeleton without animations keeps its current state.
        if (s->skeletonData->animationsCount <= 0) return;
        name = s->skeletonData->animations[0]->name;
    }
    // The animation already on track 0 keeps running instead of restarting, and an unknown name
    // changes nothing.
    if (std::strcmp(name, s->GetAnimationName(0)) == 0) return;
    if (SkeletonData_FindAnimation(s->skeletonData, name) == nullptr) return;
    s->SetAnimation(name);
}

// The named skin (when it differs from the current one) or the default skin,
// with the slots in their setup pose.
void UseSkin(CSkeletonInstance* s, const char* name) {
    if (s->skeleton == nullptr) return;
    if (name != nullptr) {
        // A named skin is set only when it differs from the current one; null always goes through
        // SetSkin(nullptr).
        if (std::strcmp(name, s->GetSkinName()) != 0) s->SetSkin(name);
        return;
    }
    s->SetSkin(nullptr);
}

void Line(float x1, float y1, float x2, float y2, uint32_t colour) {
    // With a requested shader, the line goes into the batch as a 2-vertex line list on the white
    // page, at 24 bytes per vertex. Otherwise the drawLine hook draws it, and without a hook
    // nothing is drawn.
    if (Shader_Requested() != nullptr) {
        auto* v = static_cast<BatchVertex*>(
            Batch_AllocVertices(BATCH_LINE_LIST, TexturePage_GetTexture(Graphics_WhitePage()), 24, 2));
        const float z = Graphics_GetDepth();
        v[0] = BatchVertex(x1, y1, z, colour, 0.0f, 0.0f);
        v[1] = BatchVertex(x2, y2, z, colour, 0.0f, 0.0f);
        return;
    }
    if (s_DrawHooks.drawLine != nullptr) s_DrawHooks.drawLine(x1, y1, x2, y2);
}

}  // namespace

void SkeletonSprite_SetHooks(const SkeletonSpriteHooks& hooks) { s_DrawHooks = hooks; }
const SkeletonSpriteHooks& SkeletonSprite_Hooks() { return s_DrawHooks; }

// Frees the world buffer and forgets the tint shader, so the next draw looks the uniform up again;
// blend modes are switched off.
void SkeletonDraw_Reset() {
    MemoryManager::Free(s_Draw.world);
    s_Draw = DrawState{};
    SkeletonBlendModesEnabled = false;
}

// Converts a time to a frame of track 0: frames is SkeletonInstance_TimeFrameRate() times the
// track animation's duration, and frame rounds time / duration × frames. With a rate of 30, a
// duration of 2 and time 1, frames is 60 and 30.5 truncates to 30. duration comes from
// currentAnimation, not from the track.
void SkeletonSprite_UpdateAtTime(CSkeletonInstance* s, float time, float x, float y, float xscale, float yscale,
                                 float angle) {
    float frames = 0.0f, duration = 0.0f;
    AnimationState* state = s->animationState;
    if (state != nullptr && state->tracksCount > 0 && state->tracks[0] != nullptr) {
        const Animation* animation = state->tracks[0]->animation;
        frames = animation != nullptr ? SkeletonInstance_TimeFrameRate() * animation->duration : 0.0f;
    }
    if (s->currentAnimation != nullptr) duration = s->currentAnimation->duration;
    // An animation of no length stands at its first frame.
    const float frame = duration > 0.0f ? std::trunc(time / duration * frames + 0.5f) : 0.0f;
    s->Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
}

// Draws the slots in draw order. The attachment colour, the skeleton and slot colours, and the
// call's colour and alpha multiply into one packed vertex colour per slot. A clipping attachment
// starts a clip that applies to the slots after it.
void CSkeletonSprite::DrawSkeleton(Skeleton* skeleton, uint32_t colour, float alpha) {
    if (skeleton == nullptr) return;
    int32_t kept[4] = {};
    if (SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i) kept[i] = RenderStateCache::GetState(kBlendStates[i]);
    RefreshTintShader();
    // The colour's low byte is red, then green, then blue; the top byte is not read.
    const float red = static_cast<float>(colour & 0xFF) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;

    for (int32_t n = 0; n < skeleton->slotsCount; ++n) {
        Slot* slot = skeleton->drawOrder[n];
        Attachment* attachment = slot != nullptr ? slot->attachment : nullptr;
        if (attachment == nullptr) continue;
        if (SkeletonBlendModesEnabled) {
            int32_t source = 0, destination = 0;
            BlendFactors(slot->data->blendMode, premultipliedAlpha, &source, &destination);
            RenderStateCache::SetState(RS_SRCBLEND, source);
            RenderStateCache::SetState(RS_SRCBLENDALPHA, source);
            RenderStateCache::SetState(RS_DESTBLEND, destination);
            RenderStateCache::SetState(RS_DESTBLENDALPHA, destination);
        }
        // Attachments other than region and mesh stay white.
        Color ac{1.0f, 1.0f, 1.0f, 1.0f};
        if (attachment->type == AttachmentType::Region)
            ac = static_cast<RegionAttachment*>(attachment)->color;
        else if (attachment->type == AttachmentType::Mesh)
            ac = static_cast<MeshAttachment*>(attachment)->color;
        const Color sc{skeleton->color.r * slot->color.r, skeleton->color.g * slot->color.g,
                       skeleton->color.b * slot->color.b, skeleton->color.a * slot->color.a};
        if (s_Draw.tintShader != nullptr && s_Draw.tintHandle != -1) {
            // A slot with no dark colour sends all zeros, so a previous slot's tint does not carry
            // over.
            float tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (const Color* dark = slot->darkColor) {
                tint[0] = dark->r * red;
                tint[1] = dark->g * green;
                tint[2] = dark->b * blue;
                tint[3] = alpha;
            }
            SendTint(tint);
        }

        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* triangles = nullptr;
        int32_t indexCount = 0, vertexCount = 0, verticesLength = 0;
        GLTexture* texture = nullptr;
        switch (attachment->type) {
            case AttachmentType::Clipping:
                // The clipper is made on first use and kept in the sprite; continue skips ClipEnd
                // for the clipping slot itself.
                if (clipper == nullptr) clipper = SkeletonClipping_Create();
                SkeletonClipping_ClipStart(clipper, slot, static_cast<ClippingAttachment*>(attachment));
                continue;
            case AttachmentType::Region: {
                auto* region = static_cast<RegionAttachment*>(attachment);
                float* world = WorldBuffer(4);
                RegionAttachment_ComputeWorldVertices(region, slot->bone, world, 0, 2);
                vertices = world;
                verticesLength = 8;
                uvs = region->uvs;
                triangles = kQuadIndices;
                indexCount = 6;
                vertexCount = 4;
                texture = PageTexture(static_cast<const AtlasRegion*>(region->rendererObject));
                break;
            }
            case AttachmentType::Mesh: {
                auto* mesh = static_cast<MeshAttachment*>(attachment);
                verticesLength = mesh->worldVerticesLength;
                float* world = WorldBuffer(verticesLength / 2 + 1);
                VertexAttachment_ComputeWorldVertices(mesh, slot, 0, verticesLength, world, 0, 2);
                vertices = world;
                uvs = mesh->uvs;
                triangles = mesh->triangles;
                indexCount = mesh->trianglesCount;
                vertexCount = verticesLength / 2;
                texture = PageTexture(static_cast<const AtlasRegion*>(mesh->rendererObject));
                break;
            }
            default:
                break;
        }
        // While a clip is active, the clipped vertices, UVs and triangles replace the attachment's
        // own, with the UVs at stride 2.
        if (vertices != nullptr && clipper != nullptr && SkeletonClipping_IsClipping(clipper)) {
            SkeletonClipping_ClipTriangles(clipper, vertices, verticesLength, triangles, indexCount, uvs, 2);
            vertices = clipper->clippedVertices->items;
            vertexCount = clipper->clippedVertices->size / 2;
            uvs = clipper->clippedUVs->items;
            triangles = clipper->clippedTriangles->items;
            indexCount = clipper->clippedTriangles->size;
        }
        // With no texture, or nothing left after clipping, nothing is drawn, but ClipEnd still
        // runs for the slot.
        if (texture != nullptr && vertexCount > 0 && indexCount > 0) {
            // The triangles are expanded into one batch vertex per index, 24 bytes each.
            auto* out = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture, 24, indexCount));
            // With every colour white and alpha 0.5, the colour channels pack as 255 and the alpha
            // as 127.
            const uint32_t packed = Channel(ac.r * sc.r * red * 255.0f) | Channel(ac.g * sc.g * green * 255.0f) << 8 |
                                    Channel(ac.b * sc.b * blue * 255.0f) << 16 |
                                    static_cast<uint32_t>(WholeChannel(ac.a * sc.a * alpha * 255.0f)) << 24;
            const float z = Graphics_GetDepth();
            for (int32_t i = 0; i < indexCount; ++i) {
                const int32_t k = triangles[i];
                out[i] = BatchVertex(vertices[2 * k], vertices[2 * k + 1], z, packed, uvs[2 * k], uvs[2 * k + 1]);
            }
        }
        // Every slot that is not a clipping slot reaches ClipEnd, whether drawn or not.
        if (clipper != nullptr) SkeletonClipping_ClipEnd(clipper, slot);
    }
    // ClipEnd2 runs once after the loop whenever a clipper exists.
    if (clipper != nullptr) SkeletonClipping_ClipEnd2(clipper);
    if (SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i) RenderStateCache::SetState(kBlendStates[i], kept[i]);
}

// Draws the outer box first, then each polygon closed back to its first vertex, all in the current
// draw colour.
void CSkeletonSprite::DrawBounds(const SkeletonBounds* bounds) {
    if (bounds == nullptr) return;
    const uint32_t colour = Draw_GetColour();
    const float l = bounds->minX, t = bounds->minY, r = bounds->maxX, b = bounds->maxY;
    Line(l, t, l, b, colour);
    Line(l, b, r, b, colour);
    Line(r, b, r, t, colour);
    Line(r, t, l, t, colour);
    for (int32_t p = 0; p < bounds->count; ++p) {
        const Polygon* polygon = bounds->polygons[p];
        if (polygon == nullptr || polygon->count <= 1) continue;
        const int32_t n = polygon->count / 2;
        const float* v = polygon->vertices;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = i + 1 < n ? i + 1 : 0;
            Line(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], colour);
        }
    }
}

void CSkeletonSprite::Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle,
                           float alpha) {
    CInstance* instance = Draw_CurrentInstance;
    // Without an instance or a hook, the sprite is drawn as a plain frame: first animation and
    // default skin, on a temporary skeleton.
    CSkeletonInstance* s =
        instance != nullptr && s_DrawHooks.instanceSkeleton != nullptr ? s_DrawHooks.instanceSkeleton(instance) : nullptr;
    if (s == nullptr) {
        DrawFrame(nullptr, nullptr, colour, nullptr, frame, x, y, xscale, yscale, angle, alpha);
        return;
    }
    Bone_SetYDown(1);
    if (s->skeleton == nullptr) return;
    // The instance is passed to Update, unlike the other draws here, and its bounds are drawn when
    // its drawCollision flag is set.
    s->Update(instance, nullptr, frame, x, y, xscale, yscale, angle);
    DrawSkeleton(s->skeleton, colour, alpha);
    if (s->drawCollision) DrawBounds(s->bounds);
}

void CSkeletonSprite::DrawFrame(const char* animation, const char* skin, uint32_t colour, CInstance* instance,
                                float frame, float x, float y, float xscale, float yscale, float angle, float alpha) {
    Bone_SetYDown(1);
    CSkeletonInstance* own =
        instance != nullptr && s_DrawHooks.instanceSkeleton != nullptr ? s_DrawHooks.instanceSkeleton(instance) : nullptr;
    // The instance's own skeleton is reused when it has one, and its animation and skin are then
    // switched in place. Otherwise a temporary skeleton is made and deleted after drawing;
    // deleting null does nothing.
    TemporarySkeleton* temporary = own == nullptr ? new TemporarySkeleton(this) : nullptr;
    CSkeletonInstance* s = own != nullptr ? own : &temporary->instance;
    UseAnimation(s, animation);
    UseSkin(s, skin);
    // Update gets no instance, even when the skeleton is the instance's own.
    s->Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (s->skeleton != nullptr) DrawSkeleton(s->skeleton, colour, alpha);
    delete temporary;
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y,
                               float xscale, float yscale, float angle, float alpha) {
    Bone_SetYDown(1);
    // Always a fresh skeleton, so the pose depends only on the arguments.
    TemporarySkeleton temporary(this);
    CSkeletonInstance* s = &temporary.instance;
    UseAnimation(s, animation);
    UseSkin(s, skin);
    SkeletonSprite_UpdateAtTime(s, time, x, y, xscale, yscale, angle);
    if (s->skeleton != nullptr) DrawSkeleton(s->skeleton, colour, alpha);
}

void CSkeletonSprite::DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin,
                                       uint32_t colour, float frame, float x, float y, float xscale, float yscale,
                                       float angle, float alpha) {
    if (source == nullptr) return;
    Bone_SetYDown(1);
    CSkeletonInstance copy;
    // The copy takes source's state, then its own animation and skin; a null skin goes straight to
    // SetSkin.
    copy.CopyFrom(source);
    UseAnimation(&copy, animation);
    if (copy.skeleton != nullptr) copy.SetSkin(skin);
    copy.Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (copy.skeleton != nullptr && source->skeleton != nullptr) {
        // Each source slot's attachment is carried to the slot of the same name in the copy, so
        // the draw shows what source shows; slots missing from the copy are skipped.
        for (int32_t i = 0; i < source->skeleton->slotsCount; ++i) {
            const Slot* from = source->skeleton->slots[i];
            Slot* to = Skeleton_FindSlot(copy.skeleton, from->data->name);
            if (to == nullptr) continue;
            if (from->attachment == nullptr)
                Slot_SetAttachment(to, nullptr);
            else
                copy.SetAttachment(from->data->name, from->attachment->name, false);
        }
        DrawSkeleton(copy.skeleton, colour, alpha);
    }
    // The copy is freed whether or not it was drawn.
    copy.Free();
}

// Poses a temporary skeleton with the given sprite and draws only its bounds.
void CSkeletonSprite::DrawCollision(const char* animation, const CSprite* sprite, float frame, float x, float y,
                                    float xscale, float yscale, float angle) {
    Bone_SetYDown(1);
    TemporarySkeleton temporary(this);
    CSkeletonInstance* s = &temporary.instance;
    UseAnimation(s, animation);
    s->Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    if (s->skeleton != nullptr) DrawBounds(s->bounds);
}

void SkeletonSprite_DrawForSprite(const CSprite* sprite, CInstance*, uint32_t colour, float imageIndex, float x,
                                  float y, float xscale, float yscale, float angle, float alpha) {
    // Sprites with no skeleton data draw nothing; otherwise the skeleton data's Draw finds the
    // drawing instance itself through Draw_CurrentInstance.
    if (sprite == nullptr || !sprite->skeletonData) return;
    sprite->skeletonData->Draw(colour, imageIndex, x, y, xscale, yscale, angle, alpha);
}
