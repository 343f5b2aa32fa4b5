/*
 * Builds a FORM file in memory. Each chunk gets its own byte buffer, and each string or label
 * reference is written as a zero placeholder and recorded as a fix-up. Resolve computes where each
 * chunk's data lands in the file, rebuilds the string chunk from the interned texts, overwrites
 * the placeholders and applies reference chains. Finish and FinishChunksAt call it and concatenate
 * chunk headers and data. Writes require a chunk begun with BeginChunk and cannot target the
 * string chunk; ListChunks and ChunkOrderIsValid inspect the chunk order of a finished file.
 */
#include "tools/gamepack/form_writer.h"

#include <cstring>
#include <stdexcept>

namespace gamepack {

namespace {

// Little-endian store into a buffer already sized for it; pos + 3 must be in range.
void PutU32(std::vector<uint8_t>& out, size_t pos, uint32_t v) {
    out[pos] = static_cast<uint8_t>(v);
    out[pos + 1] = static_cast<uint8_t>(v >> 8);
    out[pos + 2] = static_cast<uint8_t>(v >> 16);
    out[pos + 3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const std::vector<uint8_t>& in, size_t pos) {
    return static_cast<uint32_t>(in[pos]) | (static_cast<uint32_t>(in[pos + 1]) << 8) |
           (static_cast<uint32_t>(in[pos + 2]) << 16) | (static_cast<uint32_t>(in[pos + 3]) << 24);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    size_t pos = out.size();
    out.resize(pos + 4);
    PutU32(out, pos, v);
}

}  // namespace

FormWriter::Chunk& FormWriter::Current() {
    // Throws when no chunk is open or the last chunk is the string chunk, whose data Resolve
    // clears and rebuilds, so direct writes to it would be lost.
    if (chunks_.empty() || chunks_.back().strings) throw std::logic_error("FormWriter: no chunk begun");
    return chunks_.back();
}

void FormWriter::BeginChunk(const char* id) {
    // The id is copied without its terminator, so exactly four characters are required.
    if (std::strlen(id) != 4) throw std::invalid_argument("FormWriter: chunk ids have four characters");
    Chunk c;
    std::memcpy(c.id, id, 4);
    chunks_.push_back(std::move(c));
}

void FormWriter::StringChunk() {
    Chunk c;
    std::memcpy(c.id, "STRG", 4);
    c.strings = true;
    chunks_.push_back(std::move(c));
}

void FormWriter::U8(uint8_t v) { Current().data.push_back(v); }
void FormWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}
void FormWriter::U32(uint32_t v) { AppendU32(Current().data, v); }
void FormWriter::U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}
void FormWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}
void FormWriter::Bytes(const void* data, size_t size) {
    auto& d = Current().data;
    const auto* p = static_cast<const uint8_t*>(data);
    d.insert(d.end(), p, p + size);
}
void FormWriter::Zeros(size_t count) { Current().data.resize(Current().data.size() + count, 0); }

// Unlike the write methods this never throws: it answers 0 with no chunk and also reports the
// string chunk's size.
size_t FormWriter::ChunkPos() const {
    if (chunks_.empty()) return 0;
    return chunks_.back().data.size();
}

// Each distinct text gets one index in first-use order; a repeat returns the earlier index, so
// duplicates share one stored copy.
int32_t FormWriter::Intern(const std::string& text) {
    auto it = stringIndex_.find(text);
    if (it != stringIndex_.end()) return it->second;
    int32_t index = static_cast<int32_t>(strings_.size());
    strings_.push_back(text);
    stringIndex_.emplace(text, index);
    return index;
}

void FormWriter::StringRef(const std::string& text) {
    int32_t index = Intern(text);
    // The fix-up records the current chunk and the data size before the placeholder, which is
    // exactly where the U32 below lands.
    fixups_.push_back({FixKind::String, chunks_.size() - 1, Current().data.size(), index, 0});
    U32(0);
}

Label FormWriter::NewLabel() {
    labels_.emplace_back();
    return Label{static_cast<int32_t>(labels_.size() - 1)};
}

