/*
 * Manages render-target surfaces by id: the stack of targets they are drawn into, drawing them,
 * reading their pixels back, and the application surface's id, size and pending resize. Each
 * surface record sits in a hash map of doubly linked buckets and owns one texture page made by
 * MakeTexture. A texture that cannot be made removes its record. Surface_PushTarget on slot 0
 * saves the viewport, view, matrices, cull switch and the four bound slots as a TargetLevel before
 * retargeting, and Surface_ResetTarget restores the top level, so pushes and resets must pair up.
 * Freeing or releasing a bound surface first pops one stack level, and changes of target flush the
 * vertex batch first.
 */
#include "engine/gfx/surface.h"

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/gl/render_target.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"

namespace {
// The application surface's id and kept size, and the sprites' cull switch.
int32_t s_AppSurfaceId = kNoApplicationSurface;
// -1 until a size is noted for the application surface.
int32_t s_AppSurfaceWidth = -1;
int32_t s_AppSurfaceHeight = -1;
// Saved and restored with each stack level.
bool s_SpriteNoCullOn = false;
}  // namespace

int32_t Surface_ApplicationId() { return s_AppSurfaceId; }
void Surface_SetApplicationId(int32_t value) { s_AppSurfaceId = value; }
int32_t Surface_ApplicationWidth() { return s_AppSurfaceWidth; }
int32_t Surface_ApplicationHeight() { return s_AppSurfaceHeight; }
void Surface_SetApplicationSize(int32_t width, int32_t height) {
    s_AppSurfaceWidth = width;
    s_AppSurfaceHeight = height;
}
bool Surface_SpriteNoCull() { return s_SpriteNoCullOn; }
void Surface_SetSpriteNoCull(bool value) { s_SpriteNoCullOn = value; }

