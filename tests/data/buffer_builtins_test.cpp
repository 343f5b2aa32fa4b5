// The buffer builtins and the transfers behind them: files in the save area,
// base64, digests, compression, surfaces, and the asynchronous save and load
// groups with their event.
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "tests/data/buffer_test_support.h"

namespace data_buffer_builtins_test {

namespace {

// Adds two helpers to the shared fixture. One fills a new grow buffer directly through the engine,
// without going through any builtin. The other reads back a handle's used bytes as a string.
class BufferBuiltinsTest : public BufferFileTest {
protected:
    // A grow buffer holding the bytes.
    static int32_t BufferOf(const std::string& bytes) {
        // The size is the byte count and the alignment is 1. The U8 block write copies the bytes,
        // and the tests rely on Used then returning exactly these bytes.
        const int32_t h = Buffer_New(static_cast<int32_t>(bytes.size()), BufferKind::Grow, 1);
        Buffer_Standard* b = Buffer_Get(h);
        // With no bytes there is nothing to write, so the buffer stays at size 0 with no used
        // bytes.
        if (!bytes.empty()) b->WriteBlock(BufferType::U8, reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<int32_t>(bytes.size()));
        return h;
    }
    static std::string Used(int32_t handle) {
        Buffer_Standard* b = Buffer_Get(handle);
        return b != nullptr ? std::string(reinterpret_cast<const char*>(b->data), b->usedSize) : "<none>";
    }
};

TEST_F(BufferBuiltinsTest, CreateChecksSizeAlignmentAndKind) {
    // Size 0 is accepted. A negative size, alignments 0 and 1025, and kind 9 each return -1 with a
    // fatal report.
    EXPECT_GE(CallNum("buffer_create", {Num(0), Num(BufferKind::Grow), Num(1)}), 0);
    EXPECT_EQ(CallNum("buffer_create", {Num(-1), Num(BufferKind::Grow), Num(1)}), -1);
    EXPECT_TRUE(Raised("buffer_create: Illegal size -1"));
    for (int alignment : {0, 1025}) {
        EXPECT_EQ(CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(alignment)}), -1);
        EXPECT_TRUE(Raised("buffer_create: Illegal alignment size " + std::to_string(alignment)));
    }
    EXPECT_EQ(CallNum("buffer_create", {Num(4), Num(9), Num(1)}), -1);
    EXPECT_TRUE(Raised("Unknown buffer type"));
    // An alignment of 600 is accepted and reported back as 1024, while the size stays the
    // requested 8.
    const double h = CallNum("buffer_create", {Num(8), Num(BufferKind::Fast), Num(600)});
    EXPECT_EQ(CallNum("buffer_get_alignment", {Num(h)}), 1024);
    EXPECT_EQ(CallNum("buffer_get_type", {Num(h)}), BufferKind::Fast);
    EXPECT_EQ(CallNum("buffer_get_size", {Num(h)}), 8);
}

TEST_F(BufferBuiltinsTest, HandlesAreCheckedAndReusedLowestFirst) {
    const double a = CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(1)});
    const double b = CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(1)});
    // Handles come out consecutively.
    EXPECT_EQ(b, a + 1);
    CallNum("buffer_delete", {Num(a)});
    // buffer_exists gives 0 both for a deleted handle and for one far past the table.
    EXPECT_EQ(Call("buffer_exists", {Num(a)}).v.real, 0);
    EXPECT_EQ(Call("buffer_exists", {Num(100000)}).v.real, 0);
    // An undefined handle gives type -1, and neither this call nor the two above raise anything.
    EXPECT_EQ(CallNum("buffer_get_type", {ScriptValue::Undefined()}), -1);
    EXPECT_TRUE(s_errors.empty());
    // The freed slot is the next one handed out.
    EXPECT_EQ(CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(1)}), a);
    CallNum("buffer_delete", {Num(-3)});  // ignored silently
    EXPECT_TRUE(s_errors.empty());
    // Unlike the ignored negative delete, an unknown non-negative handle to buffer_write raises a
    // report with its index.
    EXPECT_EQ(CallNum("buffer_write", {Num(77), Num(BufferType::U8), Num(1)}), -1);
    EXPECT_TRUE(Raised("Illegal Buffer Index 77"));
}

