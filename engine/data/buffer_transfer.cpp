// What moves a buffer's bytes across its boundary: files in the save area,
// base64 text, MD5 and SHA-1 digests, zlib blocks and surface pixels.
#include <zlib.h>

#include <cstring>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/base64.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/md5.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/sha1.h"

namespace {

// Null until Buffer_SetSurfaceAccess is called; GetSurface and SetSurface do nothing while it is
// null.
const BufferSurfaceAccess* g_SurfaceAccess = nullptr;
// Default of 256 MiB, the cap Decompress applies to its output.
int64_t g_DecompressLimit = int64_t{256} << 20;

// The used range [offset, offset + length) of Save, Base64Encode and Compress.
void UsedRange(const Buffer_Standard& b, int32_t offset, int32_t size, int64_t* start, int64_t* length) {
    // Example: with usedSize 10, offset 12 and size -1, the offset is clamped to 9 and the length
    // to 1. With usedSize 0, both start and length come out as 0.
    const int64_t used = b.usedSize;
    int64_t o = offset;
    if (o > used - 1) o = used - 1;
    if (o < 0) o = 0;
    int64_t n = size < 0 ? used : size;
    if (n > used - o) n = used - o;
    if (n < 0) n = 0;
    *start = o;
    *length = n;
}

// Load uses this to refuse names that are web addresses.
bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

// Feeds the digest range of Md5 and Sha1 to `feed`: the whole size, wrapping
// for wrap buffers. False when there is nothing to digest.
template <typename Feed>
void DigestRange(const Buffer_Standard& b, int32_t offset, int32_t size, Feed feed) {
    // Unlike UsedRange, this measures against the allocated size, not the used size.
    if (b.size <= 0 || b.data == nullptr) return;
    int64_t n = size < 0 ? b.size : size;
    if (b.kind == BufferKind::Wrap) {
        // With size 8, offset -3 and size_ 6, the start is 5. The feed then gets bytes 5 to 7
        // followed by bytes 0 to 2. A count larger than the buffer wraps round more than once.
        int64_t at = offset % b.size;
        if (at < 0) at += b.size;
        while (n > 0) {
            const int64_t chunk = n < b.size - at ? n : b.size - at;
            feed(b.data + at, static_cast<uint32_t>(chunk));
            n -= chunk;
            at = 0;
        }
        return;
    }
    int64_t o = offset;
    if (o < 0) o = 0;
    // Non-wrap buffers clamp the offset into [0, size - 1] and cut the count at the end of the
    // buffer.
    if (o > b.size - 1) o = b.size - 1;
    if (n > b.size - o) n = b.size - o;
    if (n > 0) feed(b.data + o, static_cast<uint32_t>(n));
}

void SetText(ScriptValue* out, const char* text) {
    // The old value is released before the new string is put in its place.
    ScriptValue_Clear(out);
    ScriptValue_MakeString(out, text);
}

}  // namespace

void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access) { g_SurfaceAccess = access; }
// Zero or a negative value restores the 256 MiB default.
void Buffer_SetDecompressLimit(int64_t bytes) { g_DecompressLimit = bytes > 0 ? bytes : int64_t{256} << 20; }
int64_t Buffer_DecompressLimit() { return g_DecompressLimit; }

bool Buffer_Standard::Save(const char* name, int32_t offset, int32_t size_) {
    if (name == nullptr) return false;
    int64_t start, length;
    UsedRange(*this, offset, size_, &start, &length);
    const uint8_t* bytes = length > 0 ? data + start : nullptr;
    static const uint8_t kNothing = 0;
    // An empty range still writes a file of zero bytes; the dummy byte only gives the writer a
    // non-null pointer.
    return LoadSave_WriteSaveFile(name, bytes != nullptr ? bytes : &kNothing, static_cast<int32_t>(length));
}

