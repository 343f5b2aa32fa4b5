/*
 * Keeps the one GL device's state in a file-local record and turns the engine's numbered render
 * states, sampler settings, matrices, port rectangle and clears into GL calls. GLState_Apply and
 * GLSampler_Set store each value first and touch GL only on a ready device, so the record, read
 * back through GL_AppliedStates and GL_SamplerValues, also carries values that have no GL call
 * here, such as alpha test, fog and lighting. Matrix changes flush the vertex batch, rebuild the
 * combined products and bump a change count. The port is always the scissor and, with the guard
 * band on, the centre of a larger viewport. GL_DeviceInit resets the record, puts GL into a known
 * state, queries capabilities and only then makes the screen and programs; GL_DeviceShutdown
 * releases batches, textures and programs before clearing ready.
 */
#include "engine/gfx/gl/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/gl/render_target.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_batch.h"

namespace {

// The single device record that every function in this file shares; ready gates the GL calls of
// GLState_Apply, GLSampler_Set, Graphics_SetMatrix and Graphics_Clear.
struct Device {
    bool ready = false;
    bool gl2 = true;
    bool inFrame = false;
    bool clearByDrawing = false;
    bool defaultInterpolation = true;
    bool keepAspect = false;
    // caps holds the queried capabilities; while capsOverride is set, overriddenCaps replaces them
    // at each GL_DeviceInit, and at once if the device is already ready.
    GLCapabilities caps;
    bool capsOverride = false;
    GLCapabilities overriddenCaps;
    // Indexed by the MATRIX_ ids; Graphics_SetMatrix recomputes the world-view and
    // world-view-projection entries after each change.
    Matrix4 matrices[MATRIX_COUNT];
    // Bumped on every matrix set and on guard-band changes that alter the built-in projection;
    // readers compare it with a count they saved.
    uint32_t matrixChanges = 0;
    // Port x, y, width and height as the caller gives them; ApplyViewport and GL_SetPortRect flip
    // y to GL's bottom-up origin when orientation is not negative.
    int port[4] = {0, 0, 0, 0};
    int guard[2] = {0, 0};  // guard band of the port, in pixels on each side
    bool guardOn = false;   // the GL viewport is the port with its guard band
    // A record of render states as last applied; nothing here reads them back from GL.
    GLAppliedStates states{};
    GLSamplerValues samplers[kTextureStageCount]{};
    // Counts every GLSampler_Set call, even one with an invalid stage or setting.
    uint32_t samplerChanges = 0;
    // Only 1 or -1 (see Graphics_SetProjectionOrientation); it decides the y flip of viewport and
    // scissor and which winding ApplyCull treats as front.
    int orientation = 1;
};

Device d;

// Runs at static initialisation, so Graphics_GetMatrix answers identity matrices before any device
// starts.
struct MatrixInit {
    MatrixInit() {
        for (Matrix4& m : d.matrices) Matrix_SetIdentity(m);
    }
} s_MatrixInit;

// Float states arrive as int32 bit patterns; memcpy reinterprets them without aliasing trouble,
// e.g. 0x3F800000 gives 1.0f.
float FloatFromBits(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Maps the engine's blend-factor numbers 1 to 11 to GL factors; any other number, 0 included,
// gives GL_ZERO.
unsigned BlendFactor(int32_t v) {
    switch (v) {
        case 1: return GL_ZERO;
        case 2: return GL_ONE;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_SRC_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ZERO;
    }
}

// For the alpha factors the colour-based numbers 3, 4, 9 and 10 become their alpha forms, e.g. 3
// gives GL_SRC_ALPHA instead of GL_SRC_COLOR; the rest match BlendFactor.
unsigned AlphaBlendFactor(int32_t v) {
    switch (v) {
        case 3: return GL_SRC_ALPHA;
        case 4: return GL_ONE_MINUS_SRC_ALPHA;
        case 9: return GL_DST_ALPHA;
        case 10: return GL_ONE_MINUS_DST_ALPHA;
        default: return BlendFactor(v);
    }
}

// Numbers 1 to 7 map to GL comparisons; anything else, 0 and 8 included, is GL_ALWAYS.
unsigned Comparison(int32_t v) {
    switch (v) {
        case 1: return GL_NEVER;
        case 2: return GL_LESS;
        case 3: return GL_EQUAL;
        case 4: return GL_LEQUAL;
        case 5: return GL_GREATER;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// 4 and 7 both give GL_INCR and 5 and 8 both GL_DECR; 1 and any unlisted value keep.
unsigned StencilOperation(int32_t v) {
    switch (v) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: case 7: return GL_INCR;
        case 5: case 8: return GL_DECR;
        case 6: return GL_INVERT;
        default: return GL_KEEP;
    }
}

void Toggle(unsigned cap, bool on) {
    if (on)
        g_GL.Enable(cap);
    else
        g_GL.Disable(cap);
}

// Without GL 2 only the colour factors reach GL; the recorded alpha factors are not used.
void ApplyBlend() {
    GLAppliedStates& s = d.states;
    if (d.gl2)
        g_GL.BlendFuncSeparate(s.blendSource, s.blendDestination, s.blendAlphaSource, s.blendAlphaDestination);
    else
        g_GL.BlendFunc(s.blendSource, s.blendDestination);
}

// Modes 1 and 2 enable culling with opposite front windings, any other mode disables it; e.g. mode
// 1 makes counter-clockwise the front with orientation 1 and clockwise with -1.
void ApplyCull(int32_t mode) {
    d.states.cullMode = mode;
    const bool window = d.orientation >= 0;
    if (mode == 1) {
        g_GL.Enable(GL_CULL_FACE);
        g_GL.FrontFace(window ? GL_CCW : GL_CW);
    } else if (mode == 2) {
        g_GL.Enable(GL_CULL_FACE);
        g_GL.FrontFace(window ? GL_CW : GL_CCW);
    } else {
        g_GL.Disable(GL_CULL_FACE);
    }
}

// Whole-word search in a space-separated list, so a name is not found inside a longer name that
// starts with it; a null list answers false.
bool HasWord(const char* list, const char* word) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(word);
    // Each match is retried one character further on, so an early partial match does not hide a
    // later whole one.
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word)) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[n] == '\0' || p[n] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// glGetString answers unsigned char text or null; callers print an empty string for null.
const char* GLText(unsigned name) {
    const unsigned char* s = g_GL.GetString(name);
    return s != nullptr ? reinterpret_cast<const char*>(s) : nullptr;
}

// Resets only the record, to source-alpha blending, keep-all stencil with an always-pass function,
// full masks, depth write on and fog end 1; GL_DeviceInit sets the GL side separately.
void ResetAppliedStates() {
    d.states = GLAppliedStates{};
    d.states.blendSource = d.states.blendAlphaSource = GL_SRC_ALPHA;
    d.states.blendDestination = d.states.blendAlphaDestination = GL_ONE_MINUS_SRC_ALPHA;
    d.states.stencilFail = d.states.stencilDepthFail = d.states.stencilPass = GL_KEEP;
    d.states.stencilFunc = GL_ALWAYS;
    d.states.stencilReadMask = 0xFFFFFFFFu;
    d.states.depthWrite = true;
    d.states.stencilWriteMask = 0xFFFFFFFFu;
    d.states.fogEnd = 1.0f;
    d.states.fogColour[3] = 1.0f;
}

// The clear of devices that cannot glClear inside a port: a quad over the
// whole clip space at the clear depth.
void ClearByDrawing(uint32_t colour, int flags, float depth) {
    Matrix4 saved[3] = {d.matrices[MATRIX_WORLD], d.matrices[MATRIX_VIEW], d.matrices[MATRIX_PROJECTION]};
    RenderStateCache::Push();
    RenderStateCache::SetState(RS_ZTESTENABLE, 0);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    RenderStateCache::SetState(RS_ALPHATESTENABLE, 0);
    RenderStateCache::SetState(RS_LIGHTING, 0);
    RenderStateCache::SetState(RS_CULLMODE, 0);
    // Flag bit 1 opens all four colour channels (mask 15) and bit 2 the depth write; this path
    // leaves the stencil alone.
    RenderStateCache::SetState(RS_COLORWRITEENABLE, (flags & 1) != 0 ? 15 : 0);
    RenderStateCache::SetState(RS_ZWRITEENABLE, (flags & 2) != 0 ? 1 : 0);
    Matrix4 identity;
    Matrix_SetIdentity(identity);
    // Identity matrices make the vertex positions clip-space coordinates, so corners at -1 and 1
    // cover the whole viewport and the scissor limits them to the port.
    Graphics_SetMatrices(&identity, &identity, &identity);
    struct V {
        float x, y, z;
        uint32_t c;
    };
    // Four 16-byte vertices, three floats and a packed colour each, form a two-triangle strip.
    auto* v = static_cast<V*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, 16, 4));
    v[0] = {-1.0f, -1.0f, depth, colour};
    v[1] = {1.0f, -1.0f, depth, colour};
    v[2] = {-1.0f, 1.0f, depth, colour};
    v[3] = {1.0f, 1.0f, depth, colour};
    // Flushed while the pushed states and identity matrices still hold; popping the states or
    // restoring the matrices first would apply to this quad instead.
    Batch_Flush();
    RenderStateCache::Pop();
    Graphics_SetMatrices(&saved[0], &saved[1], &saved[2]);
}

}  // namespace

