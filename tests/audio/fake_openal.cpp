// A stand-in for the system OpenAL library, loaded by the mixer's tests in
// its place. Its one playback source plays its queued buffers in real time
// (by the steady clock) and it keeps every block handed to alBufferData; its
// capture devices serve the samples a test pushes. FakeAl_* functions let the
// test steer and inspect it.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/mixer/al_types.h"

// C linkage and default visibility export the names unmangled, as a loader looking up the system
// library's functions expects.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// One open capture device. samples holds what a test pushed that alcCaptureSamples has not yet
// served.
struct CaptureDevice {
    std::string name;
    ALCuint frequency = 0;
    ALCenum format = 0;
    ALCsizei bufferSize = 0;
    bool capturing = false;
    std::deque<int16_t> samples;
};

// All the fake's state. Every call that touches it holds g_Mutex, and FakeAl_Reset replaces it
// whole.
struct State {
    bool failOpenDevice = false;
    bool failCaptureOpen = false;
    int openDevices = 0;
    int liveContexts = 0;
    ALenum error = AL_NO_ERROR;
    // Buffers and sources draw from one counter, so no buffer id equals a source id.
    ALuint nextId = 1;
    // Playback: one source, its queue, and where in it the clock is.
    bool playing = false;
    std::deque<ALuint> queue;
    // Queue index of the buffer now playing. Every buffer before it counts as processed, and it
    // equals the queue size once all have played.
    size_t playIndex = 0;
    Clock::time_point currentEnds;
    // Frames per buffer id, from its latest alBufferData. The delete calls below leave these
    // entries in place.
    std::map<ALuint, size_t> bufferFrames;
    std::vector<int16_t> blocks;
    int bufferDataCalls = 0;
    // Capture.
    std::vector<std::unique_ptr<CaptureDevice>> captures;
};

std::mutex g_Mutex;
State g_State;
// Only its address is used. The device handle is &g_Sentinel and the context one byte past it, two
// distinct non-null values.
int g_Sentinel;  // distinct non-null device and context handles

// Real time of a frame count at a fixed 48000 Hz: 4800 frames give 100000 microseconds.
Clock::duration Duration(size_t frames) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(frames * 1000000 / 48000));
}

// Moves the play point over the buffers the clock has played; the source
// stops when it runs out of buffers.
void Update() {
    // Runs under g_Mutex from each playback call, so the play point is brought up to date before
    // the call reads or changes it.
    State& s = g_State;
    const Clock::time_point now = Clock::now();
    // Several buffers can finish between calls. Each next end is added to the previous end, not to
    // now, so a late call loses no time.
    while (s.playing && s.playIndex < s.queue.size() && now >= s.currentEnds) {
        ++s.playIndex;
        if (s.playIndex < s.queue.size())
            s.currentEnds += Duration(s.bufferFrames[s.queue[s.playIndex]]);
        else
            s.playing = false;
    }
}

CaptureDevice* FindCapture(void* device) {
    for (auto& c : g_State.captures)
        if (c.get() == device) return c.get();
    return nullptr;
}

}  // namespace

FAKE_EXPORT void* alcOpenDevice(const char*) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Set by FakeAl_SetFailures. A failed open does not raise the open count.
    if (g_State.failOpenDevice) return nullptr;
    ++g_State.openDevices;
    return &g_Sentinel;
}

FAKE_EXPORT void* alcCreateContext(void*, const ALCint*) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    ++g_State.liveContexts;
    return reinterpret_cast<char*>(&g_Sentinel) + 1;
}

FAKE_EXPORT ALCboolean alcMakeContextCurrent(void*) { return ALC_TRUE; }

FAKE_EXPORT void alcDestroyContext(void*) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    --g_State.liveContexts;
}

FAKE_EXPORT ALCboolean alcCloseDevice(void*) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    --g_State.openDevices;
    return ALC_TRUE;
}

FAKE_EXPORT void alGenBuffers(ALsizei n, ALuint* ids) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    for (ALsizei i = 0; i < n; ++i) ids[i] = g_State.nextId++;
}

FAKE_EXPORT void alGenSources(ALsizei n, ALuint* ids) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    for (ALsizei i = 0; i < n; ++i) ids[i] = g_State.nextId++;
}

