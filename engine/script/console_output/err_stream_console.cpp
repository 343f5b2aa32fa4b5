/*
 * Collects console output into one growing, zero-terminated text buffer: Output formats into a
 * per-thread buffer and Append copies the result onto the end.
 */
#include "engine/script/console_output/err_stream_console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"

namespace {
constexpr int32_t kFirstCapacity = 102400;
constexpr int32_t kFormatBuffer = 16384;
}  // namespace

TErrStreamConsole::TErrStreamConsole() {
    text_ = static_cast<char*>(MM_ALLOC_CLEAR(kFirstCapacity));
    // If the first allocation fails, capacity stays 0 and the first Append tries to grow the
    // buffer.
    capacity_ = text_ != nullptr ? kFirstCapacity : 0;
}

TErrStreamConsole::~TErrStreamConsole() { MM_FREE(text_); }

void TErrStreamConsole::Append(const char* text) {
    if (text == nullptr) return;
    const int32_t add = static_cast<int32_t>(std::strlen(text));
    // The +2 keeps room for the terminator. Growth adds the text length plus 1024 bytes, and a
    // failed realloc drops the text while keeping the old buffer.
    if (length_ + add + 2 > capacity_) {
        const int32_t newCapacity = capacity_ + add + 1024;
        char* grown = static_cast<char*>(MM_REALLOC(text_, static_cast<uint64_t>(newCapacity)));
        if (grown == nullptr) return;
        text_ = grown;
        capacity_ = newCapacity;
    }
    std::memcpy(text_ + length_, text, static_cast<size_t>(add) + 1);
    length_ += add;
}

int TErrStreamConsole::Output(const char* format, ...) {
    // One formatting buffer per thread: reports are built on the script thread.
    thread_local char buffer[kFormatBuffer];
    va_list ap;
    va_start(ap, format);
    // Longer output is cut to 16383 characters, but the returned n is the full formatted length,
    // not what was appended.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    Append(buffer);
    return n;
}