void GLState_Apply(int state, int32_t value) {
    // Before the device starts nothing reaches GL; the start-up re-applies
    // every state.
    if (!d.ready) return;
    GLAppliedStates& s = d.states;
    // States with no GL call here (alpha test and its reference, fog, fog colour and range,
    // lighting) only change the record that GL_AppliedStates exposes.
    switch (state) {
        case 1:
            s.depthTest = value != 0;
            Toggle(GL_DEPTH_TEST, s.depthTest);
            Framebuffer_RefreshDepthDue();
            break;
        case 4:
            s.depthWrite = value != 0;
            g_GL.DepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
            break;
        case 5: s.alphaTest = value != 0; break;
        case 6: s.blendSource = BlendFactor(value); ApplyBlend(); break;
        case 7: s.blendDestination = BlendFactor(value); ApplyBlend(); break;
        case 8: ApplyCull(value); break;
        case 9: g_GL.DepthFunc(Comparison(value)); break;
        case 10: s.alphaRef = value; break;
        case 12: Toggle(GL_BLEND, value != 0); break;
        case 13: s.fog = value != 0; break;
        case 15:
            // Packed colour with red in the low byte; alpha is always 1. E.g. 0x00336699 gives red
            // 0.6, green 0.4, blue 0.2.
            s.fogColour[0] = static_cast<float>(value & 0xFF) * (1.0f / 255.0f);
            s.fogColour[1] = static_cast<float>((value >> 8) & 0xFF) * (1.0f / 255.0f);
            s.fogColour[2] = static_cast<float>((value >> 16) & 0xFF) * (1.0f / 255.0f);
            s.fogColour[3] = 1.0f;
            break;
        case 17: s.fogStart = FloatFromBits(value); break;
        case 18: s.fogEnd = FloatFromBits(value); break;
        case 21: s.lighting = value != 0; break;
        case 24:
            // Bits 1, 2, 4 and 8 open red, green, blue and alpha writes.
            g_GL.ColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
            break;
        case 25:
            s.stencilTest = value != 0;
            Toggle(GL_STENCIL_TEST, s.stencilTest);
            Framebuffer_RefreshDepthDue();
            break;
        // glStencilOp takes all three operations, so each change resends the other two from the
        // record; the function, reference and read mask below work the same way.
        case 26: case 27: case 28: {
            const unsigned op = StencilOperation(value);
            if (state == 26) s.stencilFail = op;
            if (state == 27) s.stencilDepthFail = op;
            if (state == 28) s.stencilPass = op;
            g_GL.StencilOp(s.stencilFail, s.stencilDepthFail, s.stencilPass);
            break;
        }
        case 29:
            s.stencilFunc = Comparison(value);
            g_GL.StencilFunc(s.stencilFunc, s.stencilRef, s.stencilReadMask);
            break;
        case 30:
            s.stencilRef = value;
            g_GL.StencilFunc(s.stencilFunc, s.stencilRef, s.stencilReadMask);
            break;
        case 31:
            s.stencilReadMask = static_cast<unsigned>(value);
            g_GL.StencilFunc(s.stencilFunc, s.stencilRef, s.stencilReadMask);
            break;
        case 32:
            s.stencilWriteMask = static_cast<unsigned>(value);
            g_GL.StencilMask(s.stencilWriteMask);
            break;
        case 34: case 35:
            // Without GL 2 the separate alpha factors are neither recorded nor applied.
            if (!d.gl2) break;
            if (state == 34)
                s.blendAlphaSource = AlphaBlendFactor(value);
            else
                s.blendAlphaDestination = AlphaBlendFactor(value);
            ApplyBlend();
            break;
        default: break;
    }
}

