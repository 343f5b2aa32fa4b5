// The Ogg layer's stream threads and its services for the audio engine.
#include "engine/audio/ogg/ogg_audio.h"

#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/ogg/ogg_channel.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"

// This is the one Ogg layer that the stream functions use, and its threads read its suspended flag
// on each period.
COggAudio g_OggAudio;

namespace {

// Reads the queued count once, then unqueues that many buffers one at a time. Both callers stop
// the source first, and in OpenAL a stopped source's whole queue counts as processed.
void UnqueueAll(ALuint source) {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
    }
}

// Sleeps for the rest of a 16 ms period that began at `start` (microseconds).
void SleepRestOfPass(int64_t start) {
    // Example: a pass that took 5 ms sleeps for 11 ms, and one that took 16 ms or more does not
    // sleep at all.
    const int64_t tookMs = (Timing_Time() - start) / 1000;
    if (tookMs < 16) Thread_Sleep(static_cast<uint32_t>(16 - tookMs));
}

}  // namespace

// ---- stream threads -------------------------------------------------------

COggThread::COggThread() { messages.lock = &lock; }

// Stop joins the thread before the buffers and arrays are freed, because Run's closing loop still
// touches the channels until it returns.
COggThread::~COggThread() {
    Stop();
    if (channels != nullptr) {
        for (int32_t i = 0; i < channelCount; ++i)
            if (channels[i].buffersMade) alDeleteBuffers(2, channels[i].buffers);
    }
    delete[] channels;
    delete[] snapshots;
}

bool COggThread::Start(int32_t first, int32_t step, int32_t count) {
    const int32_t voices = static_cast<int32_t>(g_Audio.sourceIds.size());
    // The last voice served, first + (count - 1) * step, must index the engine's source ids.
    // Example: first 1, step 4 and count 3 serve voices 1, 5 and 9, which needs at least 10
    // sources.
    if (count < 1 || first + (count - 1) * step >= voices) return false;
    firstVoice = first;
    stride = step;
    channelCount = count;
    channels = new SOggChannel[static_cast<size_t>(count)];
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& c = channels[i];
        Audio_CheckError("SOggChannel before alGenBuffers");
        alGenBuffers(2, c.buffers);
        // A channel whose buffers failed to generate is kept but marked, so that only buffers
        // actually made get deleted later.
        c.buffersMade = Audio_CheckError("SOggChannel alGenBuffers") == AL_NO_ERROR;
        // One allocation holds both halves of kOggBlockBytes each.
        c.block = static_cast<uint8_t*>(MM_ALLOC(2 * kOggBlockBytes));
        c.halves[0] = c.block;
        c.halves[1] = c.block + kOggBlockBytes;
        c.voiceIndex = first + i * step;
        c.source = static_cast<int32_t>(g_Audio.sourceIds[static_cast<size_t>(c.voiceIndex)]);
    }
    // Holds one zero-initialised command byte per channel. Run copies the pending commands into it
    // under the lock, so Pass can act on them without holding the lock.
    snapshots = new uint8_t[static_cast<size_t>(count)]();
    quit = false;
    running = true;
    // quit and running are set before the thread exists, so Run sees them. On failure everything
    // Start made is undone and the thread stays not running.
    if (!thread.Start(&COggThread::Entry, this, "OggThread", 0)) {
        MainConsole->Output("Error %d creating ogg thread\n", thread.CreateResult());
        running = false;
        for (int32_t i = 0; i < count; ++i)
            if (channels[i].buffersMade) alDeleteBuffers(2, channels[i].buffers);
        delete[] channels;
        channels = nullptr;
        delete[] snapshots;
        snapshots = nullptr;
        channelCount = 0;
        return false;
    }
    return true;
}

// quit is written under the lock because Run reads it under that lock. The join then waits for
// Run's closing loop to finish.
void COggThread::Stop() {
    if (!running) return;
    lock.Lock();
    quit = true;
    lock.Unlock();
    thread.Join();
}

