/*
 * Keeps a registry of every device object alive, so entry points handed a raw device pointer can
 * check it with IsLiveDevice before using it. The constructor adds the device and the destructor
 * removes it, both under s_DevicesMutex. The base's virtual operations do nothing: the playback
 * steps report success, opening capture reports failure, and derived devices supply the real work.
 */
#include "engine/audio/mixer/alc_device.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"

namespace zezurava {

namespace {

Mutex s_DevicesMutex{"ALCdevices"};
std::vector<const ALCdevice_struct*> s_Devices;

}  // namespace

ALCdevice_struct::ALCdevice_struct() {
    MutexGuard guard(s_DevicesMutex);
    s_Devices.push_back(this);
}

ALCdevice_struct::~ALCdevice_struct() {
    // The mix scratch buffers live as long as the device and are freed before its registry entry
    // is removed.
    MM_FREE(scratch.mix);
    MM_FREE(scratch.resample);
    MutexGuard guard(s_DevicesMutex);
    auto it = std::find(s_Devices.begin(), s_Devices.end(), this);
    if (it != s_Devices.end()) s_Devices.erase(it);
}

bool ALCdevice_struct::OpenPlayback(const char*) { return true; }
void ALCdevice_struct::ClosePlayback() {}
bool ALCdevice_struct::ResetPlayback() { return true; }
bool ALCdevice_struct::StartPlayback() { return true; }
void ALCdevice_struct::StopPlayback() {}
// Opening capture fails on the base, so only a device that overrides it can capture.
bool ALCdevice_struct::OpenCapture(uint32_t, uint32_t) { return false; }
void ALCdevice_struct::CloseCapture() {}
void ALCdevice_struct::StartCapture() {}
void ALCdevice_struct::StopCapture() {}
void ALCdevice_struct::CaptureSamples(void*, uint32_t) {}
uint32_t ALCdevice_struct::AvailableSamples() { return 0; }

bool IsLiveDevice(const ALCdevice_struct* device) {
    if (device == nullptr) return false;
    MutexGuard guard(s_DevicesMutex);
    return std::find(s_Devices.begin(), s_Devices.end(), device) != s_Devices.end();
}

}  // namespace zezurava
