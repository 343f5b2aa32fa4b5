/*
 * A byte buffer with one read/write position, plus the encodings built on it: little-endian
 * integers and reals, 4-byte length-prefixed strings and blocks, hexadecimal text, zlib
 * compression between streams, and byte-table unscrambling. m_data, m_length, m_position and
 * m_borrowed are the whole state. A borrowed buffer is a view into another stream's bytes, and
 * every write goes through Grow, which gives the stream its own copy before anything changes.
 * Reads that run past the end answer 0, null or an empty text, and every buffer comes from the
 * memory manager.
 */
#include "engine/foundation/stream.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();
// Bytes handed to zlib per call, and the size of the stack output buffer in Stream_Inflate and
// Stream_Deflate.
constexpr uint32_t kZlibChunk = 16384;

// Low byte first: 0x01020304 stored in 4 bytes gives 04 03 02 01, whatever the host's byte order.
void StoreLE(uint8_t* p, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The inverse of StoreLE: bytes 04 03 02 01 load as 0x01020304.
uint64_t LoadLE(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// A one-byte zeroed block, that is an empty text the caller frees like any other manager text.
char* NewEmptyText() { return static_cast<char*>(MM_ALLOC_CLEAR(1)); }

// zlib's allocator hook. The product is taken in 64 bits so items times size cannot wrap, and
// blocks come cleared.
voidpf ZAlloc(voidpf, uInt items, uInt size) {
    return MM_ALLOC_CLEAR(static_cast<uint64_t>(items) * size);
}

void ZFree(voidpf, voidpf block) { MM_FREE(block); }

}  // namespace

// Stream objects live in manager memory, zeroed before the constructor runs.
void* CStream::operator new(size_t size) { return MM_ALLOC_CLEAR(size); }

void CStream::operator delete(void* block) {
    if (block != nullptr) MM_FREE(block);
}

void CStream::Init(int64_t length) {
    // FreeData runs before m_borrowed is reset, so a borrowed view is dropped rather than
    // released.
    FreeData();
    m_borrowed = false;
    m_position = 0;
    m_length = length > 0 ? length : 0;
    // A zero or negative length gives an empty stream with no buffer.
    m_data = m_length > 0 ? static_cast<uint8_t*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(m_length))) : nullptr;
}

void CStream::FreeData() {
    // A borrowed buffer belongs to its source stream and is only forgotten. The position and the
    // borrowed flag stay as they were.
    if (!m_borrowed && m_data != nullptr) MM_FREE(m_data);
    m_data = nullptr;
    m_length = 0;
}

void CStream::Free(CStream* stream) { delete stream; }

// The buffer is taken as is, and the previous one is not released. m_borrowed keeps its value, so
// unless the stream is borrowing, FreeData will later hand this buffer to MM_FREE.
void CStream::SetData(void* buffer, int64_t length) {
    m_data = static_cast<uint8_t*>(buffer);
    m_length = buffer != nullptr && length > 0 ? length : 0;
    m_position = 0;
}

// Only the lower end is clamped. A position past the length is kept: reads there get nothing, and
// the next write grows the buffer up to it and zero-fills the gap.
void CStream::SetPosition(int64_t position) { m_position = position > 0 ? position : 0; }

// Origin 0 counts from the start, 1 from the current position and 2 from the end. Any other origin
// leaves the position alone.
int64_t CStream::Seek(int64_t offset, int32_t origin) {
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = m_position; break;
        case 2: base = m_length; break;
        default: return m_position;
    }
    int64_t target;
    // A sum beyond the int64 range saturates: base kMaxInt64 plus 1 stays at kMaxInt64, and an
    // overflowing negative sum lands on 0.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : kMaxInt64;
    SetPosition(target);
    return m_position;
}

// Gives a borrowed stream its own zero-filled buffer of at least
// minimumSize bytes holding a copy of what it borrowed.
bool CStream::MakeOwned(int64_t minimumSize) {
    if (!m_borrowed) return true;
    // Example: a 10-byte view with minimumSize 32 becomes a 32-byte zeroed block holding those 10
    // bytes. The viewed bytes are not released, because they belong to the source. A 0-byte view
    // with minimumSize 0 ends with no buffer at all.
    const int64_t size = minimumSize > m_length ? minimumSize : m_length;
    uint8_t* own = nullptr;
    if (size > 0) {
        own = static_cast<uint8_t*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(size)));
        if (own == nullptr) return false;
        if (m_data != nullptr && m_length > 0) std::memcpy(own, m_data, static_cast<size_t>(m_length));
    }
    m_data = own;
    m_borrowed = false;
    return true;
}