// Records a play command for the thread's next pass instead of touching the source, and a positive
// start time adds kOggSeek. The channel becomes active at once, so Tick keeps the engine's voice
// until the thread clears the flag. Callers check channel against channelCount first.
void COggThread::Play(int32_t channel, AudioAsset* asset, bool loop, uint32_t listenerMask, float startSeconds) {
    SOggChannel& c = channels[channel];
    MutexGuard guard(lock);
    c.pendingCommand = loop ? (kOggPlay | kOggLoop) : kOggPlay;
    c.listenerMask = listenerMask;
    if (startSeconds > 0.0f) {
        c.pendingPosition = startSeconds;
        c.pendingCommand |= kOggSeek;
    } else {
        c.pendingPosition = 0.0f;
    }
    c.pendingAsset = asset;
    c.active = true;
    c.chunksPlayed = 0;
    alBufferName(c.buffers[0], asset->fileName);
    alBufferName(c.buffers[1], asset->fileName);
}

void COggThread::Entry(Thread* t) { static_cast<COggThread*>(t->UserData())->Run(); }

// Stops the source, empties its queue and closes the decoder. State 0 marks the channel idle, so
// Pass skips it while no command is pending.
void COggThread::CloseStream(SOggChannel& c) {
    const ALuint source = static_cast<ALuint>(c.source);
    alSourceStop(source);
    UnqueueAll(source);
    c.CloseDecoder();
    c.state = 0;
}

// Each iteration aims at a 16 ms period. While the layer is suspended, the thread only publishes
// suspendedMirror and sleeps, which is what Suspend waits for.
void COggThread::Run() {
    for (;;) {
        const int64_t start = Timing_Time();
        const bool suspended = g_OggAudio.IsSuspended();
        suspendedMirror.store(suspended, std::memory_order_release);
        if (!suspended) {
            lock.Lock();
            // quit is read under the same lock as the commands. Once it is set, no further
            // commands are copied and the loop ends before any pass.
            const bool stop = quit;
            for (int32_t i = 0; i < channelCount && !stop; ++i) {
                SOggChannel& c = channels[i];
                // Each pending byte moves to snapshots and is cleared, so a command given during
                // Pass waits for the next period. Commands given twice before a pass leave only
                // what their assignments and ORs made of the one byte.
                snapshots[i] = c.pendingCommand;
                if (c.pendingCommand != 0) {
                    if (c.pendingAsset != nullptr) c.asset = c.pendingAsset;
                    c.pendingAsset = nullptr;
                    // The seek time in seconds becomes milliseconds, so 2.5 s gives 2500.
                    c.startPosition = static_cast<int32_t>(c.pendingPosition * 1000.0f);
                }
                c.pendingCommand = 0;
            }
            lock.Unlock();
            if (stop) break;
            Pass();
        }
        SleepRestOfPass(start);
    }
    // After quit, every stream still open is closed and every channel is marked inactive, all with
    // the lock held.
    MutexGuard guard(lock);
    for (int32_t i = 0; i < channelCount; ++i) {
        SOggChannel& c = channels[i];
        if (c.state != 0) CloseStream(c);
        c.chunksPlayed = 0;
        c.active = false;
    }
}

