/*
 * Tracks where draws go as a stack of entries, each a framebuffer name, its size, its colour
 * texture and up to three extra colour attachments, with entry 0 standing for the window
 * (framebuffer 0). Push copies the top entry, Bind and SetTarget rewrite it and rebind GL, and Pop
 * returns to the entry below, restoring projection orientation when it reaches the window.
 * Alongside this it makes the framebuffer of a target texture, holds back that target's depth and
 * stencil buffers until a draw or a partial clear needs them (st.owing), blits a target to the
 * window, reads pixels back from CPU copies or from GL, and copies regions by drawing a textured
 * quad. Stack state is set up lazily on first use and discarded by Framebuffer_Reset.
 */
#include "engine/gfx/gl/render_target.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/vertex_batch.h"

namespace {

constexpr const char* kRenderTargetMemorySource = "Files/Graphics_API/CommonOpenGL/GLRenderTarget";
// Caps st.targets; colour target 0 is the entry's texture and targets 1 to 3 use the extra slots.
constexpr int kMaxColourTargets = 4;

struct Entry {
    unsigned framebuffer;
    unsigned extra[3];  // GL names attached as colour targets 1-3; 0 none
    int32_t width, height;
    GLTexture* texture;  // colour target 0 (null: the window or not known)
};

// depth indexes the top entry; current, width and height mirror what the top entry bound; targets
// is how many colour targets SetTarget accepts.
struct Stack {
    bool initialised = false;
    Entry entries[kFramebufferStackSize] = {};
    int depth = 0;
    int targets = 1;
    unsigned windowDrawBuffer = GL_BACK;
    unsigned current = 0;
    int32_t width = 0, height = 0;
    // The target drawn into when it still owes its depth and stencil buffers.
    GLTexture* owing = nullptr;
};

Stack st;

// Little-endian read regardless of host order: bytes 01 02 00 00 give 0x201 = 513.
uint32_t RenderTargetLoad32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void EnsureInitialised() {
    if (st.initialised) return;
    st.initialised = true;
    st.depth = 0;
    // Entry 0 takes the window size at this moment; Framebuffer_CurrentWidth and
    // Framebuffer_CurrentHeight read the window live instead.
    st.entries[0] = Entry{0, {0, 0, 0}, Display_WindowWidth(), Display_WindowHeight(), nullptr};
    st.current = 0;
    st.width = st.entries[0].width;
    st.height = st.entries[0].height;
    st.targets = 1;
    if (GL_HasFunctions()) {
        int value = 0;
        g_GL.GetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &value);
        // Clamped to 1..kMaxColourTargets: a driver reporting 8 gives 4, one reporting 0 gives 1.
        st.targets = value < 1 ? 1 : (value > kMaxColourTargets ? kMaxColourTargets : value);
        value = 0;
        g_GL.GetIntegerv(GL_DRAW_BUFFER, &value);
        st.windowDrawBuffer = value != 0 ? static_cast<unsigned>(value) : GL_BACK;
    }
}

// GL detaches from whatever framebuffer is bound, so this must run while e's framebuffer still is;
// Bind and Pop call it before rebinding.
void DetachExtras(Entry& e) {
    for (int n = 0; n < 3; ++n) {
        if (e.extra[n] == 0) continue;
        if (GL_HasFunctions())
            g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1 + static_cast<unsigned>(n), GL_TEXTURE_2D, 0,
                                      0);
        e.extra[n] = 0;
    }
}

// Rebinds the framebuffer the stack records as current after code that bound another one directly.
void BindCurrent() {
    if (GL_HasFunctions()) g_GL.BindFramebuffer(GL_FRAMEBUFFER, st.current);
}

// Logs a bound framebuffer GL would not draw into.
void ReportIfIncomplete() {
    const unsigned status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        MainConsole->Output("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", status, status);
}

// Depth and stencil buffers made late. A 2D game never turns the depth or
// the stencil test on, and making the buffers costs as much as the colour
// texture (the driver allocates and zeroes them), so a target asked with
// depth gets them only when something can see them: a draw into it with
// either test on, or a clear that leaves them unlike a whole clear would.
// Until then GL writes neither (with both tests off it writes no depth and
// no stencil), so only whole clears change what they hold: the target keeps
// those values and the buffers start from them.

bool OwesDepth(const GLTexture* t) {
    // Owes while either flag is set, the texture has a framebuffer and no depth buffer yet
    // (CreateTexture leaves -1).
    return t != nullptr && (t->flags & (kTextureFlagTarget | kTextureFlagDepth)) != 0 && t->framebuffer >= 0 &&
           t->depthBuffer < 0;
}

