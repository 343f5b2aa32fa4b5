// Byte buffer semantics: alignment, kinds at the end of the block, typed
// values, seeks, peeks, pokes, fills and copies.
#include "engine/data/byte_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/buffers/half_float.h"
#include "engine/data/files/buffered_file.h"
#include "engine/foundation/memory_manager.h"

namespace data_byte_buffer_test {

namespace {

// Every written value starts as a real, so any conversion a case checks is done by the buffer's
// typed write.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// Reads a value and answers it as a double (with its kind) and the code.
struct ReadBack {
    // Result of ReadTyped: 0 on success, otherwise a BufferResult code such as BadType.
    int32_t code;
    // The kind the output was left with, so a case can tell Int32, Int64 and Real apart.
    ValueKind kind;
    // The numeric content as a double; it stays 0 when the output is of any other kind.
    double value;
};
// The output starts undefined and is freed before returning, so string reads leave nothing
// allocated. Int32, Int64 and Real outputs are folded into one double for comparison.
ReadBack ReadAs(Buffer_Standard& b, int32_t type) {
    ScriptValue out = ScriptValue::Undefined();
    // A braced initializer list is evaluated left to right, so ReadTyped has filled out before
    // out.kind() is taken.
    ReadBack r{b.ReadTyped(type, &out), out.kind(), 0};
    if (out.is(ValueKind::Int32)) r.value = out.i32;
    else if (out.is(ValueKind::Int64)) r.value = static_cast<double>(out.i64);
    else if (out.is(ValueKind::Real)) r.value = out.real;
    ScriptValue_Free(&out);
    return r;
}

// Copies the whole block up to size, not just the usedSize bytes, so untouched bytes show in
// comparisons.
std::vector<uint8_t> Bytes(const Buffer_Standard& b) { return std::vector<uint8_t>(b.data, b.data + b.size); }

// Each request is checked twice: through Buffer_RoundAlignment, and through a constructed buffer
// whose block address must be a multiple of the result. 3 rounds up to 4, 600 up to 1024, 5000 is
// capped at 1024, and zero or negative requests give 1.
TEST(ByteBufferTest, AlignmentRoundsUpToAPowerOfTwoWithinOneTo1024) {
    const struct {
        int32_t requested, expected;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {9, 16}, {17, 32}, {33, 64},
                 {65, 128}, {129, 256}, {257, 512}, {600, 1024}, {1024, 1024}, {5000, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(Buffer_RoundAlignment(c.requested), c.expected) << c.requested;
        // Eight bytes are enough; only the alignment field and the block address are checked.
        Buffer_Standard b(8, BufferKind::Fixed, c.requested);
        EXPECT_EQ(b.alignment, c.expected);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % static_cast<uintptr_t>(c.expected), 0u) << c.requested;
    }
}

// Every numeric type written at position 0 of its own buffer: stored bytes
// (little-endian) and the kind and value it reads back as.
TEST(ByteBufferTest, TypedValuesStoreTheirBytesAndReadBackWithTheirKinds) {
    // Worked cases: U8 300 keeps only the low byte, 300 - 256 = 44; Bool 0.7 stores 1; U32
    // 4294967295 does not fit an Int32 and reads back as Int64, while U16 65535 still reads as
    // Int32.
    const struct {
        int32_t type;
        double written;
        // The expected leading bytes of the block, lowest address first.
        std::vector<uint8_t> stored;
        ValueKind kind;
        double read;
    } cases[] = {
        {BufferType::U8, 300, {0x2C}, ValueKind::Int32, 44},
        {BufferType::S8, -2, {0xFE}, ValueKind::Int32, -2},
        {BufferType::U16, 65535, {0xFF, 0xFF}, ValueKind::Int32, 65535},
        {BufferType::S16, -2, {0xFE, 0xFF}, ValueKind::Int32, -2},
        {BufferType::U32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, ValueKind::Int64, 4294967295.0},
        {BufferType::S32, -1, {0xFF, 0xFF, 0xFF, 0xFF}, ValueKind::Int32, -1},
        {BufferType::F16, 1.0, {0x00, 0x3C}, ValueKind::Real, 1.0},
        {BufferType::F32, 0.5, {0x00, 0x00, 0x00, 0x3F}, ValueKind::Real, 0.5},
        {BufferType::F64, -2.0, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}, ValueKind::Real, -2.0},
        {BufferType::Bool, 0.7, {0x01}, ValueKind::Int32, 1},
        {BufferType::U64, 4294967296.0, {0, 0, 0, 0, 1, 0, 0, 0}, ValueKind::Int64, 4294967296.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Alignment 1, so no padding moves the value away from position 0.
        Buffer_Standard b(8, BufferKind::Fixed, 1);
        const ScriptValue v = R(c.written);
        ASSERT_EQ(b.WriteTyped(c.type, &v), 0);
        // The position moves by exactly the element size, with no padding after the value.
        EXPECT_EQ(b.position, Buffer_SizeOf(c.type));
        EXPECT_EQ(std::vector<uint8_t>(b.data, b.data + c.stored.size()), c.stored);
        // usedSize is the end of the written bytes, which here is also the element size.
        EXPECT_EQ(b.usedSize, Buffer_SizeOf(c.type));
        b.Seek(BufferSeek::Start, 0);
        const ReadBack r = ReadAs(b, c.type);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.kind, c.kind);
        // Exact equality holds because every written value is representable in its type.
        EXPECT_EQ(r.value, c.read);
    }
}

// 65504 is the largest finite binary16 value. 65520 lies exactly halfway to the next step and
// rounds to infinity, while -65519 is below halfway and rounds back to -65504. 1e-14 is under half
// of 2^-24 and flushes to a zero that keeps its sign, and 2^-24 itself gives the smallest
// subnormal.
TEST(ByteBufferTest, HalfFloatsRoundAndSaturateAsBinary16) {
    const struct {
        float value;
        uint16_t half;
    } writes[] = {{1.0f, 0x3C00},   {65504.0f, 0x7BFF}, {70000.0f, 0x7C00}, {65520.0f, 0x7C00},
                  {-65519.0f, 0xFBFF}, {1e-14f, 0x0000}, {-1e-14f, 0x8000}, {std::ldexp(1.0f, -24), 0x0001},
                  {std::numeric_limits<float>::infinity(), 0x7C00}, {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
                  {-std::numeric_limits<float>::quiet_NaN(), 0xFE00}, {std::numeric_limits<float>::signaling_NaN(), 0x7C00}};
    for (const auto& w : writes) EXPECT_EQ(HalfFloat_FromFloat(w.value), w.half) << w.value;
    // 0x0001 and 0x03FF are the smallest and largest subnormals, 1 and 1023 times 2^-24.
    EXPECT_EQ(HalfFloat_ToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfFloat_ToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(HalfFloat_ToFloat(0xC000), -2.0f);
    EXPECT_TRUE(std::isinf(HalfFloat_ToFloat(0xFC00)) && HalfFloat_ToFloat(0xFC00) < 0);
    EXPECT_TRUE(std::isnan(HalfFloat_ToFloat(0x7E00)));
    // Every finite binary16 value survives the trip out and back.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        // Patterns with every exponent bit set, the infinities and NaNs, are left out. The counter
        // is 32 bits wide so the loop can reach 0x10000 without wrapping.
        if ((h & 0x7C00) == 0x7C00) continue;
        ASSERT_EQ(HalfFloat_FromFloat(HalfFloat_ToFloat(static_cast<uint16_t>(h))), h) << h;
    }
}

TEST(ByteBufferTest, FixedBufferKeepsTheAlignedPositionWhenAWriteDoesNotFit) {
    Buffer_Standard b(4, BufferKind::Fixed, 4);
    const ScriptValue one = R(1);
    ASSERT_EQ(b.WriteTyped(BufferType::U8, &one), 0);
    // The U8 left the position at 1. The U32 first aligns it up to 4, finds no 4 bytes left there,
    // and answers NoRoom.
    EXPECT_EQ(b.WriteTyped(BufferType::U32, &one), BufferResult::NoRoom);
    // The aligned position stays although nothing was written, and the padding does not raise
    // usedSize above the one byte written.
    EXPECT_EQ(b.position, 4);
    EXPECT_EQ(b.usedSize, 1);
}

// Size 10, alignment 4: the three words go to stream positions 0, 4 and 8. The last is split
// across bytes 8, 9, 0 and 1, which leaves the position at 2.
TEST(ByteBufferTest, WrapBufferWrapsValuesAcrossTheEndAndKeepsStreamAlignment) {
    Buffer_Standard b(10, BufferKind::Wrap, 4);
    const ScriptValue values[] = {R(0x11111111), R(0x22222222), R(0x33333333)};
    for (const ScriptValue& v : values) ASSERT_EQ(b.WriteTyped(BufferType::U32, &v), 0);
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.wrapOffset, 2);
    EXPECT_EQ(b.data[8], 0x33);
    EXPECT_EQ(b.data[1], 0x33);
    const ScriptValue byte = R(0xAB);
    // The byte goes to stream position 12, offset 2. Alignment is counted on the stream position,
    // not the offset, so the next word skips to offset 6 rather than 4.
    ASSERT_EQ(b.WriteTyped(BufferType::U8, &byte), 0);
    EXPECT_EQ(b.data[2], 0xAB);
    const ScriptValue word = R(0x44332211);
    ASSERT_EQ(b.WriteTyped(BufferType::U32, &word), 0);  // stream position 16: offset 6
    EXPECT_EQ(std::vector<uint8_t>(b.data + 6, b.data + 10), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    // The word ends at stream position 20, which maps back to offset 0.
    EXPECT_EQ(b.position, 0);
    // Bytes written past the end before wrapping count as used.
    EXPECT_EQ(b.usedSize, 10);

    // A single byte may stop at the end; a bool there wraps at once.
    Buffer_Standard c(2, BufferKind::Wrap, 1);
    // Position 1 is the last byte of a 2-byte buffer.
    c.Seek(BufferSeek::Start, 1);
    ASSERT_EQ(c.WriteTyped(BufferType::U8, &byte), 0);
    // The U8 leaves the position at 2, equal to the size, rather than wrapping it to 0.
    EXPECT_EQ(c.position, 2);
    c.Seek(BufferSeek::Start, 1);
    // The same one-byte write as a Bool wraps straight to 0.
    ASSERT_EQ(c.WriteTyped(BufferType::Bool, &byte), 0);
    EXPECT_EQ(c.position, 0);
}

TEST(ByteBufferTest, GrowBuffersDoubleAndAnEmptyOneGrowsToTheNeed) {
    Buffer_Standard b(10, BufferKind::Grow, 1);
    b.Seek(BufferSeek::Start, 9);
    const ScriptValue v = R(7);
    // A U32 at position 9 needs 13 bytes; doubling from 10 to 20 covers that, and usedSize is 13.
    ASSERT_EQ(b.WriteTyped(BufferType::U32, &v), 0);
    EXPECT_EQ(b.size, 20);
    EXPECT_EQ(b.usedSize, 13);

    Buffer_Standard empty(0, BufferKind::Grow, 1);
    // An empty grow buffer cannot double from 0, so it must grow to at least the 8 bytes the F64
    // needs.
    ASSERT_EQ(empty.WriteTyped(BufferType::F64, &v), 0);
    EXPECT_GE(empty.size, 8);
    empty.Seek(BufferSeek::Start, 0);
    EXPECT_EQ(ReadAs(empty, BufferType::F64).value, 7);
    // The text value is built in a lambda so it can be const; it is freed by hand at the end.
    const ScriptValue text = [] {
        ScriptValue t = ScriptValue::Undefined();
        ScriptValue_MakeString(&t, "hello world");
        return t;
    }();
    // A default-constructed buffer accepts the string write, so it can grow from nothing.
    Buffer_Standard fromNothing;
    ASSERT_EQ(fromNothing.WriteTyped(BufferType::String, &text), 0);
    // The 11 characters of "hello world" plus a terminating zero: a String write stores the
    // terminator.
    EXPECT_EQ(fromNothing.usedSize, 12);
    ScriptValue_Free(const_cast<ScriptValue*>(&text));
}

// A wrap buffer of size 0 must never reduce anything modulo its size.
TEST(ByteBufferTest, EmptyWrapBufferRefusesEverythingWithoutDividingByZero) {
    // Every call below on this 0-byte wrap buffer must return without reducing anything modulo 0.
    Buffer_Standard b(0, BufferKind::Wrap, 4);
    const ScriptValue v = R(5);
    EXPECT_EQ(b.WriteTyped(BufferType::U32, &v), BufferResult::NoRoom);
    // A failed read still fills the output with -3, as a read past the end of a fixed buffer does.
    EXPECT_EQ(ReadAs(b, BufferType::U8).value, -3);
    ScriptValue out = R(42);
    b.Peek(3, BufferType::U8, &out);
    // Peek leaves the output untouched when nothing can be read.
    EXPECT_EQ(out.real, 42);
    b.Poke(3, BufferType::U8, &v);
    EXPECT_EQ(b.Seek(BufferSeek::Relative, -7), 0);
    // Relative seeks clamp at 0 from below but are not reduced modulo the size, so 0 + 9 stays 9.
    EXPECT_EQ(b.Seek(BufferSeek::Relative, 9), 9);
    // A fill to the end, size -1, covers no bytes and returns 0.
    EXPECT_EQ(b.Fill(0, -1, BufferType::U8, &v, -1, true), 0);
    uint8_t raw[4];
    // Raw reads and writes both move 0 of the 4 bytes asked for.
    EXPECT_EQ(b.ReadRaw(raw, 1, 4), 0);
    EXPECT_EQ(b.WriteRaw(raw, 1, 4), 0);
    ScriptValue digest = ScriptValue::Undefined();
    // The digests are not checked; the calls only have to return.
    b.Sha1(&digest, 5, -1);
    b.Md5(&digest, 5, -1);
    ScriptValue_Free(&digest);
    b.CopyFromMemory(raw, 4, 0, 4, 3, false, true, false);
}

TEST(ByteBufferTest, ReadsOutsideTheDataGiveMinusThreeAndTextsStopAtTheEnd) {
    Buffer_Standard b(2, BufferKind::Fixed, 1);
    b.Seek(BufferSeek::Start, 2);
    const ReadBack past = ReadAs(b, BufferType::U8);
    // Position 2 is the end of a 2-byte buffer: ReadTyped answers BadType, sets the value to -3
    // and does not move.
    EXPECT_EQ(past.code, BufferResult::BadType);
    EXPECT_EQ(past.value, -3);
    EXPECT_EQ(b.position, 2);

    b.data[0] = 'h';
    b.data[1] = 'i';
    b.Seek(BufferSeek::Start, 0);
    ScriptValue out = ScriptValue::Undefined();
    // The two characters have no terminator in the block; the read stops at the end of the data.
    ASSERT_EQ(b.ReadTyped(BufferType::String, &out), 0);
    EXPECT_STREQ(ScriptValue_Text(&out), "hi");
    // The position lands at 3, one past the size, as if a terminator had been consumed.
    EXPECT_EQ(b.position, 3);
    ScriptValue_Free(&out);
    // The engine's interface reads past the end as 0 and the empty text.
    b.Read(BufferType::S32, &out);
    EXPECT_EQ(out.real, 0);
    char* text = b.ReadString();
    EXPECT_STREQ(text, "");
    // The returned text belongs to the caller and goes back through the engine's memory manager.
    MM_FREE(text);
}

TEST(ByteBufferTest, SeeksFromEachBase) {
    const struct {
        // Fixed buffer of size 10: End with +3 gives 10 - 3 = 7, End with -3 is capped at 10, End
        // with 30 is clamped to 0, Start with -5 gives 0, and Relative +30 from 2 is not capped,
        // giving 32. Wrap buffer: 2 - 5 wraps to 7, and 8 + 25 = 33 wraps to 3. An unknown base,
        // 9, leaves the position at 6.
        int32_t kind, start, base, offset, expected;
    } cases[] = {
        {BufferKind::Fixed, 0, BufferSeek::End, 3, 7},        {BufferKind::Fixed, 4, BufferSeek::Start, -5, 0},
        {BufferKind::Wrap, 2, BufferSeek::Relative, -5, 7},   {BufferKind::Wrap, 8, BufferSeek::Relative, 25, 3},
        {BufferKind::Fixed, 2, BufferSeek::Relative, -5, 0},  {BufferKind::Fixed, 2, BufferSeek::Relative, 30, 32},
        {BufferKind::Fixed, 0, BufferSeek::End, 30, 0},       {BufferKind::Fixed, 0, BufferSeek::End, -3, 10},
        {BufferKind::Fixed, 6, 9, 3, 6},
        // Near 2^31 the position saturates instead of overflowing.
        {BufferKind::Fixed, 0x7FFFFFF0, BufferSeek::Relative, 0x7FFFFFF0, 0x7FFFFFFF},
    };
    // Each case starts with a Start seek, then checks what the second seek returns.
    for (const auto& c : cases) {
        Buffer_Standard b(10, c.kind, 1);
        b.Seek(BufferSeek::Start, c.start);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.kind << " " << c.start << " " << c.base << " " << c.offset;
    }
}

TEST(ByteBufferTest, PeekAndPokeStayInsideOrWrapAndNeverMoveThePosition) {
    Buffer_Standard fixed(4, BufferKind::Fixed, 1);
    std::memcpy(fixed.data, "\x01\x02\x03\x04", 4);
    ScriptValue out = R(99);
    // A U16 at 3 of a 4-byte fixed buffer would need byte 4, so the Peek is refused and out keeps
    // 99.
    fixed.Peek(3, BufferType::U16, &out);
    EXPECT_EQ(out.real, 99);
    // Bytes 2 and 3 read little-endian: 0x03 + 0x04 * 256 = 0x0403.
    fixed.Peek(2, BufferType::U16, &out);
    EXPECT_EQ(out.i32, 0x0403);

    Buffer_Standard wrap(4, BufferKind::Wrap, 1);
    std::memcpy(wrap.data, "\x01\x02\x03\x04", 4);
    // In a wrap buffer the second byte comes from offset 0, giving 0x04 + 0x01 * 256.
    wrap.Peek(3, BufferType::U16, &out);
    EXPECT_EQ(out.i32, 0x0104);
    const ScriptValue v = R(0xBBAA);
    // Offset 7 reduces to 3 in 4 bytes; the low byte goes to 3 and the high byte wraps to 0.
    wrap.Poke(7, BufferType::U16, &v);
    EXPECT_EQ(wrap.data[3], 0xAA);
    EXPECT_EQ(wrap.data[0], 0xBB);
    // Peek and Poke use their own offset and never move the position.
    EXPECT_EQ(wrap.position, 0);

    // Offsets near 2^31 never pass the bounds checks.
    const ScriptValue big = R(1);
    // For each of these offsets, offset plus element size would pass 2^31. Every call must be
    // refused rather than wrapping to a small offset.
    for (int32_t offset : {0x7FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFC}) {
        fixed.Poke(offset, BufferType::U32, &big);
        // out is reset each time, so a Peek that did write would show.
        out = R(99);
        fixed.Peek(offset, BufferType::U32, &out);
        EXPECT_EQ(out.real, 99);
        EXPECT_EQ(fixed.Fill(offset, 8, BufferType::U8, &big, -1, true), 0);
    }
    fixed.Poke(-1, BufferType::U8, &big);
    EXPECT_EQ(Bytes(fixed), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Nothing above wrote through the buffer (the memcpy does not count), so usedSize is still 0.
    EXPECT_EQ(fixed.usedSize, 0);
    fixed.Poke(1, BufferType::U8, &big);
    // A Poke at offset 1 raises usedSize to the end of the written byte, 2.
    EXPECT_EQ(fixed.usedSize, 2);
}

TEST(ByteBufferTest, FillWritesAlignedElementsAndZeroesTheGaps) {
    const ScriptValue seven = R(7);
    Buffer_Standard b(16, BufferKind::Fixed, 4);
    std::memset(b.data, 0xEE, 16);
    // Alignment 4 puts each U8 at 0, 4, 8 and 12; the final true zeroes the three bytes after
    // each, over the 0xEE.
    b.Fill(0, 16, BufferType::U8, &seven, -1, true);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(b.usedSize, 16);
    // Fill does not move the position.
    EXPECT_EQ(b.position, 0);

    // An unaligned start is a gap first; a last element that does not fit is left out.
    Buffer_Standard c(10, BufferKind::Fixed, 4);
    std::memset(c.data, 0xEE, 10);
    const ScriptValue word = R(0x01020304);
    // A fill to the end from 1: bytes 1 to 3 are the gap before offset 4, and the word goes at 4
    // to 7. The next word would end at 12, past 10, so it is left out and bytes 8 and 9 are zeroed
    // as a gap.
    c.Fill(1, -1, BufferType::U32, &word, -1, true);
    EXPECT_EQ(Bytes(c), (std::vector<uint8_t>{0xEE, 0, 0, 0, 4, 3, 2, 1, 0, 0}));

    // With a stride each element starts stride bytes after the last; gaps kept as they were.
    Buffer_Standard s(8, BufferKind::Fixed, 1);
    std::memset(s.data, 0xEE, 8);
    // A stride of 3 places the elements at 0, 3 and 6; false keeps the gap bytes as they were.
    s.Fill(0, 8, BufferType::U8, &seven, 3, false);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{7, 0xEE, 0xEE, 7, 0xEE, 0xEE, 7, 0xEE}));

    // A wrap buffer continues at its start.
    Buffer_Standard w(4, BufferKind::Wrap, 1);
    // Offset 6 reduces to 2 in a 4-byte wrap buffer, so the four bytes land at 2, 3, 0 and 1.
    w.Fill(6, 4, BufferType::U8, &seven, -1, true);
    EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{7, 7, 7, 7}));
}