// Engine threads make buffers while the main thread does: no slot is taken
// twice, and the table grows under both.
TEST_F(BufferBuiltinsTest, ThreadsCreatingBuffersTakeDistinctSlots) {
    // Each thread makes this many buffers, enough that the table has to grow while both threads
    // are creating.
    constexpr int kEach = 300;
    std::vector<int32_t> mine, theirs;
    // The other thread makes Fixed buffers and this one makes Grow buffers. Each handle's kind
    // therefore shows which thread received it.
    std::thread other([&] {
        for (int i = 0; i < kEach; ++i) theirs.push_back(Buffer_New(8, BufferKind::Fixed, 1));
    });
    for (int i = 0; i < kEach; ++i) {
        mine.push_back(Buffer_New(8, BufferKind::Grow, 1));
        ASSERT_NE(Buffer_Get(mine.back()), nullptr);
    }
    other.join();
    // The union must hold 2 * kEach distinct handles. A slot handed out twice would shrink the
    // set, and one of the kind checks below would fail.
    std::set<int32_t> all(mine.begin(), mine.end());
    all.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(all.size(), 2u * kEach);
    for (int32_t h : mine) EXPECT_EQ(Buffer_Get(h)->kind, BufferKind::Grow);
    for (int32_t h : theirs) EXPECT_EQ(Buffer_Get(h)->kind, BufferKind::Fixed);
    EXPECT_EQ(Buffer_CountUsed(), 2 * kEach);
    // Freeing everything brings the used count back to 0.
    Buffer_FreeAll();
    EXPECT_EQ(Buffer_CountUsed(), 0);
}

TEST_F(BufferBuiltinsTest, WriteReadPeekPokeSeekThroughHandles) {
    const double h = CallNum("buffer_create", {Num(8), Num(BufferKind::Fixed), Num(1)});
    // 4294967295 is the largest U32 value; reading it back below gives an Int64 value holding it
    // in full.
    EXPECT_EQ(CallNum("buffer_write", {Num(h), Num(BufferType::U32), Num(4294967295.0)}), 0);
    EXPECT_EQ(CallNum("buffer_write", {Num(h), Num(BufferType::String), Text("ab")}), 0);
    // The position is 4 + 3 = 7: four bytes of U32, then "ab" and its terminating zero.
    EXPECT_EQ(CallNum("buffer_tell", {Num(h)}), 7);
    EXPECT_EQ(CallNum("buffer_seek", {Num(h), Num(BufferSeek::Start), Num(0)}), 0);
    Owned big = Call("buffer_read", {Num(h), Num(BufferType::U32)});
    EXPECT_TRUE(big.v.is(ValueKind::Int64));
    EXPECT_EQ(big.v.i64, 4294967295LL);
    EXPECT_EQ(CallText("buffer_read", {Num(h), Num(BufferType::String)}), "ab");
    // At the end of the 8-byte buffer, a U8 read raises a report and returns 0.
    CallNum("buffer_seek", {Num(h), Num(BufferSeek::End), Num(0)});
    EXPECT_EQ(CallNum("buffer_read", {Num(h), Num(BufferType::U8)}), 0);
    EXPECT_TRUE(Raised("Attempting to read from outside the buffer, returning 0"));

    // The U16 poke at offset 6 fills the last two bytes. A U16 peek at 7 would need byte 8, which
    // is past the end, so it yields undefined.
    CallNum("buffer_poke", {Num(h), Num(6), Num(BufferType::U16), Num(0x0102)});
    EXPECT_EQ(CallNum("buffer_peek", {Num(h), Num(6), Num(BufferType::U16)}), 0x0102);
    EXPECT_TRUE(Call("buffer_peek", {Num(h), Num(7), Num(BufferType::U16)}).v.is(ValueKind::Undefined));
    EXPECT_EQ(CallNum("buffer_sizeof", {Num(BufferType::F64)}), 8);
    EXPECT_EQ(CallNum("buffer_sizeof", {Num(BufferType::Text)}), 0);
    // The address builtin returns a pointer to the buffer's own data.
    Owned address = Call("buffer_get_address", {Num(h)});
    EXPECT_EQ(address.v.ptr, Buffer_Get(static_cast<int32_t>(h))->data);
}

