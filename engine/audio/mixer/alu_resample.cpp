/*
 * Turns a source's buffer data into float frames at the device rate by linear interpolation.
 * Positions are fixed point: the whole sample index is samplePosition, the part in 1/16384 sample
 * is fraction, and each output frame adds the step from ALu_SourceStep. Reading works on local
 * copies, so the source itself is not moved; ALu_Advance does that after the mix. Crossing the end
 * of a buffer goes through ALu_ContinueAt, which loops or moves on through the queue by the same
 * rule the advance uses.
 */
#include <cstdint>
#include <cstring>

#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_source.h"

namespace zezurava {

namespace {

// Unsigned 8-bit samples are centred on 128: 0 gives -1.0, 128 gives 0 and 255 about 0.992.
inline float ToFloat(uint8_t v) { return static_cast<float>(static_cast<int>(v) - 128) * (1.0f / 128.0f); }
inline float ToFloat(int16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }
inline float ToFloat(float v) { return v; }

// Sample number index of the data (frames interleave their channels), read
// without assuming that the caller's data is aligned.
template <typename Sample>
inline float Load(const unsigned char* data, uint64_t index) {
    Sample v;
    std::memcpy(&v, data + index * sizeof(Sample), sizeof(Sample));
    return ToFloat(v);
}

// Linear interpolation between the sample at the position and the one after
// it; positions past the end continue as ALu_ContinueAt says, so every read
// stays inside the data of the buffer it belongs to.
template <int Channels, typename Sample>
int Resample(float* out, int n, const MixerBuffer* buffer, const MixerSource* src, const ALCdevice_struct* device) {
    const uint32_t step = ALu_SourceStep(src, buffer, device);
    const MixerBuffer* current = buffer;
    uint64_t position = src->samplePosition;
    uint32_t fraction = src->fraction & kFractionMask;
    // The stored position may already be at or past loopEnd; it is moved on first, and 0 frames
    // come back when nothing follows.
    if (!ALu_ContinueAt(src, current, position)) return 0;
    const unsigned char* data = static_cast<const unsigned char*>(current->data);
    // At the last sample the first pair uses that sample twice, since there is no later sample to
    // read.
    uint64_t next = position + 1 < current->loopEnd ? position + 1 : position;
    float a[Channels], b[Channels];
    for (int c = 0; c < Channels; ++c) {
        a[c] = Load<Sample>(data, position * Channels + c);
        b[c] = Load<Sample>(data, next * Channels + c);
    }
    for (int i = 0; i < n; ++i) {
        // t is the fraction as 0 to 1: with 1/16384 positions, a fraction of 8192 gives t 0.5, the
        // midpoint of a and b.
        const float t = static_cast<float>(fraction) * (1.0f / static_cast<float>(kFractionOne));
        for (int c = 0; c < Channels; ++c) out[i * Channels + c] = a[c] * (1.0f - t) + b[c] * t;
        fraction += step;
        // Carries whole samples out of the fraction: a step of 8192 moves the position one sample
        // every second frame.
        position += fraction >> kFractionBits;
        fraction &= kFractionMask;
        if (position >= current->loopEnd) {
            // When the data runs out mid-block, the i frames already written are the result.
            if (!ALu_ContinueAt(src, current, position)) return i;
            data = static_cast<const unsigned char*>(current->data);
        }
        // For a looping source the neighbour past the end wraps to loopStart, so interpolation
        // runs across the loop seam; otherwise the last sample repeats.
        if (position + 1 < current->loopEnd)
            next = position + 1;
        else if (src->looping)
            next = current->loopStart + (position + 1 - current->loopEnd);
        else
            next = position;
        for (int c = 0; c < Channels; ++c) {
            a[c] = Load<Sample>(data, position * Channels + c);
            b[c] = Load<Sample>(data, next * Channels + c);
        }
    }
    return n;
}

}  // namespace

uint32_t ALu_SourceStep(const MixerSource* src, const MixerBuffer* buffer, const ALCdevice_struct* device) {
    // step = buffer rate x Doppler factor x pitch / device rate, in 1/16384 sample: 22050 Hz into
    // 44100 Hz with both factors 1 gives 8192.
    const float step = static_cast<float>(buffer->frequency) * (src->resamplingFactor * src->pitch) /
                       static_cast<float>(device->frequency) * static_cast<float>(kFractionOne);
    // Zero, negative or NaN factors give 0, so the source holds still.
    if (!(step > 0.0f)) return 0;
    // Pitches beyond any use would overflow the 32-bit step.
    if (step >= 2147483648.0f) return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(step));
}

bool ALu_ContinueAt(const MixerSource* src, const MixerBuffer*& buffer, uint64_t& position) {
    while (position >= buffer->loopEnd) {
        if (src->looping) {
            if (buffer->loopEnd <= buffer->loopStart) return false;
            const uint64_t length = buffer->loopEnd - buffer->loopStart;
            // The modulo handles a step that spans several loops: loop 100 to 200 and position 450
            // give 100 + 350 % 100 = 150.
            position = buffer->loopStart + (position - buffer->loopStart) % length;
        } else {
            const MixerBuffer* next = NextQueued(buffer, src);
            // A next buffer of another format ends the run here, since one resampler reads only
            // one format.
            if (next == nullptr || next->format != buffer->format) return false;
            // The overshoot carries into the next buffer: 10 samples past loopEnd becomes
            // next->loopStart + 10.
            position = position - buffer->loopEnd + next->loopStart;
            buffer = next;
        }
    }
    return true;
}

int ALu_ResampleMono8(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<1, uint8_t>(out, n, b, s, d);
}
int ALu_ResampleMono16(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<1, int16_t>(out, n, b, s, d);
}
int ALu_ResampleMonoFloat(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<1, float>(out, n, b, s, d);
}
int ALu_ResampleStereo8(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<2, uint8_t>(out, n, b, s, d);
}
int ALu_ResampleStereo16(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<2, int16_t>(out, n, b, s, d);
}
int ALu_ResampleStereoFloat(float* out, int n, const MixerBuffer* b, const MixerSource* s, const ALCdevice_struct* d) {
    return Resample<2, float>(out, n, b, s, d);
}

}  // namespace zezurava
