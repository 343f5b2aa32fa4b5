/*
 * Binds the script's d3d_* and draw_light_* functions to the camera, render-state and light
 * handlers. Camera set-ups build look-at and projection matrices and write them to graphics matrix
 * slots 0 and 1 through WriteViewProjection. Lights live in a file-local LightTable that mirrors
 * each change to the GLLight_* calls, so draw_light_get reads back what was defined without asking
 * the renderer. The registrars at the end must run before scripts call these names, and several
 * names share one handler.
 */
#include "engine/draw/d3d/d3d_setup.h"

#include <cmath>
#include <cstring>

#include "engine/assets/sprite.h"
#include "engine/draw/d3d_model.h"
#include "engine/draw/draw_builtins.h"
#include "engine/draw/d3d/matrix_builtins.h"
#include "engine/draw/d3d/primitive_3d.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/net/debug_output.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
// About 1/255, so a colour byte of 255 becomes 1.0.
constexpr float kByteToFloat = 0.003921569f;
const char* const kLightIndexMessage = "Light index out of range - must be between 0 and 7 (inclusive)";

LightTable g_Lights;
bool g_Lighting = false;

// A static instance runs Lights_Reset during static initialisation, so ambient is -1 and lighting
// off before any script runs.
struct LightsInit {
    LightsInit() { Lights_Reset(); }
} g_LightsInit;

// Either matrix may be null to leave that slot alone; each written slot invalidates the cached
// visible bounds.
void WriteViewProjection(const Matrix4* view, const Matrix4* projection) {
    if (view != nullptr) {
        Graphics_SetMatrix(0, *view);
        Graphics_InvalidateVisibleBounds();
    }
    if (projection != nullptr) {
        Graphics_SetMatrix(1, *projection);
        Graphics_InvalidateVisibleBounds();
    }
}

// -1 when the projection orientation is negative, else 1; it flips the angle, aspect and height
// signs in the set-ups below.
float Sign() { return static_cast<float>(Graphics_ProjectionOrientation() < 0 ? -1 : 1); }

bool IndexOk(int32_t index) {
    // The unsigned cast sends negative indices above 7, so -1 (0xFFFFFFFF) is refused by the same
    // test as 8.
    if (static_cast<uint32_t>(index) > 7u) {
        Error_Report(kLightIndexMessage, false);
        return false;
    }
    return true;
}

void SetColour(int32_t index, uint32_t colour) {
    // Bytes are taken low to high into entries 0, 1 and 2: colour 0x0000FF gives (1, 0, 0, 1);
    // alpha is always 1.
    g_Lights.colour[index][0] = static_cast<float>(colour & 0xFF) * kByteToFloat;
    g_Lights.colour[index][1] = static_cast<float>((colour >> 8) & 0xFF) * kByteToFloat;
    g_Lights.colour[index][2] = static_cast<float>((colour >> 16) & 0xFF) * kByteToFloat;
    g_Lights.colour[index][3] = 1.0f;
}

