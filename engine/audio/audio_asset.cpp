/*
 * Keeps the asset tables behind one number space that scripts use, and answers the asset-level
 * queries on them. Audio_GetAsset maps a number to a table slot by its range. ResolveNumber first
 * turns a voice id into the asset that voice plays, so the name, length and position queries
 * accept either kind of number. A length is cached in the asset once it has been worked out,
 * either by the Ogg reader or from the mixer buffer's size and format. AudioAsset_Free also
 * deletes the mixer buffer, and Audio_FreeAllAssets empties every table and the names.
 */
#include "engine/audio/audio_asset.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"

namespace {

// The single set of tables every function here reads; Audio_Assets hands out a reference to it.
AudioAssetTables g_Tables;

// Bounds-checked slot read: a negative or past-the-end slot gives null, and so does an empty slot,
// since it holds null. For example, slot 3 of a three-entry table gives null.
AudioAsset* Slot(const std::vector<AudioAsset*>& table, int64_t slot) {
    if (slot < 0 || slot >= static_cast<int64_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(slot)];
}

// A voice id turns into the asset of its active, non-stopping voice; -1
// when there is none. Other numbers stay.
int32_t ResolveNumber(int32_t number) {
    // Sound, buffer, queue and stream numbers all lie below kAudioVoiceIdBase, so they come back
    // unchanged; Audio_FindVoice is reached only for voice ids.
    if (number < kAudioVoiceIdBase) return number;
    const AudioVoice* v = Audio_FindVoice(number);
    return v != nullptr ? v->asset : -1;
}

}  // namespace

float AudioAsset_Gain(const AudioAsset* asset) {
    // Relaxed atomic access keeps a read here and a store by a sync-group thread from tearing,
    // without ordering anything else.
    return std::atomic_ref<const float>(asset->gain).load(std::memory_order_relaxed);
}

void AudioAsset_SetGain(AudioAsset* asset, float gain) {
    std::atomic_ref<float>(asset->gain).store(gain, std::memory_order_relaxed);
}

AudioAssetTables& Audio_Assets() { return g_Tables; }

AudioAsset* Audio_GetAsset(int32_t number) {
    if (number < 0) return nullptr;
    const int64_t soundCount = static_cast<int64_t>(g_Tables.sounds.size());
    // Sound numbers run from 0 up to the table size, and a number between that size and
    // kAudioBufferSoundBase gives null. For example, 100003 is buffer-sound slot 3 and 200000 is
    // play-queue slot 0.
    if (number < soundCount) return g_Tables.sounds[static_cast<size_t>(number)];
    if (number >= kAudioBufferSoundBase && number < kAudioPlayQueueBase)
        return Slot(g_Tables.bufferSounds, number - kAudioBufferSoundBase);
    if (number >= kAudioPlayQueueBase && number < kAudioStreamBase)
        return Slot(g_Tables.playQueues, number - kAudioPlayQueueBase);
    if (number >= kAudioStreamBase && number < kAudioVoiceIdBase) {
        AudioAsset* a = Slot(g_Tables.streams, number - kAudioStreamBase);
        return a != nullptr && !a->deleted ? a : nullptr;
    }
    // Voice ids fall through to null; callers that accept voice ids resolve them first.
    return nullptr;
}

void AudioAsset_ReleaseBuffer(AudioAsset* asset) {
    if (asset == nullptr) return;
    // Ids of 0 or below name no buffer. Setting the id to -1 afterwards keeps a second call from
    // deleting the buffer again.
    if (asset->mixerBufferId > 0) {
        const ALuint id = static_cast<ALuint>(asset->mixerBufferId);
        alDeleteBuffers(1, &id);
    }
    asset->mixerBufferId = -1;
}

void AudioAsset_Free(AudioAsset* asset) {
    if (asset == nullptr) return;
    MM_FREE(asset->fileName);
    MM_FREE(asset->filePath);
    if (asset->mixerBufferId > 0) {
        const ALuint id = static_cast<ALuint>(asset->mixerBufferId);
        alDeleteBuffers(1, &id);
    }
    delete asset;
}