// Stores one setting of a stage (5 to 7 as float bit patterns), then on a ready GL 2 device makes
// that stage active and calls GLTexture_ApplySampler when a texture is bound there; the stage
// stays active until GL_FrameEnd puts back stage 0.
void GLSampler_Set(int stage, int setting, int32_t value) {
    if (stage >= 0 && stage < kTextureStageCount) {
        GLSamplerValues& v = d.samplers[stage];
        switch (setting) {
            case 0: v.magFilter = value; break;
            case 1: v.minFilter = value; break;
            case 2: v.addressU = value; break;
            case 3: v.addressV = value; break;
            case 4: v.mipFilter = value; break;
            case 5: v.minLod = FloatFromBits(value); break;
            case 6: v.maxLod = FloatFromBits(value); break;
            case 7: v.lodBias = FloatFromBits(value); break;
            case 8: v.maxAnisotropy = value; break;
            default: break;
        }
    }
    ++d.samplerChanges;
    if (!d.ready || !d.gl2 || stage < 0 || stage >= kTextureStageCount) return;
    GLTexture_SetActiveStage(stage);
    if (GLTexture_BoundAt(stage) != nullptr) GLTexture_ApplySampler();
}

const GLAppliedStates& GL_AppliedStates() { return d.states; }
// An out-of-range stage reads stage 0's values instead.
const GLSamplerValues& GL_SamplerValues(int stage) {
    return d.samplers[stage >= 0 && stage < kTextureStageCount ? stage : 0];
}
uint32_t GL_SamplerChangeCount() { return d.samplerChanges; }

