// The al and alc functions under their C names, each forwarding to the
// mixer's implementation.
#include "engine/audio/mixer/al_functions.h"

#include "engine/audio/mixer/mixer_functions.h"

namespace z = zezurava;

extern "C" {

// Each function only forwards; the error codes, argument checks and current context are handled in
// the mixer's functions.
ALenum alGetError() { return z::GetError(); }
void alDistanceModel(ALenum model) { z::DistanceModel(model); }
ALCenum alcGetError(ALCdevice* device) { return z::GetDeviceError(device); }
// The attribute list is not passed on, so any attributes are ignored.
ALCcontext* alcCreateContext(ALCdevice* device, const ALCint*) { return z::CreateContext(device); }
// The mixer's bool results are turned into ALC_TRUE or ALC_FALSE here, as in the other alc calls
// that report success.
ALCboolean alcMakeContextCurrent(ALCcontext* context) { return z::MakeContextCurrent(context) ? ALC_TRUE : ALC_FALSE; }
ALCcontext* alcGetCurrentContext() { return z::GetCurrentContext(); }
ALCdevice* alcGetContextsDevice(ALCcontext* context) { return z::GetContextsDevice(context); }
void alcSuspendContext(ALCcontext* context) { z::SuspendContext(context); }
void alcProcessContext(ALCcontext* context) { z::ProcessContext(context); }
void alcDestroyContext(ALCcontext* context) { z::DestroyContext(context); }

void alListenerf(ALenum param, ALfloat value) { z::Listenerf(param, value); }
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z) { z::Listener3f(param, x, y, z); }
void alListenerfv(ALenum param, const ALfloat* values) { z::Listenerfv(param, values); }

// The ALsizei counts go through unchanged; a negative count is reported as AL_INVALID_VALUE by the
// mixer, as GenBuffers shows.
void alGenSources(ALsizei n, ALuint* ids) { z::GenSources(n, ids); }
void alDeleteSources(ALsizei n, const ALuint* ids) { z::DeleteSources(n, ids); }
void alSourcef(ALuint id, ALenum param, ALfloat value) { z::Sourcef(id, param, value); }
void alSourcei(ALuint id, ALenum param, ALint value) { z::Sourcei(id, param, value); }
void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z) { z::Source3f(id, param, x, y, z); }
void alGetSourcef(ALuint id, ALenum param, ALfloat* value) { z::GetSourcef(id, param, value); }
void alGetSourcei(ALuint id, ALenum param, ALint* value) { z::GetSourcei(id, param, value); }
void alSourcePlay(ALuint id) { z::SourcePlay(id); }
void alSourcePlayv(ALsizei n, const ALuint* ids) { z::SourcePlayv(n, ids); }
void alSourcePause(ALuint id) { z::SourcePause(id); }
void alSourceStop(ALuint id) { z::SourceStop(id); }
void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* bufferIds) { z::SourceQueueBuffers(id, n, bufferIds); }
void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* bufferIds) { z::SourceUnqueueBuffers(id, n, bufferIds); }

void alGenBuffers(ALsizei n, ALuint* ids) { z::GenBuffers(n, ids); }
void alDeleteBuffers(ALsizei n, const ALuint* ids) { z::DeleteBuffers(n, ids); }
// AL_TRUE only when a context is current and the id names a live buffer.
ALboolean alIsBuffer(ALuint id) { return z::IsBuffer(id) ? AL_TRUE : AL_FALSE; }
// Size and frequency go through signed; BufferData rejects a size or frequency of 0 or below with
// AL_INVALID_VALUE.
void alBufferData(ALuint id, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency) {
    z::BufferData(id, format, data, size, frequency);
}
void alGetBufferi(ALuint id, ALenum param, ALint* value) { z::GetBufferi(id, param, value); }

ALCdevice* alcOpenDevice(const ALCchar* name) { return z::OpenDevice(name); }
ALCboolean alcCloseDevice(ALCdevice* device) { return z::CloseDevice(device) ? ALC_TRUE : ALC_FALSE; }
const ALCchar* alcGetString(ALCdevice* device, ALCenum param) { return z::GetString(device, param); }

// Only the device name is passed on; the requested frequency, format and buffer size are ignored.
ALCdevice* alcCaptureOpenDevice(const ALCchar* name, ALCuint, ALCenum, ALCsizei) { return z::CaptureOpenDevice(name); }
ALCboolean alcCaptureCloseDevice(ALCdevice* device) { return z::CaptureCloseDevice(device) ? ALC_TRUE : ALC_FALSE; }
void alcCaptureStart(ALCdevice* device) { z::CaptureStart(device); }
void alcCaptureStop(ALCdevice* device) { z::CaptureStop(device); }
void alcCaptureSamples(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
    z::CaptureSamples(device, buffer, samples);
}
void alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values) {
    z::GetIntegerv(device, param, size, values);
}

}  // extern "C"

// These extensions sit outside extern "C", so they have C++ linkage and are reached only from C++
// code that declares them the same way.
void alSetPlayListenerMask(ALuint mask) { z::SetPlayListenerMask(mask); }
void alSourceListenerMask(ALuint id, ALuint mask) { z::SourceListenerMask(id, mask); }
// The mixer copies the name, so the caller may free its string afterwards; a null name becomes an
// empty one.
void alBufferName(ALuint id, const char* name) { z::BufferName(id, name); }
// Hands the memory of the last BufferData to the mixer, which then frees it with MM_FREE, so the
// caller must not free it as well.
void alBufferOwnData(ALuint id) { z::BufferOwnData(id); }
