// Buffer sounds and play queues.
//
// A buffer sound's mixer buffer holds its own copy of the bytes, so resizing
// or deleting the byte buffer later never leaves the mixer reading freed
// memory; the buffer sound still counts as a user of its byte buffer, so
// that `buffer_delete` refuses it until the sound is freed.
#include "engine/audio/buffers/audio_queue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/buffers/audio_byte_buffers.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/async_request.h"
#include "engine/script/runtime_error.h"

namespace {

// Format codes accepted by buffer sounds and play queues; 4 selects a 16-bit mixer format and 1 an
// 8-bit one, and any other is refused.
constexpr int32_t kBufferU8 = 1;
constexpr int32_t kAudioQueueBufferS16 = 4;
// Only layout 1 gives a stereo mixer format; 0 and 2 both give mono.
constexpr int32_t kAudioStereo = 1;
// Async event number posted each time a queued buffer finishes.
constexpr int32_t kPlaybackEvent = 74;

bool AudioQueueEngineOn() { return !Audio_Off && g_Audio.useNewAudio; }

// Reads and clears the mixer error. It answers true, after logging the step, only when an error
// was pending.
bool LogAlError(const char* step) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return false;
    MainConsole->Output("OpenAL error: %d (%s)\n", e, step);
    return true;
}

// The slot a number names in a table, or -1.
int32_t SlotOf(const std::vector<AudioAsset*>& table, int32_t number, int32_t base) {
    // Worked out in 64 bits so a number far below base cannot wrap. Example: with a table of 3
    // entries, base + 2 gives slot 2 if it is filled, and base + 3 gives -1.
    const int64_t slot = static_cast<int64_t>(number) - base;
    if (slot < 0 || slot >= static_cast<int64_t>(table.size()) || table[static_cast<size_t>(slot)] == nullptr)
        return -1;
    return static_cast<int32_t>(slot);
}

// Posts the finished-buffer event with the queue id, the byte buffer handle (-1 when no buffer
// sound matched) and 1 or 0 for shutdown.
void PostFinished(int32_t queueId, int32_t bufferHandle, bool shutdown) {
    CDS_Map* map = new CDS_Map();
    map->AddByName("queue_id", nullptr, queueId);
    map->AddByName("buffer_id", nullptr, bufferHandle);
    map->AddByName("queue_shutdown", nullptr, shutdown ? 1.0 : 0.0);
    AsyncEvent_PostMap(DsMap_AllocIndex(map), kPlaybackEvent);
}

}  // namespace

