// The mixer's AL interface: the forty al and alc functions under their C
// names, and four engine-only functions. Everything the engine's audio code
// does with sources, buffers, contexts and devices goes through these.
//
// Errors are reported only through the codes of alGetError, which are kept
// per thread and per context: a call that fails on one thread never shows up
// in another thread's alGetError.
#pragma once

#include "engine/audio/mixer/al_types.h"

extern "C" {

// Errors and contexts.
ALenum alGetError();
void alDistanceModel(ALenum model);
ALCenum alcGetError(ALCdevice* device);
ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes);
ALCboolean alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
ALCdevice* alcGetContextsDevice(ALCcontext* context);
void alcSuspendContext(ALCcontext* context);
void alcProcessContext(ALCcontext* context);
// Waits for the calls and the mix working on the context, then frees it with
// its sources and buffers. A thread must not destroy a context it holds
// suspended.
void alcDestroyContext(ALCcontext* context);

// Listener.
void alListenerf(ALenum param, ALfloat value);
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum param, const ALfloat* values);

// Sources.
void alGenSources(ALsizei n, ALuint* ids);
void alDeleteSources(ALsizei n, const ALuint* ids);
void alSourcef(ALuint id, ALenum param, ALfloat value);
void alSourcei(ALuint id, ALenum param, ALint value);
void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alGetSourcef(ALuint id, ALenum param, ALfloat* value);
void alGetSourcei(ALuint id, ALenum param, ALint* value);
void alSourcePlay(ALuint id);
void alSourcePlayv(ALsizei n, const ALuint* ids);
void alSourcePause(ALuint id);
void alSourceStop(ALuint id);
void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* bufferIds);
void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* bufferIds);

// Buffers.
void alGenBuffers(ALsizei n, ALuint* ids);
void alDeleteBuffers(ALsizei n, const ALuint* ids);
ALboolean alIsBuffer(ALuint id);
void alBufferData(ALuint id, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency);
void alGetBufferi(ALuint id, ALenum param, ALint* value);

// Output devices. alcOpenDevice hands the mix to the system OpenAL library;
// when that library, its device or its start-up fails, it gives the silent
// device instead, which mixes in real time and throws the samples away, so
// that sources still advance, voices end, queues drain and streams finish.
ALCdevice* alcOpenDevice(const ALCchar* name);
ALCboolean alcCloseDevice(ALCdevice* device);
const ALCchar* alcGetString(ALCdevice* device, ALCenum param);

// Capture devices: always 16000 Hz mono 16-bit; null when the system device
// cannot be opened. alcCaptureCloseDevice frees the device.
ALCdevice* alcCaptureOpenDevice(const ALCchar* name, ALCuint frequency, ALCenum format, ALCsizei bufferSize);
ALCboolean alcCaptureCloseDevice(ALCdevice* device);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
void alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values);

}  // extern "C"

// Engine-only functions (not part of the C interface).
// The listener mask that alSourcePlay gives the sources it starts.
void alSetPlayListenerMask(ALuint mask);
// Sets the listener mask of a source, also while it plays.
void alSourceListenerMask(ALuint id, ALuint mask);
// Gives a buffer a name (copied) for the audio debug overlay.
void alBufferName(ALuint id, const char* name);
// Makes the buffer own its sample data: the data is freed through the
// memory manager with the buffer, or when the buffer is given other data.
void alBufferOwnData(ALuint id);