TEST(ByteBufferTest, FastBufferTakesOnlyBytesAndCountsTheLastOneWritten) {
    Buffer_Fast b(4, 8);
    const ScriptValue v = R(200);
    // The buffer holds four bytes: three here, one after the refused U16, and the fifth write
    // finds no room.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(b.WriteTyped(BufferType::U8, &v), 0);
    EXPECT_EQ(b.usedSize, 3);
    // Any type but U8 is refused with OnlyBytes, and the position does not move, since the next U8
    // still fits.
    EXPECT_EQ(b.WriteTyped(BufferType::U16, &v), BufferResult::OnlyBytes);
    ASSERT_EQ(b.WriteTyped(BufferType::U8, &v), 0);
    EXPECT_EQ(b.WriteTyped(BufferType::U8, &v), BufferResult::NoRoom);
    ScriptValue out = ScriptValue::Undefined();
    b.Seek(BufferSeek::Start, 0);
    EXPECT_EQ(b.ReadTyped(BufferType::U8, &out), 0);
    // The fast read answers the byte in the real field.
    EXPECT_EQ(out.real, 200);
    EXPECT_EQ(b.ReadTyped(BufferType::S8, &out), BufferResult::OnlyBytes);
    // A Peek past the data sets out to 0 instead of leaving it as it was.
    b.Peek(9, BufferType::U8, &out);
    EXPECT_EQ(out.real, 0);
    Buffer_Fast p(8, 1);
    // A Poke at 5 raises usedSize to 6, the end of the byte poked.
    p.Poke(5, BufferType::U8, &v);
    EXPECT_EQ(p.usedSize, 6);
}

