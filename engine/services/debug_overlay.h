// The runner's own diagnostic display, drawn over every frame in screen
// space with a small bitmap font: the timing-bar strip and the frame-rate
// line, a hidden about panel opened by click sequences, and screen-space
// text and rectangle services for other debug displays.
#pragma once

#include <cstdint>

#include "engine/gfx/builtin_textures.h"
#include "engine/services/timing_bars.h"

// Bits of the debug-options word (the runner's start-up options bind theirs,
// Overlay_BindSettings).
constexpr uint32_t kOverlayPanel = 0x01;
constexpr uint32_t kOverlayFrameRate = 0x02;
constexpr uint32_t kOverlayToggles = 0x08;
constexpr uint32_t kOverlayAudio = 0x10;
constexpr uint32_t kOverlayAudioSync = 0x20;

uint32_t& Overlay_Options();
// Where the overlay reads its options word and the game's version shown on
// the panel (the runner binds its start-up options and its options file's
// version at start-up); null: the overlay's own word, version 0.
void Overlay_BindSettings(uint32_t* options, const int32_t* versionMajor, const int32_t* versionMinor);

// The full strip width in microseconds (one fifteenth of a second).
constexpr float kOverlayBarTimeScale = 66666.664f;

// At graphics start-up: scale, no open bars, the font texture, line height.
void Overlay_Init();
// Ends the frame: closes "Total", handles the panel clicks, draws (no
// timing bars while a debugger holds the step).
void Overlay_EndFrame(bool stepHeld = false);
// The panel clicks of this step (every frame end).
void Overlay_HandleInput();

float Overlay_Fps();
void Overlay_SetFps(float fps);
int32_t Overlay_FrameCounter();
int32_t Overlay_LineHeight();
int32_t Overlay_MouseX();
int32_t Overlay_MouseY();

// Feeds one click at (x, y) of a window of width x height to a sequence of
// packed cells (column bits 0-7, row bits 8-15, tolerance bits 16-23) on a
// 10 x 10 grid; true when the click completes it. The progress is shared.
bool ClickSequence_Match(const uint32_t* cells, int count, int x, int y, int width, int height);
int32_t ClickSequence_Progress();
void ClickSequence_Reset();
// The runner's two access sequences.
extern const uint32_t kOverlayPanelSequence[7];
extern const uint32_t kOverlayToggleSequence[8];

// A glyph of the debug font texture (256 x 128), laid out by the built-in
// texture table.
using OverlayGlyph = BuiltinGlyph;
// Codes 32 to 136; null for any other.
const OverlayGlyph* Overlay_Glyph(int code);

// Screen-space drawing with the debug font between these two.
void Overlay_BeginDraw();
void Overlay_EndDraw();

int Overlay_Text(uint32_t colour, int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
int Overlay_TextCentred(uint32_t colour, int y, int width, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int Overlay_TextOutlined(uint32_t outline, uint32_t colour, int x, int y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int Overlay_TextWidth(const char* text, int length);
void Overlay_FillRect(uint32_t colour, float x, float y, float width, float height);
int Overlay_DrawGlyphs(uint32_t colour, const char* text, int maximum, float x, float y);

// The start and end x of a bar on a strip of the given width.
void Overlay_BarSpan(const TimingBar& bar, int64_t frameStart, float scale, int width, float* x0, float* x1);
