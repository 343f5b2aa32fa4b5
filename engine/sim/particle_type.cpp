// The particle type table: slots by index, the first free one taken by a new
// type, the table growing by one slot when none is free.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/sim/particle_effects.h"
#include "engine/sim/particles.h"
#include "engine/sim/simulation.h"

namespace {

// Owning table of types. A type's id is its slot index, and a destroyed type leaves a null slot,
// so the ids of the other types never shift.
std::vector<CParticleType*> s_ParticleTypeTypes;

}  // namespace

// The lowest null slot is reused before the table grows. With types 0 to 2 made and type 1
// destroyed, the next create returns 1; with no free slot it appends and returns the old size.
int32_t ParticleType_Create() {
    for (size_t i = 0; i < s_ParticleTypeTypes.size(); ++i) {
        if (s_ParticleTypeTypes[i] == nullptr) {
            s_ParticleTypeTypes[i] = new CParticleType();
            return static_cast<int32_t>(i);
        }
    }
    s_ParticleTypeTypes.push_back(new CParticleType());
    return static_cast<int32_t>(s_ParticleTypeTypes.size() - 1);
}

CParticleType* ParticleType_Get(int32_t index) {
    // Negative, past-the-end and freed indices all give null, which is how every setter below
    // ignores a bad index.
    if (index < 0 || static_cast<size_t>(index) >= s_ParticleTypeTypes.size()) return nullptr;
    return s_ParticleTypeTypes[static_cast<size_t>(index)];
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

void ParticleType_Clear(int32_t index) {
    CParticleType* t = ParticleType_Get(index);
    if (!t) return;
    // Colour values 4 to 6 and the blend flag are saved here and written back after the reset to
    // defaults; every other field takes its default.
    const uint32_t kept[3] = {t->colour[3], t->colour[4], t->colour[5]};
    const bool additive = t->additive;
    *t = CParticleType();
    t->colour[3] = kept[0];
    t->colour[4] = kept[1];
    t->colour[5] = kept[2];
    t->additive = additive;
}

// Only a live type is deleted. Its slot is nulled rather than erased, so the other indices stay
// valid and a later create may hand this index out again.
void ParticleType_Destroy(int32_t index) {
    CParticleType* t = ParticleType_Get(index);
    if (!t) return;
    delete t;
    s_ParticleTypeTypes[static_cast<size_t>(index)] = nullptr;
}

int32_t ParticleType_SlotCount() { return static_cast<int32_t>(s_ParticleTypeTypes.size()); }

// Null slots are deleted too, which is harmless. The vector's memory is released and numbering
// restarts at 0; the effects code is told that its types are gone, since any index it held is now
// meaningless.
void ParticleType_FreeAll() {
    for (CParticleType* t : s_ParticleTypeTypes) delete t;
    s_ParticleTypeTypes.clear();
    s_ParticleTypeTypes.shrink_to_fit();
    Effect_ForgetTypes();
}

// Counts non-null slots, so it is lower than ParticleType_SlotCount once types have been
// destroyed.
int32_t ParticleType_CountUsed() {
    int32_t n = 0;
    for (const CParticleType* t : s_ParticleTypeTypes) n += t != nullptr ? 1 : 0;
    return n;
}

// Choosing a shape resets the sprite to -1. The drawer tries the sprite first, so without this
// reset an earlier sprite would keep hiding the shape.
void ParticleType_SetShape(int32_t index, int32_t shape) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->shape = shape;
        t->sprite = -1;
    }
}

// The shape is left as it is; while the sprite exists the drawer uses it instead of the shape.
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = random;
    }
}

void ParticleType_SetSize(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->sizeMin = minimum;
        t->sizeMax = maximum;
        t->sizeIncrement = increment;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t index, float xScale, float yScale) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->xScale = xScale;
        t->yScale = yScale;
    }
}

void ParticleType_SetLife(int32_t index, int32_t minimum, int32_t maximum) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->lifeMin = minimum;
        t->lifeMax = maximum;
    }
}

void ParticleType_SetStep(int32_t index, int32_t number, int32_t type) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->stepNumber = number;
        t->stepType = type;
    }
}

void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->deathNumber = number;
        t->deathType = type;
    }
}

void ParticleType_SetSpeed(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->speedMin = minimum;
        t->speedMax = maximum;
        t->speedIncrement = increment;
        t->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->directionMin = minimum;
        t->directionMax = maximum;
        t->directionIncrement = increment;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t index, float minimum, float maximum, float increment, float wiggle,
                                 bool relative) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->orientationMin = minimum;
        t->orientationMax = maximum;
        t->orientationIncrement = increment;
        t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t index, float amount, float direction) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

namespace {

// Writes the values in order from colour[0] and sets only the mode. Entries past the list keep
// their old values: SetColor2 changes colour[0] and colour[1] and leaves colour[2] to colour[5]
// untouched. Every caller passes one to six values, which fits the six-entry array.
void SetColours(int32_t index, int32_t mode, std::initializer_list<uint32_t> values) {
    CParticleType* t = ParticleType_Get(index);
    if (!t) return;
    t->colourMode = mode;
    size_t i = 0;
    for (uint32_t v : values) t->colour[i++] = v;
}

}  // namespace

void ParticleType_SetColor1(int32_t index, uint32_t colour) { SetColours(index, ParticleColourMode::One, {colour}); }

void ParticleType_SetColor2(int32_t index, uint32_t colour1, uint32_t colour2) {
    SetColours(index, ParticleColourMode::Two, {colour1, colour2});
}

void ParticleType_SetColor3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3) {
    SetColours(index, ParticleColourMode::Three, {colour1, colour2, colour3});
}

void ParticleType_SetColorRGB(int32_t index, uint32_t rMin, uint32_t rMax, uint32_t gMin, uint32_t gMax, uint32_t bMin,
                              uint32_t bMax) {
    SetColours(index, ParticleColourMode::RGB, {rMin, rMax, gMin, gMax, bMin, bMax});
}

void ParticleType_SetColorHSV(int32_t index, uint32_t hMin, uint32_t hMax, uint32_t sMin, uint32_t sMax, uint32_t vMin,
                              uint32_t vMax) {
    SetColours(index, ParticleColourMode::HSV, {hMin, hMax, sMin, sMax, vMin, vMax});
}

void ParticleType_SetColorMix(int32_t index, uint32_t colour1, uint32_t colour2) {
    SetColours(index, ParticleColourMode::Mix, {colour1, colour2});
}

// A single alpha fills all three stages, so the alpha stays constant over the particle's life.
void ParticleType_SetAlpha1(int32_t index, float alpha) { ParticleType_SetAlpha3(index, alpha, alpha, alpha); }

void ParticleType_SetAlpha2(int32_t index, float alpha1, float alpha2) {
    // The middle stage is the average of the two given values: 1 and 0 give 1, 0.5, 0.
    ParticleType_SetAlpha3(index, alpha1, (alpha1 + alpha2) / 2.0f, alpha2);
}

// Values are stored as given, without clamping.
void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3) {
    if (CParticleType* t = ParticleType_Get(index)) {
        t->alpha1 = alpha1;
        t->alpha2 = alpha2;
        t->alpha3 = alpha3;
    }
}

// The drawer reads this flag per particle and switches the blend mode whenever it changes between
// consecutive particles.
void ParticleType_SetBlend(int32_t index, bool additive) {
    if (CParticleType* t = ParticleType_Get(index)) t->additive = additive;
}