TEST(ByteBufferTest, ResizeKeepsTheBytesAndRefusesNegativeSizes) {
    Buffer_Standard b(8, BufferKind::Fixed, 16);
    std::memcpy(b.data, "abcdefgh", 8);
    b.Seek(BufferSeek::Start, 6);
    b.usedSize = 8;
    // A negative size is refused, and the 8 bytes stay.
    b.Resize(-4);
    EXPECT_EQ(b.size, 8);
    b.Resize(4);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    // Shrinking below the position of 6 resets the position to 0 and cuts usedSize to the new
    // size; the block keeps its 16-byte alignment.
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    // Growing again shows zeros where 'e' and 'f' were, not the old bytes.
    b.Resize(6);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0}));
}

// Every way of appending to a grow buffer in small pieces (raw writes, as
// the file writes and the GIF writer make them; copies onto the end, as
// buffer_copy makes them; typed text writes; block writes; text written to a
// file) moves the contents a number of times that grows with the logarithm
// of the size, while the size each leaves is still the one it always was.
TEST(ByteBufferTest, AppendingInSmallPiecesMovesTheContentsLogarithmicallyOften) {
    // 256-byte pieces, so the two totals below are 2^10 and 2^14 pieces.
    constexpr int32_t kPiece = 256;
    std::vector<uint8_t> piece(kPiece);
    // Byte i is i * 7 + 1 modulo 256, so the buffer's last byte shows whether the final piece
    // landed whole at the end.
    for (int32_t i = 0; i < kPiece; ++i) piece[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
    std::string text(kPiece, 'x');
    const ScriptValue textValue = [&] {
        ScriptValue t = ScriptValue::Undefined();
        ScriptValue_MakeString(&t, text.c_str());
        return t;
    }();
    // The copy case appends this whole 256-byte buffer each time.
    Buffer_Standard source(kPiece, BufferKind::Fixed, 1);
    std::memcpy(source.data, piece.data(), kPiece);
    struct Case {
        const char* what;
        uint8_t last;  // the last byte each piece writes
        // Captureless lambdas convert to plain function pointers, so one array can hold every way
        // of appending.
        void (*append)(Buffer_Standard& b, const std::vector<uint8_t>& piece, Buffer_Standard& source,
                       const ScriptValue& text);
    };
    const Case cases[] = {
        {"raw writes", piece.back(),
         [](Buffer_Standard& b, const std::vector<uint8_t>& p, Buffer_Standard&, const ScriptValue&) {
             // Element size 1, count 256.
             b.WriteRaw(p.data(), 1, static_cast<int32_t>(p.size()));
         }},
        {"copies onto the end", piece.back(),
         [](Buffer_Standard& b, const std::vector<uint8_t>&, Buffer_Standard& src, const ScriptValue&) {
             // Offset 0 and size -1 take all of the source, written at the destination's current
             // size, its end.
             src.CopyTo(0, -1, &b, b.size);
         }},
        {"block writes", piece.back(),
         [](Buffer_Standard& b, const std::vector<uint8_t>& p, Buffer_Standard&, const ScriptValue&) {
             b.WriteBlock(BufferType::U8, p.data(), static_cast<int32_t>(p.size()));
         }},
        {"typed text writes", 'x',
         [](Buffer_Standard& b, const std::vector<uint8_t>&, Buffer_Standard&, const ScriptValue& t) {
             // A Text write stores no terminator: usedSize ends exactly at the total, 256 bytes
             // per piece.
             b.WriteTyped(BufferType::Text, &t);
         }},
        {"text written to a file", 'x',
         [](Buffer_Standard& b, const std::vector<uint8_t>&, Buffer_Standard&, const ScriptValue& t) {
             // Each piece gets a new file wrapper over the same buffer, and its text must still
             // land at the buffer's end.
             BufferedFile file{&b, true, nullptr, true};
             BufferedFile_WriteText(&file, ScriptValue_Text(&t));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t movesAtFirst = 0;
        for (int32_t total : {1 << 18, 1 << 22}) {
            // The buffer starts at size 0, so the first append's allocation also counts as a move.
            Buffer_Standard b(0, BufferKind::Grow, 1);
            int32_t moves = 0;
            // Each change of the data pointer after an append counts as one move of the contents.
            const uint8_t* block = b.data;
            for (int32_t written = 0; written < total; written += kPiece) {
                c.append(b, piece, source, textValue);
                if (b.data != block) ++moves;
                block = b.data;
            }
            ASSERT_EQ(b.usedSize, total);
            // Exactly the bytes (raw, copies, files), or the doubled size
            // (typed and block writes), which meets it at these totals.
            EXPECT_EQ(b.size, total);
            // The last byte is the last byte of the final piece, so nothing was lost from the end.
            EXPECT_EQ(b.data[total - 1], c.last);
            // One move for each doubling from one piece, and one for the first block.
            const int32_t bound = static_cast<int32_t>(std::log2(static_cast<double>(total) / kPiece)) + 2;
            EXPECT_LE(moves, bound) << total;
            if (total == 1 << 18) movesAtFirst = moves;
            else EXPECT_LE(moves - movesAtFirst, 5) << "16 times the bytes, about log2(16) = 4 more moves";
        }
    }
    ScriptValue_Free(const_cast<ScriptValue*>(&textValue));
}

// A buffer that shrinks to a small part of its block gives the memory back;
// one that shrinks a little keeps its block. Either way the bytes past the
// size read as zero once it grows again.
TEST(ByteBufferTest, ShrinkingKeepsOrReturnsTheBlockAndGrowingShowsZeros) {
    // From 100 bytes, shrinking to 60 keeps the block, while shrinking to 10 gives it back and
    // takes a new one.
    for (int32_t smaller : {60, 10}) {
        SCOPED_TRACE(smaller);
        Buffer_Standard b(100, BufferKind::Grow, 1);
        std::memset(b.data, 0xAB, 100);
        const uint8_t* block = b.data;
        b.Resize(smaller);
        // The block is kept exactly when shrinking to 60.
        EXPECT_EQ(b.data == block, smaller == 60);
        EXPECT_EQ(b.size, smaller);
        b.Resize(100);
        EXPECT_EQ(b.size, 100);
        // Bytes below the smaller size keep 0xAB; the 40 or 90 bytes beyond it read as zero.
        for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(b.data[i], i < smaller ? 0xAB : 0) << i;
    }
}

// CopyFromMemory returns where the copy ends in the destination (the start plus the bytes copied,
// wrapped in a wrap buffer), or -1 when nothing is copied.
TEST(ByteBufferTest, CopyFromMemoryClampsWrapsAndGrows) {
    const uint8_t src[] = {1, 2, 3, 4, 5};
    Buffer_Standard fixed(4, BufferKind::Fixed, 1);
    // All 5 bytes are sent to offset 2 of a 4-byte fixed buffer; only 1 and 2 fit, ending at 4.
    EXPECT_EQ(fixed.CopyFromMemory(src, 5, 0, -1, 2, true, false, false), 4);
    EXPECT_EQ(Bytes(fixed), (std::vector<uint8_t>{0, 0, 1, 2}));
    // Starting at the end of the fixed buffer leaves no room, so the result is -1.
    EXPECT_EQ(fixed.CopyFromMemory(src, 5, 0, -1, 4, false, false, false), -1);
    // Lengths and offsets near 2^31 are cut to the buffers, never wrapped round.
    EXPECT_EQ(fixed.CopyFromMemory(src, 5, 0x7FFFFFFF, 0x7FFFFFFF, 1, false, false, false), 2);
    EXPECT_EQ(fixed.data[1], 5);
    // A destination offset past the buffer is refused, not wrapped to a small value.
    EXPECT_EQ(fixed.CopyFromMemory(src, 5, 0, 0x7FFFFFFF, 0x7FFFFFFE, false, false, false), -1);

    Buffer_Standard wrap(4, BufferKind::Wrap, 1);
    // The copy ends at 3 + 3 = 6, which wraps to 2.
    EXPECT_EQ(wrap.CopyFromMemory(src, 5, 3, 3, 3, false, true, true), 2);  // 4 5 1 at 3, 0, 1
    EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{5, 1, 0, 4}));

    Buffer_Standard grow(2, BufferKind::Grow, 1);
    // Source offset 1 and length 3 give 2 3 4, placed at 4. The 2-byte buffer grows to 7, and
    // bytes 2 and 3 are zero.
    EXPECT_EQ(grow.CopyFromMemory(src, 5, 1, 3, 4, true, false, false), 7);
    EXPECT_EQ(Bytes(grow), (std::vector<uint8_t>{0, 0, 0, 0, 2, 3, 4}));
    EXPECT_EQ(grow.usedSize, 7);
    // A destination of 2^31 - 1 is refused rather than growing the buffer that far.
    EXPECT_EQ(grow.CopyFromMemory(src, 5, 0, 0x7FFFFFFF, 0x7FFFFFFF, true, false, false), -1);

    uint8_t plain[3] = {};
    // The copy ends at 2 + 3 = 5, which wraps to 2 in 3 bytes.
    EXPECT_EQ(Buffer_CopyMemoryWrapped(plain, 3, src, 5, 4, 3, 2, true, true), 2);
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + 3), (std::vector<uint8_t>{1, 2, 5}));  // 5 1 2 at 2, 0, 1
}

