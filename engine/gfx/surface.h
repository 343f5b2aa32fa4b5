// Surfaces: off-screen pictures scripts draw into and draw with, each a
// render-target texture page with an id of its own (ids are never reused),
// kept in a 128-bucket map; and the render-target stack, on which setting a
// surface as target saves the port, the view and the bound targets so that
// resetting the target restores them. At most 17 levels are pushed.
#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

struct Surface {
    int32_t id;
    int32_t texturePage;  // -1 once released
    int32_t width, height;
};

constexpr int kSurfaceBuckets = 128;
constexpr int kSurfaceStackLimit = 17;
constexpr int kSurfaceStackStorage = 32;
constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEADu);

// The application surface: its id (kNoApplicationSurface while none) and
// kept size (-1 at start), set by the frame drawing.
int32_t Surface_ApplicationId();
void Surface_SetApplicationId(int32_t value);
int32_t Surface_ApplicationWidth();
int32_t Surface_ApplicationHeight();
void Surface_SetApplicationSize(int32_t width, int32_t height);

Surface* Surface_Get(int32_t id);
bool Surface_Exists(int32_t id);
// id < 0 makes a new surface; id >= 0 gives an existing one a new texture
// (-1 when that id has no surface). -1 when the render target cannot be made
// (the surface is then removed).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int formatKind);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
void Surface_Free(int32_t id, bool force);
bool Surface_ReleaseTexture(int32_t id);
bool Surface_IsOnStack(int32_t id);
void Surface_FreeAll();
// Deletes every record without touching pages (their textures went with a
// full texture flush).
void Surface_ForgetAll();
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_CountUsed();
// The ids of every surface in the map's order (bucket by bucket, each in
// creation order).
std::vector<int32_t> Surface_Ids();

// The surface depth option (surface_depth_disable clears it).
bool Surface_DepthEnabled();
void Surface_SetDepthEnabled(bool on);

// The render-target stack.
bool Surface_PushTarget(int slot, int32_t id);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int slot);
int Surface_StackDepth();
// Empties the stack and unbinds every slot (device shut-down).
void Surface_ResetStack();
// Sprite drawing skips its visible-rectangle test while this is set.
bool Surface_SpriteNoCull();
void Surface_SetSpriteNoCull(bool value);

// Drawing (angles in degrees).
void Surface_Draw(int32_t id, float x, float y);
void Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                     float alpha);
void Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha);
// The surface drawn at its own size into the window with its top-left
// corner at (x, y), as an opaque white draw with blending off would draw it,
// but copied instead of shaded. False, with nothing done, when the copy
// could differ from that draw (a shader is set, colour channels are masked)
// or cannot be made (no blit, no such surface, a surface is the target).
bool Surface_CopyToWindow(int32_t id, int32_t x, int32_t y);
bool Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                      float xScale, float yScale, float alpha);
void Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                         float width, float height, float x, float y, float xScale, float yScale, float angle,
                         float alpha);
void Surface_DrawTiled(int32_t id, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xScale,
                       float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);

// The pixels of a rectangle of the surface as a new 32-bit TBitmap; parts
// outside the surface are transparent black. Null before graphics are ready
// or for a missing surface.
TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// One pixel of a surface as a colour word (red lowest, alpha on top); 0 when
// it cannot be read.
uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y);

// The application surface's record and page go (shut-down).
void AppSurface_Free();
// A new size for the application surface, applied when the frame drawing
// next prepares it: RequestResize keeps it, TakePendingResize hands it over
// once (false when none is waiting).
void AppSurface_RequestResize(int32_t width, int32_t height);
bool AppSurface_TakePendingResize(int32_t* width, int32_t* height);
