/*
 * Keeps a source's doubly linked buffer queue, with its head, tail and counts, consistent as
 * buffers leave it. Each queued MixerBuffer points back at its owning source, so a buffer can be
 * unlinked knowing only the buffer. DetachBuffer also walks the context's source list to clear
 * current-buffer pointers.
 */
#include "engine/audio/mixer/source_queue.h"

#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_source.h"

namespace zezurava {

void ClearQueue(MixerSource* s) {
    MixerBuffer* b = s->queueHead;
    while (b) {
        MixerBuffer* next = b->queueNext;
        b->queueNext = b->queuePrevious = nullptr;
        b->queueOwner = nullptr;
        b = next;
    }
    s->queueHead = s->queueTail = nullptr;
    s->buffersQueued = 0;
    s->buffersProcessed = 0;
}

void RemoveFromQueue(MixerBuffer* buffer) {
    MixerSource* s = buffer->queueOwner;
    if (s == nullptr) return;
    int index = 0;
    // The buffer's index decides whether it was already processed, because the first
    // buffersProcessed entries are the played ones. Example: with 3 queued and 1 processed,
    // removing the head (index 0) leaves 2 queued and 0 processed.
    for (MixerBuffer* b = s->queueHead; b && b != buffer; b = b->queueNext) ++index;
    if (index < s->buffersProcessed) --s->buffersProcessed;
    --s->buffersQueued;
    if (buffer->queuePrevious)
        buffer->queuePrevious->queueNext = buffer->queueNext;
    else
        s->queueHead = buffer->queueNext;
    if (buffer->queueNext)
        buffer->queueNext->queuePrevious = buffer->queuePrevious;
    else
        s->queueTail = buffer->queuePrevious;
    buffer->queueNext = buffer->queuePrevious = nullptr;
    buffer->queueOwner = nullptr;
}

void DetachBuffer(ALCcontext* context, MixerBuffer* buffer) {
    RemoveFromQueue(buffer);
    for (MixerSource* s = context->sourceHead; s; s = s->next) {
        if (s->currentBuffer != buffer) continue;
        s->currentBuffer = nullptr;
        // A source in the initial or stopped state only loses the pointer. A playing or paused one
        // also stops and rewinds to sample 0.
        if (s->state == AL_PLAYING || s->state == AL_PAUSED) {
            s->state = AL_STOPPED;
            s->samplePosition = 0;
            s->fraction = 0;
        }
    }
}

}  // namespace zezurava