// Copies bytes from a byte buffer into a new mixer buffer and answers kAudioBufferSoundBase +
// slot, or -1 on failure. A length of 0 takes everything from the offset to the used end. Rate is
// clamped to 1000..48000.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels) {
    if (format != kBufferU8 && format != kAudioQueueBufferS16) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const uint8_t* data = nullptr;
    int32_t used = 0;
    if (!Audio_ByteBuffers().view(buffer, &data, &used)) {
        MainConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    if (used <= 0 || data == nullptr) {
        MainConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (channels < 0 || channels > 2) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // Negative offsets read from 0. Example: with 100 bytes used, offset 90 and length 20 fails
    // because 110 > 100, while offset 90 and length 0 takes 10 bytes.
    const int32_t start = std::max(offset, 0);
    // In 64 bits: offsets and lengths near 2^31 must not wrap past the check.
    if (length < 0 || static_cast<int64_t>(start) + length > used || start >= used) {
        MainConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", start,
            length);
        return -1;
    }
    const int32_t bytes = length != 0 ? length : used - start;

    std::vector<AudioAsset*>& table = Audio_Assets().bufferSounds;
    // The first empty slot is reused. A full table grows by 16 empty slots, so a table of 16
    // filled entries hands out slot 16 and keeps 15 spares.
    auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end()) {
        const size_t first = table.size();
        table.resize(first + 16, nullptr);
        free = table.begin() + static_cast<std::ptrdiff_t>(first);
    }
    const int32_t slot = static_cast<int32_t>(free - table.begin());
    AudioAsset* a = new AudioAsset();
    table[static_cast<size_t>(slot)] = a;

    ALuint id = 0;
    alGenBuffers(1, &id);
    if (LogAlError("Audio_CreateBufferSound(1)")) {
        AudioAsset_Free(a);
        table[static_cast<size_t>(slot)] = nullptr;
        return -1;
    }
    const bool stereo = channels == kAudioStereo;
    const bool wide = format == kAudioQueueBufferS16;
    const ALenum mixerFormat = stereo ? (wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                      : (wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    void* copy = MM_ALLOC(static_cast<size_t>(bytes));
    std::memcpy(copy, data + start, static_cast<size_t>(bytes));
    alBufferData(id, mixerFormat, copy, bytes, rate);
    if (LogAlError("Audio_CreateBufferSound(2)")) {
        MM_FREE(copy);
        // On failure the generated buffer id is stored on the asset before the asset is freed and
        // its slot cleared.
        a->mixerBufferId = static_cast<int32_t>(id);
        AudioAsset_Free(a);
        table[static_cast<size_t>(slot)] = nullptr;
        MainConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    alBufferOwnData(id);
    a->mixerBufferId = static_cast<int32_t>(id);
    a->channels = stereo ? 2 : 1;
    a->sampleRate = rate;
    // Length in seconds is frames over rate. Example: 88200 bytes of 16-bit stereo at 22050 Hz
    // give 88200 / 4 = 22050 frames, which is 1.0 s.
    a->length = static_cast<float>(bytes / (a->channels * (wide ? 2 : 1))) / static_cast<float>(rate);
    a->bufferHandle = buffer;
    // The sound counts as one use of its byte buffer until Audio_FreeBufferSound drops that use.
    Audio_ByteBuffers().addUse(buffer, 1);
    return kAudioBufferSoundBase + slot;
}

// Answers 0 for a number that names no buffer sound. Otherwise it stops each voice playing the
// sound at once, drops its use of the byte buffer, frees the asset and empties the slot for reuse,
// answering 1.
int32_t Audio_FreeBufferSound(int32_t number) {
    std::vector<AudioAsset*>& table = Audio_Assets().bufferSounds;
    const int32_t slot = SlotOf(table, number, kAudioBufferSoundBase);
    if (slot < 0) return 0;
    for (AudioVoice* v : g_Audio.voices)
        if (v->asset == number) Audio_StopVoice(v, true);
    AudioAsset* a = table[static_cast<size_t>(slot)];
    // A delta of 0 reads the current count. A result of -1 means the byte buffer is gone, and then
    // no count is touched.
    const int32_t before = Audio_ByteBuffers().addUse(a->bufferHandle, 0);
    if (before >= 0) {
        if (before <= 0)
            MainConsole->Output("Decrementing buffer ref count to less than zero\n");
        else
            Audio_ByteBuffers().addUse(a->bufferHandle, -1);
    }
    AudioAsset_Free(a);
    table[static_cast<size_t>(slot)] = nullptr;
    return 1;
}

// Validates channels, then format, clamps rate to 1000..48000 and records all three on a new queue
// asset with no mixer buffer. Audio_QueueSound later builds the queue's sounds from these
// settings. Answers kAudioPlayQueueBase + slot.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels) {
    if (channels < 0 || channels > 2) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (format != kAudioQueueBufferS16 && format != kBufferU8) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    std::vector<AudioAsset*>& table = Audio_Assets().playQueues;
    auto free = std::find(table.begin(), table.end(), nullptr);
    // Unlike the buffer sound table, the queue table grows one slot at a time.
    if (free == table.end()) free = table.insert(table.end(), nullptr);
    const int32_t slot = static_cast<int32_t>(free - table.begin());
    AudioAsset* a = new AudioAsset();
    a->mixerBufferId = -1;
    a->channels = 1;
    a->length = 0.0f;
    a->sampleRate = rate;
    a->sampleFormat = format;
    a->channelLayout = channels;
    a->isQueue = true;
    table[static_cast<size_t>(slot)] = a;
    const int32_t id = kAudioPlayQueueBase + slot;
    MainConsole->Output("create queue %d\n", id);
    return id;
}

// Turns a byte buffer range into a buffer sound with the queue's format, rate and layout, then
// appends its mixer buffer to the queue's voice. On first use it takes a voice at priority 10.
// Answers the voice id, or -1. Nothing starts playing here; Audio_PlaySimpleSound on the queue
// number starts the source.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length) {
    if (!AudioQueueEngineOn()) return -1;
    std::vector<AudioAsset*>& table = Audio_Assets().playQueues;
    const int32_t slot = SlotOf(table, queue, kAudioPlayQueueBase);
    if (slot < 0) {
        MainConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queue);
        return -1;
    }
    AudioAsset* q = table[static_cast<size_t>(slot)];
    const int32_t b = Audio_CreateBufferSound(buffer, q->sampleFormat, q->sampleRate, offset, length, q->channelLayout);
    const AudioAsset* sound = Audio_GetAsset(b);
    if (sound == nullptr) {
        MainConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", b);
        return -1;
    }
    // A voice that another sound has taken since is no longer the queue's.
    if (q->queueVoice != nullptr && q->queueVoice->asset != queue) q->queueVoice = nullptr;
    if (q->queueVoice == nullptr) {
        AudioVoice* v = Audio_AllocVoice(queue, 10.0f);
        // Without a voice the new buffer sound is freed again, so a failed call leaves no orphan
        // sound.
        if (v == nullptr) {
            Audio_FreeBufferSound(b);
            return -1;
        }
        v->id = g_Audio.nextVoiceId++;
        v->asset = queue;
        v->gain = 1.0f;
        v->fadeEnd = 0;
        v->listenerMask = g_Audio.defaultListenerMask;
        v->loop = false;
        v->priority = 10.0f;
        const ALuint source = Audio_VoiceSource(v);
        // Buffers queue only on a source without a buffer of its own.
        if (!v->active) alSourcei(source, AL_BUFFER, 0);
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        alSourcef(source, AL_GAIN, AudioAsset_Gain(q));
        alSourcef(source, AL_PITCH, q->pitch);
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_DISTANCE_MODEL, 0);
        q->queueVoice = v;
    }
    AudioVoice* v = q->queueVoice;
    if (sound->mixerBufferId != 0) {
        const ALuint id = static_cast<ALuint>(sound->mixerBufferId);
        alSourceQueueBuffers(Audio_VoiceSource(v), 1, &id);
        if (alGetError() != AL_NO_ERROR) MainConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // Looping is cleared so the source moves through its queued buffers instead of repeating
        // one.
        alSourcei(Audio_VoiceSource(v), AL_LOOPING, 0);
    }
    if (alGetError() != AL_NO_ERROR)
        MainConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return v->id;
}

