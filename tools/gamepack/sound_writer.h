// Writers of the sound chunks: SOND (the sound table), AGRP (the audio
// groups) and AUDO (the sample data), and the audio group files
// "audiogroup<N>.dat" that hold the data of one group each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

// One entry of the SOND chunk. flags: 0 a WAV in AUDO, 100 an Ogg file of
// its own (streamed), 102 Ogg data in AUDO decoded while it plays, 103 Ogg
// data in AUDO decoded at load.
struct SoundDesc {
    std::string name;
    int32_t flags = 0;
    std::string extension = ".wav";
    std::string fileName;
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    int32_t groupId = 0;
    int32_t audioId = 0;  // entry number in its group's AUDO table
    bool empty = false;   // written as offset 0
};
void WriteSOND(FormWriter& w, const std::vector<SoundDesc>& sounds);

struct AudioGroupDesc {
    std::string name;
};
void WriteAGRP(FormWriter& w, const std::vector<AudioGroupDesc>& groups);

// Entries {u32 length, bytes}, each starting on a 4-byte boundary; offsets
// count from the start of the file.
void WriteAUDO(FormWriter& w, const std::vector<std::vector<uint8_t>>& entries);

// A whole audio group file: "FORM", its length, then one AUDO chunk whose
// offsets count from the start of this file.
std::vector<uint8_t> WriteAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries);

}  // namespace gamepack
