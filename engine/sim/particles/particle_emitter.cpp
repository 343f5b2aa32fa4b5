// Particle emitters: regions of a system that put particles into it at once
// (bursts) or every step (streams). A destroyed emitter keeps its slot,
// which the next new emitter of the system takes.
#include <cmath>
#include <cstdlib>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"
#include "engine/sim/particles/particle_internal.h"
#include "engine/sim/simulation.h"

namespace {

// Existing emitters across all systems. It is kept in step by create, destroy and free-all, and
// reported by ParticleEmitter_CountUsed.
int32_t s_LiveEmitters = 0;

// Maps a gaussian sample in -3 to 3 onto a fraction of the range.
constexpr float kSixth = 0.16666667f;

CParticleEmitter* Existing(int32_t system, int32_t emitter) {
    CParticleSystem* s = ParticleSystem_Get(system);
    // Rejects a missing system, an out-of-range slot and a destroyed slot alike.
    if (!s || emitter < 0 || emitter >= s->emitterCount || !s->emitters[emitter].exists) return nullptr;
    return &s->emitters[emitter];
}

// One sample of the gaussian used by both bell distributions: u in -3 .. 3,
// kept with the probability exp(-u^2 / 2).
float GaussianSample() {
    // Rejection sampling: each try consumes two random numbers, so the number of draws taken from
    // the shared generator varies from call to call.
    for (;;) {
        const float u = static_cast<float>((Random_Real(1.0) - 0.5) * 6.0);
        const double p = std::exp(-0.5 * static_cast<double>(u) * static_cast<double>(u));
        if (p > Random_Real(1.0)) return u;
    }
}

}  // namespace

float Particle_RandomDistributed(int32_t distribution, float a, float b) {
    const float d = b - a;
    // A zero, negative or NaN range returns a without drawing any random number.
    if (!(d > 0.0f)) return a;
    if (distribution == ParticleDistribution::Gaussian) {
        const float u = GaussianSample();
        // A sample of -3 gives a, 0 gives the midpoint and 3 gives b.
        return a + d * ((u + 3.0f) * kSixth);
    }
    if (distribution == ParticleDistribution::InverseGaussian) {
        float u = GaussianSample();
        // The negative half is shifted up by 6, so -0.5 lands at 5.5, near b, and 0.5 stays near
        // a. Values gather at both ends and thin out in the middle.
        if (u < 0.0f) u += 6.0f;
        return a + d * (u * kSixth);
    }
    // A uniform value, computed in double and then narrowed.
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(d) * Random_Real(1.0));
}

int32_t ParticleEmitter_Create(int32_t system) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    int32_t slot = 0;
    while (slot < s->emitterCount && s->emitters[slot].exists) ++slot;
    if (slot == s->emitterCount) {
        // On failure the old array and its count are left as they were, and -1 is returned.
        void* grown = MM_REALLOC(s->emitters, static_cast<uint64_t>(slot + 1) * sizeof(CParticleEmitter));
        if (!grown) return -1;
        s->emitters = static_cast<CParticleEmitter*>(grown);
        s->emitterCapacity = s->emitterCount = slot + 1;
    }
    // The new emitter starts zeroed: an empty region at the origin, no stream, and type 0.
    s->emitters[slot] = CParticleEmitter{};
    s->emitters[slot].exists = true;
    ++s_LiveEmitters;
    return slot;
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return Existing(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (CParticleEmitter* e = Existing(system, emitter)) {
        *e = CParticleEmitter{};
        e->exists = true;
    }
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    if (CParticleEmitter* e = Existing(system, emitter)) {
        e->exists = false;
        --s_LiveEmitters;
    }
}

void ParticleEmitter_FreeAllOf(CParticleSystem* s) {
    // Only existing emitters are subtracted, so the global count stays right. The array is then
    // freed, which makes every emitter index of the system invalid.
    for (int32_t i = 0; i < s->emitterCount; ++i) s_LiveEmitters -= s->emitters[i].exists ? 1 : 0;
    MM_FREE(s->emitters);
    s->emitters = nullptr;
    s->emitterCapacity = s->emitterCount = 0;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (CParticleSystem* s = ParticleSystem_Get(system)) ParticleEmitter_FreeAllOf(s);
}

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution) {
    if (CParticleEmitter* e = Existing(system, emitter)) {
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        MainConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    // Checks the slot range only.
    if (emitter < 0 || emitter >= s->emitterCapacity) {
        MainConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    s->emitters[emitter].streamType = type;
    s->emitters[emitter].streamNumber = number;
}

void ParticleEmitter_BurstIn(CParticleSystem* s, int32_t emitter, int32_t type, int32_t number) {
    if (emitter < 0 || emitter >= s->emitterCount || !s->emitters[emitter].exists) return;
    if (number < 0) {
        // A negative number means a burst of a single particle, made only when Random_Int(number)
        // returns 0.
        if (Random_Int(number) != 0) return;
        number = 1;
    }
    const int64_t needed = static_cast<int64_t>(s->particleCount) + number;
    // Room for all the new particles is reserved up front; if that fails, no particle is made.
    if (needed >= s->particleCapacity && !Particles_Reserve(s, needed)) return;
    // The region is read once: creating particles cannot change it.
    const CParticleEmitter e = s->emitters[emitter];
    for (int32_t i = 0; i < number; ++i) {
        float fx, fy;
        for (;;) {
            // Both fractions are drawn with the emitter's distribution. For the ellipse and
            // diamond regions, a point outside the shape discards both fractions and draws again.
            fx = Particle_RandomDistributed(e.distribution, 0.0f, 1.0f);
            fy = Particle_RandomDistributed(e.distribution, 0.0f, 1.0f);
            // Line regions keep both drawn fractions as they are.
            if (e.distribution == ParticleDistribution::InverseGaussian && e.shape != ParticleRegion::Line) {
                // One coordinate is uniform, so points lie near one border at a time.
                const double h = Random_Real(1.0);
                const float w = static_cast<float>(Random_Real(1.0));
                if (h < 0.5) {
                    fx = w;
                } else {
                    fy = w;
                }
            }
            if (e.shape == ParticleRegion::Ellipse) {
                if ((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f) > 0.25f) continue;
            } else if (e.shape == ParticleRegion::Diamond) {
                if (std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f) > 0.5f) continue;
            }
            break;
        }
        const float x = e.xMin + fx * (e.xMax - e.xMin);
        // A line places each point on the diagonal from (xMin, yMin) to (xMax, yMax) using fx
        // alone. On the region 0 to 100 by 0 to 40, fx = 0.25 gives (25, 10).
        const float y = e.yMin + (e.shape == ParticleRegion::Line ? fx : fy) * (e.yMax - e.yMin);
        // Each point adds one particle, each taking its own random values in turn.
        Particles_CreateIn(s, type, 1, x, y, nullptr);
    }
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    if (CParticleSystem* s = ParticleSystem_Get(system)) ParticleEmitter_BurstIn(s, emitter, type, number);
}

int32_t ParticleEmitter_CountUsed() { return s_LiveEmitters; }