bool Buffer_Standard::Load(const char* name, int32_t sourceOffset, int32_t size_, int32_t destinationOffset) {
    if (name == nullptr || IsUrl(name)) return false;
    int32_t length = 0;
    char* bytes = LoadSave_ReadSaveFile(name, &length);
    // The save area is tried first, then the bundled files. The bytes read are freed here after
    // copying.
    if (bytes == nullptr) bytes = LoadSave_ReadBundleFile(name, &length);
    if (bytes == nullptr) return false;
    CopyFromMemory(reinterpret_cast<const uint8_t*>(bytes), length, sourceOffset, size_, destinationOffset,
                   kind == BufferKind::Grow || size == 0, kind == BufferKind::Wrap, false);
    MM_FREE(bytes);
    return true;
}

void Buffer_Standard::Base64Encode(ScriptValue* out, int32_t offset, int32_t size_) {
    int64_t start, length;
    UsedRange(*this, offset, size_, &start, &length);
    const int64_t capacity = Base64_EncodedSize(length);
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
    if (length > 0) {
        Base64_Encode(data + start, static_cast<int32_t>(length), text);
    } else {
        // An empty range yields an empty string.
        text[0] = 0;
    }
    SetText(out, text);
    MM_FREE(text);
}

bool Buffer_Standard::Base64Decode(const char* text, int32_t destinationOffset, int32_t size_) {
    if (text == nullptr) return false;
    const int32_t length = Base64_DecodedLength(text);
    // Text that decodes to nothing returns false and leaves the buffer untouched.
    if (length <= 0) return false;
    auto* bytes = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(length)));
    const int32_t decoded = Base64_Decode(text, length, bytes, false);
    CopyFromMemory(bytes, decoded, 0, size_, destinationOffset, kind == BufferKind::Grow || size == 0,
                   kind == BufferKind::Wrap, false);
    MM_FREE(bytes);
    return true;
}

void Buffer_Standard::Md5(ScriptValue* out, int32_t offset, int32_t size_) {
    // A buffer of size 0 or less leaves out unchanged. Sha1, by contrast, always writes a digest,
    // that of no bytes when there is nothing to feed.
    if (size <= 0) return;
    CMD5 md5;
    DigestRange(*this, offset, size_, [&](const uint8_t* p, uint32_t n) { md5.Update(p, n); });
    md5.Final();
    char hex[33];
    md5.HexDigest(hex);
    SetText(out, hex);
}

void Buffer_Standard::Sha1(ScriptValue* out, int32_t offset, int32_t size_) {
    CSHA1 sha;
    DigestRange(*this, offset, size_, [&](const uint8_t* p, uint32_t n) { sha.Input(p, n); });
    sha.Result();
    char hex[41];
    sha.HexDigest(hex);
    SetText(out, hex);
}

uint8_t* Buffer_Standard::Compress(int32_t offset, int32_t size_, int32_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    int64_t start, length;
    UsedRange(*this, offset, size_, &start, &length);
    if (length <= 0) return nullptr;
    // The capacity is length plus 1% plus 12, raised to compressBound when that is larger. For
    // 1000 bytes the first estimate is 1022. The caller owns the returned block, which MM_ALLOC
    // allocated.
    uint64_t capacity = static_cast<uint64_t>(length) + static_cast<uint64_t>(length) / 100 + 12;
    const uint64_t bound = compressBound(static_cast<uLong>(length));
    if (capacity < bound) capacity = bound;
    if (capacity > static_cast<uint64_t>(kBufferMaxSize)) return nullptr;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(capacity));
    uLongf compressed = static_cast<uLongf>(capacity);
    if (compress2(block, &compressed, data + start, static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) != Z_OK) {
        MM_FREE(block);
        return nullptr;
    }
    if (outLength != nullptr) *outLength = static_cast<int32_t>(compressed);
    return block;
}