// An out-of-range index leaves out unchanged.
void Graphics_GetMatrix(int which, Matrix4& out) {
    if (which >= 0 && which < MATRIX_COUNT) out = d.matrices[which];
}

// Only indices up to MATRIX_WORLD are accepted, and nothing happens before the device is ready.
void Graphics_SetMatrix(int which, const Matrix4& m) {
    if (!d.ready || which < 0 || which > MATRIX_WORLD) return;
    // Flushed first so vertices already batched draw with the matrices they were made for.
    Batch_Flush();
    d.matrices[which] = m;
    // A projection change leaves world-view as it is; the world-view-projection product is rebuilt
    // after any change.
    if (which != MATRIX_PROJECTION)
        Matrix_Multiply(d.matrices[MATRIX_WORLD_VIEW], d.matrices[MATRIX_WORLD], d.matrices[MATRIX_VIEW]);
    Matrix_Multiply(d.matrices[MATRIX_WORLD_VIEW_PROJECTION], d.matrices[MATRIX_WORLD_VIEW],
                    d.matrices[MATRIX_PROJECTION]);
    // Re-runs ApplyCull so the front winding follows any orientation set since the last
    // projection.
    if (which == MATRIX_PROJECTION) GLState_Apply(RS_CULLMODE, d.states.cullMode);
    ++d.matrixChanges;
    // GL 2 only: the current program receives the new matrices at once.
    if (d.gl2) GLShader_UploadMatricesToCurrent();
}

