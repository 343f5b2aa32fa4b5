/*
 * Turns script values into stored bytes and back for byte buffers, moving a read/write position
 * through a block that either stays fixed, grows through Resize, or wraps at its end. Typed writes
 * and reads first align the position with AlignPosition, then convert with ConvertNumber or take
 * text, then copy, growing or wrapping as the kind demands. Every write raises usedSize, the
 * high-water mark that BytesLeft measures against. Wrap buffers carry wrapOffset, the bytes passed
 * over the end modulo the alignment, so aligned positions stay aligned across passes; Seek, Mark
 * and ReturnTo keep it in step with the position. Buffer_CopyMemoryWrapped and CopyFromMemory
 * share one copying rule, and Buffer_Fast overrides the typed calls with single-byte versions.
 */
#include "engine/data/byte_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/data/buffers/half_float.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"

namespace {

int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
// The remainder moved into 0 .. modulus - 1 whatever the sign of value, e.g. -3 mod 8 gives 5
// where % alone gives -3; modulus must not be 0.
int64_t PositiveModulo(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}
// The next multiple of alignment at or above value: 13 with alignment 4 has remainder 1 and
// becomes 16; -3 has remainder 1 and becomes 0.
int64_t RoundUp(int64_t value, int64_t alignment) {
    const int64_t r = PositiveModulo(value, alignment);
    return r == 0 ? value : value + (alignment - r);
}
// The most room one growth adds beyond doubling's reach: a buffer of
// hundreds of megabytes grows in steps of this size, not by half its size.
constexpr int64_t kGrowthStepLimit = int64_t{64} << 20;

// Pins a 64-bit result into the int32 range -2^31 .. 2^31 - 1, so a position past either end
// saturates instead of wrapping to the other sign.
int32_t ClampToInt32(int64_t v) {
    if (v > kBufferMaxSize) return static_cast<int32_t>(kBufferMaxSize);
    if (v < -kBufferMaxSize - 1) return static_cast<int32_t>(-kBufferMaxSize - 1);
    return static_cast<int32_t>(v);
}

// The bytes a value converts to for a numeric data type; answers the length
// (0 for a type outside 1 to 12 or a text type).
int32_t ConvertNumber(int32_t type, const ScriptValue* value, uint8_t out[8], bool signedWideGetters) {
    // The getters take a non-const value; nothing here writes through arg.
    auto* arg = const_cast<ScriptValue*>(value);
    switch (type) {
        case BufferType::U8:
        case BufferType::S8: {
            // Both byte types keep only the low 8 bits, so 300 stores 44 and -1 stores 255; the
            // sign matters only when the byte is read back.
            const uint8_t b = static_cast<uint8_t>(DVGI32(arg, 0));
            out[0] = b;
            return 1;
        }
        case BufferType::U16: {
            const uint16_t v = static_cast<uint16_t>(signedWideGetters ? static_cast<uint32_t>(DVGI32(arg, 0))
                                                                       : DVGU32(arg, 0));
            std::memcpy(out, &v, 2);
            return 2;
        }
        case BufferType::S16: {
            const uint16_t v = static_cast<uint16_t>(DVGI32(arg, 0));
            std::memcpy(out, &v, 2);
            return 2;
        }
        case BufferType::U32: {
            const uint32_t v = signedWideGetters ? static_cast<uint32_t>(DVGI32(arg, 0)) : DVGU32(arg, 0);
            std::memcpy(out, &v, 4);
            return 4;
        }
        case BufferType::S32: {
            const int32_t v = DVGI32(arg, 0);
            std::memcpy(out, &v, 4);
            return 4;
        }
        case BufferType::F16: {
            const uint16_t v = HalfFloat_FromFloat(static_cast<float>(DVGR(arg, 0)));
            std::memcpy(out, &v, 2);
            return 2;
        }
        case BufferType::F32: {
            const float v = DVGF(arg, 0);
            std::memcpy(out, &v, 4);
            return 4;
        }
        case BufferType::F64: {
            const double v = DVGR(arg, 0);
            std::memcpy(out, &v, 8);
            return 8;
        }
        case BufferType::Bool:
            out[0] = DVGB(arg, 0) ? 1 : 0;
            return 1;
        case BufferType::U64: {
            // Stored as the signed 64-bit pattern of the value, which SetFromBytes reads back as
            // the same signed number.
            const int64_t v = ScriptValue_ToInt64(value);
            std::memcpy(out, &v, 8);
            return 8;
        }
        default:
            return 0;
    }
}

bool IsTextType(int32_t type) { return type == BufferType::String || type == BufferType::Text; }

// The text a value writes for a text type, or null when it has none.
const char* ValueText(const ScriptValue* value) {
    // Each listed kind asks DVGS for its text; any other kind answers null, which callers turn
    // into BadType or a silent return.
    switch (value->kind()) {
        case ValueKind::String:
        case ValueKind::Real:
        case ValueKind::Object:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Bool:
            return DVGS(const_cast<ScriptValue*>(value), 0);
        default:
            DVGS(const_cast<ScriptValue*>(value), 0);  // reports the wrong kind
            return nullptr;
    }
}

// Sets out from the stored bytes of a numeric type.
void SetFromBytes(int32_t type, const uint8_t* b, ScriptValue* out) {
    switch (type) {
        case BufferType::U8: out->setInt32(b[0]); break;
        case BufferType::S8: out->setInt32(static_cast<int8_t>(b[0])); break;
        case BufferType::Bool: out->setInt32(b[0]); break;
        case BufferType::U16: {
            uint16_t v;
            std::memcpy(&v, b, 2);
            out->setInt32(v);
            break;
        }
        case BufferType::S16: {
            int16_t v;
            std::memcpy(&v, b, 2);
            out->setInt32(v);
            break;
        }
        case BufferType::U32: {
            uint32_t v;
            std::memcpy(&v, b, 4);
            out->setInt64(v);
            break;
        }
        case BufferType::S32: {
            int32_t v;
            std::memcpy(&v, b, 4);
            out->setInt32(v);
            break;
        }
        case BufferType::F16: {
            uint16_t v;
            std::memcpy(&v, b, 2);
            out->setReal(static_cast<double>(HalfFloat_ToFloat(v)));
            break;
        }
        case BufferType::F32: {
            float v;
            std::memcpy(&v, b, 4);
            out->setReal(static_cast<double>(v));
            break;
        }
        case BufferType::F64: {
            double v;
            std::memcpy(&v, b, 8);
            out->setReal(v);
            break;
        }
        case BufferType::U64: {
            int64_t v;
            std::memcpy(&v, b, 8);
            out->setInt64(v);
            break;
        }
        default:
            break;
    }
}

// Text taken from the block need not end in a zero, because the read may stop at the block's end.
// The bytes are therefore copied into a terminated temporary first, and the temporary is freed
// once the string has been made.
void SetText(ScriptValue* out, const uint8_t* bytes, int64_t length) {
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(length) + 1));
    if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = 0;
    ScriptValue_Clear(out);
    ScriptValue_MakeString(out, copy);
    MM_FREE(copy);
}