bool CStream::Grow(int64_t count) {
    // A borrowed stream is made owned even when no growth is needed, so a write never lands in its
    // source's bytes.
    if (count <= 0) return MakeOwned(0);
    // Position plus count must stay inside the int64 range.
    if (m_position > kMaxInt64 - count) return false;
    const int64_t needed = m_position + count;
    if (needed <= m_length) return MakeOwned(0);
    // Doubling the length keeps repeated small writes cheap. Length 100, position 90 and count 20
    // need 110 bytes and get 200; an empty stream writing 4 bytes gets exactly 4.
    int64_t size = m_length > kMaxInt64 / 2 ? kMaxInt64 : m_length * 2;
    if (size < needed) size = needed;
    if (m_borrowed) {
        if (!MakeOwned(size)) return false;
    } else {
        uint8_t* grown = m_data == nullptr ? static_cast<uint8_t*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(size)))
                                           : static_cast<uint8_t*>(MM_REALLOC(m_data, static_cast<uint64_t>(size)));
        if (grown == nullptr) return false;
        // ReAlloc does not clear memory, so the new part is zeroed here. That includes any gap
        // between the old length and a position set beyond it.
        std::memset(grown + m_length, 0, static_cast<size_t>(size - m_length));
        m_data = grown;
    }
    m_length = size;
    return true;
}

// The count is clipped to the bytes between the position and the end, and is 0 when the position
// lies outside the buffer.
int64_t CStream::Available(int64_t count) const {
    int64_t n = m_length - m_position;
    if (m_position < 0 || n < 0) n = 0;
    return count < n ? count : n;
}

// A value that is only partly present moves the position to the end, so every later read fails
// too. Length 6, position 4 and width 4 leave the position at 6 and answer false.
bool CStream::Readable(int64_t width) {
    if (m_position < 0 || m_position >= m_length) return false;
    if (m_length - m_position < width) {
        m_position = m_length;
        return false;
    }
    return true;
}

// Makes room for count bytes at the position without moving it. Answers count, or 0 when nothing
// was reserved.
int64_t CStream::Reserve(int64_t count) {
    if (count <= 0 || !Grow(count)) return 0;
    return count;
}

