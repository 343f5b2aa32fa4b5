// The capture functions.
#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/mixer/alc_device_capture_openal.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/foundation/console.h"

namespace zezurava {

namespace {

// Rate and format are fixed here; CaptureOpenDevice ignores any that the caller would ask for.
constexpr ALCuint kCaptureRate = 16000;
// Size of the system capture device's own buffer, in samples.
constexpr ALCsizei kSystemBufferSamples = 65536;
// Ring capacity in samples; OpenCapture turns this into 2 x 32000 = 64000 bytes, which is two
// seconds at 16000 Hz.
constexpr uint32_t kRingSamples = 32000;

// A live capture device, or null for anything else.
ALCdevice_struct* CaptureDevice(ALCdevice_struct* device) {
    // isCapture is read only after the registry confirms the pointer, so a deleted device is not
    // dereferenced.
    return IsLiveDevice(device) && device->isCapture ? device : nullptr;
}

}  // namespace

// Always 16000 Hz mono 16-bit, whatever the caller asks for. Null when the
// system device cannot be opened; each device keeps its own system device.
ALCdevice_struct* CaptureOpenDevice(const char* name) {
    AlSystemLibrary* library = AlSystemLibrary_Acquire();
    if (library == nullptr) return nullptr;
    // On failure the library acquire is released here; on success the new device takes over both
    // the acquire and the system device.
    void* system = library->CaptureOpenDevice(name, kCaptureRate, AL_FORMAT_MONO16, kSystemBufferSamples);
    if (system == nullptr) {
        AlSystemLibrary_Release(library);
        return nullptr;
    }
    auto* device = new ALCdevice_capture_openal(library, system);
    // On failure the device's destructor closes the system device and releases the library.
    if (!device->OpenCapture(kCaptureRate, kRingSamples)) {
        delete device;
        return nullptr;
    }
    return device;
}

bool CaptureCloseDevice(ALCdevice_struct* device) {
    if (CaptureDevice(device) == nullptr) return false;
    // Capture is stopped before close, so the system device stops recording before the thread and
    // ring go away.
    device->StopCapture();
    device->CloseCapture();
    delete device;
    return true;
}

void CaptureStart(ALCdevice_struct* device) {
    if (CaptureDevice(device)) device->StartCapture();
}

void CaptureStop(ALCdevice_struct* device) {
    if (CaptureDevice(device)) device->StopCapture();
}

void CaptureSamples(ALCdevice_struct* device, void* buffer, int32_t samples) {
    // Counts of zero or less are dropped; the device then reads 2 x samples bytes from its ring.
    if (CaptureDevice(device) && samples > 0) device->CaptureSamples(buffer, static_cast<uint32_t>(samples));
}

void GetIntegerv(ALCdevice_struct* device, ALCenum param, int32_t size, int32_t* values) {
    // Any other parameter is only logged, and values is left untouched.
    if (param != ALC_CAPTURE_SAMPLES) {
        MainConsole->Output("ZEZuraVa alcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    // Only the first element is written, with the number of whole samples the ring holds.
    if (size > 0 && values != nullptr && IsLiveDevice(device))
        *values = static_cast<int32_t>(device->AvailableSamples());
}

}  // namespace zezurava
