// Helpers that keep a source's buffer queue and its counts consistent.
#pragma once

namespace zezurava {

struct ALCcontext;
struct MixerBuffer;
struct MixerSource;

// Empties the source's queue; the buffers can be queued again elsewhere.
void ClearQueue(MixerSource* source);
// Takes the buffer out of the queue of its owner (queued and, for a buffer
// already played, processed counts drop by one).
void RemoveFromQueue(MixerBuffer* buffer);
// Makes sure no source of the context refers to the buffer any more: it
// leaves its queue, and a source that holds it as its current buffer loses
// it (and stops when it was playing or paused).
void DetachBuffer(ALCcontext* context, MixerBuffer* buffer);

}  // namespace zezurava
