// The overlay's frame and its timing bars: named, coloured spans of the frame
// that any part of the engine opens and closes around its work. Bar 0 of a
// frame is always "Total", opened when the frame begins.
#pragma once

#include <cstdint>

struct TimingBar {
    int64_t start;    // Timing_Time when opened
    int64_t end;      // Timing_Time when closed
    uint32_t colour;  // alpha in the top byte
    const char* label;  // not copied: must outlive the frame
};

constexpr int kTimingBarMax = 1024;
constexpr uint32_t kTotalBarColour = 0xff000080u;

// Begins the overlay's frame: no open bars, frame start taken, no bars used,
// the bind and flush counters cleared, then "Total" opened.
void Overlay_BeginFrame();
bool Overlay_FrameActive();
void Overlay_SetFrameActive(bool active);

// Opens a bar (beginning a frame first when none is active); past the
// 1024th bar of a frame nothing is opened.
void TimingBar_Begin(uint32_t colour, const char* label);
// Closes the innermost open bar; nothing when none is open.
void TimingBar_End();

// The frame's bars in pool order, and the open-bar stack depth.
int TimingBar_Count();
const TimingBar& TimingBar_At(int index);
int TimingBar_Depth();
// Pops every open bar without closing it (the innermost is closed by the
// frame end itself).
void TimingBar_DropOpen();
int64_t Overlay_FrameStart();

// Counters the graphics layer feeds: one per texture bound and one per
// vertex batch submitted; cleared at each frame begin.
void Overlay_CountTextureBind();
void Overlay_CountBatchFlush();
uint32_t Overlay_TextureBinds();
uint32_t Overlay_BatchFlushes();