// A block of size + alignment zeroed bytes and the aligned data pointer inside it.
// With clear false the caller sets every byte itself.
bool AllocateAligned(int64_t size, int32_t alignment, uint8_t** raw, uint8_t** data, bool clear = true) {
    const int64_t total = size + alignment;
    if (size < 0 || total > kBufferMaxSize + 1024) return false;
    *raw = static_cast<uint8_t*>(clear ? MM_ALLOC_CLEAR(static_cast<uint64_t>(total))
                                       : MM_ALLOC(static_cast<uint64_t>(total)));
    if (*raw == nullptr) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(*raw);
    const uintptr_t misalignment = address % static_cast<uintptr_t>(alignment);
    *data = *raw + (misalignment == 0 ? 0 : alignment - misalignment);
    return true;
}

}  // namespace

int32_t Buffer_SizeOf(int32_t type) {
    switch (type) {
        case BufferType::U8:
        case BufferType::S8:
        case BufferType::Bool:
            return 1;
        case BufferType::U16:
        case BufferType::S16:
        case BufferType::F16:
            return 2;
        case BufferType::U32:
        case BufferType::S32:
        case BufferType::F32:
            return 4;
        case BufferType::F64:
        case BufferType::U64:
            return 8;
        default:
            return 0;
    }
}

// Doubles from 1 until the request is reached: 5 goes 1, 2, 4, 8 and answers 8; 0 or a negative
// request answers 1; 3000 stops at 1024.
int32_t Buffer_RoundAlignment(int32_t requested) {
    int32_t a = 1;
    while (a < requested && a < 1024) a <<= 1;
    return a;
}

int32_t Buffer_CopyMemoryWrapped(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                                 int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                 bool destinationWraps, bool sourceWraps) {
    // Missing or empty blocks copy nothing and answer -1. A negative size means the whole source
    // length.
    if (destination == nullptr || source == nullptr || sourceLength <= 0 || destinationLength <= 0) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    int64_t so = sourceOffset;
    // A wrapping source whose range ends inside the block is then copied as a plain one: with
    // length 10, offset -3 becomes 7, and 3 bytes from there fit without wrapping.
    if (sourceWraps) {
        so = PositiveModulo(so, sourceLength);
        if (so + n <= sourceLength) sourceWraps = false;
    } else {
        // A plain source clamps its offset into the block and trims the count to what lies after
        // it.
        so = std::clamp<int64_t>(so, 0, sourceLength - 1);
        n = Min(n, sourceLength - so);
    }
    int64_t d = destinationOffset;
    if (destinationWraps) {
        d = PositiveModulo(d, destinationLength);
        if (d + n <= destinationLength) destinationWraps = false;
    } else {
        // A plain destination starts at 0 at the least, fails when the offset is past its end, and
        // trims the count to the room left.
        d = Max(d, 0);
        if (d >= destinationLength) return -1;
        n = Min(n, destinationLength - d);
    }
    if (!sourceWraps && !destinationWraps) {
        // memmove, so overlapping ranges, as in a copy within one block, come out right.
        if (n > 0) std::memmove(destination + d, source + so, static_cast<size_t>(n));
        return static_cast<int32_t>(d + n);
    }
    // Copies in chunks that stop at whichever block ends first, restarting that side at 0.
    // Destination length 10, offset 8, five plain bytes: a chunk of 2 fills 8..9 and wraps d to 0,
    // then a chunk of 3 fills 0..2, and 3 is answered.
    int64_t remaining = n;
    while (remaining > 0) {
        const int64_t chunk = Min(remaining, Min(destinationLength - d, sourceLength - so));
        std::memmove(destination + d, source + so, static_cast<size_t>(chunk));
        d += chunk;
        so += chunk;
        remaining -= chunk;
        if (d == destinationLength) d = 0;
        if (so == sourceLength) so = 0;
    }
    return static_cast<int32_t>(d);
}

