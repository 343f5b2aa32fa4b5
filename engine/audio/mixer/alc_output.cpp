// Opening and closing the output device, and the device strings.
#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/alc_device_null.h"
#include "engine/audio/mixer/alc_device_openal.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/foundation/console.h"

namespace zezurava {

// The system output when it can be had; otherwise (no library, no system
// device or context, a failed start-up step) the silent device, so that
// sources still play out in real time.
ALCdevice_struct* OpenDevice(const char*) {
    ALCdevice_openal* output = new ALCdevice_openal();
    bool ok = output->OpenPlayback("null");
    if (ok) {
        ALu_InitSpeakers(output);
        ok = output->ResetPlayback() && output->StartPlayback();
    }
    if (ok) return output;
    delete output;
    MainConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    ALCdevice_null* silent = new ALCdevice_null();
    silent->OpenPlayback("null");
    ALu_InitSpeakers(silent);
    silent->ResetPlayback();
    silent->StartPlayback();
    return silent;
}

bool CloseDevice(ALCdevice_struct* device) {
    if (!IsLiveDevice(device) || device->isCapture) return false;
    device->StopPlayback();
    device->ClosePlayback();
    ForgetContextsDevice(device);
    delete device;
    return true;
}

const char* GetString(ALCdevice_struct* device, ALCenum param) {
    switch (param) {
        case ALC_DEVICE_SPECIFIER:
            return device ? "ZEZuraVA Device" : nullptr;
        case ALC_CAPTURE_DEVICE_SPECIFIER:
            if (device == nullptr) return AlSystemLibrary_CaptureDeviceList();
            MainConsole->Output("ZEZuraVa alcGetString currently does not support getting the name of a device\n");
            return nullptr;
        default:
            MainConsole->Output("ZEZuraVa alcGetIntegerv currently does not support parameter %d\n", param);
            return nullptr;
    }
}

}  // namespace zezurava