TEST_F(BufferBuiltinsTest, ResizeRefusesNegativeSizesAndFillCopyWork) {
    // A fixed buffer of 8 bytes with alignment 4.
    const double h = CallNum("buffer_create", {Num(8), Num(BufferKind::Fixed), Num(4)});
    // A negative resize raises a report and leaves the size at 8.
    CallNum("buffer_resize", {Num(h), Num(-1)});
    EXPECT_TRUE(Raised("buffer_resize: Illegal size -1"));
    EXPECT_EQ(CallNum("buffer_get_size", {Num(h)}), 8);
    // A fill from offset 0 with the U8 value 7 over 8 bytes, at alignment 4. Each value is padded
    // to the 4-byte alignment, so 7 lands at bytes 0 and 4 and the padding bytes stay 0.
    CallNum("buffer_fill", {Num(h), Num(0), Num(BufferType::U8), Num(7), Num(8)});
    EXPECT_EQ(Used(static_cast<int32_t>(h)), std::string("\x07\0\0\0\x07\0\0\0", 8));
    const double d = CallNum("buffer_create", {Num(0), Num(BufferKind::Grow), Num(1)});
    // Copies 4 bytes from offset 4 of h to offset 2 of d. The grow buffer d starts at size 0 and
    // ends holding 6 bytes, the first two of them zero.
    CallNum("buffer_copy", {Num(h), Num(4), Num(4), Num(d), Num(2)});
    EXPECT_EQ(Used(static_cast<int32_t>(d)), std::string("\0\0\x07\0\0\0", 6));
    // Copying a buffer into itself is refused. An unknown destination raises a report with its
    // index.
    CallNum("buffer_copy", {Num(h), Num(0), Num(4), Num(h), Num(2)});
    EXPECT_TRUE(Raised("Source and Destination buffers can't be the same"));
    CallNum("buffer_copy", {Num(h), Num(0), Num(4), Num(55), Num(2)});
    EXPECT_TRUE(Raised("Illegal Destination Buffer Index 55"));
}

TEST_F(BufferBuiltinsTest, SaveAndLoadRoundTripInTheSaveArea) {
    const int32_t h = BufferOf("hello buffer");
    // The name is lower-cased: "Dir/Out.BIN" lands at dir/out.bin in the save area, inside a
    // folder the save creates.
    CallNum("buffer_save", {Num(h), Text("Dir/Out.BIN")});
    EXPECT_EQ(ReadAll(SaveFile("dir/out.bin")), "hello buffer");
    // Offset 6 with size -1 saves from byte 6 to the end, which is "buffer" out of "hello buffer".
    CallNum("buffer_save_ext", {Num(h), Text("part.bin"), Num(6), Num(-1)});
    EXPECT_EQ(ReadAll(SaveFile("part.bin")), "buffer");
    // Loading makes a new Grow buffer holding the whole file.
    const double loaded = CallNum("buffer_load", {Text("dir/out.bin")});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Used(static_cast<int32_t>(loaded)), "hello buffer");
    EXPECT_EQ(CallNum("buffer_get_type", {Num(loaded)}), BufferKind::Grow);

    // A fixed buffer takes what fits at the offset; the partial load a slice.
    const double f = CallNum("buffer_create", {Num(8), Num(BufferKind::Fixed), Num(1)});
    // The 6-byte file is loaded at offset 4 of an 8-byte fixed buffer. Only 4 bytes fit, "buff".
    CallNum("buffer_load_ext", {Num(f), Text("part.bin"), Num(4)});
    EXPECT_EQ(Used(static_cast<int32_t>(f)), std::string("\0\0\0\0buff", 8));
    // Reads 3 bytes from file offset 1, "ell", into buffer offset 0. The zero at byte 3 and the
    // "buff" after it stay untouched.
    CallNum("buffer_load_partial", {Num(f), Text("dir/out.bin"), Num(1), Num(3), Num(0)});
    EXPECT_EQ(Used(static_cast<int32_t>(f)), std::string("ell\0buff", 8));

    // An empty buffer saves an empty file; loads of missing files change nothing.
    const double e = CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(1)});
    // The fixed buffer has size 4 but no used bytes, and it saves an empty file: a save writes the
    // used bytes, not the size.
    CallNum("buffer_save", {Num(e), Text("empty.bin")});
    EXPECT_TRUE(Exists(SaveFile("empty.bin")));
    EXPECT_EQ(ReadAll(SaveFile("empty.bin")), "");
    CallNum("buffer_load_ext", {Num(f), Text("missing.bin"), Num(0)});
    EXPECT_EQ(Used(static_cast<int32_t>(f)), std::string("ell\0buff", 8));
}

