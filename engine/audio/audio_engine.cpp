// The audio engine's start-up, source pool, channel count, shut-down and
// per-frame tick.
#include "engine/audio/audio_engine.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/buffers/audio_queue.h"
#include "engine/audio/buffers/audio_recorder.h"
#include "engine/audio/emitters/audio_emitter.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/net/async_request.h"

// The one engine state all audio files read; Audio_ResetEngineState restores its defaults.
AudioEngineState g_Audio;

namespace {

// Kept across Audio_ResetEngineState, which copies it out and back around the reset.
AudioEngineFlagSource g_FlagSource = nullptr;

void FreeSources() {
    if (g_Audio.sourceIds.empty()) return;
    // Each source's buffer is detached before the sources are deleted.
    for (uint32_t id : g_Audio.sourceIds) alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(static_cast<ALsizei>(g_Audio.sourceIds.size()), g_Audio.sourceIds.data());
    g_Audio.sourceIds.clear();
    g_Audio.sourceIds.shrink_to_fit();
}

void FreeVoices() {
    for (AudioVoice* v : g_Audio.voices) delete v;
    g_Audio.voices.clear();
    g_Audio.voices.shrink_to_fit();
}

void HardStopAll() {
    if (Audio_Off) return;
    // Skipped under -noaudio; otherwise every voice gets Audio_StopVoice with its second argument
    // true.
    for (AudioVoice* v : g_Audio.voices) Audio_StopVoice(v, true);
}

}  // namespace

void Audio_SetEngineFlagSource(AudioEngineFlagSource source) { g_FlagSource = source; }

bool Audio_EngineFlagFromOptions() { return g_FlagSource != nullptr && g_FlagSource(); }

int32_t Audio_CheckError(const char* step) {
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) {
        if (step != nullptr)
            MainConsole->Output("OpenAL error: %d (%s)\n", e, step);
        else
            MainConsole->Output("OpenAL error: %d\n", e);
    }
    return e;
}

