// Byte buffers: a block of bytes with a read/write position, an alignment and
// a kind that decides what happens at the end of the block. Scripts reach
// them through handles (buffer.h); the engine's serialisers see the narrow
// IBuffer interface. Multi-byte values are stored little-endian.
//
// Every offset and size is a 32-bit signed integer; sums are formed in 64
// bits, so an offset or length near 2^31 can never pass a bounds check by
// overflowing.
#pragma once

#include <cstdint>

#include "engine/script/ibuffer.h"

namespace BufferKind {
constexpr int32_t Fixed = 0;
constexpr int32_t Grow = 1;
constexpr int32_t Wrap = 2;
constexpr int32_t Fast = 3;
constexpr int32_t VBuffer = 4;
}  // namespace BufferKind

namespace BufferType {
constexpr int32_t U8 = 1;
constexpr int32_t S8 = 2;
constexpr int32_t U16 = 3;
constexpr int32_t S16 = 4;
constexpr int32_t U32 = 5;
constexpr int32_t S32 = 6;
constexpr int32_t F16 = 7;
constexpr int32_t F32 = 8;
constexpr int32_t F64 = 9;
constexpr int32_t Bool = 10;
constexpr int32_t String = 11;
constexpr int32_t U64 = 12;
constexpr int32_t Text = 13;
}  // namespace BufferType

namespace BufferSeek {
constexpr int32_t Start = 0;
constexpr int32_t Relative = 1;
constexpr int32_t End = 2;
}  // namespace BufferSeek

// Result codes of the writes and reads.
namespace BufferResult {
constexpr int32_t Ok = 0;
constexpr int32_t BadType = -1;  // unknown type, no text, or (reads) outside the data
constexpr int32_t NoRoom = -2;
constexpr int32_t OnlyBytes = -4;
}  // namespace BufferResult

// The largest block a buffer may hold.
constexpr int64_t kBufferMaxSize = 0x7FFFFFFF;

// Stored bytes of a data type; 0 for the two text types and unknown types.
int32_t Buffer_SizeOf(int32_t type);
// The smallest power of two not below the request, within 1 to 1024.
int32_t Buffer_RoundAlignment(int32_t requested);

// The copying rule of every load, decode and copy, for two plain blocks
// (neither grows). Answers the destination offset after the copy, or -1.
int32_t Buffer_CopyMemoryWrapped(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                                 int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                 bool destinationWraps, bool sourceWraps);

// Surface transfers reach the graphics device through the area that installs
// these (the buffer builtins do); until then a surface never exists.
struct BufferSurfaceAccess {
    // Width and height of a live surface; false when the surface does not exist.
    bool (*size)(int32_t surface, int32_t* width, int32_t* height);
    // A new memory-manager block of width x height RGBA bytes, top row first, or null.
    uint8_t* (*readPixels)(int32_t surface);
    // Replaces the surface's pixels with width x height RGBA bytes.
    void (*writePixels)(int32_t surface, const uint8_t* rgba);
};
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access);

// The most bytes a decompression may produce (default 256 MiB); a stream
// that inflates to more fails cleanly.
void Buffer_SetDecompressLimit(int64_t bytes);
int64_t Buffer_DecompressLimit();

class Buffer_Standard : public IBuffer {
public:
    // Empty: size 0, no block, alignment 1, kind grow (filled by a load or a decode).
    Buffer_Standard();
    // A zeroed block of size bytes at the rounded alignment.
    Buffer_Standard(int32_t size, int32_t kind, int32_t alignment);
    // Over the given memory as it stands; owns says whether the buffer frees it.
    Buffer_Standard(uint8_t* memory, int32_t size, int32_t kind, int32_t alignment, bool owns);
    ~Buffer_Standard() override;
    Buffer_Standard(const Buffer_Standard&) = delete;
    Buffer_Standard& operator=(const Buffer_Standard&) = delete;

