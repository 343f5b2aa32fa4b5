// The surface builtins: scripts' side of the surfaces and the render-target
// stack of the graphics layer. They check arguments and existence, word the
// errors for scripts, save surfaces as PNG files, read pixels back and copy
// between surfaces.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/net/debug_output.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Upper bound on each side for surface_resize; surface creation only checks that sides are above
// 0.
constexpr int32_t kMaxResizeSide = 8192;

// The surface named by argument i, or false after the missing-surface report.
bool Existing(ScriptValue* args, int i, int32_t* id) {
    *id = DVGI32(args, i);
    // *id is written even on failure, though every caller returns then.
    if (Surface_Exists(*id)) return true;
    Error_Report("Trying to use non-existing surface.", false);
    return false;
}

// One line for a connected remote debugger, in games of the second format
// whose header leaves debug output on.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    // Nothing is formatted unless the game is of the second format and its header's
    // debugOutputDisabled is 0.
    if (!Header_State().format2 || Header_State().header.debugOutputDisabled != 0) return;
    // vsnprintf cuts a longer line to 255 characters.
    char line[256];
    va_list list;
    va_start(list, format);
    std::vsnprintf(line, sizeof line, format, list);
    va_end(list);
    Debug_QueueOutput(DebugOutputKind::Graphics, "%s", line);
}

// A surface id maps to a texture page id, and that page to its GL texture.
GLTexture* TextureOf(int32_t id) { return TexturePage_GetTexture(Surface_GetTexture(id)); }

// Reinterprets the signed argument bit for bit, so -1 becomes 0xFFFFFFFF.
uint32_t Colour(ScriptValue* args, int i) { return static_cast<uint32_t>(DVGI32(args, i)); }

// ---- making and freeing ----------------------------------------------------

// Creation refuses sizes that make no picture: 0 and, as well, anything
// below it.
bool CreatableSize(int32_t width, int32_t height) {
    // Both sides must be at least 1; a width of -5 gets the same message as 0.
    if (width > 0 && height > 0) return true;
    Error_Runtime("Can't create a surface with either a width or height of 0");
    return false;
}

BUILTIN_FUNCTION(F_SurfaceCreate) {
    const int32_t w = DVGI32(args, 0), h = DVGI32(args, 1);
    // -1 is set first, so any refused size answers -1.
    result.setReal(-1);
    if (!CreatableSize(w, h)) return;
    const int32_t id = Surface_Create(w, h, -1);
    result.setReal(id);
    Trace("Create %ix%i surface (id %i)", w, h, id);
}

BUILTIN_FUNCTION(F_SurfaceCreateSpecial) {
    const int32_t w = DVGI32(args, 0), h = DVGI32(args, 1);
    // The format goes to Surface_CreateSpecial unchecked.
    const int32_t format = DVGI32(args, 2);
    result.setReal(-1);
    if (!CreatableSize(w, h)) return;
    const int32_t id = Surface_CreateSpecial(w, h, -1, format);
    result.setReal(id);
    Trace("Create %ix%i surface (id %i)", w, h, id);
}

BUILTIN_FUNCTION(F_SurfaceCreateExt) {
    // Always reports and answers -1; no surface is made.
    Error_Report("surface_create_ext() not supported", false);
    result.setReal(-1);
}

BUILTIN_FUNCTION(F_SurfaceResize) {
    // Sides from 1 to 8192 pass. Subtracting 1 turns 0 or a negative side into a huge unsigned
    // number, so a width of 0 gives 0xFFFFFFFF and 8193 gives 8192, and both are refused, while
    // 8192 gives 8191 and passes. Because the bound is a power of two, OR-ing tests both sides at
    // once.
    const int32_t id = DVGI32(args, 0), w = DVGI32(args, 1), h = DVGI32(args, 2);
    // Unsigned, so that a side of INT32_MIN does not overflow.
    if (((static_cast<uint32_t>(w) - 1u) | (static_cast<uint32_t>(h) - 1u)) >= static_cast<uint32_t>(kMaxResizeSide)) {
        Error_Report("Invalid surface dimensions", false);
        return;
    }
    // The application surface is handled before the existence check and answers 1 through its own
    // resize request, with no trace.
    if (id == Surface_ApplicationId()) {
        AppSurface_RequestResize(w, h);
        result.setReal(1);
        return;
    }
    // Any other id must exist; no refusal sets a result.
    if (!Surface_Exists(id)) {
        Error_Report("Surface does not exist", false);
        return;
    }
    // A failed resize returns without setting a result or tracing.
    if (!Surface_Resize(id, w, h)) return;
    result.setReal(1);
    Trace("Resize surface to %ix%i (id %i)", w, h, id);
}

