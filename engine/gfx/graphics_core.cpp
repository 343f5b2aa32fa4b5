/*
 * Keeps the device layer's core state in one file-local record: device size, viewport, view area
 * and its visible rectangle, the 3D, perspective and hidden flags, fog, per-stage filtering and
 * repeat, and the draw colour with its corner colours. Most setters write into RenderStateCache;
 * the ones that change what queued vertices would be drawn with flush the vertex batch first.
 * GR_D3D_Init brings the device up: GL, the world matrix, the texture-page list, the cached
 * states, a clear, the port, the view area and a 1 x 1 white page. Graphics_Shutdown releases
 * these again. The view area is turned into view and projection matrices, and screen reads go
 * through glReadPixels with the rows flipped.
 */
#include "engine/gfx/graphics_core.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_buffer.h"
#include "engine/net/profiler.h"
#include "engine/script/value_number.h"

namespace {
// When on, Draw_GetCornerColours returns the id variants, in which bits 0 and 16 of each corner's
// word tell the four corners apart.
bool s_CornerIdOn = false;
}  // namespace

bool Graphics_CornerId() { return s_CornerIdOn; }
void Graphics_SetCornerId(bool value) { s_CornerIdOn = value; }

namespace {

constexpr const char* kGraphicsCoreMemorySource = "Files/Graphics/Graphics";

struct Core {
    int32_t deviceWidth = 0, deviceHeight = 0;
    // port holds x, y, width and height as last set; viewArea holds x, y, w, h and an angle in
    // degrees; visible holds left, top, right and bottom.
    int port[4] = {0, 0, 0, 0};
    float viewArea[5] = {0, 0, 0, 0, 0};
    int32_t visible[4] = {0, 0, 0, 0};
    // Set when visible has been replaced by a rectangle that Graphics_UpdateVisibleBounds still
    // has to map through the inverse world matrix.
    bool visibleDirty = false;
    bool mode3d = false, perspective = true, hidden = true;
    bool fogEnabled = false;
    uint32_t fogColour = 0;
    float fogStart = 0.0f, fogEnd = 1.0f;
    uint8_t interpolation[kTextureStageCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t repeat[kTextureStageCount] = {};
    uint32_t drawColour = 0xFF000000u;
    uint8_t drawAlpha = 255;
    // The alpha that corners and cornerIds were last built for when the colour is white; 1 matches
    // the 0xFF alpha of the initial values.
    float cornerAlpha = 1.0f;
    uint32_t corners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The values built for white at alpha 1: the base 0xFFFFFFFF with bits 0 and 16 cleared is
    // 0xFFFEFFFE, then +1, then +0x10000, then the full word.
    uint32_t cornerIds[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    bool newerFormat = false;
    bool orthographic = true;
    float nearPlane = 1.0f, farPlane = 32000.0f;
    int64_t presentTime = 0;
    float depth = 0.0f;
    int32_t whitePage = -1;
};

Core c;

// The fog start and end are stored in the cache as the float's bit pattern; memcpy reads those
// bits without breaking aliasing rules.
int32_t FloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Clamps only when the display size is known (positive): 4000 on a 1920-wide display gives 1920,
// and a display size of 0 leaves the value unchanged.
int32_t ClampToDisplay(int32_t value, int32_t display) { return display > 0 && value > display ? display : value; }

// Mended: a view beyond the int range or not a number (a camera a script
// moved or sized so) made these conversions undefined; such edges give
// INT32_MIN.
void VisibleRectangle(float x, float y, float w, float h, float angle, int32_t out[4]) {
    // With no rotation each edge moves outward by just under a pixel, so partly visible pixels are
    // covered: x = 10.5 and w = 100 give left trunc(9.501) = 9 and right trunc(111.499) = 111.
    if (std::fabs(angle) < 0.001f) {
        out[0] = Real_TruncToInt32(x - 0.999f);
        out[1] = Real_TruncToInt32(y - 0.999f);
        out[2] = Real_TruncToInt32(x + w + 0.999f);
        out[3] = Real_TruncToInt32(y + h + 0.999f);
        return;
    }
    // Rotated, the rectangle becomes the bounding box of the area turned about its centre, with no
    // widening. At 90 degrees with w = 200 and h = 100, W = 100 and H = 200, so left is x + 50 and
    // right is x + 150.
    const float r = angle * 0.017453292f;
    const float s = std::fabs(std::sin(r));
    const float co = std::fabs(std::cos(r));
    const float W = s * h + co * w;
    const float H = s * w + co * h;
    out[0] = Real_TruncToInt32((w - W) * 0.5f + x);
    out[2] = Real_TruncToInt32((W + w) * 0.5f + x);
    out[1] = Real_TruncToInt32((h - H) * 0.5f + y);
    out[3] = Real_TruncToInt32((H + h) * 0.5f + y);
}

// The inverse of m; false (out untouched) when m is singular.
bool Invert(const Matrix4& m, Matrix4& out) {
    Matrix4 inverse = m;
    if (!Matrix_Invert(inverse)) return false;
    out = inverse;
    return true;
}

// Only the cache is written here; GLTexture_ApplySampler reads the applied filter value on a bind,
// where 1 means linear.
void ApplyInterpolation(int stage, bool on) {
    c.interpolation[stage] = on ? 1 : 0;
    RenderStateCache::SetSamplerState(stage, SS_MAGFILTER, on ? 1 : 0);
    RenderStateCache::SetSamplerState(stage, SS_MINFILTER, on ? 1 : 0);
}

// Repeat on is stored as address 0, which GLTexture_ApplySampler turns into GL_REPEAT; off is
// stored as 1, which becomes clamp-to-edge.
void ApplyRepeat(int stage, bool on) {
    c.repeat[stage] = on ? 1 : 0;
    RenderStateCache::SetSamplerState(stage, SS_ADDRESSU, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, SS_ADDRESSV, on ? 0 : 1);
}

}  // namespace

// Only the record changes, and mode3d is left alone. The cache is not written, so these values
// reach GL at the next Graphics_ReapplyStates.
void GraphicsCore_ResetFixedFunction() {
    c.perspective = true;
    c.hidden = true;
    c.fogEnabled = false;
    c.fogColour = 0;
    c.fogStart = 0.0f;
    c.fogEnd = 1.0f;
    for (int i = 0; i < kTextureStageCount; ++i) {
        c.interpolation[i] = 1;
        c.repeat[i] = 0;
    }
}

// Whatever GL_DeviceInit returns, the rest still runs and that result is returned. whitePage is
// set to -1 after the page list is reset, so the index from the old list is not reused.
bool GR_D3D_Init(unsigned long, int32_t width, int32_t height, uint32_t infoFlags) {
    c.deviceWidth = ClampToDisplay(width, Display_GetWidth());
    c.deviceHeight = ClampToDisplay(height, Display_GetHeight());
    const bool result = GL_DeviceInit(c.deviceWidth, c.deviceHeight, infoFlags);
    Matrix4 identity;
    Matrix_SetIdentity(identity);
    Graphics_SetMatrix(MATRIX_WORLD, identity);
    TexturePage_ResetList();
    c.whitePage = -1;
    c.visibleDirty = false;
    RenderStateCache::Reset();
    Graphics_ReapplyStates();
    Graphics_Clear(0, 0, 7, 1.0f);
    // Port and view area take the window's size, not the device size. The port is recorded only
    // when GL is ready.
    const int32_t ww = Display_WindowWidth();
    const int32_t wh = Display_WindowHeight();
    if (Graphics_IsReady()) {
        Batch_Flush();
        c.port[0] = c.port[1] = 0;
        c.port[2] = ww;
        c.port[3] = wh;
        GL_SetPortRect(0, 0, ww, wh);
    }
    Graphics_SetViewArea(0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh), 0.0f);
    Graphics_ResetOverlay();
    if (!TexturePage_Exists(c.whitePage)) {
        const uint32_t white = 0xFFFFFFFFu;
        c.whitePage = TexturePage_Create(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
    }
    return result;
}

bool Graphics_IsReady() { return GL_IsReady(); }

// Nothing happens when the clamped size is unchanged. The flush lets queued vertices draw under
// the old port before the new one is set.
void Graphics_SetDeviceSize(int32_t width, int32_t height) {
    width = ClampToDisplay(width, Display_GetWidth());
    height = ClampToDisplay(height, Display_GetHeight());
    if (width == c.deviceWidth && height == c.deviceHeight) return;
    c.deviceWidth = width;
    c.deviceHeight = height;
    if (Graphics_IsReady()) {
        Batch_Flush();
        GL_SetPortRect(0, 0, width, height);
    }
    Graphics_SetViewArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void Graphics_GetDeviceSize(int32_t* width, int32_t* height) {
    if (width) *width = c.deviceWidth;
    if (height) *height = c.deviceHeight;
}

bool Start_Frame() {
    if (!Graphics_IsReady()) return false;
    ProfileSection section(ProfileMarker::StartFrame);
    GL_FrameBegin();
    return true;
}

// presentTime measures only the present request, and keeps its old value when present is false.
bool End_Frame(bool present) {
    if (!Graphics_IsReady()) return false;
    ProfileSection section(ProfileMarker::EndFrame);
    GL_FrameEnd();
    if (present) {
        const int64_t start = Timing_Time();
        GL_RequestPresent();
        c.presentTime = Timing_Time() - start;
    }
    return true;
}

// Unlike Start_Frame and End_Frame, this does not check readiness and always returns true.
bool Graphics_FrameOnce() {
    GL_FrameBegin();
    GL_FrameEnd();
    GL_RequestPresent();
    return true;
}

int64_t Graphics_LastPresentTime() { return c.presentTime; }

// All surfaces are freed before the reset. States are then restored either by replaying the whole
// cache (newer format) or by rebuilding them from the record.
bool Graphics_ResetDisplay() {
    Surface_FreeAll();
    GraphicsResetM();
    Graphics_Clear(0, 0, 7, 1.0f);
    if (c.newerFormat)
        RenderStateCache::ApplyAll();
    else
        Graphics_ReapplyStates();
    return true;
}

// Vertex-buffer GL objects are released before GL_DeviceShutdown, while the context still exists.
void Graphics_Shutdown() {
    TexturePage_Free(c.whitePage);
    c.whitePage = -1;
    Surface_FreeAll();
    Surface_ResetStack();
    VertexBuffer_ReleaseGLObjects();
    GL_DeviceShutdown();
    c.deviceWidth = c.deviceHeight = 0;
}

// Writes the record into the cache, then applies everything. The z test is on only when hidden and
// 3D are both set. Fog start and end pass through int16, so an end of 1.0 arrives as 1. The base
// stage gets the default white texture, filtering takes GL_DefaultInterpolation, and repeat copies
// stage 0's setting to every stage.
void Graphics_ReapplyStates() {
    if (!Graphics_IsReady()) return;
    RenderStateCache::SetState(RS_ALPHABLEND, 1);
    RenderStateCache::SetState(RS_ZTESTENABLE, c.hidden && c.mode3d ? 1 : 0);
    Graphics_SetFog(c.fogEnabled, c.fogColour, static_cast<int16_t>(static_cast<int32_t>(c.fogStart)),
                    static_cast<int16_t>(static_cast<int32_t>(c.fogEnd)));
    GLTexture_Bind(Shader_BaseTextureStage(), nullptr);
    Graphics_SetTextureInterpolation(GL_DefaultInterpolation());
    Batch_Flush();
    Graphics_SetTextureRepeat(c.repeat[0] != 0);
    RenderStateCache::ApplyAll();
}

void Graphics_SetNewerFormat(bool on) { c.newerFormat = on; }

// When GL is not ready even the record is left unchanged. Flushing first keeps queued vertices
// inside the old port.
void Graphics_SetViewPort(int x, int y, int width, int height) {
    if (!Graphics_IsReady()) return;
    Batch_Flush();
    c.port[0] = x;
    c.port[1] = y;
    c.port[2] = width;
    c.port[3] = height;
    GL_SetPortRect(x, y, width, height);
}

void Graphics_GetViewPort(int* x, int* y, int* width, int* height) {
    if (x) *x = c.port[0];
    if (y) *y = c.port[1];
    if (width) *width = c.port[2];
    if (height) *height = c.port[3];
}

// The camera looks at the area's centre, with its up vector turned by -angle; an angle of 0 gives
// up = (0, 1, 0). In perspective 3D the eye sits w behind the centre. Otherwise the view is
// orthographic from z = -16000, and in 2D the sign of the projection height is reversed compared
// with 3D. Near 1 and far 32000 are recorded either way.
void Graphics_SetViewArea(float x, float y, float w, float h, float angle) {
    c.viewArea[0] = x;
    c.viewArea[1] = y;
    c.viewArea[2] = w;
    c.viewArea[3] = h;
    c.viewArea[4] = angle;
    VisibleRectangle(x, y, w, h, angle, c.visible);
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    const float r = -angle * 0.017453292f;
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    const float target[3] = {cx, cy, 0.0f};
    const float orientation = static_cast<float>(Graphics_ProjectionOrientation());
    Matrix4 view, projection;
    if (c.mode3d && c.perspective) {
        const float eye[3] = {cx, cy, -w};
        Matrix_BuildLookAt(view, eye, target, up);
        Matrix_BuildPerspective(projection, 1.0f, orientation * h / w, 1.0f, 32000.0f);
        Graphics_SetProjectionSettings(false, 1.0f, 32000.0f);
    } else {
        const float eye[3] = {cx, cy, -16000.0f};
        Matrix_BuildLookAt(view, eye, target, up);
        float height = orientation * h;
        if (!c.mode3d) height = -height;
        Matrix_BuildOrtho(projection, w, height, 1.0f, 32000.0f);
        Graphics_SetProjectionSettings(true, 1.0f, 32000.0f);
    }
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
}

void Graphics_GetViewArea(float out[5]) { std::memcpy(out, c.viewArea, sizeof c.viewArea); }

// Covers (0, 0) to (w, h) with the same sign of height as the 2D branch of Graphics_SetViewArea.
// Neither viewArea nor the projection settings are touched.
void Graphics_SetOrthographicView(float w, float h) {
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float target[3] = {cx, cy, 0.0f};
    const float eye[3] = {cx, cy, -16000.0f};
    Matrix4 view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    const float orientation = static_cast<float>(Graphics_ProjectionOrientation());
    Matrix_BuildOrtho(projection, w, -orientation * h, 1.0f, 32000.0f);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
}

// Clamped to ±16000 only in 3D or with a format2 header, so 20000 becomes 16000; otherwise depth
// is always 0.
void Graphics_SetDepth(float depth) {
    if (c.mode3d || Header_State().format2)
        c.depth = depth < -16000.0f ? -16000.0f : (depth > 16000.0f ? 16000.0f : depth);
    else
        c.depth = 0.0f;
}

float Graphics_GetDepth() { return c.depth; }

int32_t Graphics_WhitePage() { return c.whitePage; }

// Recomputes the rectangle only; the matrices and the dirty flag stay as they are.
void Graphics_SetVisibleBounds(float x, float y, float w, float h, float angle) {
    VisibleRectangle(x, y, w, h, angle, c.visible);
}

void Graphics_InvalidateVisibleBounds() { c.visibleDirty = true; }

void Graphics_SetVisibleRect(const int32_t rect[4]) {
    for (int i = 0; i < 4; ++i) c.visible[i] = rect[i];
    c.visibleDirty = true;
}

// Maps the four corners through the inverse world matrix and keeps their bounding box. A singular
// world matrix leaves inverse as a copy of world. A world matrix that moves x by 100 maps a
// visible x-range of 100..300 to 0..200.
void Graphics_UpdateVisibleBounds() {
    if (!c.visibleDirty) return;
    Matrix4 world, inverse;
    Graphics_GetMatrix(MATRIX_WORLD, world);
    inverse = world;
    Invert(world, inverse);
    const float xs[2] = {static_cast<float>(c.visible[0]), static_cast<float>(c.visible[2])};
    const float ys[2] = {static_cast<float>(c.visible[1]), static_cast<float>(c.visible[3])};
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (float px : xs) {
        for (float py : ys) {
            const int32_t tx = Real_TruncToInt32(px * inverse[0] + py * inverse[4] + inverse[12]);
            const int32_t ty = Real_TruncToInt32(px * inverse[1] + py * inverse[5] + inverse[13]);
            if (first || tx < left) left = tx;
            if (first || tx > right) right = tx;
            if (first || ty < top) top = ty;
            if (first || ty > bottom) bottom = ty;
            first = false;
        }
    }
    c.visible[0] = left;
    c.visible[1] = top;
    c.visible[2] = right;
    c.visible[3] = bottom;
    c.visibleDirty = false;
}

void Graphics_GetVisibleBounds(int32_t out[4]) { std::memcpy(out, c.visible, sizeof c.visible); }

void Graphics_SetProjectionSettings(bool orthographic, float nearPlane, float farPlane) {
    c.orthographic = orthographic;
    c.nearPlane = nearPlane;
    c.farPlane = farPlane;
}

// The flush comes before the switch so queued vertices draw under the old mode. Perspective and
// hidden follow the new mode, and SetHidden reads the already updated mode3d.
void Graphics_Set3DMode(bool on) {
    if (c.mode3d == on) return;
    Batch_Flush();
    c.mode3d = on;
    Graphics_SetPerspective(on);
    Graphics_SetHidden(on);
}
bool Graphics_Get3DMode() { return c.mode3d; }

// Only clears in 3D.
void Graphics_ClearDepth() {
    if (c.mode3d) Graphics_Clear(0, 0, 2, 1.0f);
}

void Graphics_SetPerspective(bool on) { c.perspective = on; }

// Modes 1 to 3 pick other pairs; any other mode, including 0, uses 5 and 6. Colour and alpha get
// the same pair of factors.
void Graphics_SetBlendMode(int mode) {
    int source = 5, destination = 6;
    switch (mode) {
        case 1: destination = 2; break;
        case 2: destination = 4; break;
        case 3: source = 1, destination = 4; break;
        default: break;
    }
    Graphics_SetBlendFunc(source, destination);
}

void Graphics_SetBlendFunc(int source, int destination) {
    RenderStateCache::SetState(RS_SRCBLEND, source);
    RenderStateCache::SetState(RS_SRCBLENDALPHA, source);
    RenderStateCache::SetState(RS_DESTBLEND, destination);
    RenderStateCache::SetState(RS_DESTBLENDALPHA, destination);
}

// Red adds 1, green 2, blue 4 and alpha 8, so (1, 1, 1, 0) gives 7.
void Graphics_SetColourWriteEnable(int red, int green, int blue, int alpha) {
    RenderStateCache::SetState(RS_COLORWRITEENABLE,
                               (red & 0xFF) + 2 * (green & 0xFF) + 4 * (blue & 0xFF) + 8 * (alpha & 0xFF));
}

void Graphics_SetCulling(bool on) { RenderStateCache::SetState(RS_CULLMODE, on ? 2 : 0); }

// The z test needs both hidden and 3D.
void Graphics_SetHidden(bool on) {
    c.hidden = on;
    RenderStateCache::SetState(RS_ZTESTENABLE, c.mode3d && on ? 1 : 0);
}

void Graphics_SetZWriteEnable(int on) { RenderStateCache::SetState(RS_ZWRITEENABLE, on & 0xFF); }
void Graphics_SetLighting(int on) { RenderStateCache::SetState(RS_LIGHTING, on & 0xFF); }
void Graphics_SetShading(bool smooth) { RenderStateCache::SetState(RS_SHADEMODE, smooth ? 2 : 1); }

// The colour's alpha is forced to 0xFF. When fog is off, only the enable flag is written and the
// other fog states keep their cached values.
void Graphics_SetFog(bool enabled, uint32_t colour, int start, int end) {
    c.fogEnabled = enabled;
    c.fogColour = (colour & 0xFFFFFFu) | 0xFF000000u;
    c.fogStart = static_cast<float>(start);
    c.fogEnd = static_cast<float>(end);
    if (!enabled) {
        RenderStateCache::SetState(RS_FOGENABLE, 0);
        return;
    }
    RenderStateCache::SetState(RS_FOGENABLE, 1);
    RenderStateCache::SetState(RS_FOGTABLEMODE, 3);
    RenderStateCache::SetState(RS_FOGCOLOR, static_cast<int32_t>(c.fogColour));
    RenderStateCache::SetState(RS_FOGSTART, FloatBits(c.fogStart));
    RenderStateCache::SetState(RS_FOGEND, FloatBits(c.fogEnd));
}

// Ignored when GL is not ready, while the reference value below is always written.
void Graphics_SetAlphaTest(int on) {
    if (Graphics_IsReady()) RenderStateCache::SetState(RS_ALPHATESTENABLE, on & 0xFF);
}
bool Graphics_GetAlphaTest() { return RenderStateCache::GetState(RS_ALPHATESTENABLE) != 0; }
void Graphics_SetAlphaTestRef(int value) { RenderStateCache::SetState(RS_ALPHAREF, value); }
int Graphics_GetAlphaTestRef() { return RenderStateCache::GetState(RS_ALPHAREF); }

void Graphics_SetTextureInterpolation(bool on) {
    for (int stage = 0; stage < kTextureStageCount; ++stage) ApplyInterpolation(stage, on);
}

void Graphics_SetTextureInterpolationStage(int stage, bool on) {
    if (stage >= 0 && stage < kTextureStageCount) ApplyInterpolation(stage, on);
}

void Graphics_SetTextureRepeat(bool on) {
    for (int stage = 0; stage < kTextureStageCount; ++stage) ApplyRepeat(stage, on);
}

void Graphics_SetTextureRepeatStage(int stage, bool on) {
    if (stage >= 0 && stage < kTextureStageCount) ApplyRepeat(stage, on);
}

// Both getters report stage 0 only.
bool Graphics_GetTextureRepeat() { return c.repeat[0] != 0; }
bool Graphics_GetTextureInterpolation() { return c.interpolation[0] != 0; }
void Graphics_TextureBlendingFlush() { Batch_Flush(); }

// The top byte of the given colour is dropped; the current draw alpha takes its place.
void Draw_SetColour(uint32_t colour) {
    c.drawColour = (colour & 0xFFFFFFu) | (static_cast<uint32_t>(c.drawAlpha) << 24);
}

// The byte is truncated, so 0.5 becomes 127.
void Draw_SetAlpha(float alpha) {
    // Mended: NaN passed both clamps and was cast (undefined); it reads as 0.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    c.drawAlpha = static_cast<uint8_t>(alpha * 255.0f);
    c.drawColour = (c.drawColour & 0xFFFFFFu) | (static_cast<uint32_t>(c.drawAlpha) << 24);
}

uint32_t Draw_GetColour() { return c.drawColour; }
float Draw_GetAlpha() { return static_cast<float>(c.drawAlpha) / 255.0f; }

uint32_t Colour_PackRGB(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

// For white the arrays are rebuilt only when alpha moves more than 0.0001 from the last one. At
// 0.5, w is 0x7FFFFFFF and the ids are 0x7FFEFFFE, 0x7FFEFFFF, 0x7FFFFFFE and 0x7FFFFFFF. Other
// colours are built on each call, with the last corner forcing both bits on.
void Draw_GetCornerColours(uint32_t colour, float alpha, uint32_t out[4]) {
    const float scaled = alpha * 255.0f;
    int32_t b = scaled >= -2147483648.0f && scaled < 2147483648.0f ? static_cast<int32_t>(scaled) : INT32_MIN;
    if (b > 255) b = 255;
    if (b < 0) b = 0;
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        if (std::fabs(alpha - c.cornerAlpha) > 0.0001f) {
            c.cornerAlpha = alpha;
            const uint32_t w = static_cast<uint32_t>(b) << 24 | 0xFFFFFFu;
            const uint32_t base = w & ~0x10001u;
            for (uint32_t& corner : c.corners) corner = w;
            c.cornerIds[0] = base;
            c.cornerIds[1] = base + 1;
            c.cornerIds[2] = base + 0x10000;
            c.cornerIds[3] = w;
        }
        std::memcpy(out, s_CornerIdOn ? c.cornerIds : c.corners, sizeof c.corners);
        return;
    }
    const uint32_t w = static_cast<uint32_t>(b) << 24 | (colour & 0xFFFFFFu);
    if (s_CornerIdOn) {
        const uint32_t base = w & ~0x10001u;
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 0x10000;
        out[3] = w | 0x10001u;
    } else {
        out[0] = out[1] = out[2] = out[3] = w;
    }
}

// A 100 x 60 surface on a 128 x 64 texture, with the port at 0, 0, 100, 60, is cleared over 101 x
// 61; the port is then restored.
void Draw_Clear(uint32_t colour) {
    Batch_Flush();
    // A surface whose texture is larger than itself is cleared only over
    // itself and one pixel beyond, when the port covers exactly the surface.
    const Surface* s = Surface_Get(Surface_GetTarget());
    const GLTexture* t = s != nullptr ? TexturePage_GetTexture(s->texturePage) : nullptr;
    int px = 0, py = 0, pw = 0, ph = 0;
    Graphics_GetViewPort(&px, &py, &pw, &ph);
    if (t != nullptr && px == 0 && py == 0 && pw == s->width && ph == s->height &&
        (t->width != s->width || t->height != s->height)) {
        Graphics_SetViewPort(0, 0, std::min(s->width + 1, t->width), std::min(s->height + 1, t->height));
        Graphics_Clear(colour, 0, 7, 1.0f);
        Graphics_SetViewPort(px, py, pw, ph);
        return;
    }
    Graphics_Clear(colour, 0, 7, 1.0f);
}

// y counts from the top while GL counts rows from the bottom: with screenHeight 480, y 0 and
// height 10, GL reads from row 470. The caller owns the result and frees it with
// MemoryManager::Free.
uint8_t* Graphics_ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int width, int height) {
    // In 64 bits: a place or size near the top of the int range overflowed.
    if (!Graphics_IsReady() || width <= 0 || height <= 0 || x < 0 || y < 0 || int64_t{x} + width > screenWidth ||
        int64_t{y} + height > screenHeight)
        return nullptr;
    Batch_Flush();
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    auto* pixels = static_cast<uint8_t*>(
        MemoryManager::Alloc(rowBytes * static_cast<uint64_t>(height), kGraphicsCoreMemorySource, __LINE__, true));
    // Pack alignment 1 keeps rows exactly width * 4 bytes apart.
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_GL.ReadPixels(x, screenHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL reads the bottom row first.
    uint8_t* row = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes, kGraphicsCoreMemorySource, __LINE__, false));
    // Swaps rows from the ends inward; the middle row of an odd height stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row, pixels + top * rowBytes, rowBytes);
        std::memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
        std::memcpy(pixels + bottom * rowBytes, row, rowBytes);
    }
    MemoryManager::Free(row);
    return pixels;
}

