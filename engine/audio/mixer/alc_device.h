// The device family's base. An output device asks the mixer for blocks of
// samples (ALu_Mix, then ALu_Advance) at its own pace on its own thread; a
// capture device records into a ring buffer. The base does nothing in every
// operation, so a test can derive a device that it steps itself.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

inline constexpr int kPanningEntries = 512;

// The mix buffers of one device, kept between blocks; they only grow.
struct MixScratch {
    float* mix = nullptr;
    uint64_t mixCapacity = 0;  // floats
    float* resample = nullptr;
    uint64_t resampleCapacity = 0;
};

struct ALCdevice_struct {
    ALCdevice_struct();
    virtual ~ALCdevice_struct();
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // Playback. The bool operations answer false when the step failed.
    virtual bool OpenPlayback(const char* name);
    virtual void ClosePlayback();
    virtual bool ResetPlayback();
    virtual bool StartPlayback();
    virtual void StopPlayback();
    // Capture.
    virtual bool OpenCapture(uint32_t frequency, uint32_t samples);
    virtual void CloseCapture();
    virtual void StartCapture();
    virtual void StopCapture();
    virtual void CaptureSamples(void* destination, uint32_t samples);
    virtual uint32_t AvailableSamples();

    // Read by alcGetError; nothing sets it.
    ALCenum error = 0;
    // Output format and rate of the blocks the device asks for.
    ALenum format = AL_FORMAT_STEREO16;
    uint32_t frequency = 48000;
    // Frames per block of the silent device.
    uint32_t updateSize = 1600;
    // The mix plays the sources whose mask shares a bit with this one.
    uint32_t listenerMask = 1;
    // Speakers, their output-channel slots and the panning table, built by
    // ALu_InitSpeakers.
    int32_t speakerCount = 2;
    int32_t speakerToChannel[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    float panning[kPanningEntries][9] = {};
    bool isCapture = false;
    MixScratch scratch;
};

// True for a device made and not yet deleted.
bool IsLiveDevice(const ALCdevice_struct* device);

}  // namespace zezurava
