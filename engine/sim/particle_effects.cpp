// The twelve ready-made effects. Each effect sets its types up for the
// requested size (the same fields every time) and puts particles into the
// engine's system below or above everything. Speeds, size increments and
// gravities are scaled, and lives divided, by a factor that keeps effects
// as long in seconds when the game runs faster than 30 steps a second.
#include "engine/sim/particle_effects.h"

#include <cmath>

#include "engine/foundation/game_header.h"
#include "engine/foundation/random.h"
#include "engine/foundation/timing.h"
#include "engine/room/room.h"
#include "engine/script/value_number.h"
#include "engine/sim/particles/particle_internal.h"
#include "engine/sim/simulation.h"

namespace {

// Id of the system drawn below, which is -1 until Prepare creates one; Effect_ForgetSystems resets
// both ids to -1.
int32_t s_Below = -1;
int32_t s_Above = -1;
// Ids of the engine's own types, filled by MakeTypes; the k* offsets below index into this table.
int32_t s_Types[kEffectTypeCount] = {};
// False until MakeTypes runs, and false again after Effect_ForgetTypes, so the next
// Effect_PrepareSystems makes a fresh set of types.
bool s_TypesMade = false;
// Installed by Effect_SetFpsSource; while it is null the fps reads as 0 and the speed factor stays
// 1.
int32_t (*s_Fps)() = nullptr;

// Where each kind's types start in the type list.
constexpr int32_t kExplosion = 0;  // small, medium, large pairs
// Ring through cloud use three slots each, one per size; explosions use two slots per size, six in
// all.
constexpr int32_t kRing = 6;
constexpr int32_t kEllipse = 9;
constexpr int32_t kFirework = 12;
constexpr int32_t kSmoke = 15;
constexpr int32_t kSmokeUp = 18;
constexpr int32_t kStar = 21;
constexpr int32_t kSpark = 24;
constexpr int32_t kFlare = 27;
constexpr int32_t kCloud = 30;
// Rain and snow each use one slot for every size; kSnow at 34 is the last of the 35 slots.
constexpr int32_t kRain = 33;
constexpr int32_t kSnow = 34;

constexpr int32_t kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9,
                  kShapeExplosion = 10, kShapeSnow = 13;

// 0 small, 1 medium, 2 large.
int32_t SizeIndex(int32_t size) { return size == 0 ? 0 : (size == 2 ? 2 : 1); }

// Life a .. b steps, each divided by f in single precision and rounded.
void Life(int32_t type, float a, float b, float f) {
    // std::lrint rounds to the nearest integer in the current rounding mode. For example, with f =
    // 0.5 a life of 15 to 20 becomes 30 to 40 steps; at f = 1 it is unchanged.
    ParticleType_SetLife(type, static_cast<int32_t>(std::lrint(a / f)), static_cast<int32_t>(std::lrint(b / f)));
}

void Orientation360(int32_t type) { ParticleType_SetOrientation(type, 0.0f, 360.0f, 0.0f, 0.0f, false); }

// Without a current room, both sizes read as 0, so rain and snow get zero lives and x positions of
// 0 and -60.
float RoomWidth() { return Room_Current() ? static_cast<float>(Room_Current()->width) : 0.0f; }
float RoomHeight() { return Room_Current() ? static_cast<float>(Room_Current()->height) : 0.0f; }

void MakeTypes() {
    // All 35 types are created at once, whichever effect is asked for first.
    for (int32_t& t : s_Types) t = ParticleType_Create();
    s_TypesMade = true;
}

void Explosion(int32_t sys, int32_t z, uint32_t colour, float x, float y, float f) {
    static const float kSize[3] = {0.1f, 0.3f, 0.4f};
    static const float kGrowFirst[3] = {0.05f, 0.1f, 0.2f};
    static const float kSpeed[3] = {2.0f, 4.0f, 7.0f};
    static const float kSlow[3] = {-0.1f, -0.18f, -0.2f};
    static const float kLifeMin[3] = {10.0f, 12.0f, 15.0f};
    static const float kLifeMax[3] = {15.0f, 17.0f, 20.0f};
    static const float kGrowSecond[3] = {0.1f, 0.2f, 0.4f};
    static const float kLifeSecond[3] = {15.0f, 17.0f, 20.0f};
    // z selects a pair of slots: the large size, z = 2, uses slots 4 and 5.
    const int32_t first = s_Types[kExplosion + 2 * z], second = s_Types[kExplosion + 2 * z + 1];
    ParticleType_SetShape(first, kShapeExplosion);
    // Growth and speed per step are multiplied by f while life is divided by it. At f = 0.5, a
    // speed of 7 becomes 3.5 per step over about twice as many steps.
    ParticleType_SetSize(first, kSize[z], kSize[z], kGrowFirst[z] * f, 0.0f);
    Orientation360(first);
    ParticleType_SetDirection(first, 0.0f, 360.0f, 0.0f, 0.0f);
    ParticleType_SetSpeed(first, kSpeed[z] * f, kSpeed[z] * f, kSlow[z] * f, 0.0f);
    ParticleType_SetAlpha2(first, 0.6f, 0.0f);
    Life(first, kLifeMin[z], kLifeMax[z], f);
    ParticleType_SetShape(second, kShapeExplosion);
    ParticleType_SetSize(second, kSize[z], kSize[z], kGrowSecond[z] * f, 0.0f);
    Orientation360(second);
    ParticleType_SetAlpha2(second, 0.8f, 0.0f);
    Life(second, kLifeSecond[z], kLifeSecond[z], f);
    // The first type gives 20 particles in the requested colour; the second gives one particle in
    // colour 0 at the same spot.
    Particles_CreateColour(sys, first, colour, 20, x, y);
    Particles_CreateColour(sys, second, 0, 1, x, y);
}

// Rings and ellipses: a ring shape growing from nothing and fading.
void Ring(int32_t sys, int32_t type, int32_t z, uint32_t colour, float x, float y, float f, const float grow[3],
          bool flat) {
    static const float kLifeMin[3] = {10.0f, 13.0f, 18.0f};
    static const float kLifeMax[3] = {12.0f, 15.0f, 20.0f};
    ParticleType_SetShape(type, kShapeRing);
    ParticleType_SetAlpha2(type, 1.0f, 0.0f);
    // Size starts at 0 and only grows, at a rate scaled by f.
    ParticleType_SetSize(type, 0.0f, 0.0f, grow[z] * f, 0.0f);
    // Only ellipses get the 1 by 0.5 scale; ring types never have a scale set here.
    if (flat) ParticleType_SetScale(type, 1.0f, 0.5f);
    Life(type, kLifeMin[z], kLifeMax[z], f);
    Particles_CreateColour(sys, type, colour, 1, x, y);
}

void Firework(int32_t sys, int32_t z, uint32_t colour, float x, float y, float f) {
    static const float kSpeedMax[3] = {3.0f, 6.0f, 8.0f};
    static const float kLifeMin[3] = {15.0f, 20.0f, 30.0f};
    static const float kLifeMax[3] = {25.0f, 30.0f, 40.0f};
    static const float kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const int32_t kCount[3] = {75, 150, 250};
    const int32_t type = s_Types[kFirework + 1];  // the medium type serves every size
    ParticleType_SetShape(type, kShapeFlare);
    ParticleType_SetSize(type, 0.1f, 0.2f, 0.0f, 0.0f);
    ParticleType_SetSpeed(type, 0.5f * f, kSpeedMax[z] * f, 0.0f, 0.0f);
    ParticleType_SetDirection(type, 0.0f, 360.0f, 0.0f, 0.0f);
    ParticleType_SetAlpha2(type, 1.0f, 0.4f);
    Life(type, kLifeMin[z], kLifeMax[z], f);
    // Gravity per step is scaled by f in the same way as speed, with its direction fixed at 270.
    ParticleType_SetGravity(type, kGravity[z] * f, 270.0f);
    Particles_CreateColour(sys, type, colour, kCount[z], x, y);
}

void Smoke(int32_t sys, int32_t z, uint32_t colour, float x, float y, float f, bool up) {
    static const float kSizeMin[3] = {0.2f, 0.4f, 0.4f};
    static const float kSizeMax[3] = {0.4f, 0.7f, 1.0f};
    static const float kLife[3] = {25.0f, 30.0f, 50.0f};
    static const float kSpeedMin[3] = {3.0f, 5.0f, 6.0f};
    static const float kSpeedMax[3] = {4.0f, 6.0f, 7.0f};
    static const int32_t kCount[3] = {6, 11, 16};
    static const int32_t kHalf[3] = {5, 15, 30};
    // Rising smoke and plain smoke use separate slots, so the plain smoke types never receive the
    // speed and direction that only rising smoke sets.
    const int32_t type = s_Types[(up ? kSmokeUp : kSmoke) + z];
    ParticleType_SetShape(type, kShapeExplosion);
    ParticleType_SetSize(type, kSizeMin[z], kSizeMax[z], -0.01f * f, 0.0f);
    ParticleType_SetAlpha2(type, 0.4f, 0.0f);
    Life(type, kLife[z], kLife[z], f);
    if (up) {
        ParticleType_SetSpeed(type, kSpeedMin[z] * f, kSpeedMax[z] * f, 0.0f, 0.0f);
        ParticleType_SetDirection(type, 90.0f, 90.0f, 0.0f, 0.0f);
    }
    // Each particle is placed at (x - h + i, y - h + j), with i and j drawn from Random_Int(2 *
    // h). For small smoke h = 5, so a draw of 0 lands 5 left of x.
    const int32_t h = kHalf[z];
    for (int32_t n = 0; n < kCount[z]; ++n) {
        const int32_t i = Random_Int(2 * h);
        const int32_t j = Random_Int(2 * h);
        Particles_CreateColour(sys, type, colour, 1, x - static_cast<float>(h) + static_cast<float>(i),
                               y - static_cast<float>(h) + static_cast<float>(j));
    }
}

// Stars, sparks and flares: one shrinking, turned particle.
void Glint(int32_t sys, int32_t type, int32_t shape, int32_t z, uint32_t colour, float x, float y, float f,
           const float sizeMax[3]) {
    static const float kSizeMin[3] = {0.4f, 0.75f, 1.2f};
    static const float kShrink[3] = {-0.02f, -0.03f, -0.04f};
    static const float kLife[3] = {20.0f, 25.0f, 30.0f};
    ParticleType_SetShape(type, shape);
    // Size starts between the per-size minimum and the caller's maximum, then shrinks each step by
    // kShrink scaled by f.
    ParticleType_SetSize(type, kSizeMin[z], sizeMax[z], kShrink[z] * f, 0.0f);
    Orientation360(type);
    Life(type, kLife[z], kLife[z], f);
    Particles_CreateColour(sys, type, colour, 1, x, y);
}

void Cloud(int32_t sys, int32_t z, uint32_t colour, float x, float y, float f) {
    static const float kSize[3] = {2.0f, 4.0f, 8.0f};
    const int32_t type = s_Types[kCloud + z];
    ParticleType_SetShape(type, kShapeExplosion);
    ParticleType_SetSize(type, kSize[z], kSize[z], 0.0f, 0.0f);
    ParticleType_SetScale(type, 1.0f, 0.5f);
    // Alpha rises from 0 to 0.3 and falls back to 0 over a fixed 100-step life, before that life
    // is divided by f.
    ParticleType_SetAlpha3(type, 0.0f, 0.3f, 0.0f);
    Life(type, 100.0f, 100.0f, f);
    Particles_CreateColour(sys, type, colour, 1, x, y);
}

void Rain(int32_t sys, int32_t z, uint32_t colour, float f) {
    static const int32_t kCount[3] = {2, 5, 9};
    const int32_t type = s_Types[kRain];
    ParticleType_SetShape(type, kShapeLine);
    ParticleType_SetSize(type, 0.2f, 0.3f, 0.0f, 0.0f);
    // Orientation is fixed at 0 with the flag set to true, unlike the 0-to-360 spread given to the
    // other types.
    ParticleType_SetOrientation(type, 0.0f, 0.0f, 0.0f, 0.0f, true);
    ParticleType_SetSpeed(type, 7.0f * f, 7.0f * f, 0.0f, 0.0f);
    ParticleType_SetDirection(type, 260.0f, 260.0f, 0.0f, 0.0f);
    ParticleType_SetAlpha1(type, 0.4f);
    // Life depends on room height: a room 480 high gives 96 steps at f = 1 and 192 steps at f =
    // 0.5.
    const float life = RoomHeight() * 0.2f;
    Life(type, life, life, f);
    for (int32_t n = 0; n < kCount[z]; ++n) {
        // x is a Random_Real(1.0) draw times 1.2, computed in double and then converted, times the
        // room width.
        const float px = RoomWidth() * static_cast<float>(Random_Real(1.0) * 1.2);
        // y is a Random_Real(20.0) draw minus 30, so draws from 0 to 20 place drops 30 to 10
        // pixels above the top edge.
        const float py = static_cast<float>(Random_Real(20.0)) - 30.0f;
        Particles_CreateColour(sys, type, colour, 1, px, py);
    }
}

void Snow(int32_t sys, int32_t z, uint32_t colour, float f) {
    static const int32_t kCount[3] = {1, 3, 7};
    const int32_t type = s_Types[kSnow];
    ParticleType_SetShape(type, kShapeSnow);
    ParticleType_SetSize(type, 0.1f, 0.25f, 0.0f, 0.0f);
    ParticleType_SetAlpha1(type, 0.6f);
    Orientation360(type);
    ParticleType_SetSpeed(type, 2.5f * f, 3.0f * f, 0.0f, 0.0f);
    // Direction is spread from 240 to 300 with a wiggle of 20; speed is scaled by f, but the
    // wiggle is not.
    ParticleType_SetDirection(type, 240.0f, 300.0f, 0.0f, 20.0f);
    // Life is half the room height: a room 480 high gives 240 steps at f = 1.
    const float life = RoomHeight() * 0.5f;
    Life(type, life, life, f);
    for (int32_t n = 0; n < kCount[z]; ++n) {
        // Uses the same spread as rain shifted 60 to the left, but the draw is converted to float
        // before the multiplications.
        const float px = RoomWidth() * static_cast<float>(Random_Real(1.0)) * 1.2f - 60.0f;
        const float py = static_cast<float>(Random_Real(20.0)) - 30.0f;
        Particles_CreateColour(sys, type, colour, 1, px, py);
    }
}

// Makes the system when it no longer exists and gives it its depth.
void Prepare(int32_t* system, float layerDepth, float oldDepth) {
    if (ParticleSystem_Exists(*system)) return;
    *system = ParticleSystem_Create(-1, true);
    // Depth depends on whether rooms use layers: the below system gets 50 or 100000, and the above
    // system gets -15000 or -100000.
    ParticleSystem_SetDepth(*system, Particles_RoomsUseLayers() ? layerDepth : oldDepth);
}

}  // namespace

