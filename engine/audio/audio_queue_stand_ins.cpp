// Stand-ins for play queues and recorders, until they are built.
#include "engine/audio/audio_queue.h"

#define STAND_IN

STAND_IN void Audio_ServiceQueue(AudioVoice*, int32_t, bool) {}
STAND_IN void AudioRecorder_Tick() {}
STAND_IN void AudioRecorder_StopAll() {}