int64_t CStream::WriteBlock(const void* bytes, int64_t count) {
    if (bytes == nullptr || count < 1) return 0;
    // Bytes taken from this stream's own buffer must be found again after
    // the buffer moves.
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    const bool inside = m_data != nullptr && from >= m_data && from < m_data + m_length;
    const int64_t offset = inside ? from - m_data : 0;
    if (!Grow(count)) return 0;
    if (inside) from = m_data + offset;
    // memmove is used because a block taken from this stream's own buffer may overlap the
    // destination.
    std::memmove(m_data + m_position, from, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t CStream::ReadBlock(void* destination, int64_t count) {
    if (destination == nullptr || m_position < 0) return 0;
    int64_t n = m_length - m_position;
    // Copies what the stream still holds, up to count, and answers the number of bytes copied.
    if (count < n) n = count;
    if (n <= 0) return 0;
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

void CStream::WriteInt32(int32_t value) {
    // When the buffer cannot grow, the value is dropped and the position stays where it was.
    if (!Grow(4)) return;
    StoreLE(m_data + m_position, static_cast<uint32_t>(value), 4);
    m_position += 4;
}

void CStream::WriteInt64(int64_t value) {
    if (!Grow(8)) return;
    StoreLE(m_data + m_position, static_cast<uint64_t>(value), 8);
    m_position += 8;
}

// The raw IEEE bits are written like any 8-byte integer.
void CStream::WriteReal(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt64(static_cast<int64_t>(bits));
}

// A boolean takes 4 bytes: 1 or 0.
void CStream::WriteBoolean(bool value) { WriteInt32(value ? 1 : 0); }

// Writes a 4-byte length, then the bytes without a terminator. Null is written exactly like an
// empty text.
void CStream::WriteString(const char* text) {
    const size_t len = text != nullptr ? std::strlen(text) : 0;
    WriteInt32(static_cast<int32_t>(len));
    if (len > 0) WriteBlock(text, static_cast<int64_t>(len));
}

int32_t CStream::ReadInt32() {
    // Fewer than 4 bytes left reads as 0; Readable decides where the position ends up.
    if (!Readable(4)) return 0;
    const uint32_t v = static_cast<uint32_t>(LoadLE(m_data + m_position, 4));
    m_position += 4;
    return static_cast<int32_t>(v);
}

int64_t CStream::ReadInt64() {
    if (!Readable(8)) return 0;
    const uint64_t v = LoadLE(m_data + m_position, 8);
    m_position += 8;
    return static_cast<int64_t>(v);
}

double CStream::ReadReal() {
    const uint64_t bits = static_cast<uint64_t>(ReadInt64());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool CStream::ReadBoolean() { return ReadInt32() != 0; }

void CStream::ReadString(char** output) {
    // Running out of bytes before the length gives an empty manager text, while a stored length of
    // 0 gives null.
    if (!Readable(4)) {
        *output = NewEmptyText();
        return;
    }
    const uint32_t count = static_cast<uint32_t>(ReadInt32());
    if (count == 0) {
        *output = nullptr;
        return;
    }
    // The count comes from the data: never take more than the stream holds.
    const int64_t n = Available(count);
    // One extra byte holds the terminator. A text cut short by the end of the stream is shorter
    // than its stored length.
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1));
    if (n > 0) std::memcpy(text, m_data + m_position, static_cast<size_t>(n));
    text[n] = 0;
    m_position += n;
    *output = text;
}

char* CStream::ReadNewString() {
    char* text = nullptr;
    ReadString(&text);
    return text;
}

// Three modes. With count > 0 and borrow, this stream becomes a view of up to count of the
// source's bytes from its position, positioned at the view's end; the view is valid only while the
// source's buffer stays where it is. With count > 0 and no borrow, those bytes are appended at
// this stream's position. With count 0, the whole source is copied from its start, borrow or not.
// Each mode moves the source's position past what it took and answers the byte count, which is 0
// when nothing was taken or a write failed.
int64_t CStream::LoadFromStream(CStream* source, int64_t count, bool borrow) {
    if (source == nullptr || source == this || count < 0) return 0;
    if (count > 0 && borrow) {
        const int64_t n = source->Available(count);
        FreeData();
        m_borrowed = true;
        m_data = n > 0 ? source->m_data + source->m_position : nullptr;
        m_length = m_position = n;
        source->m_position += n;
        return n;
    }
    if (count > 0) {
        const int64_t n = source->Available(count);
        if (n <= 0) return 0;
        if (WriteBlock(source->m_data + source->m_position, n) != n) return 0;
        source->m_position += n;
        return n;
    }
    source->m_position = 0;
    const int64_t n = source->m_length;
    if (n > 0 && WriteBlock(source->m_data, n) != n) return 0;
    source->m_position = n;
    return n;
}

// Reads a 4-byte length, then copies that many bytes into a new stream. The length is read
// unsigned and clipped to what remains, so a prefix of 0xFFFFFFFF takes the rest of the stream.
CStream* CStream::ReadSubStream() {
    const int64_t n = Available(static_cast<uint32_t>(ReadInt32()));
    CStream* sub = new CStream(n);
    if (n > 0) std::memcpy(sub->m_data, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return sub;
}

// Skips a length-prefixed block, never going past the end.
void CStream::SkipBlock() { m_position += Available(static_cast<uint32_t>(ReadInt32())); }

bool CStream::LoadFromFile(const char* name, int64_t skip) {
    FreeData();
    m_borrowed = false;
    if (name == nullptr) return false;
    int32_t size = 0;
    // A file in the save area takes precedence over one of the same name in the bundle.
    char* file = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    if (file == nullptr) return false;
    if (skip < 0) skip = 0;
    if (skip > size) skip = size;  // a skip beyond the file leaves nothing
    const int64_t n = size - skip;
    // An empty file, or a skip that covers the whole file, still succeeds, leaving no buffer and a
    // length of 0.
    if (n > 0) {
        m_data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(n)));
        std::memcpy(m_data, file + skip, static_cast<size_t>(n));
    }
    m_length = n;
    // The file's own buffer is released once it has been copied.
    MM_FREE(file);
    return true;
}

// Writes every byte up to the length, whatever the position. A stream with no buffer answers false
// without creating the file. The answer is true only when all bytes were written and the file
// closed cleanly.
bool CStream::SaveToFile(const char* path) const {
    if (m_data == nullptr || path == nullptr) return false;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const size_t n = static_cast<size_t>(m_length);
    const bool ok = std::fwrite(m_data, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

// Upper-case hex of the bytes before the position, two digits per byte: bytes 0A FF with position
// 2 give "0AFF". Null at position 0.
char* CStream::ToHexString() const {
    if (m_position < 1) return nullptr;
    // Bytes before the position that the buffer actually holds.
    const int64_t n = m_position < m_length ? m_position : m_length;
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) * 2 + 1));
    for (int64_t i = 0; i < n; ++i) {
        text[2 * i] = Hex_Digit(m_data[i] >> 4);
        text[2 * i + 1] = Hex_Digit(m_data[i]);
    }
    text[2 * n] = 0;
    return text;
}