namespace {

// Scales degree angles to radians for the texture-page draw calls.
constexpr float kDegrees = 0.017453292f;

// One map entry. It owns its Surface, and Unlink or Surface_ForgetAll deletes both together.
struct Node {
    Node* previous;
    Node* next;
    int32_t id;
    Surface* surface;
};

struct Bucket {
    Node* head;
    Node* tail;
};

// What a stack push saves: the viewport x, y, width and height, the five view-area values, the
// camera matrices, the cull switch and the four bound slots as they were.
struct TargetLevel {
    int port[4];
    float view[5];
    Matrix4 viewMatrix, projection;
    bool noCull;
    int32_t bound[4];
};

struct SurfaceState {
    Bucket buckets[kSurfaceBuckets] = {};
    // Count of live records, kept by Append and Unlink.
    int32_t nodes = 0;
    // Where the search for a fresh id starts; only Create moves it, always upward.
    int32_t nextId = 0;
    bool depthEnabled = true;
    // The surface bound to each of the four target slots, -1 for none.
    int32_t bound[4] = {-1, -1, -1, -1};
    // Saved levels; only entries below depth are live.
    TargetLevel stack[kSurfaceStackStorage] = {};
    int depth = 0;
    // A resize requested through AppSurface_RequestResize and not yet taken.
    bool resizePending = false;
    int32_t resizeWidth = 0, resizeHeight = 0;
};

SurfaceState s_Surfaces;

// The id's low bits pick the bucket, which reaches every bucket only when kSurfaceBuckets is a
// power of two. With 16 buckets, id 37 goes to bucket 5. Negative ids are cast first, so they land
// in a bucket too.
Bucket& BucketOf(int32_t id) { return s_Surfaces.buckets[static_cast<uint32_t>(id) & (kSurfaceBuckets - 1)]; }

Node* FindNode(int32_t id) {
    for (Node* n = BucketOf(id).head; n != nullptr; n = n->next)
        if (n->id == id) return n;
    return nullptr;
}

// New entries go to the bucket's tail; FindNode returns the first node with a matching id.
void Append(int32_t id, Surface* surface) {
    Bucket& b = BucketOf(id);
    auto* n = new Node{b.tail, nullptr, id, surface};
    if (b.tail != nullptr)
        b.tail->next = n;
    else
        b.head = n;
    b.tail = n;
    ++s_Surfaces.nodes;
}

// Relinks the neighbours or the bucket ends, then deletes both the Surface and the node, so
// callers must not use either afterwards.
void Unlink(Node* n) {
    Bucket& b = BucketOf(n->id);
    if (n->previous != nullptr)
        n->previous->next = n->next;
    else
        b.head = n->next;
    if (n->next != nullptr)
        n->next->previous = n->previous;
    else
        b.tail = n->previous;
    --s_Surfaces.nodes;
    delete n->surface;
    delete n;
}

// Checks the live slots only, not the saved levels.
bool IsBound(int32_t id) {
    for (int32_t b : s_Surfaces.bound)
        if (b == id) return true;
    return false;
}

// Only the application surface's size is tracked; other ids are ignored.
void NoteApplicationSize(int32_t id, int32_t w, int32_t h) {
    if (id != s_AppSurfaceId) return;
    s_AppSurfaceWidth = w;
    s_AppSurfaceHeight = h;
}

// Gives a surface a render-target page; -1 (the surface removed) when it
// cannot be made.
int32_t MakeTexture(int32_t id, int32_t width, int32_t height, int special, int formatKind) {
    // A surface given a new texture while it still holds one lets the old go.
    if (Surface* held = Surface_Get(id); held != nullptr && held->texturePage >= 0) {
        TexturePage_Free(held->texturePage);
        held->texturePage = -1;
    }
    TexturePage* page = nullptr;
    const int32_t pageId = TexturePage_CreateBlank(width, height, true, special, formatKind, &page);
    const GLTexture* t = page != nullptr ? page->texture : nullptr;
    // The texture counts as failed when it is missing or has no size. With graphics ready, a
    // texture on the GPU that has no framebuffer to render into also fails.
    const bool failed = t == nullptr || t->width <= 0 || t->height <= 0 ||
                        (Graphics_IsReady() && t->OnGPU() && t->framebuffer < 0);
    if (failed) {
        TexturePage_Free(pageId);
        // On failure the application surface is noted as 1 by 1, and the record is removed even if
        // it existed before the call, as it does in Surface_Resize.
        NoteApplicationSize(id, 1, 1);
        if (Node* n = FindNode(id)) Unlink(n);
        return -1;
    }
    Surface* surface = Surface_Get(id);
    surface->texturePage = pageId;
    surface->width = width;
    surface->height = height;
    NoteApplicationSize(id, width, height);
    return id;
}

int32_t Create(int32_t width, int32_t height, int32_t id, int special, int formatKind) {
    if (id < 0) {
        // A fresh id is the first free one from nextId up. Example: nextId 3 with surfaces 3 and 4
        // alive gives id 5, and nextId becomes 6.
        int32_t i = s_Surfaces.nextId;
        while (Surface_Exists(i)) ++i;
        s_Surfaces.nextId = i + 1;
        // Appended before its texture exists, so MakeTexture can find it by id.
        Append(i, new Surface{i, -1, 0, 0});
        id = i;
    } else if (!Surface_Exists(id)) {
        return -1;
    }
    return MakeTexture(id, width, height, special, formatKind);
}

void FreePage(Surface* surface) {
    TexturePage_Free(surface->texturePage);
    surface->texturePage = -1;
}

}  // namespace

Surface* Surface_Get(int32_t id) {
    Node* n = FindNode(id);
    return n != nullptr ? n->surface : nullptr;
}

bool Surface_Exists(int32_t id) { return Surface_Get(id) != nullptr; }

// Plain surfaces pass special 0 and format kind 4 through to TexturePage_CreateBlank.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id) { return Create(width, height, id, 0, 4); }

int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int formatKind) {
    return Create(width, height, id, 1, formatKind);
}

