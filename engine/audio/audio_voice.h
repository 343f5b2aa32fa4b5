// Voices: every sound that plays occupies one voice, bound for life to one
// mixer source of the engine's pool.
#pragma once

#include <cstdint>

struct AudioEmitter;

struct AudioVoice {
    bool loop = false;
    bool active = false;
    // 0 when not stopping, 1 after a soft stop, counted up by the tick.
    int32_t stopping = 0;
    // The asset is compressed or streamed and plays through the Ogg layer.
    bool streamed = false;
    bool streamStopped = false;
    int32_t sourceIndex = -1;
    int32_t id = 0;
    // -1 until a sound starts on the voice, so that a fresh voice is taken
    // for no sound (0 is a sound).
    int32_t asset = -1;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    int32_t syncGroup = -1;
    uint32_t listenerMask = 1;
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    int64_t fadeStart = 0;
    int64_t fadeEnd = 0;
    AudioEmitter* emitter = nullptr;
};

inline constexpr float kSoftStopPriority = -1000000000.0f;

// Voice selection and control (the engine's internal operations).
AudioVoice* Audio_AllocVoice(int32_t assetIndex, float priority);
bool Audio_StartVoice(int32_t assetIndex, AudioVoice* voice);
void Audio_StopVoice(AudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(AudioVoice* voice);
bool Audio_VoiceIsPlaying(const AudioVoice* voice);
void Audio_PauseVoice(AudioVoice* voice);
void Audio_ResumeVoice(AudioVoice* voice);
void Audio_ApplyVoiceGain(AudioVoice* voice);
void Audio_ApplyAssetGain(int32_t assetIndex);
// Asset gain x voice gain x emitter gain.
float Audio_CombinedGain(const AudioVoice* voice);
// The active, non-stopping voice with that id, or null.
AudioVoice* Audio_FindVoice(int32_t voiceId);
// The source id the voice plays on (0 when the pool has none for it).
uint32_t Audio_VoiceSource(const AudioVoice* voice);

// Script-facing operations (the audio builtins call these).
int32_t Audio_PlaySimpleSound(int32_t index, int32_t loop, float priority);
void Audio_StopSound(int32_t index);
void Audio_StopAll(bool immediate);
void Audio_PauseSound(int32_t index);
void Audio_ResumeSound(int32_t index);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t index);
bool Audio_IsPaused(int32_t index);
bool Audio_Exists(int32_t index);
void Audio_SetGain(int32_t index, float gain, double timeMs);
float Audio_GetGain(int32_t index);
void Audio_SetPitch(int32_t index, float pitch);
float Audio_GetPitch(int32_t index);
uint32_t Audio_GetSoundListenerMask(int32_t voiceId);
void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask);
