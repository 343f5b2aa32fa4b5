// The particle system table, the making of particles from their types and
// one step of a system. Particles are fixed-size records held by value in
// one array per system; the slots behind the live particles are reused and
// compaction copies records, so a step allocates nothing once the array has
// room.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/foundation/colour.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"
#include "engine/net/profiler.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/particles/particle_internal.h"
#include "engine/sim/simulation.h"

namespace {

std::vector<CParticleSystem*> s_Systems;

// Particles that a life pass adds (death and step spawns) are aged and may
// spawn in the same pass. Spawning cycles (types that spawn each other,
// or death types leading back to each other with lives of 1 or less) would
// keep the pass adding particles faster than it finishes them.
// Mended: one pass handles at most this many particles beyond those it
// started with; the rest wait for the next step instead of the pass never
// ending.
constexpr int64_t kSpawnsHandledPerPass = 100000;

constexpr float kPi = 3.1415927f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// A float truncated toward zero as a 32-bit integer (NaN 0, limits kept).
int32_t ParticleSystemTruncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A random value from a to b; no number is drawn when b - a is not above 0.
float RandomBetween(float a, float b) {
    const float d = b - a;
    if (!(d > 0.0f)) return a;
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(d) * Random_Real(1.0));
}

uint32_t FromRGB(int32_t r, int32_t g, int32_t b) {
    return (static_cast<uint32_t>(r) & 0xFFu) | (static_cast<uint32_t>(g) & 0xFFu) << 8 |
           (static_cast<uint32_t>(b) & 0xFFu) << 16;
}

float AsReal(uint32_t v) { return static_cast<float>(v); }

void UpdateColour(const CParticleType& t, CParticle& p) {
    const uint32_t* c = t.colour;
    if (p.age < 1 || p.life < 1) {
        switch (t.colourMode) {
            case ParticleColourMode::One:
            case ParticleColourMode::Two:
            case ParticleColourMode::Three:
                p.colour = c[0];
                break;
            case ParticleColourMode::RGB: {
                const int32_t r = ParticleSystemTruncate(RandomBetween(AsReal(c[0]), AsReal(c[1])));
                const int32_t g = ParticleSystemTruncate(RandomBetween(AsReal(c[2]), AsReal(c[3])));
                const int32_t b = ParticleSystemTruncate(RandomBetween(AsReal(c[4]), AsReal(c[5])));
                p.colour = FromRGB(r, g, b);
                break;
            }
            case ParticleColourMode::HSV: {
                const int32_t h = ParticleSystemTruncate(RandomBetween(AsReal(c[0]), AsReal(c[1])));
                const int32_t s = ParticleSystemTruncate(RandomBetween(AsReal(c[2]), AsReal(c[3])));
                const int32_t v = ParticleSystemTruncate(RandomBetween(AsReal(c[4]), AsReal(c[5])));
                p.colour = Colour_FromHSV(
                    Colour_ClampHSV(ColourHSV{static_cast<float>(h), static_cast<float>(s), static_cast<float>(v)}));
                break;
            }
            case ParticleColourMode::Mix:
                p.colour = Colour_Merge(c[0], c[1], static_cast<float>(Random_Real(1.0)));
                break;
            default:
                break;
        }
        return;
    }
    if (t.colourMode == ParticleColourMode::Two) {
        const float f = std::min(1.0f, static_cast<float>(p.age) / static_cast<float>(p.life));
        p.colour = Colour_Merge(c[0], c[1], f);
    } else if (t.colourMode == ParticleColourMode::Three) {
        const float f = std::min(2.0f, 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life));
        p.colour = f < 1.0f ? Colour_Merge(c[0], c[1], f) : Colour_Merge(c[1], c[2], f - 1.0f);
    }
}

void UpdateAlpha(const CParticleType& t, CParticle& p) {
    const float f = p.life < 1 ? 1.0f : 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
    p.alpha = f < 1.0f ? (1.0f - f) * t.alpha1 + f * t.alpha2 : (2.0f - f) * t.alpha2 + (f - 1.0f) * t.alpha3;
}

// The particle made from its type, in the fixed order of random draws.
void InitParticle(int32_t typeIndex, const CParticleType& t, CParticle& p, float x, float y) {
    p.alive = true;
    p.type = typeIndex;
    p.x = p.xPrevious = x;
    p.y = p.yPrevious = y;
    p.speed = RandomBetween(t.speedMin, t.speedMax);
    p.direction = RandomBetween(t.directionMin, t.directionMax);
    p.angle = RandomBetween(t.orientationMin, t.orientationMax);
    p.life = ParticleSystemTruncate(RandomBetween(static_cast<float>(t.lifeMin), static_cast<float>(t.lifeMax)));
    p.age = 0;
    UpdateColour(t, p);
    p.alpha = t.alpha1;
    p.size = RandomBetween(t.sizeMin, t.sizeMax);
    p.startFrame = t.randomFrame ? Random_Int(10000) : 0;
    p.random = Random_Int(100000);
}

// A triangle wave between -1 and 1 from a phase in 0 .. 4.
float ParticleSystemWave(float f) { return (f > 2.0f ? 4.0f - f : f) - 1.0f; }

