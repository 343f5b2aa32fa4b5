// Recorders: capture devices that hand 16-bit mono samples at 16000 Hz to
// scripts in new byte buffers through asynchronous events.
#pragma once

#include <cstdint>

// Enumerates the capture devices afresh; their count.
int32_t Audio_EnumerateRecorders();
// A new ds map describing the device, or -1.
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder number, or -1.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1 when the recorder is not recording.
int32_t Audio_StopRecording(int32_t recorder);
// Hands captured samples to scripts (the tick's recorder pass).
void AudioRecorder_Tick();
// Stops every recording and frees the recorders (shut-down).
void AudioRecorder_StopAll();
