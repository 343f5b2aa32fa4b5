// Emitters and the listener: positional playback of voices.
#pragma once

#include <cstdint>

struct AudioEmitter;
struct AudioVoice;

// Takes the voice out of the emitter's voice list.
void AudioEmitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice);
float AudioEmitter_Gain(const AudioEmitter* emitter);
float AudioEmitter_Pitch(const AudioEmitter* emitter);
// The tick's emitter pass: positions of playing voices, voices that ended let go.
void AudioEmitter_TickAll();
// Empties every emitter's voice list (shut-down).
void AudioEmitter_ClearVoiceLists();
// Makes the listener when there is none.
void AudioListener_Create();
// Pushes the listener's position, velocity and orientation to the mixer.
void AudioListener_Push();
// How many emitters are in use (resource report).
int32_t AudioEmitter_CountUsed();