void Audio_FreeAllAssets() {
    // Each table is emptied and its capacity released, so no earlier asset number names anything
    // afterwards.
    for (auto* table : {&g_Tables.sounds, &g_Tables.bufferSounds, &g_Tables.playQueues, &g_Tables.streams}) {
        for (AudioAsset* a : *table) AudioAsset_Free(a);
        table->clear();
        table->shrink_to_fit();
    }
    // Names live in their own table, parallel to sounds, so they are freed separately.
    for (char* name : g_Tables.names) MM_FREE(name);
    g_Tables.names.clear();
    g_Tables.names.shrink_to_fit();
}

const char* Audio_GetName(int32_t number) {
    // Names exist only under the audio engine. They are indexed by sound number, so buffer, queue
    // and stream numbers past the name table also give "<undefined>".
    if (!g_Audio.useNewAudio) return "<undefined>";
    number = ResolveNumber(number);
    if (number < 0 || number >= static_cast<int32_t>(g_Tables.names.size())) return "<undefined>";
    return g_Tables.names[static_cast<size_t>(number)];
}

int32_t Audio_NameCount() { return static_cast<int32_t>(g_Tables.names.size()); }

const char* Audio_NameAt(int32_t index) {
    if (index < 0 || index >= Audio_NameCount()) return nullptr;
    return g_Tables.names[static_cast<size_t>(index)];
}

int32_t Audio_FindByName(const char* name) {
    if (name == nullptr) return -1;
    // The scan does not stop at a match: with the names "a", "b", "a", looking up "a" returns 2.
    int32_t found = -1;
    for (size_t i = 0; i < g_Tables.names.size(); ++i)
        if (g_Tables.names[i] != nullptr && std::strcmp(g_Tables.names[i], name) == 0) found = static_cast<int32_t>(i);
    return found;
}

int32_t Audio_GetType(int32_t number) {
    if (Audio_Off) return -1;
    // Voice ids are refused here rather than resolved, unlike in the name and length queries.
    if (number >= kAudioVoiceIdBase) return -1;
    const AudioAsset* a = Audio_GetAsset(number);
    if (a == nullptr) return -1;
    return a->streamed ? 1 : 0;
}

float Audio_SoundLength(int32_t number) {
    if (Audio_Off || !g_Audio.useNewAudio) return -1.0f;
    number = ResolveNumber(number);
    AudioAsset* a = Audio_GetAsset(number);
    if (a == nullptr) return -1.0f;
    if (a->length > 0.0f) return a->length;
    // The data of a group that is not loaded is being made by its load
    // thread, or is gone with its file: only the cached value answers.
    if (number < kAudioBufferSoundBase && !AudioGroup_IsLoaded(a->groupId)) return a->length;
    if (AudioAsset_IsOgg(a)) {
        g_OggAudio.ReadInfo(a);
        return a->length;
    }
    // Without a mixer buffer there is nothing to measure, so the stored value stands; it is -1
    // when it was never set.
    if (a->mixerBufferId <= 0) return a->length;
    const ALuint id = static_cast<ALuint>(a->mixerBufferId);
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(id, AL_SIZE, &size);
    alGetBufferi(id, AL_BITS, &bits);
    alGetBufferi(id, AL_CHANNELS, &channels);
    alGetBufferi(id, AL_FREQUENCY, &frequency);
    // One error check covers all four buffer queries.
    if (alGetError() != AL_NO_ERROR) return -1.0f;
    // A buffer the mixer answered with zeros has no length to divide into.
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits) / 8;
    if (channels <= 0 || bytesPerSample == 0 || frequency <= 0) return -1.0f;
    // The frame count is the byte size divided by the channels and by the bytes per sample. For
    // example, 88200 bytes with 2 channels at 16 bits give 22050 frames, which at 44100 Hz is 0.5
    // seconds; that value is then cached.
    const uint32_t frames = static_cast<uint32_t>(size) / static_cast<uint32_t>(channels) / bytesPerSample;
    a->length = static_cast<float>(frames) / static_cast<float>(frequency);
    return a->length;
}

