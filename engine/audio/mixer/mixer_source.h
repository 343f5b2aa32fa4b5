// A source of the mixer: what it plays (a current buffer and a queue), where
// it is in it, and the parameters that give its gains and pitch.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

struct MixerBuffer;

// Positions within a buffer are a sample index and a fraction in units of
// 1/16384 sample.
inline constexpr uint32_t kFractionBits = 14;
inline constexpr uint32_t kFractionOne = 1u << kFractionBits;
inline constexpr uint32_t kFractionMask = kFractionOne - 1;

// Gain slots of an output-channel gain set, followed by the Doppler pitch
// factor in slot kDopplerSlot.
inline constexpr int kGainSlots = 9;
inline constexpr int kDopplerSlot = 9;

struct MixerSource {
    // Gives every field its value for a newly made source; the id stays.
    void ResetToDefaults() {
        const ALuint keep = id;
        *this = MixerSource{};
        id = keep;
    }

    MixerSource* next = nullptr;
    MixerSource* previous = nullptr;
    MixerBuffer* queueHead = nullptr;
    MixerBuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    // The mix skips a source whose mask has no bit in common with the
    // device's.
    uint32_t listenerMask = 1;
    ALuint id = 0;
    ALenum state = AL_INITIAL;
    // Set by every play: the next mix applies the gains at once.
    bool gainsReset = false;
    // Not positioned: every output channel gets the same gain, no Doppler.
    bool direct = false;
    // The gains the last mix step ended with, then its Doppler factor.
    float channelGains[kGainSlots + 1] = {};
    // Audio time stamp at which the source was last started.
    int64_t playTime = 0;
    // Frames the source contributed to the block in which it started (0 when
    // it started at the block's beginning).
    int32_t delayedStart = 0;
    float pitch = 1.0f;
    // The source gain the last mix step used.
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.402823466e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    ALenum distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t samplePosition = 0;
    uint32_t fraction = 0;
    float dopplerFactor = 1.0f;
    MixerBuffer* currentBuffer = nullptr;
    ALenum sourceType = AL_UNDETERMINED;
    // The Doppler pitch factor of the last computed gains; the resamplers and
    // the advance multiply the pitch by it.
    float resamplingFactor = 1.0f;
};

}  // namespace zezurava
