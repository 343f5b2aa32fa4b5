// Stand-ins for emitters and the listener, until they are built: there are
// no emitters, so no voice plays on one.
#include "engine/audio/audio_emitter.h"

#define STAND_IN

STAND_IN void AudioEmitter_RemoveVoice(AudioEmitter*, AudioVoice*) {}
STAND_IN float AudioEmitter_Gain(const AudioEmitter*) { return 1.0f; }
STAND_IN float AudioEmitter_Pitch(const AudioEmitter*) { return 1.0f; }
STAND_IN void AudioEmitter_TickAll() {}
STAND_IN void AudioEmitter_ClearVoiceLists() {}
STAND_IN void AudioListener_Create() {}
STAND_IN void AudioListener_Push() {}
STAND_IN int32_t AudioEmitter_CountUsed() { return 0; }
