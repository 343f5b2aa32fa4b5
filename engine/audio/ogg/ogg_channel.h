// The Ogg layer's records: one stream channel, the message text a worker
// collects for the main thread, a stream thread and a sync group.
#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>

#include "engine/foundation/mutex.h"
#include "engine/foundation/thread.h"

struct AudioAsset;

// Messages of a worker, logged by the main thread's tick with the prefix
// "(%d): ". Guarded by the owner's lock.
struct OggMessages {
    char text[2048] = {};
    int32_t length = 0;
    bool pending = false;
    Mutex* lock = nullptr;

    // Formats one message (at most 254 characters) and appends what fits.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // True when a message waits (under the lock).
    bool Pending();
    // Takes the text out (main thread); false when nothing was pending.
    bool Take(char* out, int32_t capacity);
};

struct SOggChannel {
    SOggChannel();
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    // Opens the asset's data: its file for a streamed asset, its bytes
    // otherwise. Logs into `messages` (when given) and answers false on failure.
    bool Open(AudioAsset* what, OggMessages* messages);
    // Opens the asset's in-memory bytes; the decoder's code (0 on success).
    int OpenBytes(AudioAsset* what);
    void CloseDecoder();
    // Decodes up to one block into the current half and gives it to the mixer
    // buffer; the half index toggles. The bytes decoded (0: nothing buffered).
    int32_t FillBuffer(uint32_t buffer, bool loop, OggMessages* messages);
    // Decodes up to one block into the current half (rewinding at the end
    // when looping); the bytes decoded. The half index does not change.
    int32_t Decode(bool loop, OggMessages* messages);

    OggVorbis_File decoder{};
    bool decoderOpen = false;
    int32_t streamChannels = 0;
    int32_t streamRate = 0;
    uint8_t* block = nullptr;  // two halves of one block each
    uint8_t* halves[2] = {nullptr, nullptr};
    uint8_t halfIndex = 0;
    uint32_t buffers[2] = {0, 0};
    int32_t source = -1;
    int32_t voiceIndex = -1;
    AudioAsset* asset = nullptr;
    uint32_t readPosition = 0;
    int32_t state = 0;  // 0 idle, 1 playing, 2 looping, 3 draining
    bool buffersMade = false;
    bool active = false;
    uint8_t pendingCommand = 0;
    AudioAsset* pendingAsset = nullptr;
    uint32_t listenerMask = 1;
    std::atomic<int32_t> chunksPlayed{0};
    int32_t startPosition = 0;  // milliseconds
    float pendingPosition = 0.0f;
    float appliedGain = 1.0f;
    int64_t streamLength = INT64_MAX;
};

struct COggThread {
    COggThread();
    ~COggThread();

    // Makes the channels (buffers, blocks, sources) and starts the worker;
    // false when the voices do not reach or the thread cannot be made.
    bool Start(int32_t firstVoice, int32_t stride, int32_t count);
    void Stop();
    void Play(int32_t channel, AudioAsset* asset, bool loop, uint32_t listenerMask, float startSeconds);

    OggMessages messages;
    bool quit = false;
    bool running = false;
    SOggChannel* channels = nullptr;
    int32_t channelCount = 0;
    int32_t firstVoice = 0;
    int32_t stride = 4;
    uint8_t* snapshots = nullptr;
    Mutex lock{"OggMutex"};
    Thread thread;
    std::atomic<bool> suspendedMirror{false};

private:
    static void Entry(Thread* thread);
    void Run();
    void Pass();
    void CloseStream(SOggChannel& c);
};

struct COggSyncGroup {
    COggSyncGroup(int32_t index, int32_t capacity, bool loop);
    ~COggSyncGroup();

    // Channels, the mix block, the shared source and its buffers.
    void Setup();
    // Setup, then the thread; false when the thread cannot be made.
    bool Start();
    // Adds a sound; its slot, or -1 when the group is full.
    int32_t AddSound(AudioAsset* asset, uint32_t listenerMask, float startSeconds);
    // Asks the worker to end and waits for it.
    void Stop();

    OggMessages messages;
    std::atomic<bool> failed{false};
    bool shutdownRequest = false;
    bool running = false;
    SOggChannel* channels = nullptr;
    int32_t capacity = 0;
    int32_t soundsAdded = 0;
    int32_t index = 0;
    // Frames of the streams from the start of the group's playback; read by
    // the main thread for the position and the overlay.
    std::atomic<int64_t> nextPosition{0};
    std::atomic<int64_t> mixPosition{0};
    std::atomic<int32_t> underruns{0};
    Mutex lock{"OggMutex"};
    Thread thread;
    std::atomic<bool> suspendedMirror{false};
    bool stopRequest = false;
    bool playRequest = false;
    bool pauseRequest = false;
    bool resumeRequest = false;
    bool loop = false;
    bool playing = false;
    uint8_t* mixBlock = nullptr;
    int16_t* halves[2] = {nullptr, nullptr};
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;
    int32_t halfIndex = 0;
    // Channels in play since the last play request (the worker's own).
    int32_t channelsInPlay = 0;
    int32_t framesPerBlock = 0;
    int32_t formatOut = 0;
    int32_t rateOut = 0;

    // Adds the current positions of the first n channels into the current
    // half (the worker's).
    void SyncMix(int32_t n);
    // Decodes one block of the channel and adds it, gain ramped, into the
    // current half; the bytes decoded.
    int32_t DecodeAndMix(SOggChannel& c);

private:
    static void Entry(Thread* thread);
    void Run();
    bool Pass();
    void CloseChannel(SOggChannel& c);
};

// The positions of sync groups are mixed with this; exposed for tests.
// Adds n samples of `decoded`, ramped from gain `from` to `to`, into `mix`
// with clamping to [-32767, 32767].
void Ogg_MixRamp(int16_t* mix, const int16_t* decoded, int32_t n, float from, float to);