    // Typed write at the position: 0, -1 (unknown type or no text), -2 (no room).
    virtual int32_t WriteTyped(int32_t type, const ScriptValue* value);
    // count raw bytes at the position (type must be buffer_u8, else -4); no alignment.
    int32_t WriteBlock(int32_t type, const uint8_t* bytes, int32_t count);
    // Typed read at the position: 0; -1 with out real -3 outside the data.
    virtual int32_t ReadTyped(int32_t type, ScriptValue* out);
    // The new position.
    int32_t Seek(int32_t base, int32_t offset);
    // Reads at an offset without moving; out is set only when the range is inside.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue* out);
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue* value);
    // A negative size is refused. Every growth of a buffer comes here: the
    // block is kept while it has room, and a new block gets room to grow
    // (at least twice the old one), so appending n bytes in small pieces
    // moves the contents about log2(n) times. The size is exactly newSize
    // either way; bytes from the size to the capacity are always zero.
    void Resize(int32_t newSize);
    void CopyTo(int32_t sourceOffset, int32_t size, Buffer_Standard* destination, int32_t destinationOffset);
    // Bytes covered; stride -1 aligns elements, zeroGaps clears what lies between.
    int32_t Fill(int32_t offset, int32_t size, int32_t type, const ScriptValue* value, int32_t stride, bool zeroGaps);

    // Transfers (buffer_transfer.cpp).
    bool Save(const char* name, int32_t offset, int32_t size);
    bool Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset);
    void Base64Encode(ScriptValue* out, int32_t offset, int32_t size);
    bool Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    void Md5(ScriptValue* out, int32_t offset, int32_t size);
    void Sha1(ScriptValue* out, int32_t offset, int32_t size);
    void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo);
    void SetSurface(int32_t surface, int32_t offset, int32_t modulo);
    // New memory-manager blocks owned by the caller, or null.
    uint8_t* Compress(int32_t offset, int32_t size, int32_t* outLength);
    uint8_t* Decompress(int32_t* outLength);

    // Answers the destination offset after the copy, or -1 when nothing could be copied.
    int32_t CopyFromMemory(const uint8_t* source, int32_t sourceLength, int32_t sourceOffset, int32_t size,
                           int32_t destinationOffset, bool mayGrow, bool destinationWraps, bool sourceWraps);
    // Raw element copies at the position without alignment; bytes copied.
    int32_t WriteRaw(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadRaw(void* destination, int32_t elementSize, int32_t count);
    // Writes the text as buffer_string (a null text writes the text of code 4).
    int32_t WriteText(const char* text);
    // A new memory-manager copy of a buffer_string read, or null.
    char* ReadText();

    // The engine serialisers' interface: reads outside the data give 0 and
    // the empty text.
    void Write(int32_t type, const ScriptValue* value) override { WriteTyped(type, value); }
    void Read(int32_t type, ScriptValue* out) override;
    void WriteString(const char* text) override { WriteText(text); }
    char* ReadString() override;
    int64_t BytesLeft() const override;
    // The position with a wrap buffer's wrap offset (which decides where an
    // aligned read lands) in the high half.
    int64_t Mark() const override;
    void ReturnTo(int64_t mark) override;

    bool IsFast() const { return kind == BufferKind::Fast; }

    uint8_t* raw = nullptr;   // the block as allocated, or the wrapped memory
    uint32_t allocated = 0;   // capacity + alignment
    uint8_t* data = nullptr;  // raw rounded up to the alignment; offsets count from here
    int32_t size = 0;
    int32_t capacity = 0;  // bytes the block holds from the data pointer, never below the size
    int32_t alignment = 1;
    int32_t kind = BufferKind::Grow;
    int32_t position = 0;
    int32_t usedSize = 0;    // high-water mark of bytes written, never above size
    int32_t wrapOffset = 0;  // wrap buffers: bytes wrapped past the end, modulo the alignment
    bool ownsMemory = true;
    int32_t referenceCount = 0;  // asynchronous loads that will still write here

protected:
    void AlignPosition();
    // Raises the used size to end (capped at the size).
    void RaiseUsed(int64_t end);
    // Reduces an offset of a wrap buffer into 0 .. size - 1 (size > 0).
    int64_t WrapIndex(int64_t offset) const;
    // Writes n bytes one by one at the position, wrapping at the end.
    void WriteWrapping(const uint8_t* bytes, int64_t n);
    void ReadWrapping(uint8_t* bytes, int64_t n);
};

// Bytes only, one at a time: no alignment, no type dispatch, no wrapping.
class Buffer_Fast final : public Buffer_Standard {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : Buffer_Standard(size, BufferKind::Fast, alignment) {}
    int32_t WriteTyped(int32_t type, const ScriptValue* value) override;
    int32_t ReadTyped(int32_t type, ScriptValue* out) override;
    void Peek(int32_t offset, int32_t type, ScriptValue* out) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue* value) override;
};