// Sets what the draws owe to t, the target whose framebuffer is bound for
// drawing.
void DrawingInto(GLTexture* t) {
    // The batch is told buffers are due only when the target owes them and the applied state has
    // the depth or stencil test on.
    st.owing = OwesDepth(t) ? t : nullptr;
    const GLAppliedStates& states = GL_AppliedStates();
    Batch_SetDepthDue(st.owing != nullptr && (states.depthTest || states.stencilTest));
}

// Makes, attaches and clears the depth (and stencil) buffers of t, whose
// framebuffer is bound.
void MakeDepth(GLTexture* t) {
    // Uses one of three layouts: packed 24/8 on a single depth-stencil attachment, packed on
    // separate depth and stencil attachments, or a 24- or 16-bit depth buffer plus an optional
    // 8-bit stencil buffer.
    const GLCapabilities& caps = GL_Capabilities();
    const int32_t width = t->width, height = t->height;
    unsigned depth = 0;
    g_GL.GenRenderbuffers(1, &depth);
    // A non-negative depthBuffer makes OwesDepth false from here on.
    t->depthBuffer = static_cast<int32_t>(depth);
    g_GL.BindRenderbuffer(GL_RENDERBUFFER, depth);
    if (caps.packedDepthStencil) {
        g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        if (caps.singleDepthStencilAttachment) {
            g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        } else {
            g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
    } else {
        g_GL.RenderbufferStorage(GL_RENDERBUFFER, caps.depth24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                                 height);
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (caps.stencil8) {
            unsigned stencil = 0;
            g_GL.GenRenderbuffers(1, &stencil);
            t->stencilBuffer = static_cast<int32_t>(stencil);
            DebugConsole->Output("StencilID: %d\n", t->stencilBuffer);
            g_GL.BindRenderbuffer(GL_RENDERBUFFER, stencil);
            g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
            g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }
    // Starts the new buffers from the values whole clears left, so they match what eager buffers
    // would hold.
    GL_ClearDepthStencilWhole(t->heldDepth, t->heldStencil);
    ReportIfIncomplete();
}

// Reads w x h texels from the bound framebuffer at GL's (x, y).
uint8_t* ReadBound(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Size is computed in 64 bits: 4096 x 4096 texels need 64 MiB, past what a 32-bit int product
    // can hold. The caller owns the returned block.
    auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4, kRenderTargetMemorySource, __LINE__, true));
    g_GL.ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return out;
}

}  // namespace

void CreateTexture(GLTexture* t, int32_t width, int32_t height) {
    // Works only on a texture already on the GPU.
    if (t == nullptr || !t->OnGPU() || !GL_HasFunctions()) return;
    EnsureInitialised();
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<unsigned>(t->glName));
    // The direct glBindTexture replaced the active stage's binding behind the stage records, so
    // that stage must be bound again before the next draw.
    GLTexture_MarkActiveStageDirty();
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    unsigned fb = 0;
    g_GL.GenFramebuffers(1, &fb);
    t->framebuffer = static_cast<int32_t>(fb);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, fb);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<unsigned>(t->glName),
                              0);
    // Depth and stencil come at the first draw that can see them (MakeDepth).
    t->depthBuffer = t->stencilBuffer = -1;
    // The values the depth and stencil buffers get when MakeDepth finally makes them.
    t->heldDepth = 1.0;
    t->heldStencil = 0;
    g_GL.Viewport(0, 0, width, height);
    g_GL.Scissor(0, 0, width, height);
    g_GL.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Clear honours the scissor rectangle, so it is switched off to clear the whole texture and
    // switched back on after.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    g_GL.Enable(GL_SCISSOR_TEST);
    ReportIfIncomplete();
    // Viewport and scissor were set to the texture's size directly; rebinding the current
    // framebuffer and setting the port rect again puts both back.
    BindCurrent();
    int x, y, w, h;
    GL_GetPortRect(&x, &y, &w, &h);
    GL_SetPortRect(x, y, w, h);
}

bool Framebuffer_Push() {
    EnsureInitialised();
    // Fails when the stack is full; the new level starts as a copy, so GL needs no rebind.
    if (st.depth >= kFramebufferStackSize - 1) return false;
    st.entries[st.depth + 1] = st.entries[st.depth];
    ++st.depth;
    return true;
}

