// Ogg sync groups: several Ogg sounds decoded block by block on one worker,
// added sample by sample with per-sound gain ramps, and fed through two
// mixer buffers to one shared source, so that they play in lock step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/ogg/ogg_channel.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"

namespace {

// Room for two 16384-byte halves plus 127 bytes of slack, so that both halves can start on a
// 128-byte boundary inside the malloc'd block.
constexpr size_t kMixBlockBytes = 32895;

// Unqueues one buffer at a time, once per queued buffer; every caller stops the source first.
void OggSyncGroupUnqueueAll(ALuint source) {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
    }
}

}  // namespace

// Gain moves linearly from `from` towards `to` across the n samples without reaching `to`: with
// from 0, to 1 and n 4 the gains are 0, 0.25, 0.5 and 0.75. The sum is truncated toward zero
// before clamping, and n of 0 leaves mix untouched.
void Ogg_MixRamp(int16_t* mix, const int16_t* decoded, int32_t n, float from, float to) {
    for (int32_t k = 0; k < n; ++k) {
        const float gain = from + (to - from) * static_cast<float>(k) / static_cast<float>(n);
        const float v = std::trunc(static_cast<float>(decoded[k]) * gain + static_cast<float>(mix[k]));
        mix[k] = static_cast<int16_t>(std::clamp(v, -32767.0f, 32767.0f));
    }
}

COggSyncGroup::COggSyncGroup(int32_t groupIndex, int32_t channelCapacity, bool loops)
    : capacity(channelCapacity), index(groupIndex), loop(loops) {
    messages.lock = &lock;
}

// Stop comes first so the worker has finished with the source, the buffers and the channels before
// they are deleted; deleting the channels closes their decoders and frees their blocks.
COggSyncGroup::~COggSyncGroup() {
    Stop();
    if (source != 0) alDeleteSources(1, &source);
    if (buffers[0] != 0 || buffers[1] != 0) alDeleteBuffers(2, buffers);
    delete[] channels;
    std::free(mixBlock);
}

// Runs once; later calls return at once because channels is already set.
void COggSyncGroup::Setup() {
    if (channels != nullptr) return;
    channels = new SOggChannel[static_cast<size_t>(std::max(capacity, 0))];
    for (int32_t i = 0; i < capacity; ++i) {
        SOggChannel& c = channels[i];
        c.block = static_cast<uint8_t*>(MM_ALLOC(2 * kOggBlockBytes));
        c.halves[0] = c.block;
        c.halves[1] = c.block + kOggBlockBytes;
        c.source = -1;
        c.voiceIndex = -1;
    }
    mixBlock = static_cast<uint8_t*>(std::malloc(kMixBlockBytes));
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mixBlock) + 127) & ~uintptr_t{127});
    halves[0] = reinterpret_cast<int16_t*>(aligned);
    halves[1] = reinterpret_cast<int16_t*>(aligned + kOggBlockBytes);
    alGenSources(1, &source);
    // The source stays silent until Pass raises the gain to 1 after the first two blocks are
    // queued.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, 0);
    alSourcei(source, AL_SOURCE_DIRECT, 1);
    alGenBuffers(2, buffers);
    halfIndex = 0;
}

bool COggSyncGroup::Start() {
    Setup();
    running = true;
    if (!thread.Start(&COggSyncGroup::Entry, this, "Ogg Sync Thread", 0)) {
        MainConsole->Output("Error %d creating ogg thread\n", thread.CreateResult());
        running = false;
        return false;
    }
    return true;
}

// The worker sees shutdownRequest on its next unsuspended pass and leaves; Join waits for Run's
// cleanup.
void COggSyncGroup::Stop() {
    if (!running) return;
    lock.Lock();
    shutdownRequest = true;
    lock.Unlock();
    thread.Join();
    running = false;
}