void CStream::FromHexString(const char* text) {
    if (text == nullptr || *text == 0) return;
    int64_t accepted = 0;
    while (Hex_IsDigit(text[accepted]) && Hex_IsDigit(text[accepted + 1])) accepted += 2;
    const int64_t n = accepted / 2;
    uint8_t* buffer = m_data;
    // A borrowed buffer counts as having no room, so decoding never writes into the source's
    // bytes. An owned buffer that is large enough is reused.
    const int64_t capacity = m_borrowed ? 0 : m_length;
    if (capacity < n) {
        buffer = m_borrowed || m_data == nullptr ? static_cast<uint8_t*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(n)))
                                                 : static_cast<uint8_t*>(MM_REALLOC(m_data, static_cast<uint64_t>(n)));
        if (buffer == nullptr) return;
        m_data = buffer;
        m_borrowed = false;
    }
    // The decoded bytes replace the contents, and the position returns to the start.
    m_length = n;
    m_position = 0;
    for (int64_t i = 0; i < n; ++i)
        buffer[i] = static_cast<uint8_t>(16 * Hex_Value(text[2 * i]) + Hex_Value(text[2 * i + 1]));
}

void CStream::Unscramble(int32_t seed, int64_t start, int64_t count) {
    UnscrambleRange(seed, start, count, false);
}

void CStream::UnscramblePositional(int32_t seed, int64_t start, int64_t count) {
    UnscrambleRange(seed, start, count, true);
}

// Replaces each byte in the range by its entry in the inverse table from Scramble_BuildTables. The
// positional form also subtracts the low 8 bits of the byte's index in the whole stream, not its
// index within the range.
void CStream::UnscrambleRange(int32_t seed, int64_t start, int64_t count, bool positional) {
    if (start < 0) start = 0;
    if (start >= m_length) return;
    // A count of 0 or less, or one that runs past the end, runs to the end. Length 10, start 4 and
    // count 3 give end 7; count 20 gives end 10.
    int64_t end = (count <= 0 || count > m_length - start) ? m_length : start + count;
    // A borrowed stream gets its own copy first, so the source is never changed.
    if (!MakeOwned(0)) return;
    uint8_t t[256], u[256];
    Scramble_BuildTables(seed, t, u);
    for (int64_t i = start; i < end; ++i) {
        const uint8_t plain = u[m_data[i]];
        m_data[i] = positional ? static_cast<uint8_t>(plain - static_cast<uint8_t>(i)) : plain;
    }
}

