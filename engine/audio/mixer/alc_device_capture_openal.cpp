/*
 * Moves recorded audio from a system capture device into a ring buffer on a thread of its own, and
 * serves reads from that ring. OpenCapture makes the ring and starts the thread. StartCapture and
 * StopCapture switch the system device's recording on and off and flip m_Capturing, which the
 * thread polls. CloseCapture undoes all of it in reverse and also runs from the destructor. The
 * ring holds bytes, two per sample.
 */
#include "engine/audio/mixer/alc_device_capture_openal.h"

#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/mixer/ring_buffer.h"

namespace zezurava {

ALCdevice_capture_openal::ALCdevice_capture_openal(AlSystemLibrary* library, void* systemDevice)
    : m_Library(library), m_SystemDevice(systemDevice) {
    isCapture = true;
}

ALCdevice_capture_openal::~ALCdevice_capture_openal() {
    CloseCapture();
    if (m_SystemDevice) m_Library->CaptureCloseDevice(m_SystemDevice);
    AlSystemLibrary_Release(m_Library);
}

bool ALCdevice_capture_openal::OpenCapture(uint32_t, uint32_t samples) {
    // A second open keeps the existing ring and thread.
    if (m_Open) return true;
    m_Ring = new RingBuffer(2 * static_cast<int64_t>(samples));
    m_Open = true;
    // m_Open is set before the thread starts, so CloseCapture frees the ring even when the start
    // fails.
    return m_Thread.Start(&ALCdevice_capture_openal::ThreadEntry, this, "ALCdevice_capture_openal openRecording", 0);
}

void ALCdevice_capture_openal::CloseCapture() {
    if (!m_Open) return;
    StopCapture();
    // The thread is stopped before the ring is deleted because Run writes into it.
    m_Thread.Stop();
    delete m_Ring;
    m_Ring = nullptr;
    if (m_SystemDevice) m_Library->CaptureCloseDevice(m_SystemDevice);
    m_SystemDevice = nullptr;
    m_Open = false;
}

void ALCdevice_capture_openal::StartCapture() {
    if (m_SystemDevice == nullptr) return;
    m_Library->CaptureStart(m_SystemDevice);
    m_Capturing.store(true, std::memory_order_release);
}

void ALCdevice_capture_openal::StopCapture() {
    if (m_SystemDevice == nullptr) return;
    m_Library->CaptureStop(m_SystemDevice);
    m_Capturing.store(false, std::memory_order_release);
}

void ALCdevice_capture_openal::CaptureSamples(void* destination, uint32_t samples) {
    // Reads 2 bytes per requested sample; for example, 160 samples read 320 bytes.
    if (m_Ring && destination) m_Ring->Read(destination, 2 * static_cast<int64_t>(samples));
}

uint32_t ALCdevice_capture_openal::AvailableSamples() {
    // Halves the byte count and drops any odd byte: 641 readable bytes report 320 samples.
    return m_Ring ? static_cast<uint32_t>(m_Ring->Readable() / 2) : 0;
}

void ALCdevice_capture_openal::ThreadEntry(Thread* thread) {
    static_cast<ALCdevice_capture_openal*>(thread->UserData())->Run(thread);
}

void ALCdevice_capture_openal::Run(Thread* thread) {
    int16_t chunk[kChunkSamples];
    while (!thread->StopRequested()) {
        Thread_Sleep(10);
        if (!m_Capturing.load(std::memory_order_acquire)) continue;
        // Waits until a full chunk of 1024 samples is ready, so every pull is the same size.
        if (m_Library->GetInteger(m_SystemDevice, ALC_CAPTURE_SAMPLES) < kChunkSamples) continue;
        m_Library->CaptureSamples(m_SystemDevice, chunk, kChunkSamples);
        // Only whole samples go in: half a sample would shift every later
        // one by a byte.
        int64_t bytes = m_Ring->Writable() & ~int64_t{1};
        // When the ring has less free space than the chunk, the rest is dropped: with 1000 bytes
        // free, 1000 of the 2048 go in.
        if (bytes > static_cast<int64_t>(sizeof(chunk))) bytes = sizeof(chunk);
        m_Ring->Write(chunk, bytes);
    }
}

}  // namespace zezurava
