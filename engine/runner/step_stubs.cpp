#include "engine/runner/step_stubs.h"

void Start_Frame() {}
void End_Frame(bool) {}
void SoundTick() {}
void Graphics_ResetDisplay() {}
void VirtualButton_Draw() {}
void Debug_Tick() {}
void GameLoad_Apply() {}
void TimingBar_Begin(uint32_t, const char*) {}
void TimingBar_End() {}
