// One Ogg stream channel: opening an asset's data for the decoder (its file,
// or its bytes through four memory callbacks), decoding blocks, and the
// message text a worker keeps for the main thread.
#include "engine/audio/ogg/ogg_channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/memory_manager.h"

// Formats into a 255-byte line, so vsnprintf cuts anything longer, then appends as much as fits
// into the 2048-byte text while keeping its terminator; pending is set even when nothing fitted,
// and the lock is taken only when the owner has set one.
void OggMessages::Add(const char* format, ...) {
    char line[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (lock != nullptr) lock->Lock();
    // Room excludes the terminator: with length 2040 the room is 7, so a 20-character line adds
    // only its first 7 characters and a full text adds nothing.
    const int32_t room = static_cast<int32_t>(sizeof text) - 1 - length;
    const int32_t n = std::min(room, static_cast<int32_t>(std::strlen(line)));
    if (n > 0) {
        std::memcpy(text + length, line, static_cast<size_t>(n));
        length += n;
        text[length] = '\0';
    }
    pending = true;
    if (lock != nullptr) lock->Unlock();
}

bool OggMessages::Pending() {
    if (lock != nullptr) lock->Lock();
    const bool waiting = pending;
    if (lock != nullptr) lock->Unlock();
    return waiting;
}

// Copies at most capacity - 1 characters, then clears the text and the pending flag in every case,
// so a caller that gets false has lost nothing but an empty text.
bool OggMessages::Take(char* out, int32_t capacity) {
    if (lock != nullptr) lock->Lock();
    const bool had = pending && length > 0;
    if (had) {
        const int32_t n = std::min(capacity - 1, length);
        std::memcpy(out, text, static_cast<size_t>(n));
        out[n] = '\0';
    }
    length = 0;
    text[0] = '\0';
    pending = false;
    if (lock != nullptr) lock->Unlock();
    return had;
}

namespace {

// Behaves like fread over the asset's compressed bytes: copies the smaller of size × count and the
// bytes left after readPosition, then advances. With size 1, count 4096 and 1000 bytes left it
// copies 1000 and answers 1000; at or past the end it answers 0, which the decoder takes as end of
// data.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    SOggChannel* c = static_cast<SOggChannel*>(source);
    const AudioAsset* a = c->asset;
    const uint32_t length = static_cast<uint32_t>(a->compressedLength);
    const uint32_t left = c->readPosition < length ? length - c->readPosition : 0;
    const uint64_t want = static_cast<uint64_t>(size) * count;
    const uint32_t n = want < left ? static_cast<uint32_t>(want) : left;
    std::memcpy(out, a->compressedData + c->readPosition, n);
    c->readPosition += n;
    return size == 0 ? 0 : n / size;
}

// Moves readPosition for SEEK_SET and SEEK_CUR; a negative result is refused without moving, and a
// result past the end parks the position at the end and still answers -1.
int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    SOggChannel* c = static_cast<SOggChannel*>(source);
    const int64_t length = c->asset->compressedLength;
    int64_t position;
    switch (origin) {
        case SEEK_SET: position = offset; break;
        case SEEK_CUR: position = static_cast<int64_t>(c->readPosition) + offset; break;
        case SEEK_END: position = length - offset; break;
        default: return -1;
    }
    if (position < 0) return -1;
    if (position > length) {
        c->readPosition = static_cast<uint32_t>(length);
        return -1;
    }
    c->readPosition = static_cast<uint32_t>(position);
    return 0;
}

// The bytes belong to the asset, so closing the decoder releases nothing here.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) { return static_cast<long>(static_cast<SOggChannel*>(source)->readPosition); }

}  // namespace

SOggChannel::SOggChannel() = default;

// Only block is freed; halves point into it.
SOggChannel::~SOggChannel() {
    CloseDecoder();
    MM_FREE(block);
}

