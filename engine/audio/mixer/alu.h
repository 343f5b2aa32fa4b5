// The mixing steps an output device runs for every block: ALu_Mix mixes n
// frames of every playing source of the current context into the device's
// output, then ALu_Advance moves those sources on by the same n frames and
// makes the end-of-data state changes. Both take the context's lock for
// their run.
//
// Sources are resampled to the device rate (linear interpolation, positions
// in 1/16384 sample) and added into a float mix with per-output-channel
// gains that ramp linearly across a block; the mix is then converted to the
// device's sample type.
#pragma once

#include <cstdint>

namespace zezurava {

struct ALCcontext;
struct ALCdevice_struct;
struct MixerBuffer;
struct MixerSource;

// Speaker count, speaker-to-channel map and panning table for the device's
// format (mono: one front-centre speaker; anything else: stereo).
void ALu_InitSpeakers(ALCdevice_struct* device);
// Mixes n frames into output (n x device channels samples of the device's
// sample type; 8-bit devices get nothing written). With no current context
// the output is silence.
void ALu_Mix(ALCdevice_struct* device, void* output, int n);
// Advances the playing sources by n frames (a source that started part-way
// into the last block by the frames it played in it).
void ALu_Advance(ALCdevice_struct* device, int n);
// Target gains of a source for each output channel (slots 0-8) and its
// Doppler pitch factor (slot 9).
void ALu_SourceGains(const MixerSource* source, const ALCcontext* context, const ALCdevice_struct* device,
                     float gains[10]);
// Samples of the buffer per output frame, in units of 1/16384 sample.
uint32_t ALu_SourceStep(const MixerSource* source, const MixerBuffer* buffer, const ALCdevice_struct* device);

// Resamplers: up to n frames of the source from its position (not stored),
// interleaved by source channel; the count of frames made.
using ALu_Resampler = int (*)(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                              const ALCdevice_struct* device);
int ALu_ResampleMono8(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                      const ALCdevice_struct* device);
int ALu_ResampleMono16(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                       const ALCdevice_struct* device);
int ALu_ResampleMonoFloat(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                          const ALCdevice_struct* device);
int ALu_ResampleStereo8(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                        const ALCdevice_struct* device);
int ALu_ResampleStereo16(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                         const ALCdevice_struct* device);
int ALu_ResampleStereoFloat(float* out, int n, const MixerBuffer* buffer, const MixerSource* source,
                            const ALCdevice_struct* device);

// Adds count resampled frames into the mix with gains ramping from
// currentGains to targetGains over rampLength frames (at once when 0);
// currentGains keeps where each output channel's ramp ended.
void ALu_MixRamp(int sourceChannels, const float* in, int deviceChannels, float* out, float* currentGains,
                 const float* targetGains, int rampLength, int count);

// Where a position at or past the end of the buffer continues: inside the
// same buffer for a looping source, else in the next buffer of the source's
// queue when that has the same format. False when the source has nothing
// more to play from here.
bool ALu_ContinueAt(const MixerSource* source, const MixerBuffer*& buffer, uint64_t& position);

}  // namespace zezurava
