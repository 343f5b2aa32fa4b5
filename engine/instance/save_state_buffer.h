// A growing in-memory byte buffer for save states written to and read from
// files: little-endian typed values at a position, alignment 1. Reads past
// the end give 0 (and the empty text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/script/ibuffer.h"

class SaveStateBuffer : public IBuffer {
public:
    SaveStateBuffer() = default;
    SaveStateBuffer(const void* data, size_t size);

    void Write(int32_t type, const ScriptValue* value) override;
    void Read(int32_t type, ScriptValue* out) override;
    void WriteString(const char* text) override;
    char* ReadString() override;
    int64_t BytesLeft() const override;
    int64_t Mark() const override { return static_cast<int64_t>(position_); }
    void ReturnTo(int64_t mark) override { Seek(mark < 0 ? 0 : static_cast<size_t>(mark)); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t Position() const { return position_; }
    void Seek(size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }

private:
    void Put(const void* data, size_t size);
    bool Get(void* data, size_t size);

    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};