// ---------------------------------------------------------------------------
// Construction

Buffer_Standard::Buffer_Standard() = default;

// A failed allocation leaves the buffer empty (size and capacity 0, no data) rather than failing
// the construction; a negative size is taken as 0.
Buffer_Standard::Buffer_Standard(int32_t size_, int32_t kind_, int32_t alignment_) {
    alignment = Buffer_RoundAlignment(alignment_);
    kind = kind_;
    if (size_ < 0) size_ = 0;
    if (AllocateAligned(size_, alignment, &raw, &data)) {
        size = size_;
        capacity = size_;
        allocated = static_cast<uint32_t>(size_ + alignment);
    }
}

// The memory is used at its own address: data is not rounded to the alignment, which here only
// governs positions. A null memory gives size 0.
Buffer_Standard::Buffer_Standard(uint8_t* memory, int32_t size_, int32_t kind_, int32_t alignment_, bool owns) {
    raw = memory;
    data = memory;
    size = memory != nullptr && size_ > 0 ? size_ : 0;
    capacity = size;
    allocated = static_cast<uint32_t>(size);
    kind = kind_;
    alignment = Buffer_RoundAlignment(alignment_);
    ownsMemory = owns;
}

// Memory the buffer wraps without owning is left to its owner.
Buffer_Standard::~Buffer_Standard() {
    if (ownsMemory && raw != nullptr) MM_FREE(raw);
    raw = nullptr;
    data = nullptr;
    size = 0;
    capacity = 0;
    allocated = 0;
    usedSize = 0;
    ScriptValue_Clear(&scratch);
}

// ---------------------------------------------------------------------------
// Helpers

void Buffer_Standard::AlignPosition() {
    // Alignments are powers of two and position and wrap offset never negative.
    const int64_t mask = alignment - 1;
    // Rounds the stream position (position plus the bytes already wrapped, modulo the alignment)
    // rather than the block position, so a wrap buffer whose size is not a multiple of the
    // alignment still aligns across passes. Alignment 4, wrapOffset 2, position 5: 7 rounds up to
    // 8, giving position 6.
    int64_t p = ((static_cast<int64_t>(position) + wrapOffset + mask) & ~mask) - wrapOffset;
    // Continuing that example with size 6: p 6 is one pass, wrapOffset becomes (2 + 6) mod 4 = 0
    // and p becomes 0, the same stream position 8. Other kinds keep p as it is, even past the
    // size.
    if (kind == BufferKind::Wrap && size > 0 && p >= size) {
        // Each pass over the end moves the wrap offset by the size.
        const int64_t passes = p / size;
        wrapOffset = static_cast<int32_t>(PositiveModulo(wrapOffset + (passes % alignment) * size, alignment));
        p -= passes * size;
    }
    position = ClampToInt32(p);
}

// Never lowers the mark and never lets it pass the size.
void Buffer_Standard::RaiseUsed(int64_t end) {
    const int64_t used = Min(size, Max(usedSize, end));
    usedSize = static_cast<int32_t>(used);
}

// size must be above 0; each caller checks that first.
int64_t Buffer_Standard::WrapIndex(int64_t offset) const { return PositiveModulo(offset, size); }

// Each time the position passes the end, the wrap offset grows by the size modulo the alignment,
// keeping the stream position that AlignPosition rounds, and the whole block counts as used.
void Buffer_Standard::WriteWrapping(const uint8_t* bytes, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        data[position] = bytes[i];
        if (++position >= size) {
            position = 0;
            wrapOffset = static_cast<int32_t>((static_cast<int64_t>(wrapOffset) + size) % alignment);
            usedSize = size;
        }
    }
}

// Wraps exactly as WriteWrapping does but leaves usedSize alone.
void Buffer_Standard::ReadWrapping(uint8_t* bytes, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        bytes[i] = data[position];
        if (++position >= size) {
            position = 0;
            wrapOffset = static_cast<int32_t>((static_cast<int64_t>(wrapOffset) + size) % alignment);
        }
    }
}

// ---------------------------------------------------------------------------
// Typed writes and reads

