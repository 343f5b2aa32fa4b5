// Emitters and the listener: positional playback of voices, the falloff
// model, and the one listener that stands for the player's ears.
#pragma once

#include <cstdint>
#include <vector>

struct AudioVoice;

struct AudioEmitter {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // Voices that play on the emitter; a slot may be empty or hold a voice
    // that has stopped.
    std::vector<AudioVoice*> voices;
};

struct AudioListener {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float atX = 0.0f, atY = 0.0f, atZ = -1.0f;
    float upX = 0.0f, upY = 0.0f, upZ = 1.0f;
    float gain = 1.0f;
};

// The emitter table (an emitter's number is its slot; slots may be empty).
std::vector<AudioEmitter*>& AudioEmitter_Table();
// The emitter a number names (a record, active or not), or null.
AudioEmitter* AudioEmitter_Get(int32_t number);

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t number);
bool Audio_EmitterExists(int32_t number);
void Audio_EmitterSetPosition(int32_t number, float x, float y, float z);
void Audio_EmitterSetVelocity(int32_t number, float vx, float vy, float vz);
// Coordinate 0..2 of the position, 3..5 of the velocity; 0 when invalid.
float Audio_EmitterGetCoordinate(int32_t number, int32_t which);
void Audio_EmitterSetFalloff(int32_t number, float reference, float maximum, float factor);
void Audio_EmitterSetGain(int32_t number, float gain);
float Audio_EmitterGetGain(int32_t number);
void Audio_EmitterSetPitch(int32_t number, float pitch);
float Audio_EmitterGetPitch(int32_t number);
uint32_t Audio_EmitterGetListenerMask(int32_t number);
void Audio_EmitterSetListenerMask(int32_t number, uint32_t mask);

void AudioEmitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice);
// Takes the voice out of the emitter's voice list.
void AudioEmitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice);
float AudioEmitter_Gain(const AudioEmitter* emitter);
float AudioEmitter_Pitch(const AudioEmitter* emitter);
// The tick's emitter pass: positions of playing voices, voices that ended let go.
void AudioEmitter_TickAll();
// Empties every emitter's voice list (shut-down).
void AudioEmitter_ClearVoiceLists();
// Frees every emitter and the listener (the end of the run).
void AudioEmitter_FreeAll();
// How many emitter slots hold a record (resource report).
int32_t AudioEmitter_CountUsed();

// The listener (made by start-up; null before).
AudioListener* Audio_Listener();
// Makes the listener when there is none.
void AudioListener_Create();
// Sends the listener's position, velocity and orientation to the mixer.
void AudioListener_Apply();
void Audio_ListenerSetPosition(int32_t listener, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t listener, float vx, float vy, float vz);
void Audio_ListenerSetOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY, float upZ);
// A new ds map of the listener's twelve values, or -1.
int32_t Audio_ListenerGetData(int32_t listener);
// A new ds map {"name", "mask", "index"}, or -1.
int32_t Audio_GetListenerInfo(int32_t listener);
void Audio_SetMasterGain(float gain);
float Audio_GetMasterGain();

// The falloff model: stored whatever its value; the mixer's model of it
// (-1 with a log line outside 0 to 6).
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_FalloffDistanceModel();

// Positional play: on an emitter, or once at a point. The voice id, or -1.
int32_t Audio_PlaySound(int32_t emitter, int32_t index, int32_t loop, float priority);
int32_t Audio_PlaySoundAt(int32_t index, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, float priority);
