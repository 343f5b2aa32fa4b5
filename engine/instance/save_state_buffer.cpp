/*
 * Keeps a growable byte vector and one position shared by all reads and writes. Write turns a
 * script value into the requested width and Put copies its bytes at the position. Read uses Get to
 * copy bytes back into a script value. Writing past the end grows the vector; reading past it
 * gives zeros and leaves the position at the end, so later reads fail too.
 */
#include "engine/instance/save_state_buffer.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

namespace {

// The buffer data types by number.
enum : int32_t { kU8 = 1, kS8 = 2, kU16 = 3, kS16 = 4, kU32 = 5, kS32 = 6, kF32 = 8, kF64 = 9, kBool = 10, kU64 = 12 };

// Truncates toward zero, so -3.7 gives -3; NaN and values beyond about ±9.2e18 give 0, because
// converting them to int64_t would be undefined.
int64_t Whole(double d) {
    if (std::isnan(d) || d < -9.2e18 || d > 9.2e18) return 0;
    return static_cast<int64_t>(d);
}

}  // namespace

SaveStateBuffer::SaveStateBuffer(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

void SaveStateBuffer::Put(const void* data, size_t size) {
    // Overwrites in place when the position lies inside the data, as after Seek or ReturnTo, and
    // only grows the vector, zero-filled, when the write runs past its end.
    if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
    std::memcpy(bytes_.data() + position_, data, size);
    position_ += size;
}

bool SaveStateBuffer::Get(void* data, size_t size) {
    // A short read zeroes the whole destination and moves to the end, so Read stores 0 and every
    // later fixed-size read fails as well.
    if (position_ + size > bytes_.size()) {
        std::memset(data, 0, size);
        position_ = bytes_.size();
        return false;
    }
    std::memcpy(data, bytes_.data() + position_, size);
    position_ += size;
    return true;
}

void SaveStateBuffer::Write(int32_t type, const ScriptValue* value) {
    // Every numeric type is derived from this one real; only kU64 looks at an Int64 value
    // directly.
    const double d = ScriptValue_ToReal(value);
    switch (type) {
        case kU8:
        case kBool: {
            // The truncated value wraps to the field width: 300 becomes 44 and -1 becomes 255 in a
            // one-byte unsigned field.
            const uint8_t v = static_cast<uint8_t>(Whole(d));
            Put(&v, 1);
            break;
        }
        case kS8: {
            const int8_t v = static_cast<int8_t>(Whole(d));
            Put(&v, 1);
            break;
        }
        case kU16: {
            const uint16_t v = static_cast<uint16_t>(Whole(d));
            Put(&v, 2);
            break;
        }
        case kS16: {
            const int16_t v = static_cast<int16_t>(Whole(d));
            Put(&v, 2);
            break;
        }
        case kU32: {
            const uint32_t v = static_cast<uint32_t>(Whole(d));
            Put(&v, 4);
            break;
        }
        case kS32: {
            const int32_t v = static_cast<int32_t>(Whole(d));
            Put(&v, 4);
            break;
        }
        case kF32: {
            const float v = static_cast<float>(d);
            Put(&v, 4);
            break;
        }
        case kF64: Put(&d, 8); break;
        case kU64: {
            // An Int64 value keeps all 64 bits, while a real above 2^53 has already lost its low
            // bits.
            const int64_t v = value->is(ValueKind::Int64) ? value->i64 : Whole(d);
            Put(&v, 8);
            break;
        }
        case kBufferString: {
            const char* text = ScriptValue_Text(value);
            WriteString(text ? text : "");
            break;
        }
        default: break;
    }
}

void SaveStateBuffer::Read(int32_t type, ScriptValue* out) {
    switch (type) {
        case kU8:
        case kBool: {
            uint8_t v;
            // A failed Get leaves v zeroed, so a read past the end stores 0.
            Get(&v, 1);
            out->setReal(v);
            break;
        }
        case kS8: {
            int8_t v;
            Get(&v, 1);
            out->setReal(v);
            break;
        }
        case kU16: {
            uint16_t v;
            Get(&v, 2);
            out->setReal(v);
            break;
        }
        case kS16: {
            int16_t v;
            Get(&v, 2);
            out->setReal(v);
            break;
        }
        case kU32: {
            uint32_t v;
            Get(&v, 4);
            out->setReal(v);
            break;
        }
        case kS32: {
            int32_t v;
            Get(&v, 4);
            out->setReal(v);
            break;
        }
        case kF32: {
            float v;
            Get(&v, 4);
            out->setReal(v);
            break;
        }
        case kF64: {
            double v;
            Get(&v, 8);
            out->setReal(v);
            break;
        }
        case kU64: {
            int64_t v;
            Get(&v, 8);
            // Stored as Int64 rather than as a real, so values beyond 2^53 come back exact.
            out->setInt64(v);
            break;
        }
        // An unknown type consumes no bytes and yields 0.
        default: out->setReal(0.0); break;
    }
}

void SaveStateBuffer::WriteString(const char* text) {
    if (!text) text = "";
    // The extra byte writes the terminator that ReadString searches for.
    Put(text, std::strlen(text) + 1);
}

char* SaveStateBuffer::ReadString() {
    const uint8_t* start = bytes_.data() + position_;
    const size_t left = bytes_.size() - position_;
    // memchr is skipped when nothing is left, because the position may equal the size.
    const void* end = left ? std::memchr(start, 0, left) : nullptr;
    // A text without its terminator runs to the end of the data.
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - start) : left;
    char* text = static_cast<char*>(MM_ALLOC(length + 1));
    if (length) std::memcpy(text, start, length);
    text[length] = '\0';
    // The terminator is skipped only when one was found: "ab\0c" at position 0 gives "ab" and
    // moves to 3, while an unterminated "ab" stops at 2, the end.
    position_ += end ? length + 1 : length;
    return text;
}

// Never negative, because Get, Seek and ReadString keep the position at or below the size.
int64_t SaveStateBuffer::BytesLeft() const { return static_cast<int64_t>(bytes_.size() - position_); }
