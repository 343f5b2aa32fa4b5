/*
 * Maps each format code to its channel count and its bytes per channel sample, using a linear
 * search of one constant table. Unknown codes give 0 or false.
 */
#include "engine/audio/mixer/sample_format.h"

namespace zezurava {

namespace {

struct FormatInfo {
    ALenum format;
    int channels;
    int bytes;
};

// Bytes are per channel sample, so a frame is channels times bytes; AL_FORMAT_STEREO16 gives 2 × 2
// = 4 bytes per frame.
constexpr FormatInfo kFormats[] = {
    {AL_FORMAT_MONO8, 1, 1},           {AL_FORMAT_MONO16, 1, 2},
    {AL_FORMAT_STEREO8, 2, 1},         {AL_FORMAT_STEREO16, 2, 2},
    {AL_FORMAT_MONO_FLOAT32, 1, 4},    {AL_FORMAT_STEREO_FLOAT32, 2, 4},
    {AL_FORMAT_MONO_DOUBLE_EXT, 1, 8}, {AL_FORMAT_STEREO_DOUBLE_EXT, 2, 8},
    {AL_FORMAT_QUAD8, 4, 1},           {AL_FORMAT_QUAD16, 4, 2},
    {AL_FORMAT_QUAD32, 4, 4},          {AL_FORMAT_QUAD8_LOKI, 4, 1},
    {AL_FORMAT_QUAD16_LOKI, 4, 2},     {AL_FORMAT_51CHN8, 6, 1},
    {AL_FORMAT_51CHN16, 6, 2},         {AL_FORMAT_51CHN32, 6, 4},
    {AL_FORMAT_61CHN8, 7, 1},          {AL_FORMAT_61CHN16, 7, 2},
    {AL_FORMAT_61CHN32, 7, 4},         {AL_FORMAT_71CHN8, 8, 1},
    {AL_FORMAT_71CHN16, 8, 2},         {AL_FORMAT_71CHN32, 8, 4},
};

const FormatInfo* Find(ALenum format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

}  // namespace

int ALu_FormatChannels(ALenum format) {
    const FormatInfo* f = Find(format);
    return f ? f->channels : 0;
}

int ALu_FormatBytes(ALenum format) {
    const FormatInfo* f = Find(format);
    return f ? f->bytes : 0;
}

bool FormatAcceptedByBufferData(ALenum format) {
    const FormatInfo* f = Find(format);
    // Only the one- and two-channel rows pass. The quad and surround codes are known to
    // ALu_FormatChannels but are refused here.
    return f != nullptr && f->channels <= 2;
}

}  // namespace zezurava