// Null arguments are skipped; each set flushes and rebuilds the products on its own, and
// projection is set last.
void Graphics_SetMatrices(const Matrix4* world, const Matrix4* view, const Matrix4* projection) {
    if (world != nullptr) Graphics_SetMatrix(MATRIX_WORLD, *world);
    if (view != nullptr) Graphics_SetMatrix(MATRIX_VIEW, *view);
    if (projection != nullptr) Graphics_SetMatrix(MATRIX_PROJECTION, *projection);
}

uint32_t GL_MatrixChangeCount() { return d.matrixChanges; }

int Graphics_ProjectionOrientation() { return d.orientation; }
// Any negative value becomes -1, anything else 1; viewport, scissor and cull winding take it up
// only at their next update.
void Graphics_SetProjectionOrientation(int orientation) { d.orientation = orientation < 0 ? -1 : 1; }

// The guard band. The built-in programs draw through a GL viewport wider and
// taller than the port by up to the port's own size on each side, with their
// projection narrowed to match (GL_GuardScale), while the scissor stays the
// port. Every pixel lands where it did, but a primitive that crosses the
// port's edge now lies inside the viewport, so the renderer does not clip it.
// Mesa's software renderer sends a whole vertex batch down its slow clipping
// path as soon as one vertex in it is clipped, which sprites at the edges of
// a room always made happen. Programs a game brings get the port itself: they
// may place vertices in clip space of their own.
namespace {

// At most the side itself and at most half the room the maximum viewport leaves: side 640 with
// maximum 16384 gives 640 (viewport 1920); side 10000 gives (16384 - 10000) / 2 = 3192, a viewport
// of exactly 16384. Empty sides and sides at the maximum get none.
int GuardFor(int side, int maximum) {
    if (side <= 0 || maximum <= side) return 0;
    return side < (maximum - side) / 2 ? side : (maximum - side) / 2;
}

void ApplyViewport() {
    int x = d.port[0], y = d.port[1];
    const int width = d.port[2], height = d.port[3];
    // With orientation 1 the top-down port y becomes GL's bottom-up one: window height 480, y 0,
    // height 100 gives 380.
    if (d.orientation >= 0) y = Display_WindowHeight() - y - height;
    // The guard is taken off x and y and added twice to the size, so the port stays centred in the
    // wider viewport.
    if (d.guardOn)
        g_GL.Viewport(x - d.guard[0], y - d.guard[1], width + 2 * d.guard[0], height + 2 * d.guard[1]);
    else
        g_GL.Viewport(x, y, width, height);
}

}  // namespace

void GL_SetPortRect(int x, int y, int width, int height) {
    // Compared before the new size is stored, to tell a resize from a move.
    const bool resized = width != d.port[2] || height != d.port[3];
    d.port[0] = x;
    d.port[1] = y;
    d.port[2] = width;
    d.port[3] = height;
    const int guardX = GuardFor(width, d.caps.maxViewportWidth), guardY = GuardFor(height, d.caps.maxViewportHeight);
    const bool anyGuard = guardX > 0 || guardY > 0 || d.guard[0] > 0 || d.guard[1] > 0;
    // A resize with an unchanged guard still counts, since GL_GuardScale's ratio port / (port + 2
    // guard) depends on the size too.
    if (anyGuard && (resized || guardX != d.guard[0] || guardY != d.guard[1])) {
        // The built-in programs' projection follows the guard band.
        ++d.matrixChanges;
    }
    d.guard[0] = guardX;
    d.guard[1] = guardY;
    // No guard means no band; a nonzero guard keeps whatever GL_UseGuardBand last chose.
    if (d.guard[0] == 0 && d.guard[1] == 0) d.guardOn = false;
    // Port and guard are recorded even when no GL functions are loaded.
    if (!GL_HasFunctions()) return;
    g_GL.Enable(GL_SCISSOR_TEST);
    ApplyViewport();
    // The scissor is always the unguarded port, flipped like the viewport.
    if (d.orientation >= 0) y = Display_WindowHeight() - y - height;
    g_GL.Scissor(x, y, width, height);
}