BUILTIN_FUNCTION(F_SurfaceExists) { result.setReal(Surface_Exists(DVGI32(args, 0)) ? 1 : 0); }

BUILTIN_FUNCTION(F_SurfaceFree) {
    const int32_t id = DVGI32(args, 0);
    // Negative ids return silently; nothing is reported.
    if (id < 0) return;
    // A surface still on the target stack is refused, so surface_reset_target must pop it before
    // it can be freed.
    if (Surface_IsOnStack(id)) {
        Error_Show(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
            "stack.",
            false);
        return;
    }
    Surface_Free(id, false);
    Trace("Free surface (id %i)", id);
}

// ---- queries and targets -------------------------------------------------------

BUILTIN_FUNCTION(F_SurfaceGetWidth) { result.setReal(Surface_GetWidth(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_SurfaceGetHeight) { result.setReal(Surface_GetHeight(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_SurfaceGetTexture) {
    // The page id as a pointer-kind value: the texture builtins and the
    // primitive builders take it as a page id.
    result.setPointer(nullptr);
    result.i64 = Surface_GetTexture(DVGI32(args, 0));
}

// Always pushes into slot 0; the answer is 1 when the push succeeds.
BUILTIN_FUNCTION(F_SurfaceSetTarget) { result.setReal(Surface_PushTarget(0, DVGI32(args, 0)) ? 1 : 0); }

// Slot at argument 0, surface at 1.
BUILTIN_FUNCTION(F_SurfaceSetTargetExt) {
    const int32_t slot = DVGI32(args, 0);
    result.setReal(Surface_PushTarget(slot, DVGI32(args, 1)) ? 1 : 0);
}

BUILTIN_FUNCTION(F_SurfaceGetTarget) { result.setReal(Surface_GetTarget()); }
BUILTIN_FUNCTION(F_SurfaceGetTargetExt) { result.setReal(Surface_GetTargetExt(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_SurfaceResetTarget) { result.setReal(Surface_ResetTarget() ? 1 : 0); }
// True disables depth, so the setter receives the negation.
BUILTIN_FUNCTION(F_SurfaceDepthDisable) { Surface_SetDepthEnabled(!DVGB(args, 0)); }
// Answers 1 when depth is disabled, mirroring surface_depth_disable.
BUILTIN_FUNCTION(F_SurfaceGetDepthDisable) { result.setReal(Surface_DepthEnabled() ? 0 : 1); }

// ---- drawing ----------------------------------------------------------------

BUILTIN_FUNCTION(F_DrawSurface) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    Surface_Draw(id, DVGF(args, 1), DVGF(args, 2));
}

BUILTIN_FUNCTION(F_DrawSurfaceExt) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    // Arguments: 1 and 2 position, 3 and 4 scale, 5 rotation, 6 colour, 7 alpha.
    Surface_DrawExt(id, Colour(args, 6), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                    DVGF(args, 7));
}

// Region at 1 to 4, position at 5 and 6; white, unit scale and the draw alpha are filled in.
BUILTIN_FUNCTION(F_DrawSurfacePart) {
    const int32_t id = DVGI32(args, 0);
    Surface_DrawPart(id, 0xFFFFFFu, DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                     DVGF(args, 6), 1.0f, 1.0f, Draw_GetAlpha());
}

// Scale at 7 and 8, colour at 9, alpha at 10.
BUILTIN_FUNCTION(F_DrawSurfacePartExt) {
    const int32_t id = DVGI32(args, 0);
    Surface_DrawPart(id, Colour(args, 9), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                     DVGF(args, 6), DVGF(args, 7), DVGF(args, 8), DVGF(args, 10));
}

// Region at 1 to 4, position at 5 and 6, scale at 7 and 8, rotation at 9, four colours at 10 to
// 13, alpha at 14.
BUILTIN_FUNCTION(F_DrawSurfaceGeneral) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    Surface_DrawGeneral(id, Colour(args, 10), Colour(args, 11), Colour(args, 12), Colour(args, 13), DVGF(args, 1),
                        DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5), DVGF(args, 6), DVGF(args, 7),
                        DVGF(args, 8), DVGF(args, 9), DVGF(args, 14));
}

// Arguments 1 to 4 are x, y, width and height; white and the draw alpha fill the rest.
BUILTIN_FUNCTION(F_DrawSurfaceStretched) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    Surface_DrawStretched(id, 0xFFFFFFu, DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), Draw_GetAlpha());
}