FAKE_EXPORT ALenum alGetError() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Reading the error also clears it, so each error is reported once.
    ALenum e = g_State.error;
    g_State.error = AL_NO_ERROR;
    return e;
}

FAKE_EXPORT void alBufferData(ALuint buffer, ALenum format, const void* data, ALsizei size, ALsizei) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Only 16-bit stereo in whole 4-byte frames is taken. Anything else sets AL_INVALID_VALUE and
    // keeps nothing.
    if (format != AL_FORMAT_STEREO16 || size % 4 != 0) {
        g_State.error = AL_INVALID_VALUE;
        return;
    }
    const size_t samples = static_cast<size_t>(size) / 2;
    const size_t start = g_State.blocks.size();
    g_State.blocks.resize(start + samples);
    std::memcpy(g_State.blocks.data() + start, data, static_cast<size_t>(size));
    // For example, a size of 8192 bytes gives 4096 samples and 2048 frames.
    g_State.bufferFrames[buffer] = samples / 2;
    ++g_State.bufferDataCalls;
}

FAKE_EXPORT void alSourceQueueBuffers(ALuint, ALsizei n, const ALuint* ids) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // The play point is brought up to date before the new buffers join the queue.
    Update();
    for (ALsizei i = 0; i < n; ++i) g_State.queue.push_back(ids[i]);
}

FAKE_EXPORT void alSourcePlay(ALuint) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Update();
    // A playing source is left alone. A stopped one whose queue was all played starts again from
    // the first queued buffer.
    if (g_State.playing) return;
    g_State.playing = true;
    if (g_State.playIndex >= g_State.queue.size()) g_State.playIndex = 0;
    // An empty queue cannot play, so the source stays stopped.
    if (g_State.queue.empty()) {
        g_State.playing = false;
        return;
    }
    g_State.currentEnds = Clock::now() + Duration(g_State.bufferFrames[g_State.queue[g_State.playIndex]]);
}

FAKE_EXPORT void alSourceStop(ALuint) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_State.playing = false;
    // Stopping marks every queued buffer as processed, so all of them can be unqueued.
    g_State.playIndex = g_State.queue.size();
}

FAKE_EXPORT void alGetSourcei(ALuint, ALenum param, ALint* value) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Update();
    // Processed is the play index. The state is only ever AL_PLAYING or AL_STOPPED, and other
    // parameters leave value untouched.
    if (param == AL_BUFFERS_PROCESSED) *value = static_cast<ALint>(g_State.playIndex);
    if (param == AL_SOURCE_STATE) *value = g_State.playing ? AL_PLAYING : AL_STOPPED;
}

FAKE_EXPORT void alSourceUnqueueBuffers(ALuint, ALsizei n, ALuint* ids) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Update();
    // Only processed buffers can leave. Asking for more sets AL_INVALID_VALUE and unqueues none.
    if (static_cast<size_t>(n) > g_State.playIndex) {
        g_State.error = AL_INVALID_VALUE;
        return;
    }
    for (ALsizei i = 0; i < n; ++i) {
        ids[i] = g_State.queue.front();
        g_State.queue.pop_front();
        // Each removal shifts the queue by one, so the index drops with it and still names the
        // same buffer.
        --g_State.playIndex;
    }
}

FAKE_EXPORT void alDeleteSources(ALsizei, const ALuint*) {}
FAKE_EXPORT void alDeleteBuffers(ALsizei, const ALuint*) {}

FAKE_EXPORT const char* alcGetString(void* device, ALCenum param) {
    // The capture device list is a run of null-terminated names ending in an empty one, here with
    // two names.
    if (device == nullptr && param == ALC_CAPTURE_DEVICE_SPECIFIER) return "Fake Microphone\0Fake Line In\0";
    return nullptr;
}

FAKE_EXPORT void alcGetIntegerv(void* device, ALCenum param, ALCsizei size, ALCint* values) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    CaptureDevice* c = FindCapture(device);
    // Only a known capture device asked for ALC_CAPTURE_SAMPLES, with room for one value, answers.
    // Otherwise values is untouched.
    if (c && param == ALC_CAPTURE_SAMPLES && size >= 1) *values = static_cast<ALCint>(c->samples.size());
}