bool Surface_ReleaseTexture(int32_t id) {
    // Queued draws are flushed before the texture they may use is freed.
    Batch_Flush();
    Surface* surface = Surface_Get(id);
    if (surface == nullptr) return false;
    // For a bound surface, one level of the target stack is popped first.
    if (IsBound(id)) Surface_ResetTarget();
    FreePage(surface);
    // The record stays, with zero size and no page, so the id can be given a texture again.
    surface->width = surface->height = 0;
    NoteApplicationSize(id, 1, 1);
    return true;
}

bool Surface_IsOnStack(int32_t id) {
    // Searches every saved level's snapshot, newest first, then the live slots.
    for (int level = s_Surfaces.depth - 1; level >= 0; --level)
        for (int32_t b : s_Surfaces.stack[level].bound)
            if (b == id) return true;
    return IsBound(id);
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    // A surface anywhere on the stack keeps its texture until it has been popped.
    if (Surface_IsOnStack(id)) {
        Error_Runtime(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
            "stack.");
        return false;
    }
    if (!Surface_ReleaseTexture(id)) return false;
    // Recreates the texture under the same id. If that fails, MakeTexture removes the record, so a
    // failed resize loses the surface.
    return Surface_Create(width, height, id) >= 0;
}

void Surface_Free(int32_t id, bool force) {
    // The application surface is freed only when forced.
    if (id == s_AppSurfaceId && !force) return;
    Batch_Flush();
    Node* n = FindNode(id);
    if (n == nullptr) return;
    if (n->surface != nullptr) {
        if (IsBound(id)) Surface_ResetTarget();
        FreePage(n->surface);
    }
    // The reset may not touch the map, but look the node up again to be sure.
    if ((n = FindNode(id)) != nullptr) Unlink(n);
}

void Surface_FreeAll() {
    for (Bucket& b : s_Surfaces.buckets) {
        // Frees every page first, popping a level for each bound surface it meets, and then drops
        // the records.
        for (Node* n = b.head; n != nullptr; n = n->next) {
            if (n->surface == nullptr) continue;
            if (IsBound(n->id)) Surface_ResetTarget();
            FreePage(n->surface);
        }
    }
    Surface_ForgetAll();
}

// Deletes every record and node without freeing texture pages, and forgets the application id.
// nextId and the kept application size stay as they are.
void Surface_ForgetAll() {
    for (Bucket& b : s_Surfaces.buckets) {
        for (Node* n = b.head; n != nullptr;) {
            Node* next = n->next;
            delete n->surface;
            delete n;
            n = next;
        }
        b = Bucket{};
    }
    s_Surfaces.nodes = 0;
    s_AppSurfaceId = kNoApplicationSurface;
}

int32_t Surface_GetWidth(int32_t id) {
    // An application id without a record answers its kept size; any other missing id answers -1.
    if (id == s_AppSurfaceId && !Surface_Exists(id)) return s_AppSurfaceWidth;
    const Surface* surface = Surface_Get(id);
    return surface != nullptr ? surface->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
    if (id == s_AppSurfaceId && !Surface_Exists(id)) return s_AppSurfaceHeight;
    const Surface* surface = Surface_Get(id);
    return surface != nullptr ? surface->height : -1;
}

int32_t Surface_GetTexture(int32_t id) {
    const Surface* surface = Surface_Get(id);
    return surface != nullptr ? surface->texturePage : -1;
}

int32_t Surface_CountUsed() { return s_Surfaces.nodes; }

// Ids come in bucket order, then in insertion order within a bucket.
std::vector<int32_t> Surface_Ids() {
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(s_Surfaces.nodes));
    for (const Bucket& b : s_Surfaces.buckets)
        for (const Node* n = b.head; n != nullptr; n = n->next) ids.push_back(n->id);
    return ids;
}

bool Surface_DepthEnabled() { return s_Surfaces.depthEnabled; }
void Surface_SetDepthEnabled(bool on) { s_Surfaces.depthEnabled = on; }

// ---- the render-target stack ------------------------------------------------