uint8_t* Buffer_Standard::Decompress(int32_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    if (data == nullptr || usedSize <= 0) return nullptr;
    z_stream stream{};
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(usedSize);
    const int init = inflateInit(&stream);
    if (init != Z_OK) {
        MainConsole->Output("inflateInit failed with error:%d\n", init);
        return nullptr;
    }
    // The growth step is the larger of twice the used size and 8192. 100 used bytes start with
    // 8192; 10000 start with 20000 and grow by 20000 each time.
    const int64_t step = usedSize * int64_t{2} > 8192 ? usedSize * int64_t{2} : 8192;
    // Never more than the limit (nor than a buffer can hold): a stream that
    // inflates to more is refused instead of exhausting memory.
    const int64_t limit = g_DecompressLimit < kBufferMaxSize ? g_DecompressLimit : kBufferMaxSize;
    int64_t capacity = step < limit ? step : limit;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
    int64_t total = 0;
    int result = Z_OK;
    for (;;) {
        stream.next_out = block + total;
        stream.avail_out = static_cast<uInt>(capacity - total);
        result = inflate(&stream, Z_NO_FLUSH);
        // total counts all output so far, since each pass continues at block + total.
        total = capacity - stream.avail_out;
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) break;
        // If the output space is not full, inflate stopped for lack of input, not of room.
        if (total < capacity) {
            // No progress possible: the input ended before the stream did.
            if (stream.avail_in == 0) {
                result = Z_BUF_ERROR;
                break;
            }
            continue;
        }
        // The buffer is full and already at the limit, so the stream is refused.
        if (capacity >= limit) {
            result = Z_MEM_ERROR;
            stream.msg = const_cast<char*>("output larger than the decompression limit");
            break;
        }
        const int64_t grown = capacity + step < limit ? capacity + step : limit;
        // Growth never goes past the limit. The stream pointers are rebuilt from block at the top
        // of each pass, so moving the block is harmless.
        block = static_cast<uint8_t*>(MM_REALLOC(block, static_cast<uint64_t>(grown)));
        capacity = grown;
    }
    if (result != Z_STREAM_END) {
        MainConsole->Output("inflate failed with error:%d %s\n", result, stream.msg != nullptr ? stream.msg : "");
        inflateEnd(&stream);
        MM_FREE(block);
        return nullptr;
    }
    inflateEnd(&stream);
    if (outLength != nullptr) *outLength = static_cast<int32_t>(total);
    return block;
}

void Buffer_Standard::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t modulo) {
    int32_t width = 0, height = 0;
    if (g_SurfaceAccess == nullptr || !g_SurfaceAccess->size(surface, &width, &height)) return;
    if (width <= 0 || height <= 0 || offset < 0 || modulo < 0 || data == nullptr) return;
    const int64_t row = int64_t{width} * 4;
    // No gap follows the last row, hence the final minus modulo. Width 2, height 3, modulo 4 and
    // offset 0 need 3 × (8 + 4) − 4 = 32 bytes.
    const int64_t needed = offset + height * (row + modulo) - modulo;
    if (needed > size) return;
    uint8_t* pixels = g_SurfaceAccess->readPixels(surface);
    if (pixels == nullptr) return;
    uint8_t* to = data + offset;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(to, pixels + y * row, static_cast<size_t>(row));
        to += row + modulo;
    }
    // The pixel copy from readPixels is owned by this function and freed here.
    MM_FREE(pixels);
}

void Buffer_Standard::SetSurface(int32_t surface, int32_t offset, int32_t /*modulo*/) {
    int32_t width = 0, height = 0;
    if (g_SurfaceAccess == nullptr || !g_SurfaceAccess->size(surface, &width, &height)) return;
    if (width <= 0 || height <= 0 || offset < 0 || data == nullptr) return;
    // Rows are read as one tight block of width × height × 4 bytes; modulo plays no part.
    if (offset + int64_t{width} * height * 4 > size) return;
    g_SurfaceAccess->writePixels(surface, data + offset);
}