// The asked parameters are only recorded for FakeAl_LastCaptureOpen, and a null name is kept as an
// empty one.
FAKE_EXPORT void* alcCaptureOpenDevice(const char* name, ALCuint frequency, ALCenum format, ALCsizei bufferSize) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_State.failCaptureOpen) return nullptr;
    auto c = std::make_unique<CaptureDevice>();
    c->name = name ? name : "";
    c->frequency = frequency;
    c->format = format;
    c->bufferSize = bufferSize;
    g_State.captures.push_back(std::move(c));
    return g_State.captures.back().get();
}

FAKE_EXPORT ALCboolean alcCaptureCloseDevice(void* device) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    auto& list = g_State.captures;
    // Erasing the unique_ptr frees the device, so a second close of the same handle finds nothing
    // and returns ALC_FALSE.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == device) {
            list.erase(it);
            return ALC_TRUE;
        }
    }
    return ALC_FALSE;
}

FAKE_EXPORT void alcCaptureStart(void* device) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (CaptureDevice* c = FindCapture(device)) c->capturing = true;
}

FAKE_EXPORT void alcCaptureStop(void* device) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (CaptureDevice* c = FindCapture(device)) c->capturing = false;
}

FAKE_EXPORT void alcCaptureSamples(void* device, void* buffer, ALCsizei samples) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    CaptureDevice* c = FindCapture(device);
    int16_t* out = static_cast<int16_t*>(buffer);
    // The capturing flag is not read here. Pushed samples are served oldest first, and any
    // shortfall, or an unknown device, is filled with zeros.
    for (ALCsizei i = 0; i < samples; ++i) {
        int16_t v = 0;
        if (c && !c->samples.empty()) {
            v = c->samples.front();
            c->samples.pop_front();
        }
        out[i] = v;
    }
}

// Steering and inspection.

FAKE_EXPORT void FakeAl_Reset() {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Everything goes back to its defaults: counters, failure flags, queue, recorded blocks and
    // capture devices.
    g_State = State{};
}

FAKE_EXPORT void FakeAl_SetFailures(int openDevice, int captureOpen) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_State.failOpenDevice = openDevice != 0;
    g_State.failCaptureOpen = captureOpen != 0;
}

// Open system devices, live system contexts and open capture devices.
FAKE_EXPORT void FakeAl_Counts(int* devices, int* contexts, int* captures) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    *devices = g_State.openDevices;
    *contexts = g_State.liveContexts;
    *captures = static_cast<int>(g_State.captures.size());
}

// The number of alBufferData calls so far and a copy of every sample they
// carried, in order.
FAKE_EXPORT int FakeAl_Blocks(int16_t* out, int64_t capacity, int64_t* samples) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    const int64_t n = static_cast<int64_t>(g_State.blocks.size());
    *samples = n;
    // A null out only reports the count. Otherwise at most capacity samples, 2 bytes each, are
    // copied.
    if (out) std::memcpy(out, g_State.blocks.data(), static_cast<size_t>(n < capacity ? n : capacity) * 2);
    return g_State.bufferDataCalls;
}

// Samples the capture device of that name (the latest opened) will serve.
FAKE_EXPORT int FakeAl_PushCapture(const char* name, const int16_t* samples, int count) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // The search runs from the newest device, so with two devices of one name the latest opened
    // gets the samples. It returns 0 when no device has that name.
    for (auto it = g_State.captures.rbegin(); it != g_State.captures.rend(); ++it) {
        if ((*it)->name == name) {
            (*it)->samples.insert((*it)->samples.end(), samples, samples + count);
            return 1;
        }
    }
    return 0;
}

// What the latest capture device was opened with.
FAKE_EXPORT void FakeAl_LastCaptureOpen(ALCuint* frequency, ALCenum* format, ALCsizei* bufferSize) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    // With no capture device open, the outputs keep whatever the caller put in them.
    if (g_State.captures.empty()) return;
    *frequency = g_State.captures.back()->frequency;
    *format = g_State.captures.back()->format;
    *bufferSize = g_State.captures.back()->bufferSize;
}
