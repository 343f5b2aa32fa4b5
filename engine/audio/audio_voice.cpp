// Voices: choosing one for a new sound, starting, stopping, pausing and
// resuming, gains and pitches, and the queries scripts make.
#include "engine/audio/audio_voice.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/buffers/audio_queue.h"
#include "engine/audio/emitters/audio_emitter.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

// Gate for the control and query operations: both the global off switch and the useNewAudio path
// must allow audio. The getters further down check only useNewAudio.
bool AudioOn() { return !Audio_Off && g_Audio.useNewAudio; }

// Starts from AL_INITIAL so that a source the query leaves untouched reads as never played, which
// Audio_AllocVoice treats as free to reuse.
ALenum SourceState(const AudioVoice* v) {
    ALint state = AL_INITIAL;
    alGetSourcei(Audio_VoiceSource(v), AL_SOURCE_STATE, &state);
    return state;
}

// Detaches the voice from its emitter on both sides, so a reused voice never multiplies in the old
// emitter's gain or pitch.
void LeaveEmitter(AudioVoice* v) {
    if (v->emitter != nullptr) AudioEmitter_RemoveVoice(v->emitter, v);
    v->emitter = nullptr;
}

bool AssetIsOgg(int32_t number) {
    const AudioAsset* a = Audio_GetAsset(number);
    return a != nullptr && AudioAsset_IsOgg(a);
}

// Advances a fade: the value at `now`, and whether it has ended.
float FadeValue(float from, float to, int64_t start, int64_t end, int64_t now, bool* ended) {
    // Linear fade that ends only once now passes end, so at now == end the value is already `to`
    // but ended stays false until the next step. Example: from 0 to 1 with start 1000, end 3000
    // and now 1500 gives 0 + 1 * 500 / 2000 = 0.25.
    if (now > end) {
        *ended = true;
        return to;
    }
    *ended = false;
    const double span = static_cast<double>(end - start);
    // A zero or negative span jumps straight to the target instead of dividing by zero; the fade
    // is reported ended only on a later step.
    if (span <= 0.0) return to;
    return static_cast<float>(static_cast<double>(from) +
                              (static_cast<double>(to) - from) * static_cast<double>(now - start) / span);
}

}  // namespace

// Voice i is bound to pool source sourceIds[i] through the index set in Audio_AllocVoice. An index
// outside the pool, or -1, yields source 0, which Audio_ApplyVoiceGain treats as having no source.
uint32_t Audio_VoiceSource(const AudioVoice* v) {
    if (v == nullptr || v->sourceIndex < 0 || v->sourceIndex >= static_cast<int32_t>(g_Audio.sourceIds.size()))
        return 0;
    return g_Audio.sourceIds[static_cast<size_t>(v->sourceIndex)];
}

// Numbers below kAudioVoiceIdBase are asset indices and never match. A soft-stopping voice is no
// longer found, so scripts cannot query or control a sound once it has been stopped.
AudioVoice* Audio_FindVoice(int32_t voiceId) {
    if (voiceId < kAudioVoiceIdBase) return nullptr;
    for (AudioVoice* v : g_Audio.voices)
        if (v->active && v->stopping == 0 && v->id == voiceId) return v;
    return nullptr;
}

// Example: asset gain 0.5, voice gain 0.8 and emitter gain 0.5 give 0.2. A missing asset counts as
// gain 1.
float Audio_CombinedGain(const AudioVoice* v) {
    const AudioAsset* a = Audio_GetAsset(v->asset);
    float gain = (a != nullptr ? AudioAsset_Gain(a) : 1.0f) * v->gain;
    if (v->emitter != nullptr) gain *= AudioEmitter_Gain(v->emitter);
    return gain;
}