void FormWriter::Place(Label label) {
    // Called only for its check that a writable chunk is open.
    Current();
    // Placing a label again moves it, so the last Place wins; an id not made by this writer throws
    // through at().
    labels_.at(label.id) = LabelPos{static_cast<int64_t>(chunks_.size() - 1), chunks_.back().data.size()};
}

Label FormWriter::Here() {
    Label l = NewLabel();
    Place(l);
    return l;
}

void FormWriter::LabelRef(Label label) {
    fixups_.push_back({FixKind::Label, chunks_.size() - 1, Current().data.size(), label.id, 0});
    U32(0);
}

void FormWriter::RelativeRef(Label label, int32_t bias) {
    fixups_.push_back({FixKind::Relative, chunks_.size() - 1, Current().data.size(), label.id, bias});
    U32(0);
}

// Only recorded here; the distances are written by Resolve once every label has a file position.
void FormWriter::Chain(const std::vector<Label>& refs, bool keepTopBits) { chains_.push_back({refs, keepTopBits}); }

void FormWriter::PatchU32(size_t chunkPos, uint32_t v) { PutU32(Current().data, chunkPos, v); }

size_t FormWriter::Resolve(size_t start) {
    bool hasStringChunk = false;
    for (const auto& c : chunks_) hasStringChunk |= c.strings;
    // A file that references strings but never called StringChunk gets its string chunk appended
    // as the last chunk.
    if (!hasStringChunk && !strings_.empty()) StringChunk();

    // Chunk data positions in the file.
    std::vector<size_t> dataStart(chunks_.size());
    std::vector<size_t> stringPos(strings_.size());
    // Layout finishes for every chunk before any patching, because fix-ups may point into chunks
    // that come later.
    size_t pos = start;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        Chunk& c = chunks_[i];
        if (c.strings) {
            // count, offsets, then {u32 length, bytes, 0} per string.
            c.data.clear();
            // The string chunk is rebuilt on every Resolve: the count, then a zeroed slot per
            // string for its offset.
            AppendU32(c.data, static_cast<uint32_t>(strings_.size()));
            c.data.resize(4 + 4 * strings_.size());
        }
        // Each chunk header is 8 bytes (id and length), so the data starts 8 bytes past it.
        dataStart[i] = pos + 8;
        if (c.strings) {
            size_t p = dataStart[i] + c.data.size();
            for (size_t s = 0; s < strings_.size(); ++s) {
                // Table entries point at each string's length word, while stringPos points 4 bytes
                // later at the first character, which is what StringRef receives; with start 8 and
                // one string in the only chunk, data starts at 16, the entry at 24 and the text at
                // 28.
                PutU32(c.data, 4 + 4 * s, static_cast<uint32_t>(p));  // entry start
                AppendU32(c.data, static_cast<uint32_t>(strings_[s].size()));
                stringPos[s] = p + 4;
                c.data.insert(c.data.end(), strings_[s].begin(), strings_[s].end());
                c.data.push_back(0);
                p = dataStart[i] + c.data.size();
            }
        }
        pos = dataStart[i] + c.data.size();
    }

    auto labelFilePos = [&](int32_t id) -> int64_t {
        const LabelPos& l = labels_.at(id);
        if (l.chunk < 0) return -1;
        return static_cast<int64_t>(dataStart[l.chunk] + l.pos);
    };

    for (const Fixup& f : fixups_) {
        uint32_t v = 0;
        int64_t here = static_cast<int64_t>(dataStart[f.chunk] + f.pos);
        switch (f.kind) {
            case FixKind::String: v = static_cast<uint32_t>(stringPos[f.target]); break;
            case FixKind::Label: {
                int64_t t = labelFilePos(f.target);
                // An unplaced label resolves to 0, the same value used for absent records.
                v = t < 0 ? 0 : static_cast<uint32_t>(t);
                break;
            }
            case FixKind::Relative: {
                int64_t t = labelFilePos(f.target);
                if (t < 0) throw std::logic_error("FormWriter: relative reference to an unplaced label");
                // Relative offsets count from the placeholder itself plus the bias: a label at
                // 200, a placeholder at 120 and bias 4 give 84.
                v = static_cast<uint32_t>(static_cast<int32_t>(t - here + f.bias));
                break;
            }
        }
        PutU32(chunks_[f.chunk].data, f.pos, v);
    }

    for (const ChainFix& ch : chains_) {
        for (size_t k = 0; k < ch.refs.size(); ++k) {
            const LabelPos& l = labels_.at(ch.refs[k].id);
            if (l.chunk < 0) throw std::logic_error("FormWriter: chain through an unplaced label");
            int64_t at = labelFilePos(ch.refs[k].id);
            // The last label of a chain gets a distance of 0.
            int64_t next = k + 1 < ch.refs.size() ? labelFilePos(ch.refs[k + 1].id) : at;
            int64_t dist = next - at;
            auto& data = chunks_[l.chunk].data;
            // The patched word lies 4 bytes after each label, in the same chunk as that label.
            size_t wordPos = l.pos + 4;
            uint32_t word = static_cast<uint32_t>(dist);
            // Keeps the word's top 4 bits and stores the distance in the low 28, so distance 0x24
            // over a word 0x5000000F gives 0x50000024.
            if (ch.keepTopBits) word = (GetU32(data, wordPos) & 0xF0000000u) | (word & 0x0FFFFFFFu);
            PutU32(data, wordPos, word);
        }
    }
    return pos;
}

