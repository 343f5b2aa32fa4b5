/*
 * Draws a debug overlay on top of each frame: timing bars, a frame-rate counter, a hidden info
 * panel and audio debug views. Overlay_EndFrame drives each frame: it closes the open timing bars,
 * reads input, which may flip bits in the shared options word, saves render state through
 * Overlay_BeginDraw, draws what the option bits ask for and restores state with Overlay_EndDraw.
 * The options word and version numbers come from the runner through Overlay_BindSettings, or fall
 * back to the overlay's own zeros. All text goes through Overlay_DrawGlyphs, which batches six
 * vertices per glyph from the font texture that Overlay_Init creates.
 */
#include "engine/services/debug_overlay.h"

#include <cstdarg>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/foundation/matrix4.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics.h"
#include "engine/instance/object.h"
#include "engine/net/network.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/room/room.h"
#include "engine/foundation/game_header.h"

namespace {

// Formatted text is cut by vsnprintf to 2047 characters plus the terminator, and this size is also
// the maximum Overlay_DrawGlyphs scans.
constexpr int kTextBufferSize = 2048;

// The time span that Overlay_BarSpan stretches across the full window width.
float s_BarScale = kOverlayBarTimeScale;
// Rate from the last frame's total bar; the counter on screen shows the value from before this
// frame's update.
float s_Fps = 0.0f;
int32_t s_FrameCounter = 0;
// 15 until Overlay_Init sets it to glyph 64's height plus 2.
int32_t s_LineHeight = 15;
GLTexture* s_FontTexture = nullptr;
// Mouse position scaled to room or view-port units; kept from the previous frame while the screen
// size is zero.
int32_t s_MouseX = 0;
int32_t s_MouseY = 0;
// Index of the next cell expected. Both click sequences share this one counter.
int32_t s_SequenceProgress = 0;
// The debug-options word and the game's version the runner binds
// (Overlay_BindSettings); the overlay's own zeros until then.
uint32_t s_OverlayOwnOptions = 0;
// Never null: Overlay_BindSettings replaces a null argument with the overlay's own word.
uint32_t* s_OverlayOptions = &s_OverlayOwnOptions;
constexpr int32_t kOverlayNoVersion = 0;
const int32_t* s_OverlayVersionMajor = &kOverlayNoVersion;
const int32_t* s_OverlayVersionMinor = &kOverlayNoVersion;

// What Overlay_BeginDraw replaced.
int s_SavedZTest = 0;
int s_SavedCull = 0;
int s_SavedLighting = 0;
int s_SavedFog = 0;
// The view and projection matrices are saved here; the world matrix is not saved and stays
// identity after drawing.
Matrix4 s_SavedView;
Matrix4 s_SavedProjection;

// Packs column in bits 0-7, row in bits 8-15 and tolerance in bits 16-23; Cell(9, 9, 1) is
// 0x10909. Rows and columns run 0 to 9 on a 10 by 10 grid over the window.
constexpr uint32_t Cell(uint32_t column, uint32_t row, uint32_t tolerance) {
    return column | (row << 8) | (tolerance << 16);
}

// Skipped while stepHeld is set. Each timing bar becomes two triangles from y 10 to 20. Five white
// tick lines then mark quarters of the width; for a width of 1024 they fall at x 0, 256, 512, 768
// and 1024. A failed bar allocation still tries the ticks.
void DrawBars(bool stepHeld) {
    if (stepHeld) return;
    const int w = Window_LastSetSize().width;
    const int count = TimingBar_Count();
    if (count > 0) {
        auto* v = static_cast<BatchVertex*>(
            Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), count * 6));
        if (v != nullptr) {
            for (int i = 0; i < count; ++i) {
                const TimingBar& bar = TimingBar_At(i);
                float x0 = 0.0f;
                float x1 = 0.0f;
                Overlay_BarSpan(bar, Overlay_FrameStart(), s_BarScale, w, &x0, &x1);
                // Two triangles that share the x0-x1 diagonal, in the order the triangle list
                // expects.
                const float corners[6][2] = {{x0, 10}, {x1, 10}, {x1, 20}, {x1, 20}, {x0, 20}, {x0, 10}};
                for (int k = 0; k < 6; ++k) *v++ = {corners[k][0], corners[k][1], 0.5f, bar.colour, 0.0f, 0.0f};
            }
        }
    }
    // Ten vertices hold five line pairs.
    auto* t = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_LINE_LIST, nullptr, sizeof(BatchVertex), 10));
    if (t == nullptr) return;
    const int q = w / 4;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i * q);
        *t++ = {x, 8.0f, 0.4f, 0xffffffffu, 0.0f, 0.0f};
        *t++ = {x, 20.0f, 0.4f, 0xffffffffu, 0.0f, 0.0f};
    }
}