TEST_F(BufferBuiltinsTest, BufferLoadFailsOnlyWhenTheFileCannotBeRead) {
    // A zero-length file, and beside it a directory whose name looks like a file.
    WriteFile(SaveFile("zero.bin"), "");
    ASSERT_EQ(mkdir(SaveFile("folder.bin").c_str(), 0755), 0);
    // A missing file, a directory and a URL each return -1 and print the open error to stdout.
    for (const char* name : {"missing.bin", "folder.bin", "http://example.com/a.bin"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(CallNum("buffer_load", {Text(name)}), -1) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string("ERROR!!! :: Failed to open file: ") + name +
                                                              " for buffer_load()"),
                  std::string::npos);
    }
    // No failed load leaves a buffer behind.
    EXPECT_EQ(Buffer_CountUsed(), 0);
    // An empty file is read: an empty grow buffer, with no message.
    testing::internal::CaptureStdout();
    const double empty = CallNum("buffer_load", {Text("zero.bin")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_GE(empty, 0);
    EXPECT_EQ(CallNum("buffer_get_size", {Num(empty)}), 0);
    EXPECT_EQ(CallNum("buffer_get_type", {Num(empty)}), BufferKind::Grow);
    // Writing one byte grows the size-0 buffer.
    CallNum("buffer_write", {Num(empty), Num(BufferType::U8), Num(7)});
    EXPECT_EQ(Used(static_cast<int32_t>(empty)), std::string("\x07", 1)) << "it grows as written";
    // The bundle is read when the save area has no copy.
    WriteFile("assets/bundled.bin", "from bundle");
    const double h = CallNum("buffer_load", {Text("bundled.bin")});
    EXPECT_EQ(Used(static_cast<int32_t>(h)), "from bundle");
}

TEST_F(BufferBuiltinsTest, Base64RoundTripsAndRefusesEmptyText) {
    // 14 bytes, including a zero, 0xFF and 0x80, so the encoder is tested on bytes that are not
    // text.
    const std::string bytes("\x00\xFFmixed\x80 bytes", 14);
    const int32_t h = BufferOf(bytes);
    // Offset 0 with size -1 encodes the whole used range.
    const std::string text = CallText("buffer_base64_encode", {Num(h), Num(0), Num(-1)});
    EXPECT_EQ(text, "AP9taXhlZIAgYnl0ZXM=");
    const double back = CallNum("buffer_base64_decode", {Text(text.c_str())});
    EXPECT_EQ(Used(static_cast<int32_t>(back)), bytes);
    // Empty text decodes to no buffer, -1.
    EXPECT_EQ(CallNum("buffer_base64_decode", {Text("")}), -1);
    // Offset 2 with size 3 encodes "mix", the bytes after the leading zero and 0xFF.
    EXPECT_EQ(CallText("buffer_base64_encode", {Num(h), Num(2), Num(3)}), "bWl4");
    const double f = CallNum("buffer_create", {Num(6), Num(BufferKind::Fixed), Num(1)});
    // Decoding into a 6-byte fixed buffer at offset 4 keeps only the first two decoded bytes,
    // "mi".
    CallNum("buffer_base64_decode_ext", {Num(f), Text("bWl4"), Num(4)});
    EXPECT_EQ(Used(static_cast<int32_t>(f)), std::string("\0\0\0\0mi", 6));
}

TEST_F(BufferBuiltinsTest, DigestsAreTheStandardOnesAndWrapAroundWrapBuffers) {
    const int32_t h = BufferOf("abc");
    // The well-known MD5 and SHA-1 digests of "abc".
    EXPECT_EQ(CallText("buffer_md5", {Num(h), Num(0), Num(-1)}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallText("buffer_sha1", {Num(h), Num(0), Num(-1)}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A 3-byte wrap buffer, filled directly with "cab".
    const double w = CallNum("buffer_create", {Num(3), Num(BufferKind::Wrap), Num(1)});
    std::memcpy(Buffer_Get(static_cast<int32_t>(w))->data, "cab", 3);
    // The last byte followed by the first.
    const int32_t ab = BufferOf("bc");
    // Offset 2 with size 2 reads 'b' and then wraps to 'c' at byte 0. Offset 5 gives the same
    // digest, so it starts at 5 mod 3 = 2.
    EXPECT_EQ(CallText("buffer_md5", {Num(w), Num(2), Num(2)}), CallText("buffer_md5", {Num(ab), Num(0), Num(-1)}));
    EXPECT_EQ(CallText("buffer_sha1", {Num(w), Num(5), Num(2)}), CallText("buffer_sha1", {Num(ab), Num(0), Num(-1)}));
}

TEST_F(BufferBuiltinsTest, CompressAndDecompressRoundTrip) {
    std::string bytes;
    // 5000 bytes cycling through "puzzle" with each letter shifted by i % 3. The input is
    // repetitive, so it must shrink.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>("puzzle"[i % 6] + i % 3);
    const int32_t h = BufferOf(bytes);
    // The result is a new Fixed buffer, smaller than its input.
    const double c = CallNum("buffer_compress", {Num(h), Num(0), Num(-1)});
    ASSERT_GE(c, 0);
    EXPECT_EQ(CallNum("buffer_get_type", {Num(c)}), BufferKind::Fixed);
    EXPECT_LT(CallNum("buffer_get_size", {Num(c)}), 5000);
    const double d = CallNum("buffer_decompress", {Num(c)});
    ASSERT_GE(d, 0);
    EXPECT_EQ(Used(static_cast<int32_t>(d)), bytes);
    // An empty range makes nothing, silently.
    const double e = CallNum("buffer_create", {Num(4), Num(BufferKind::Fixed), Num(1)});
    // A buffer with no used bytes compresses to -1 with neither a fatal nor a non-fatal report.
    EXPECT_EQ(CallNum("buffer_compress", {Num(e), Num(0), Num(-1)}), -1);
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(LastReport(), "");
    // The unknown handle here is checked through LastReport, so its report is non-fatal, and its
    // text is the one shown.
    CallNum("buffer_decompress", {Num(999)});
    EXPECT_NE(LastReport().find("Error in buffer_compress(): Illegal Buffer Index"), std::string::npos);
}

TEST_F(BufferBuiltinsTest, DecompressionFailsCleanlyOnBadStreamsAndBombs) {
    const int32_t junk = BufferOf("this is not a zlib stream");
    testing::internal::CaptureStdout();
    // Bytes that are not a zlib stream make inflate fail, and the error code is printed to stdout.
    EXPECT_EQ(CallNum("buffer_decompress", {Num(junk)}), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("inflate failed with error:-3 "), std::string::npos);

    // A truncated stream is refused, not read past its end.
    std::vector<uint8_t> zeros(1 << 20, 0);
    // compressBound gives the worst-case packed size; compress2 then sets n to the real packed
    // length at level 9.
    uLongf n = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<uint8_t> packed(n);
    ASSERT_EQ(compress2(packed.data(), &n, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
    // Only the first half of the stream is given, so the input ends before the stream does.
    const int32_t cut = BufferOf(std::string(reinterpret_cast<const char*>(packed.data()), n / 2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallNum("buffer_decompress", {Num(cut)}), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("inflate failed with error:"), std::string::npos);

    // A megabyte of zeros packs into about a kilobyte; past the limit it is refused.
    const int32_t bomb = BufferOf(std::string(reinterpret_cast<const char*>(packed.data()), n));
    // The limit is saved and lowered to 64 KiB for one call, then restored before any check. A
    // failed expectation therefore cannot leave the limit lowered for the rest of the test.
    const int64_t limit = Buffer_DecompressLimit();
    Buffer_SetDecompressLimit(64 * 1024);
    testing::internal::CaptureStdout();
    const double refused = CallNum("buffer_decompress", {Num(bomb)});
    const std::string log = testing::internal::GetCapturedStdout();
    Buffer_SetDecompressLimit(limit);
    EXPECT_EQ(refused, -1);
    EXPECT_NE(log.find("inflate failed with error:"), std::string::npos);
    // With the usual limit, the same stream inflates to the full 1 << 20 bytes.
    const double accepted = CallNum("buffer_decompress", {Num(bomb)});
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(CallNum("buffer_get_size", {Num(accepted)}), 1 << 20);
}

// A surface of 2 x 2 pixels behind the buffer's surface access.
std::vector<uint8_t> g_SurfacePixels;
// Only surface 5 exists, and it is 2 x 2 pixels, which is 16 RGBA bytes.
bool FakeSize(int32_t surface, int32_t* w, int32_t* h) {
    if (surface != 5) return false;
    *w = 2;
    *h = 2;
    return true;
}
// Returns a fresh MM_ALLOC copy of the 16 pixel bytes.
uint8_t* FakeRead(int32_t) {
    auto* p = static_cast<uint8_t*>(MM_ALLOC(16));
    std::memcpy(p, g_SurfacePixels.data(), 16);
    return p;
}
// Records the 16 bytes that the buffer writes back.
void FakeWrite(int32_t, const uint8_t* rgba) { g_SurfacePixels.assign(rgba, rgba + 16); }
const BufferSurfaceAccess kFakeSurface = {FakeSize, FakeRead, FakeWrite};

TEST_F(BufferBuiltinsTest, SurfaceTransfersCopyRowsAndCheckTheirRange) {
    g_SurfacePixels.resize(16);
    for (int i = 0; i < 16; ++i) g_SurfacePixels[i] = static_cast<uint8_t>(i + 1);
    Buffer_SetSurfaceAccess(&kFakeSurface);
    Buffer_Standard b(20, BufferKind::Fixed, 1);
    b.GetSurface(5, 0, 1, 2);  // rows of 8 bytes, 2 bytes apart
    // Row 0 fills bytes 1..8 with the values 1..8. Bytes 9 and 10 are the gap. Row 1 fills bytes
    // 11..18 with 9..16, so it ends at 11 + 8 = 19, within 20.
    EXPECT_EQ(b.data[1], 1);
    EXPECT_EQ(b.data[8], 8);
    EXPECT_EQ(b.data[9], 0);
    EXPECT_EQ(b.data[11], 9);
    EXPECT_EQ(b.data[18], 16);
    // Offset 3 would need 3 + 8 + 2 + 8 = 21 bytes. -1 is negative. 0x7FFFFFF0 plus the row
    // lengths passes the 32-bit range. Each of them leaves the buffer all zero.
    for (int32_t offset : {3, -1, 0x7FFFFFF0}) {
        Buffer_Standard c(20, BufferKind::Fixed, 1);
        c.GetSurface(5, 0, offset, 2);  // does not fit: nothing
        EXPECT_EQ(std::vector<uint8_t>(c.data, c.data + 20), std::vector<uint8_t>(20, 0)) << offset;
    }
    b.GetSurface(6, 0, 0, 0);  // no such surface
    std::memset(b.data, 0xAA, 20);
    // Sends bytes 4..19, all 0xAA, to the surface.
    b.SetSurface(5, 4, 0);
    EXPECT_EQ(g_SurfacePixels, std::vector<uint8_t>(16, 0xAA));
    // Byte 5 becomes 1, so any accepted write from offset 5 would show in the pixels. Both refused
    // writes leave the pixels at 0xAA.
    b.data[5] = 1;
    b.SetSurface(5, 5, 0);  // 5 + 16 > 20
    b.SetSurface(5, -4, 0);
    EXPECT_EQ(g_SurfacePixels, std::vector<uint8_t>(16, 0xAA));
    InitBufferFunctions();  // the real surfaces again

    const double h = CallNum("buffer_create", {Num(16), Num(BufferKind::Fixed), Num(1)});
    // Through the builtin, the real surface access reports the unknown id.
    CallNum("buffer_get_surface", {Num(h), Num(12345), Num(0), Num(0), Num(0)});
    EXPECT_TRUE(Raised("surface does not exist 12345"));
}

TEST_F(BufferBuiltinsTest, VertexBufferBuiltinsReportAMissingVertexBuffer) {
    // Before a lookup is installed, vertex buffer 0 is reported missing and -1 is returned.
    EXPECT_EQ(CallNum("buffer_create_from_vertex_buffer", {Num(0), Num(BufferKind::Fixed), Num(1)}), -1);
    EXPECT_NE(LastReport().find("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."),
              std::string::npos);
    // Vertex buffer 3: three vertices of four bytes.
    static const uint8_t vertices[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The lookup answers only for id 3, with a view of 3 vertices of 4 bytes each.
    BufferBuiltins_SetVertexLookup([](int32_t id, VertexBufferView* out) {
        if (id != 3) return false;
        *out = VertexBufferView{false, vertices, 3, 4};
        return true;
    });
    // Start vertex 1 with count 9: only vertices 1 and 2 follow the start, so the count is cut to
    // them and the buffer holds bytes 4..11.
    const double h = CallNum("buffer_create_from_vertex_buffer_ext", {Num(3), Num(BufferKind::Grow), Num(1), Num(1), Num(9)});
    EXPECT_EQ(Used(static_cast<int32_t>(h)), std::string(reinterpret_cast<const char*>(vertices) + 4, 8));
    // Start vertex 3 is past the last vertex index, 2, so the call fails with a report.
    EXPECT_EQ(CallNum("buffer_create_from_vertex_buffer_ext", {Num(3), Num(BufferKind::Grow), Num(1), Num(3), Num(1)}), -1);
    EXPECT_NE(LastReport().find("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."),
              std::string::npos);
    const double d = CallNum("buffer_create", {Num(2), Num(BufferKind::Fixed), Num(1)});
    // Starts at vertex 2, whose bytes are 9..12. The 2-byte destination at offset 0 takes only 9
    // and 10.
    CallNum("buffer_copy_from_vertex_buffer", {Num(3), Num(2), Num(5), Num(d), Num(0)});
    EXPECT_EQ(Used(static_cast<int32_t>(d)), std::string("\x09\x0A", 2));
    // Removes the lookup so that later tests see no vertex buffers.
    BufferBuiltins_SetVertexLookup(nullptr);
}

// ---------------------------------------------------------------------------
// Asynchronous save and load

struct FiredEvent {
    // The event number, and the id, status and error read from the async map at the moment the
    // event fired. -999 marks a missing map or key.
    int32_t number;
    double id, status, error;
};
std::vector<FiredEvent> g_Fired;

// Builds a temporary string key for the lookup and frees it once the entry is found.
double MapNumber(int32_t map, const char* key) {
    CDS_Map* m = DsMap_Table().Get(map);
    if (m == nullptr) return -999;
    ScriptValue k = Text(key);
    MapEntry* e = m->Find(&k);
    ScriptValue_Free(&k);
    return e != nullptr ? e->value.real : -999;
}

// Sweep callback that records each event together with the map's values at that moment.
void Fire(int32_t number) {
    g_Fired.push_back({number, MapNumber(AsyncLoad_Map(), "id"), MapNumber(AsyncLoad_Map(), "status"),
                       MapNumber(AsyncLoad_Map(), "error")});
}

// Clears pending async requests and recorded events around each test. Sweep completes the pending
// work and calls Fire for each event it raises.
class BufferAsyncTest : public BufferBuiltinsTest {
protected:
    void SetUp() override {
        BufferBuiltinsTest::SetUp();
        AsyncRequest_FreeAll();
        g_Fired.clear();
    }
    void TearDown() override {
        AsyncRequest_FreeAll();
        BufferBuiltinsTest::TearDown();
    }
    static void Sweep() { AsyncEvent_Sweep(Fire); }
};

TEST_F(BufferAsyncTest, SaveOutsideAGroupWritesUnderDefaultAndRaisesTheEvent) {
    const int32_t h = BufferOf("0123456789");
    // Offset 2 with size 4 asks for "2345". Outside a group, the file goes under default/.
    const double id = CallNum("buffer_save_async", {Num(h), Text("slot.sav"), Num(2), Num(4)});
    ASSERT_GE(id, 0);
    // The bytes were taken when asked for.
    Buffer_Get(h)->data[2] = 'X';
    // Nothing is written until the sweep.
    EXPECT_FALSE(Exists(SaveFile("default/slot.sav")));
    Sweep();
    EXPECT_EQ(ReadAll(SaveFile("default/slot.sav")), "2345");
    ASSERT_EQ(g_Fired.size(), 1u);
    // Status 1 with error 0 marks success.
    EXPECT_EQ(g_Fired[0].number, kAsyncSaveLoadEvent);
    EXPECT_EQ(g_Fired[0].id, id);
    EXPECT_EQ(g_Fired[0].status, 1);
    EXPECT_EQ(g_Fired[0].error, 0);
    // A range past the buffer is cut to it.
    CallNum("buffer_save_async", {Num(h), Text("tail.sav"), Num(8), Num(100)});
    Sweep();
    EXPECT_EQ(ReadAll(SaveFile("default/tail.sav")), "89");
}

TEST_F(BufferAsyncTest, LoadHoldsTheBufferUntilItsEventHasRun) {
    // Written directly under default/ in the save area, where an async load outside a group reads
    // from.
    ASSERT_TRUE(LoadSave_WriteSaveFile("default/in.sav", "loaded!", 7));
    const double h = CallNum("buffer_create", {Num(0), Num(BufferKind::Grow), Num(1)});
    const double id = CallNum("buffer_load_async", {Num(h), Text("in.sav"), Num(0), Num(-1)});
    // While the load is pending, delete raises a report and keeps the buffer.
    CallNum("buffer_delete", {Num(h)});
    EXPECT_TRUE(Raised("Cannot delete buffer, it's in use by 1 others"));
    Sweep();
    ASSERT_EQ(g_Fired.size(), 1u);
    EXPECT_EQ(g_Fired[0].id, id);
    EXPECT_EQ(g_Fired[0].status, 1);
    EXPECT_EQ(Used(static_cast<int32_t>(h)), "loaded!");
    // Errors are cleared so that the next delete is checked on its own.
    s_errors.clear();
    CallNum("buffer_delete", {Num(h)});
    EXPECT_TRUE(s_errors.empty());
    // With the event run, the same delete now frees the buffer.
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(h)), nullptr);

    // A missing file gives status 0.
    const double g = CallNum("buffer_create", {Num(4), Num(BufferKind::Grow), Num(1)});
    CallNum("buffer_load_async", {Num(g), Text("nowhere.sav"), Num(0), Num(-1)});
    Sweep();
    ASSERT_EQ(g_Fired.size(), 2u);
    EXPECT_EQ(g_Fired[1].status, 0);
}

TEST_F(BufferAsyncTest, GroupsGatherFilesUnderTheirNameAndCheckTheirRules) {
    const int32_t a = BufferOf("AAA");
    const int32_t b = BufferOf("BB");
    CallNum("buffer_async_group_begin", {Text("slot1")});
    // The return values of the two group options.
    EXPECT_EQ(CallNum("buffer_async_group_option", {Text("showdialog"), Num(0)}), 1);
    EXPECT_EQ(CallNum("buffer_async_group_option", {Text("savepadindex"), Num(2)}), 0);
    // Inside a group, a save returns -1 instead of an id; the group end returns the id.
    EXPECT_EQ(CallNum("buffer_save_async", {Num(a), Text("a.dat"), Num(0), Num(-1)}), -1);
    EXPECT_EQ(CallNum("buffer_save_async", {Num(b), Text("b.dat"), Num(0), Num(-1)}), -1);
    // A load into a group that already holds saves is refused.
    EXPECT_EQ(CallNum("buffer_load_async", {Num(b), Text("b.dat"), Num(0), Num(-1)}), -1);
    EXPECT_TRUE(Raised("mixing async save and loads in the same group"));
    const double id = CallNum("buffer_async_group_end", {});
    ASSERT_GE(id, 0);
    // Both files land under slot1/, and the whole group raises one event.
    Sweep();
    EXPECT_EQ(ReadAll(SaveFile("slot1/a.dat")), "AAA");
    EXPECT_EQ(ReadAll(SaveFile("slot1/b.dat")), "BB");
    ASSERT_EQ(g_Fired.size(), 1u);
    EXPECT_EQ(g_Fired[0].id, id);

    // Slash, space, backslash and tab are each refused in a group name.
    const char* refusedNames[] = {"a/b", "a b", "a\\b", "tab\there"};
    for (const char* name : refusedNames) {
        s_errors.clear();
        CallNum("buffer_async_group_begin", {Text(name)});
        EXPECT_TRUE(Raised("Group name should not contain whitespace or slash characters.")) << name;
    }
    CallNum("buffer_async_group_begin", {Text("g")});
    // A second begin while "g" is open raises a report.
    CallNum("buffer_async_group_begin", {Text("g")});
    EXPECT_TRUE(Raised("only one buffer group at a time"));
    // Ending the empty group raises a report and returns -1, and it also closes the group: the
    // next end finds no open group.
    EXPECT_EQ(CallNum("buffer_async_group_end", {}), -1);
    EXPECT_TRUE(Raised("no content in group to save"));
    EXPECT_EQ(CallNum("buffer_async_group_end", {}), -1);
    EXPECT_TRUE(Raised("no matching buffer_group_begin"));
    // An unknown option name is printed to stdout rather than raised.
    testing::internal::CaptureStdout();
    CallNum("buffer_async_group_option", {Text("colour"), Num(1)});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown option colour passed to F_BUFFER_Async_Group_Option\n");
}

TEST_F(BufferAsyncTest, GroupLoadsMayNotMixTheBundleAndTheSaveArea) {
    // one.dat and two.dat exist only in the bundle, and three.dat only in the save area.
    WriteFile("assets/one.dat", "1");
    WriteFile("assets/two.dat", "22");
    WriteFile(SaveFile("three.dat"), "333");
    const double x = CallNum("buffer_create", {Num(0), Num(BufferKind::Grow), Num(1)});
    const double y = CallNum("buffer_create", {Num(0), Num(BufferKind::Grow), Num(1)});

    testing::internal::CaptureStdout();
    // Two bundle loads in one group succeed, and the log counts both of them as bundle files.
    CallNum("buffer_async_group_begin", {Text("g")});
    CallNum("buffer_load_async", {Num(x), Text("one.dat"), Num(0), Num(-1)});
    CallNum("buffer_load_async", {Num(y), Text("two.dat"), Num(0), Num(-1)});
    EXPECT_GE(CallNum("buffer_async_group_end", {}), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("LOAD: numFiles 2, numBundleFiles 2\n"), std::string::npos);
    Sweep();
    EXPECT_EQ(Used(static_cast<int32_t>(x)), "1");
    EXPECT_EQ(Used(static_cast<int32_t>(y)), "22");
    EXPECT_EQ(g_Fired.at(0).status, 1);

    testing::internal::CaptureStdout();
    // A group with one bundle file and one save-area file is refused as a whole at its end.
    CallNum("buffer_async_group_begin", {Text("g")});
    CallNum("buffer_load_async", {Num(x), Text("one.dat"), Num(0), Num(-1)});
    CallNum("buffer_load_async", {Num(y), Text("three.dat"), Num(0), Num(-1)});
    EXPECT_EQ(CallNum("buffer_async_group_end", {}), -1);
    // The captured output is discarded.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Raised("Do not mix buffer loads from bundle and savedata in one group."));
    // The refused loads hold nothing: the buffers can be deleted.
    s_errors.clear();
    CallNum("buffer_delete", {Num(x)});
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(x)), nullptr);
}

}  // namespace

}  // namespace data_buffer_builtins_test