// Finds a voice in four steps: the queue's own voice, then a free or finished voice, then a new
// voice while the pool is below voiceLimit, and last the lowest-priority voice the request
// outranks, which is stopped at once. Null means no voice could be had.
AudioVoice* Audio_AllocVoice(int32_t assetIndex, float priority) {
    if (Audio_Off) return nullptr;
    const AudioAsset* asset = Audio_GetAsset(assetIndex);
    const bool streamedRequest = asset != nullptr && AudioAsset_IsOgg(asset);
    // A play queue keeps one voice. If any non-stopping voice already carries this queue, that
    // voice is returned as is, so new buffers land on the same source.
    if (Audio_IsPlayQueueNumber(assetIndex)) {
        for (AudioVoice* v : g_Audio.voices)
            if (v->stopping == 0 && v->asset == assetIndex) return v;
    }
    for (AudioVoice* v : g_Audio.voices) {
        // A voice whose queue still has buffers on its source is skipped even when inactive,
        // because reusing it would drop buffers the queue has not yet played.
        if (Audio_IsPlayQueueNumber(v->asset)) {
            ALint queued = 0;
            alGetSourcei(Audio_VoiceSource(v), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!v->active) return v;
        // Streamed voices are reused only by another streamed request. It must also come after the
        // Ogg layer has stopped them, with no soft stop pending.
        if (v->streamed) {
            if (!streamedRequest) continue;
            if (v->streamStopped && v->stopping == 0) {
                LeaveEmitter(v);
                return v;
            }
            continue;
        }
        const ALenum state = SourceState(v);
        // A non-streamed voice whose source has finished or never started is released before
        // reuse: its queue buffers are serviced and its buffer is detached.
        if (state == AL_INITIAL || state == AL_STOPPED) {
            Audio_ReleaseVoice(v);
            return v;
        }
    }
    // Each new voice gets the next source index, so the voice list and the source pool stay in the
    // same order.
    if (static_cast<int32_t>(g_Audio.voices.size()) < g_Audio.voiceLimit) {
        AudioVoice* v = new AudioVoice();
        v->listenerMask = g_Audio.defaultListenerMask;
        v->sourceIndex = static_cast<int32_t>(g_Audio.voices.size());
        g_Audio.voices.push_back(v);
        return v;
    }
    if (g_Audio.voices.empty()) return nullptr;
    AudioVoice* lowest = nullptr;
    // Stopping voices rank at kSoftStopPriority, and only voices strictly below the requested
    // priority qualify. Example: a request at 5 against voices at 3, 7 and one soft-stopping voice
    // picks the stopping one; against voices at 5 and 7 it gets nothing. Non-streamed requests
    // never take streamed voices.
    for (AudioVoice* v : g_Audio.voices) {
        if (!streamedRequest && v->streamed) continue;
        const float p = v->stopping != 0 ? kSoftStopPriority : v->priority;
        if (p >= priority) continue;
        const float best = lowest == nullptr ? 0.0f : (lowest->stopping != 0 ? kSoftStopPriority : lowest->priority);
        if (lowest == nullptr || p < best) lowest = v;
    }
    if (lowest == nullptr) return nullptr;
    // The chosen voice is stopped immediately before it is handed to the caller.
    Audio_StopVoice(lowest, true);
    return lowest;
}

// Starts the sound in one of three ways. A play queue just plays the buffers already queued on its
// source. An Ogg asset goes through the Ogg layer on the voice's source index. Any other asset
// binds its mixer buffer. On success the voice is marked active, with streamed set for Ogg assets.
bool Audio_StartVoice(int32_t assetIndex, AudioVoice* v) {
    if (Audio_Off || v == nullptr) return false;
    AudioAsset* a = Audio_GetAsset(assetIndex);
    const ALuint source = Audio_VoiceSource(v);
    if (Audio_IsPlayQueueNumber(assetIndex)) {
        alSourcePlay(source);
    } else if (a != nullptr && AudioAsset_IsOgg(a)) {
        // A streamed asset known only by file name gets its bundle path resolved and kept in
        // filePath. The path is stored only when the lookup succeeds and the file exists;
        // otherwise filePath stays null.
        if (a->streamed && a->filePath == nullptr && a->fileName != nullptr) {
            char path[1024];
            if (LoadSave_BundlePath(path, sizeof path, a->fileName) == 0 && LoadSave_BundleFileExists(a->fileName)) {
                const size_t n = std::strlen(path) + 1;
                a->filePath = static_cast<char*>(MM_ALLOC(n));
                std::memcpy(a->filePath, path, n);
            }
        }
        // The Ogg layer answers -1 on failure. The voice then leaves its emitter and stays
        // inactive.
        if (g_OggAudio.PlaySound(v->sourceIndex, a, v->loop, v->listenerMask, -1, a->startOffset) == -1) {
            LeaveEmitter(v);
            return false;
        }
    } else {
        // Buffer ids below 1 mean the asset has no mixer data, so the voice is left inactive
        // rather than started.
        if (a == nullptr || a->mixerBufferId < 1) {
            LeaveEmitter(v);
            return false;
        }
        alSourcei(source, AL_BUFFER, a->mixerBufferId);
        alBufferName(static_cast<ALuint>(a->mixerBufferId), a->fileName);
        if (alGetError() != AL_NO_ERROR) MainConsole->Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, v->loop ? 1 : 0);
        if (a->startOffset > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, a->startOffset);
            const ALenum e = alGetError();
            if (e != AL_NO_ERROR) MainConsole->Output("OpenAL error: %d (%s)\n", e, "set track position offset failed");
        }
        // The voice's listener mask is handed over right before the play call, as
        // Audio_ResumeVoice also does.
        alSetPlayListenerMask(v->listenerMask);
        alSourcePlay(source);
    }
    v->streamStopped = false;
    v->streamed = a != nullptr && AudioAsset_IsOgg(a);
    v->active = true;
    return true;
}