// Slots are given out in order, the count rising by one per sound. The worker copies pendingAsset
// to asset only when it handles a play request, so a sound added during playback is heard from the
// next play.
int32_t COggSyncGroup::AddSound(AudioAsset* asset, uint32_t listenerMask, float startSeconds) {
    const int32_t slot = soundsAdded;
    if (slot >= capacity) {
        MainConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    ++soundsAdded;
    MutexGuard guard(lock);
    SOggChannel& c = channels[slot];
    c.pendingAsset = asset;
    c.listenerMask = listenerMask;
    c.pendingPosition = startSeconds;
    c.active = true;
    c.chunksPlayed = 0;
    return slot;
}

void COggSyncGroup::Entry(Thread* t) { static_cast<COggSyncGroup*>(t->UserData())->Run(); }

// active is cleared under the lock because AddSound and SyncMix read and write it under the same
// lock.
void COggSyncGroup::CloseChannel(SOggChannel& c) {
    c.CloseDecoder();
    c.state = 0;
    c.chunksPlayed = 0;
    MutexGuard guard(lock);
    c.active = false;
}

// The ramp runs from the gain used for this channel's previous block to the asset's current gain,
// so a gain change fades in over one block. bytes / 2 turns bytes into 16-bit samples.
int32_t COggSyncGroup::DecodeAndMix(SOggChannel& c) {
    const int32_t bytes = c.Decode(loop, &messages);
    const float from = c.appliedGain;
    const float to = AudioAsset_Gain(c.asset);
    Ogg_MixRamp(halves[halfIndex], reinterpret_cast<const int16_t*>(c.halves[c.halfIndex]), bytes / 2, from, to);
    c.appliedGain = to;
    c.halfIndex ^= 1;
    return bytes;
}

// Each channel is seeked, if needed, to the group's mixPosition wrapped by its own length, so
// sounds of different lengths stay aligned to one clock. Channels whose old and new gains are both
// below 0.01 are skipped without decoding, and a channel whose decode gives nothing is closed.
void COggSyncGroup::SyncMix(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        SOggChannel& c = channels[i];
        if (c.asset == nullptr || !c.decoderOpen) continue;
        // A stream without a length has no position to wrap to.
        if (c.streamLength <= 0) continue;
        const int64_t position = mixPosition.load() % c.streamLength;
        if (c.appliedGain < 0.01f && AudioAsset_Gain(c.asset) < 0.01f) continue;
        bool active;
        {
            MutexGuard guard(lock);
            active = c.active;
        }
        if (!active) continue;
        ++c.chunksPlayed;
        if (ov_pcm_tell(&c.decoder) != position) ov_pcm_seek(&c.decoder, position);
        if (DecodeAndMix(c) < 1) CloseChannel(c);
    }
}

// After the last pass the source is stopped and emptied and every channel closed, whatever state
// it was in.
void COggSyncGroup::Run() {
    while (Pass()) {
    }
    alSourceStop(source);
    OggSyncGroupUnqueueAll(source);
    for (int32_t i = 0; i < capacity; ++i) {
        SOggChannel& c = channels[i];
        c.CloseDecoder();
        c.state = 0;
        c.chunksPlayed = 0;
        MutexGuard guard(lock);
        c.active = false;
    }
}

