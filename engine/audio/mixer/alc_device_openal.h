// The output device that hands the mixed stream to the system OpenAL
// library: one system source with four queued buffers of 800 frames; its
// thread refills each buffer with a freshly mixed block as soon as the
// system has played it.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/alc_device.h"
#include "engine/foundation/thread.h"

namespace zezurava {

class AlSystemLibrary;

class ALCdevice_openal : public ALCdevice_struct {
public:
    static constexpr int kBuffers = 4;
    static constexpr int kBlockFrames = 800;

    // Acquires the system library (logging what it finds).
    ALCdevice_openal();
    ~ALCdevice_openal() override;

    bool HasLibrary() const { return m_Library != nullptr; }

    // Opens the system's default device and a context on it; the name is
    // not used. False without a library, device or context.
    bool OpenPlayback(const char* name) override;
    void ClosePlayback() override;
    // Makes the system source and buffers, queues silence, plays, and starts
    // the thread. False when a step failed.
    bool StartPlayback() override;
    // Stops the system source and the thread (waiting for it), then deletes
    // the system source and buffers.
    void StopPlayback() override;

private:
    static void ThreadEntry(Thread* thread);
    void Run(Thread* thread);

    AlSystemLibrary* m_Library = nullptr;
    void* m_SystemDevice = nullptr;
    void* m_SystemContext = nullptr;
    ALuint m_Source = 0;
    ALuint m_Buffers[kBuffers] = {};
    bool m_ObjectsMade = false;
    Thread m_Thread;
    // Silence for the first fill of each buffer; the thread mixes into the
    // first two.
    int16_t m_Blocks[kBuffers][kBlockFrames * 2] = {};
};

}  // namespace zezurava