void Audio_SetTrackPos(int32_t number, float seconds) {
    if (Audio_Off || !g_Audio.useNewAudio) return;
    if (seconds < 0.0f) seconds = 0.0f;
    if (Audio_IsPlayQueueNumber(number)) {
        MainConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (number < kAudioVoiceIdBase) {
        AudioAsset* a = Audio_GetAsset(number);
        if (a == nullptr) return;
        // For an asset, the position only sets where later plays start. It is kept only when it is
        // below the length, so an unknown length of -1 leaves the old offset in place.
        if (seconds < Audio_SoundLength(number)) a->startOffset = seconds;
        return;
    }
    AudioVoice* v = Audio_FindVoice(number);
    if (v == nullptr) return;
    AudioAsset* a = Audio_GetAsset(v->asset);
    if (a == nullptr) return;
    // Ogg voices are repositioned by the Ogg reader through their source index; other voices are
    // moved through the mixer source, and only while they are playing.
    if (AudioAsset_IsOgg(a)) {
        g_OggAudio.SetPosition(v->sourceIndex, seconds);
    } else if (Audio_VoiceIsPlaying(v)) {
        alSourcef(Audio_VoiceSource(v), AL_SEC_OFFSET, seconds);
        const ALenum e = alGetError();
        if (e != AL_NO_ERROR) MainConsole->Output("OpenAL error: %d (%s)\n", e, "Set track position failed");
    }
}

namespace {

float VoiceTrackPos(const AudioVoice* v) {
    AudioAsset* a = Audio_GetAsset(v->asset);
    if (a == nullptr) return 0.0f;
    const ALuint source = Audio_VoiceSource(v);
    if (!AudioAsset_IsOgg(a)) {
        float seconds = 0.0f;
        alGetSourcef(source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (v->streamStopped) return 0.0f;
    // The header is read when the sample rate is still unknown, so that the division below has a
    // rate to use.
    if (a->sampleRate < 1) g_OggAudio.ReadInfo(a);
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    Audio_CheckError("Audio_GetTrackPos");
    int32_t chunks = 0, processed = 0;
    float pending = 0.0f;
    if (!g_OggAudio.ChannelPosition(v->sourceIndex, v->syncGroup, &chunks, &processed, &pending)) return 0.0f;
    if (a->sampleRate <= 0) return 0.0f;
    const int32_t channels = a->channels > 0 ? a->channels : 1;
    // Each block holds kOggBlockBytes / (channels * 2) frames, treating a sample as two bytes. The
    // finished blocks plus the source's sample offset, divided by the sample rate, plus the
    // reader's pending seconds, give the position.
    float position = static_cast<float>((chunks + processed) * (kOggBlockBytes / (channels * 2)) + offset) /
                         static_cast<float>(a->sampleRate) +
                     pending;
    // Past the end, a looping voice wraps around: with a length of 4 and a position of 9.5 it
    // reports 1.5. A voice that does not loop reports the length.
    if (a->length > 0.0f && position > a->length) position = v->loop ? std::fmod(position, a->length) : a->length;
    return position;
}

}  // namespace

float Audio_GetTrackPos(int32_t number) {
    if (Audio_Off || !g_Audio.useNewAudio) return 0.0f;
    if (Audio_IsPlayQueueNumber(number)) {
        // A play queue has no voice id of its own, so the first voice that is not stopping and
        // plays the queue's number gives the answer.
        for (AudioVoice* v : g_Audio.voices)
            if (v->stopping == 0 && v->asset == number) return VoiceTrackPos(v);
        return 0.0f;
    }
    if (number < kAudioVoiceIdBase) {
        const AudioAsset* a = Audio_GetAsset(number);
        // For an asset number the answer is the stored start offset, not a playing position.
        return a != nullptr ? a->startOffset : 0.0f;
    }
    const AudioVoice* v = Audio_FindVoice(number);
    return v != nullptr ? VoiceTrackPos(v) : 0.0f;
}