int32_t Buffer_Standard::WriteTyped(int32_t type, const ScriptValue* value) {
    // Aligns before the room check, so the value is both checked and stored at its aligned place.
    AlignPosition();
    // Only a grow buffer may write from the size onward; it resizes below.
    if (position >= size && kind != BufferKind::Grow) return BufferResult::NoRoom;
    if (type < 1 || type > 13) return BufferResult::BadType;
    uint8_t number[8];
    const uint8_t* bytes = number;
    int64_t length;
    if (IsTextType(type)) {
        const char* text = ValueText(value);
        if (text == nullptr) return BufferResult::BadType;
        bytes = reinterpret_cast<const uint8_t*>(text);
        // buffer_string stores its terminating zero and Text does not: "abc" takes 4 bytes as
        // String and 3 as Text.
        length = static_cast<int64_t>(std::strlen(text)) + (type == BufferType::String ? 1 : 0);
    } else {
        length = ConvertNumber(type, value, number, false);
    }
    const int64_t end = static_cast<int64_t>(position) + length;
    if (kind == BufferKind::Wrap) {
        // Only single bytes may leave the position at the size; everything
        // else wraps at once when it ends there.
        if (end > size || (type != BufferType::U8 && type != BufferType::S8)) {
            WriteWrapping(bytes, length);
        } else {
            // A single byte that fits may leave the position equal to the size; the next
            // AlignPosition wraps it to 0.
            data[position] = bytes[0];
            position = static_cast<int32_t>(end);
        }
        RaiseUsed(position);
        return BufferResult::Ok;
    }
    if (end > size) {
        if (kind != BufferKind::Grow || end > kBufferMaxSize) return BufferResult::NoRoom;
        // Doubling from a size of 0 never gets anywhere: start from the need.
        int64_t grown = size > 0 ? size : end;
        while (grown < end) grown *= 2;
        // From size 10 and end 25 the loop gives 20 then 40, and the buffer becomes 40 bytes, not
        // 25; Resize adds its own spare capacity beyond that.
        Resize(static_cast<int32_t>(Min(grown, kBufferMaxSize)));
        // Resize returns without change when allocation fails, so the room is checked again.
        if (end > size) return BufferResult::NoRoom;
    }
    if (length > 0) std::memcpy(data + position, bytes, static_cast<size_t>(length));
    position = static_cast<int32_t>(end);
    RaiseUsed(position);
    return BufferResult::Ok;
}

// Copies count bytes as they are, with no alignment and no conversion; a negative position counts
// as 0.
int32_t Buffer_Standard::WriteBlock(int32_t type, const uint8_t* bytes, int32_t count) {
    if (type != BufferType::U8) return BufferResult::OnlyBytes;
    if (count <= 0 || bytes == nullptr) return BufferResult::Ok;
    const int64_t start = Max(position, 0);
    const int64_t end = start + count;
    if (end > size) {
        if (kind != BufferKind::Grow || end > kBufferMaxSize) return BufferResult::NoRoom;
        // One step to the larger of double the size and the need: size 10, position 8, count 30
        // gives 38.
        Resize(static_cast<int32_t>(Min(Max(2 * static_cast<int64_t>(size), end), kBufferMaxSize)));
        if (end > size) return BufferResult::NoRoom;
    }
    std::memcpy(data + start, bytes, static_cast<size_t>(count));
    position = static_cast<int32_t>(end);
    RaiseUsed(end);
    return BufferResult::Ok;
}

int32_t Buffer_Standard::ReadTyped(int32_t type, ScriptValue* out) {
    // out starts as real 0 so every failure leaves a defined value.
    ScriptValue_Clear(out);
    out->setReal(0.0);
    AlignPosition();
    if (position < 0 || position >= size) {
        // A real -3 in out marks a read outside the data.
        out->setReal(-3.0);
        return BufferResult::BadType;
    }
    if (IsTextType(type)) {
        const uint8_t* start = data + position;
        const int64_t available = static_cast<int64_t>(size) - position;
        // The text ends at the first zero before the block's end, or at the end when there is
        // none; text reads do not wrap, even in a wrap buffer.
        const void* zero = std::memchr(start, 0, static_cast<size_t>(available));
        const int64_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - start : available;
        SetText(out, start, length);
        // Moves past the terminator as well, length + 1 bytes.
        position = ClampToInt32(static_cast<int64_t>(position) + length + 1);
        return BufferResult::Ok;
    }
    const int64_t length = Buffer_SizeOf(type);
    uint8_t bytes[8] = {};
    // A value crossing the end fails except in a wrap buffer, which reads the rest from offset 0:
    // size 10, alignment 4, position 8, a 4-byte value takes bytes 8, 9, 0, 1 and leaves position
    // 2 with wrap offset 2.
    if (static_cast<int64_t>(position) + length > size) {
        if (kind != BufferKind::Wrap) {
            out->setReal(-3.0);
            return BufferResult::BadType;
        }
        ReadWrapping(bytes, length);
    } else {
        if (length > 0) std::memcpy(bytes, data + position, static_cast<size_t>(length));
        position = static_cast<int32_t>(position + length);
        // A read ending exactly at the size wraps at once, matching what multi-byte writes do.
        if (kind == BufferKind::Wrap && position >= size) {
            position = 0;
            wrapOffset = static_cast<int32_t>((static_cast<int64_t>(wrapOffset) + size) % alignment);
        }
    }
    // An unknown type has read no bytes and leaves out at real 0.
    if (length == 0) return BufferResult::BadType;
    SetFromBytes(type, bytes, out);
    return BufferResult::Ok;
}

