// Play queues and recorders as the voices and the tick see them.
#pragma once

#include <cstdint>

struct AudioVoice;

// Posts a play queue's processed buffers (with the shutdown mark when the
// voice is being stopped) and keeps it fed.
void Audio_ServiceQueue(AudioVoice* voice, int32_t queueId, bool shutdown);
// Hands captured samples to scripts (the tick's recorder pass).
void AudioRecorder_Tick();
// Stops every recording and frees the recorders (shut-down).
void AudioRecorder_StopAll();