void Framebuffer_Bind(unsigned framebuffer, int32_t width, int32_t height, GLTexture* texture) {
    EnsureInitialised();
    Entry& top = st.entries[st.depth];
    // Extra colour targets belong to the level being replaced and are detached first.
    DetachExtras(top);
    if (GL_HasFunctions()) g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    top.framebuffer = framebuffer;
    top.width = width;
    top.height = height;
    top.texture = texture;
    st.current = framebuffer;
    st.width = width;
    st.height = height;
    DrawingInto(texture);
    Framebuffer_SelectDrawBuffers();
}

void Framebuffer_SelectDrawBuffers() {
    if (!GL_HasFunctions()) return;
    const Entry& top = st.entries[st.depth];
    if (st.current == 0) {
        g_GL.DrawBuffer(st.windowDrawBuffer);
        return;
    }
    // Attachment 0 always comes first, then each set extra slot in order: extras {a, 0, b} give
    // COLOR0, COLOR1, COLOR3 with a count of 3.
    unsigned buffers[kMaxColourTargets] = {GL_COLOR_ATTACHMENT0};
    int count = 1;
    for (int n = 0; n < 3; ++n)
        if (top.extra[n] != 0) buffers[count++] = GL_COLOR_ATTACHMENT1 + static_cast<unsigned>(n);
    g_GL.DrawBuffers(count, buffers);
}

bool Framebuffer_SetTarget(int target, GLTexture* texture) {
    EnsureInitialised();
    // Queued draws are flushed first so they land in the old target.
    Batch_Flush();
    if (target < 0 || target >= st.targets || texture == nullptr) return false;
    if (!texture->OnGPU()) texture->Upload(true, -1);
    Entry& top = st.entries[st.depth];
    // Target 0 rebinds the whole top level and flips projection, since a surface keeps its top row
    // at GL's row 0; a texture without a framebuffer changes nothing yet still returns true.
    if (target == 0) {
        if (texture->framebuffer >= 0) {
            Framebuffer_Bind(static_cast<unsigned>(texture->framebuffer), texture->width, texture->height, texture);
            Graphics_SetProjectionOrientation(-1);
        }
    } else if (top.framebuffer != 0 && texture->OnGPU()) {
        g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<unsigned>(target), GL_TEXTURE_2D,
                                  static_cast<unsigned>(texture->glName), 0);
        top.extra[target - 1] = static_cast<unsigned>(texture->glName);
        Framebuffer_SelectDrawBuffers();
    }
    return true;
}

bool Framebuffer_Pop() {
    EnsureInitialised();
    Batch_Flush();
    if (st.depth == 0) return false;
    // Extras are detached while the popped level's framebuffer is still bound.
    DetachExtras(st.entries[st.depth]);
    const Entry& below = st.entries[st.depth - 1];
    st.current = below.framebuffer;
    st.width = below.width;
    st.height = below.height;
    BindCurrent();
    --st.depth;
    // Whether the level below owes depth is worked out again for its texture.
    DrawingInto(below.texture);
    Framebuffer_SelectDrawBuffers();
    // Orientation returns to the window's only at depth 0; popping to a lower surface leaves it as
    // it was.
    if (st.depth == 0) Graphics_SetProjectionOrientation(1);
    return true;
}

bool Framebuffer_BlitToWindow(const GLTexture* source, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (source == nullptr || width <= 0 || height <= 0 || !GL_IsReady() || !GL_HasFunctions()) return false;
    if (!GL_Capabilities().framebufferBlit || g_GL.BlitFramebuffer == nullptr) return false;
    if (!source->OnGPU() || source->framebuffer < 0 || width > source->width || height > source->height) return false;
    EnsureInitialised();
    // Only a window-bound level with no extra targets is accepted.
    if (st.current != 0 || st.entries[st.depth].extra[0] != 0 || st.entries[st.depth].extra[1] != 0 ||
        st.entries[st.depth].extra[2] != 0) {
        return false;
    }
    Batch_Flush();
    // A surface keeps its top row at GL's row 0, the window its bottom row:
    // the copy turns the rows over. Only the scissor test touches a blit.
    const int32_t windowHeight = Display_WindowHeight();
    g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<unsigned>(source->framebuffer));
    g_GL.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    g_GL.Disable(GL_SCISSOR_TEST);
    // Rows turn over on the way: with a 600-row window, y = 0 and height 100, rows 0..100 of the
    // source land between window rows 600 and 500.
    g_GL.BlitFramebuffer(0, 0, width, height, x, windowHeight - y, x + width, windowHeight - y - height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g_GL.Enable(GL_SCISSOR_TEST);
    // Binding GL_FRAMEBUFFER resets both the read and the draw binding to the current target.
    BindCurrent();
    return true;
}