void Buffer_Standard::Read(int32_t type, ScriptValue* out) {
    // Serialisers get real 0 on every failure, replacing the -3 marker.
    if (ReadTyped(type, out) != BufferResult::Ok) {
        ScriptValue_Clear(out);
        out->setReal(0.0);
    }
}

int32_t Buffer_Standard::WriteText(const char* text) {
    // A null text writes this two-byte string, whose first character has code 4.
    static const char kNoText[2] = {4, 0};
    // The scratch value lets the text reuse WriteTyped's String path, terminator included;
    // clearing it before and after leaves nothing held between calls.
    ScriptValue_Clear(&scratch);
    ScriptValue_MakeString(&scratch, text != nullptr ? text : kNoText);
    const int32_t result = WriteTyped(BufferType::String, &scratch);
    ScriptValue_Clear(&scratch);
    return result;
}

char* Buffer_Standard::ReadText() {
    ScriptValue_Clear(&scratch);
    char* copy = nullptr;
    // Only a read that produced a string is copied; the caller owns the copy.
    if (ReadTyped(BufferType::String, &scratch) == BufferResult::Ok && scratch.is(ValueKind::String)) {
        const char* t = ScriptValue_Text(&scratch);
        const size_t n = t != nullptr ? std::strlen(t) : 0;
        copy = static_cast<char*>(MM_ALLOC(n + 1));
        if (n > 0) std::memcpy(copy, t, n);
        copy[n] = 0;
    }
    ScriptValue_Clear(&scratch);
    return copy;
}

char* Buffer_Standard::ReadString() {
    char* text = ReadText();
    // Never answers null: a failed read gives a new empty string.
    if (text != nullptr) return text;
    text = static_cast<char*>(MM_ALLOC(1));
    text[0] = 0;
    return text;
}

int64_t Buffer_Standard::BytesLeft() const {
    // Counted up to the used size, not the size, so bytes never written do not count; a position
    // past it gives 0.
    const int64_t left = static_cast<int64_t>(usedSize) - position;
    return left > 0 ? left : 0;
}

int64_t Buffer_Standard::Mark() const {
    // Each half goes through uint32_t so a negative position cannot sign-extend into the wrap
    // offset: position 5 with wrapOffset 3 packs as 0x0000000300000005. ReturnTo splits it the
    // same way.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(wrapOffset)) << 32 |
                                static_cast<uint32_t>(position));
}

void Buffer_Standard::ReturnTo(int64_t mark) {
    position = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(mark)));
    wrapOffset = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(mark) >> 32));
}

// ---------------------------------------------------------------------------
// Seek, peek, poke

int32_t Buffer_Standard::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case BufferSeek::Start:
            // A start seek clears the wrap offset, so alignment restarts from the block's start; a
            // negative offset gives 0.
            position = offset > 0 ? offset : 0;
            wrapOffset = 0;
            break;
        case BufferSeek::Relative: {
            int64_t p = static_cast<int64_t>(position) + offset;
            if (kind == BufferKind::Wrap && size > 0) {
                // Moving back over the start adds whole passes of the size, and each backward pass
                // shifts the wrap offset by alignment - size % alignment. Size 6, alignment 4,
                // position 1, offset -3: p -2 needs one pass, the wrap offset grows by 2, and the
                // position becomes 4.
                if (p < 0) {
                    const int64_t passes = (-p + size - 1) / size;
                    const int64_t step = alignment - (size % alignment);
                    wrapOffset = static_cast<int32_t>(PositiveModulo(wrapOffset + (passes % alignment) * step, alignment));
                    p += passes * size;
                } else if (p >= size) {
                    // Forward passes add the size each to the wrap offset, as in AlignPosition.
                    const int64_t passes = p / size;
                    wrapOffset = static_cast<int32_t>(PositiveModulo(wrapOffset + (passes % alignment) * size, alignment));
                    p -= passes * size;
                }
            } else if (p < 0) {
                // Other kinds stop at 0 but may move past the size; a later typed write there then
                // fails unless the buffer grows.
                p = 0;
            }
            position = ClampToInt32(p);
            break;
        }
        case BufferSeek::End:
            // Counts back from the end with the offset pinned to 0 .. size: size 100, offset 10
            // gives 90; a negative offset gives the size.
            position = static_cast<int32_t>(size - Min(Max(offset, 0), size));
            wrapOffset = 0;
            break;
        default:
            break;
    }
    return position;
}

void Buffer_Standard::Peek(int32_t offset, int32_t type, ScriptValue* out) {
    // Peek neither aligns nor moves the position. A negative offset or an empty buffer leaves out
    // as it was.
    if (offset < 0 || size <= 0) return;
    if (IsTextType(type)) {
        // Text types cannot be peeked and answer real 0.
        ScriptValue_Clear(out);
        out->setReal(0.0);
        return;
    }
    const int64_t length = Buffer_SizeOf(type);
    if (length == 0) return;
    uint8_t bytes[8];
    if (kind == BufferKind::Wrap) {
        // The offset is reduced modulo the size, and the value's bytes may run over the end back
        // to 0.
        int64_t at = WrapIndex(offset);
        for (int64_t i = 0; i < length; ++i) {
            bytes[i] = data[at];
            if (++at >= size) at = 0;
        }
    } else {
        // A value crossing the end of a non-wrap block leaves out as it was.
        if (static_cast<int64_t>(offset) + length > size) return;
        std::memcpy(bytes, data + offset, static_cast<size_t>(length));
    }
    ScriptValue_Clear(out);
    SetFromBytes(type, bytes, out);
}