// Uses c.state as follows: 0 idle, 1 playing once, 2 looping, and 3 meaning the decoder gave no
// more data while the queued buffers finish.
void COggThread::Pass() {
    for (int32_t i = 0; i < channelCount; ++i) {
        SOggChannel& c = channels[i];
        const uint8_t command = snapshots[i];
        if (command == 0 && c.state == 0) continue;
        const ALuint source = static_cast<ALuint>(c.source);
        // A stop or a new play first closes any stream the channel has open.
        if ((command == kOggStop || (command & kOggPlay)) && c.state != 0) {
            CloseStream(c);
            c.chunksPlayed = 0;
        }
        // The test is for equality, so only a command byte of exactly kOggStop clears active here.
        if (command == kOggStop) {
            MutexGuard guard(lock);
            c.active = false;
        }
        if (command & kOggPlay) {
            const int32_t startMs = (command & kOggSeek) ? c.startPosition : 0;
            // When Open fails, state stays 0, so later passes skip the channel; clearing active
            // lets Tick release the voice.
            if (!c.Open(c.asset, &messages)) {
                // Nothing will play: let the engine have its voice back.
                MutexGuard guard(lock);
                c.active = false;
                continue;
            }
            c.state = (command & kOggLoop) ? 2 : 1;
            c.chunksPlayed = 0;
            // Any attached buffer is detached and source looping is cleared before queueing.
            // Looping of the stream is instead passed to each FillBuffer call.
            alSourcei(source, AL_BUFFER, 0);
            ALenum e = alGetError();
            if (e != AL_NO_ERROR) messages.Add("AL Error %x detaching buffer", e);
            alSourcei(source, AL_LOOPING, 0);
            e = alGetError();
            if (e != AL_NO_ERROR) messages.Add("AL Error %x set looping to false", e);
            // startMs is in milliseconds while the decoder seek takes seconds, so 2500 becomes
            // 2.5.
            if (startMs > 0) ov_time_seek(&c.decoder, startMs / 1000.0);
            c.halfIndex = 0;
            const bool loop = c.state == 2;
            // An empty first buffer means nothing to play, so the stream closes and the voice is
            // freed. A second buffer that fills nothing leaves only one buffer queued.
            if (c.FillBuffer(c.buffers[0], loop, &messages) == 0) {
                CloseStream(c);
                MutexGuard guard(lock);
                c.active = false;
                continue;
            }
            const int32_t queued = c.FillBuffer(c.buffers[1], loop, &messages) > 0 ? 2 : 1;
            alSourceQueueBuffers(source, queued, c.buffers);
            // The mask is set immediately before the play it applies to.
            alSetPlayListenerMask(c.listenerMask);
            alSourcePlay(source);
            // Paused before the stream began: it starts paused.
            if (command & kOggPausePending) alSourcePause(source);
        } else if ((command & kOggSeek) && c.state != 0) {
            // A seek on an open stream restarts it from the new position. The source is stopped
            // and emptied, both buffers are refilled, and the source ends up paused again if it
            // was paused before.
            ALint before = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &before);
            alSourceStop(source);
            UnqueueAll(source);
            c.chunksPlayed = 0;
            ov_time_seek(&c.decoder, c.startPosition / 1000.0);
            c.halfIndex = 0;
            const bool loop = c.state == 2;
            if (c.FillBuffer(c.buffers[0], loop, &messages) == 0) {
                CloseStream(c);
                MutexGuard guard(lock);
                c.active = false;
                continue;
            }
            const int32_t queued = c.FillBuffer(c.buffers[1], loop, &messages) > 0 ? 2 : 1;
            alSourceQueueBuffers(source, queued, c.buffers);
            alSourcePlay(source);
            // The offset is set to the start of the fresh queue.
            alSourcef(source, AL_SAMPLE_OFFSET, 0.0f);
            if (before == AL_PAUSED) alSourcePause(source);
        }
        if (c.state == 0) continue;
        ALint processed = 0;
        // Each processed buffer is refilled, queued again and counted in chunksPlayed. Once a fill
        // yields nothing, state 3 stops all refilling, and buffers processed after that are only
        // dropped.
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint k = 0; k < processed; ++k) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            ++c.chunksPlayed;
            if (c.state == 3 || c.FillBuffer(buffer, c.state == 2, &messages) == 0) {
                c.state = 3;
            } else {
                alSourceQueueBuffers(source, 1, &buffer);
            }
        }
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A stopped source that still has data to come is restarted. In state 3 the stream has
        // ended, so it is closed and the channel is freed.
        if (state == AL_STOPPED) {
            if (c.state == 3) {
                CloseStream(c);
                c.chunksPlayed = 0;
                MutexGuard guard(lock);
                c.active = false;
            } else {
                alSourcePlay(source);
            }
        }
    }
}

