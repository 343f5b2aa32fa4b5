#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_source.h"

namespace zezurava {

namespace {

void Stop(MixerSource* s) {
    s->state = AL_STOPPED;
    s->samplePosition = 0;
}

// The end-of-data changes for a position at or past the end of the current
// buffer: loop, move on through the queue, or stop. A looping buffer without
// samples stops the source rather than looping on nothing.
void Settle(MixerSource* s, uint64_t position) {
    MixerBuffer* buffer = s->currentBuffer;
    while (position >= buffer->loopEnd) {
        if (s->looping) {
            if (buffer->loopEnd <= buffer->loopStart) {
                Stop(s);
                return;
            }
            position = buffer->loopStart + (position - buffer->loopStart) % (buffer->loopEnd - buffer->loopStart);
        } else if (s->queueHead == nullptr) {
            Stop(s);
            return;
        } else {
            MixerBuffer* next = NextQueued(buffer, s);
            if (s->buffersProcessed < s->buffersQueued) ++s->buffersProcessed;
            if (next == nullptr) {
                Stop(s);
                s->currentBuffer = nullptr;
                return;
            }
            position = position - buffer->loopEnd + next->loopStart;
            s->currentBuffer = buffer = next;
        }
    }
    s->samplePosition = static_cast<uint32_t>(position);
}

}  // namespace

void ALu_Advance(ALCdevice_struct* device, int n) {
    if (n <= 0) return;
    ContextScope context;
    if (!context) return;
    // The listener mask is not tested: a source the device does not hear
    // still moves on in time.
    for (MixerSource* s = context->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || s->currentBuffer == nullptr) continue;
        const uint64_t frames = s->delayedStart > 0 ? static_cast<uint64_t>(s->delayedStart) : static_cast<uint64_t>(n);
        const uint64_t step = ALu_SourceStep(s, s->currentBuffer, device);
        const uint64_t moved = step * frames + s->fraction;
        s->fraction = static_cast<uint32_t>(moved & kFractionMask);
        Settle(s, static_cast<uint64_t>(s->samplePosition) + (moved >> kFractionBits));
    }
}

}  // namespace zezurava