void Buffer_Standard::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    // Nothing is written for a negative offset or bad type, and a value that would cross a
    // non-wrap block's end is dropped whole rather than cut.
    if (offset < 0 || type < 1 || type > 13) return;
    uint8_t number[8];
    const uint8_t* bytes = number;
    int64_t length;
    if (IsTextType(type)) {
        const char* text = ValueText(value);
        if (text == nullptr) return;
        bytes = reinterpret_cast<const uint8_t*>(text);
        length = static_cast<int64_t>(std::strlen(text)) + (type == BufferType::String ? 1 : 0);
    } else {
        length = ConvertNumber(type, value, number, false);
    }
    if (size <= 0) return;
    if (kind == BufferKind::Wrap) {
        int64_t at = WrapIndex(offset);
        for (int64_t i = 0; i < length; ++i) {
            data[at] = bytes[i];
            if (++at >= size) at = 0;
        }
        // The unwrapped end, capped by RaiseUsed at the size, so a poke at an offset past the size
        // counts the whole block as used.
        RaiseUsed(static_cast<int64_t>(offset) + length);
        return;
    }
    const int64_t end = static_cast<int64_t>(offset) + length;
    if (end > size) return;
    if (length > 0) std::memcpy(data + offset, bytes, static_cast<size_t>(length));
    RaiseUsed(end);
}

// ---------------------------------------------------------------------------
// Resize, copy, fill

void Buffer_Standard::Resize(int32_t newSize) {
    // On a failed allocation below, the size, position and contents all stay as they were.
    if (newSize < 0) return;
    // The block held serves while it has room, unless the buffer shrinks to
    // a small part of it (then the memory goes back). Wrapped memory that
    // the buffer does not own is never kept.
    const bool keepBlock = ownsMemory && data != nullptr && newSize <= capacity &&
                           static_cast<int64_t>(newSize) >= static_cast<int64_t>(capacity) / 4;
    // With capacity 100, sizes 25 to 100 keep the block, while 24 gets a new 24-byte block and 101
    // a larger one.
    if (keepBlock) {
        // Bytes past the size stay zero, so a later growth shows zeros.
        if (newSize < size) std::memset(data + newSize, 0, static_cast<size_t>(size - newSize));
    } else {
        // Growth takes at least twice the old room (past 64 MiB, 64 MiB
        // more), so a run of small growths moves the contents only a
        // logarithmic number of times.
        int64_t room = newSize;
        if (newSize > capacity) {
            const int64_t headroom = Min(capacity, kGrowthStepLimit);
            // Capacity 100 asked for 101 gets room 200; capacity 200 MiB asked for one more byte
            // gets 264 MiB; the room never passes kBufferMaxSize. A shrink takes exactly newSize.
            room = Min(Max(room, static_cast<int64_t>(capacity) + headroom), kBufferMaxSize);
        }
        uint8_t* newRaw = nullptr;
        uint8_t* newData = nullptr;
        // The block is taken uncleared because each byte is set just below: the kept contents are
        // copied and the rest zeroed.
        if (!AllocateAligned(room, alignment, &newRaw, &newData, false)) return;
        const int64_t keep = data != nullptr ? Min(newSize, size) : 0;
        if (keep > 0) std::memcpy(newData, data, static_cast<size_t>(keep));
        if (room > keep) std::memset(newData + keep, 0, static_cast<size_t>(room - keep));
        if (ownsMemory && raw != nullptr) MM_FREE(raw);
        raw = newRaw;
        data = newData;
        // After a reallocation the buffer owns its block even if it began over borrowed memory.
        ownsMemory = true;
        capacity = static_cast<int32_t>(room);
        allocated = static_cast<uint32_t>(room + alignment);
    }
    size = newSize;
    // A position no longer inside the block goes back to the start, and the wrap offset with it.
    if (position >= size) {
        position = 0;
        wrapOffset = 0;
    }
    // Keeps the used size within the new size and no lower than the position.
    usedSize = static_cast<int32_t>(Min(newSize, Max(usedSize, position)));
}

