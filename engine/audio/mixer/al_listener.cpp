// The listener and the context's distance model.
#include "engine/audio/mixer/al_error.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_functions.h"

namespace zezurava {

namespace {

void Set3(float* to, const float* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

}  // namespace

// Accepts AL_NONE, or any value from AL_INVERSE_DISTANCE through AL_EXPONENT_DISTANCE_CLAMPED,
// which relies on those constants being contiguous. Anything else leaves the model unchanged and
// raises invalid value. Without a current context the call returns and records no error.
void DistanceModel(ALenum model) {
    ContextScope c;
    if (!c) return;
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_CLAMPED))
        c->distanceModel = model;
    else
        SetError(c.get(), AL_INVALID_VALUE);
}

// AL_GAIN is the only scalar listener parameter. The negated comparison also rejects NaN, because
// NaN >= 0 is false.
void Listenerf(ALenum param, float value) {
    ContextScope c;
    if (!c) return;
    if (param != AL_GAIN) {
        SetError(c.get(), AL_INVALID_ENUM);
        return;
    }
    if (!(value >= 0.0f)) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    c->listenerGain = value;
}

void Listener3f(ALenum param, float x, float y, float z) {
    const float v[3] = {x, y, z};
    ContextScope c;
    if (!c) return;
    if (param == AL_POSITION)
        Set3(c->listenerPosition, v);
    else if (param == AL_VELOCITY)
        Set3(c->listenerVelocity, v);
    else
        SetError(c.get(), AL_INVALID_ENUM);
}

// The parameter is checked before the pointer, so an unknown parameter with null values reports
// invalid enum rather than invalid value.
void Listenerfv(ALenum param, const float* values) {
    ContextScope c;
    if (!c) return;
    switch (param) {
        case AL_POSITION:
        case AL_VELOCITY:
        case AL_GAIN:
        case AL_ORIENTATION:
            break;
        default:
            SetError(c.get(), AL_INVALID_ENUM);
            return;
    }
    if (values == nullptr) {
        SetError(c.get(), AL_INVALID_VALUE);
        return;
    }
    switch (param) {
        case AL_POSITION:
            Set3(c->listenerPosition, values);
            return;
        case AL_VELOCITY:
            Set3(c->listenerVelocity, values);
            return;
        case AL_GAIN:
            if (!(values[0] >= 0.0f))
                SetError(c.get(), AL_INVALID_VALUE);
            else
                c->listenerGain = values[0];
            return;
        // Only AL_ORIENTATION can reach here. It reads six floats: the at vector from
        // values[0..2], then the up vector from values[3..5].
        default:
            Set3(c->listenerAt, values);
            Set3(c->listenerUp, values + 3);
    }
}

}  // namespace zezurava
