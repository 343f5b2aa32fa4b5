// A growable little-endian byte buffer with the typed writes and reads the
// debugger replies use (u8, u16, u32, s32, f32).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ibuffer.h"
#include "engine/script/script_value.h"

namespace net_test {

class ByteBuffer : public IBuffer {
public:
    void Write(int32_t type, const ScriptValue* value) override {
        const double v = value->real;
        switch (type) {
            case 1: Put<uint8_t>(static_cast<uint8_t>(v)); break;
            case 3: Put<uint16_t>(static_cast<uint16_t>(v)); break;
            case 5: Put<uint32_t>(static_cast<uint32_t>(static_cast<int64_t>(v))); break;
            case 6: Put<int32_t>(static_cast<int32_t>(v)); break;
            case 8: Put<float>(static_cast<float>(v)); break;
            default: bad = true;
        }
    }
    void Read(int32_t type, ScriptValue* out) override {
        switch (type) {
            case 1: out->setReal(Get<uint8_t>()); break;
            case 3: out->setReal(Get<uint16_t>()); break;
            case 5: out->setReal(Get<uint32_t>()); break;
            case 6: out->setReal(Get<int32_t>()); break;
            case 8: out->setReal(Get<float>()); break;
            default: bad = true; out->setReal(0);
        }
    }
    void WriteString(const char* text) override { bytes.insert(bytes.end(), text, text + std::strlen(text) + 1); }
    char* ReadString() override { return nullptr; }
    int64_t BytesLeft() const override { return static_cast<int64_t>(bytes.size() - position); }

    template <typename T>
    void Put(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    template <typename T>
    T Get() {
        T v{};
        if (position + sizeof(T) <= bytes.size()) std::memcpy(&v, &bytes[position], sizeof(T));
        position = position + sizeof(T) <= bytes.size() ? position + sizeof(T) : bytes.size();
        return v;
    }
    // A length-prefixed string at the read position.
    std::string GetString() {
        uint32_t n = Get<uint32_t>();
        std::string s;
        for (uint32_t i = 0; i < n && position < bytes.size(); ++i) s.push_back(static_cast<char>(Get<uint8_t>()));
        return s;
    }

    std::vector<uint8_t> bytes;
    size_t position = 0;
    bool bad = false;
};

}  // namespace net_test