// Screen size comes from the visible rectangle, not the device size. A negative origin becomes 0,
// and the size is cut to fit the screen.
TBitmap* Graphics_GrabScreen(int x, int y, int width, int height) {
    const int screenWidth = c.visible[2] - c.visible[0];
    const int screenHeight = c.visible[3] - c.visible[1];
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // In 64 bits: a place or size near the top of the int range overflowed.
    if (int64_t{x} + width > screenWidth) width = screenWidth - x;
    if (int64_t{y} + height > screenHeight) height = screenHeight - y;
    if (width <= 0 || height <= 0) return nullptr;
    TBitmap* bitmap = TBitmap_New();
    bitmap->SetFormat(kBitmapFormat32);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* row = nullptr;
    int stride = 0;
    bitmap->Lock(0, &row, &stride);
    // If the read fails, the bitmap is still returned, but no pixels are copied into it here.
    if (uint8_t* pixels = Graphics_ReadScreenPixels(screenWidth, screenHeight, x, y, width, height)) {
        // The bitmap's stride may be more than width * 4, so rows are copied one by one.
        for (int i = 0; i < height; ++i)
            std::memcpy(row + static_cast<size_t>(i) * stride, pixels + static_cast<size_t>(i) * width * 4,
                        static_cast<size_t>(width) * 4);
        MemoryManager::Free(pixels);
    }
    bitmap->Unlock(row);
    return bitmap;
}

// Reads against the device size. Red goes in the low byte and alpha in the high byte. A failed
// read returns 0, which looks the same as transparent black.
uint32_t Graphics_GetPixel(int x, int y) {
    uint8_t* p = Graphics_ReadScreenPixels(c.deviceWidth, c.deviceHeight, x, y, 1, 1);
    if (p == nullptr) return 0;
    const uint32_t colour = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    MemoryManager::Free(p);
    return colour;
}
