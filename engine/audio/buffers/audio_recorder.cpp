// Recorders: capture devices by name, started and stopped by scripts, whose
// samples the tick hands over in new byte buffers (event 73).
#include "engine/audio/buffers/audio_recorder.h"

#include <string>
#include <vector>

#include "engine/audio/buffers/audio_byte_buffers.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/net/async_request.h"

namespace {

// Event number under which each captured buffer is posted to scripts.
constexpr int32_t kRecordingEvent = 73;
constexpr int32_t kRecordRate = 16000;
// Capture ring size in samples given to alcCaptureOpenDevice: 32000 samples at 16000 Hz hold two
// seconds of sound between ticks.
constexpr int32_t kRecordSamples = 32000;

// One open capture device; its slot in g_Recorders is the recorder number handed to scripts.
struct AudioRecorder {
    int32_t sampleRate = kRecordRate;
    uint32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    bool recording = false;
    ALCdevice* device = nullptr;
};

// Recorder table; a null slot is free and is reused by the next start.
std::vector<AudioRecorder*> g_Recorders;
// Names from the latest enumeration; a device number is an index into this list.
std::vector<std::string> g_DeviceNames;

void AudioRecorderLogAlError(const char* step) {
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output("OpenAL error: %d (%s)\n", e, step);
}

// Stops capture before closing the device, then deletes the record; the caller must null the table
// slot itself.
void Close(AudioRecorder* r) {
    if (r->device != nullptr) {
        alcCaptureStop(r->device);
        alcCaptureCloseDevice(r->device);
    }
    delete r;
}

}  // namespace

int32_t Audio_EnumerateRecorders() {
    // Cleared first so device numbers always refer to the latest enumeration.
    g_DeviceNames.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The capture list is a run of NUL-terminated names ended by an empty name, so each step skips
    // the name plus its terminator.
    while (list != nullptr && *list != '\0') {
        g_DeviceNames.emplace_back(list);
        list += g_DeviceNames.back().size() + 1;
    }
    return static_cast<int32_t>(g_DeviceNames.size());
}

int32_t Audio_GetRecorderInfo(int32_t d) {
    const int32_t count = static_cast<int32_t>(g_DeviceNames.size());
    if (d < 0 || d > count) {
        MainConsole->Output("audio_get_recorder_info: device %d not available\n", d);
        return -1;
    }
    // A number equal to the count passed the range check above and is refused here, as is an empty
    // name.
    if (d == count || g_DeviceNames[static_cast<size_t>(d)].empty()) {
        MainConsole->Output("audio_get_recorder_info: device %d no longer attached\n", d);
        return -1;
    }
    CDS_Map* map = new CDS_Map();
    map->AddByName("name", g_DeviceNames[static_cast<size_t>(d)].c_str(), 0.0);
    map->AddByName("index", nullptr, d);
    map->AddByName("data_format", nullptr, 4.0);
    map->AddByName("sample_rate", nullptr, kRecordRate);
    map->AddByName("channels", nullptr, 0.0);
    return DsMap_AllocIndex(map);
}

