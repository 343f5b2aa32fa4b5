// Sources: making and deleting them, and their parameters.
#include <cstdint>

#include "engine/audio/mixer/al_error.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/linked_list.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/audio/mixer/source_queue.h"

namespace zezurava {

namespace {

// False for NaN.
bool InRange(float v, float low, float high) { return v >= low && v <= high; }
// Like InRange, this is false for NaN, so every setter that uses it rejects NaN as an invalid
// value.
bool AtLeastZero(float v) { return v >= 0.0f; }

// Truncation towards zero, saturating at the ends of the int32 range (the
// default maximum distance is the largest float); NaN gives 0.
int32_t Truncate(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Saturates at UINT32_MAX, so a seek to 1e10 samples lands on 4294967295.
uint32_t ToPosition(double v) { return v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v); }

bool PlayingOrPaused(const MixerSource* s) { return s->state == AL_PLAYING || s->state == AL_PAUSED; }

}  // namespace

// Records on the free list are reused first, so deleted ids come back last-deleted-first: deleting
// 3 and then 5 makes the next two ids 5 and 3. A reused record keeps its id and goes back into
// sourcesById slot id - 1. A new record takes nextSourceId and is appended to sourcesById. Every
// generated source is appended to the context's source list.
void GenSources(int32_t n, ALuint* ids) {
    ContextScope c;
    if (!c) return;
    // n == 0 with a null ids array is accepted and makes nothing.
    if (n < 0 || (n > 0 && ids == nullptr)) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        MixerSource* s;
        if (c->freeSources) {
            s = c->freeSources;
            c->freeSources = s->next;
            s->ResetToDefaults();
            c->sourcesById[s->id - 1] = s;
        } else {
            s = new MixerSource();
            s->id = c->nextSourceId++;
            c->sourcesById.push_back(s);
        }
        List_Append(c->sourceHead, c->sourceTail, s);
        ids[i] = s->id;
    }
}

void DeleteSources(int32_t n, const ALuint* ids) {
    ContextScope c;
    // A bad count, a null array and unknown ids are all skipped without raising any error.
    if (!c || n <= 0 || ids == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        MixerSource* s = c->FindSource(ids[i]);
        if (s == nullptr) continue;
        List_Unlink(c->sourceHead, c->sourceTail, s);
        // Only the slot is nulled. The record itself stays allocated on the free list, ready for
        // GenSources to reuse with the same id.
        c->sourcesById[s->id - 1] = nullptr;
        // The record waits on the free list holding nothing: its buffers are
        // free to be queued elsewhere or deleted.
        ClearQueue(s);
        // Resetting here means a record on the free list holds default parameters. GenSources
        // resets it again when it reuses the record.
        s->ResetToDefaults();
        s->next = c->freeSources;
        c->freeSources = s;
    }
}

void Sourcef(ALuint id, ALenum param, float value) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = c->FindSource(id);
    // An unknown id is ignored without an error, unlike the getters, which raise invalid name.
    if (s == nullptr) return;
    // ok starts true. Each case folds its check into ok and writes the field only when the check
    // passes, so the single invalid value error at the end covers every failed case.
    bool ok = true;
    switch (param) {
        case AL_CONE_INNER_ANGLE:
            if ((ok = InRange(value, 0.0f, 360.0f))) s->coneInnerAngle = value;
            break;
        case AL_CONE_OUTER_ANGLE:
            if ((ok = InRange(value, 0.0f, 360.0f))) s->coneOuterAngle = value;
            break;
        case AL_PITCH:
            // Zero is accepted but raised to 0.001, so pitch never holds 0: both 0 and 0.0005 are
            // stored as 0.001.
            if ((ok = AtLeastZero(value))) s->pitch = value < 0.001f ? 0.001f : value;
            break;
        case AL_GAIN:
            if ((ok = AtLeastZero(value))) s->gain = value;
            break;
        case AL_MIN_GAIN:
            if ((ok = InRange(value, 0.0f, 1.0f))) s->minGain = value;
            break;
        case AL_MAX_GAIN:
            if ((ok = InRange(value, 0.0f, 1.0f))) s->maxGain = value;
            break;
        case AL_REFERENCE_DISTANCE:
            if ((ok = AtLeastZero(value))) s->referenceDistance = value;
            break;
        case AL_ROLLOFF_FACTOR:
            if ((ok = AtLeastZero(value))) s->rolloffFactor = value;
            break;
        case AL_CONE_OUTER_GAIN:
            if ((ok = InRange(value, 0.0f, 1.0f))) s->coneOuterGain = value;
            break;
        case AL_MAX_DISTANCE:
            if ((ok = AtLeastZero(value))) s->maxDistance = value;
            break;
        case AL_SEC_OFFSET:
            // A time needs the rate of a current buffer.
            ok = AtLeastZero(value) && s->currentBuffer != nullptr;
            // Seconds become samples at the current buffer's rate, computed in double: 1.5 s at
            // 44100 Hz gives sample 66150.
            if (ok) s->samplePosition = ToPosition(static_cast<double>(s->currentBuffer->frequency) * value);
            break;
        case AL_SAMPLE_OFFSET:
            if ((ok = AtLeastZero(value))) s->samplePosition = ToPosition(value);
            break;
        case AL_BYTE_OFFSET:
            ok = AtLeastZero(value);
            break;
        case AL_DOPPLER_FACTOR:
            if ((ok = InRange(value, 0.0f, 1.0f))) s->dopplerFactor = value;
            break;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
            return;
    }
    if (!ok) SetError(c.get(), AL_INVALID_VALUE);
}