// One pass of the worker; false when the worker is to end.
bool COggSyncGroup::Pass() {
    // While suspended, only the mirror is updated and the pass sleeps; requests wait in their
    // flags until the layer resumes.
    const int64_t start = Timing_Time();
    const bool suspended = g_OggAudio.IsSuspended();
    suspendedMirror.store(suspended, std::memory_order_release);
    if (!suspended) {
        bool leave, play, stop, pause, resume;
        {
            MutexGuard guard(lock);
            // Requests are copied and cleared under one lock, so each request is handled once even
            // if the main thread sets it again during the pass.
            leave = failed.load() || shutdownRequest;
            play = playRequest;
            stop = stopRequest;
            pause = pauseRequest;
            resume = resumeRequest;
            playRequest = stopRequest = pauseRequest = resumeRequest = false;
        }
        if (leave) return false;
        // The state is read once, before play or stop, and the later steps use that value.
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A play on a playing source is dropped with a message. Otherwise both halves are cleared,
        // channels are opened and the first block is mixed into half 0 at position 0, then SyncMix
        // fills half 1 at framesPerBlock. Both buffers are queued and mixPosition ends two blocks
        // in: for stereo, 2 × 4096 = 8192 frames.
        if (play) {
            if (state == AL_PLAYING) {
                messages.Add("OggSyncThread already playing, ignoring new play request\n");
                return true;
            }
            std::memset(halves[0], 0, 2 * kOggBlockBytes);
            mixPosition = 0;
            // n is one past the highest slot with a pending asset, so empty slots below it are
            // skipped by the asset checks.
            int32_t n = 0;
            {
                MutexGuard guard(lock);
                for (int32_t i = 0; i < capacity; ++i) {
                    if (channels[i].pendingAsset == nullptr) continue;
                    channels[i].asset = channels[i].pendingAsset;
                    n = i + 1;
                }
            }
            halfIndex = 0;
            for (int32_t i = 0; i < n; ++i) {
                SOggChannel& c = channels[i];
                if (c.asset == nullptr) continue;
                c.appliedGain = AudioAsset_Gain(c.asset);
                if (!c.Open(c.asset, &messages)) {
                    messages.Add("failed to open stream file!");
                    failed.store(true);
                    // Returning true lets the next pass see failed and end the worker.
                    return true;
                }
                c.state = 2;
                c.chunksPlayed = 0;
                const ogg_int64_t total = ov_pcm_total(&c.decoder, -1);
                c.streamLength = total > 0 ? total : 0;
                c.halfIndex = 0;
                {
                    MutexGuard guard(lock);
                    c.active = true;
                }
                // A channel below the 0.01 gain threshold is opened and marked active but adds
                // nothing to the first block.
                if (AudioAsset_Gain(c.asset) >= 0.01f && DecodeAndMix(c) <= 0) CloseChannel(c);
            }
            // Format and rate come from slot 0 alone; without a stream there the defaults are
            // stereo and 44100.
            const SOggChannel& first = channels[0];
            const int32_t streamChannels = first.streamChannels > 0 ? first.streamChannels : 2;
            const ALenum format = streamChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            const int32_t rate = first.streamRate > 0 ? first.streamRate : 44100;
            // Frames in one block: 16384 / (2 × 2) = 4096 for stereo, 8192 for mono.
            framesPerBlock = kOggBlockBytes / (streamChannels * 2);
            formatOut = format;
            rateOut = rate;
            alBufferData(buffers[0], format, halves[0], kOggBlockBytes, rate);
            mixPosition = framesPerBlock;
            nextPosition = framesPerBlock;
            halfIndex = 1;
            SyncMix(n);
            alBufferData(buffers[1], format, halves[1], kOggBlockBytes, rate);
            mixPosition += framesPerBlock;
            alSourceQueueBuffers(source, 2, buffers);
            nextPosition = mixPosition.load();
            alSourcePlay(source);
            alSourcef(source, AL_GAIN, 1.0f);
            halfIndex = 0;
            channelsInPlay = n;
        }
        if (stop) {
            alSourceStop(source);
            OggSyncGroupUnqueueAll(source);
            channelsInPlay = 0;
        }
        // A source that stopped while channels were still in play is an underrun: processed
        // buffers are refilled, the source restarted and the count raised.
        if (state == AL_PLAYING || (state == AL_STOPPED && channelsInPlay > 0)) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            for (ALint k = 0; k < processed; ++k) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                // nextPosition moves one block ahead before the mix and mixPosition follows it
                // afterwards, so readers on the main thread see the block's end while it is mixed.
                nextPosition = mixPosition.load() + framesPerBlock;
                std::memset(halves[halfIndex], 0, kOggBlockBytes);
                SyncMix(channelsInPlay);
                alBufferData(buffer, formatOut, halves[halfIndex], kOggBlockBytes, rateOut);
                halfIndex ^= 1;
                mixPosition = nextPosition.load();
                alSourceQueueBuffers(source, 1, &buffer);
            }
            if (state == AL_STOPPED && channelsInPlay > 0) {
                alSourcePlay(source);
                ++underruns;
            }
        }
        // Pause and resume act only from the matching state read at the start of the pass.
        if (pause && state == AL_PLAYING) alSourcePause(source);
        if (resume && state == AL_PAUSED) alSourcePlay(source);
    }
    // Sleeps out the rest of about 16 ms per pass, counted from the pass's start.
    const int64_t tookMs = (Timing_Time() - start) / 1000;
    if (tookMs < 16) Thread_Sleep(static_cast<uint32_t>(16 - tookMs));
    return true;
}

