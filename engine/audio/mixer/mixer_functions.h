// The implementations behind the al and alc functions (al_functions.cpp
// forwards each C name to one of these).
#pragma once

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

// Errors and contexts.
ALenum GetError();
void DistanceModel(ALenum model);
ALCenum GetDeviceError(ALCdevice_struct* device);
ALCcontext* CreateContext(ALCdevice_struct* device);
bool MakeContextCurrent(ALCcontext* context);
ALCcontext* GetCurrentContext();
ALCdevice_struct* GetContextsDevice(ALCcontext* context);
void SuspendContext(ALCcontext* context);
void ProcessContext(ALCcontext* context);
void DestroyContext(ALCcontext* context);

// Listener.
void Listenerf(ALenum param, float value);
void Listener3f(ALenum param, float x, float y, float z);
void Listenerfv(ALenum param, const float* values);

// Sources.
void GenSources(int32_t n, ALuint* ids);
void DeleteSources(int32_t n, const ALuint* ids);
void Sourcef(ALuint id, ALenum param, float value);
void Sourcei(ALuint id, ALenum param, int32_t value);
void Source3f(ALuint id, ALenum param, float x, float y, float z);
void GetSourcef(ALuint id, ALenum param, float* value);
void GetSourcei(ALuint id, ALenum param, int32_t* value);
// According to the mixer clock's header, a started source takes the current audio time stamp as
// its play time, so sources started within one audio tick share one start time.
void SourcePlay(ALuint id);
void SourcePlayv(int32_t n, const ALuint* ids);
void SourcePause(ALuint id);
void SourceStop(ALuint id);
// The Ogg threads queue one or two stream buffers at a time and unqueue one id per call, looping
// over the count they read through GetSourcei with AL_BUFFERS_QUEUED or AL_BUFFERS_PROCESSED.
void SourceQueueBuffers(ALuint id, int32_t n, const ALuint* bufferIds);
void SourceUnqueueBuffers(ALuint id, int32_t n, ALuint* bufferIds);
// The Ogg threads call this right before alSourcePlay with the channel's listener mask. Unlike
// SourceListenerMask, it takes no source id.
void SetPlayListenerMask(ALuint mask);
void SourceListenerMask(ALuint id, ALuint mask);

// Buffers.
void GenBuffers(int32_t n, ALuint* ids);
void DeleteBuffers(int32_t n, const ALuint* ids);
bool IsBuffer(ALuint id);
// The format should be one that FormatAcceptedByBufferData admits, which means mono or stereo.
// DecompressOgg passes a whole decoded sound here as 16-bit PCM at the stream's own rate.
void BufferData(ALuint id, ALenum format, const void* data, int32_t size, int32_t frequency);
void GetBufferi(ALuint id, ALenum param, int32_t* value);
// Each Ogg channel names both of its stream buffers after the asset's file name every time it is
// given a play.
void BufferName(ALuint id, const char* name);
void BufferOwnData(ALuint id);

// Output devices.
ALCdevice_struct* OpenDevice(const char* name);
bool CloseDevice(ALCdevice_struct* device);
const char* GetString(ALCdevice_struct* device, ALCenum param);

// Capture devices.
ALCdevice_struct* CaptureOpenDevice(const char* name);
bool CaptureCloseDevice(ALCdevice_struct* device);
void CaptureStart(ALCdevice_struct* device);
void CaptureStop(ALCdevice_struct* device);
void CaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples);
void GetIntegerv(ALCdevice_struct* device, ALCenum param, int32_t size, int32_t* values);

}  // namespace zezurava