// "The integer part of |n| x a random fraction is 0": the chance 1 in |n|.
bool OneIn(int32_t n) {
    const double v = std::fabs(static_cast<double>(n)) * Random_Real(1.0);
    return static_cast<int64_t>(v) == 0;
}

// A type's gravity as a per-step velocity (amount x cos, amount x sin of its
// direction), worked out once for a run of particles of the type.
struct Gravity {
    const CParticleType* type = nullptr;
    float x = 0.0f, y = 0.0f;

    void For(const CParticleType& t) {
        if (type == &t) return;
        type = &t;
        const float g = Radians(t.gravityDirection);
        x = t.gravityAmount * std::cos(g);
        y = t.gravityAmount * std::sin(g);
    }
};

void Move(const CParticleType& t, CParticle& p, Gravity& gravity) {
    p.xPrevious = p.x;
    p.yPrevious = p.y;
    p.speed = std::max(0.0f, p.speed + t.speedIncrement);
    p.direction += t.directionIncrement;
    p.angle += t.orientationIncrement;
    if (t.gravityAmount != 0.0f) {
        gravity.For(t);
        const float d = Radians(p.direction);
        const float vx = p.speed * std::cos(d) + gravity.x;
        const float vy = -p.speed * std::sin(d) - gravity.y;
        Particle_VectorToDirection(vx, vy, &p.direction, &p.speed);
    }
    const int64_t age = p.age, r = p.random;
    const float w1 = ParticleSystemWave(static_cast<float>((age + 3 * r) % 24) / 6.0f);
    const float w2 = ParticleSystemWave(static_cast<float>((age + 4 * r) % 20) / 5.0f);
    const float direction = Radians(p.direction + w1 * t.directionWiggle);
    const float speed = p.speed + w2 * t.speedWiggle;
    p.x += std::cos(direction) * speed;
    p.y -= std::sin(direction) * speed;
}

void Update(CParticleSystem* s) {
    // 1. Ageing, deaths and spawns; particles added here are handled here.
    const int64_t limit = static_cast<int64_t>(s->particleCount) + kSpawnsHandledPerPass;
    for (int32_t i = 0; i < s->particleCount && i < limit; ++i) {
        CParticle* p = &s->particles[i];
        const int32_t typeIndex = p->type;
        const CParticleType* t = ParticleType_Get(typeIndex);
        if (p->age < INT32_MAX) ++p->age;
        if (p->age >= p->life) {
            p->alive = false;
            if (t && t->deathNumber != 0) {
                const float x = p->x, y = p->y;
                if (t->deathNumber > 0) {
                    Particles_CreateIn(s, t->deathType, t->deathNumber, x, y, nullptr);
                } else if (OneIn(t->deathNumber)) {
                    Particles_CreateIn(s, t->deathType, 1, x, y, nullptr);
                }
                p = &s->particles[i];  // the array may have moved
            }
        }
        if (!t || !p->alive || t->stepNumber == 0) continue;
        int32_t n = t->stepNumber;
        if (n < 0) {
            if (!OneIn(n)) continue;
            n = 1;
        }
        if (t->stepType == typeIndex) {
            Error_Report("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        Particles_CreateIn(s, t->stepType, n, p->x, p->y, nullptr);
    }
    // 2. The live particles to the front, in order.
    int32_t live = 0;
    for (int32_t i = 0; i < s->particleCount; ++i) {
        if (!s->particles[i].alive) continue;
        if (live != i) s->particles[live] = s->particles[i];
        ++live;
    }
    s->particleCount = live;
    // 3, 4. Motion, then size, colour and alpha (no random number is drawn
    // for a particle that has aged).
    Gravity gravity;
    for (int32_t i = 0; i < s->particleCount; ++i) {
        CParticle& p = s->particles[i];
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        Move(*t, p, gravity);
        p.size = std::max(0.0f, p.size + t->sizeIncrement);
        UpdateColour(*t, p);
        UpdateAlpha(*t, p);
    }
    // 5. Streams; these particles first move in the next step.
    for (int32_t e = 0; e < s->emitterCount; ++e) {
        const CParticleEmitter& em = s->emitters[e];
        if (em.exists && em.streamNumber != 0) ParticleEmitter_BurstIn(s, e, em.streamType, em.streamNumber);
    }
}

void FreeParticles(CParticleSystem* s) {
    MM_FREE(s->particles);
    s->particles = nullptr;
    s->particleCapacity = 0;
    s->particleCount = 0;
}

}  // namespace

// ---- Particles ----

bool Particles_Reserve(CParticleSystem* s, int64_t needed) {
    if (needed <= s->particleCapacity) return true;
    if (needed > INT32_MAX) return false;
    // The array grows geometrically, so that adding particles one call at a
    // time copies each record a bounded number of times.
    const int64_t capacity =
        std::min<int64_t>(INT32_MAX, std::max<int64_t>(needed, static_cast<int64_t>(s->particleCapacity) * 2));
    void* grown = MM_REALLOC(s->particles, static_cast<uint64_t>(capacity) * sizeof(CParticle));
    if (!grown) return false;
    s->particles = static_cast<CParticle*>(grown);
    s->particleCapacity = static_cast<int32_t>(capacity);
    return true;
}

void Particles_CreateIn(CParticleSystem* s, int32_t type, int32_t count, float x, float y, const uint32_t* colour) {
    const CParticleType* t = ParticleType_Get(type);
    if (!t) {
        MainConsole->Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    if (count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        if (s->particleCount >= s->particleCapacity &&
            !Particles_Reserve(s, static_cast<int64_t>(s->particleCount) + 100))
            return;
        CParticle& p = s->particles[s->particleCount++];
        p = CParticle{};
        InitParticle(type, *t, p, x, y);
        if (colour) p.colour = *colour;
    }
}

void Particles_Create(int32_t system, int32_t type, int32_t count, float x, float y) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        MainConsole->Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    Particles_CreateIn(s, type, count, x, y, nullptr);
}

void Particles_CreateColour(int32_t system, int32_t type, uint32_t colour, int32_t count, float x, float y) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        MainConsole->Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    Particles_CreateIn(s, type, count, x, y, &colour);
}