// Returns the voice to the free state. Any queue buffers already processed are freed and reported
// with shutdown set before AL_BUFFER is cleared; for voices not on a play queue Audio_ServiceQueue
// does nothing. The voice keeps its asset and id fields.
void Audio_ReleaseVoice(AudioVoice* v) {
    if (v == nullptr) return;
    v->active = false;
    v->stopping = 0;
    v->streamStopped = false;
    LeaveEmitter(v);
    Audio_ServiceQueue(v, v->asset, true);
    alSourcei(Audio_VoiceSource(v), AL_BUFFER, 0);
}

// An immediate stop ends playback now. A soft stop only mutes the source, drops priority to
// kSoftStopPriority so Audio_AllocVoice takes it first, and sets stopping to 1 for the tick to
// count on. A second soft stop on the same voice is ignored.
void Audio_StopVoice(AudioVoice* v, bool immediate) {
    if (v == nullptr || Audio_Off) return;
    // Inactive voices are skipped, except a play queue's voice, which may hold queued buffers
    // without being active.
    if (!v->active && !Audio_IsPlayQueueNumber(v->asset)) return;
    if (immediate) {
        // streamStopped lets Audio_AllocVoice hand the voice to a later streamed request.
        v->streamStopped = true;
        // Ogg sounds are stopped through the Ogg layer, and the voice is not released here, so
        // active stays set.
        if (AssetIsOgg(v->asset)) {
            g_OggAudio.StopSound(v->sourceIndex);
            return;
        }
        alSourceStop(Audio_VoiceSource(v));
        const ALenum e = alGetError();
        if (e != AL_NO_ERROR) MainConsole->Output("Error stopping sound %d error code %d\n", v->asset, e);
        Audio_ReleaseVoice(v);
        return;
    }
    if (v->stopping != 0) return;
    v->stopping = 1;
    v->gain = 0.0f;
    v->priority = kSoftStopPriority;
    alSourcef(Audio_VoiceSource(v), AL_GAIN, 0.0f);
}

