/*
 * Exercises the byte stream CStream by observable results only: typed little-endian reads and
 * writes, buffer growth, seeking, borrowed and copied loads, hex text, zlib-compressed blocks,
 * byte-substitution unscrambling, the self-describing scrambled block, and loading and saving
 * files. Streams built with Fenced sit on caller memory followed by sentinel bytes, so a read that
 * strays past the length would show up in the returned values. Streams and texts returned from the
 * stream's factory methods are owned by the test through StreamPtr and TextPtr, which release them
 * with CStream::Free and MM_FREE. Small helpers such as Pattern, Scramble and EncodeScrambledBlock
 * build input data deterministically, so each expectation can be traced by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "tests/foundation/temp_home_fixture.h"

namespace foundation_stream_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the first n bytes of the buffer whatever the position is; n must not exceed what the
// buffer holds, since no bound is checked here.
Bytes Content(const CStream& s, int64_t n) {
    const uint8_t* d = s.GetData();
    return Bytes(d, d + n);
}

// Heap streams handed out by ReadSubStream, ZDecompressStream and ReadScrambledBlock are released
// through CStream::Free rather than delete.
struct StreamDeleter {
    void operator()(CStream* s) const { CStream::Free(s); }
};
using StreamPtr = std::unique_ptr<CStream, StreamDeleter>;

// Texts from ReadNewString and ToHexString are released with MM_FREE.
struct TextDeleter {
    void operator()(char* t) const { MM_FREE(t); }
};
using TextPtr = std::unique_ptr<char, TextDeleter>;

// A stream over caller memory whose bytes beyond `length` are a sentinel, so
// a read that strays past the end shows up in the values it returns.
class Fenced {
public:
    // The 16 extra bytes of 0xAB are the fence. m_memory is declared before both streams, so it is
    // built before they point into it and destroyed after them.
    Fenced(const Bytes& bytes) : m_memory(bytes.size() + 16, 0xAB) {
        if (!bytes.empty()) std::memcpy(m_memory.data(), bytes.data(), bytes.size());
        m_source.SetData(m_memory.data(), static_cast<int64_t>(bytes.size()));
        // The true argument borrows: m_stream views m_memory through m_source instead of copying,
        // and LoadFromStream leaves the position at the count, hence the reset to 0 that follows.
        m_stream.LoadFromStream(&m_source, static_cast<int64_t>(bytes.size()), true);
        m_stream.SetPosition(0);
    }
    // Detaches m_source from the vector's memory before the members are destroyed, so the stream
    // does not keep a pointer into that memory.
    ~Fenced() { m_source.SetData(nullptr, 0); }
    CStream& operator*() { return m_stream; }
    CStream* operator->() { return &m_stream; }

private:
    Bytes m_memory;
    CStream m_source;
    CStream m_stream;
};

TEST(Stream, GrowthDoublesTheLength) {
    // Growth follows max(needed, twice the length): from 0 the first write needs 4, then 8 needs
    // 8, then 12 is below 2×8 so the length becomes 16.
    CStream s(0);
    EXPECT_EQ(s.GetData(), nullptr);
    s.WriteInt32(1);
    EXPECT_EQ(s.GetLength(), 4);
    s.WriteInt32(2);
    EXPECT_EQ(s.GetLength(), 8);
    s.WriteInt32(3);
    EXPECT_EQ(s.GetLength(), 16);
    EXPECT_EQ(s.GetPosition(), 12);
    EXPECT_EQ(Content(s, 16), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));

    CStream big(10);
    EXPECT_EQ(Content(big, 10), Bytes(10, 0));
    big.SetPosition(8);
    big.WriteInt64(-1);  // needs 16, twice the length is 20
    EXPECT_EQ(big.GetLength(), 20);
    // Reserve is measured from the position, not the length: the position is 16 after the Int64,
    // so reserving 100 gives 116 rather than 20 + 100, and it answers the count reserved.
    EXPECT_EQ(big.Reserve(100), 100);
    EXPECT_EQ(big.GetLength(), 116);
    EXPECT_EQ(big.Reserve(0), 0);
    EXPECT_EQ(big.Reserve(-3), 0);
}

// Expected layout: Int32 and Int64 as little-endian bytes, the real as its IEEE bytes (1.0 ends in
// F0 3F), the boolean as four bytes, and the text as an Int32 count followed by its bytes with no
// terminator, 31 bytes in all.
TEST(Stream, TypedValuesAreLittleEndianAndRoundTrip) {
    CStream s;
    s.WriteInt32(0x11223344);
    s.WriteInt64(0x0102030405060708LL);
    s.WriteReal(1.0);
    s.WriteBoolean(true);
    s.WriteString("abc");
    EXPECT_EQ(Content(s, 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Bytes(s.GetData() + 4, s.GetData() + 12), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Bytes(s.GetData() + 12, s.GetData() + 20), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Bytes(s.GetData() + 20, s.GetData() + 24), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(s.GetData() + 24, s.GetData() + 31), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));

    const double reals[] = {0.0, -0.0, 3.5, -1e300, 5e-324, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    const int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
    const int64_t longs[] = {0, -1, INT64_MIN, INT64_MAX};
    const char* texts[] = {"", "x", "h\xC3\xA9llo", "with\nnewline"};
    CStream t;
    for (double d : reals) t.WriteReal(d);
    for (int32_t i : ints) t.WriteInt32(i);
    for (int64_t l : longs) t.WriteInt64(l);
    for (const char* text : texts) t.WriteString(text);
    t.WriteString(nullptr);
    t.WriteBoolean(false);
    t.WriteBoolean(true);
    t.SetPosition(0);
    // Reals are compared bit for bit with memcmp, so -0.0, the denormal and NaN must come back
    // with their exact bit patterns.
    for (double d : reals) {
        const double r = t.ReadReal();
        EXPECT_EQ(std::memcmp(&r, &d, sizeof d), 0) << d;
    }
    for (int32_t i : ints) EXPECT_EQ(t.ReadInt32(), i);
    for (int64_t l : longs) EXPECT_EQ(t.ReadInt64(), l);
    for (const char* text : texts) {
        TextPtr got(t.ReadNewString());
        if (*text == 0) {
            EXPECT_EQ(got.get(), nullptr);  // a stored count of 0 reads as null
        } else {
            EXPECT_STREQ(got.get(), text);
        }
    }
    // Writing nullptr stores a count of 0, which reads back as null just like the empty text.
    EXPECT_EQ(TextPtr(t.ReadNewString()).get(), nullptr);
    EXPECT_FALSE(t.ReadBoolean());
    EXPECT_TRUE(t.ReadBoolean());
}

// Each case sets a single byte of the four-byte boolean to 0x80, so the result cannot depend on
// which byte or which bit is tested.
TEST(Stream, BooleanIsTrueForAnyNonZeroByte) {
    for (int i = 0; i < 4; ++i) {
        Bytes b(4, 0);
        b[i] = 0x80;
        Fenced s(b);
        EXPECT_TRUE(s->ReadBoolean()) << i;
    }
}

// At the end of the stream every typed read answers zero or false and leaves the position
// unchanged.
TEST(Stream, ReadsAtTheEndAnswerZeroAndKeepThePosition) {
    CStream s(8);
    s.SetPosition(8);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.ReadInt64(), 0);
    EXPECT_EQ(s.ReadReal(), 0.0);
    EXPECT_FALSE(s.ReadBoolean());
    EXPECT_EQ(s.GetPosition(), 8);
    char byte;
    EXPECT_EQ(s.ReadBlock(&byte, 1), 0);
    TextPtr text(s.ReadNewString());
    ASSERT_NE(text.get(), nullptr);
    // This differs from a stored count of 0: with no count to read, the result is a non-null empty
    // text.
    EXPECT_STREQ(text.get(), "");  // nothing left for the count: an empty text
    EXPECT_EQ(s.GetPosition(), 8);

    // Seeking beyond the length is allowed and the position stays there; reads from there still
    // answer 0.
    s.Seek(100, 0);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.GetPosition(), 100);
}

// With have from 1 to 7, Int32, boolean and text reads are checked only while fewer than 4 bytes
// remain, and Int64 and real reads for every case, since all of them are short of 8.
TEST(Stream, TruncatedValuesNeverReadPastTheEnd) {
    // Each stream holds fewer bytes than the value it is asked for; the
    // sentinel bytes behind it must not leak into the result.
    for (size_t have = 1; have < 8; ++have) {
        const Bytes bytes(have, 0x01);
        if (have < 4) {
            Fenced a(bytes);
            EXPECT_EQ(a->ReadInt32(), 0) << have;
            EXPECT_EQ(a->GetPosition(), static_cast<int64_t>(have));  // moved to the end: no endless loops
            Fenced b(bytes);
            EXPECT_FALSE(b->ReadBoolean());
            Fenced c(bytes);
            TextPtr text(c->ReadNewString());
            ASSERT_NE(text.get(), nullptr);
            EXPECT_STREQ(text.get(), "");
        }
        Fenced d(bytes);
        EXPECT_EQ(d->ReadInt64(), 0) << have;
        Fenced e(bytes);
        EXPECT_EQ(e->ReadReal(), 0.0) << have;
        EXPECT_EQ(e->GetPosition(), static_cast<int64_t>(have));
    }
}

// Count fields read from data are clamped to the bytes that remain.
TEST(Stream, StringCountsFromTheDataAreNotTrusted) {
    // Count 0xFFFFFFFF with two bytes behind it: the text holds those two.
    Fenced s(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'h', 'i'});
    TextPtr text(s->ReadNewString());
    ASSERT_NE(text.get(), nullptr);
    EXPECT_STREQ(text.get(), "hi");
    EXPECT_EQ(s->GetPosition(), 6);

    // Count 50 with three bytes behind it gives a sub-stream of exactly those three bytes,
    // positioned at 0, and the parent ends at 7.
    Fenced sub(Bytes{50, 0, 0, 0, 1, 2, 3});
    StreamPtr part(sub->ReadSubStream());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetLength(), 3);
    EXPECT_EQ(part->GetPosition(), 0);
    EXPECT_EQ(Content(*part, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(sub->GetPosition(), 7);

    // A count of 0x7FFFFFFF skips only to the end of the six bytes.
    Fenced skip(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
    skip->SkipBlock();
    EXPECT_EQ(skip->GetPosition(), 6);
}

// Each block is an Int32 count followed by its bytes; ReadSubStream copies one and SkipBlock
// passes over one, leaving the position on the trailing 77.
TEST(Stream, SubStreamsAndSkippedBlocks) {
    CStream s;
    s.WriteInt32(3);
    s.WriteBlock("xyz", 3);
    s.WriteInt32(2);
    s.WriteBlock("pq", 2);
    s.WriteInt32(77);
    s.SetPosition(0);
    StreamPtr first(s.ReadSubStream());
    EXPECT_EQ(Content(*first, 3), (Bytes{'x', 'y', 'z'}));
    s.SkipBlock();
    EXPECT_EQ(s.ReadInt32(), 77);
}

TEST(Stream, BlocksAndSeeking) {
    CStream s;
    // A null source or a zero count writes nothing and answers 0.
    EXPECT_EQ(s.WriteBlock(nullptr, 4), 0);
    EXPECT_EQ(s.WriteBlock("abcd", 0), 0);
    EXPECT_EQ(s.WriteBlock("abcdefghij", 10), 10);
    EXPECT_EQ(s.GetLength(), 10);

    struct Case {
        int64_t start, offset;
        int32_t origin;
        int64_t expected;
    };
    // Origin 0 counts from the start, 1 from the position and 2 from the end (length 10); 9 is not
    // an origin and leaves the position at 3. Traces: 10+5=15, 3-2=1, 3-50 clamps to 0, 10-4=6.
    const Case cases[] = {
        {3, 5, 2, 15}, {3, 5, 0, 5}, {3, 5, 1, 8}, {3, 5, 9, 3}, {3, -2, 1, 1}, {3, -50, 1, 0}, {3, -4, 2, 6},
    };
    for (const Case& c : cases) {
        s.SetPosition(c.start);
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(s.GetPosition(), c.expected);
    }

    s.SetPosition(7);
    char out[8] = {};
    // Eight bytes asked at position 7 of 10 gives 3; out was zero-filled, so it reads as a
    // terminated text.
    EXPECT_EQ(s.ReadBlock(out, 8), 3);
    EXPECT_STREQ(out, "hij");
    EXPECT_EQ(s.ReadBlock(out, -1), 0);

    // A write past the end leaves zeros in the gap.
    s.Seek(2, 2);
    s.WriteBlock("Z", 1);
    EXPECT_EQ(Bytes(s.GetData() + 10, s.GetData() + 13), (Bytes{0, 0, 'Z'}));

    // Writing a stream's own bytes into itself survives the buffer moving.
    CStream self;
    self.WriteBlock("0123", 4);
    // The source is the stream's own buffer, which must grow from 4 to 8 during this write.
    self.WriteBlock(self.GetData(), 4);
    EXPECT_EQ(Content(self, 8), (Bytes{'0', '1', '2', '3', '0', '1', '2', '3'}));
}

TEST(Stream, LoadFromStream) {
    CStream source;
    source.WriteBlock("0123456789", 10);
    source.SetPosition(2);

    // Borrowed: a view of the source's bytes; length and position are the count.
    CStream view;
    // Borrowing gives data pointing at source + 2, the source's position, and advances the source
    // by the count.
    EXPECT_EQ(view.LoadFromStream(&source, 4, true), 4);
    EXPECT_TRUE(view.IsBorrowed());
    EXPECT_EQ(view.GetData(), source.GetData() + 2);
    EXPECT_EQ(view.GetLength(), 4);
    EXPECT_EQ(view.GetPosition(), 4);
    EXPECT_EQ(source.GetPosition(), 6);

    // Writing through the view gives it its own copy; the source is untouched.
    view.SetPosition(0);
    // The first write turns the view into an owned copy, so 'AB' lands there and the source still
    // reads 0 to 9.
    view.WriteBlock("AB", 2);
    EXPECT_FALSE(view.IsBorrowed());
    EXPECT_EQ(Content(view, 4), (Bytes{'A', 'B', '4', '5'}));
    EXPECT_EQ(Content(source, 10), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

    // A borrowed count is clamped to what the source holds.
    CStream clamped;
    // The source is at 6, so only 4 bytes remain and it ends at 10.
    EXPECT_EQ(clamped.LoadFromStream(&source, 1000, true), 4);
    EXPECT_EQ(clamped.GetLength(), 4);
    EXPECT_EQ(source.GetPosition(), 10);

    // Copying appends at the position.
    CStream copy;
    copy.WriteBlock("xy", 2);
    source.SetPosition(8);
    // Copying appends at the copy's position 2, and only the two bytes from source position 8
    // exist; a second load at the end answers 0.
    EXPECT_EQ(copy.LoadFromStream(&source, 5, false), 2);
    EXPECT_EQ(Content(copy, 4), (Bytes{'x', 'y', '8', '9'}));
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(copy.LoadFromStream(&source, 5, false), 0);

    // Count 0: the whole source from its start.
    CStream whole;
    // Count 0 copies the whole source even though its position is 10, and leaves that position
    // untouched.
    EXPECT_EQ(whole.LoadFromStream(&source, 0, false), 10);
    EXPECT_EQ(whole.GetPosition(), 10);
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(Content(whole, 10), Content(source, 10));
    EXPECT_NE(whole.GetData(), source.GetData());
}

TEST(Stream, HexText) {
    CStream s;
    s.WriteBlock("\x00\x1F", 2);
    // ToHexString covers the bytes from the position to the end in uppercase, so at the end it
    // answers null.
    TextPtr hex(s.ToHexString());
    EXPECT_STREQ(hex.get(), "001F");
    s.SetPosition(0);
    EXPECT_EQ(s.ToHexString(), nullptr);

    struct Case {
        const char* text;
        Bytes bytes;
    };
    // Parsing reads hex pairs until a non-digit or an odd last digit: "0aFFzz" stops at "zz",
    // "abc" drops the lone "c", "a" and "x0" yield nothing.
    const Case cases[] = {
        {"0aFFzz", {0x0A, 0xFF}},
        {"abc", {0xAB}},
        {"a", {}},
        {"9f8E7d", {0x9F, 0x8E, 0x7D}},
        {"x0", {}},
    };
    for (const Case& c : cases) {
        CStream d;
        d.FromHexString(c.text);
        EXPECT_EQ(d.GetLength(), static_cast<int64_t>(c.bytes.size())) << c.text;
        EXPECT_EQ(d.GetPosition(), 0);
        EXPECT_EQ(Content(d, d.GetLength()), c.bytes) << c.text;
    }

    // An empty text changes nothing.
    CStream keep;
    keep.WriteBlock("q", 1);
    // An empty text leaves the data and the position as they were.
    keep.FromHexString("");
    EXPECT_EQ(keep.GetPosition(), 1);

    // Round trip of every byte value; a larger buffer is kept.
    CStream all;
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        all.WriteBlock(&byte, 1);
    }
    TextPtr text(all.ToHexString());
    ASSERT_EQ(std::strlen(text.get()), 512u);
    EXPECT_EQ(std::string(text.get()).substr(0, 8), "00010203");
    EXPECT_EQ(std::string(text.get()).substr(504), "FCFDFEFF");
    CStream back;
    back.FromHexString(text.get());
    EXPECT_EQ(back.GetLength(), 256);
    EXPECT_EQ(Content(back, 256), Content(all, 256));
    // Reusing back shows the length is reset to the new two bytes even though the buffer once held
    // 256.
    back.FromHexString("BEEF");
    EXPECT_EQ(back.GetLength(), 2);
    EXPECT_EQ(Content(back, 2), (Bytes{0xBE, 0xEF}));

    // A position past the end only covers the bytes that exist.
    CStream past(2);
    // With the position far past the length of 2, the text holds both existing zero bytes rather
    // than being null.
    past.Seek(40, 0);
    TextPtr partial(past.ToHexString());
    EXPECT_STREQ(partial.get(), "0000");
}

TEST(Stream, HexDigitHelpers) {
    EXPECT_EQ(Hex_Digit(0), '0');
    EXPECT_EQ(Hex_Digit(10), 'A');
    // 0x1F gives 'F', so only the low four bits choose the digit.
    EXPECT_EQ(Hex_Digit(0x1F), 'F');
    EXPECT_EQ(Hex_Value('7'), 7);
    EXPECT_EQ(Hex_Value('c'), 12);
    EXPECT_EQ(Hex_Value('C'), 12);
    for (char c : std::string("0123456789abcdefABCDEF")) EXPECT_TRUE(Hex_IsDigit(c)) << c;
    for (char c : std::string("gG/:@`z \n")) EXPECT_FALSE(Hex_IsDigit(c)) << c;
}

// A fixed recurrence on a 32-bit state turns the seed into bytes taken from bits 16 to 23, so
// every run sees the same data.
Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// Each size gets its own seed; size 100 is replaced with 'a' bytes to add an easily compressed
// case.
TEST(Stream, CompressedRoundTrips) {
    // Sizes around the 16384-byte working chunks, and incompressible data
    // whose compressed form spans several chunks.
    for (size_t n : {size_t{0}, size_t{1}, size_t{100}, size_t{16384}, size_t{16385}, size_t{70000}}) {
        Bytes plain = Pattern(n, static_cast<uint32_t>(n));
        if (n == 100) plain.assign(100, 'a');
        CStream source;
        if (n > 0) source.WriteBlock(plain.data(), static_cast<int64_t>(n));
        // The middle position checks that compression reads the whole buffer and leaves the source
        // position alone.
        source.SetPosition(static_cast<int64_t>(n) / 2);

        CStream packed;
        // The markers before and after prove that the block is written at the position and that
        // decompression leaves the packed stream just after it.
        packed.WriteInt32(1234);  // something before the block
        ZCompressStream(&packed, &source);
        EXPECT_EQ(source.GetPosition(), static_cast<int64_t>(n) / 2);
        packed.WriteInt32(5678);  // and after it

        packed.SetPosition(0);
        EXPECT_EQ(packed.ReadInt32(), 1234);
        StreamPtr out(ZDecompressStream(&packed));
        ASSERT_NE(out, nullptr) << n;
        EXPECT_EQ(out->GetPosition(), 0);
        // The output may be longer than the input, so only the first source-length bytes are
        // compared.
        ASSERT_GE(out->GetLength(), static_cast<int64_t>(source.GetLength()));
        EXPECT_EQ(Content(*out, source.GetLength()), Content(source, source.GetLength())) << n;
        EXPECT_EQ(packed.ReadInt32(), 5678) << n;
    }
}

TEST(Stream, CompressedBlockLayout) {
    CStream source;
    source.WriteBlock("hello hello hello hello", 23);
    CStream packed;
    ZCompressStream(&packed, &source);
    packed.SetPosition(0);
    const int32_t count = packed.ReadInt32();
    // Reading the count moved the position to 4, so the zlib data starts at GetData() + 4.
    ASSERT_GT(count, 0);
    // The count covers the whole temporary buffer: a zlib stream followed by
    // zero bytes; plain zlib inflates it.
    uint8_t plain[64] = {};
    uLongf plainLength = sizeof plain;
    z_stream zs{};
    ASSERT_EQ(inflateInit(&zs), Z_OK);
    zs.next_in = packed.GetData() + 4;
    zs.avail_in = static_cast<uInt>(count);
    zs.next_out = plain;
    zs.avail_out = static_cast<uInt>(plainLength);
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(zs.total_out, 23u);
    // After the zlib stream ends, whatever input remains is padding that must be all zero.
    for (uInt i = 0; i < zs.avail_in; ++i) EXPECT_EQ(zs.next_in[i], 0) << i;
    inflateEnd(&zs);
    EXPECT_EQ(std::memcmp(plain, "hello hello hello hello", 23), 0);
}

// Builds a block by hand, an Int32 count followed by data from zlib's compress2 at level 9, to
// show that any conforming zlib data decodes, not only the stream's own.
TEST(Stream, DecompressesDataFromPlainZlib) {
    const std::string text(5000, 'q');
    Bytes packed(compressBound(text.size()));
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9),
              Z_OK);
    CStream s;
    s.WriteInt32(static_cast<int32_t>(packedLength));
    s.WriteBlock(packed.data(), static_cast<int64_t>(packedLength));
    s.SetPosition(0);
    testing::internal::CaptureStdout();
    StreamPtr out(ZDecompressStream(&s));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out->GetData()), 5000), text);
    // Decompression prints a start line with the count and a "Done" line, and the test pins that
    // output exactly.
    EXPECT_EQ(log, "ZDecompressStream " + std::to_string(packedLength) + "\nDone ZDecompressStream\n");
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(4 + packedLength));
}

TEST(Stream, BadCompressedDataGivesNull) {
    const std::string text = "some text that compresses into a few bytes, some text";
    Bytes packed(compressBound(text.size()));
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()), text.size(), 6),
              Z_OK);
    packed.resize(packedLength);

    struct Case {
        const char* what;
        Bytes block;
    };
    // The compressed text is small, so half its bytes form a block whose length fits in the first
    // byte of the count used below.
    Bytes truncatedBlock(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    Bytes garbage = packed;
    garbage[0] = 0x00;  // not a zlib header
    // Count 0xFFFF claims far more bytes than follow it.
    Bytes lyingCount = {0xFF, 0xFF, 0x00, 0x00};
    lyingCount.insert(lyingCount.end(), truncatedBlock.begin(), truncatedBlock.end());
    Bytes truncated = {static_cast<uint8_t>(truncatedBlock.size()), 0, 0, 0};
    truncated.insert(truncated.end(), truncatedBlock.begin(), truncatedBlock.end());
    Bytes bad = {static_cast<uint8_t>(garbage.size()), 0, 0, 0};
    bad.insert(bad.end(), garbage.begin(), garbage.end());
    const Case cases[] = {
        {"stream ends inside the data", truncated},
        {"count larger than the stream", lyingCount},
        {"not zlib data", bad},
        {"empty block", Bytes{0, 0, 0, 0}},
        {"no count at all", Bytes{}},
    };
    // Each case must answer null, never print "Done", and leave the position within the length;
    // Fenced means no byte past the length is used.
    for (const Case& c : cases) {
        Fenced s(c.block);
        testing::internal::CaptureStdout();
        CStream* out = ZDecompressStream(&*s);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, nullptr) << c.what;
        CStream::Free(out);
        EXPECT_EQ(log.find("Done"), std::string::npos) << c.what;
        EXPECT_LE(s->GetPosition(), s->GetLength()) << c.what;
    }
}

// Forward substitution that Unscramble undoes.
Bytes Scramble(const Bytes& plain, int32_t seed, bool positional) {
    uint8_t t[256], u[256];
    Scramble_BuildTables(seed, t, u);
    Bytes out(plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        out[i] = positional ? t[static_cast<uint8_t>(plain[i] + i)] : t[plain[i]];
    return out;
}

TEST(Stream, SubstitutionTablesArePermutations) {
    // Seeds include zero, both signs, values near 250 and the int32 limits.
    for (int32_t seed : {0, 1, 249, 250, -6, -7, -249, -250, 123456789, -987654321, INT32_MAX, INT32_MIN}) {
        uint8_t t[256], u[256];
        Scramble_BuildTables(seed, t, u);
        bool seen[256] = {};
        for (int i = 0; i < 256; ++i) seen[t[i]] = true;
        for (int i = 0; i < 256; ++i) ASSERT_TRUE(seen[i]) << "seed " << seed << " misses " << i;
        EXPECT_EQ(t[0], 0) << seed;  // the pair exchanged is never below index 1
        // u must invert t for every entry, which with the coverage check above makes t a
        // permutation.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(u[t[i]], i) << seed;
    }
    uint8_t a[256], b[256], ua[256], ub[256];
    Scramble_BuildTables(1000, a, ua);
    Scramble_BuildTables(1001, b, ub);
    EXPECT_NE(std::memcmp(a, b, 256), 0);
}

TEST(Stream, UnscrambleUndoesTheSubstitution) {
    const Bytes plain = Pattern(300, 7);
    for (bool positional : {false, true}) {
        const Bytes scrambled = Scramble(plain, 0x1234567, positional);
        CStream s;
        s.WriteBlock(scrambled.data(), static_cast<int64_t>(scrambled.size()));
        // A count of 0 here unscrambles the whole 300 bytes from the start.
        if (positional)
            s.UnscramblePositional(0x1234567, 0, 0);
        else
            s.Unscramble(0x1234567, 0, 0);
        EXPECT_EQ(Content(s, 300), plain) << positional;
    }

    // A range: only [start, start + count) changes.
    const Bytes scrambled = Scramble(plain, 99, false);
    CStream part;
    part.WriteBlock(scrambled.data(), 300);
    // Start 10 with count 5 touches only bytes 10 to 14.
    part.Unscramble(99, 10, 5);
    const Bytes got = Content(part, 300);
    for (size_t i = 0; i < 300; ++i) EXPECT_EQ(got[i], (i >= 10 && i < 15) ? plain[i] : scrambled[i]) << i;
}

TEST(Stream, UnscrambleStaysInsideTheStream) {
    // Caller memory with a sentinel behind the stream's length.
    uint8_t memory[16];
    std::memset(memory, 0xAB, sizeof memory);
    CStream s;
    s.SetData(memory, 8);
    // Counts beyond the length, a start at the length, and a negative start must all stay within
    // the 8 bytes; the sentinel in bytes 8 to 15 shows any stray write.
    s.Unscramble(5, 4, 1000);
    s.UnscramblePositional(5, 6, 1 << 30);
    s.Unscramble(5, 8, 4);
    s.Unscramble(5, -3, 2);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(memory[i], 0xAB) << i;
    s.SetData(nullptr, 0);
}

// Builds the self-describing block that ReadScrambledBlock decodes, from a
// plain payload and a permutation table.
Bytes EncodeScrambledBlock(const Bytes& plain, const uint8_t table[256], uint32_t padA, uint32_t padB) {
    const size_t n = plain.size();
    Bytes x = plain;
    // The decoder's exchanges run from the end down; undo them in the
    // opposite order.
    for (size_t j = 0; j < n; ++j) {
        // Partner index is j minus table[j mod 256], floored at 0; with j=5 and table[5]=9 the
        // partner is 0.
        const int64_t k = std::max<int64_t>(0, static_cast<int64_t>(j) - table[j % 256]);
        std::swap(x[j], x[static_cast<size_t>(k)]);
    }
    Bytes e(n);
    if (n > 0) e[0] = x[0];
    // Each byte is chained to the previous encoded one: with x[1]=5 and e[0]=3, e[1] is
    // table[(5+1+3) mod 256], table[9].
    for (size_t j = 1; j < n; ++j) e[j] = table[static_cast<uint8_t>(x[j] + j + e[j - 1])];

    CStream s;
    s.WriteInt32(static_cast<int32_t>(padA));
    s.WriteInt32(static_cast<int32_t>(padB));
    for (uint32_t i = 0; i < padA; ++i) s.WriteInt32(0x11111111);
    s.WriteBlock(table, 256);
    for (uint32_t i = 0; i < padB; ++i) s.WriteInt32(0x22222222);
    s.WriteInt32(static_cast<int32_t>(n));
    if (n > 0) s.WriteBlock(e.data(), static_cast<int64_t>(n));
    // Copies up to the position, which is the end of everything written.
    return Content(s, s.GetPosition());
}

TEST(Stream, ScrambledBlocksDecode) {
    uint8_t table[256], unused[256];
    Scramble_BuildTables(31337, table, unused);
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{300}, size_t{1000}}) {
        const Bytes plain = Pattern(n, static_cast<uint32_t>(n) + 1);
        // Padding of 3 and 5 words checks that the decoder skips the filler by its counts.
        Fenced s(EncodeScrambledBlock(plain, table, 3, 5));
        StreamPtr out(s->ReadScrambledBlock());
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetPosition(), 0);
        ASSERT_EQ(out->GetLength(), static_cast<int64_t>(n));
        EXPECT_EQ(Content(*out, static_cast<int64_t>(n)), plain) << n;
        // A full block is consumed up to the end of the input.
        EXPECT_EQ(s->GetPosition(), s->GetLength());
    }
}

TEST(Stream, TruncatedScrambledBlocksStayInBounds) {
    uint8_t table[256], unused[256];
    Scramble_BuildTables(5, table, unused);
    const Bytes full = EncodeScrambledBlock(Pattern(64, 3), table, 1, 1);
    // Cut points fall in the header (0, 6), inside the table (100), in the second padding (270)
    // and inside the payload (full size minus 10).
    for (size_t keep : {size_t{0}, size_t{6}, size_t{100}, size_t{270}, full.size() - 10}) {
        Fenced s(Bytes(full.begin(), full.begin() + static_cast<long>(keep)));
        StreamPtr out(s->ReadScrambledBlock());
        ASSERT_NE(out, nullptr);
        EXPECT_LE(out->GetLength(), 64);
        EXPECT_LE(s->GetPosition(), s->GetLength());
    }
    // Padding counts far beyond the data.
    Fenced huge(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    StreamPtr out(huge->ReadScrambledBlock());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetLength(), 0);
}

TEST(Stream, SaveToFileWritesTheWholeBuffer) {
    const std::string path = testing::TempDir() + "stream_save_test.bin";
    CStream s;
    s.WriteBlock("abcde", 5);  // length 5
    s.SetPosition(1);
    // The whole buffer of length 5 is written even though the position is 1.
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buffer, "abcde");
    std::remove(path.c_str());

    CStream empty;
    // A stream with no data saves nothing and answers false.
    EXPECT_FALSE(empty.SaveToFile(path.c_str()));
}

class StreamFileTest : public TempHomeFixture {
protected:
    StreamFileTest() : TempHomeFixture("stream_file", "StreamGame") {}
};

TEST_F(StreamFileTest, LoadsFromTheSaveAreaFirstThenTheBundle) {
    ASSERT_FALSE(prefix_.empty());
    WriteFile("assets/data.bin", "BUNDLEDATA");
    CStream s;
    s.SetPosition(3);
    // The name "Data.bin" still finds assets/data.bin; skipping 2 of "BUNDLEDATA" leaves the 8
    // bytes "NDLEDATA", and loading does not touch the position.
    ASSERT_TRUE(s.LoadFromFile("Data.bin", 2));
    EXPECT_EQ(s.GetLength(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData()), 8), "NDLEDATA");
    EXPECT_EQ(s.GetPosition(), 3);  // unchanged

    // Once the save area holds a file of that name, it is read in place of the bundle copy.
    WriteFile(prefix_ + "data.bin", "SAVED");
    ASSERT_TRUE(s.LoadFromFile("data.bin", 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData()), 5), "SAVED");

    // A skip beyond the file leaves an empty stream.
    ASSERT_TRUE(s.LoadFromFile("data.bin", 50));
    EXPECT_EQ(s.GetLength(), 0);

    // A missing file answers false and leaves the stream empty.
    EXPECT_FALSE(s.LoadFromFile("missing.bin", 0));
    EXPECT_EQ(s.GetLength(), 0);
}

TEST_F(StreamFileTest, SavedStreamsLoadBack) {
    CStream out;
    out.WriteInt32(42);
    out.WriteString("payload");
    // Saved under the full save-area path, then loaded by the bare name, which is looked up in the
    // save area.
    ASSERT_TRUE(out.SaveToFile((prefix_ + "blob.dat").c_str()));
    CStream in;
    ASSERT_TRUE(in.LoadFromFile("blob.dat", 0));
    // Lengths match because saving writes the whole buffer, growth bytes included.
    EXPECT_EQ(in.GetLength(), out.GetLength());
    EXPECT_EQ(in.ReadInt32(), 42);
    TextPtr text(in.ReadNewString());
    EXPECT_STREQ(text.get(), "payload");
}

TEST(Stream, InitFreeDataAndRecords) {
    // A stream built with a size starts zero-filled at that length.
    CStream* s = new CStream(6);
    EXPECT_EQ(s->GetLength(), 6);
    EXPECT_EQ(Content(*s, 6), Bytes(6, 0));
    s->WriteInt32(9);
    s->FreeData();
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_EQ(s->GetData(), nullptr);
    // Init resets the position to 0 and gives a fresh buffer of the new length.
    s->Init(3);
    EXPECT_EQ(s->GetPosition(), 0);
    EXPECT_EQ(s->GetLength(), 3);
    CStream::Free(s);
    // Free accepts null.
    CStream::Free(nullptr);
}

}  // namespace

}  // namespace foundation_stream_test