// Draws a 100-pixel-high band of colour 0xC0000000 across the window, then title, game name and
// labels. The CLOSE label and the two toggle labels sit over the hit boxes that
// Overlay_HandleInput tests.
void DrawPanel() {
    const int w = Window_LastSetSize().width;
    const uint32_t options = Overlay_Options();
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, sizeof(BatchVertex), 4));
    if (v != nullptr) {
        const float fw = static_cast<float>(w);
        v[0] = {0.0f, 100.0f, 0.0f, 0xC0000000u, 0.0f, 0.0f};
        v[1] = {0.0f, 0.0f, 0.0f, 0xC0000000u, 0.0f, 0.0f};
        v[2] = {fw, 100.0f, 0.0f, 0xC0000000u, 0.0f, 0.0f};
        v[3] = {fw, 0.0f, 0.0f, 0xC0000000u, 0.0f, 0.0f};
    }
    // The last character is '*' when Object_SpriteMarkSeen tests true, otherwise a space.
    Overlay_TextCentred(0xffffffffu, 40, w, "Drovan Games Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908",
                        Object_SpriteMarkSeen ? '*' : ' ');
    if (Header_State().loaded) {
        const char* name = Header_State().header.gameName;
        Overlay_TextCentred(0xffffffffu, 54, w, "Game : %s v%d.%d", name != nullptr ? name : "",
                            *s_OverlayVersionMajor, *s_OverlayVersionMinor);
    }
    Overlay_Text(0xffffffffu, w - 80, 80, "CLOSE");
    if ((options & kOverlayToggles) != 0) {
        Overlay_Text(0xffffffffu, 10, 10, (options & kOverlayFrameRate) != 0 ? "FPS : ON" : "FPS : OFF");
        Overlay_Text(0xffffffffu, 10, 30, (options & kOverlayAudio) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// Uses up ap; the caller owns va_start and va_end. Returns the pen advance from
// Overlay_DrawGlyphs.
int FormatAndDraw(uint32_t colour, float x, float y, const char* format, va_list ap) {
    char buffer[kTextBufferSize];
    std::vsnprintf(buffer, sizeof(buffer), format, ap);
    return Overlay_DrawGlyphs(colour, buffer, kTextBufferSize, x, y);
}

}  // namespace

// The four corner cells, the centre, then two opposite corners, each with a tolerance of one cell.
const uint32_t kOverlayPanelSequence[7] = {Cell(0, 0, 1), Cell(9, 0, 1), Cell(9, 9, 1), Cell(0, 9, 1),
                                           Cell(5, 5, 1), Cell(0, 0, 1), Cell(9, 9, 1)};
// Clicked while the panel is open, this sequence turns on the toggle labels.
const uint32_t kOverlayToggleSequence[8] = {Cell(0, 9, 1), Cell(9, 9, 1), Cell(0, 9, 1), Cell(9, 9, 1),
                                            Cell(5, 5, 1), Cell(9, 0, 1), Cell(0, 0, 1), Cell(5, 5, 1)};

// Returns a reference so Overlay_HandleInput can set and clear bits in the bound word in place.
uint32_t& Overlay_Options() { return *s_OverlayOptions; }

// Null arguments fall back to the overlay's own zeros, so later reads never need a null check.
void Overlay_BindSettings(uint32_t* options, const int32_t* versionMajor, const int32_t* versionMinor) {
    s_OverlayOptions = options != nullptr ? options : &s_OverlayOwnOptions;
    s_OverlayVersionMajor = versionMajor != nullptr ? versionMajor : &kOverlayNoVersion;
    s_OverlayVersionMinor = versionMinor != nullptr ? versionMinor : &kOverlayNoVersion;
}

const OverlayGlyph* Overlay_Glyph(int code) { return BuiltinFont_Glyph(code); }

// The font texture is created only once and kept across calls. The line height is the height of
// glyph 64 plus two pixels.
void Overlay_Init() {
    s_BarScale = kOverlayBarTimeScale;
    TimingBar_DropOpen();
    if (s_FontTexture == nullptr) s_FontTexture = Texture_CreateBuiltin(kBuiltinFontEntry);
    Overlay_SetFrameActive(false);
    s_LineHeight = Overlay_Glyph(64)->height + 2;
}

float Overlay_Fps() { return s_Fps; }
void Overlay_SetFps(float fps) { s_Fps = fps; }
int32_t Overlay_FrameCounter() { return s_FrameCounter; }
int32_t Overlay_LineHeight() { return s_LineHeight; }
int32_t Overlay_MouseX() { return s_MouseX; }
int32_t Overlay_MouseY() { return s_MouseY; }
int32_t ClickSequence_Progress() { return s_SequenceProgress; }
void ClickSequence_Reset() { s_SequenceProgress = 0; }

// Timing bars are closed before bar 0 is read, so its end is set. Input comes before drawing, so a
// click that changes options shows in this frame. For example, a bar 0 length of 16667 gives
// 1000000 / 16667, about 60.0.
void Overlay_EndFrame(bool stepHeld) {
    if (!Overlay_FrameActive()) Overlay_BeginFrame();
    if (TimingBar_Depth() > 0) TimingBar_End();
    TimingBar_DropOpen();
    ++s_FrameCounter;
    Overlay_HandleInput();
    Overlay_BeginDraw();
    const float previousFps = s_Fps;
    const TimingBar& total = TimingBar_At(0);
    const int64_t length = total.end - total.start;
    // A frame shorter than the clock's resolution keeps the last rate rather
    // than dividing by zero.
    if (length > 0) s_Fps = 1000000.0f / static_cast<float>(length);
    const uint32_t options = Overlay_Options();
    if ((options & kOverlayFrameRate) != 0) {
        DrawBars(stepHeld);
        Overlay_TextOutlined(0xff000000u, 0xffffffffu, 0, 0, "%dfps\t\t(%d)(%d)", static_cast<int>(previousFps),
                             static_cast<int>(Overlay_TextureBinds()), static_cast<int>(Overlay_BatchFlushes()));
    }
    if ((options & kOverlayPanel) != 0) DrawPanel();
    if ((options & kOverlayAudio) != 0) Audio_DrawDebug();
    if ((options & kOverlayAudioSync) != 0) Audio_DrawSyncDebug();
    Overlay_EndDraw();
    Overlay_SetFrameActive(false);
}

// Maps the point onto the 10 by 10 grid: width 800 and x 790 give 9.875, so column 9. A click
// within tolerance of the expected cell on both axes advances the counter. A miss restarts at cell
// 0 without testing the click against it. A click outside the grid returns false and keeps the
// counter. True comes only when the last cell matches, and the counter is then reset.
bool ClickSequence_Match(const uint32_t* cells, int count, int x, int y, int width, int height) {
    // A window with no size has no grid to click in.
    if (width <= 0 || height <= 0 || count <= 0) return false;
    const int row = static_cast<int>(static_cast<float>(y) / static_cast<float>(height) * 10.0f);
    const int column = static_cast<int>(static_cast<float>(x) / static_cast<float>(width) * 10.0f);
    if (row > 9 || column > 9 || row < 0 || column < 0) return false;
    if (s_SequenceProgress < 0 || s_SequenceProgress >= count) s_SequenceProgress = 0;
    const uint32_t cell = cells[s_SequenceProgress];
    const int cellColumn = static_cast<int>(cell & 0xff);
    const int cellRow = static_cast<int>((cell >> 8) & 0xff);
    const int tolerance = static_cast<int>((cell >> 16) & 0xff);
    const int dc = column > cellColumn ? column - cellColumn : cellColumn - column;
    const int dr = row > cellRow ? row - cellRow : cellRow - row;
    if (dc <= tolerance && dr <= tolerance) {
        if (++s_SequenceProgress >= count) {
            s_SequenceProgress = 0;
            return true;
        }
        return false;
    }
    s_SequenceProgress = 0;
    return false;
}

// Scales the mouse from screen size to room size, or to view 0's port size when views are on and
// view 0 is visible; screen 1280, room 640 and mouse 1000 give 500. Clicks are releases of button
// 1. While the panel is closed only the panel sequence is tested. While it is open, a click can
// close it, run the toggle sequence or flip the frame-rate or audio bit.
void Overlay_HandleInput() {
    const int ws = Graphics_ScreenWidth();
    const int hs = Graphics_ScreenHeight();
    int wr = ws;
    int hr = hs;
    if (Room_Current() != nullptr) {
        wr = Room_Current()->width;
        hr = Room_Current()->height;
        if (Room_Current()->viewsEnabled && Room_Current()->views[0].visible) {
            wr = Room_Current()->views[0].wport;
            hr = Room_Current()->views[0].hport;
        }
    }
    if (ws > 0 && hs > 0) {
        s_MouseX = static_cast<int32_t>(static_cast<int64_t>(wr) * IO_MouseX() / ws);
        s_MouseY = static_cast<int32_t>(static_cast<int64_t>(hr) * IO_MouseY() / hs);
    }
    const int x = s_MouseX;
    const int y = s_MouseY;
    const int w = Window_LastSetSize().width;
    const int h = Window_LastSetSize().height;
    const bool click = IO_MouseButtonReleased(1, 0);
    uint32_t& options = Overlay_Options();
    if ((options & kOverlayPanel) == 0) {
        if (click && ClickSequence_Match(kOverlayPanelSequence, 7, x, y, w, h)) options |= kOverlayPanel;
        return;
    }
    if (!click) return;
    if (x > w - 80 && x < w - 16 && y >= 81 && y <= 95) options &= ~(kOverlayPanel | kOverlayToggles);
    if ((options & kOverlayToggles) == 0) {
        if (ClickSequence_Match(kOverlayToggleSequence, 8, x, y, w, h)) options |= kOverlayToggles;
    } else if (x >= 11 && x <= 73) {
        if (y >= 11 && y <= 25) {
            options ^= kOverlayFrameRate;
        } else if (y >= 31 && y <= 45) {
            options ^= kOverlayAudio;
        }
    }
}

// Must be paired with Overlay_EndDraw, which restores what is saved here and pops the render-state
// cache. The view moves the origin by half the screen size so vertices are in pixels. Depth 16000
// lies between the near plane at 1 and the far plane at 32000.
void Overlay_BeginDraw() {
    RenderStateCache_Push();
    s_SavedZTest = RenderState_Get(RS_ZENABLE);
    s_SavedCull = RenderState_Get(RS_CULLMODE);
    s_SavedLighting = RenderState_Get(RS_LIGHTING);
    s_SavedFog = RenderState_Get(RS_FOG);
    const int w = Graphics_ScreenWidth();
    const int h = Graphics_ScreenHeight();
    Graphics_GetMatrix(MATRIX_PROJECTION, s_SavedProjection);
    Graphics_GetMatrix(MATRIX_VIEW, s_SavedView);
    Matrix4 view;
    Matrix_SetIdentity(view);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // Adds a one-pixel-fraction offset that is skipped at zero size to avoid dividing by zero; w =
    // 1024 gives -512 - 0.0009765625.
    view[12] = -static_cast<float>(w / 2) - (w != 0 ? 1.0f / fw : 0.0f);
    view[13] = -static_cast<float>(h / 2) + (h != 0 ? 1.0f / fh : 0.0f);
    view[14] = 16000.0f;
    Matrix4 projection;
    Matrix_BuildOrtho(projection, fw, -fh, 1.0f, 32000.0f);
    Graphics_SetProjectionSettings(true, 1.0f, 32000.0f);
    Matrix4 world;
    Matrix_SetIdentity(world);
    Graphics_SetMatrix(MATRIX_WORLD, world);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
    RenderState_Set(RS_CULLMODE, CULL_NONE);
    RenderState_Set(RS_ZENABLE, 0);
    RenderState_Set(RS_LIGHTING, 0);
    RenderState_Set(RS_FOG, 0);
    RenderState_Set(RS_ALPHABLEND, 1);
    GLTexture_Bind(0, s_FontTexture);
}

// Unbinds the font, puts back the four saved states and both matrices, then pops the cache pushed
// by Overlay_BeginDraw.
void Overlay_EndDraw() {
    GLTexture_Bind(0, nullptr);
    RenderState_Set(RS_CULLMODE, s_SavedCull);
    RenderState_Set(RS_ZENABLE, s_SavedZTest);
    RenderState_Set(RS_LIGHTING, s_SavedLighting);
    RenderState_Set(RS_FOG, s_SavedFog);
    RenderState_Set(RS_ALPHABLEND, 1);
    Graphics_SetMatrix(MATRIX_VIEW, s_SavedView);
    Graphics_SetMatrix(MATRIX_PROJECTION, s_SavedProjection);
    RenderStateCache_Pop();
}

int Overlay_Text(uint32_t colour, int x, int y, const char* format, ...) {
    if (format == nullptr) return 0;
    va_list ap;
    va_start(ap, format);
    const int width = FormatAndDraw(colour, static_cast<float>(x), static_cast<float>(y), format, ap);
    va_end(ap);
    return width;
}

int Overlay_TextCentred(uint32_t colour, int y, int width, const char* format, ...) {
    if (format == nullptr) return 0;
    char buffer[kTextBufferSize];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof(buffer), format, ap);
    va_end(ap);
    // Width 640 with text 200 wide gives x = 220.5, which Overlay_DrawGlyphs snaps to 220.
    const float x = static_cast<float>(width + 1 - Overlay_TextWidth(buffer, kTextBufferSize)) * 0.5f;
    return Overlay_DrawGlyphs(colour, buffer, kTextBufferSize, x, static_cast<float>(y));
}