bool Surface_PushTarget(int slot, int32_t id) {
    if (slot < 0 || slot > 3) return false;
    // The batch is flushed only when the slot's binding changes. Without a ready graphics device,
    // such a change is refused.
    if (s_Surfaces.bound[slot] != id) {
        if (!Graphics_IsReady()) return false;
        Batch_Flush();
    }
    const Surface* surface = Surface_Get(id);
    if (surface == nullptr) {
        Error_Runtime("Trying to set a surface target that does not exist.");
        return false;
    }
    GLTexture* texture = TexturePage_GetTexture(surface->texturePage);
    if (texture == nullptr) return false;
    // The full-stack check applies to every slot, although only slot 0 pushes a level.
    if (s_Surfaces.depth >= kSurfaceStackLimit) {
        Error_Runtime("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Slots 1 to 3 only bind the texture and save no level. Their old bindings come back with the
    // next Surface_ResetTarget that finds a saved level, through its snapshot.
    if (slot > 0) {
        if (s_Surfaces.bound[slot] == id) return true;
        s_Surfaces.bound[slot] = id;
        return Framebuffer_SetTarget(slot, texture);
    }
    TargetLevel& level = s_Surfaces.stack[s_Surfaces.depth];
    // The level is saved before anything changes, so Surface_ResetTarget can restore it exactly.
    Graphics_GetViewPort(&level.port[0], &level.port[1], &level.port[2], &level.port[3]);
    // When no camera supplies the view, the plain view area is saved instead.
    if (!Graphics_ActiveCameraView(level.view, &level.viewMatrix, &level.projection)) Graphics_GetViewArea(level.view);
    level.noCull = s_SpriteNoCullOn;
    std::memcpy(level.bound, s_Surfaces.bound, sizeof s_Surfaces.bound);
    ++s_Surfaces.depth;
    // Pushing the surface already bound to slot 0 saves a level but leaves the framebuffer alone.
    // The matching reset finds its snapshot equal to the live slots, so it pops nothing either.
    if (s_Surfaces.bound[0] == id) return true;
    if (!Framebuffer_Push()) {
        // A push the device cannot take leaves the stack as it was.
        --s_Surfaces.depth;
        Error_Runtime("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // A texture that cannot be bound undoes both the framebuffer push and the level.
    if (!Framebuffer_SetTarget(0, texture)) {
        Framebuffer_Pop();
        --s_Surfaces.depth;
        return false;
    }
    // The viewport and view then cover the whole surface: a 256 by 128 surface gives a view of (0,
    // 0, 256, 128).
    Graphics_SetViewPort(0, 0, surface->width, surface->height);
    const float w = static_cast<float>(surface->width), h = static_cast<float>(surface->height);
    if (!Graphics_SetDefaultCameraView(0, 0, w, h, 0)) Graphics_SetViewArea(0, 0, w, h, 0);
    s_Surfaces.bound[0] = id;
    Graphics_InvalidateVisibleBounds();
    return true;
}

bool Surface_ResetTarget() {
    if (s_Surfaces.depth == 0) {
        Error_Runtime("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const TargetLevel& level = s_Surfaces.stack[s_Surfaces.depth - 1];
    // The framebuffer and view are restored only when the live slots differ from the snapshot
    // taken at push time.
    const bool changed = std::memcmp(level.bound, s_Surfaces.bound, sizeof s_Surfaces.bound) != 0;
    if (changed) {
        // If a change is pending but graphics is not ready, the level stays and false is returned.
        if (!Graphics_IsReady()) return false;
        Batch_Flush();
        if (!Framebuffer_Pop()) return false;
    }
    --s_Surfaces.depth;
    std::memcpy(s_Surfaces.bound, level.bound, sizeof s_Surfaces.bound);
    s_SpriteNoCullOn = level.noCull;
    // When the GUI pass empties the stack, the GUI setup takes the place of the saved viewport and
    // view.
    if (Graphics_GUIPassRunning() && s_Surfaces.depth == 0) {
        Graphics_GUISetUp();
    } else if (changed) {
        Graphics_SetViewPort(level.port[0], level.port[1], level.port[2], level.port[3]);
        if (!Graphics_RestoreCameraView(level.view, level.viewMatrix, level.projection))
            Graphics_SetViewArea(level.view[0], level.view[1], level.view[2], level.view[3], level.view[4]);
    }
    if (changed) Graphics_InvalidateVisibleBounds();
    return true;
}

int32_t Surface_GetTarget() { return s_Surfaces.bound[0]; }
int32_t Surface_GetTargetExt(int slot) { return slot >= 0 && slot <= 3 ? s_Surfaces.bound[slot] : -1; }
int Surface_StackDepth() { return s_Surfaces.depth; }

// Drops all levels and bindings without touching the framebuffer.
void Surface_ResetStack() {
    s_Surfaces.depth = 0;
    for (int32_t& b : s_Surfaces.bound) b = -1;
    s_SpriteNoCullOn = false;
}

// ---- drawing ------------------------------------------------------------------

void Surface_Draw(int32_t id, float x, float y) {
    if (const Surface* surface = Surface_Get(id)) TexturePage_Draw(surface->texturePage, x, y);
}

void Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                     float alpha) {
    if (const Surface* surface = Surface_Get(id))
        TexturePage_DrawExt(surface->texturePage, colour, 0, 0, x, y, xScale, yScale, angle * kDegrees, alpha);
}

void Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha) {
    const Surface* surface = Surface_Get(id);
    // Non-positive or NaN target sizes, and surfaces without a size, draw nothing. Each scale is
    // the target size over the surface size: 128 wide on a 64-wide surface gives 2.
    if (surface == nullptr || !(width > 0) || !(height > 0) || surface->width <= 0 || surface->height <= 0) return;
    TexturePage_DrawExt(surface->texturePage, colour, 0, 0, x, y, width / static_cast<float>(surface->width),
                        height / static_cast<float>(surface->height), 0, alpha);
}

bool Surface_CopyToWindow(int32_t id, int32_t x, int32_t y) {
    const Surface* surface = Surface_Get(id);
    if (surface == nullptr || surface->width <= 0 || surface->height <= 0) return false;
    // Copies straight to the window only when the colour write state is 15 and no shader is
    // requested or current; otherwise the answer is false.
    if (RenderStateCache::GetState(RS_COLORWRITEENABLE) != 15) return false;
    if (Shader_Requested() != nullptr || Shader_Current() != nullptr) return false;
    return Framebuffer_BlitToWindow(TexturePage_GetTexture(surface->texturePage), surface->width, surface->height, x,
                                    y);
}

bool Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                      float xScale, float yScale, float alpha) {
    const Surface* surface = Surface_Get(id);
    // Unlike the other draw calls, a missing surface is reported as an error here.
    if (surface == nullptr) {
        Error_Report("Trying to use non-existing surface.", false);
        return false;
    }
    return TexturePage_DrawPart(surface->texturePage, colour, left, top, width, height, x, y, xScale, yScale, 0,
                                alpha);
}

void Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                         float width, float height, float x, float y, float xScale, float yScale, float angle,
                         float alpha) {
    if (const Surface* surface = Surface_Get(id))
        TexturePage_DrawGeneral(surface->texturePage, c1, c2, c3, c4, left, top, width, height, x, y, xScale, yScale,
                                angle * kDegrees, alpha);
}

void Surface_DrawTiled(int32_t id, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xScale,
                       float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    if (const Surface* surface = Surface_Get(id))
        TexturePage_DrawTiled(surface->texturePage, htiled, vtiled, colour, 0, 0, x, y, xScale, yScale, areaLeft,
                              areaTop, areaWidth, areaHeight, alpha);
}

// ---- read-back ------------------------------------------------------------------

TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!Graphics_IsReady()) return nullptr;
    Batch_Flush();
    const Surface* surface = Surface_Get(id);
    GLTexture* t = surface != nullptr ? TexturePage_GetTexture(surface->texturePage) : nullptr;
    if (t == nullptr || w <= 0 || h <= 0) return nullptr;
    const uint64_t rowBytes = static_cast<uint64_t>(w) * 4;
    uint8_t* pixels = nullptr;
    // A grab that reaches outside the texture is logged, and only the overlap is read into a
    // buffer of the full requested size.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + w > t->width || static_cast<int64_t>(y) + h > t->height) {
        MainConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y,
                            w, h);
        pixels = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * static_cast<uint64_t>(h), __FILE__, __LINE__, true));
        // The overlap rectangle. Example: x = -2 and w = 4 on a 3-wide texture give x0 = 0 and x1
        // = 2, so two columns are read and written from column 2 of the buffer.
        const int32_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
        const int64_t x1 = static_cast<int64_t>(x) + w < t->width ? static_cast<int64_t>(x) + w : t->width;
        const int64_t y1 = static_cast<int64_t>(y) + h < t->height ? static_cast<int64_t>(y) + h : t->height;
        if (x1 > x0 && y1 > y0) {
            const int32_t pw = static_cast<int32_t>(x1 - x0), ph = static_cast<int32_t>(y1 - y0);
            if (uint8_t* part = GLTexture::ReadTargetPixels(t, x0, y0, pw, ph)) {
                // Each row read lands at offset (x0 - x, y0 - y) in the full-size buffer.
                for (int32_t row = 0; row < ph; ++row)
                    std::memcpy(pixels + static_cast<uint64_t>(y0 - y + row) * rowBytes + static_cast<uint64_t>(x0 - x) * 4,
                                part + static_cast<size_t>(row) * pw * 4, static_cast<size_t>(pw) * 4);
                MemoryManager::Free(part);
            }
        }
    } else {
        pixels = GLTexture::ReadTargetPixels(t, x, y, w, h);
        // If the read fails, a full-size buffer is allocated instead, so a bitmap is still
        // returned.
        if (pixels == nullptr)
            pixels = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * static_cast<uint64_t>(h), __FILE__, __LINE__, true));
    }
    TBitmap* bitmap = TBitmap_New();
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    bitmap->Lock(0, &row, &stride);
    // Copied row by row because the bitmap's stride can differ from w * 4.
    for (int32_t i = 0; i < h; ++i)
        std::memcpy(row + static_cast<size_t>(i) * stride, pixels + static_cast<size_t>(i) * rowBytes, rowBytes);
    bitmap->Unlock(row);
    MemoryManager::Free(pixels);
    return bitmap;
}

uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y) {
    if (!Graphics_IsReady()) return 0;
    const Surface* surface = Surface_Get(id);
    GLTexture* t = surface != nullptr ? TexturePage_GetTexture(surface->texturePage) : nullptr;
    uint8_t* p = t != nullptr ? GLTexture::ReadTargetPixels(t, x, y, 1, 1) : nullptr;
    if (p == nullptr) return 0;
    // Byte 0 goes lowest. The answer 0 also comes back when nothing can be read.
    const uint32_t colour = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    MemoryManager::Free(p);
    return colour;
}

void AppSurface_Free() {
    // Forced, since Surface_Free otherwise keeps the application surface.
    if (Surface_Exists(s_AppSurfaceId)) Surface_Free(s_AppSurfaceId, true);
    s_AppSurfaceId = kNoApplicationSurface;
    s_AppSurfaceWidth = s_AppSurfaceHeight = -1;
    // Any pending resize is dropped along with the surface.
    s_Surfaces.resizePending = false;
}

void AppSurface_RequestResize(int32_t width, int32_t height) {
    // Only the latest request is kept.
    s_Surfaces.resizePending = true;
    s_Surfaces.resizeWidth = width;
    s_Surfaces.resizeHeight = height;
}

bool AppSurface_TakePendingResize(int32_t* width, int32_t* height) {
    // Hands a pending size over once, then clears it.
    if (!s_Surfaces.resizePending) return false;
    s_Surfaces.resizePending = false;
    *width = s_Surfaces.resizeWidth;
    *height = s_Surfaces.resizeHeight;
    return true;
}