// Ogg voices count as playing whenever they are active, without asking their source. Other voices
// count only while the source is playing or paused.
bool Audio_VoiceIsPlaying(const AudioVoice* v) {
    if (v == nullptr || !v->active) return false;
    const AudioAsset* a = Audio_GetAsset(v->asset);
    if (a == nullptr) return false;
    if (AudioAsset_IsOgg(a)) return true;
    const ALenum state = SourceState(v);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Returns the new voice id, or -1 in any of these cases: audio is off, the index names no asset,
// its audio group is not loaded, no voice is free, or the sound did not start.
int32_t Audio_PlaySimpleSound(int32_t index, int32_t loop, float priority) {
    if (Audio_Off || !g_Audio.useNewAudio) return -1;
    AudioAsset* a = Audio_GetAsset(index);
    if (a == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", index);
        // Not 0: that is a sound, and the caller would stop or query it.
        return -1;
    }
    if (!AudioGroup_IsLoaded(a->groupId)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(index), a->groupId);
        return -1;
    }
    AudioVoice* v = Audio_AllocVoice(index, priority);
    if (v == nullptr) return -1;
    // A play queue whose voice is already playing is not started again, and the call answers -1.
    if (Audio_IsPlayQueueNumber(index) && SourceState(v) == AL_PLAYING) return -1;
    ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error before playing sample %d\n", e);
    // Ids come from a running counter, so a recycled voice gets a fresh id and old ids held by
    // scripts no longer find it.
    v->id = g_Audio.nextVoiceId++;
    v->asset = index;
    v->gain = 1.0f;
    v->fadeEnd = 0;
    v->listenerMask = g_Audio.defaultListenerMask;
    v->loop = loop > 0;
    v->priority = priority;
    const ALuint source = Audio_VoiceSource(v);
    // Plain sounds play head-relative at the origin with no velocity.
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(source, AL_GAIN, AudioAsset_Gain(a));
    alSourcef(source, AL_PITCH, a->pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const bool started = Audio_StartVoice(index, v);
    e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error playing simple sound %d\n", e);
    // A voice that did not start plays nothing: no id to hand out.
    return started ? v->id : -1;
}

// A number at or above kAudioVoiceIdBase stops that one voice; a smaller non-negative number stops
// every voice of that asset. Both stops are soft: each voice is muted and left for the tick to
// finish.
void Audio_StopSound(int32_t index) {
    if (!AudioOn()) return;
    if (index >= kAudioVoiceIdBase) {
        Audio_StopVoice(Audio_FindVoice(index), false);
        return;
    }
    if (index < 0) return;
    for (AudioVoice* v : g_Audio.voices) {
        // Voices already stopped as streams, or already soft-stopping, are left alone.
        if (v->asset != index || v->streamStopped || v->stopping != 0) continue;
        if (v->active || Audio_IsPlayQueueNumber(v->asset)) Audio_StopVoice(v, false);
    }
}

// The immediate flag goes to every voice, including inactive ones, which Audio_StopVoice skips
// unless they belong to a play queue.
void Audio_StopAll(bool immediate) {
    if (!AudioOn()) return;
    for (AudioVoice* v : g_Audio.voices) Audio_StopVoice(v, immediate);
}

// Ogg voices pause through the Ogg layer. Other voices are paused only while their source reports
// AL_PLAYING.
void Audio_PauseVoice(AudioVoice* v) {
    if (v == nullptr || !v->active || !AudioOn()) return;
    const AudioAsset* a = Audio_GetAsset(v->asset);
    if (a == nullptr) return;
    if (AudioAsset_IsOgg(a)) {
        g_OggAudio.PauseSound(v->sourceIndex);
    } else if (SourceState(v) == AL_PLAYING) {
        alSourcePause(Audio_VoiceSource(v));
        const ALenum e = alGetError();
        if (e != AL_NO_ERROR) MainConsole->Output("Error pausing sound %d error code %d\n", v->asset, e);
    }
}

// Only a paused source is restarted, with the voice's listener mask set first, so a sound that
// ended is never restarted.
void Audio_ResumeVoice(AudioVoice* v) {
    if (v == nullptr || !v->active || !AudioOn()) return;
    const AudioAsset* a = Audio_GetAsset(v->asset);
    if (a == nullptr) return;
    if (AudioAsset_IsOgg(a)) {
        g_OggAudio.ResumeSound(v->sourceIndex);
    } else if (SourceState(v) == AL_PAUSED) {
        alSetPlayListenerMask(v->listenerMask);
        alSourcePlay(Audio_VoiceSource(v));
        const ALenum e = alGetError();
        if (e != AL_NO_ERROR) MainConsole->Output("Error resuming sound %d error code %d\n", v->asset, e);
    }
}

// Numbers work as in Audio_StopSound. Here every voice of the asset is passed on, and
// Audio_PauseVoice drops the inactive ones.
void Audio_PauseSound(int32_t index) {
    if (!AudioOn()) return;
    if (index >= kAudioVoiceIdBase) {
        Audio_PauseVoice(Audio_FindVoice(index));
        return;
    }
    if (index < 0) return;
    for (AudioVoice* v : g_Audio.voices)
        if (v->asset == index) Audio_PauseVoice(v);
}

void Audio_ResumeSound(int32_t index) {
    if (!AudioOn()) return;
    if (index >= kAudioVoiceIdBase) {
        Audio_ResumeVoice(Audio_FindVoice(index));
        return;
    }
    if (index < 0) return;
    for (AudioVoice* v : g_Audio.voices)
        if (v->asset == index) Audio_ResumeVoice(v);
}

void Audio_PauseAll() {
    if (!AudioOn()) return;
    for (AudioVoice* v : g_Audio.voices)
        if (v->active) Audio_PauseVoice(v);
}

void Audio_ResumeAll() {
    if (!AudioOn()) return;
    for (AudioVoice* v : g_Audio.voices)
        if (v->active) Audio_ResumeVoice(v);
}

// For an asset index, true as soon as any non-stopping voice of that asset plays, so a
// soft-stopped sound no longer counts.
bool Audio_IsPlaying(int32_t index) {
    if (!AudioOn()) return false;
    if (index >= kAudioVoiceIdBase) return Audio_VoiceIsPlaying(Audio_FindVoice(index));
    if (index < 0) return false;
    for (AudioVoice* v : g_Audio.voices)
        if (v->stopping == 0 && v->asset == index && Audio_VoiceIsPlaying(v)) return true;
    return false;
}

// Paused means the source reports AL_PAUSED; Ogg voices are judged by the same source state.
bool Audio_IsPaused(int32_t index) {
    if (!AudioOn()) return false;
    if (index >= kAudioVoiceIdBase) {
        const AudioVoice* v = Audio_FindVoice(index);
        return v != nullptr && SourceState(v) == AL_PAUSED;
    }
    if (index < 0) return false;
    for (AudioVoice* v : g_Audio.voices)
        if (v->active && v->asset == index && SourceState(v) == AL_PAUSED) return true;
    return false;
}

// A voice id exists while it plays. Any other number at or above kAudioPlayQueueBase answers true
// without a lookup. Below that, an index exists when its slot in the sounds table is filled, and
// negative numbers never exist.
bool Audio_Exists(int32_t index) {
    if (Audio_Off) return false;
    if (index >= kAudioVoiceIdBase) return Audio_VoiceIsPlaying(Audio_FindVoice(index));
    if (index >= kAudioPlayQueueBase) return true;
    if (index >= 0 && index < static_cast<int32_t>(Audio_Assets().sounds.size()))
        return Audio_Assets().sounds[static_cast<size_t>(index)] != nullptr;
    return false;
}

// Skips stopping voices, so a soft-stopped voice stays muted, and skips voices without a source.
void Audio_ApplyVoiceGain(AudioVoice* v) {
    if (v == nullptr || !v->active || v->stopping != 0 || Audio_VoiceSource(v) == 0) return;
    alSourcef(Audio_VoiceSource(v), AL_GAIN, Audio_CombinedGain(v));
}

// Reapplies the combined gain to each voice of the asset after the asset's gain changes.
void Audio_ApplyAssetGain(int32_t assetIndex) {
    for (AudioVoice* v : g_Audio.voices)
        if (v->asset == assetIndex) Audio_ApplyVoiceGain(v);
}

// A non-zero timeMs only records a fade from the current gain to the new one, and the tick steps
// it. A zero timeMs sets the gain at once and cancels any pending fade. Negative gains become 0.
// The fade end lies timeMs * 1000 mixer clock units ahead, so 250 ms gives 250000.
void Audio_SetGain(int32_t index, float gain, double timeMs) {
    if (!AudioOn()) return;
    gain = std::max(gain, 0.0f);
    const int64_t now = zezurava::Mixer_Now();
    if (index >= kAudioVoiceIdBase) {
        AudioVoice* v = Audio_FindVoice(index);
        if (v == nullptr) return;
        if (timeMs != 0.0) {
            v->fadeFrom = v->gain;
            v->fadeTo = gain;
            v->fadeStart = now;
            v->fadeEnd = now + static_cast<int64_t>(timeMs * 1000.0);
        } else if (gain != v->gain || v->fadeEnd != 0) {
            v->gain = gain;
            v->fadeEnd = 0;
            Audio_ApplyVoiceGain(v);
        }
        return;
    }
    AudioAsset* a = Audio_GetAsset(index);
    if (a == nullptr) return;
    // Mirrors the voice path on the asset's own gain, which Audio_CombinedGain multiplies into
    // each of its voices.
    if (timeMs != 0.0) {
        a->fadeFrom = AudioAsset_Gain(a);
        a->fadeTo = gain;
        a->fadeStart = now;
        a->fadeEnd = now + static_cast<int64_t>(timeMs * 1000.0);
    } else if (gain != AudioAsset_Gain(a) || a->fadeEnd != 0) {
        AudioAsset_SetGain(a, gain);
        a->fadeEnd = 0;
        Audio_ApplyAssetGain(index);
    }
}

// Answers a voice's own gain field or an asset's gain, without multiplying in the other factors.
// It answers 0 when nothing matches or the new audio path is off.
float Audio_GetGain(int32_t index) {
    if (!g_Audio.useNewAudio) return 0.0f;
    if (index >= kAudioVoiceIdBase) {
        const AudioVoice* v = Audio_FindVoice(index);
        return v != nullptr ? v->gain : 0.0f;
    }
    const AudioAsset* a = Audio_GetAsset(index);
    return a != nullptr ? AudioAsset_Gain(a) : 0.0f;
}

// Pitch is clamped to 0.0039..256. A voice id sets that voice's pitch alone, with no emitter
// factor. An asset index sets the asset's pitch and passes it to each live voice of that asset
// times its emitter pitch, so 2.0 with emitter pitch 0.5 gives 1.0.
void Audio_SetPitch(int32_t index, float pitch) {
    if (!AudioOn()) return;
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (index >= kAudioVoiceIdBase) {
        AudioVoice* v = Audio_FindVoice(index);
        if (v == nullptr) return;
        v->pitch = pitch;
        alSourcef(Audio_VoiceSource(v), AL_PITCH, pitch);
        return;
    }
    AudioAsset* a = Audio_GetAsset(index);
    if (a == nullptr) return;
    a->pitch = pitch;
    for (AudioVoice* v : g_Audio.voices) {
        if (!v->active || v->stopping != 0 || v->asset != index) continue;
        const float factor = v->emitter != nullptr ? AudioEmitter_Pitch(v->emitter) : 1.0f;
        alSourcef(Audio_VoiceSource(v), AL_PITCH, pitch * factor);
    }
}

// Answers 1 when nothing matches or the new audio path is off.
float Audio_GetPitch(int32_t index) {
    if (!g_Audio.useNewAudio) return 1.0f;
    if (index >= kAudioVoiceIdBase) {
        const AudioVoice* v = Audio_FindVoice(index);
        return v != nullptr ? v->pitch : 1.0f;
    }
    const AudioAsset* a = Audio_GetAsset(index);
    return a != nullptr ? a->pitch : 1.0f;
}

// Answers mask 1 when audio is off and for any number that is not a live voice id.
uint32_t Audio_GetSoundListenerMask(int32_t voiceId) {
    if (!AudioOn() || voiceId < kAudioVoiceIdBase) return 1;
    const AudioVoice* v = Audio_FindVoice(voiceId);
    return v != nullptr ? v->listenerMask : 1;
}

// Stores the mask on the voice for later resumes and also sets it on the source right away.
void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask) {
    if (!AudioOn() || voiceId < kAudioVoiceIdBase) return;
    AudioVoice* v = Audio_FindVoice(voiceId);
    if (v == nullptr) return;
    v->listenerMask = mask;
    alSourceListenerMask(Audio_VoiceSource(v), mask);
}

// The fade rule shared by the tick: exposed through the engine.
float Audio_FadeStep(float from, float to, int64_t start, int64_t end, int64_t now, bool* ended) {
    return FadeValue(from, to, start, end, now, ended);
}
