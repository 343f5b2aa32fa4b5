/*
 * Streams one Ogg Vorbis track through OpenAL, using two buffers queued on one source, with all
 * state in g_Music. Music_Play resolves the path with Music_PathFor; Open makes the buffers and
 * source once, opens the decoder, and Start fills and queues both buffers. Music_Update measures
 * the time since its last call, decodes that much audio ahead into the staging block, refills each
 * buffer the source has finished, and restarts a stopped source or closes the track once no data
 * is left. Close releases the decoder but keeps the buffers and source until Music_Quit deletes
 * them.
 */
#include "engine/audio/sound_system/music_stream.h"

#include <vorbis/vorbisfile.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/audio/mixer/al_functions.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/timing.h"

namespace {

struct MusicStream {
    // Holds Timing_Time divided by 1000 from the previous Music_Update; updated says whether that
    // value has been set yet.
    int64_t lastUpdate = 0;
    bool updated = false;
    // Bytes decoded ahead into the staging block.
    int32_t decodedBytes = 0;
    bool playing = false;
    // Whether the two buffers and the source exist; they are created by the first Open and deleted
    // only by Music_Quit.
    bool objectsMade = false;
    // Whether the last refill produced data; Music_Update restarts a stopped source only while
    // this is true.
    bool moreData = false;
    bool loop = false;
    float gain = 1.0f;
    OggVorbis_File decoder{};
    bool decoderOpen = false;
    int32_t channels = 0;
    int32_t rate = 0;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    ALenum format = AL_FORMAT_STEREO16;
};

MusicStream g_Music;
// Decoding goes ahead into the staging block; a refill moves it into the
// block of the buffer being refilled, which the mixer reads until the buffer
// is processed again. So each queued buffer keeps its own samples.
char g_Staging[kMusicBlockBytes];
char g_BufferBlocks[2][kMusicBlockBytes];

// Reading the OpenAL error also clears it, so each check reports only errors raised since the
// previous read.
void CheckAl() {
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("OpenAL error: %d\n", e);
}

// Stopping the source marks all its queued buffers as processed, so the loop can unqueue every
// one. decodedBytes is reset so staged audio from this track is not played by the next one.
void Close() {
    alSourceStop(g_Music.source);
    ALint queued = 0;
    alGetSourcei(g_Music.source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(g_Music.source, 1, &id);
    }
    CheckAl();
    if (g_Music.decoderOpen) ov_clear(&g_Music.decoder);
    g_Music.decoderOpen = false;
    g_Music.decodedBytes = 0;
}

// Decodes into the staging block up to `target` bytes; false on a read error.
// With `rewind`, the end of the stream goes back to its start.
bool DecodeAhead(int32_t target, bool rewind) {
    // Set after a rewind. If the stream then yields nothing again, the loop stops instead of
    // seeking back to the start for ever.
    bool rewound = false;
    while (g_Music.decodedBytes < target) {
        int section = 0;
        // The vorbisfile arguments 0, 2 and 1 ask for little-endian, 16-bit, signed samples, which
        // matches the 16-bit formats handed to alBufferData.
        const long n = ov_read(&g_Music.decoder, g_Staging + g_Music.decodedBytes, target - g_Music.decodedBytes, 0,
                               2, 1, &section);
        if (n < 0) {
            MainConsole->Output("ov_read error: %d\n", static_cast<int>(n));
            return false;
        }
        if (n == 0) {
            // An empty stream would rewind for ever.
            if (!rewind || rewound) break;
            const int r = ov_raw_seek(&g_Music.decoder, 0);
            if (r != 0) {
                MainConsole->Output("ov_raw_seek error %d\n", r);
                break;
            }
            rewound = true;
            continue;
        }
        // Any decoded bytes reset the guard, so a later end of stream may rewind again.
        rewound = false;
        g_Music.decodedBytes += static_cast<int32_t>(n);
    }
    return true;
}

// Tops the staging block up to a full 32768 bytes and copies it into the block owned by this
// buffer: block 0 for buffers[0], block 1 otherwise. Returns false with no decoder open, on a read
// error, or when nothing was decoded, as at the end of a stream that does not loop.
bool Fill(ALuint buffer) {
    if (!g_Music.decoderOpen) return false;
    if (!DecodeAhead(kMusicBlockBytes, g_Music.loop)) return false;
    if (g_Music.decodedBytes == 0) return false;
    char* block = g_BufferBlocks[buffer == g_Music.buffers[0] ? 0 : 1];
    std::memcpy(block, g_Staging, static_cast<size_t>(g_Music.decodedBytes));
    alBufferData(buffer, g_Music.format, block, g_Music.decodedBytes, g_Music.rate);
    g_Music.decodedBytes = 0;
    CheckAl();
    return true;
}

// Returns true at once if the source is already playing. The second buffer is filled only if the
// first succeeded, so a track shorter than one block queues a single buffer.
bool Start() {
    ALint state = AL_INITIAL;
    alGetSourcei(g_Music.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
    g_Music.decodedBytes = 0;
    const bool first = Fill(g_Music.buffers[0]);
    const bool second = first && Fill(g_Music.buffers[1]);
    if (!first) return false;
    alSourceQueueBuffers(g_Music.source, second ? 2 : 1, g_Music.buffers);
    alSourcePlay(g_Music.source);
    g_Music.moreData = true;
    return true;
}

// The buffers and source are made once and reused, and they take the stored gain, so a volume set
// before the first play still applies. After ov_open succeeds, the decoder owns the FILE and
// ov_clear closes it; after a failure the file is closed here. A bad rate or a failed Start closes
// the track and leaves playing false.
bool Open(const char* path, bool loop) {
    if (!g_Music.objectsMade) {
        alGenBuffers(2, g_Music.buffers);
        CheckAl();
        alGenSources(1, &g_Music.source);
        CheckAl();
        alSourcef(g_Music.source, AL_GAIN, g_Music.gain);
        g_Music.objectsMade = true;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    const int r = ov_open(f, &g_Music.decoder, nullptr, 0);
    if (r < 0) {
        std::fclose(f);
        MainConsole->Output("Could not open Ogg stream: Error %d\n", r);
        return false;
    }
    g_Music.decoderOpen = true;
    const vorbis_info* info = ov_info(&g_Music.decoder, -1);
    g_Music.channels = info != nullptr ? info->channels : 0;
    g_Music.rate = info != nullptr ? static_cast<int32_t>(info->rate) : 0;
    // Any channel count other than 1 is sent to OpenAL as 16-bit stereo.
    g_Music.format = g_Music.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    g_Music.loop = loop;
    if (g_Music.rate <= 0 || !Start()) {
        Close();
        g_Music.loop = false;
        return false;
    }
    g_Music.playing = true;
    MainConsole->Output("playing %s\n", path);
    return true;
}

// Decodes ahead by the bytes played in elapsedMs, that is rate times channels times 2 bytes per
// second, rounded to the nearest multiple of 256 and capped at one block. For 44100 Hz stereo over
// 16 ms, ahead is 2822, and (2822 + 128) & ~255 gives 2816. Read errors and the end of the stream
// only stop this pre-read; Fill handles rewinding. Each processed buffer is then unqueued and
// refilled, and a buffer whose refill fails is not queued again.
bool Service(int64_t elapsedMs) {
    ALint processed = 0;
    alGetSourcei(g_Music.source, AL_BUFFERS_PROCESSED, &processed);
    const int64_t ahead = static_cast<int64_t>(g_Music.rate * g_Music.channels * elapsedMs * 2 * 0.001);
    int64_t target = g_Music.decodedBytes + ((ahead + 128) & ~int64_t{255});
    if (target > kMusicBlockBytes) target = kMusicBlockBytes;
    while (g_Music.decodedBytes < target) {
        int section = 0;
        const long n = ov_read(&g_Music.decoder, g_Staging + g_Music.decodedBytes,
                               static_cast<int>(target - g_Music.decodedBytes), 0, 2, 1, &section);
        if (n <= 0) break;
        g_Music.decodedBytes += static_cast<int32_t>(n);
    }
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(g_Music.source, 1, &buffer);
        CheckAl();
        g_Music.moreData = Fill(buffer);
        if (g_Music.moreData) {
            alSourceQueueBuffers(g_Music.source, 1, &buffer);
            CheckAl();
        }
    }
    return g_Music.moreData;
}

}  // namespace

bool Music_PathFor(const char* name, char* path, int32_t capacity) {
    path[0] = '\0';
    if (name == nullptr) return false;
    const size_t nameLength = std::strlen(name);
    const bool absolute = name[0] == '/' || name[0] == '\\';
    const char* prefix = absolute ? "" : Platform_GetBundleDirectory();
    const size_t prefixLength = std::strlen(prefix);
    // The +1 leaves room for the terminator, so a 20-byte prefix with a 10-byte name needs a
    // capacity of at least 31.
    if (prefixLength + nameLength + 1 > static_cast<size_t>(capacity)) return false;
    std::memcpy(path, prefix, prefixLength);
    for (size_t i = 0; i < nameLength; ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        path[prefixLength + i] = absolute ? name[i] : static_cast<char>(std::tolower(ch));
    }
    const size_t length = prefixLength + nameLength;
    path[length] = '\0';
    // Only the name's own last four characters are its extension: a short
    // name keeps the bundle folder's characters untouched.
    if (nameLength >= 4) std::memcpy(path + length - 4, ".ogg", 4);
    return true;
}

// Closes any open track and clears the flags first, so a bad path or a failed Open leaves nothing
// playing.
void Music_Play(const char* name, bool loop) {
    if (g_Music.playing) Close();
    g_Music.playing = g_Music.moreData = g_Music.loop = false;
    char path[kMusicPathBytes];
    if (!Music_PathFor(name, path, sizeof path)) return;
    Open(path, loop);
}

void OpenAL_PlayMP3(const char* name, bool loop) {
    MainConsole->Output("OpenAL_PlayMP3: %s\n", name != nullptr ? name : "");
    Music_Play(name, loop);
}

void Music_Stop() {
    if (g_Music.playing) Close();
    g_Music.playing = g_Music.moreData = g_Music.loop = false;
}

void Music_Pause() {
    if (g_Music.playing) alSourcePause(g_Music.source);
}

void Music_Resume() {
    if (!g_Music.playing) return;
    ALint state = AL_INITIAL;
    alGetSourcei(g_Music.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(g_Music.source);
}

// The gain is stored even before the source exists; Open applies it when it creates the source.
void Music_SetVolume(float gain) {
    g_Music.gain = gain;
    if (g_Music.objectsMade) alSourcef(g_Music.source, AL_GAIN, gain);
}

bool Music_IsPlaying() { return g_Music.playing; }

// The first call, and the first call after Music_Quit, assumes 16 ms have passed. The time is
// recorded even while nothing plays, so a newly started track does not see a long gap. A paused
// source decodes nothing. A stopped source is serviced first, then restarted if the refill
// produced data; otherwise the track is closed.
void Music_Update() {
    const int64_t now = Timing_Time() / 1000;
    const int64_t elapsed = g_Music.updated ? now - g_Music.lastUpdate : 16;
    g_Music.lastUpdate = now;
    g_Music.updated = true;
    if (!g_Music.playing) return;
    ALint state = AL_INITIAL;
    alGetSourcei(g_Music.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) return;
    Service(elapsed);
    if (state == AL_STOPPED) {
        if (g_Music.moreData) {
            alSourcePlay(g_Music.source);
        } else {
            Close();
            g_Music.playing = false;
        }
    }
}

void Music_Init() {}

uint32_t Music_SourceId() { return g_Music.objectsMade ? g_Music.source : 0; }

// Deletes the source and buffers after closing the track, and clears updated so the next
// Music_Update uses the 16 ms default again.
void Music_Quit() {
    if (g_Music.playing) Close();
    g_Music.playing = g_Music.moreData = g_Music.loop = false;
    if (g_Music.objectsMade) {
        alDeleteSources(1, &g_Music.source);
        alDeleteBuffers(2, g_Music.buffers);
        g_Music.objectsMade = false;
    }
    g_Music.updated = false;
}
