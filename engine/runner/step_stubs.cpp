/*
 * Frames bracket the debug overlay: each start opens an overlay frame, and an end closes it only
 * while it is active.
 */
#include "engine/runner/step_stubs.h"

#include "engine/runner/debug_overlay.h"

void Start_Frame() { Overlay_BeginFrame(); }
void End_Frame(bool) {
    if (Overlay_FrameActive()) Overlay_EndFrame();
}
void SoundTick() {}
void Graphics_ResetDisplay() {}
void Debug_Tick() {}
void GameLoad_Apply() {}