// Colour at 5, alpha at 6.
BUILTIN_FUNCTION(F_DrawSurfaceStretchedExt) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    Surface_DrawStretched(id, Colour(args, 5), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                          DVGF(args, 6));
}

// Tiles cover the running room (the device's size while no room runs).
void TiledArea(float* width, float* height) {
    // The running room's size wins; only without a room is the device asked.
    if (Room_Current() != nullptr) {
        *width = static_cast<float>(Room_Current()->width);
        *height = static_cast<float>(Room_Current()->height);
        return;
    }
    // Starting at 0 gives a 0 by 0 area if the device query writes nothing.
    int32_t w = 0, h = 0;
    Graphics_GetDeviceSize(&w, &h);
    *width = static_cast<float>(w);
    *height = static_cast<float>(h);
}

BUILTIN_FUNCTION(F_DrawSurfaceTiled) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    float w, h;
    TiledArea(&w, &h);
    // Tiles both ways from x and y with unit scale, white and offsets 0.
    Surface_DrawTiled(id, true, true, 0xFFFFFFu, DVGF(args, 1), DVGF(args, 2), 1.0f, 1.0f, 0.0f, 0.0f, w, h,
                      Draw_GetAlpha());
}

// Scale at 3 and 4, colour at 5, alpha at 6.
BUILTIN_FUNCTION(F_DrawSurfaceTiledExt) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    float w, h;
    TiledArea(&w, &h);
    Surface_DrawTiled(id, true, true, Colour(args, 5), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                      0.0f, 0.0f, w, h, DVGF(args, 6));
}

// ---- saving and reading back ------------------------------------------------

void SaveRectangle(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Reads a w by h rectangle at x, y of the surface's texture; the PNG writer takes it as one
    // 32-bit value per pixel.
    uint8_t* pixels = GLTexture::ReadTargetPixels(TextureOf(id), x, y, w, h);
    // On a failed read no file is written.
    if (pixels == nullptr) return;
    write_png_file(name, reinterpret_cast<const uint32_t*>(pixels), w, h);
    // The buffer belongs to the caller and goes back through MemoryManager.
    MemoryManager::Free(pixels);
}

BUILTIN_FUNCTION(F_SurfaceSave) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    const char* name = DVGS(args, 1);
    // The whole surface, from 0, 0 at its current size.
    SaveRectangle(id, name, 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

// Arguments 2 to 5 give x, y, width and height of the saved rectangle.
BUILTIN_FUNCTION(F_SurfaceSavePart) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    const char* name = DVGS(args, 1);
    SaveRectangle(id, name, DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4), DVGI32(args, 5));
}

BUILTIN_FUNCTION(F_SurfaceGetPixelExt) {
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    const int32_t x = DVGI32(args, 1), y = DVGI32(args, 2);
    // The full value, top byte included; a missing surface leaves the result unset.
    result.setReal(Surface_GetPixel(id, x, y));
}

BUILTIN_FUNCTION(F_SurfaceGetPixel) {
    // 0 is set first, so a missing surface answers 0.
    result.setReal(0);
    int32_t id;
    if (!Existing(args, 0, &id)) return;
    const int32_t x = DVGI32(args, 1), y = DVGI32(args, 2);
    // Only the low 24 bits are kept: 0x80FF0000 answers 0xFF0000.
    result.setReal(Surface_GetPixel(id, x, y) & 0xFFFFFFu);
}

// ---- copies -----------------------------------------------------------------