void Sourcei(ALuint id, ALenum param, int32_t value) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = c->FindSource(id);
    // Like Sourcef, an unknown id returns without an error.
    if (s == nullptr) return;
    switch (param) {
        case AL_SOURCE_RELATIVE:
        case AL_LOOPING:
            // Only 0 and 1 are valid. A value of 2 raises invalid value and leaves the flag as it
            // was.
            if (value != 0 && value != 1) {
                SetError(c.get(), AL_INVALID_VALUE);
                return;
            }
            (param == AL_LOOPING ? s->looping : s->relative) = value == 1;
            return;
        case AL_BUFFER: {
            // Only an initial or stopped source may change its buffer; a playing or paused one
            // raises invalid value.
            if (s->state != AL_STOPPED && s->state != AL_INITIAL) {
                SetError(c.get(), AL_INVALID_VALUE);
                return;
            }
            // An id that names no buffer detaches the current buffer and rewinds to the start with
            // nothing processed. A found buffer starts at its loopStart.
            MixerBuffer* b = c->FindBuffer(static_cast<ALuint>(value));
            if (b) {
                s->currentBuffer = b;
                s->samplePosition = b->loopStart;
            } else {
                s->currentBuffer = nullptr;
                s->samplePosition = 0;
                s->buffersProcessed = 0;
            }
            return;
        }
        case AL_DISTANCE_MODEL:
            // The value is stored as given, with no check against the known models.
            s->distanceModel = value;
            return;
        case AL_SOURCE_DIRECT:
            s->direct = value != 0;
            return;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
    }
}

void Source3f(ALuint id, ALenum param, float x, float y, float z) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = c->FindSource(id);
    if (s == nullptr) return;
    // The three parameters share the copy below through the field pointer chosen in the switch. An
    // unknown id has already returned silently.
    float* v;
    switch (param) {
        case AL_POSITION:
            v = s->position;
            break;
        case AL_DIRECTION:
            v = s->direction;
            break;
        case AL_VELOCITY:
            v = s->velocity;
            break;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
            return;
    }
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

namespace {

// Seconds into the current buffer while playing or paused, else 0.
double SecondsOffset(const MixerSource* s) {
    // A non-positive buffer rate also yields 0, which keeps the division below from dividing by
    // zero.
    if (!PlayingOrPaused(s) || s->currentBuffer == nullptr || s->currentBuffer->frequency <= 0) return 0.0;
    return static_cast<double>(s->samplePosition) / static_cast<double>(s->currentBuffer->frequency);
}

// The source a getter reads, or null after raising the error that stops it.
MixerSource* SourceToRead(ALCcontext* c, ALuint id, const void* out) {
    // The null-output check comes first, so a null pointer with an unknown id reports invalid
    // value, not invalid name.
    if (out == nullptr) {
        SetError(c, AL_INVALID_VALUE);
        return nullptr;
    }
    MixerSource* s = c->FindSource(id);
    if (s == nullptr) SetError(c, AL_INVALID_NAME);
    return s;
}

}  // namespace

