/*
 * Holds one frame's timing bars in a fixed pool, with a stack of the open ones. Overlay_BeginFrame
 * empties both and opens "Total". TimingBar_Begin takes the next pool slot and pushes it, and
 * TimingBar_End pops the innermost bar and stamps its end. All state is file-wide, so every caller
 * shares one frame.
 */
#include "engine/services/timing_bars.h"

#include "engine/foundation/timing.h"

namespace {

TimingBar s_Bars[kTimingBarMax];
int s_BarCount = 0;
// Every bar of a frame can be open at once, so the stack is as deep as the pool.
TimingBar* s_Stack[kTimingBarMax];
int s_Depth = 0;
int64_t s_FrameStart = 0;
bool s_FrameActive = false;
uint32_t s_TextureBinds = 0;
uint32_t s_BatchFlushes = 0;

}  // namespace

void Overlay_BeginFrame() {
    s_Depth = 0;
    s_FrameActive = true;
    s_FrameStart = Timing_Time();
    s_BarCount = 0;
    s_TextureBinds = 0;
    s_BatchFlushes = 0;
    TimingBar_Begin(kTotalBarColour, "Total");
}

bool Overlay_FrameActive() { return s_FrameActive; }
void Overlay_SetFrameActive(bool active) { s_FrameActive = active; }

void TimingBar_Begin(uint32_t colour, const char* label) {
    // Opening a bar with no active frame begins one first, so Total takes slot 0 and this bar
    // takes slot 1.
    if (!s_FrameActive) Overlay_BeginFrame();
    if (s_BarCount >= kTimingBarMax) return;
    TimingBar* bar = &s_Bars[s_BarCount++];
    s_Stack[s_Depth++] = bar;
    bar->start = Timing_Time();
    bar->colour = colour;
    bar->label = label;
}

void TimingBar_End() {
    if (s_Depth < 1) return;
    s_Stack[--s_Depth]->end = Timing_Time();
}

int TimingBar_Count() { return s_BarCount; }
// There is no range check here: index must lie below TimingBar_Count().
const TimingBar& TimingBar_At(int index) { return s_Bars[index]; }
int TimingBar_Depth() { return s_Depth; }
void TimingBar_DropOpen() { s_Depth = 0; }
int64_t Overlay_FrameStart() { return s_FrameStart; }

void Overlay_CountTextureBind() { ++s_TextureBinds; }
void Overlay_CountBatchFlush() { ++s_BatchFlushes; }
uint32_t Overlay_TextureBinds() { return s_TextureBinds; }
uint32_t Overlay_BatchFlushes() { return s_BatchFlushes; }