// ---- the layer ------------------------------------------------------------

COggAudio::COggAudio() = default;

COggAudio::~COggAudio() { Shutdown(); }

// Any earlier threads are destroyed first. There is always at least 1 thread and never fewer than
// 0 voices. Threads are only constructed here; each one starts on first use through EnsureStarted.
void COggAudio::Init(int32_t threads, int32_t voices) {
    DestroyThreads();
    m_ThreadCount = threads > 0 ? threads : 1;
    m_VoiceCount = voices > 0 ? voices : 0;
    m_ChannelTotal = m_VoiceCount - m_VoiceCount % m_ThreadCount;
    m_Threads = new COggThread*[static_cast<size_t>(m_ThreadCount)];
    for (int32_t t = 0; t < m_ThreadCount; ++t) m_Threads[t] = new COggThread();
}

// Voices are dealt round-robin: the thread is voice % threads and the channel is voice / threads.
// Example: with 3 threads, voice 7 goes to thread 1, channel 2.
COggThread* COggAudio::ThreadOfVoice(int32_t voice, int32_t* channel) {
    if (m_Threads == nullptr || voice < 0 || voice >= m_VoiceCount) return nullptr;
    *channel = voice / m_ThreadCount;
    return m_Threads[voice % m_ThreadCount];
}

namespace {

// Every voice of the pool has a channel, also when the voice count is not a
// multiple of the thread count: thread t serves voices t, t + threads, ...
int32_t ChannelsOfThread(int32_t thread, int32_t threads, int32_t voices) {
    // Example: 10 voices over 3 threads gives thread 0 four channels (voices 0, 3, 6, 9) and
    // threads 1 and 2 three channels each.
    return voices > thread ? (voices - thread + threads - 1) / threads : 0;
}

// Starts the thread when it is not running; false when it cannot be.
bool EnsureStarted(COggThread* t, int32_t index, int32_t threads, int32_t voices) {
    if (t->running) return true;
    // A thread that would get 0 channels fails Start, so it answers false.
    return t->Start(index, threads, ChannelsOfThread(index, threads, voices));
}

}  // namespace

// Answers the channel index, or -1 on failure. With a sync group it answers the group's AddSound
// result instead, which is 0 when the group does not exist.
int32_t COggAudio::PlaySound(int32_t voice, AudioAsset* asset, bool loop, uint32_t listenerMask, int32_t syncGroup,
                             float startSeconds) {
    if (asset == nullptr) return -1;
    if (asset->streamed && asset->filePath == nullptr) {
        MainConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                            asset->fileName != nullptr ? asset->fileName : "");
        return -1;
    }
    if (syncGroup != -1) {
        COggSyncGroup* g = SyncGroup(syncGroup);
        if (g == nullptr) return 0;
        return g->AddSound(asset, listenerMask, startSeconds);
    }
    int32_t channel = 0;
    COggThread* t = ThreadOfVoice(voice, &channel);
    if (t == nullptr || !EnsureStarted(t, voice % m_ThreadCount, m_ThreadCount, m_VoiceCount)) return -1;
    if (channel >= t->channelCount) return -1;
    t->Play(channel, asset, loop, listenerMask, startSeconds);
    return channel;
}

// Only records the stop; the thread's next pass closes the stream and clears active.
void COggAudio::StopSound(int32_t voice) {
    int32_t channel = 0;
    COggThread* t = ThreadOfVoice(voice, &channel);
    if (t == nullptr || !EnsureStarted(t, voice % m_ThreadCount, m_ThreadCount, m_VoiceCount)) return;
    if (channel >= t->channelCount) return;
    MutexGuard guard(t->lock);
    t->channels[channel].pendingCommand = kOggStop;
}

