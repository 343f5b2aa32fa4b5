/*
 * Writes the sound chunks SOND, AGRP and AUDO through the FormWriter, and builds a standalone
 * audio group file as a byte vector. SOND gives a 0 offset to each empty sound; AGRP and AUDO
 * write an offset for every entry. AUDO entries and entries in a group file each start on a 4-byte
 * boundary, with a length word before the bytes. The group file is built without a FormWriter:
 * placeholder words are written first and patched once the positions and sizes are known.
 */
#include "tools/gamepack/sound_writer.h"

#include <cstring>

namespace gamepack {

namespace {

// Little-endian, least significant byte first. For example, 0x01020304 is pushed as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void WriteSOND(FormWriter& w, const std::vector<SoundDesc>& sounds) {
    w.BeginChunk("SOND");
    w.U32(static_cast<uint32_t>(sounds.size()));
    std::vector<Label> labels;
    for (const SoundDesc& s : sounds) {
        labels.push_back(w.NewLabel());
        // A label is made even for an empty sound, so labels[i] stays paired with sounds[i].
        if (s.empty)
            w.U32(0);
        else
            w.LabelRef(labels.back());
    }
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDesc& s = sounds[i];
        if (s.empty) continue;
        w.Place(labels[i]);
        w.StringRef(s.name);
        w.I32(s.flags);
        w.StringRef(s.extension);
        w.StringRef(s.fileName);
        w.I32(s.effects);
        w.F32(s.volume);
        w.F32(s.pan);
        w.I32(s.groupId);
        w.I32(s.audioId);
    }
}

void WriteAGRP(FormWriter& w, const std::vector<AudioGroupDesc>& groups) {
    w.BeginChunk("AGRP");
    w.U32(static_cast<uint32_t>(groups.size()));
    std::vector<Label> labels;
    for (size_t i = 0; i < groups.size(); ++i) {
        labels.push_back(w.NewLabel());
        w.LabelRef(labels.back());
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        w.Place(labels[i]);
        w.StringRef(groups[i].name);
    }
}

void WriteAUDO(FormWriter& w, const std::vector<std::vector<uint8_t>>& entries) {
    w.BeginChunk("AUDO");
    w.U32(static_cast<uint32_t>(entries.size()));
    std::vector<Label> labels;
    for (size_t i = 0; i < entries.size(); ++i) {
        labels.push_back(w.NewLabel());
        w.LabelRef(labels.back());
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        while (w.ChunkPos() % 4 != 0) w.U8(0);
        w.Place(labels[i]);
        w.U32(static_cast<uint32_t>(entries[i].size()));
        w.Bytes(entries[i].data(), entries[i].size());
    }
}

std::vector<uint8_t> WriteAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries) {
    // The 16-byte header has two length words that start as 0 and are patched at the end. The
    // entry count follows at byte 16 and the offset table at byte 20.
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O', 0, 0, 0, 0};
    Put32(out, static_cast<uint32_t>(entries.size()));
    const size_t table = out.size();
    for (size_t i = 0; i < entries.size(); ++i) Put32(out, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        while (out.size() % 4 != 0) out.push_back(0);
        // Each offset is the absolute position of the entry's length word in the file. For
        // example, with one entry the table ends at 24, so that entry's offset is 24.
        Patch32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        Put32(out, static_cast<uint32_t>(entries[i].size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    // The FORM length counts everything after its own word, and the AUDO length everything after
    // its. For example, one 5-byte entry gives 33 bytes, so 25 and 17 are written.
    Patch32(out, 4, static_cast<uint32_t>(out.size() - 8));
    Patch32(out, 12, static_cast<uint32_t>(out.size() - 16));
    return out;
}

}  // namespace gamepack
