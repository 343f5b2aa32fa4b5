/*
 * Supplies the audio engine's default byte-buffer table: four functions over the data area's
 * Buffer_Get and Buffer_New. Another table can be installed in its place. Audio_ByteBuffers hands
 * out whichever table is installed, and passing null to Audio_SetByteBuffers restores the default.
 */
#include "engine/audio/buffers/audio_byte_buffers.h"

#include <algorithm>

#include "engine/data/buffer.h"

namespace {

bool View(int32_t handle, const uint8_t** data, int32_t* usedSize) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return false;
    *data = b->data;
    *usedSize = b->usedSize;
    return true;
}

// A sound playing from a buffer counts as one of its users: buffer_delete
// refuses a buffer that still has users.
int32_t AddUse(int32_t handle, int32_t delta) {
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return -1;
    const int32_t before = b->referenceCount;
    // The count never goes below 0. The count before the change is answered, so a delta of 0 just
    // reads it.
    b->referenceCount = std::max(0, before + delta);
    return before;
}

int32_t Create(int32_t size, uint8_t** data) {
    const int32_t handle = Buffer_New(size, BufferKind::Fast, 0);
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return -1;
    *data = b->data;
    return handle;
}

void SetUsedSize(int32_t handle, int32_t usedSize) {
    // The used size is clamped to 0..size, so it never exceeds the bytes the buffer holds.
    if (Buffer_Standard* b = Buffer_Get(handle)) b->usedSize = std::clamp(usedSize, 0, b->size);
}

constexpr AudioByteBuffers kDataAreaBuffers = {View, AddUse, Create, SetUsedSize};
const AudioByteBuffers* g_Buffers = &kDataAreaBuffers;

}  // namespace

void Audio_SetByteBuffers(const AudioByteBuffers* buffers) {
    g_Buffers = buffers != nullptr ? buffers : &kDataAreaBuffers;
}

const AudioByteBuffers& Audio_ByteBuffers() { return *g_Buffers; }