void COggAudio::SetPosition(int32_t voice, float seconds) {
    int32_t channel = 0;
    COggThread* t = ThreadOfVoice(voice, &channel);
    if (t == nullptr || !EnsureStarted(t, voice % m_ThreadCount, m_ThreadCount, m_VoiceCount)) return;
    if (channel >= t->channelCount) return;
    MutexGuard guard(t->lock);
    t->channels[channel].pendingPosition = seconds;
    // The seek is ORed into the byte, so a play and a seek given in one period both take effect. A
    // later Play, however, overwrites every earlier bit.
    t->channels[channel].pendingCommand |= kOggSeek;
}

// A playing source is paused directly from the caller's thread. If the stream has not started yet
// but a play is pending, kOggPausePending makes Pass pause it right after starting. Otherwise
// nothing happens.
void COggAudio::PauseSound(int32_t voice) {
    int32_t channel = 0;
    COggThread* t = ThreadOfVoice(voice, &channel);
    if (t == nullptr || !t->running || channel >= t->channelCount) return;
    SOggChannel& c = t->channels[channel];
    ALint state = AL_INITIAL;
    alGetSourcei(static_cast<ALuint>(c.source), AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) return;
    if (state == AL_PLAYING) {
        alSourcePause(static_cast<ALuint>(c.source));
        return;
    }
    MutexGuard guard(t->lock);
    if (c.pendingCommand & kOggPlay) c.pendingCommand |= kOggPausePending;
}

