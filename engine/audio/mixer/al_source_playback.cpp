// Sources: playback control and buffer queues.
#include <cstdint>

#include "engine/audio/mixer/al_error.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/audio/mixer/mixer_source.h"

namespace zezurava {

namespace {

// A source that is already playing restarts with position and fraction at 0. A paused source
// resumes with both kept. An initial or stopped source keeps its sample position (a seek or
// loopStart) and clears only the fraction. Every start also takes the context's current play mask
// and the given time stamp, sets gainsReset and clears delayedStart.
void Play(MixerSource* s, ALCcontext* c, int64_t playTime) {
    const ALenum previous = s->state;
    s->state = AL_PLAYING;
    s->listenerMask = c->playListenerMask.load(std::memory_order_relaxed);
    s->playTime = playTime;
    s->gainsReset = true;
    s->delayedStart = 0;
    if (previous == AL_PLAYING) {
        s->samplePosition = 0;
        s->fraction = 0;
    } else if (previous != AL_PAUSED) {
        s->fraction = 0;
    }
}

// The source named by id, or null after raising the invalid-name error.
MixerSource* SourceOrError(ALCcontext* c, ALuint id) {
    MixerSource* s = c->FindSource(id);
    if (s == nullptr) SetError(c, AL_INVALID_NAME);
    return s;
}

// Zero with a null array is valid. A negative count, or a positive one with no array, raises
// invalid value.
bool CountAndArrayValid(ALCcontext* c, int32_t n, const void* array) {
    if (n < 0 || (n > 0 && array == nullptr)) {
        SetError(c, AL_INVALID_VALUE);
        return false;
    }
    return true;
}

}  // namespace

void SourcePlay(ALuint id) {
    ContextScope c;
    if (!c) return;
    if (MixerSource* s = SourceOrError(c.get(), id)) Play(s, c.get(), Mixer_AudioTimeStamp());
}

void SourcePlayv(int32_t n, const ALuint* ids) {
    ContextScope c;
    if (!c || !CountAndArrayValid(c.get(), n, ids)) return;
    // Every id is checked before any source starts, so one unknown id raises invalid name and
    // leaves all of the sources as they were.
    for (int32_t i = 0; i < n; ++i)
        if (SourceOrError(c.get(), ids[i]) == nullptr) return;
    // One time stamp for all, so that they start on the same output frame.
    const int64_t playTime = Mixer_AudioTimeStamp();
    // FindSource finds each id here, because the loop above returned on any id it could not find.
    for (int32_t i = 0; i < n; ++i) Play(c->FindSource(ids[i]), c.get(), playTime);
}

void SourcePause(ALuint id) {
    ContextScope c;
    if (!c) return;
    // Pausing keeps position and fraction, and Play resumes from them.
    if (MixerSource* s = SourceOrError(c.get(), id)) s->state = AL_PAUSED;
}

void SourceStop(ALuint id) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = SourceOrError(c.get(), id);
    if (s == nullptr) return;
    s->state = AL_STOPPED;
    // Stopping marks every queued buffer as processed, so all of them can be unqueued at once.
    s->buffersProcessed = s->buffersQueued;
    s->samplePosition = 0;
    s->fraction = 0;
}

void SourceQueueBuffers(ALuint id, int32_t n, const ALuint* bufferIds) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = SourceOrError(c.get(), id);
    if (s == nullptr || !CountAndArrayValid(c.get(), n, bufferIds)) return;
    // A buffer sits in one queue, once: a buffer already queued (here or on
    // another source), or named twice, refuses the whole call.
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = c->FindBuffer(bufferIds[i]);
        // Unknown buffer ids are skipped without an error, both in this check and in the linking
        // below.
        if (b == nullptr) continue;
        bool twice = false;
        // Each id is compared with every earlier one: {5, 7, 5} fails at the third entry, and
        // nothing is queued.
        for (int32_t j = 0; j < i; ++j) twice = twice || bufferIds[j] == bufferIds[i];
        if (b->queueOwner != nullptr || twice) {
            SetError(c.get(), AL_INVALID_VALUE);
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = c->FindBuffer(bufferIds[i]);
        if (b == nullptr) continue;
        b->queueOwner = s;
        b->queueNext = nullptr;
        b->queuePrevious = s->queueTail;
        if (s->queueTail)
            s->queueTail->queueNext = b;
        else
            s->queueHead = b;
        s->queueTail = b;
        ++s->buffersQueued;
    }
    // A source without a current buffer plays on from the first buffer it
    // has not played yet.
    if (s->currentBuffer == nullptr) {
        MixerBuffer* b = s->queueHead;
        // Skips the buffers already processed: with 2 processed and 3 queued, the third becomes
        // current. If all are processed, b runs off the end and stays null.
        for (int32_t i = 0; b && i < s->buffersProcessed; ++i) b = b->queueNext;
        s->currentBuffer = b;
    }
}

void SourceUnqueueBuffers(ALuint id, int32_t n, ALuint* bufferIds) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = SourceOrError(c.get(), id);
    if (s == nullptr || !CountAndArrayValid(c.get(), n, bufferIds)) return;
    // Processed buffers are taken from the head, and no more than are processed. n = 3 with 2
    // processed raises invalid value and removes nothing.
    if (n > s->buffersProcessed) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = s->queueHead;
        bufferIds[i] = b->id;
        s->queueHead = b->queueNext;
        if (s->queueHead)
            s->queueHead->queuePrevious = nullptr;
        else
            s->queueTail = nullptr;
        b->queueNext = b->queuePrevious = nullptr;
        b->queueOwner = nullptr;
        // Unqueuing the current buffer leaves the source with none until a later queue call picks
        // one.
        if (s->currentBuffer == b) s->currentBuffer = nullptr;
        --s->buffersQueued;
        --s->buffersProcessed;
    }
}

}  // namespace zezurava