// ---- the layer's group operations ------------------------------------------

COggSyncGroup* COggAudio::SyncGroup(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_SyncGroups.size())) return nullptr;
    return m_SyncGroups[static_cast<size_t>(index)];
}

// The first empty slot is reused before the list grows. Capacity is the channel count of one
// thread; with no threads it is 0. When the thread cannot be started, the group is deleted and its
// slot left empty.
int32_t COggAudio::CreateSyncGroup(bool loop) {
    size_t slot = 0;
    while (slot < m_SyncGroups.size() && m_SyncGroups[slot] != nullptr) ++slot;
    if (slot == m_SyncGroups.size()) m_SyncGroups.push_back(nullptr);
    const int32_t capacity = m_ThreadCount > 0 ? m_ChannelTotal / m_ThreadCount : 0;
    COggSyncGroup* g = new COggSyncGroup(static_cast<int32_t>(slot), capacity, loop);
    m_SyncGroups[slot] = g;
    if (!g->Start()) {
        delete g;
        m_SyncGroups[slot] = nullptr;
    }
    return static_cast<int32_t>(slot);
}

// The worker is stopped first so its last messages are complete before they are printed with the
// group's index and the group is deleted.
void COggAudio::DestroySyncGroup(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return;
    g->Stop();
    char text[2048];
    if (g->messages.Take(text, sizeof text)) {
        MainConsole->Output("(%d): ", g->index);
        MainConsole->Output("%s", text);
    }
    delete g;
    m_SyncGroups[static_cast<size_t>(index)] = nullptr;
}

// Without any added sound the request is ignored; otherwise playing reads true at once, before the
// worker acts.
void COggAudio::PlaySyncGroup(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return;
    MutexGuard guard(g->lock);
    if (g->soundsAdded < 1) return;
    g->playRequest = true;
    g->playing = true;
}

void COggAudio::StopSyncGroup(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return;
    MutexGuard guard(g->lock);
    g->stopRequest = true;
    g->playing = false;
}

void COggAudio::PauseSyncGroup(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return;
    MutexGuard guard(g->lock);
    g->pauseRequest = true;
}

void COggAudio::ResumeSyncGroup(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return;
    MutexGuard guard(g->lock);
    g->resumeRequest = true;
}

bool COggAudio::IsSyncGroupPlaying(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr) return false;
    MutexGuard guard(g->lock);
    return g->playing;
}

// Sample rate comes from slot 0's asset, read from its data when not yet known, with 44100 as the
// fallback. The answer is nextPosition plus the source's sample offset, divided by that rate; -1
// without sounds.
double COggAudio::GetSyncGroupPosition(int32_t index) {
    COggSyncGroup* g = SyncGroup(index);
    if (g == nullptr || g->soundsAdded < 1) return -1.0;
    int32_t rate = 44100;
    AudioAsset* a;
    {
        MutexGuard guard(g->lock);
        a = g->channels[0].pendingAsset;
    }
    if (a != nullptr) {
        if (a->sampleRate < 1) ReadInfo(a);
        if (a->sampleRate > 0) rate = a->sampleRate;
    }
    ALint offset = 0;
    alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
    return static_cast<double>(g->nextPosition.load() + offset) / rate;
}