void Audio_Init(float* masterVolumeOwner) {
    // The master-volume owner is stored even under -noaudio, which then clears the engine flag so
    // later calls return early.
    g_Audio.masterVolumeOwner = masterVolumeOwner;
    if (Audio_Off) {
        g_Audio.useNewAudio = false;
        return;
    }
    if (!g_Audio.useNewAudio) return;
    AudioListener_Create();
    // With the default limit of 127 this asks for 128 sources.
    Audio_CreateSources(g_Audio.voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    Audio_ListenerSetPosition(0, 0.0f, 0.0f, 0.0f);
    // Listener at the origin, facing along +z with +y up.
    Audio_ListenerSetOrientation(0, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    AudioListener_Apply();
    g_Audio.started = true;
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t n) {
    // At least one source; Audio_CreateSources(0) makes 1.
    n = std::max(n, 1);
    g_Audio.channelCount = n;
    g_Audio.voiceLimit = n - 1;
    g_Audio.sourceIds.assign(static_cast<size_t>(n), 0);
    alGenSources(n, g_Audio.sourceIds.data());
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("Error creating audio sources %d\n", e);
    // The Ogg layer is sized from the same count, with 4 as its first argument.
    g_OggAudio.Init(4, n);
    g_Audio.voiceLimit = n;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t n) {
    if (!g_Audio.useNewAudio) return;
    const int32_t m = std::max(n, 2);
    // Adds the remainder mod 4 after a floor of 2: 1 gives 4, 6 gives 8, 5 gives 6.
    const int32_t count = m + (m % 4);
    if (count == g_Audio.channelCount) return;
    MainConsole->Output("Audio setting channel count to %d\n", count);
    // Rebuilding in this order stops voices and the Ogg layer before their sources and voice
    // objects are freed, then makes the new pool.
    HardStopAll();
    g_OggAudio.Shutdown();
    FreeSources();
    FreeVoices();
    Audio_CreateSources(count);
}

void Audio_Shutdown() {
    if (!g_Audio.useNewAudio) return;
    // Shut-down runs from recorders and voices through groups and emitter lists to sources, assets
    // and finally the voice objects, so emitter lists are emptied before the voices they held are
    // deleted.
    AudioRecorder_StopAll();
    HardStopAll();
    g_OggAudio.Shutdown();
    AudioGroup_DestroyAll();
    AudioEmitter_ClearVoiceLists();
    FreeSources();
    Audio_FreeAllAssets();
    FreeVoices();
    g_Audio.started = false;
}

void Audio_Suspend() {
    MainConsole->Output("Suspending Audio...\n");
    g_Audio.suspended = true;
    g_OggAudio.Suspend();
    MainConsole->Output("Audio Suspended\n");
}

void Audio_Resume() {
    // Resume only acts after a suspend; Audio_Suspend itself runs every time it is called.
    if (!g_Audio.suspended) return;
    g_Audio.suspended = false;
    g_OggAudio.Resume();
}

void Audio_Tick() {
    if (!g_Audio.useNewAudio || g_Audio.suspended) return;
    zezurava::Mixer_InitLastMixTime(zezurava::Mixer_Now());
    const int64_t now = zezurava::Mixer_Now();
    zezurava::Mixer_SetAudioTimeStamp(now);
    AudioGroup_Tick();
    AudioListener_Apply();
    Audio_CheckError("Audio_Tick Start");
    g_OggAudio.Tick(g_Audio.voices);

    AudioAssetTables& t = Audio_Assets();
    for (auto* table : {&t.sounds, &t.bufferSounds, &t.playQueues}) {
        for (AudioAsset* a : *table) {
            // A fadeEnd of 0 or less means no fade; it is set to 0 once the fade reports its end.
            if (a == nullptr || a->fadeEnd <= 0) continue;
            bool ended = false;
            AudioAsset_SetGain(a, Audio_FadeStep(a->fadeFrom, a->fadeTo, a->fadeStart, a->fadeEnd, now, &ended));
            if (ended) a->fadeEnd = 0;
        }
    }

    for (AudioVoice* v : g_Audio.voices) {
        if (!v->active) continue;
        if (v->stopping != 0) {
            // The stop countdown: a stopping value of 1 becomes 2 this tick and 3 the next, when
            // the voice is hard-stopped; a value already at 3 or more is reset to 0.
            const int32_t old = v->stopping++;
            if (old >= 3) v->stopping = 0;
            if (v->stopping == 3) Audio_StopVoice(v, true);
            continue;
        }
        if (v->fadeEnd > 0) {
            bool ended = false;
            v->gain = Audio_FadeStep(v->fadeFrom, v->fadeTo, v->fadeStart, v->fadeEnd, now, &ended);
            if (ended) v->fadeEnd = 0;
        }
        const uint32_t source = Audio_VoiceSource(v);
        // Voices without a source keep their gain only in the voice.
        if (source != 0) alSourcef(source, AL_GAIN, Audio_CombinedGain(v));
    }

    AudioEmitter_TickAll();
    AudioRecorder_Tick();
    for (size_t i = 0; i < t.playQueues.size(); ++i) {
        if (t.playQueues[i] == nullptr) continue;
        const int32_t queueId = kAudioPlayQueueBase + static_cast<int32_t>(i);
        AudioVoice* voice = nullptr;
        for (AudioVoice* v : g_Audio.voices) {
            // The first voice playing this queue that is not stopping; with none, the queue is
            // serviced with a null voice.
            if (v->stopping == 0 && v->asset == queueId) {
                voice = v;
                break;
            }
        }
        Audio_ServiceQueue(voice, queueId, false);
    }
    Audio_CheckError("Audio_Tick End");
}

void Audio_ResetEngineState() {
    AudioEmitter_FreeAll();
    AudioRecorder_StopAll();
    FreeSources();
    FreeVoices();
    const AudioEngineFlagSource keep = g_FlagSource;
    g_Audio = AudioEngineState{};
    g_FlagSource = keep;
}

void Audio_PostSystemStatus() {
    // Posts an audio_system_status map with status available, registered in the map table, as an
    // async event of kind 75.
    constexpr int32_t kSystemEvent = 75;
    CDS_Map* map = new CDS_Map();
    map->AddByName("event_type", "audio_system_status", 0.0);
    map->AddByName("status", "available", 0.0);
    AsyncEvent_PostMap(DsMap_AllocIndex(map), kSystemEvent);
}