int Overlay_TextOutlined(uint32_t outline, uint32_t colour, int x, int y, const char* format, ...) {
    if (format == nullptr) return 0;
    char buffer[kTextBufferSize];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof(buffer), format, ap);
    va_end(ap);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Four copies offset by one pixel diagonally form the outline under the main text, and the
    // return value adds 2 for it.
    Overlay_DrawGlyphs(outline, buffer, kTextBufferSize, fx - 1, fy - 1);
    Overlay_DrawGlyphs(outline, buffer, kTextBufferSize, fx + 1, fy - 1);
    Overlay_DrawGlyphs(outline, buffer, kTextBufferSize, fx - 1, fy + 1);
    Overlay_DrawGlyphs(outline, buffer, kTextBufferSize, fx + 1, fy + 1);
    return Overlay_DrawGlyphs(colour, buffer, kTextBufferSize, fx, fy) + 2;
}

int Overlay_TextWidth(const char* text, int length) {
    if (text == nullptr || length <= 0) return 0;
    int width = 0;
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        // Codes without a glyph (tab included) count nothing.
        const OverlayGlyph* g = Overlay_Glyph(static_cast<unsigned char>(text[i]));
        if (g != nullptr) width += g->width;
    }
    return width;
}

void Overlay_FillRect(uint32_t colour, float x, float y, float width, float height) {
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, nullptr, sizeof(BatchVertex), 4));
    if (v == nullptr) return;
    v[0] = {x, y + height, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {x, y, 0.0f, colour, 0.0f, 0.0f};
    v[2] = {x + width, y + height, 0.0f, colour, 0.0f, 0.0f};
    v[3] = {x + width, y, 0.0f, colour, 0.0f, 0.0f};
}