// Layout: two word counts; the first count of 4-byte words, skipped; a 256-byte table; the second
// count of words, skipped; then a length-prefixed block, decoded into a new stream. Every skip and
// the block are clipped to what the stream holds, and a short table leaves zeros.
CStream* CStream::ReadScrambledBlock() {
    auto skipWords = [this](uint32_t words) { m_position += Available(static_cast<int64_t>(words) * 4); };
    const uint32_t a = static_cast<uint32_t>(ReadInt32());
    const uint32_t b = static_cast<uint32_t>(ReadInt32());
    skipWords(a);
    uint8_t table[256] = {};
    ReadBlock(table, 256);
    skipWords(b);
    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) inverse[i] = static_cast<uint8_t>(i);
    // This builds the table's inverse. The identity fill keeps any value missing from the table
    // mapping to itself, and a repeated value keeps its last index.
    for (int i = 0; i < 256; ++i) inverse[table[i]] = static_cast<uint8_t>(i);

    const int64_t n = Available(static_cast<uint32_t>(ReadInt32()));
    CStream* out = new CStream(n);
    if (n == 0) return out;
    uint8_t* d = out->m_data;
    std::memcpy(d, m_data + m_position, static_cast<size_t>(n));
    m_position += n;

    // First pass, from the end: each byte except the first becomes its inverse, minus its index,
    // minus the byte before it, which at that moment is still undecoded.
    for (int64_t j = n - 1; j >= 1; --j)
        d[j] = static_cast<uint8_t>(inverse[d[j]] - static_cast<uint8_t>(j) - d[j - 1]);
    // Second pass, also from the end: byte j swaps with the byte table[j % 256] places before it,
    // or with byte 0 when that would fall before the start.
    for (int64_t j = n - 1; j >= 0; --j) {
        int64_t k = j - table[j % 256];
        if (k < 0) k = 0;
        const uint8_t tmp = d[j];
        d[j] = d[k];
        d[k] = tmp;
    }
    return out;
}

// Reads a 4-byte compressed length, then inflates that many following bytes into a new stream
// positioned at its start, leaving this stream's position after them. Null when inflating fails,
// which includes a length of 0, whose empty input ends before any compressed stream.
CStream* ZDecompressStream(CStream* stream) {
    const uint32_t count = static_cast<uint32_t>(stream->ReadInt32());
    MainConsole->Output("ZDecompressStream %d\n", static_cast<int32_t>(count));
    // A view of the compressed bytes (as many as the stream holds).
    CStream compressed;
    // Borrowing avoids copying the compressed bytes and advances the stream past them.
    if (count > 0) compressed.LoadFromStream(stream, count, true);
    // Borrowing leaves the view positioned at its end, and Stream_Inflate reads from the position.
    compressed.SetPosition(0);
    CStream* out = new CStream();
    if (Stream_Inflate(&compressed, out) != 0) {
        delete out;
        return nullptr;
    }
    MainConsole->Output("Done ZDecompressStream\n");
    out->SetPosition(0);
    return out;
}

// Writes a 4-byte length and the compressed form of the whole source at the stream's position, the
// layout ZDecompressStream reads. The source's position is restored afterwards.
void ZCompressStream(CStream* stream, CStream* source) {
    CStream packed;
    const int64_t keep = source->GetPosition();
    source->SetPosition(0);
    Stream_Deflate(source, &packed, Z_DEFAULT_COMPRESSION);
    source->SetPosition(keep);
    // The whole temporary buffer goes out: the compressed data and the zero
    // bytes that fill the rest of it.
    stream->WriteInt32(static_cast<int32_t>(packed.GetLength()));
    stream->WriteBlock(packed.GetData(), packed.GetLength());
}

// Inflates from the source's position into the destination at its position. zlib is fed at most
// 16384 bytes at a time, and each feed is drained through the output buffer until zlib leaves it
// partly empty. Answers 0 for a complete compressed stream, zlib's error code on a zlib failure,
// or -1 when the destination cannot grow.
int32_t Stream_Inflate(CStream* source, CStream* destination) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    int rc = inflateInit(&zs);
    if (rc != Z_OK) return rc;
    uint8_t out[kZlibChunk];
    rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const int64_t left = source->GetLength() - source->GetPosition();
        if (left <= 0) {
            rc = Z_DATA_ERROR;  // input ended before the compressed stream did
            break;
        }
        const uInt avail = left < kZlibChunk ? static_cast<uInt>(left) : kZlibChunk;
        zs.next_in = source->GetData() + source->GetPosition();
        zs.avail_in = avail;
        // The whole feed counts as consumed, so any bytes after the end of the compressed stream
        // within that feed are passed over too.
        source->SetPosition(source->GetPosition() + avail);
        do {
            zs.next_out = out;
            zs.avail_out = kZlibChunk;
            rc = inflate(&zs, Z_NO_FLUSH);
            // Preset dictionaries are not supported and count as a data error.
            if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
            if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
                inflateEnd(&zs);
                return rc;
            }
            const int64_t have = kZlibChunk - zs.avail_out;
            if (have > 0 && destination->WriteBlock(out, have) != have) {
                inflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? 0 : rc;
}

