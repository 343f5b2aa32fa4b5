// An in-memory buffer with the typed items value records and list records
// use: 32-bit integers, doubles, 64-bit integers and terminated texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/script/ibuffer.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "tests/byte_vector_buffer.h"

namespace valuetest {

// Lays typed items end to end in the inherited byte vector through Put and Get, and reads them
// back from position in the same order; any item type other than the three handled fails the test.
class MemoryBuffer : public test_support::ByteVectorBuffer {
public:
    // S32 keeps only the low 32 bits of the value's 64-bit integer form. U64 stores the same
    // 64-bit integer reinterpreted as unsigned.
    void Write(int32_t type, const ScriptValue* value) override {
        switch (type) {
            case kBufferS32: Put(static_cast<int32_t>(ScriptValue_ToInt64(value))); break;
            case kBufferF64: Put(ScriptValue_ToReal(value)); break;
            case kBufferU64: Put(static_cast<uint64_t>(ScriptValue_ToInt64(value))); break;
            default: FAIL() << "unexpected type " << type;
        }
    }
    // S32 and F64 items both come back as Real values, and only U64 items come back as Int64.
    void Read(int32_t type, ScriptValue* out) override {
        switch (type) {
            case kBufferS32: out->setReal(Get<int32_t>()); break;
            case kBufferF64: out->setReal(Get<double>()); break;
            case kBufferU64: out->setInt64(static_cast<int64_t>(Get<uint64_t>())); break;
            default: ADD_FAILURE() << "unexpected type " << type;
        }
    }
    void WriteString(const char* text) override { PutText(text); }
    // Reads up to the next zero byte. If there is none, the rest of the bytes are taken and
    // position stops at the end; otherwise the zero is skipped. The text returned is a fresh
    // String_Duplicate copy.
    char* ReadString() override {
        size_t end = position;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        std::string s(bytes.begin() + static_cast<long>(position), bytes.begin() + static_cast<long>(end));
        position = end < bytes.size() ? end + 1 : end;
        return String_Duplicate(s.c_str());
    }
};

}  // namespace valuetest
