// A growable little-endian byte buffer with the typed writes and reads the
// debugger replies use (u8, u16, u32, s32, f32).
#pragma once

#include <cstdint>
#include <string>

#include "engine/script/script_value.h"
#include "tests/byte_vector_buffer.h"

namespace net_test {

class ByteBuffer : public test_support::ByteVectorBuffer {
public:
    // Each type code takes the value's real part; code 5 goes through int64_t first, so a negative
    // double keeps its 32-bit two's-complement pattern, e.g. -1.0 is written as 4294967295.
    void Write(int32_t type, const ScriptValue* value) override {
        const double v = value->real;
        switch (type) {
            case 1: Put<uint8_t>(static_cast<uint8_t>(v)); break;
            case 3: Put<uint16_t>(static_cast<uint16_t>(v)); break;
            case 5: Put<uint32_t>(static_cast<uint32_t>(static_cast<int64_t>(v))); break;
            case 6: Put<int32_t>(static_cast<int32_t>(v)); break;
            case 8: Put<float>(static_cast<float>(v)); break;
            // Unknown type codes write nothing and only set `bad`, so a test can check for it
            // afterwards.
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
            // An unknown code still leaves the caller a defined value of 0 as well as setting
            // `bad`.
            default: bad = true; out->setReal(0);
        }
    }
    void WriteString(const char* text) override { PutText(text); }
    // Reads through this interface always give null; tests read strings with GetString.
    char* ReadString() override { return nullptr; }

    // A length-prefixed string at the read position.
    std::string GetString() {
        uint32_t n = Get<uint32_t>();
        std::string s;
        // Stops at the end of the data, so a count larger than what remains yields only the bytes
        // present.
        for (uint32_t i = 0; i < n && position < bytes.size(); ++i) s.push_back(static_cast<char>(Get<uint8_t>()));
        return s;
    }

    // Set by any unsupported type code in Write or Read and never cleared by this class.
    bool bad = false;
};

}  // namespace net_test
