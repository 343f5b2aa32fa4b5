// A byte ring for one writer thread and one reader thread. One byte of the
// block always stays unused, so a ring of size bytes holds size - 1. Every
// operation takes the ring's own lock for its work.
#pragma once

#include <cstdint>

#include "engine/foundation/mutex.h"

namespace zezurava {

class RingBuffer {
public:
    explicit RingBuffer(int64_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    int64_t Readable();
    int64_t Writable();
    // Copies as much of the bytes as fits; the rest (the newest) is dropped.
    // Answers the count written.
    int64_t Write(const void* source, int64_t count);
    // Copies up to count bytes out; answers the count read.
    int64_t Read(void* destination, int64_t count);

private:
    Mutex m_Lock{"DVRingBufferMutex"};
    uint8_t* m_Data = nullptr;
    int64_t m_Size = 0;
    int32_t m_Read = 0;
    int32_t m_Write = 0;
};

}  // namespace zezurava