// Reserves six vertices per character up front, fills them only for drawn glyphs and returns the
// rest with Batch_ReturnVertices. The pen starts at whole pixels. The returned width is measured
// from the unsnapped x.
int Overlay_DrawGlyphs(uint32_t colour, const char* text, int maximum, float x, float y) {
    if (text == nullptr || maximum <= 0) return 0;
    int length = 0;
    while (length < maximum && text[length] != '\0') ++length;
    BatchVertex* v = nullptr;
    if (length > 0) {
        v = static_cast<BatchVertex*>(
            Batch_AllocVertices(BATCH_TRIANGLE_LIST, s_FontTexture, sizeof(BatchVertex), length * 6));
    }
    float pen = static_cast<float>(static_cast<int>(x));
    const float top = static_cast<float>(static_cast<int>(y));
    int drawn = 0;
    for (int i = 0; i < length; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            // Moves to the next multiple of 64: pen 70 gives 133 / 64 = 2.07, so 128, and pen 64
            // stays at 64.
            pen = static_cast<float>(static_cast<int>((pen + 63.0f) * 0.015625f) * 64);
            continue;
        }
        const OverlayGlyph* g = Overlay_Glyph(c);
        if (g == nullptr) continue;  // nothing drawn, no advance
        if (c == ' ') {
            pen += static_cast<float>(g->width);
            continue;
        }
        const float left = pen;
        const float right = pen + static_cast<float>(g->width);
        const float bottom = top + static_cast<float>(g->height);
        // Texture coordinates assume a font atlas 256 texels wide and 128 high.
        const float u0 = static_cast<float>(g->x) / 256.0f;
        const float u1 = static_cast<float>(g->x + g->width) / 256.0f;
        const float v0 = static_cast<float>(g->y) / 128.0f;
        const float v1 = static_cast<float>(g->y + g->height) / 128.0f;
        if (v != nullptr) {
            BatchVertex* q = v + drawn * 6;
            q[0] = {left, top, 0.7f, colour, u0, v0};
            q[1] = {right, top, 0.7f, colour, u1, v0};
            q[2] = {right, bottom, 0.7f, colour, u1, v1};
            q[3] = {right, bottom, 0.7f, colour, u1, v1};
            q[4] = {left, bottom, 0.7f, colour, u0, v1};
            q[5] = {left, top, 0.7f, colour, u0, v0};
        }
        ++drawn;
        pen = right;
    }
    if (v != nullptr && drawn < length) Batch_ReturnVertices((length - drawn) * 6);
    return static_cast<int>(pen - x);
}

// x = (time - frameStart) / scale * width; scale 20000, width 800 and a bar from 5000 to 10000
// give x from 200 to 400.
void Overlay_BarSpan(const TimingBar& bar, int64_t frameStart, float scale, int width, float* x0, float* x1) {
    const float w = static_cast<float>(width);
    *x0 = static_cast<float>(bar.start - frameStart) / scale * w;
    *x1 = static_cast<float>(bar.end - frameStart) / scale * w;
}
