// CStream: the engine's growable in-memory byte stream. Typed values are
// little-endian (32-bit and 64-bit integers, 8-byte doubles, 4-byte
// booleans, strings as a 32-bit byte count and the bytes). Every read checks
// the bounds: a read that finds fewer bytes than it needs answers 0 (or an
// empty result) and never touches memory past the end.
//
// Writes grow the buffer and the length together (to the larger of what the
// write needs and twice the length), so after a series of writes the length
// is the buffer size and the position marks the end of what was written.
//
// A borrowed stream reads someone else's memory: it never frees it, and a
// write to it first gives the stream its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

class TBitmap;

class CStream {
public:
    CStream() = default;
    explicit CStream(int64_t length) { Init(length); }
    ~CStream() { FreeData(); }
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Not borrowed, position 0, a zeroed buffer of length bytes (none for 0).
    void Init(int64_t length);
    // Frees the buffer unless borrowed; length 0 (the position is kept).
    void FreeData();
    // Frees the buffer unless borrowed, then the stream itself.
    static void Free(CStream* stream);
    // Uses buffer (length bytes), position 0; the borrowed flag is unchanged,
    // so an unborrowed stream frees the buffer later.
    void SetData(void* buffer, int64_t length);

    uint8_t* GetData() const { return m_data; }
    int64_t GetPosition() const { return m_position; }
    int64_t GetLength() const { return m_length; }
    bool IsBorrowed() const { return m_borrowed; }
    // Negative positions are taken as 0.
    void SetPosition(int64_t position);
    // origin 0: from the start, 1: from the position, 2: from the length;
    // other origins leave the position. Returns the new position (never
    // below 0).
    int64_t Seek(int64_t offset, int32_t origin);

    // Grows as for a write of count bytes; count, or 0 when count <= 0 or
    // growth failed.
    int64_t Reserve(int64_t count);
    // Appends count bytes at the position; nothing for null or count < 1.
    int64_t WriteBlock(const void* bytes, int64_t count);
    // Copies up to count bytes from the position; answers the count copied.
    int64_t ReadBlock(void* destination, int64_t count);

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteReal(double value);
    void WriteBoolean(bool value);
    // 32-bit byte count (0 for null) and the bytes, no terminator.
    void WriteString(const char* text);

    // 0 / false with the position unchanged at or past the end; a value cut
    // short by the end answers 0 and moves the position to the end.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadReal();
    bool ReadBoolean();
    // *output: null for a stored count of 0; a new text of the stored bytes
    // (as many as the stream still holds); "" at the end of the stream.
    // Texts come from the memory manager; the caller frees them.
    void ReadString(char** output);
    char* ReadNewString();

    // Takes count bytes from source's position: borrowed (a view into
    // source; length and position become the count) or copied (appended at
    // this stream's position). count 0 appends the whole of source.
    // Answers the bytes taken; source's position moves past them.
    int64_t LoadFromStream(CStream* source, int64_t count, bool borrow);
    // Reads a 32-bit count; a new stream with a copy of the next count bytes.
    CStream* ReadSubStream();
    // Reads a 32-bit count and skips that many bytes.
    void SkipBlock();

    // Replaces the buffer with the file less its first skip bytes, from the
    // save area when the file is there, else from the bundle. False when the
    // file is in neither place or cannot be read. The position is unchanged.
    bool LoadFromFile(const char* name, int64_t skip);
    // Writes the length bytes of the buffer to path; false without a buffer
    // or when the file cannot be written.
    bool SaveToFile(const char* path) const;

    // Reads a boolean; when true, decompresses the next block and loads a
    // new bitmap from it (defined with the bitmap class); null otherwise.
    TBitmap* ReadBitmap();

    // New text of the bytes before the position as upper-case hex pairs;
    // null when the position is below 1.
    char* ToHexString() const;
    // Replaces the content by the bytes of the leading hex pairs of text;
    // position 0.
    void FromHexString(const char* text);

    // Undo the loader's byte substitution over [start, start + count) (count
    // <= 0: to the end), clamped to the stream.
    void Unscramble(int32_t seed, int64_t start, int64_t count);
    void UnscramblePositional(int32_t seed, int64_t start, int64_t count);
    // Reads a self-describing scrambled block; a new decoded stream.
    CStream* ReadScrambledBlock();

private:
    bool Grow(int64_t count);
    bool MakeOwned(int64_t minimumSize);
    bool Readable(int64_t width);
    // Bytes from the position to the end, at most count (0 outside the buffer).
    int64_t Available(int64_t count) const;
    // Both unscrambles; positional also takes away the low byte of the index.
    void UnscrambleRange(int32_t seed, int64_t start, int64_t count, bool positional);

    bool m_borrowed = false;
    int64_t m_length = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// Reads a 32-bit count and inflates the next count bytes into a new stream
// at position 0; null when inflation fails.
CStream* ZDecompressStream(CStream* stream);
// Deflates the whole of source (its position is kept) into a temporary
// stream and writes its length as a 32-bit count, then its bytes.
void ZCompressStream(CStream* stream, CStream* source);

// Inflates from source's position to the end of the compressed data into
// destination; 0 on success, else a zlib error code (-1 for a failed write).
int32_t Stream_Inflate(CStream* source, CStream* destination);
// Deflates from source's position to its length at level (-1: default);
// 0 on success, -1 on failure.
int32_t Stream_Deflate(CStream* source, CStream* destination, int32_t level);

char Hex_Digit(int32_t nibble);
int32_t Hex_Value(char c);
bool Hex_IsDigit(char c);

// Byte substitution table t and its inverse u derived from seed.
void Scramble_BuildTables(int32_t seed, uint8_t t[256], uint8_t u[256]);