// The member form of Buffer_CopyMemoryWrapped, with one addition: a grow buffer allowed to grow is
// resized to hold the whole range and never wraps. Other buffers follow the wrapped rule against
// their own size.
int32_t Buffer_Standard::CopyFromMemory(const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                                        int32_t size_, int32_t destinationOffset, bool mayGrow,
                                        bool destinationWraps, bool sourceWraps) {
    if (source == nullptr || sourceLength <= 0) return -1;
    int64_t n = size_ < 0 ? sourceLength : size_;
    int64_t so = sourceOffset;
    if (sourceWraps) {
        so = PositiveModulo(so, sourceLength);
        if (so + n <= sourceLength) sourceWraps = false;
    }
    if (!sourceWraps) {
        so = std::clamp<int64_t>(so, 0, sourceLength - 1);
        n = Min(n, sourceLength - so);
    }
    int64_t d = destinationOffset;
    if (mayGrow && kind == BufferKind::Grow) {
        d = Max(d, 0);
        if (d + n > size) {
            if (d + n > kBufferMaxSize) return -1;
            // Resize makes the size exactly d + n; its spare room stays beyond the size.
            Resize(static_cast<int32_t>(d + n));
            if (d + n > size) return -1;
        }
        destinationWraps = false;
    } else {
        if (size <= 0 || data == nullptr) return -1;
        if (destinationWraps) {
            d = PositiveModulo(d, size);
            if (d + n <= size) destinationWraps = false;
        } else {
            d = Max(d, 0);
            if (d >= size) return -1;
            n = Min(n, size - d);
        }
    }
    // The block can only be missing here when nothing is copied, so this answers d then.
    if (data == nullptr) return n == 0 ? static_cast<int32_t>(d) : -1;
    const int64_t logicalEnd = d + n;
    int32_t endOffset;
    if (!sourceWraps && !destinationWraps) {
        if (n > 0) std::memmove(data + d, source + so, static_cast<size_t>(n));
        endOffset = static_cast<int32_t>(logicalEnd);
    } else {
        int64_t remaining = n;
        while (remaining > 0) {
            const int64_t chunk = Min(remaining, Min(size - d, sourceLength - so));
            std::memmove(data + d, source + so, static_cast<size_t>(chunk));
            d += chunk;
            so += chunk;
            remaining -= chunk;
            if (d == size) d = 0;
            if (so == sourceLength) so = 0;
        }
        endOffset = static_cast<int32_t>(d);
    }
    // The used size follows the unwrapped end, capped at the size.
    RaiseUsed(logicalEnd);
    return endOffset;
}

void Buffer_Standard::CopyTo(int32_t sourceOffset, int32_t size_, Buffer_Standard* destination,
                             int32_t destinationOffset) {
    if (destination == nullptr || data == nullptr) return;
    const bool mayGrow = destination->kind == BufferKind::Grow || destination->size == 0;
    // The whole source block is offered; the copy's answer is dropped.
    destination->CopyFromMemory(data, size, sourceOffset, size_, destinationOffset, mayGrow,
                                destination->kind == BufferKind::Wrap, kind == BufferKind::Wrap);
}

int32_t Buffer_Standard::Fill(int32_t offset, int32_t size_, int32_t type, const ScriptValue* value, int32_t stride,
                              bool zeroGaps) {
    // Answers 0 for an empty buffer, a bad type, or a value without bytes.
    if (size <= 0 || type < 1 || type > 13) return 0;
    uint8_t number[8];
    const uint8_t* element = number;
    int64_t elementLength;
    if (IsTextType(type)) {
        const char* text = ValueText(value);
        if (text == nullptr) return 0;
        element = reinterpret_cast<const uint8_t*>(text);
        elementLength = static_cast<int64_t>(std::strlen(text)) + (type == BufferType::String ? 1 : 0);
    } else {
        // Signed getters here let U16 and U32 fills take negative values as their bit patterns.
        elementLength = ConvertNumber(type, value, number, true);
    }
    if (elementLength <= 0) return 0;
    // A negative size fills from the offset to the end of the block; in a wrap buffer it covers
    // size bytes from the reduced offset, round the end.
    int64_t n = size_ < 0 ? size : size_;
    int64_t start = offset;
    if (kind == BufferKind::Wrap) {
        start = WrapIndex(start);
    } else {
        if (start < 0 || start >= size) return 0;
        n = Min(n, size - start);
    }
    if (n <= 0) return 0;
    // With a stride, each element starts stride bytes after the last and is cut to the stride if
    // longer.
    if (stride >= 1) elementLength = Min(elementLength, stride);
    const bool wraps = kind == BufferKind::Wrap;
    // Writes count bytes from at (null bytes writes zeros), reducing indexes modulo the size in a
    // wrap buffer, and raises the used size.
    auto put = [&](int64_t at, const uint8_t* bytes, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            const int64_t index = wraps ? (at + i) % size : at + i;
            data[index] = bytes != nullptr ? bytes[i] : 0;
        }
        RaiseUsed(at + count);
    };
    const int64_t end = start + n;
    int64_t walk = start;
    while (walk < end) {
        const int64_t elementStart = walk;
        bool wrote = false;
        // Without a stride an element is placed only where walk is a multiple of the alignment,
        // counted from the block start. Alignment 4, a 2-byte F16 over bytes 0..9: elements at 0,
        // 4 and 8, with gaps 2..3 and 6..7 zeroed when zeroGaps is set.
        if (walk + elementLength <= end && (stride >= 1 || walk % alignment == 0)) {
            put(walk, element, elementLength);
            walk += elementLength;
            wrote = true;
        }
        // Over bytes 0..8 instead, the same fill reaches walk 8 where 2 bytes do not fit; RoundUp
        // gives 8 again, so the target jumps to the end and byte 8 becomes a gap.
        int64_t target = stride >= 1 ? elementStart + stride : RoundUp(walk, alignment);
        // An aligned position where no whole element fits: the rest of the range is a gap.
        if (!wrote && target <= walk) target = end;
        if (target > end) target = end;
        if (target > walk) {
            if (zeroGaps) put(walk, nullptr, target - walk);
            walk = target;
        }
    }
    // Answers the bytes covered, not the number of elements.
    return static_cast<int32_t>(n);
}

