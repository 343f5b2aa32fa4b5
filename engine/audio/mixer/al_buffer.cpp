// Buffers: making, deleting, filling and querying them.
#include <cstring>

#include "engine/audio/mixer/al_error.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/linked_list.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/audio/mixer/sample_format.h"
#include "engine/audio/mixer/source_queue.h"
#include "engine/foundation/memory_manager.h"

namespace zezurava {

namespace {

// Frees the name only when BufferName made it, and clears the flag so a second call frees nothing.
void FreeName(MixerBuffer* b) {
    if (b->flags & MixerBuffer::kOwnsName) MM_FREE(const_cast<char*>(b->name));
    b->flags &= ~MixerBuffer::kOwnsName;
}

}  // namespace

void GenBuffers(int32_t n, ALuint* ids) {
    ContextScope c;
    if (!c) return;
    // An n of 0 is accepted even with a null ids array, and makes no buffers.
    if (n < 0 || (n > 0 && ids == nullptr)) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = new MixerBuffer();
        b->id = c->nextBufferId++;
        // Taking the id and pushing the buffer go in step, so DeleteBuffers finds the entry at
        // position id - 1.
        c->buffersById.push_back(b);
        List_Append(c->bufferHead, c->bufferTail, b);
        ids[i] = b->id;
    }
}

void DeleteBuffers(int32_t n, const ALuint* ids) {
    ContextScope c;
    // Bad arguments are ignored without an error code, and unknown ids are skipped.
    if (!c || n <= 0 || ids == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = c->FindBuffer(ids[i]);
        if (b == nullptr) continue;
        // No source may keep playing memory that is about to go.
        DetachBuffer(c.get(), b);
        List_Unlink(c->bufferHead, c->bufferTail, b);
        // The position becomes null rather than being erased, so every other id keeps its
        // position.
        c->buffersById[b->id - 1] = nullptr;
        if (b->flags & MixerBuffer::kOwnsData) MM_FREE(const_cast<void*>(b->data));
        FreeName(b);
        delete b;
    }
}

bool IsBuffer(ALuint id) {
    ContextScope c;
    return c && c->FindBuffer(id) != nullptr;
}

void BufferData(ALuint id, ALenum format, const void* data, int32_t size, int32_t frequency) {
    ContextScope c;
    if (!c) return;
    MixerBuffer* b = c->FindBuffer(id);
    if (b == nullptr) {
        SetError(c.get(), AL_INVALID_NAME);
        return;
    }
    if (size <= 0) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    if (!FormatAcceptedByBufferData(format)) {
        SetError(c.get(), AL_INVALID_ENUM);
        return;
    }
    // Example: two channels of 2 bytes make a 4-byte frame, so 4410 bytes fail and 4400 bytes give
    // a loopEnd of 1100 frames.
    const int frameBytes = ALu_FormatChannels(format) * ALu_FormatBytes(format);
    // Besides whole frames, the mix needs samples to read and a rate to step
    // through them by.
    if (size % frameBytes != 0 || data == nullptr || frequency <= 0) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    // Owned old data is freed only when the new pointer differs; new data stays unowned until
    // BufferOwnData, while the same pointer keeps its ownership.
    if ((b->flags & MixerBuffer::kOwnsData) && b->data != data) {
        MM_FREE(const_cast<void*>(b->data));
        b->flags &= ~MixerBuffer::kOwnsData;
    }
    b->data = data;
    b->format = format;
    b->size = static_cast<uint32_t>(size);
    b->frequency = frequency;
    // Each fill resets the loop to cover the whole buffer.
    b->loopStart = 0;
    b->loopEnd = static_cast<uint32_t>(size / frameBytes);
}

void GetBufferi(ALuint id, ALenum param, int32_t* value) {
    ContextScope c;
    if (!c) return;
    if (value == nullptr) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    MixerBuffer* b = c->FindBuffer(id);
    if (b == nullptr) {
        SetError(c.get(), AL_INVALID_NAME);
        return;
    }
    switch (param) {
        case AL_FREQUENCY:
            *value = b->frequency;
            return;
        case AL_BITS:
            *value = ALu_FormatBytes(b->format) * 8;
            return;
        case AL_CHANNELS:
            *value = ALu_FormatChannels(b->format);
            return;
        case AL_SIZE:
            *value = static_cast<int32_t>(b->size);
            return;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
    }
}

void BufferName(ALuint id, const char* name) {
    ContextScope c;
    if (!c) return;
    MixerBuffer* b = c->FindBuffer(id);
    if (b == nullptr) return;
    if (name == nullptr) name = "";
    const size_t length = std::strlen(name);
    // The copy is made before the old name goes, so a failed allocation keeps the old name.
    char* copy = static_cast<char*>(MM_ALLOC(length + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, name, length + 1);
    FreeName(b);
    b->name = copy;
    b->flags |= MixerBuffer::kOwnsName;
}

void BufferOwnData(ALuint id) {
    ContextScope c;
    if (!c) return;
    // From then on the data is released with MM_FREE by DeleteBuffers or by a BufferData with
    // other data; an unknown id is ignored.
    if (MixerBuffer* b = c->FindBuffer(id)) b->flags |= MixerBuffer::kOwnsData;
}

}  // namespace zezurava