std::vector<uint8_t> FormWriter::Finish() {
    // Start 8 leaves room for the FORM id and length, and the stored length excludes those 8
    // bytes.
    const size_t end = Resolve(8);
    std::vector<uint8_t> out;
    out.reserve(end);
    out.insert(out.end(), {'F', 'O', 'R', 'M'});
    AppendU32(out, static_cast<uint32_t>(end - 8));
    for (const Chunk& c : chunks_) {
        out.insert(out.end(), c.id, c.id + 4);
        AppendU32(out, static_cast<uint32_t>(c.data.size()));
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    return out;
}

std::vector<uint8_t> FormWriter::FinishChunksAt(size_t fileSize) {
    const size_t end = Resolve(fileSize);
    std::vector<uint8_t> out;
    out.reserve(end - fileSize);
    for (const Chunk& c : chunks_) {
        out.insert(out.end(), c.id, c.id + 4);
        AppendU32(out, static_cast<uint32_t>(c.data.size()));
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    return out;
}

std::vector<std::string> ListChunks(const std::vector<uint8_t>& file) {
    std::vector<std::string> ids;
    if (file.size() < 8 || std::memcmp(file.data(), "FORM", 4) != 0) return ids;
    size_t pos = 8;
    // Walks the chunk headers by their length words; a length running past the end stops the walk,
    // and a truncated final header is not listed.
    while (pos + 8 <= file.size()) {
        ids.emplace_back(reinterpret_cast<const char*>(&file[pos]), 4);
        size_t len = GetU32(file, pos + 4);
        pos += 8 + len;
    }
    return ids;
}

bool ChunkOrderIsValid(const std::vector<std::string>& ids, std::string* why) {
    auto index = [&](const char* id) -> long {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return static_cast<long>(i);
        return -1;
    };
    auto fail = [&](const std::string& msg) {
        if (why) *why = msg;
        return false;
    };
    // An empty list passes; a non-empty one must start with one of the three header ids.
    if (!ids.empty() && ids[0] != "GEN8" && ids[0] != "GEN7" && ids[0] != "GENL") return fail("header must come first");
    struct Rule {
        const char* before;
        const char* after;
    };
    static const Rule rules[] = {{"OPTN", "SOND"}, {"OPTN", "AUDO"}, {"OPTN", "AGRP"}, {"AGRP", "AUDO"},
                                 {"TPAG", "TXTR"}, {"TGIN", "TXTR"}, {"BGND", "ROOM"}, {"SCPT", "FUNC"},
                                 {"EXTN", "FUNC"}};
    for (const Rule& r : rules) {
        long a = index(r.before), b = index(r.after);
        // A rule applies only when both chunks are present, so a missing chunk never breaks one.
        if (a >= 0 && b >= 0 && a > b) return fail(std::string(r.before) + " must precede " + r.after);
    }
    return true;
}

}  // namespace gamepack
