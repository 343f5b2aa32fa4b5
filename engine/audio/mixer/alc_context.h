// A mixer context: the listener, the sources and buffers made while it was
// current, its error field and its "ALC" lock. One context is current for
// the whole process; every al function and every mix works on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/mixer/al_types.h"
#include "engine/foundation/mutex.h"

namespace zezurava {

struct MixerBuffer;
struct MixerSource;

struct ALCcontext {
    ALCcontext();
    ~ALCcontext();
    ALCcontext(const ALCcontext&) = delete;
    ALCcontext& operator=(const ALCcontext&) = delete;

    // Id lookups; null for ids that name nothing (0, deleted, never made).
    MixerSource* FindSource(ALuint id) const;
    MixerBuffer* FindBuffer(ALuint id) const;

    // The last error raised while this context was current (written only).
    std::atomic<ALenum> error{AL_NO_ERROR};
    // Written by alDistanceModel; the mix uses each source's own model.
    ALenum distanceModel = AL_NONE;
    float listenerPosition[3] = {0.0f, 0.0f, 0.0f};
    float listenerVelocity[3] = {0.0f, 0.0f, 0.0f};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    // Given to every source alSourcePlay starts.
    std::atomic<uint32_t> playListenerMask{1};
    // Guards every source, buffer and listener field.
    Mutex lock{"ALC"};
    // Sources in creation order; deleted records wait on the free list
    // (linked through next) and come back clean with their old id.
    MixerSource* sourceHead = nullptr;
    MixerSource* sourceTail = nullptr;
    ALuint nextSourceId = 1;
    MixerSource* freeSources = nullptr;
    // Buffers in creation order; ids are never given twice.
    MixerBuffer* bufferHead = nullptr;
    MixerBuffer* bufferTail = nullptr;
    ALuint nextBufferId = 1;
    ALCdevice_struct* device = nullptr;

    // Tells contexts apart in the per-thread error slots, also when one is
    // made at the address of a destroyed one.
    uint64_t serial = 0;
    // Calls and mixes working on this context right now; destruction waits
    // for them.
    std::atomic<int32_t> users{0};
    // Live records by id - 1.
    std::vector<MixerSource*> sourcesById;
    std::vector<MixerBuffer*> buffersById;
};

// Takes the current context for the scope: counts itself as a user (so the
// context is not destroyed under it) and holds its lock. Empty when no
// context is current.
class ContextScope {
public:
    ContextScope();
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    explicit operator bool() const { return m_Context != nullptr; }
    ALCcontext* get() const { return m_Context; }
    ALCcontext* operator->() const { return m_Context; }

private:
    ALCcontext* m_Context;
};

// Serial of the current context; 0 when none is current.
uint64_t CurrentContextSerial();
// Forgets the device in every context made on it (the device is closing).
void ForgetContextsDevice(ALCdevice_struct* device);

}  // namespace zezurava