// Unqueues each buffer the source has finished, frees the buffer sound that owns it and posts
// event 74 for it. A buffer with no matching sound is reported with handle -1. queueId and
// shutdown go into the event unchanged.
void Audio_ServiceQueue(AudioVoice* v, int32_t queueId, bool shutdown) {
    // Only a queue's voice has buffers queued on its source.
    if (v == nullptr || !Audio_IsPlayQueueNumber(v->asset)) return;
    const ALuint source = Audio_VoiceSource(v);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    std::vector<AudioAsset*>& sounds = Audio_Assets().bufferSounds;
    for (ALint i = 0; i < processed; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        int32_t handle = -1;
        // Linear search of the buffer sound table for the sound whose mixer buffer id matches.
        for (size_t s = 0; s < sounds.size(); ++s) {
            if (sounds[s] == nullptr || sounds[s]->mixerBufferId != static_cast<int32_t>(id)) continue;
            handle = sounds[s]->bufferHandle;
            Audio_FreeBufferSound(kAudioBufferSoundBase + static_cast<int32_t>(s));
            break;
        }
        PostFinished(queueId, handle, shutdown);
    }
}

// Answers 0 for an unknown queue. When the queue's voice still carries this queue, every remaining
// buffer is reported with shutdown set and freed, and the voice is stopped. Only then are the
// queue asset and its slot freed.
int32_t Audio_FreePlayQueue(int32_t queue) {
    std::vector<AudioAsset*>& table = Audio_Assets().playQueues;
    const int32_t slot = SlotOf(table, queue, kAudioPlayQueueBase);
    if (slot < 0) return 0;
    AudioAsset* q = table[static_cast<size_t>(slot)];
    AudioVoice* v = q->queueVoice;
    if (v != nullptr && v->asset == queue) {
        const ALuint source = Audio_VoiceSource(v);
        // Playing then stopping marks every queued buffer processed.
        alSourcePlay(source);
        alSourceStop(source);
        Audio_ServiceQueue(v, queue, true);
        Audio_StopVoice(v, true);
    }
    AudioAsset_Free(q);
    table[static_cast<size_t>(slot)] = nullptr;
    return 1;
}