// Any earlier decoder is closed first, and asset is set even when opening fails. After a
// successful ov_open the decoder owns the file and ov_clear closes it; on failure the file is
// closed here. Streams reporting no channels or no rate are closed again and logged as a bad
// header.
bool SOggChannel::Open(AudioAsset* what, OggMessages* messages) {
    CloseDecoder();
    asset = what;
    if (what == nullptr) return false;
    if (what->streamed) {
        const char* path = what->filePath != nullptr ? what->filePath : "";
        FILE* f = std::fopen(path, "rb");
        if (f == nullptr) {
            if (messages) messages->Add("Could not open Ogg file %s\n", path);
            return false;
        }
        const int r = ov_open(f, &decoder, nullptr, 0);
        if (r != 0) {
            std::fclose(f);
            if (messages) messages->Add("ov_open error %d\n", r);
            return false;
        }
    } else {
        const int r = OpenBytes(what);
        if (r != 0) {
            if (messages) messages->Add("ov_open_callbacks error %d\n", r);
            return false;
        }
    }
    decoderOpen = true;
    const vorbis_info* info = ov_info(&decoder, -1);
    streamChannels = info != nullptr ? info->channels : 0;
    streamRate = info != nullptr ? static_cast<int32_t>(info->rate) : 0;
    if (streamChannels <= 0 || streamRate <= 0) {
        CloseDecoder();
        if (messages) messages->Add("ov_open error %d\n", OV_EBADHEADER);
        return false;
    }
    return true;
}

// readPosition is reset before opening because the callbacks read through this channel, passed as
// the data source, from that position. Channels and rate are stored but not checked here; Open
// does the checking.
int SOggChannel::OpenBytes(AudioAsset* what) {
    CloseDecoder();
    asset = what;
    if (what == nullptr || what->compressedData == nullptr || what->compressedLength <= 0) return OV_EREAD;
    readPosition = 0;
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    const int r = ov_open_callbacks(this, &decoder, nullptr, 0, callbacks);
    if (r != 0) return r;
    decoderOpen = true;
    const vorbis_info* info = ov_info(&decoder, -1);
    streamChannels = info != nullptr ? info->channels : 0;
    streamRate = info != nullptr ? static_cast<int32_t>(info->rate) : 0;
    return 0;
}

// Safe to call repeatedly: ov_clear runs only while decoderOpen is set.
void SOggChannel::CloseDecoder() {
    if (decoderOpen) ov_clear(&decoder);
    decoderOpen = false;
}

// Reads 16-bit signed little-endian samples until the block is full. A read error drops what was
// already filled and answers 0. At the end of the stream it stops when not looping, otherwise
// rewinds to the start and keeps filling, so a looping block can hold the tail and then the head
// of the sound.
int32_t SOggChannel::Decode(bool loop, OggMessages* messages) {
    if (!decoderOpen || block == nullptr) return 0;
    char* out = reinterpret_cast<char*>(halves[halfIndex]);
    int32_t filled = 0;
    bool rewound = false;
    while (filled < kOggBlockBytes) {
        int section = 0;
        const long n = ov_read(&decoder, out + filled, kOggBlockBytes - filled, 0, 2, 1, &section);
        if (n < 0) {
            if (messages) messages->Add("ov_read error: %d\n", static_cast<int>(n));
            return 0;
        }
        if (n == 0) {
            // A stream with nothing in it would rewind for ever.
            if (!loop || (rewound && filled == 0)) break;
            const int r = ov_raw_seek(&decoder, 0);
            if (r != 0) {
                if (messages) messages->Add("ov_raw_seek error %d\n", r);
                break;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        filled += static_cast<int32_t>(n);
    }
    return filled;
}

// The half index toggles even when nothing was decoded; the buffer is only filled when some bytes
// came out.
int32_t SOggChannel::FillBuffer(uint32_t buffer, bool loop, OggMessages* messages) {
    const int32_t bytes = Decode(loop, messages);
    if (bytes > 0) {
        alBufferData(buffer, streamChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, halves[halfIndex], bytes,
                     streamRate);
    }
    halfIndex ^= 1;
    return bytes;
}