TEST(ByteBufferTest, RawCopiesAndBlockWritesUseNoAlignment) {
    Buffer_Standard b(4, BufferKind::Grow, 8);
    const uint8_t bytes[] = {9, 8, 7, 6, 5};
    // Block writes take U8 only; S8 is refused with OnlyBytes.
    EXPECT_EQ(b.WriteBlock(BufferType::S8, bytes, 5), BufferResult::OnlyBytes);
    b.Seek(BufferSeek::Start, 1);
    // The block starts at 1 although the alignment is 8, and the 6 bytes needed double the size
    // from 4 to 8.
    ASSERT_EQ(b.WriteBlock(BufferType::U8, bytes, 5), 0);
    EXPECT_EQ(b.size, 8);
    EXPECT_EQ(b.position, 6);
    // Two elements of two bytes go to 6 through 9; the raw write grows the size to exactly 10, not
    // to a doubled 16.
    EXPECT_EQ(b.WriteRaw(bytes, 2, 2), 4);
    EXPECT_EQ(b.size, 10);
    b.Seek(BufferSeek::Start, 8);
    uint8_t back[4] = {};
    // Only bytes 8 and 9 remain of the 4 asked for; byte 8 holds the third source byte, 7.
    EXPECT_EQ(b.ReadRaw(back, 1, 4), 2);
    EXPECT_EQ(back[0], 7);
    // The whole write is refused, and 0 bytes are written.
    EXPECT_EQ(b.WriteRaw(bytes, 0x10000, 0x10000), 0);  // a product past 2^31

    Buffer_Standard fixed(3, BufferKind::Fixed, 1);
    // A fixed buffer takes what fits, 3 of the 5 bytes, then nothing once it is full.
    EXPECT_EQ(fixed.WriteRaw(bytes, 1, 5), 3);
    EXPECT_EQ(fixed.WriteRaw(bytes, 1, 5), 0);
    Buffer_Standard wrap(3, BufferKind::Wrap, 1);
    // A wrap buffer takes all 5: 9 8 7 at 0 to 2, then 6 and 5 overwrite 0 and 1, leaving the
    // position at 2.
    EXPECT_EQ(wrap.WriteRaw(bytes, 1, 5), 5);
    EXPECT_EQ(Bytes(wrap), (std::vector<uint8_t>{6, 5, 7}));
    EXPECT_EQ(wrap.position, 2);
}