// Mirrors PauseSound: a paused source plays again at once, and a still-pending play loses its
// pause bit.
void COggAudio::ResumeSound(int32_t voice) {
    int32_t channel = 0;
    COggThread* t = ThreadOfVoice(voice, &channel);
    if (t == nullptr || !t->running || channel >= t->channelCount) return;
    SOggChannel& c = t->channels[channel];
    ALint state = AL_INITIAL;
    alGetSourcei(static_cast<ALuint>(c.source), AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (state == AL_PAUSED) {
        alSourcePlay(static_cast<ALuint>(c.source));
        return;
    }
    MutexGuard guard(t->lock);
    if (c.pendingCommand & kOggPlay) c.pendingCommand &= static_cast<uint8_t>(~kOggPausePending);
}

// For a sync group, this searches the sounds added so far, bounded by capacity, for the one bound
// to this voice.
SOggChannel* COggAudio::FindChannel(int32_t voice, int32_t syncGroup) {
    if (syncGroup == -1) {
        int32_t channel = 0;
        COggThread* t = ThreadOfVoice(voice, &channel);
        if (t == nullptr || !t->running || channel >= t->channelCount) return nullptr;
        return &t->channels[channel];
    }
    COggSyncGroup* g = SyncGroup(syncGroup);
    if (g == nullptr) return nullptr;
    for (int32_t i = 0; i < g->soundsAdded && i < g->capacity; ++i)
        if (g->channels[i].voiceIndex == voice) return &g->channels[i];
    return nullptr;
}

// Reports the buffers played so far, the buffers processed but not yet refilled, and the last
// requested seek time in seconds. A negative source id gives 0 processed.
bool COggAudio::ChannelPosition(int32_t voice, int32_t syncGroup, int32_t* chunksPlayed, int32_t* processed,
                                float* pendingPosition) {
    SOggChannel* c = FindChannel(voice, syncGroup);
    if (c == nullptr) return false;
    *chunksPlayed = c->chunksPlayed.load();
    ALint n = 0;
    if (c->source >= 0) alGetSourcei(static_cast<ALuint>(c->source), AL_BUFFERS_PROCESSED, &n);
    *processed = n;
    *pendingPosition = c->pendingPosition;
    return true;
}

// Forwards the thread messages to the console and frees the engine voices whose stream channel
// went inactive. It also frees deleted stream assets that nothing uses any more, and destroys
// failed sync groups.
void COggAudio::Tick(std::vector<AudioVoice*>& voices) {
    char text[2048];
    for (int32_t t = 0; m_Threads != nullptr && t < m_ThreadCount; ++t) {
        COggThread* th = m_Threads[t];
        if (!th->running) continue;
        // At most one message is taken from each thread per call.
        if (th->messages.Take(text, sizeof text)) {
            MainConsole->Output("(%d): ", th->firstVoice);
            MainConsole->Output("%s", text);
        }
        for (int32_t i = 0; i < th->channelCount; ++i) {
            SOggChannel& c = th->channels[i];
            // Channel voice indices increase, so the first channel beyond the voice list ends the
            // scan of this thread.
            if (c.voiceIndex >= static_cast<int32_t>(voices.size())) break;
            AudioVoice* v = voices[static_cast<size_t>(c.voiceIndex)];
            // active is read under the thread lock because Pass and Run clear it under that same
            // lock.
            if (!v->active || !v->streamed) continue;
            th->lock.Lock();
            const bool channelActive = c.active;
            th->lock.Unlock();
            if (!channelActive) Audio_ReleaseVoice(v);
        }
    }
    std::vector<AudioAsset*>& streams = Audio_Assets().streams;
    for (size_t k = streams.size(); k-- > 0;) {
        AudioAsset* a = streams[k];
        // A deleted asset is freed only when no running thread has an active channel holding it as
        // its current or pending asset; otherwise it waits for a later call.
        if (a == nullptr || !a->deleted) continue;
        bool inUse = false;
        for (int32_t t = 0; m_Threads != nullptr && t < m_ThreadCount && !inUse; ++t) {
            COggThread* th = m_Threads[t];
            if (!th->running) continue;
            MutexGuard guard(th->lock);
            for (int32_t i = 0; i < th->channelCount && !inUse; ++i) {
                const SOggChannel& c = th->channels[i];
                inUse = c.active && (c.asset == a || c.pendingAsset == a);
            }
        }
        if (inUse) continue;
        AudioAsset_Free(a);
        streams[k] = nullptr;
    }
    for (size_t g = 0; g < m_SyncGroups.size(); ++g) {
        COggSyncGroup* group = m_SyncGroups[g];
        if (group == nullptr) continue;
        if (group->messages.Take(text, sizeof text)) {
            MainConsole->Output("(%d): ", group->index);
            MainConsole->Output("%s", text);
        }
        if (group->failed.load()) DestroySyncGroup(static_cast<int32_t>(g));
    }
}

// Sets the flag, then waits for each running thread to publish suspendedMirror at the start of its
// next period, after which that thread runs no pass. A thread whose system thread has already
// ended is not waited for.
void COggAudio::Suspend() {
    m_Suspended.store(true, std::memory_order_release);
    for (int32_t t = 0; m_Threads != nullptr && t < m_ThreadCount; ++t) {
        COggThread* th = m_Threads[t];
        if (!th->running) continue;
        while (th->thread.IsRunning() && !th->suspendedMirror.load(std::memory_order_acquire)) Thread_Sleep(1);
        MainConsole->Output("Ogg thread %d suspended\n", th->firstVoice);
    }
}

// Threads see the cleared flag at the start of their next period.
void COggAudio::Resume() { m_Suspended.store(false, std::memory_order_release); }

// Deleting a thread stops and joins it through its destructor.
void COggAudio::DestroyThreads() {
    if (m_Threads == nullptr) return;
    for (int32_t t = 0; t < m_ThreadCount; ++t) delete m_Threads[t];
    delete[] m_Threads;
    m_Threads = nullptr;
}

void COggAudio::Shutdown() {
    DestroyThreads();
    for (size_t g = 0; g < m_SyncGroups.size(); ++g) DestroySyncGroup(static_cast<int32_t>(g));
    m_SyncGroups.clear();
    m_Suspended.store(false);
    m_SyncDebugIndex = 0;
}

// Resolves a streamed asset's bundle path if it has none yet. It then opens a local channel only
// to read the stream's sample count, rate and channel count.
bool COggAudio::ReadInfo(AudioAsset* asset) {
    if (asset == nullptr) return false;
    if (asset->streamed && asset->filePath == nullptr) {
        const char* name = asset->fileName != nullptr ? asset->fileName : "";
        char path[1024];
        // The path is built before the existence check so that the error message can show it.
        LoadSave_BundlePath(path, sizeof path, name);
        if (!LoadSave_BundleFileExists(name)) {
            MainConsole->Output("can't find file for %s at %s\n", name, path);
            return false;
        }
        const size_t n = std::strlen(path) + 1;
        asset->filePath = static_cast<char*>(MM_ALLOC(n));
        std::memcpy(asset->filePath, path, n);
    }
    SOggChannel channel;
    if (!channel.Open(asset, nullptr)) return false;
    const ogg_int64_t total = ov_pcm_total(&channel.decoder, -1);
    asset->sampleCount = total;
    asset->sampleRate = channel.streamRate;
    asset->channels = channel.streamChannels;
    // Length is in seconds: 441000 samples at 44100 Hz give 10.0, while an error count or a rate
    // of 0 gives 0.
    asset->length = total == OV_EINVAL || total < 0 || channel.streamRate <= 0
                        ? 0.0f
                        : static_cast<float>(static_cast<double>(total) / channel.streamRate);
    return true;
}

// Decodes a whole in-memory Ogg asset into 16-bit signed little-endian PCM and loads it into a new
// mixer buffer. Answers the buffer id, or 0 on any failure.
uint32_t DecompressOgg(AudioAsset* asset) {
    if (asset == nullptr || asset->compressedData == nullptr || asset->compressedLength <= 0) return 0;
    const char* name = asset->fileName != nullptr ? asset->fileName : "";
    MainConsole->Output("Decoding ogg %s ...\n", name);
    SOggChannel channel;
    const int r = channel.OpenBytes(asset);
    if (r != 0) {
        MainConsole->Output("Error %d opening ogg stream for %s\n", r, name);
        return 0;
    }
    const int32_t channels = channel.streamChannels;
    const int32_t rate = channel.streamRate;
    const ogg_int64_t samples = ov_pcm_total(&channel.decoder, -1);
    // A frame of the 16-bit output takes 2 bytes for mono and 4 otherwise.
    const int64_t frameBytes = channels == 1 ? 2 : 4;
    // A count the decoder could not give (negative), an empty sound, or one
    // whose samples a mixer buffer cannot hold, fails the load.
    if (channels <= 0 || rate <= 0 || samples <= 0 || samples > 0x7fffffff / frameBytes) {
        MainConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                            static_cast<int>(samples > 0 && samples <= 0x7fffffff ? samples * frameBytes : -1), name);
        return 0;
    }
    // This cannot overflow, because the check above bounds samples to 0x7fffffff / frameBytes; for
    // 4-byte frames that is 536870911.
    const int32_t bytes = static_cast<int32_t>(samples * frameBytes);
    uint8_t* data = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(bytes)));
    if (data == nullptr) {
        MainConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", bytes, name);
        return 0;
    }
    int32_t total = 0;
    // Each ov_read fills at most the remaining room and may return less. The loop ends on end of
    // stream (0) or on an error (negative), which may leave total short of bytes.
    while (total < bytes) {
        int section = 0;
        const long n = ov_read(&channel.decoder, reinterpret_cast<char*>(data) + total, bytes - total, 0, 2, 1,
                               &section);
        if (n < 0) MainConsole->Output("ov_read error: %d\n", static_cast<int>(n));
        if (n <= 0) break;
        total += static_cast<int32_t>(n);
    }
    if (total != bytes) MainConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", total, bytes);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, bytes, rate);
    // On a buffer error, both the generated buffer and the PCM block are released and 0 is
    // answered.
    if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NO_ERROR) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        MM_FREE(data);
        return 0;
    }
    return buffer;
}