void GetSourcef(ALuint id, ALenum param, float* value) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = SourceToRead(c.get(), id, value);
    if (s == nullptr) return;
    switch (param) {
        case AL_CONE_INNER_ANGLE:
            *value = s->coneInnerAngle;
            return;
        case AL_CONE_OUTER_ANGLE:
            *value = s->coneOuterAngle;
            return;
        case AL_PITCH:
            *value = s->pitch;
            return;
        case AL_GAIN:
            *value = s->appliedGain;
            return;
        case AL_MIN_GAIN:
            *value = s->minGain;
            return;
        case AL_MAX_GAIN:
            *value = s->maxGain;
            return;
        case AL_CONE_OUTER_GAIN:
            *value = s->coneOuterGain;
            return;
        case AL_REFERENCE_DISTANCE:
            *value = s->referenceDistance;
            return;
        case AL_ROLLOFF_FACTOR:
            *value = s->rolloffFactor;
            return;
        case AL_MAX_DISTANCE:
            *value = s->maxDistance;
            return;
        case AL_SEC_OFFSET:
            *value = static_cast<float>(SecondsOffset(s));
            return;
        case AL_SAMPLE_OFFSET:
            *value = PlayingOrPaused(s) ? static_cast<float>(s->samplePosition) : 0.0f;
            return;
        case AL_BYTE_OFFSET:
            *value = 0.0f;
            return;
        case AL_DOPPLER_FACTOR:
            *value = s->dopplerFactor;
            return;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
    }
}

void GetSourcei(ALuint id, ALenum param, int32_t* value) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = SourceToRead(c.get(), id, value);
    if (s == nullptr) return;
    switch (param) {
        case AL_SOURCE_RELATIVE:
            *value = s->relative ? 1 : 0;
            return;
        case AL_CONE_INNER_ANGLE:
            *value = Truncate(s->coneInnerAngle);
            return;
        case AL_CONE_OUTER_ANGLE:
            *value = Truncate(s->coneOuterAngle);
            return;
        case AL_LOOPING:
            *value = s->looping ? 1 : 0;
            return;
        case AL_BUFFER:
            *value = s->currentBuffer ? 1 : 0;
            return;
        case AL_SOURCE_STATE:
            *value = s->state;
            return;
        case AL_BUFFERS_QUEUED:
            *value = s->buffersQueued;
            return;
        case AL_BUFFERS_PROCESSED:
            *value = s->buffersProcessed;
            return;
        case AL_REFERENCE_DISTANCE:
            *value = Truncate(s->referenceDistance);
            return;
        case AL_ROLLOFF_FACTOR:
            *value = Truncate(s->rolloffFactor);
            return;
        case AL_MAX_DISTANCE:
            *value = Truncate(s->maxDistance);
            return;
        case AL_SEC_OFFSET:
            *value = Truncate(static_cast<float>(SecondsOffset(s)));
            return;
        case AL_SAMPLE_OFFSET:
            *value = PlayingOrPaused(s) ? static_cast<int32_t>(s->samplePosition) : 0;
            return;
        case AL_BYTE_OFFSET:
            *value = 0;
            return;
        case AL_SOURCE_TYPE:
            *value = s->sourceType;
            return;
        case AL_DOPPLER_FACTOR:
            *value = Truncate(s->dopplerFactor);
            return;
        case AL_DISTANCE_MODEL:
            *value = s->distanceModel;
            return;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
    }
}

void SourceListenerMask(ALuint id, ALuint mask) {
    ContextScope c;
    if (!c) return;
    MixerSource* s = c->FindSource(id);
    // Unlike Sourcef, an unknown id here raises invalid name.
    if (s == nullptr) {
        SetError(c.get(), AL_INVALID_NAME);
        return;
    }
    s->listenerMask = mask;
}

void SetPlayListenerMask(ALuint mask) {
    ContextScope c;
    // This only stores the mask. Play reads it with a relaxed load each time a source starts, so
    // sources already playing keep the mask they had.
    if (c) c->playListenerMask.store(mask, std::memory_order_relaxed);
}

}  // namespace zezurava
