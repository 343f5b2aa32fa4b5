// What the audio engine uses of byte buffers: the bytes a buffer sound is
// made from, the use count that keeps a used buffer from being deleted, and
// the new buffers that carry recorded samples to scripts. The data area's
// buffers answer unless a test installs buffers of its own.
#pragma once

#include <cstdint>

struct AudioByteBuffers {
    // The buffer's data and used size; false when the handle names none.
    bool (*view)(int32_t handle, const uint8_t** data, int32_t* usedSize);
    // Changes the use count by delta and answers the count before; -1 when
    // the handle names no buffer.
    int32_t (*addUse)(int32_t handle, int32_t delta);
    // A new buffer of `size` bytes (kind 3, alignment 0) and its writable
    // data; -1 when none could be made.
    int32_t (*create)(int32_t size, uint8_t** data);
    // Sets the used size (bytes delivered).
    void (*setUsedSize)(int32_t handle, int32_t usedSize);
};

// Installs the buffers the engine uses (null: the data area's).
void Audio_SetByteBuffers(const AudioByteBuffers* buffers);
const AudioByteBuffers& Audio_ByteBuffers();
