/*
 * Routes audio code's byte-buffer access through a table of four functions, by default wrappers
 * over the data area's buffer handles. Audio_SetByteBuffers swaps in another table, with null
 * restoring the default, and Audio_ByteBuffers answers the table in use.
 */
#include "engine/audio/audio_byte_buffers.h"

#include "engine/data/buffer.h"

namespace {

// Each wrapper treats a handle that does not resolve as a failure: View answers false, AddUse -1,
// Create -1, and SetUsedSize does nothing, with outputs left untouched.
bool View(int32_t handle, const uint8_t** data, int32_t* usedSize) {
    IBuffer* b = Buffer_Get(handle);
    if (b == nullptr) return false;
    *data = Buffer_GetData(b);
    *usedSize = Buffer_GetUsedSize(b);
    return true;
}

int32_t AddUse(int32_t handle, int32_t delta) {
    IBuffer* b = Buffer_Get(handle);
    return b != nullptr ? Buffer_AddUse(b, delta) : -1;
}

int32_t Create(int32_t size, uint8_t** data) {
    constexpr int32_t kFastBuffer = 3;
    const int32_t handle = Buffer_New(size, kFastBuffer, 0);
    IBuffer* b = Buffer_Get(handle);
    if (b == nullptr) return -1;
    *data = Buffer_GetData(b);
    return handle;
}

void SetUsedSize(int32_t handle, int32_t usedSize) {
    if (IBuffer* b = Buffer_Get(handle)) Buffer_SetUsedSize(b, usedSize);
}

constexpr AudioByteBuffers kDataAreaBuffers = {View, AddUse, Create, SetUsedSize};
const AudioByteBuffers* g_Buffers = &kDataAreaBuffers;

}  // namespace

void Audio_SetByteBuffers(const AudioByteBuffers* buffers) {
    g_Buffers = buffers != nullptr ? buffers : &kDataAreaBuffers;
}

const AudioByteBuffers& Audio_ByteBuffers() { return *g_Buffers; }