// A replaced source takes effect from the next Effect_SpeedFactor call.
void Effect_SetFpsSource(int32_t (*fps)()) { s_Fps = fps; }

float Effect_SpeedFactor() {
    // 30 is used when rooms do not use layers and there is no current room.
    int32_t speed = 30;
    if (Particles_RoomsUseLayers()) {
        // Mended: converted with undefined behaviour beyond the int range
        // (room_speed or the game data sets any rate).
        speed = Real_SaturateToInt32(GameClock_FrameRate());
    } else if (Room_Current()) {
        speed = Room_Current()->speed;
    }
    const int32_t fps = s_Fps ? s_Fps() : 0;
    // Any speed or fps under 31 gives a factor of 1, so the factor only changes when both values
    // exceed 30.
    if (speed < 31 || fps < 31) return 1.0f;
    const float s = static_cast<float>(speed), p = static_cast<float>(fps);
    // When the speed-to-fps ratio is under 1.2, the factor follows speed; otherwise it follows
    // fps. Speed 60 with fps 60 gives 30/60 = 0.5; speed 60 with fps 40 has ratio 1.5, giving
    // 30/40 = 0.75.
    return s / p < 1.2f ? 30.0f / s : 30.0f / p;
}

void Effect_PrepareSystems() {
    // The systems are checked on every call, so a destroyed system is recreated, with its depth,
    // before the next effect.
    Prepare(&s_Below, 50.0f, 100000.0f);
    Prepare(&s_Above, -15000.0f, -100000.0f);
    // Types are made once and then reused; each effect only reconfigures the slots it uses.
    if (!s_TypesMade) MakeTypes();
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
    // Preparation runs before the kind check, so even an invalid kind creates the systems and
    // types.
    Effect_PrepareSystems();
    if (kind < 0 || kind >= kEffectKindCount) return;
    const int32_t sys = below ? s_Below : s_Above;
    const int32_t z = SizeIndex(size);
    // The factor is recomputed for every effect, so a speed change applies from the next effect
    // on.
    const float f = Effect_SpeedFactor();
    static const float kRingGrow[3] = {0.15f, 0.25f, 0.4f};
    static const float kEllipseGrow[3] = {0.2f, 0.35f, 0.6f};
    static const float kStarSizeMax[3] = {0.3f, 0.75f, 1.2f};
    // Sparks and flares share this maximum table, while stars use the smaller maxima above.
    static const float kGlintSize[3] = {0.4f, 0.75f, 1.2f};
    switch (kind) {
        case 0:
            Explosion(sys, z, colour, x, y, f);
            break;
        case 1:
            // Rings and ellipses share Ring but use their own type slots and growth tables.
            Ring(sys, s_Types[kRing + z], z, colour, x, y, f, kRingGrow, false);
            break;
        case 2:
            Ring(sys, s_Types[kEllipse + z], z, colour, x, y, f, kEllipseGrow, true);
            break;
        case 3:
            Firework(sys, z, colour, x, y, f);
            break;
        case 4:
            Smoke(sys, z, colour, x, y, f, false);
            break;
        case 5:
            Smoke(sys, z, colour, x, y, f, true);
            break;
        case 6:
            Glint(sys, s_Types[kStar + z], kShapeStar, z, colour, x, y, f, kStarSizeMax);
            break;
        case 7:
            Glint(sys, s_Types[kSpark + z], kShapeSpark, z, colour, x, y, f, kGlintSize);
            break;
        case 8:
            Glint(sys, s_Types[kFlare + z], kShapeFlare, z, colour, x, y, f, kGlintSize);
            break;
        case 9:
            Cloud(sys, z, colour, x, y, f);
            break;
        case 10:
            Rain(sys, z, colour, f);
            break;
        case 11:
            Snow(sys, z, colour, f);
            break;
        default:
            break;
    }
}

void Effect_Clear() {
    Particles_Clear(s_Below);
    Particles_Clear(s_Above);
}

int32_t Effect_SystemBelow() { return s_Below; }
int32_t Effect_SystemAbove() { return s_Above; }
// An index outside 0 to 34 returns -1 instead of reading a slot.
int32_t Effect_Type(int32_t i) { return i >= 0 && i < kEffectTypeCount ? s_Types[i] : -1; }

void Effect_ForgetTypes() { s_TypesMade = false; }

// Only the two stored ids are reset; the types table and its made flag are left as they are.
void Effect_ForgetSystems() { s_Below = s_Above = -1; }