// Start and end return 1.0 to the script; the setters below set no result.
BUILTIN_FUNCTION(F_D3DStart) {
    Graphics_Set3DMode(true);
    result.setReal(1.0);
}
BUILTIN_FUNCTION(F_D3DEnd) {
    Graphics_Set3DMode(false);
    result.setReal(1.0);
}
BUILTIN_FUNCTION(F_SetPerspective) { Graphics_SetPerspective(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_SetHidden) { Graphics_SetHidden(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_SetDepth) { Graphics_SetDepth(DVGF(args, 0)); }
BUILTIN_FUNCTION(F_SetLighting) { Lights_SetLighting(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_SetShading) { Graphics_SetShading(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_SetFog) {
    const bool on = DVGB(args, 0);
    // The real is rounded and only its low 32 bits are kept, so a negative colour keeps its
    // two's-complement bits.
    const auto colour = static_cast<uint32_t>(static_cast<int64_t>(std::lround(DVGR(args, 1))));
    // Start and end keep only their low 16 bits, read as signed: 40000 becomes -25536.
    const auto start = static_cast<int16_t>(static_cast<uint16_t>(DVGI32(args, 2)));
    const auto end = static_cast<int16_t>(static_cast<uint16_t>(DVGI32(args, 3)));
    Graphics_SetFog(on, colour, start, end);
}
BUILTIN_FUNCTION(F_SetCulling) { Graphics_SetCulling(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_SetZWriteEnable) { Graphics_SetZWriteEnable(DVGB(args, 0) ? 1 : 0); }
BUILTIN_FUNCTION(F_SetProjection) {
    D3D_SetProjection(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                      DVGF(args, 6), DVGF(args, 7), DVGF(args, 8));
}
BUILTIN_FUNCTION(F_SetProjectionExt) {
    D3D_SetProjectionExt(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                         DVGF(args, 6), DVGF(args, 7), DVGF(args, 8), DVGF(args, 9), DVGF(args, 10), DVGF(args, 11),
                         DVGF(args, 12));
}
BUILTIN_FUNCTION(F_SetProjectionOrtho) {
    D3D_SetProjectionOrtho(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4));
}
BUILTIN_FUNCTION(F_SetProjectionPerspective) {
    D3D_SetProjectionPerspective(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4));
}
BUILTIN_FUNCTION(F_LightDefineAmbient) { Lights_SetAmbient(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_LightDefineDirection) {
    const int32_t index = DVGI32(args, 0);
    // IndexOk reports the out-of-range message; the Lights_ functions themselves refuse without
    // reporting.
    if (!IndexOk(index)) return;
    Lights_DefineDirection(index, DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), static_cast<uint32_t>(DVGI32(args, 4)));
}
BUILTIN_FUNCTION(F_LightDefinePoint) {
    const int32_t index = DVGI32(args, 0);
    if (!IndexOk(index)) return;
    Lights_DefinePoint(index, DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                       static_cast<uint32_t>(DVGI32(args, 5)));
}
BUILTIN_FUNCTION(F_LightEnable) {
    const int32_t index = DVGI32(args, 0);
    if (!IndexOk(index)) return;
    Lights_Enable(index, DVGB(args, 1));
}
// Ambient is returned as unsigned, so the start-up value -1 reads as 4294967295.
BUILTIN_FUNCTION(F_LightGetAmbient) { result.setReal(static_cast<double>(static_cast<uint32_t>(g_Lights.ambient))); }
BUILTIN_FUNCTION(F_LightGet) {
    if (argc != 1) {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    const int32_t index = DVGI32(args, 0);
    if (static_cast<uint32_t>(index) > 7u) {
        Error_Report("draw_light_get() - light index out of range", false);
        return;
    }
    // Direction lights (kind 0) report their stored direction with 1 in the fourth slot; point
    // lights report their position with the range there.
    const float* v = g_Lights.kind[index] == 0 ? g_Lights.direction[index] : g_Lights.position[index];
    uint32_t colour = 0;
    // Each float channel is scaled back to a byte and packed low to high; alpha 1.0 puts 0xFF in
    // the top byte, so a light defined with 0x0000FF reads back 0xFF0000FF.
    for (int k = 0; k < 4; ++k)
        colour |= (static_cast<uint32_t>(static_cast<int32_t>(g_Lights.colour[index][k] * 255.0f)) & 0xFFu) << (8 * k);
    // Seven reals: enabled, kind, four vector values, packed colour.
    const double out[7] = {g_Lights.enabled[index], static_cast<double>(g_Lights.kind[index]), v[0], v[1], v[2], v[3],
                           static_cast<double>(colour)};
    RealArray_Make(result, out, 7);
}
BUILTIN_FUNCTION(F_GetLighting) { result.setReal(g_Lighting ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_EnableAlphaBlend) { RenderStateCache::SetState(RS_ALPHABLEND, DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_TextureFlush) {
    // Pending batched drawing is flushed first so it is issued before the texture pages are
    // unloaded.
    Batch_Flush();
    TexturePage_UnloadAll(false);
    // The message is queued only when the header has format2 set and debug output is not disabled.
    if (Header_State().format2 && Header_State().header.debugOutputDisabled == 0)
        Debug_QueueOutput(4, "Flushed all textures");
    result.setReal(0.0);
}
BUILTIN_FUNCTION(F_Flush) {
    Batch_Flush();
    result.setReal(0.0);
}

}  // namespace

void D3D_SetProjection(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup, float yup,
                       float zup) {
    // Only the view is written; the current projection stays as it was.
    const float from[3] = {xfrom, yfrom, zfrom}, to[3] = {xto, yto, zto}, up[3] = {xup, yup, zup};
    Matrix4 view;
    Matrix_BuildLookAt(view, from, to, up);
    WriteViewProjection(&view, nullptr);
}

void D3D_SetProjectionExt(float xfrom, float yfrom, float zfrom, float xto, float yto, float zto, float xup, float yup,
                          float zup, float angle, float aspect, float znear, float zfar) {
    const float from[3] = {xfrom, yfrom, zfrom}, to[3] = {xto, yto, zto}, up[3] = {xup, yup, zup};
    const float s = Sign();
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, from, to, up);
    // The angle is in degrees; Sign flips angle and aspect together.
    Matrix_BuildPerspectiveFov(projection, angle * kDegToRad * s, aspect * s, znear, zfar);
    WriteViewProjection(&view, &projection);
    // The perspective set-ups turn sprite culling skipping off; the orthographic one turns it on.
    Sprite_SetCullingSkipped(false);
}

void D3D_SetProjectionOrtho(float x, float y, float w, float h, float angle) {
    // The camera sits over the rectangle's centre; angle is negated and converted to radians, so
    // angle 0 gives up (0, 1, 0) and 90 gives (-1, 0, 0).
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, a = angle * -3.1415927f / 180.0f;
    // Looking from z -16000 to z 0 puts the plane z 0 halfway through the 1..32000 depth range.
    const float from[3] = {cx, cy, -16000.0f}, to[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, from, to, up);
    // Height is -h when Sign is 1, turning the vertical axis over.
    Matrix_BuildOrtho(projection, w, -(Sign() * h), 1.0f, 32000.0f);
    WriteViewProjection(&view, &projection);
    Sprite_SetCullingSkipped(true);
}

void D3D_SetProjectionPerspective(float x, float y, float w, float h, float angle) {
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, a = angle * -kDegToRad;
    // The camera stands w units back from z 0.
    const float from[3] = {cx, cy, -w}, to[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, from, to, up);
    // Sizes are divided by w: for w 640, h 480 and Sign 1 the projection gets 1 and 0.75 at near
    // plane 1.
    Matrix_BuildPerspective(projection, w / w, Sign() * h / w, 1.0f, 32000.0f);
    WriteViewProjection(&view, &projection);
    Sprite_SetCullingSkipped(false);
}

const LightTable& Lights_Table() { return g_Lights; }
bool Lights_LightingOn() { return g_Lighting; }

void Lights_Reset() {
    // Zeroing marks every light disabled and of kind 0 with zero vectors and colours.
    std::memset(&g_Lights, 0, sizeof g_Lights);
    g_Lights.ambient = -1;
    g_Lighting = false;
}

bool Lights_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    if (static_cast<uint32_t>(index) > 7u) return false;
    // Example: (0, 0, 2) normalises to (0, 0, 1) and is stored negated as (0, 0, -1, 1), while the
    // GL light receives (0, 0, 1).
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero direction keeps (0, 0, 0) rather than dividing by zero.
    const float nx = len > 0.0f ? dx / len : 0.0f, ny = len > 0.0f ? dy / len : 0.0f, nz = len > 0.0f ? dz / len : 0.0f;
    float* d = g_Lights.direction[index];
    d[0] = -nx;
    d[1] = -ny;
    d[2] = -nz;
    d[3] = 1.0f;
    // Redefining a slot clears whatever the other kind left, so draw_light_get never mixes the
    // two.
    std::memset(g_Lights.position[index], 0, sizeof g_Lights.position[index]);
    SetColour(index, colour);
    g_Lights.kind[index] = 0;
    // Alpha is forced to 0xFF for the GL light; the table's alpha is already 1.
    GLLight_DefineDirection(index, colour | 0xFF000000u, nx, ny, nz);
    return true;
}

bool Lights_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    if (static_cast<uint32_t>(index) > 7u) return false;
    std::memset(g_Lights.direction[index], 0, sizeof g_Lights.direction[index]);
    float* p = g_Lights.position[index];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    // The range rides in the fourth position slot, which draw_light_get returns as its sixth
    // value.
    p[3] = range;
    SetColour(index, colour);
    g_Lights.kind[index] = 1;
    GLLight_DefinePoint(index, colour | 0xFF000000u, x, y, z, range);
    return true;
}

bool Lights_Enable(int32_t index, bool on) {
    if (static_cast<uint32_t>(index) > 7u) return false;
    // Enabled is stored as a float so it packs straight into draw_light_get's real array.
    g_Lights.enabled[index] = on ? 1.0f : 0.0f;
    GLLight_Enable(index, on);
    return true;
}

void Lights_SetAmbient(int32_t colour) {
    g_Lights.ambient = colour;
    GLLight_SetAmbient(static_cast<uint32_t>(colour));
}

void Lights_SetLighting(bool on) {
    g_Lighting = on;
    Graphics_SetLighting(on ? 1 : 0);
}

// Registers names with their argument counts; the primitive, transform and model families go
// through their own registrars in this order.
void InitD3DFunctions() {
    Function_Register("d3d_start", F_D3DStart, 0);
    Function_Register("d3d_end", F_D3DEnd, 0);
    Function_Register("d3d_set_perspective", F_SetPerspective, 1);
    Function_Register("d3d_set_hidden", F_SetHidden, 1);
    Function_Register("d3d_set_depth", F_SetDepth, 1);
    Function_Register("d3d_set_shading", F_SetShading, 1);
    Function_Register("d3d_set_fog", F_SetFog, 4);
    Function_Register("d3d_set_culling", F_SetCulling, 1);
    Function_Register("d3d_set_zwriteenable", F_SetZWriteEnable, 1);
    Primitive3DBuiltins_Register();
    Function_Register("d3d_set_projection", F_SetProjection, 9);
    Function_Register("d3d_set_projection_ext", F_SetProjectionExt, 13);
    Function_Register("d3d_set_projection_ortho", F_SetProjectionOrtho, 5);
    Function_Register("d3d_set_projection_perspective", F_SetProjectionPerspective, 5);
    TransformBuiltins_Register();
    ModelBuiltins_Register();
    Function_Register("d3d_light_define_ambient", F_LightDefineAmbient, 1);
    Function_Register("d3d_light_define_direction", F_LightDefineDirection, 5);
    Function_Register("d3d_light_define_point", F_LightDefinePoint, 6);
    Function_Register("d3d_light_enable", F_LightEnable, 2);
    Function_Register("d3d_set_lighting", F_SetLighting, 1);
    // Both names bind the same handler.
    Function_Register("Drovan_EnableAlphaBlend", F_EnableAlphaBlend, 1);
    Function_Register("draw_enable_alphablend", F_EnableAlphaBlend, 1);
}

void InitMatrixFunctions() {
    MatrixBuiltins_Register();
    Function_Register("draw_texture_flush", F_TextureFlush, 0);
    Function_Register("draw_flush", F_Flush, 0);
}

void InitMatrixStackFunctions() { MatrixStackBuiltins_Register(); }

// The draw_light_* names reuse the d3d_light_* handlers, so both interfaces edit one light table.
void InitLightFunctions() {
    Function_Register("draw_light_define_ambient", F_LightDefineAmbient, 1);
    Function_Register("draw_light_define_direction", F_LightDefineDirection, 5);
    Function_Register("draw_light_define_point", F_LightDefinePoint, 6);
    Function_Register("draw_light_enable", F_LightEnable, 2);
    Function_Register("draw_set_lighting", F_SetLighting, 1);
    Function_Register("draw_light_get_ambient", F_LightGetAmbient, 0);
    Function_Register("draw_light_get", F_LightGet, 1);
    Function_Register("draw_get_lighting", F_GetLighting, 0);
}

// Forwards to the matrix stack reset, leaving only the identity base.
void MatrixStack_ResetTop() { MatrixStack_Reset(); }