// The engine's serialisers write and read value records through a real
// buffer, as game_save_buffer and game_load_buffer do.
TEST(ByteBufferTest, ValueRecordsRoundTripThroughTheEngineInterface) {
    // A 1-byte grow buffer, so writing the records forces it to grow.
    Buffer_Standard b(1, BufferKind::Grow, 1);
    ScriptValue in[4];
    in[0].setReal(2.5);
    in[1].setInt32(-7);
    in[2].setInt64(-5000000000LL);
    in[3].setUndefined();
    ScriptValue_MakeString(&in[3], "record");
    for (const ScriptValue& v : in) ScriptValue_Serialise(&v, &b);
    b.Seek(BufferSeek::Start, 0);
    // At position 0, everything written is still left to read.
    EXPECT_EQ(b.BytesLeft(), b.usedSize);
    for (const ScriptValue& expected : in) {
        ScriptValue out = ScriptValue::Undefined();
        ScriptValue_Deserialise(&out, &b);
        ASSERT_EQ(out.kind(), expected.kind());
        if (expected.is(ValueKind::String)) {
            EXPECT_STREQ(ScriptValue_Text(&out), "record");
        } else if (expected.is(ValueKind::Int32)) {
            EXPECT_EQ(out.i32, expected.i32);
        } else {
            EXPECT_EQ(out.i64, expected.i64);
        }
        ScriptValue_Free(&out);
    }
    // The four records consume the data exactly.
    EXPECT_EQ(b.BytesLeft(), 0);
    ScriptValue_Free(&in[3]);
}

}  // namespace

}  // namespace data_byte_buffer_test