// ---------------------------------------------------------------------------
// Raw element copies

int32_t Buffer_Standard::WriteRaw(const void* bytes, int32_t elementSize, int32_t count) {
    // The product is formed in 64 bits, so a count that overflows int32 is refused instead of
    // passing as small.
    const int64_t n64 = static_cast<int64_t>(elementSize) * count;
    if (bytes == nullptr || n64 <= 0 || n64 > kBufferMaxSize) return 0;
    int64_t n = n64;
    const auto* src = static_cast<const uint8_t*>(bytes);
    // A wrap buffer takes every byte, in chunks up to the end and then from 0, so more bytes than
    // the size leave only the last pass; the position ends after the last byte.
    if (kind == BufferKind::Wrap) {
        if (size <= 0) return 0;
        int64_t at = WrapIndex(position);
        for (int64_t done = 0; done < n;) {
            const int64_t chunk = Min(n - done, size - at);
            std::memcpy(data + at, src + done, static_cast<size_t>(chunk));
            done += chunk;
            at = (at + chunk) % size;
            // A chunk ending at the size makes at 0, which means the whole block is used.
            RaiseUsed(at == 0 ? size : at);
        }
        position = static_cast<int32_t>(at);
        return static_cast<int32_t>(n);
    }
    const int64_t start = Max(position, 0);
    if (kind == BufferKind::Grow && start + n > size) {
        if (start + n > kBufferMaxSize) return 0;
        // Grows to exactly the need; a failed Resize leaves the size short and the copy below is
        // trimmed.
        Resize(static_cast<int32_t>(start + n));
    }
    // A position at or past the end copies nothing but keeps the position, with a negative one
    // moved to 0.
    if (start >= size) {
        position = static_cast<int32_t>(start);
        return 0;
    }
    n = Min(n, size - start);
    std::memcpy(data + start, src, static_cast<size_t>(n));
    position = static_cast<int32_t>(start + n);
    RaiseUsed(position);
    return static_cast<int32_t>(n);
}

int32_t Buffer_Standard::ReadRaw(void* destination, int32_t elementSize, int32_t count) {
    // Reads up to the size, not the used size; wrap buffers read round the block as often as the
    // count needs.
    const int64_t n64 = static_cast<int64_t>(elementSize) * count;
    if (destination == nullptr || n64 <= 0) return 0;
    int64_t n = n64;
    auto* out = static_cast<uint8_t*>(destination);
    if (kind == BufferKind::Wrap) {
        if (size <= 0) return 0;
        int64_t at = WrapIndex(position);
        for (int64_t done = 0; done < n;) {
            const int64_t chunk = Min(n - done, size - at);
            std::memcpy(out + done, data + at, static_cast<size_t>(chunk));
            done += chunk;
            at = (at + chunk) % size;
        }
        position = static_cast<int32_t>(at);
        // The count may exceed the size in a wrap buffer, so the answer is capped to fit int32.
        return static_cast<int32_t>(Min(n, kBufferMaxSize));
    }
    const int64_t start = Max(position, 0);
    if (start >= size) {
        position = static_cast<int32_t>(start);
        return 0;
    }
    n = Min(n, size - start);
    std::memcpy(out, data + start, static_cast<size_t>(n));
    position = static_cast<int32_t>(start + n);
    return static_cast<int32_t>(n);
}

// ---------------------------------------------------------------------------
// Buffer_Fast

int32_t Buffer_Fast::WriteTyped(int32_t type, const ScriptValue* value) {
    // Bytes only, with no alignment, growth or wrap; the value is cut to its low 8 bits.
    if (type != BufferType::U8) return BufferResult::OnlyBytes;
    if (position < 0 || position >= size) return BufferResult::NoRoom;
    data[position] = static_cast<uint8_t>(DVGI32(const_cast<ScriptValue*>(value), 0));
    ++position;
    // The used size covers the byte just written.
    if (position > usedSize) usedSize = position;
    return BufferResult::Ok;
}

int32_t Buffer_Fast::ReadTyped(int32_t type, ScriptValue* out) {
    ScriptValue_Clear(out);
    out->setReal(0.0);
    if (type != BufferType::U8) return BufferResult::OnlyBytes;
    if (position < 0 || position >= size) return BufferResult::NoRoom;
    // Answers the byte as a real, where Buffer_Standard answers an integer.
    out->setReal(data[position]);
    ++position;
    return BufferResult::Ok;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, ScriptValue* out) {
    ScriptValue_Clear(out);
    out->setReal(0.0);
    // Unlike Buffer_Standard::Peek, out is always reset: real 0 outside the block or for another
    // type.
    if (type == BufferType::U8 && offset >= 0 && offset < size) out->setReal(data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    if (type != BufferType::U8 || offset < 0 || offset >= size) return;
    // Raises the used size directly, without RaiseUsed's cap, since offset is already below the
    // size.
    if (offset + 1 > usedSize) usedSize = offset + 1;
    data[offset] = static_cast<uint8_t>(DVGI32(const_cast<ScriptValue*>(value), 0));
}