void Copy(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    // The copy runs with the destination as target; if it cannot be pushed nothing happens.
    if (!Surface_PushTarget(0, dest)) return;
    // Saving the render state lets Pop undo the blend and depth-test settings below.
    RenderStateCache::Push();
    // A copy replaces the destination's pixels, alpha included.
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    // Depth testing is off as well, so no pixel of the copy is rejected by depth.
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    GLTexture::CopyRegionFrom(TextureOf(dest), x, y, TextureOf(source), sx, sy, sw, sh);
    // State is restored before the target is popped, the reverse of the order of setup.
    RenderStateCache::Pop();
    Surface_ResetTarget();
}

BUILTIN_FUNCTION(F_SurfaceCopy) {
    int32_t dest, source;
    // Destination at 0, source at 3; the source is only checked once the destination exists, and
    // nothing is copied unless both do.
    if (!Existing(args, 0, &dest) || !Existing(args, 3, &source)) return;
    // The whole source lands with its top-left at arguments 1 and 2.
    Copy(dest, DVGI32(args, 1), DVGI32(args, 2), source, 0, 0, Surface_GetWidth(source), Surface_GetHeight(source));
}

BUILTIN_FUNCTION(F_SurfaceCopyPart) {
    int32_t dest, source;
    if (!Existing(args, 0, &dest) || !Existing(args, 3, &source)) return;
    // Arguments 4 to 7 give the source region's x, y, width and height.
    Copy(dest, DVGI32(args, 1), DVGI32(args, 2), source, DVGI32(args, 4), DVGI32(args, 5), DVGI32(args, 6),
         DVGI32(args, 7));
}

}  // namespace

// Compiled code's way to set a target: the same slot-0 push as surface_set_target.
bool Surface_SetTarget(int32_t id) { return Surface_PushTarget(0, id); }

// The counts are what the registry records for each builtin; surface_getpixel and
// surface_getpixel_ext both take 3.
void InitSurfaceFunctions() {
    Function_Register("surface_create", F_SurfaceCreate, 2);
    Function_Register("surface_create_special", F_SurfaceCreateSpecial, 3);
    Function_Register("surface_create_ext", F_SurfaceCreateExt, 3);
    Function_Register("surface_resize", F_SurfaceResize, 3);
    Function_Register("surface_exists", F_SurfaceExists, 1);
    Function_Register("surface_free", F_SurfaceFree, 1);
    Function_Register("surface_get_width", F_SurfaceGetWidth, 1);
    Function_Register("surface_get_height", F_SurfaceGetHeight, 1);
    Function_Register("surface_get_texture", F_SurfaceGetTexture, 1);
    Function_Register("surface_set_target", F_SurfaceSetTarget, 1);
    Function_Register("surface_set_target_ext", F_SurfaceSetTargetExt, 2);
    Function_Register("surface_get_target", F_SurfaceGetTarget, 0);
    Function_Register("surface_get_target_ext", F_SurfaceGetTargetExt, 1);
    Function_Register("surface_reset_target", F_SurfaceResetTarget, 0);
    Function_Register("surface_depth_disable", F_SurfaceDepthDisable, 1);
    Function_Register("surface_get_depth_disable", F_SurfaceGetDepthDisable, 0);
    Function_Register("draw_surface", F_DrawSurface, 3);
    Function_Register("draw_surface_ext", F_DrawSurfaceExt, 8);
    Function_Register("draw_surface_part", F_DrawSurfacePart, 7);
    Function_Register("draw_surface_part_ext", F_DrawSurfacePartExt, 11);
    Function_Register("draw_surface_general", F_DrawSurfaceGeneral, 15);
    Function_Register("draw_surface_stretched", F_DrawSurfaceStretched, 5);
    Function_Register("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7);
    Function_Register("draw_surface_tiled", F_DrawSurfaceTiled, 3);
    Function_Register("draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7);
    Function_Register("surface_save", F_SurfaceSave, 2);
    Function_Register("surface_save_part", F_SurfaceSavePart, 6);
    Function_Register("surface_getpixel", F_SurfaceGetPixel, 3);
    Function_Register("surface_getpixel_ext", F_SurfaceGetPixelExt, 3);
    Function_Register("surface_copy", F_SurfaceCopy, 4);
    Function_Register("surface_copy_part", F_SurfaceCopyPart, 8);
}