int Framebuffer_Depth() { return st.depth; }
unsigned Framebuffer_Current() { return st.current; }
int32_t Framebuffer_CurrentWidth() {
    EnsureInitialised();
    return st.current == 0 ? Display_WindowWidth() : st.width;
}
int32_t Framebuffer_CurrentHeight() {
    EnsureInitialised();
    return st.current == 0 ? Display_WindowHeight() : st.height;
}

bool Framebuffer_IsCurrentTarget(const GLTexture* t) {
    // An uninitialised stack answers false without initialising.
    if (t == nullptr || !st.initialised) return false;
    const Entry& top = st.entries[st.depth];
    if (top.framebuffer == 0) return false;
    if (t->framebuffer >= 0 && static_cast<unsigned>(t->framebuffer) == top.framebuffer) return true;
    if (t->glName < 0) return false;
    for (unsigned extra : top.extra)
        if (extra != 0 && extra == static_cast<unsigned>(t->glName)) return true;
    return false;
}

void Framebuffer_Reset() {
    // initialised goes back to false, so the next use queries GL again; GL's own bindings are left
    // as they are.
    st = Stack{};
    Batch_SetDepthDue(false);
    Graphics_SetProjectionOrientation(1);
}

// Re-evaluates the batch's due flag for the owing target against the applied test states.
void Framebuffer_RefreshDepthDue() { DrawingInto(st.owing); }

void Framebuffer_MakeDueDepth() {
    if (st.owing == nullptr || !GL_HasFunctions()) return;
    // Relies on the owing target's framebuffer being bound, which DrawingInto only records for the
    // bound target.
    MakeDepth(st.owing);
    DrawingInto(nullptr);
}

// Whole clears only update the held values and make no buffers; a partial clear with the held
// values changes nothing. Example: held 1.0/0 and a partial clear to depth 0.5 makes the buffers
// at 1.0/0, after which the clear writes 0.5 in its region.
void Framebuffer_NoteDepthClear(double depth, int32_t stencil, bool whole) {
    GLTexture* t = st.owing;
    if (t == nullptr) return;
    if (whole) {
        t->heldDepth = depth;
        t->heldStencil = stencil;
    } else if (depth != t->heldDepth || stencil != t->heldStencil) {
        // Part of the buffers would differ from the rest: they are made now,
        // and the clear that follows reaches them.
        Framebuffer_MakeDueDepth();
    }
}

// Drops stack references to the texture so later pops don't pass it to DrawingInto; the
// framebuffer names in those levels stay.
void Framebuffer_ForgetTexture(const GLTexture* texture) {
    if (texture == nullptr) return;
    for (int level = 0; level <= st.depth; ++level)
        if (st.entries[level].texture == texture) st.entries[level].texture = nullptr;
    if (st.owing == texture) DrawingInto(nullptr);
}

// ---- read-back -----------------------------------------------------------------

uint8_t* GLTexture::ReadPixels(GLTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0) return nullptr;
    // Reads from the CPU copy when the texture is not a target and is either off the GPU or scaled
    // on it.
    const bool cpuUsable = t->framebuffer < 0 && (!t->OnGPU() || Texture_Scale() != 1);
    if (cpuUsable) {
        const uint8_t* source = nullptr;
        int32_t sw = 0, sh = 0;
        bool decoded = false;
        if (t->pixels != nullptr) {
            source = t->pixels;
            sw = t->width;
            sh = t->height;
        } else if (t->image != nullptr && t->imageLength >= 16 && std::memcmp(t->image, "RAW ", 4) == 0) {
            const uint32_t format = RenderTargetLoad32(t->image + 12);
            sw = static_cast<int32_t>(RenderTargetLoad32(t->image + 4));
            sh = static_cast<int32_t>(RenderTargetLoad32(t->image + 8));
            const uint64_t need = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh) * 4 + 16;
            if (format == 1 || sw <= 0 || sh <= 0 || need > static_cast<uint64_t>(t->imageLength)) return nullptr;
            source = t->image + 16;
        } else if (t->image != nullptr) {
            int dw = 0, dh = 0;
            // Every path out after a successful decode calls PNG_FreeDecoded.
            const uint32_t* pixels = PNG_Decode(t->image, t->imageLength, &dw, &dh, false);
            if (pixels == nullptr) {
                PNG_FreeDecoded();
                return nullptr;
            }
            source = reinterpret_cast<const uint8_t*>(pixels);
            sw = dw;
            sh = dh;
            decoded = true;
        }
        if (source == nullptr || x + w > sw || y + h > sh) {
            if (decoded) PNG_FreeDecoded();
            return nullptr;
        }
        auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(
            static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4, kRenderTargetMemorySource, __LINE__, false));
        // Copies row by row: with x = 2, y = 1 and a source width of 10, the first row starts at
        // byte (1 * 10 + 2) * 4 = 48.
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(out + static_cast<size_t>(row) * w * 4, source + (static_cast<size_t>(y + row) * sw + x) * 4,
                        static_cast<size_t>(w) * 4);
        if (decoded) PNG_FreeDecoded();
        return out;
    }
    if (!t->OnGPU() || !GL_HasFunctions()) return nullptr;
    if (x + w > t->width || y + h > t->height) return nullptr;
    // Pending draws are flushed so the read sees them; pack alignment 4 keeps RGBA rows exactly w
    // * 4 bytes.
    Batch_Flush();
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 4);
    g_GL.Flush();
    if (t->framebuffer >= 0) {
        g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(t->framebuffer));
        uint8_t* out = ReadBound(x, y, w, h);
        BindCurrent();
        return out;
    }
    // A texture without its own framebuffer is read through a temporary one, deleted after the
    // read.
    unsigned fb = 0;
    g_GL.GenFramebuffers(1, &fb);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, fb);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<unsigned>(t->glName), 0);
    uint8_t* out = ReadBound(x, y, w, h);
    g_GL.DeleteFramebuffers(1, &fb);
    BindCurrent();
    return out;
}

