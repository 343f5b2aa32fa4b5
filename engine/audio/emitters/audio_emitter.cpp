// Emitters, the listener, the falloff model and positional playback.
#include "engine/audio/emitters/audio_emitter.h"

#include <algorithm>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"

namespace {

std::vector<AudioEmitter*> g_Emitters;
AudioListener* g_Listener = nullptr;

// Every emitter call is a no-op while audio is off or the new engine is not in use.
bool EngineOn() { return !Audio_Off && g_Audio.useNewAudio; }

// The emitter record of a number while the engine is on (active or not).
AudioEmitter* Record(int32_t number) {
    if (!EngineOn()) return nullptr;
    return AudioEmitter_Get(number);
}

// Resets every field but keeps the voice vector's storage: the list is swapped out, emptied and
// swapped back, so a reused emitter starts with no voices and keeps its capacity.
void ResetEmitter(AudioEmitter* e) {
    std::vector<AudioVoice*> keep;
    keep.swap(e->voices);
    *e = AudioEmitter{};
    keep.clear();
    e->voices.swap(keep);
    e->listenerMask = g_Audio.defaultListenerMask;
}

// New records take the engine's default listener mask, not the struct's default of 1.
AudioEmitter* NewEmitter() {
    AudioEmitter* e = new AudioEmitter();
    e->listenerMask = g_Audio.defaultListenerMask;
    return e;
}

void LogIfError(const char* text) {
    if (alGetError() != AL_NO_ERROR) MainConsole->Output("%s", text);
}

}  // namespace

std::vector<AudioEmitter*>& AudioEmitter_Table() { return g_Emitters; }

AudioEmitter* AudioEmitter_Get(int32_t number) {
    if (number < 0 || number >= static_cast<int32_t>(g_Emitters.size())) return nullptr;
    return g_Emitters[static_cast<size_t>(number)];
}

// Reuses the first inactive record, filling empty slots on the way; if every slot is active, the
// table grows by 8. Example: 8 active emitters give size 16, number 8 returned, slots 9 to 15 left
// empty until later creates fill them.
int32_t Audio_EmitterCreate() {
    if (!g_Audio.useNewAudio || Audio_Off) return -1;
    for (size_t i = 0; i < g_Emitters.size(); ++i) {
        if (g_Emitters[i] == nullptr) g_Emitters[i] = NewEmitter();
        AudioEmitter* e = g_Emitters[i];
        if (e->active) continue;
        ResetEmitter(e);
        e->active = true;
        return static_cast<int32_t>(i);
    }
    const size_t first = g_Emitters.size();
    g_Emitters.resize(first + 8, nullptr);
    g_Emitters[first] = NewEmitter();
    g_Emitters[first]->active = true;
    return static_cast<int32_t>(first);
}

void Audio_EmitterFree(int32_t number) {
    // Stops only voices that are still running, not already stopping and hold a source; the record
    // stays in its slot, merely inactive.
    AudioEmitter* e = Record(number);
    if (e == nullptr) return;
    // Voices are not removed from the list here; the emitter tick lets go of them once they stop
    // playing.
    for (AudioVoice* v : e->voices)
        if (v != nullptr && v->active && v->stopping == 0 && Audio_VoiceSource(v) != 0) Audio_StopSound(v->id);
    e->active = false;
}

bool Audio_EmitterExists(int32_t number) {
    const AudioEmitter* e = Record(number);
    return e != nullptr && e->active;
}

void Audio_EmitterSetPosition(int32_t number, float x, float y, float z) {
    // Setters also write to inactive records, since Record does not check the active flag.
    if (AudioEmitter* e = Record(number)) {
        e->x = x;
        e->y = y;
        e->z = z;
    }
}

void Audio_EmitterSetVelocity(int32_t number, float vx, float vy, float vz) {
    if (AudioEmitter* e = Record(number)) {
        e->vx = vx;
        e->vy = vy;
        e->vz = vz;
    }
}

float Audio_EmitterGetCoordinate(int32_t number, int32_t which) {
    const AudioEmitter* e = Record(number);
    if (e == nullptr) return 0.0f;
    // The index order is x, y, z, then vx, vy, vz; any other index gives 0.
    const float values[6] = {e->x, e->y, e->z, e->vx, e->vy, e->vz};
    return which >= 0 && which < 6 ? values[which] : 0.0f;
}

void Audio_EmitterSetFalloff(int32_t number, float reference, float maximum, float factor) {
    AudioEmitter* e = Record(number);
    if (e == nullptr) return;
    e->falloffReference = reference;
    e->falloffMaximum = maximum;
    e->falloffFactor = factor;
    // Unlike gain, falloff is also pushed at once to the sources of voices that are playing.
    for (AudioVoice* v : e->voices) {
        if (v == nullptr || !Audio_VoiceIsPlaying(v)) continue;
        const ALuint source = Audio_VoiceSource(v);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        LogIfError("Error updating emitter\n");
    }
}