int32_t Audio_StartRecording(int32_t d) {
    const int32_t count = static_cast<int32_t>(g_DeviceNames.size());
    if (d < 0 || d > count) {
        MainConsole->Output("audio_start_recording: device %d out of range\n", d);
        return -1;
    }
    if (d == count || g_DeviceNames[static_cast<size_t>(d)].empty()) {
        MainConsole->Output("audio_start_recording: device %d not available\n", d);
        return -1;
    }
    // A recorder is matched to its device by name, so a recorder that is open but not recording is
    // started again instead of opening the device twice.
    const std::string& name = g_DeviceNames[static_cast<size_t>(d)];
    AudioRecorder* r = nullptr;
    for (AudioRecorder* existing : g_Recorders) {
        if (existing == nullptr || existing->deviceName != name) continue;
        if (existing->recording) {
            MainConsole->Output("audio_start_recording: device %d already recording\n", d);
            return -1;
        }
        r = existing;
        break;
    }
    if (r == nullptr) {
        // Takes the first free slot, or appends one; if the open fails, the appended null slot
        // stays for later use.
        size_t slot = 0;
        while (slot < g_Recorders.size() && g_Recorders[slot] != nullptr) ++slot;
        if (slot == g_Recorders.size()) g_Recorders.push_back(nullptr);
        ALCdevice* device = alcCaptureOpenDevice(name.c_str(), kRecordRate, AL_FORMAT_MONO16, kRecordSamples);
        AudioRecorderLogAlError("alcCaptureOpenDevice");
        if (device == nullptr) {
            MainConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        r = new AudioRecorder();
        r->device = device;
        r->deviceName = name;
        g_Recorders[slot] = r;
    }
    alcCaptureStart(r->device);
    AudioRecorderLogAlError("alcCaptureStart");
    r->recording = true;
    // The recorder number is found by searching the table for the record, which covers both the
    // reused and the new case.
    for (size_t i = 0; i < g_Recorders.size(); ++i)
        if (g_Recorders[i] == r) return static_cast<int32_t>(i);
    MainConsole->Output("audio_start_recording: error finding recording device\n");
    return -1;
}

int32_t Audio_StopRecording(int32_t recorder) {
    if (recorder < 0 || recorder >= static_cast<int32_t>(g_Recorders.size()) ||
        g_Recorders[static_cast<size_t>(recorder)] == nullptr || !g_Recorders[static_cast<size_t>(recorder)]->recording) {
        MainConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", recorder);
        return -1;
    }
    // Only a recording recorder can be stopped; stopping closes the device and frees the slot
    // rather than pausing.
    Close(g_Recorders[static_cast<size_t>(recorder)]);
    g_Recorders[static_cast<size_t>(recorder)] = nullptr;
    return 0;
}

void AudioRecorder_Tick() {
    for (size_t i = 0; i < g_Recorders.size(); ++i) {
        AudioRecorder* r = g_Recorders[i];
        if (r == nullptr || !r->recording) continue;
        // If the query fails, n stays -1 and the check below skips this recorder.
        ALCint n = -1;
        alcGetIntegerv(r->device, ALC_CAPTURE_SAMPLES, 1, &n);
        // Waits for more than a tenth of a second of samples: at 16000 Hz, 1600 samples are
        // skipped and 3200 become a 6400-byte buffer.
        if (!(static_cast<double>(n) / r->sampleRate > 0.1)) continue;
        uint8_t* data = nullptr;
        // Two bytes per sample because capture is 16-bit mono.
        const int32_t handle = Audio_ByteBuffers().create(2 * n, &data);
        if (handle < 0 || data == nullptr) continue;
        alcCaptureSamples(r->device, data, n);
        Audio_ByteBuffers().setUsedSize(handle, 2 * n);
        CDS_Map* map = new CDS_Map();
        map->AddByName("buffer_id", nullptr, handle);
        // channel_index is the recorder's slot number, the same value returned by
        // Audio_StartRecording.
        map->AddByName("channel_index", nullptr, static_cast<double>(i));
        map->AddByName("data_len", nullptr, 2.0 * n);
        AsyncEvent_PostMapWithBuffer(DsMap_AllocIndex(map), handle, kRecordingEvent);
    }
}

void AudioRecorder_StopAll() {
    for (size_t i = 0; i < g_Recorders.size(); ++i) {
        AudioRecorder* r = g_Recorders[i];
        // Every slot that is empty or not recording logs a line; all slots are nulled either way.
        if (r != nullptr && r->recording)
            Close(r);
        else
            MainConsole->Output("audio_stop_recording : recorder %d is not currently recording\n",
                                static_cast<int32_t>(i));
        g_Recorders[i] = nullptr;
    }
    // Both tables are released, so the device numbers from the last enumeration are no longer
    // valid.
    g_Recorders.clear();
    g_Recorders.shrink_to_fit();
    g_DeviceNames.clear();
    g_DeviceNames.shrink_to_fit();
}