void Particles_Clear(int32_t system) {
    if (CParticleSystem* s = ParticleSystem_Get(system)) FreeParticles(s);
}

int32_t Particles_Count(int32_t system) {
    const CParticleSystem* s = ParticleSystem_Get(system);
    return s ? s->particleCount : 0;
}

void Particle_VectorToDirection(float x, float y, float* direction, float* length) {
    float d;
    if (x == 0.0f) {
        d = y > 0.0f ? 270.0f : 90.0f;
    } else {
        const float a = std::atan2(y, x) * 180.0f / kPi;
        d = a > 0.0f ? 360.0f - a : -a;
    }
    d -= 360.0f * std::floor(d / 360.0f);
    *direction = d;
    *length = std::sqrt(x * x + y * y);
}

void Particle_DirectionToVector(float direction, float length, float* x, float* y) {
    const float d = Radians(direction);
    *x = std::cos(d) * length;
    *y = -std::sin(d) * length;
}

// ---- Systems ----

bool Particles_RoomsUseLayers() { return Header_State().format2; }

int32_t ParticleSystem_Create(int32_t layer, bool persistent) {
    size_t slot = 0;
    while (slot < s_Systems.size() && s_Systems[slot] != nullptr) ++slot;
    CParticleSystem* s = new CParticleSystem();
    if (Particles_RoomsUseLayers() && !ParticlePlacement_Attach(static_cast<int32_t>(slot), s, layer, persistent)) {
        delete s;
        return -1;
    }
    if (slot == s_Systems.size()) {
        s_Systems.push_back(s);
    } else {
        s_Systems[slot] = s;
    }
    return static_cast<int32_t>(slot);
}

CParticleSystem* ParticleSystem_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s_Systems.size()) return nullptr;
    return s_Systems[static_cast<size_t>(index)];
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

int32_t ParticleSystem_SlotCount() { return static_cast<int32_t>(s_Systems.size()); }

int32_t ParticleSystem_CountUsed() {
    int32_t n = 0;
    for (const CParticleSystem* s : s_Systems) n += s != nullptr ? 1 : 0;
    return n;
}

void ParticleSystem_Clear(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    FreeParticles(s);
    ParticleEmitter_FreeAllOf(s);
    s->drawOldToNew = true;
    s->depth = 0.0f;
    s->x = s->y = 0.0f;
    s->automaticUpdate = true;
    s->automaticDraw = true;
    if (Particles_RoomsUseLayers()) {
        ParticlePlacement_Detach(s);
        s->destroyedAtRoomEnd = false;
    }
}

void ParticleSystem_Destroy(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    ParticleSystem_Clear(index);
    ParticlePlacement_ForgetDepth(index);
    delete s;
    s_Systems[static_cast<size_t>(index)] = nullptr;
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->drawOldToNew = oldToNew;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->automaticDraw = on;
}

void ParticleSystem_Update(int32_t index) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) Update(s);
}

void ParticleSystem_UpdateAll() {
    ProfileSection section(ProfileMarker::ParticleSystemUpdateAll);
    for (size_t i = 0; i < s_Systems.size(); ++i) {
        CParticleSystem* s = s_Systems[i];
        if (s && s->automaticUpdate) Update(s);
    }
}

// The systems' layer elements belong to the rooms, which go on their own:
// freeing everything touches no room.
void ParticleSystem_FreeAll() {
    for (CParticleSystem* s : s_Systems) {
        if (!s) continue;
        FreeParticles(s);
        ParticleEmitter_FreeAllOf(s);
        delete s;
    }
    s_Systems.clear();
    s_Systems.shrink_to_fit();
    ParticlePlacement_Reset();
    Effect_ForgetSystems();
}

void Particles_Init() {
    ParticleType_FreeAll();
    ParticleSystem_FreeAll();
}

void Particles_Shutdown() {
    ParticleSystem_FreeAll();
    ParticleType_FreeAll();
    ParticleShapes_FreeBuiltin();
    ParticleShapes_ForgetEmbedded();
}