void Audio_EmitterSetGain(int32_t number, float gain) {
    AudioEmitter* e = Record(number);
    // Negative gains are ignored; the gain is only stored here and is read when a sound starts on
    // the emitter.
    if (e != nullptr && gain >= 0.0f) e->gain = gain;
}

float Audio_EmitterGetGain(int32_t number) {
    const AudioEmitter* e = Record(number);
    return e != nullptr ? e->gain : 0.0f;
}

void Audio_EmitterSetPitch(int32_t number, float pitch) {
    AudioEmitter* e = Record(number);
    if (e == nullptr || pitch < 0.0f) return;
    e->pitch = pitch;
    for (AudioVoice* v : e->voices) {
        if (v == nullptr || !v->active || v->stopping != 0 || Audio_VoiceSource(v) == 0) continue;
        const AudioAsset* a = Audio_GetAsset(v->asset);
        // The source pitch is the asset pitch times the emitter pitch, e.g. 1.5 × 0.5 gives 0.75.
        if (a != nullptr) alSourcef(Audio_VoiceSource(v), AL_PITCH, a->pitch * pitch);
    }
}

float Audio_EmitterGetPitch(int32_t number) {
    const AudioEmitter* e = Record(number);
    return e != nullptr ? e->pitch : 1.0f;
}

uint32_t Audio_EmitterGetListenerMask(int32_t number) {
    const AudioEmitter* e = Record(number);
    // With no record the mask answers 1 and the pitch answers 1.
    return e != nullptr ? e->listenerMask : 1u;
}

void Audio_EmitterSetListenerMask(int32_t number, uint32_t mask) {
    if (AudioEmitter* e = Record(number)) e->listenerMask = mask;
}

// The voice takes the emitter's current mask; later mask changes do not reach voices already
// added.
void AudioEmitter_AddVoice(AudioEmitter* e, AudioVoice* v) {
    if (e == nullptr || v == nullptr) return;
    v->emitter = e;
    v->listenerMask = e->listenerMask;
    // Reuses the first empty slot or the slot of a voice that is no longer active, appending only
    // when there is none.
    for (AudioVoice*& slot : e->voices) {
        if (slot == nullptr || !slot->active) {
            slot = v;
            return;
        }
    }
    e->voices.push_back(v);
}

void AudioEmitter_RemoveVoice(AudioEmitter* e, AudioVoice* v) {
    if (e != nullptr) {
        auto it = std::find(e->voices.begin(), e->voices.end(), v);
        // The slot is nulled rather than erased, so the list keeps its length and its other
        // entries keep their positions.
        if (it != e->voices.end()) *it = nullptr;
    }
    if (v != nullptr) v->emitter = nullptr;
}

// With no emitter these return 1, so multiplying by them leaves a voice's gain or pitch unchanged.
float AudioEmitter_Gain(const AudioEmitter* e) { return e != nullptr ? e->gain : 1.0f; }

float AudioEmitter_Pitch(const AudioEmitter* e) { return e != nullptr ? e->pitch : 1.0f; }

void AudioEmitter_TickAll() {
    for (AudioEmitter* e : g_Emitters) {
        if (e == nullptr || !e->active) continue;
        // Slots are taken by reference so a voice that ended can be cleared from the emitter's
        // list in place.
        for (AudioVoice*& slot : e->voices) {
            AudioVoice* v = slot;
            if (v == nullptr) continue;
            if (Audio_VoiceIsPlaying(v)) {
                const ALuint source = Audio_VoiceSource(v);
                // Position and velocity are sent every tick, so moving an emitter moves all of its
                // playing voices.
                alSource3f(source, AL_POSITION, e->x, e->y, e->z);
                alSource3f(source, AL_VELOCITY, e->vx, e->vy, e->vz);
                LogIfError("Error updating emitter\n");
                continue;
            }
            // A voice that stopped playing is reset and detached from the emitter, which frees
            // both the voice and the slot.
            v->active = false;
            v->stopping = 0;
            v->streamStopped = false;
            v->emitter = nullptr;
            slot = nullptr;
        }
    }
}

void AudioEmitter_ClearVoiceLists() {
    for (AudioEmitter* e : g_Emitters)
        if (e != nullptr) e->voices.clear();
    // Back-links are cleared too, so no voice keeps pointing at a list it is no longer in.
    for (AudioVoice* v : g_Audio.voices) v->emitter = nullptr;
}

