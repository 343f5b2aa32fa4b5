/*
 * Works out where a source sits relative to the listener and turns that into per-speaker gains
 * plus a pitch factor. World-space vectors are moved into the listener's frame unless the source
 * is listener-relative; distance attenuation, cone gain, the source's gain limits and the listener
 * gain then give one overall gain. A direct source puts that gain on every speaker with no Doppler
 * change; any other source gets a Doppler factor and splits its gain between the panning table
 * entry chosen by its horizontal direction and an even ambient share.
 */
#include <cmath>

#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_source.h"

namespace zezurava {

namespace {

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Length(const float* v) { return std::sqrt(Dot(v, v)); }

// Scales v to unit length; a zero vector stays as it is.
void Normalise(float* v) {
    float length = Length(v);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// v in the listener's basis: x along right, y along up, z along -at.
void ToListener(const float* v, const float* right, const float* up, const float* at, float* out) {
    const float x = Dot(v, right);
    const float y = Dot(v, up);
    const float z = -Dot(v, at);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float Attenuation(const MixerSource* s, float distance) {
    // r, m and f are reference distance, max distance and rolloff. The plain models use the raw
    // distance and the clamped ones clamp it to r..m first; settings the formula cannot use, such
    // as r of 0 for inverse, give 1. Example: inverse clamped, r 1, m 10, f 1, distance 4 gives 1
    // / 4 = 0.25.
    const float r = s->referenceDistance;
    const float m = s->maxDistance;
    const float f = s->rolloffFactor;
    const float clamped = std::fmin(std::fmax(distance, r), m);
    switch (s->distanceModel) {
        case AL_INVERSE_DISTANCE: {
            const float d = r + f * (distance - r);
            return (r > 0.0f && d > 0.0f) ? r / d : 1.0f;
        }
        case AL_INVERSE_DISTANCE_CLAMPED: {
            const float d = r + f * (clamped - r);
            return (r > 0.0f && r <= m && d > 0.0f) ? r / d : 1.0f;
        }
        case AL_LINEAR_DISTANCE:
            // With rolloff above 1 linear models can go below 0; the minGain limit in
            // ALu_SourceGains then raises the gain.
            return r != m ? 1.0f - f * (std::fmin(distance, m) - r) / (m - r) : 1.0f;
        case AL_LINEAR_DISTANCE_CLAMPED:
            return r < m ? 1.0f - f * (clamped - r) / (m - r) : 1.0f;
        case AL_EXPONENT_DISTANCE:
            return (r > 0.0f && distance > 0.0f)
                       ? static_cast<float>(std::pow(static_cast<double>(distance) / r, -static_cast<double>(f)))
                       : 1.0f;
        case AL_EXPONENT_DISTANCE_CLAMPED:
            return (r <= m && r > 0.0f && clamped > 0.0f)
                       ? static_cast<float>(std::pow(static_cast<double>(clamped) / r, -static_cast<double>(f)))
                       : 1.0f;
        default:
            return 1.0f;
    }
}

// Gain of the cone for the angle (degrees) between the source's direction
// and the way to the listener. Equal inner and outer angles make a hard
// edge: full gain up to the angle, the outer gain beyond it.
float ConeGain(const MixerSource* s, float angle) {
    const float inner = s->coneInnerAngle;
    const float outer = s->coneOuterAngle;
    // Between the angles the gain fades linearly: inner 30, outer 90 and outer gain 0.4 give at 60
    // degrees 1 + (0.4 - 1) x 30 / 60 = 0.7.
    if (angle >= inner && angle <= outer) {
        if (outer > inner) return 1.0f + (s->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
        return 1.0f;
    }
    if (angle > outer) return s->coneOuterGain;
    return 1.0f;
}

}  // namespace

void ALu_SourceGains(const MixerSource* s, const ALCcontext* c, const ALCdevice_struct* device, float gains[10]) {
    float position[3], velocity[3], direction[3], listenerVelocity[3];
    // A relative source's vectors are already in listener space, so the listener's velocity counts
    // as 0.
    if (s->relative) {
        for (int i = 0; i < 3; ++i) {
            position[i] = s->position[i];
            velocity[i] = s->velocity[i];
            direction[i] = s->direction[i];
            listenerVelocity[i] = 0.0f;
        }
    } else {
        float at[3] = {c->listenerAt[0], c->listenerAt[1], c->listenerAt[2]};
        float up[3] = {c->listenerUp[0], c->listenerUp[1], c->listenerUp[2]};
        Normalise(at);
        Normalise(up);
        float right[3];
        // right = at x up: with at (0,0,-1) and up (0,1,0), right is (1,0,0), so in listener space
        // x grows to the right and positive z lies behind the listener.
        Cross(at, up, right);
        Normalise(right);
        const float relativePosition[3] = {s->position[0] - c->listenerPosition[0],
                                           s->position[1] - c->listenerPosition[1],
                                           s->position[2] - c->listenerPosition[2]};
        ToListener(relativePosition, right, up, at, position);
        ToListener(s->velocity, right, up, at, velocity);
        ToListener(s->direction, right, up, at, direction);
        ToListener(c->listenerVelocity, right, up, at, listenerVelocity);
    }

    const float distance = Length(position);
    // toListener is the unit vector from the source to the listener; at the listener's own
    // position it stays zero.
    float toListener[3] = {-position[0], -position[1], -position[2]};
    if (distance > 0.0f) {
        toListener[0] /= distance;
        toListener[1] /= distance;
        toListener[2] /= distance;
    }
    Normalise(direction);

    const float attenuation = Attenuation(s, distance);
    // Clamping keeps acos inside its range when rounding strays past 1; a source with no direction
    // measures 90 degrees.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, Dot(direction, toListener)));
    const float angle = std::acos(cosine) * 180.0f / 3.14159265f;
    const float cone = ConeGain(s, angle);

    // The listener gain is applied after the source's min and max limits, so it is not limited by
    // them.
    float gain = std::fmin(attenuation * s->gain * cone, s->maxGain);
    gain = std::fmax(gain, s->minGain);
    gain *= c->listenerGain;

    for (int i = 0; i < 10; ++i) gains[i] = 0.0f;
    const int speakers = device->speakerCount;
    if (s->direct) {
        gains[kDopplerSlot] = 1.0f;
        for (int i = 0; i < speakers; ++i) gains[i] = gain;
        return;
    }

    float doppler = 1.0f;
    // Velocities are taken along the line to the listener and held just inside sound / d, which
    // keeps the denominator above 0. Example: sound 343, d 1 and a source closing at 34.3 give 343
    // / 308.7, about 1.111.
    const float d = c->dopplerFactor * s->dopplerFactor;
    if (d != 0.0f) {
        const float sound = c->speedOfSound * c->dopplerVelocity;
        const float limit = sound / d;
        float vs = Dot(velocity, toListener);
        float vl = Dot(listenerVelocity, toListener);
        if (vs >= limit) vs = limit - 1.0f;
        if (vs <= -limit) vs = 1.0f - limit;
        if (vl >= limit) vl = limit - 1.0f;
        if (vl <= -limit) vl = 1.0f - limit;
        doppler = (sound - d * vl) / (sound - d * vs);
    }
    gains[kDopplerSlot] = doppler;

    // Dividing by the larger of distance and reference distance keeps the horizontal length at
    // most 1, and below 1 inside the reference distance, so near sources turn partly ambient.
    const float scale = std::fmax(distance, s->referenceDistance);
    if (scale > 0.0f) {
        position[0] /= scale;
        position[1] /= scale;
        position[2] /= scale;
    }
    const float x = position[0];
    const float z = position[2];
    // A position that is not finite (a script can set one) pans ahead.
    const float sum = std::fabs(x) + std::fabs(z);
    // k is how far toward the side the source lies (0 ahead or behind, 128 fully aside); z and the
    // sign of x pick the quadrant. Example: x 1, z -1 (ahead and right) gives 64.5, so k and p are
    // 64.
    float rounded = sum > 0.0f ? 128.0f * std::fabs(x) / sum + 0.5f : 0.0f;
    if (!(rounded >= 0.0f && rounded <= 128.5f)) rounded = 0.0f;
    const int k = static_cast<int>(rounded);
    int p = z > 0.0f ? 256 - k : k;
    if (x < 0.0f) p = 512 - p;
    // Keeps p inside the table when the quadrant arithmetic lands on or past its end.
    p %= kPanningEntries;
    if (p < 0) p += kPanningEntries;
    const float directional = std::sqrt(x * x + z * z);
    // The ambient share is split by 1/sqrt(speakers) so its power stays the same: each of two
    // speakers gets about 0.707 of it.
    const float ambient = (1.0f - directional) / std::sqrt(static_cast<float>(speakers));
    for (int i = 0; i < speakers; ++i) {
        const int slot = device->speakerToChannel[i];
        // A speaker mapped to channel slot 3 takes the full gain without panning.
        gains[i] = slot == 3 ? gain : gain * (device->panning[p][slot] * directional + ambient);
    }
}

}  // namespace zezurava
