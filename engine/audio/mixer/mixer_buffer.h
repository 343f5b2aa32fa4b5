// A buffer of the mixer: a view of sample data that belongs to the caller
// (or, once marked, to the buffer), its format and rate, and its place in the
// context's buffer list and in at most one source's queue.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

struct MixerSource;

struct MixerBuffer {
    enum : uint32_t {
        kOwnsData = 1u << 0,  // the sample data is freed with the buffer
        kOwnsName = 1u << 1,  // name is a copy made by alBufferName
    };

    MixerBuffer* next = nullptr;
    MixerBuffer* previous = nullptr;
    // Links inside the queue of queueOwner; a buffer sits in one queue at a
    // time, once.
    MixerBuffer* queueNext = nullptr;
    MixerBuffer* queuePrevious = nullptr;
    MixerSource* queueOwner = nullptr;
    const void* data = nullptr;
    uint32_t size = 0;
    ALenum format = 0;
    int32_t frequency = 0;
    // Sample index where a looping source resumes, and the number of samples.
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t flags = 0;
    ALuint id = 0;
    // Shown by the audio debug overlay.
    const char* name = "test";
};

// The next buffer of the queue that src plays from buffer, or none when the
// buffer is not in src's queue or is its last entry.
inline MixerBuffer* NextQueued(const MixerBuffer* buffer, const MixerSource* src) {
    return buffer->queueOwner == src ? buffer->queueNext : nullptr;
}

}  // namespace zezurava
