/*
 * Implements a fixed byte ring whose read and write offsets chase each other modulo m_Size, with
 * every operation done under the ring's mutex. Write and Read copy in at most two pieces: first up
 * to the end of the block, then the remainder from its start.
 */
#include "engine/audio/mixer/ring_buffer.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"

namespace zezurava {

RingBuffer::RingBuffer(int64_t size) {
    // A size outside 1..INT32_MAX, or a failed allocation, leaves m_Size at 0, and every method
    // then answers 0.
    if (size > 0 && size <= INT32_MAX) {
        m_Data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(size)));
        if (m_Data) m_Size = size;
    }
}

RingBuffer::~RingBuffer() { MM_FREE(m_Data); }

int64_t RingBuffer::Readable() {
    MutexGuard guard(m_Lock);
    if (m_Size == 0) return 0;
    // Example: with size 8, read 6 and write 2, there are (8 + 2 - 6) % 8 = 4 bytes waiting.
    return (m_Size + m_Write - m_Read) % m_Size;
}

int64_t RingBuffer::Writable() {
    MutexGuard guard(m_Lock);
    if (m_Size == 0) return 0;
    // This is size - 1 minus the readable count. With size 8, read 6 and write 2 it gives (15 + 4)
    // % 8 = 3, and an empty ring gives 7.
    return (m_Size + m_Size - 1 - (m_Write - m_Read)) % m_Size;
}

int64_t RingBuffer::Write(const void* source, int64_t count) {
    MutexGuard guard(m_Lock);
    // Writable locks m_Lock again while this guard already holds it, so this relies on Mutex
    // letting the holding thread lock it once more.
    const int64_t room = Writable();
    const int64_t n = count < room ? count : room;
    if (n <= 0) return 0;
    // first counts the bytes up to the block's end. The second memcpy copies the rest to the
    // block's start and copies 0 bytes when nothing wraps.
    const int64_t first = n < m_Size - m_Write ? n : m_Size - m_Write;
    std::memcpy(m_Data + m_Write, source, static_cast<size_t>(first));
    std::memcpy(m_Data, static_cast<const uint8_t*>(source) + first, static_cast<size_t>(n - first));
    m_Write = static_cast<int32_t>((m_Write + n) % m_Size);
    return n;
}

int64_t RingBuffer::Read(void* destination, int64_t count) {
    MutexGuard guard(m_Lock);
    const int64_t waiting = Readable();
    const int64_t n = count < waiting ? count : waiting;
    if (n <= 0) return 0;
    const int64_t first = n < m_Size - m_Read ? n : m_Size - m_Read;
    std::memcpy(destination, m_Data + m_Read, static_cast<size_t>(first));
    std::memcpy(static_cast<uint8_t*>(destination) + first, m_Data, static_cast<size_t>(n - first));
    m_Read = static_cast<int32_t>((m_Read + n) % m_Size);
    return n;
}

}  // namespace zezurava