// Compresses from the source's position to its end into the destination. Answers 0 on success and
// -1 on any failure.
int32_t Stream_Deflate(CStream* source, CStream* destination, int32_t level) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    if (deflateInit(&zs, level) != Z_OK) return -1;
    uint8_t out[kZlibChunk];
    int flush = Z_NO_FLUSH;
    int rc = Z_OK;
    do {
        int64_t left = source->GetLength() - source->GetPosition();
        if (left < 0) left = 0;
        const uInt avail = left < kZlibChunk ? static_cast<uInt>(left) : kZlibChunk;
        zs.next_in = avail > 0 ? source->GetData() + source->GetPosition() : nullptr;
        zs.avail_in = avail;
        source->SetPosition(source->GetPosition() + avail);
        // The feed that reaches the end asks zlib to finish. 20000 bytes go as 16384 without
        // flushing, then 3616 with Z_FINISH; an empty source finishes at once.
        flush = static_cast<int64_t>(avail) == left ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = out;
            zs.avail_out = kZlibChunk;
            rc = deflate(&zs, flush);
            const int64_t have = kZlibChunk - zs.avail_out;
            if (rc == Z_STREAM_ERROR || (have > 0 && destination->WriteBlock(out, have) != have)) {
                deflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0);
        // Input that zlib did not take after the output drained counts as a failure.
        if (zs.avail_in != 0) {
            deflateEnd(&zs);
            return -1;
        }
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? 0 : -1;
}

// Only the low 4 bits count: 0x1A gives 'A'.
char Hex_Digit(int32_t nibble) { return "0123456789ABCDEF"[nibble & 15]; }

int32_t Hex_Value(char c) {
    const int32_t v = static_cast<unsigned char>(c);
    // Letters have bit 0x40 set: 'A' (0x41) gives 1 + 9 = 10 and 'f' (0x66) gives 15. Digits give
    // their low 4 bits.
    return (v & 0x40) ? (v & 15) + 9 : (v & 15);
}

bool Hex_IsDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Builds a byte permutation t from the seed by 10000 swaps of neighbouring entries, and its
// inverse u. Example: seed 0 gives o 0, q 0 and c 6, so f starts at 6, steps by 6 and first swaps
// entries 7 and 8. Seed -10 gives o -10 (C++ division truncates toward zero), c 262, step 252 and
// f 252.
void Scramble_BuildTables(int32_t seed, uint8_t t[256], uint8_t u[256]) {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    const int32_t o = seed % 250;
    const int32_t q = seed / 250;
    const int32_t c = o < -6 ? 262 : 6;
    const int64_t step = o + c;
    int64_t f = static_cast<int64_t>(q) + (seed < -249 ? 256 : 0) + c + o;
    for (int n = 0; n < 10000; ++n) {
        // A negative F (large negative seeds) still picks a pair inside the
        // table.
        int64_t k = f % 254;
        if (k < 0) k += 254;
        // k lies in 0..253, so the pair is always within entries 1..255 and t[0] stays 0.
        const uint8_t tmp = t[k + 1];
        t[k + 1] = t[k + 2];
        t[k + 2] = tmp;
        f += step;
    }
    for (int i = 0; i < 256; ++i) u[i] = static_cast<uint8_t>(i);
    // u[t[i]] = i inverts t. Index 0 is left to the identity fill, which is correct because t[0]
    // is 0.
    for (int i = 1; i < 256; ++i) u[t[i]] = static_cast<uint8_t>(i);
}
