// Lays out a "FORM" data file chunk by chunk. Chunks are written into their
// own buffers; offsets between them (labels) and references to strings are
// recorded as fix-ups and resolved when the file is finished, so a chunk may
// refer to data of a chunk that comes later in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gamepack {

// A position in the file, known once the file is laid out.
struct Label {
    int32_t id = -1;
    bool valid() const { return id >= 0; }
};

class FormWriter {
public:
    // Starts a chunk with a four-character id; every write goes into it until
    // the next BeginChunk or Finish.
    void BeginChunk(const char* id);
    // Reserves the place of the string chunk ("STRG") in the chunk order; its
    // content (count, offsets, then each string as u32 length, bytes, 0) is
    // made from every string referenced anywhere in the file.
    void StringChunk();

    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void F32(float v);
    void Bytes(const void* data, size_t size);
    void Zeros(size_t count);

    // Position of the next byte inside the current chunk's data.
    size_t ChunkPos() const;

    // A u32 that becomes the file offset of the text's first character (the
    // same text is stored once). Texts are interned even when the file has no
    // string chunk: they then go after the last chunk, inside a "STRG"
    // chunk made at the end.
    void StringRef(const std::string& text);
    // A u32 that becomes the file offset of the label (0 when not placed).
    void LabelRef(Label label);
    // A u32 that becomes (label - position of this u32 + bias): relative offsets.
    void RelativeRef(Label label, int32_t bias = 0);

    Label NewLabel();
    // Places a label at the current position of the current chunk.
    void Place(Label label);
    // A label placed at the current position.
    Label Here();

    // A reference chain through bytecode: the u32 4 bytes after each label
    // gets the distance to the next label; with keepTopBits the top 4 bits
    // already in the word are kept and the distance goes in the low 28 bits.
    void Chain(const std::vector<Label>& refs, bool keepTopBits);

    // Overwrites a u32 already written in the current chunk.
    void PatchU32(size_t chunkPos, uint32_t v);

    // Lays out every chunk, resolves fix-ups and returns the whole file.
    std::vector<uint8_t> Finish();
    // Lays the chunks out as the tail of an existing file whose first
    // `fileSize` bytes stay as they are: every offset is resolved as if the
    // first chunk began at byte `fileSize`. Answers the chunks alone (no
    // "FORM" header); the caller appends them and raises the FORM length.
    std::vector<uint8_t> FinishChunksAt(size_t fileSize);

private:
    struct Chunk {
        char id[4];
        bool strings = false;
        std::vector<uint8_t> data;
    };
    enum class FixKind { String, Label, Relative };
    struct Fixup {
        FixKind kind;
        size_t chunk;
        size_t pos;
        int32_t target;  // string index or label id
        int32_t bias;
    };
    struct LabelPos {
        int64_t chunk = -1;
        size_t pos = 0;
    };
    struct ChainFix {
        std::vector<Label> refs;
        bool keepTopBits;
    };

    Chunk& Current();
    int32_t Intern(const std::string& text);
    // Lays out and resolves with the first chunk header at `start`; answers
    // the position after the last chunk.
    size_t Resolve(size_t start);

    std::vector<Chunk> chunks_;
    std::vector<Fixup> fixups_;
    std::vector<LabelPos> labels_;
    std::vector<ChainFix> chains_;
    std::vector<std::string> strings_;
    std::map<std::string, int32_t> stringIndex_;
};

// True when the chunk ids (in file order) follow the order every reader
// accepts: header first; OPTN before SOND, AUDO and AGRP; AGRP before AUDO;
// TPAG and TGIN before TXTR; BGND before ROOM; SCPT and EXTN before FUNC.
// `why` (optional) names the first rule broken.
bool ChunkOrderIsValid(const std::vector<std::string>& ids, std::string* why = nullptr);

// Pads the open chunk with zero bytes to a multiple of four.
inline void Align4(FormWriter& w) {
    while (w.ChunkPos() % 4 != 0) w.U8(0);
}

// The chunk ids of a finished file, in order (empty when it is not a FORM file).
std::vector<std::string> ListChunks(const std::vector<uint8_t>& file);

}  // namespace gamepack
