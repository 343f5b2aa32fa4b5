/*
 * Builds each output block: ALu_Mix takes the audible sources of the current context, resamples
 * each one's current buffer into a float scratch block, adds it into a float mix through
 * ALu_MixRamp with per-channel gains ramping toward this block's targets, and converts the mix to
 * the device's 16-bit or float samples. The scratch blocks live on the device and only grow, so
 * later mixes reuse them. A source whose play time falls inside the last tick starts part-way into
 * the block, and its delayedStart tells ALu_Advance how far it moved. The mix time is stamped
 * after each block that reaches conversion, for the next block's StartFrame.
 */
#include <cmath>
#include <cstring>

#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/audio/mixer/sample_format.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"

namespace zezurava {

namespace {

// Gains at or below this add nothing after their ramp.
constexpr float kSilentGain = 0.001f;
// Ramps whose per-frame change is below this are skipped.
constexpr float kRampEpsilon = 1.0f / 8388608.0f;

// Only 1- or 2-channel sources of 1, 2 or 4 bytes per sample have a resampler; for any other pair
// ALu_Mix reports it and adds nothing of that source to the block.
ALu_Resampler PickResampler(int channels, int bytes) {
    if (channels == 1) {
        if (bytes == 1) return ALu_ResampleMono8;
        if (bytes == 2) return ALu_ResampleMono16;
        if (bytes == 4) return ALu_ResampleMonoFloat;
    } else if (channels == 2) {
        if (bytes == 1) return ALu_ResampleStereo8;
        if (bytes == 2) return ALu_ResampleStereo16;
        if (bytes == 4) return ALu_ResampleStereoFloat;
    }
    return nullptr;
}

// Grows a scratch block to at least floats entries (a new block of exactly
// that size; the old contents are not kept).
float* Reserve(float*& block, uint64_t& capacity, uint64_t floats) {
    // A failed allocation leaves capacity 0 and returns null, so the next call tries again;
    // ALu_Mix then outputs silence.
    if (capacity < floats) {
        MM_FREE(block);
        block = static_cast<float*>(MM_ALLOC(floats * sizeof(float)));
        capacity = block ? floats : 0;
    }
    return block;
}

// A source counts only while playing with a buffer and sharing at least one listener bit with the
// device.
bool Audible(const MixerSource* s, const ALCdevice_struct* device) {
    return s->state == AL_PLAYING && s->currentBuffer != nullptr && (s->listenerMask & device->listenerMask) != 0;
}

// First frame of the block at which a source started during the last audio
// tick plays: the tick's time stamp taken after the last mix, in frames of
// the device.
int StartFrame(const MixerSource* s, const ALCdevice_struct* device, int64_t lastMixTime, int n) {
    // Only a source still at sample 0 can have started this tick, and only once some earlier mix
    // has stamped a time.
    if (s->samplePosition != 0 || lastMixTime <= 0) return 0;
    const int64_t elapsed = s->playTime - lastMixTime;
    // The divisor makes elapsed count millionths of a second: at 44100 Hz, 10000 elapsed gives 441
    // frames, so in a 1024-frame block the source starts at frame 441. A gap of a second or more,
    // or a delay that rounds to 0 or reaches the block length, starts at frame 0.
    if (elapsed <= 0 || elapsed >= 1000000) return 0;
    const int64_t delay = static_cast<int64_t>(device->frequency) * elapsed / 1000000;
    return (delay >= 1 && delay < n) ? static_cast<int>(delay) : 0;
}

// A device never hands on a stale block again: when nothing can be mixed,
// the output is silence.
void Silence(const ALCdevice_struct* device, void* output, int n, int channels) {
    const int bytes = ALu_FormatBytes(device->format);
    // Only 2- and 4-byte formats are cleared, the same ones Convert writes.
    if (bytes == 2 || bytes == 4) std::memset(output, 0, static_cast<size_t>(n) * channels * bytes);
}

void Convert(const float* mix, const ALCdevice_struct* device, void* output, uint64_t samples) {
    const int bytes = ALu_FormatBytes(device->format);
    if (bytes == 2) {
        int16_t* out = static_cast<int16_t*>(output);
        for (uint64_t i = 0; i < samples; ++i) {
            // Scaling by 32768 and clamping maps +1.0 to 32767 and -1.0 to -32768; NaN fails both
            // compares and is forced to 0 before the cast.
            float v = mix[i] * 32768.0f;
            if (v > 32767.0f) v = 32767.0f;
            if (v < -32768.0f) v = -32768.0f;
            if (v != v) v = 0.0f;
            out[i] = static_cast<int16_t>(v);
        }
    } else if (bytes == 4) {
        // Float devices take the mix as it is, without clamping.
        std::memcpy(output, mix, samples * sizeof(float));
    }
}

}  // namespace

void ALu_MixRamp(int sourceChannels, const float* in, int deviceChannels, float* out, float* currentGains,
                 const float* targetGains, int rampLength, int count) {
    for (int c = 0; c < sourceChannels; ++c) {
        for (int j = 0; j < deviceChannels; ++j) {
            // A mono source feeds every output channel; a stereo source feeds
            // each channel from its own side only.
            if (sourceChannels != 1 && c != j) continue;
            float from = currentGains[j];
            const float to = targetGains[j];
            // delta spreads the change over rampLength frames: from 0.2 to 0.6 over 4 frames it
            // adds 0.1 per frame. With rampLength 0 delta is 0, so the gain stays at currentGains.
            const float delta = rampLength > 0 ? (to - from) / static_cast<float>(rampLength) : 0.0f;
            int frame = 0;
            if (std::fabs(delta) > kRampEpsilon) {
                // A block shorter than the ramp stops the ramp part-way, and currentGains keeps
                // the value reached.
                const int ramp = rampLength < count ? rampLength : count;
                for (; frame < ramp; ++frame) {
                    out[frame * deviceChannels + j] += from * in[frame * sourceChannels + c];
                    from += delta;
                }
                // Snapping to the target when the ramp has finished drops the float drift of
                // repeated adding.
                if (rampLength <= count) from = to;
                currentGains[j] = from;
            }
            // After the ramp the rest of the block uses the final gain; a ramp skipped for its
            // tiny step starts here at frame 0. Near-silent gains add nothing.
            if (std::fabs(from) > kSilentGain) {
                for (; frame < count; ++frame) out[frame * deviceChannels + j] += from * in[frame * sourceChannels + c];
            }
        }
    }
}

void ALu_Mix(ALCdevice_struct* device, void* output, int n) {
    if (n <= 0) return;
    const int deviceChannels = ALu_FormatChannels(device->format);
    if (deviceChannels <= 0) return;
    ContextScope context;
    if (!context) {
        Silence(device, output, n, deviceChannels);
        return;
    }

    // The resample scratch must hold the widest audible source: 2 x n floats when a stereo source
    // plays, else n.
    int widest = 1;
    for (const MixerSource* s = context->sourceHead; s; s = s->next) {
        if (!Audible(s, device)) continue;
        const int channels = ALu_FormatChannels(s->currentBuffer->format);
        if (channels > widest && channels <= 2) widest = channels;
    }
    MixScratch& scratch = device->scratch;
    const uint64_t samples = static_cast<uint64_t>(deviceChannels) * static_cast<uint64_t>(n);
    float* mix = Reserve(scratch.mix, scratch.mixCapacity, samples);
    float* resampled = Reserve(scratch.resample, scratch.resampleCapacity, static_cast<uint64_t>(widest) * n);
    if (mix == nullptr || resampled == nullptr) {
        Silence(device, output, n, deviceChannels);
        return;
    }
    std::memset(mix, 0, samples * sizeof(float));

    const int64_t lastMixTime = Mixer_LastMixTime();
    for (MixerSource* s = context->sourceHead; s; s = s->next) {
        if (!Audible(s, device)) continue;
        const int start = StartFrame(s, device, lastMixTime, n);
        const int count = n - start;
        // delayedStart tells ALu_Advance how many frames a late-started source played; 0 means the
        // whole block.
        s->delayedStart = start > 0 ? count : 0;

        int rampLength = count;
        // A reset source jumps straight to its gains: channelGains are filled now, and rampLength
        // 0 stops any ramp.
        if (s->gainsReset) {
            s->appliedGain = s->gain;
            ALu_SourceGains(s, context.get(), device, s->channelGains);
            s->gainsReset = false;
            rampLength = 0;
        }
        float target[kGainSlots + 1];
        ALu_SourceGains(s, context.get(), device, target);
        // Stored before resampling because ALu_SourceStep reads resamplingFactor to size each
        // step.
        s->resamplingFactor = target[kDopplerSlot];

        const MixerBuffer* buffer = s->currentBuffer;
        const int channels = ALu_FormatChannels(buffer->format);
        const int bytes = ALu_FormatBytes(buffer->format);
        if (ALu_Resampler resample = PickResampler(channels, bytes)) {
            const int produced = resample(resampled, count, buffer, s, device);
            // The mix is offset by start frames so a late source lands where it began; the count
            // is cut to what the resampler made when the data ends early.
            ALu_MixRamp(channels, resampled, deviceChannels, mix + static_cast<uint64_t>(start) * deviceChannels,
                        s->channelGains, target, rampLength, produced < count ? produced : count);
        } else {
            MainConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
        }
        // Whatever the ramp reached, the next block ramps from this block's targets.
        for (int i = 0; i <= kGainSlots; ++i) s->channelGains[i] = target[i];
        s->appliedGain = s->gain;
    }

    Convert(mix, device, output, samples);
    Mixer_SetLastMixTime(Mixer_Now());
}

}  // namespace zezurava