void AudioEmitter_FreeAll() {
    // Back-links are cleared before the emitters are deleted so that no voice is left holding a
    // deleted emitter.
    for (AudioVoice* v : g_Audio.voices) v->emitter = nullptr;
    for (AudioEmitter* e : g_Emitters) delete e;
    g_Emitters.clear();
    g_Emitters.shrink_to_fit();
    delete g_Listener;
    g_Listener = nullptr;
}

// Counts slots that hold a record, active or not.
int32_t AudioEmitter_CountUsed() {
    int32_t n = 0;
    for (const AudioEmitter* e : g_Emitters)
        if (e != nullptr) ++n;
    return n;
}

AudioListener* Audio_Listener() { return g_Listener; }

void AudioListener_Create() {
    if (g_Listener == nullptr) g_Listener = new AudioListener();
}

void AudioListener_Apply() {
    // Without a current context nothing is sent; each of the three properties checks and logs its
    // own error.
    if (g_Listener == nullptr || alcGetCurrentContext() == nullptr) return;
    const AudioListener& l = *g_Listener;
    alListener3f(AL_POSITION, l.x, l.y, l.z);
    ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error setting listener position %d\n", e);
    alListener3f(AL_VELOCITY, l.vx, l.vy, l.vz);
    e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error setting listener velocity %d\n", e);
    // OpenAL takes orientation as six floats: the look-at vector, then the up vector.
    const float orientation[6] = {l.atX, l.atY, l.atZ, l.upX, l.upY, l.upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error setting listener orientation %d\n", e);
}

void Audio_ListenerSetPosition(int32_t listener, float x, float y, float z) {
    // Only listener 0 exists; any other number is ignored.
    if (listener != 0 || g_Listener == nullptr) return;
    g_Listener->x = x;
    g_Listener->y = y;
    g_Listener->z = z;
}

void Audio_ListenerSetVelocity(int32_t listener, float vx, float vy, float vz) {
    if (listener != 0 || g_Listener == nullptr) return;
    g_Listener->vx = vx;
    g_Listener->vy = vy;
    g_Listener->vz = vz;
}

void Audio_ListenerSetOrientation(int32_t listener, float atX, float atY, float atZ, float upX, float upY, float upZ) {
    if (listener != 0 || g_Listener == nullptr) return;
    AudioListener& l = *g_Listener;
    l.atX = atX;
    l.atY = atY;
    l.atZ = atZ;
    l.upX = upX;
    l.upY = upY;
    l.upZ = upZ;
}

int32_t Audio_ListenerGetData(int32_t listener) {
    if (listener != 0 || g_Listener == nullptr) return -1;
    const AudioListener& l = *g_Listener;
    const char* keys[12] = {"x", "y", "z", "vx", "vy", "vz", "lookat_x", "lookat_y", "lookat_z", "up_x", "up_y", "up_z"};
    const float values[12] = {l.x, l.y, l.z, l.vx, l.vy, l.vz, l.atX, l.atY, l.atZ, l.upX, l.upY, l.upZ};
    CDS_Map* map = new CDS_Map();
    // Keys and values pair by index, so both arrays must keep the same order.
    for (int i = 0; i < 12; ++i) map->AddByName(keys[i], nullptr, values[i]);
    return DsMap_AllocIndex(map);
}

// Answers for listener 0 even before the listener is made, because no record is read.
int32_t Audio_GetListenerInfo(int32_t listener) {
    if (listener != 0) return -1;
    CDS_Map* map = new CDS_Map();
    map->AddByName("name", "default", 0.0);
    map->AddByName("mask", nullptr, 1.0);
    map->AddByName("index", nullptr, 0.0);
    return DsMap_AllocIndex(map);
}

void Audio_SetMasterGain(float gain) {
    if (!EngineOn() || g_Listener == nullptr) return;
    // Negative gains are clamped to 0, e.g. -0.5 becomes silence.
    g_Listener->gain = std::max(gain, 0.0f);
    alListenerf(AL_GAIN, g_Listener->gain);
}

float Audio_GetMasterGain() { return g_Listener != nullptr ? g_Listener->gain : 0.0f; }

namespace {

// The script's falloff model number, 0 to 6, indexes this table.
constexpr ALenum kDistanceModels[7] = {AL_NONE,
                                       AL_INVERSE_DISTANCE,
                                       AL_INVERSE_DISTANCE_CLAMPED,
                                       AL_LINEAR_DISTANCE,
                                       AL_LINEAR_DISTANCE_CLAMPED,
                                       AL_EXPONENT_DISTANCE,
                                       AL_EXPONENT_DISTANCE_CLAMPED};

}  // namespace

void Audio_SetFalloffModel(int32_t model) {
    if (Audio_Off) return;
    // The model is stored before the range check, so an unknown model is kept and later makes
    // Audio_FalloffDistanceModel answer -1.
    g_Audio.falloffModel = model;
    if (model < 0 || model > 6) {
        MainConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    alDistanceModel(kDistanceModels[model]);
}

int32_t Audio_FalloffDistanceModel() {
    const int32_t model = g_Audio.falloffModel;
    if (model < 0 || model > 6) {
        MainConsole->Output("Audio falloff is an unknown model\n");
        return -1;
    }
    return kDistanceModels[model];
}

namespace {

// The checks every positional play makes of the sound; false when it must
// not play (logged).
bool SoundPlayable(int32_t index, AudioAsset** out) {
    AudioAsset* a = Audio_GetAsset(index);
    *out = a;
    if (a == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", index);
        return false;
    }
    // Group 0 always counts as loaded; any other group must be fully loaded before its sounds can
    // play.
    if (!AudioGroup_IsLoaded(a->groupId)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(index), a->groupId);
        return false;
    }
    return true;
}

void PrepareVoice(AudioVoice* v, int32_t index, int32_t loop, float priority) {
    // Each play gets a fresh id from the engine-wide counter; any positive loop value means
    // looping.
    v->id = g_Audio.nextVoiceId++;
    v->asset = index;
    v->loop = loop > 0;
    v->priority = priority;
    v->gain = 1.0f;
    v->fadeEnd = 0;
}

}  // namespace

int32_t Audio_PlaySound(int32_t emitterNumber, int32_t index, int32_t loop, float priority) {
    if (!EngineOn()) return -1;
    // Reading the error first clears any error left by earlier calls, so the checks below report
    // only this play's errors.
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) MainConsole->Output("Error prior to playing sample 2 %d\n", err);
    if (emitterNumber < 0 || emitterNumber >= static_cast<int32_t>(g_Emitters.size())) return -1;
    AudioEmitter* e = g_Emitters[static_cast<size_t>(emitterNumber)];
    if (e == nullptr || !e->active) {
        MainConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterNumber);
        return -1;
    }
    // A refused sound answers -1 like every other refusal: 0 names sound 0.
    AudioAsset* a = nullptr;
    if (!SoundPlayable(index, &a)) return -1;
    AudioVoice* v = Audio_AllocVoice(index, priority);
    if (v == nullptr) return -1;
    PrepareVoice(v, index, loop, priority);
    // The voice joins the emitter before its source is set up, so the next emitter tick already
    // keeps it in place.
    AudioEmitter_AddVoice(e, v);
    err = alGetError();
    if (err != AL_NO_ERROR) MainConsole->Output("Error prior to playing sample %d\n", err);
    const ALuint source = Audio_VoiceSource(v);
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, e->falloffMaximum);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
    // Gain and pitch are the asset's values times the emitter's.
    alSourcef(source, AL_GAIN, AudioAsset_Gain(a) * e->gain);
    alSourcef(source, AL_PITCH, a->pitch * e->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, e->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, e->falloffFactor);
    alSource3f(source, AL_POSITION, e->x, e->y, e->z);
    alSource3f(source, AL_VELOCITY, e->vx, e->vy, e->vz);
    const bool started = Audio_StartVoice(index, v);
    err = alGetError();
    if (err != AL_NO_ERROR) MainConsole->Output("Error playing sample %d\n", err);
    // The id is returned only if the voice actually started; a voice that fails to start answers
    // -1.
    return started ? v->id : -1;
}

int32_t Audio_PlaySoundAt(int32_t index, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, float priority) {
    // Plays at a fixed point without an emitter: the voice joins no emitter list, so no tick ever
    // moves it and its velocity stays zero.
    if (!EngineOn()) return -1;
    AudioAsset* a = nullptr;
    if (!SoundPlayable(index, &a)) return -1;
    AudioVoice* v = Audio_AllocVoice(index, priority);
    if (v == nullptr) return -1;
    PrepareVoice(v, index, loop, priority);
    // The voice gets the engine's default mask because there is no emitter to copy one from.
    v->listenerMask = g_Audio.defaultListenerMask;
    LogIfError("Error prior to playing sample\n");
    const ALuint source = Audio_VoiceSource(v);
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, AudioAsset_Gain(a));
    alSourcef(source, AL_PITCH, a->pitch);
    LogIfError("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, maximum);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
    LogIfError("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    alSource3f(source, AL_POSITION, x, y, z);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    LogIfError("Error updating sample position\n");
    return Audio_StartVoice(index, v) ? v->id : -1;
}
