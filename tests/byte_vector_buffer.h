// The base of the in-memory byte buffers tests hand to the engine: a byte
// vector with a read position and host-order (little-endian) typed puts and
// gets. Each test buffer adds the typed Write and Read it needs.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/script/ibuffer.h"

namespace test_support {

class ByteVectorBuffer : public IBuffer {
public:
    int64_t BytesLeft() const override { return static_cast<int64_t>(bytes.size() - position); }
    int64_t Mark() const override { return static_cast<int64_t>(position); }
    void ReturnTo(int64_t mark) override { position = static_cast<size_t>(mark); }

    template <typename T>
    void Put(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    // A T at the position; one cut short by the end reads 0 and leaves the
    // position at the end.
    template <typename T>
    T Get() {
        T v{};
        if (position + sizeof(T) <= bytes.size()) std::memcpy(&v, &bytes[position], sizeof(T));
        position = position + sizeof(T) <= bytes.size() ? position + sizeof(T) : bytes.size();
        return v;
    }
    // The text and its terminator.
    void PutText(const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text) + 1); }

    std::vector<uint8_t> bytes;
    size_t position = 0;
};

}  // namespace test_support