void GL_UseGuardBand(bool on) {
    // Asking for the band with no guard computed leaves it off; an unchanged request skips the
    // viewport call.
    on = on && (d.guard[0] > 0 || d.guard[1] > 0);
    if (on == d.guardOn) return;
    d.guardOn = on;
    if (GL_HasFunctions()) ApplyViewport();
}

// The factors that narrow the built-in projection to the guarded viewport, e.g. width 640 with
// guard 640 gives 640 / 1920 = 1/3; an empty port gives 1. They follow the stored guard whether or
// not the band is on.
void GL_GuardScale(float* x, float* y) {
    *x = d.port[2] > 0 ? static_cast<float>(d.port[2]) / static_cast<float>(d.port[2] + 2 * d.guard[0]) : 1.0f;
    *y = d.port[3] > 0 ? static_cast<float>(d.port[3]) / static_cast<float>(d.port[3] + 2 * d.guard[1]) : 1.0f;
}

void GL_GetPortRect(int* x, int* y, int* width, int* height) {
    if (x) *x = d.port[0];
    if (y) *y = d.port[1];
    if (width) *width = d.port[2];
    if (height) *height = d.port[3];
}

// Flag bit 1 clears colour and bit 2 depth and stencil together; flags 0 or a device not ready do
// nothing. The depth argument is used only by the drawing path; glClear always clears depth to 1.
void Graphics_Clear(uint32_t colour, int32_t stencil, int flags, float depth) {
    if (flags == 0 || !d.ready) return;
    Batch_Flush();
    Graphics_TimingBarBegin(0xFF808080u, "Clear");
    if (d.clearByDrawing) {
        ClearByDrawing(colour, flags, depth);
        Graphics_TimingBarEnd();
        return;
    }
    RenderStateCache::Push();
    // glClear obeys the colour, depth and stencil write masks, so these states are opened fully
    // and sent to GL before the clear, then popped.
    RenderStateCache::SetState(RS_COLORWRITEENABLE, 15);
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    RenderStateCache::SetState(RS_STENCILWRITEMASK, -1);
    RenderStateCache::SetState(RS_ZWRITEENABLE, 1);
    RenderStateCache::SetState(RS_STENCILENABLE, 1);
    RenderStateCache::ApplyDirty();
    unsigned mask = 0;
    if ((flags & 1) != 0) {
        // Packed colour with red in the low byte and alpha in the high byte, e.g. 0xFF0000FF is
        // opaque red.
        g_GL.ClearColor(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    const int tw = Framebuffer_CurrentWidth();
    const int th = Framebuffer_CurrentHeight();
    // A port at the origin matching the target's size either way round counts as the whole target,
    // so 480x640 on a 640x480 target qualifies.
    const bool whole = d.port[0] == 0 && d.port[1] == 0 && (d.port[2] == tw || d.port[2] == th) &&
                       (d.port[3] == th || d.port[3] == tw);
    if ((flags & 2) != 0) {
        // First, as it may make the target's buffers (and clear them).
        Framebuffer_NoteDepthClear(1.0, stencil, whole);
        g_GL.ClearDepth(1.0);
        g_GL.ClearStencil(stencil);
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    // A whole-target clear lifts the scissor, which otherwise stays on as the port.
    if (whole) g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(mask);
    if (whole) g_GL.Enable(GL_SCISSOR_TEST);
    RenderStateCache::Pop();
    Graphics_TimingBarEnd();
}

void GL_SetClearByDrawing(bool on) { d.clearByDrawing = on; }

// Clears depth and stencil over the whole target whatever the port or recorded masks, then
// restores the masks from the record and the scissor test the device keeps on; it neither flushes
// the batch nor checks readiness.
void GL_ClearDepthStencilWhole(double depth, int32_t stencil) {
    g_GL.DepthMask(GL_TRUE);
    g_GL.StencilMask(0xFFFFFFFFu);
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.ClearDepth(depth);
    g_GL.ClearStencil(stencil);
    g_GL.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.DepthMask(d.states.depthWrite ? GL_TRUE : GL_FALSE);
    g_GL.StencilMask(d.states.stencilWriteMask);
}

// Logs the GL strings and fills d.caps from the version, limits and extension list; the maximum
// viewport size later bounds the guard band.
void GL_QueryCapabilities() {
    const char* version = GLText(GL_VERSION);
    const char* vendor = GLText(GL_VENDOR);
    MainConsole->Output("OpenGL: version string %s\n", version != nullptr ? version : "");
    MainConsole->Output("OpenGL: vendor string %s\n", vendor != nullptr ? vendor : "");
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &d.caps.maxTextureSize);
    int32_t viewportDims[2] = {0, 0};
    g_GL.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportDims);
    d.caps.maxViewportWidth = viewportDims[0];
    d.caps.maxViewportHeight = viewportDims[1];
    if (d.gl2) {
        if (const char* glsl = GLText(GL_SHADING_LANGUAGE_VERSION))
            MainConsole->Output("OpenGL GLSL: version string %s\n", glsl);
        else
            MainConsole->Output("Error finding GLSL version, using 0\n");
    }
    if (version != nullptr) {
        // Only these two ES version strings set the version numbers; other strings leave the
        // values GLCapabilities starts with.
        if (std::strstr(version, "OpenGL ES-CM 1.1") != nullptr) d.caps.versionMajor = 1, d.caps.versionMinor = 1;
        if (std::strstr(version, "OpenGL ES 2.0") != nullptr) d.caps.versionMajor = 2, d.caps.versionMinor = 0;
    }
    // E.g. ES-CM 1.1 gives vertex buffers only; ES 2.0 gives vertex buffers and non-power-of-two
    // textures.
    const bool aboveOne = d.caps.versionMajor > 1 || (d.caps.versionMajor == 1 && d.caps.versionMinor > 0);
    if (aboveOne) {
        d.caps.vertexBuffers = true;
        MainConsole->Output("OpenGL: VBOs supported\n");
    }
    if (d.caps.versionMajor >= 2) {
        d.caps.nonPowerOfTwo = true;
        MainConsole->Output("OpenGL: Non-power-of-two textures supported\n");
    }
    const char* extensions = GLText(GL_EXTENSIONS);
    MainConsole->Output("Extensions:\n%s\n", extensions != nullptr ? extensions : "");
    if (HasWord(extensions, "GL_OES_depth24")) {
        d.caps.depth24 = true;
        MainConsole->Output("OpenGL: 24bit depth supported\n");
    }
    if (HasWord(extensions, "GL_OES_packed_depth_stencil")) {
        d.caps.packedDepthStencil = true;
        MainConsole->Output("OpenGL: packed 24bit depth/8bit stencil supported\n");
    }
    if (HasWord(extensions, "GL_OES_stencil8")) {
        d.caps.stencil8 = true;
        MainConsole->Output("OpenGL: seperate 8bit stencil supported\n");
    }
    if (HasWord(extensions, "GL_EXT_texture_filter_anisotropic")) {
        // Pending errors are drained so the next glGetError reports only this probe on the bound
        // 2D texture.
        while (g_GL.GetError() != GL_NO_ERROR) {
        }
        g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        if (g_GL.GetError() == GL_NO_ERROR) {
            float maximum = 0.0f;
            g_GL.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
            d.caps.anisotropic = true;
            // The float maximum is truncated, e.g. 16.0 gives 16.
            d.caps.maxAnisotropy = static_cast<int32_t>(maximum);
            MainConsole->Output("Anisotropic filtering supported, max aniso %d\n", d.caps.maxAnisotropy);
        }
    }
    // The procedure lookup answers for any name, so the entry alone proves
    // nothing: the version or the extension list must offer the blit too.
    const bool blitVersion = version != nullptr && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
    // E.g. a version string "4.6 ..." passes the version test, while "10.0" and "OpenGL ES 3.0" do
    // not.
    if (g_GL.BlitFramebuffer != nullptr &&
        (blitVersion || HasWord(extensions, "GL_EXT_framebuffer_blit") ||
         HasWord(extensions, "GL_ARB_framebuffer_object"))) {
        d.caps.framebufferBlit = true;
    }
    if (HasWord(extensions, "GL_OES_texture_npot")) {
        d.caps.nonPowerOfTwo = true;
        MainConsole->Output("OpenGL: Non-power-of-two textures supported (through extension)\n");
    }
}

// Fails only when no GL functions are loaded; GL is set to scissor on, blending, culling, stencil
// and dither off and depth test LEQUAL before capabilities are queried.
bool GL_DeviceInit(int32_t width, int32_t height, uint32_t infoFlags) {
    if (!GL_HasFunctions()) return false;
    d.ready = true;
    d.caps = GLCapabilities{};
    d.inFrame = false;
    ResetAppliedStates();
    GLTexture_ForgetBindings();
    Framebuffer_Reset();
    g_GL.DepthRange(0.0, 1.0);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Disable(GL_BLEND);
    g_GL.Disable(GL_CULL_FACE);
    g_GL.Disable(GL_STENCIL_TEST);
    g_GL.Disable(GL_DITHER);
    g_GL.DepthFunc(GL_LEQUAL);
    GL_QueryCapabilities();
    // The override replaces the queried caps whole, including the viewport limits the guard band
    // uses.
    if (d.capsOverride) d.caps = d.overriddenCaps;
    Screen_Create(width, height);
    // infoFlags bit 0x08 turns default interpolation on and 0x10 keeping the aspect ratio; other
    // bits are not read here.
    d.defaultInterpolation = (infoFlags & 0x08) != 0;
    d.keepAspect = (infoFlags & 0x10) != 0;
    // Programs kept from an earlier device are relinked before the default programs are built.
    if (d.gl2) {
        GLTexture_MakeDefault();
        GLShader_RelinkAll();
        DefaultShaders_Build();
    }
    return true;
}

// Does nothing when not ready; texture pages are flushed and unloaded before DefaultShaders_Forget
// and GLShader_DeleteAll, and ready is cleared last.
void GL_DeviceShutdown() {
    if (!d.ready) return;
    Batch_Free();
    Screen_Free();
    GLShader_ReleaseAll();
    GLTexture_FreeDefault();
    TexturePage_FlushAll();
    // Textures their owners keep lose their GL objects with the context and
    // are uploaded again by the next device.
    TexturePage_UnloadAll(true);
    DefaultShaders_Forget();
    GLShader_DeleteAll();
    GLTexture_ForgetBindings();
    Framebuffer_Reset();
    d.ready = false;
    d.inFrame = false;
}

// Repeated calls within a frame are ignored; the frame starts with no texture bound at the active
// stage.
void GL_FrameBegin() {
    if (d.inFrame || !d.ready) return;
    d.inFrame = true;
    GLTexture_Bind(GLTexture_ActiveStage(), nullptr);
}

// The pending batch is drawn before the frame ends; inFrame is cleared even when the device is no
// longer ready.
void GL_FrameEnd() {
    if (!d.inFrame) return;
    if (d.ready) {
        Batch_Flush();
        Batch_Reset();
        // Puts back stage 0, which GLSampler_Set may have left on another stage.
        if (d.gl2) GLTexture_SetActiveStage(0);
    }
    d.inFrame = false;
}

bool GL_RequestPresent() { return true; }
bool GL_IsReady() { return d.ready; }
bool GL_IsGL2() { return d.gl2; }
bool GL_InFrame() { return d.inFrame; }
const GLCapabilities& GL_Capabilities() { return d.caps; }

// Null ends the override but keeps the current caps until the next GL_DeviceInit queries them; a
// non-null set is stored for later inits and applied at once when ready.
void GL_OverrideCapabilities(const GLCapabilities* caps) {
    d.capsOverride = caps != nullptr;
    if (caps != nullptr) {
        d.overriddenCaps = *caps;
        if (d.ready) d.caps = *caps;
    }
}
bool GL_DefaultInterpolation() { return d.defaultInterpolation; }
bool GL_KeepAspectRatio() { return d.keepAspect; }