// Always reads from GL: the texture is uploaded if needed, and the result is null when it still
// has no framebuffer.
uint8_t* GLTexture::ReadTargetPixels(GLTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > t->width || y + h > t->height) return nullptr;
    if (!GL_HasFunctions()) return nullptr;
    Batch_Flush();
    if (!t->OnGPU()) t->Upload(true, -1);
    if (t->framebuffer < 0) return nullptr;
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 4);
    g_GL.Flush();
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(t->framebuffer));
    uint8_t* out = ReadBound(x, y, w, h);
    BindCurrent();
    return out;
}

// Draws the source region as a white-tinted quad into the target at (x, y), saving and then
// restoring the matrices, port rect and orientation around the draw.
void GLTexture::CopyRegionFrom(GLTexture* target, int32_t x, int32_t y, GLTexture* source, int32_t sourceX,
                               int32_t sourceY, int32_t w, int32_t h) {
    if (target == nullptr || source == nullptr || w <= 0 || h <= 0 || !GL_IsReady()) return;
    Batch_Flush();
    if (!target->OnGPU()) target->Upload(true, -1);
    if (target->framebuffer < 0 || source->width <= 0 || source->height <= 0) return;
    Matrix4 saved[3];
    Graphics_GetMatrix(MATRIX_VIEW, saved[0]);
    Graphics_GetMatrix(MATRIX_PROJECTION, saved[1]);
    Graphics_GetMatrix(MATRIX_WORLD, saved[2]);
    int px, py, pw, ph;
    GL_GetPortRect(&px, &py, &pw, &ph);
    const int orientation = Graphics_ProjectionOrientation();
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(target->framebuffer));
    // Recorded as the drawn-into target so a draw with a depth or stencil test on can first make
    // its buffers.
    DrawingInto(target);
    Graphics_SetProjectionOrientation(-1);
    Graphics_SetOrthographicView(static_cast<float>(target->width), static_cast<float>(target->height));
    GL_SetPortRect(0, 0, target->width, target->height);
    // Texture coordinates are fractions of the source: a source 256 wide with sourceX 64 and w 32
    // gives left 0.25 and right 0.375.
    const float left = static_cast<float>(sourceX) / static_cast<float>(source->width);
    const float top = static_cast<float>(sourceY) / static_cast<float>(source->height);
    const float right = static_cast<float>(sourceX + w) / static_cast<float>(source->width);
    const float bottom = static_cast<float>(sourceY + h) / static_cast<float>(source->height);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const float corners[8] = {fx, fy, fx + fw, fy, fx + fw, fy + fh, fx, fy + fh};
    const float uvs[4] = {left, top, right, bottom};
    TexturePage_DrawQuad(source, white, corners, uvs);
    // The quad must be drawn before the target's framebuffer is unbound.
    Batch_Flush();
    Graphics_SetProjectionOrientation(orientation);
    Graphics_SetMatrices(&saved[2], &saved[0], &saved[1]);
    BindCurrent();
    // Owing goes back to the texture of the level that is current again.
    DrawingInto(st.entries[st.depth].texture);
    GL_SetPortRect(px, py, pw, ph);
}
