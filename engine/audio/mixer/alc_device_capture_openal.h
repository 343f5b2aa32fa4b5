// The capture device: records 16000 Hz mono 16-bit samples from a system
// OpenAL capture device of its own. Its thread pulls 1024 samples at a time
// every 10 ms while capturing and keeps them in a byte ring buffer, from
// which alcCaptureSamples reads.
#pragma once

#include <atomic>

#include "engine/audio/mixer/alc_device.h"
#include "engine/foundation/thread.h"

namespace zezurava {

class AlSystemLibrary;
class RingBuffer;

class ALCdevice_capture_openal : public ALCdevice_struct {
public:
    static constexpr int kChunkSamples = 1024;

    // Takes over one acquire of the library and the open system device.
    ALCdevice_capture_openal(AlSystemLibrary* library, void* systemDevice);
    ~ALCdevice_capture_openal() override;

    // A ring of 2 x samples bytes and the capture thread; the frequency is
    // always the system device's.
    bool OpenCapture(uint32_t frequency, uint32_t samples) override;
    // Stops capture and the thread, frees the ring, closes the system device.
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void CaptureSamples(void* destination, uint32_t samples) override;
    uint32_t AvailableSamples() override;

private:
    static void ThreadEntry(Thread* thread);
    void Run(Thread* thread);

    AlSystemLibrary* m_Library;
    void* m_SystemDevice;
    RingBuffer* m_Ring = nullptr;
    std::atomic<bool> m_Capturing{false};
    bool m_Open = false;
    Thread m_Thread;
};

}  // namespace zezurava
