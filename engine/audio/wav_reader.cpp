// Audio_ReadWav: a RIFF/WAVE file of PCM samples into a mixer buffer.
#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/mixer/al_functions.h"

namespace {

// Assembles a little-endian 32-bit value byte by byte, so the result does not depend on the host's
// byte order.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Only 8- and 16-bit mono or stereo samples have a mixer format; any other pairing gives 0, which
// the data chunk treats as a refusal.
ALenum FormatOf(uint16_t bits, uint16_t channels) {
    if (bits == 8 && channels == 1) return AL_FORMAT_MONO8;
    if (bits == 16 && channels == 1) return AL_FORMAT_MONO16;
    if (bits == 8 && channels == 2) return AL_FORMAT_STEREO8;
    if (bits == 16 && channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}

}  // namespace

// Walks the chunks after the 12-byte RIFF header and uploads the first data chunk; the result is
// the new buffer's name, or 0 for malformed, unsupported or failed input.
uint32_t Audio_ReadWav(const uint8_t* bytes, uint32_t length) {
    if (bytes == nullptr || length < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return 0;
    bool haveFormat = false;
    uint16_t formatTag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // Offsets are 64-bit so that at + 8 + size cannot wrap around when a chunk claims a size near
    // 4 GB.
    uint64_t at = 12;
    while (at + 8 <= length) {
        const uint8_t* header = bytes + at;
        const uint32_t size = U32(header + 4);
        const uint64_t body = at + 8;
        // A chunk whose body runs past the end of the bytes makes the whole file fail instead of
        // being cut short.
        if (body + size > length) return 0;
        const uint8_t* p = bytes + body;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 16) return 0;
            formatTag = U16(p);
            channels = U16(p + 2);
            rate = U32(p + 4);
            bits = U16(p + 14);
            // Only format tag 1, plain integer PCM, is accepted.
            if (formatTag != 1) return 0;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A data chunk that comes before any fmt chunk has no format to upload with, so it is
            // refused.
            if (!haveFormat) return 0;
            const ALenum format = FormatOf(bits, channels);
            // These limits keep both values non-negative once cast to ALsizei.
            if (format == 0 || size > 0x7fffffffu || rate > 0x7fffffffu) return 0;
            ALuint buffer = 0;
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) return 0;
            alBufferData(buffer, format, p, static_cast<ALsizei>(size), static_cast<ALsizei>(rate));
            // The buffer is deleted when the upload fails, so a failed read leaves no buffer
            // behind.
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                return 0;
            }
            return buffer;
        }
        // Chunk bodies are padded to an even length: a 7-byte chunk starting at 12 moves the walk
        // to 12 + 8 + 7 + 1 = 28.
        at = body + size + (size & 1u);
    }
    return 0;
}
