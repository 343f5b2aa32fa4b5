// The system OpenAL library, opened at run time ("libopenal.so", else
// "libopenal.so.1") and reached through 23 functions looked up by name. Only
// the output and capture devices use it. The library is shared: every device
// that needs it acquires it (the first acquire loads it) and releases it when
// done (the last release closes it), so a capture device works with or
// without an output device. A call whose function the library lacks is
// skipped and yields 0 or null.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

class AlSystemLibrary {
public:
    enum Entry {
        kCreateContext,
        kOpenDevice,
        kMakeContextCurrent,
        kGenBuffers,
        kGenSources,
        kGetError,
        kBufferData,
        kSourceQueueBuffers,
        kSourcePlay,
        kSourceStop,
        kGetSourcei,
        kSourceUnqueueBuffers,
        kDeleteSources,
        kDeleteBuffers,
        kDestroyContext,
        kCloseDevice,
        kGetString,
        kGetIntegerv,
        kCaptureOpenDevice,
        kCaptureCloseDevice,
        kCaptureStart,
        kCaptureStop,
        kCaptureSamples,
        kEntryCount
    };

    // System devices and contexts are opaque to us.
    void* CreateContext(void* device) const;
    void* OpenDevice() const;
    bool MakeContextCurrent(void* context) const;
    void GenBuffers(int32_t n, ALuint* ids) const;
    void GenSources(int32_t n, ALuint* ids) const;
    ALenum GetError() const;
    void BufferData(ALuint buffer, ALenum format, const void* data, int32_t size, int32_t frequency) const;
    void SourceQueueBuffers(ALuint source, int32_t n, const ALuint* ids) const;
    void SourcePlay(ALuint source) const;
    void SourceStop(ALuint source) const;
    ALint GetSourcei(ALuint source, ALenum param) const;
    void SourceUnqueueBuffers(ALuint source, int32_t n, ALuint* ids) const;
    void DeleteSources(int32_t n, const ALuint* ids) const;
    void DeleteBuffers(int32_t n, const ALuint* ids) const;
    void DestroyContext(void* context) const;
    void CloseDevice(void* device) const;
    const char* GetString(void* device, ALCenum param) const;
    ALCint GetInteger(void* device, ALCenum param) const;
    void* CaptureOpenDevice(const char* name, ALCuint frequency, ALCenum format, ALCsizei bufferSize) const;
    void CaptureCloseDevice(void* device) const;
    void CaptureStart(void* device) const;
    void CaptureStop(void* device) const;
    void CaptureSamples(void* device, void* buffer, ALCsizei samples) const;

    void* entries[kEntryCount] = {};
};

// The loaded library, loading it first when nobody holds it; null (after
// logging) when it cannot be opened. Every non-null result is released once.
AlSystemLibrary* AlSystemLibrary_Acquire();
void AlSystemLibrary_Release(AlSystemLibrary* library);
// The file names tried in order, for tests (a fake library by path, or a
// name that does not exist); null or 0 names restore the system's two.
void AlSystemLibrary_SetNames(const char* const* names, int count);
// The system's capture device names (each ends with a NUL, the list with a
// second one), copied into memory of ours that stays valid until the next
// call; null without a library.
const char* AlSystemLibrary_CaptureDeviceList();

}  // namespace zezurava
