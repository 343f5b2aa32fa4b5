// The particle builtins: part_type_*, part_system_*, part_particles_*,
// part_emitter_* and effect_*. Each reads its arguments and calls the
// particle operations; the setters leave their result undefined.
#include "engine/room/layer.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/particles.h"
#include "engine/sim/simulation.h"


namespace {

int32_t I(ScriptValue* args, int i) { return DVGI32(args, i); }
// Colours are read as int32_t and then reinterpreted as uint32_t, so a negative script value wraps
// around: -1 becomes 4294967295 (0xFFFFFFFF).
uint32_t C(ScriptValue* args, int i) { return static_cast<uint32_t>(DVGI32(args, i)); }
float F(ScriptValue* args, int i) { return DVGF(args, i); }
bool B(ScriptValue* args, int i) { return DVGB(args, i); }

// A layer argument: a name (compared without case) or an id, looked up in
// the room the layer functions act on.
CLayer* LayerArgument(ScriptValue* args, int i) {
    // The target room is read on every call, so the lookup follows whichever room the layer
    // functions act on at that moment.
    CRoom* room = Layer_GetTargetRoom();
    // A string argument selects lookup by name; any other kind of value is read as an int32_t id.
    if (args[i].is(ValueKind::String)) return Layer_FindByName(room, DVGS(args, i));
    // Callers treat a null result as meaning that no layer matched.
    return Layer_Find(room, DVGI32(args, i));
}

// ---- Types ----

BUILTIN_FUNCTION(F_PartTypeCreate) { result.setReal(ParticleType_Create()); }
BUILTIN_FUNCTION(F_PartTypeDestroy) { ParticleType_Destroy(I(args, 0)); }
// The exists builtins report their answer as the real 1.0 or 0.0, the same as part_system_exists
// and part_emitter_exists.
BUILTIN_FUNCTION(F_PartTypeExists) { result.setReal(ParticleType_Exists(I(args, 0)) ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_PartTypeClear) { ParticleType_Clear(I(args, 0)); }
BUILTIN_FUNCTION(F_PartTypeShape) { ParticleType_SetShape(I(args, 0), I(args, 1)); }
BUILTIN_FUNCTION(F_PartTypeSprite) {
    ParticleType_SetSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4));
}
BUILTIN_FUNCTION(F_PartTypeSize) { ParticleType_SetSize(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
BUILTIN_FUNCTION(F_PartTypeScale) { ParticleType_SetScale(I(args, 0), F(args, 1), F(args, 2)); }
BUILTIN_FUNCTION(F_PartTypeLife) { ParticleType_SetLife(I(args, 0), I(args, 1), I(args, 2)); }
BUILTIN_FUNCTION(F_PartTypeStep) { ParticleType_SetStep(I(args, 0), I(args, 1), I(args, 2)); }
BUILTIN_FUNCTION(F_PartTypeDeath) { ParticleType_SetDeath(I(args, 0), I(args, 1), I(args, 2)); }
BUILTIN_FUNCTION(F_PartTypeSpeed) { ParticleType_SetSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
BUILTIN_FUNCTION(F_PartTypeDirection) {
    ParticleType_SetDirection(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN_FUNCTION(F_PartTypeOrientation) {
    // Orientation takes a sixth argument, a bool, after the same four-float layout used by speed
    // and direction.
    ParticleType_SetOrientation(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
BUILTIN_FUNCTION(F_PartTypeGravity) { ParticleType_SetGravity(I(args, 0), F(args, 1), F(args, 2)); }
// The mix setter takes two colours; the RGB and HSV setters take six values after the type id, and
// all of them are read through C.
BUILTIN_FUNCTION(F_PartTypeColorMix) { ParticleType_SetColorMix(I(args, 0), C(args, 1), C(args, 2)); }
BUILTIN_FUNCTION(F_PartTypeColorRGB) {
    ParticleType_SetColorRGB(I(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6));
}
BUILTIN_FUNCTION(F_PartTypeColorHSV) {
    ParticleType_SetColorHSV(I(args, 0), C(args, 1), C(args, 2), C(args, 3), C(args, 4), C(args, 5), C(args, 6));
}
BUILTIN_FUNCTION(F_PartTypeColor1) { ParticleType_SetColor1(I(args, 0), C(args, 1)); }
BUILTIN_FUNCTION(F_PartTypeColor2) { ParticleType_SetColor2(I(args, 0), C(args, 1), C(args, 2)); }
// color1, color2 and color3 take one, two and three colours; part_type_color and part_type_colour
// are registered to this three-colour setter.
BUILTIN_FUNCTION(F_PartTypeColor3) { ParticleType_SetColor3(I(args, 0), C(args, 1), C(args, 2), C(args, 3)); }
BUILTIN_FUNCTION(F_PartTypeAlpha1) { ParticleType_SetAlpha1(I(args, 0), F(args, 1)); }
BUILTIN_FUNCTION(F_PartTypeAlpha2) { ParticleType_SetAlpha2(I(args, 0), F(args, 1), F(args, 2)); }
// part_type_alpha is also registered to this three-value setter.
BUILTIN_FUNCTION(F_PartTypeAlpha3) { ParticleType_SetAlpha3(I(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
BUILTIN_FUNCTION(F_PartTypeBlend) { ParticleType_SetBlend(I(args, 0), B(args, 1)); }

// ---- Systems ----

BUILTIN_FUNCTION(F_PartSystemCreate) { result.setReal(ParticleSystem_Create(-1, true)); }
BUILTIN_FUNCTION(F_PartSystemDestroy) { ParticleSystem_Destroy(I(args, 0)); }
BUILTIN_FUNCTION(F_PartSystemExists) { result.setReal(ParticleSystem_Exists(I(args, 0)) ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_PartSystemClear) { ParticleSystem_Clear(I(args, 0)); }
BUILTIN_FUNCTION(F_PartSystemDrawOrder) { ParticleSystem_SetDrawOrder(I(args, 0), B(args, 1)); }
BUILTIN_FUNCTION(F_PartSystemDepth) { ParticleSystem_SetDepth(I(args, 0), F(args, 1)); }
BUILTIN_FUNCTION(F_PartSystemPosition) { ParticleSystem_SetPosition(I(args, 0), F(args, 1), F(args, 2)); }
BUILTIN_FUNCTION(F_PartSystemAutomaticUpdate) { ParticleSystem_SetAutomaticUpdate(I(args, 0), B(args, 1)); }
BUILTIN_FUNCTION(F_PartSystemAutomaticDraw) { ParticleSystem_SetAutomaticDraw(I(args, 0), B(args, 1)); }
BUILTIN_FUNCTION(F_PartSystemUpdate) { ParticleSystem_Update(I(args, 0)); }
BUILTIN_FUNCTION(F_PartSystemDrawit) { ParticleSystem_DrawIt(I(args, 0)); }
BUILTIN_FUNCTION(F_PartSystemCreateLayer) {
    const CLayer* layer = LayerArgument(args, 0);
    // The flag is read only when exactly two arguments arrive; with any other count it is false.
    const bool persistent = argc == 2 ? B(args, 1) : false;
    // An unknown layer name or id gives the result -1, and no system is created.
    result.setReal(layer ? ParticleSystem_Create(layer->id, persistent) : -1);
}
BUILTIN_FUNCTION(F_PartSystemGetLayer) { result.setReal(ParticleSystem_GetLayer(I(args, 0))); }
BUILTIN_FUNCTION(F_PartSystemLayer) {
    const int32_t system = I(args, 0);
    // An unknown layer leaves the system on its current layer, and no error is raised.
    if (const CLayer* layer = LayerArgument(args, 1)) ParticleSystem_SetLayer(system, layer->id);
    // The result is -1 whether or not a layer was found.
    result.setReal(-1);
}

// ---- Particles ----

BUILTIN_FUNCTION(F_PartParticlesCreate) {
    // The script arguments are (system, x, y, type, count), but the call takes system, type and
    // count first and the position last.
    Particles_Create(I(args, 0), I(args, 3), I(args, 4), F(args, 1), F(args, 2));
}
BUILTIN_FUNCTION(F_PartParticlesCreateColour) {
    // The script order is (system, x, y, type, colour, count). It is reordered to system, type,
    // colour, count, x, y, the same order particle_effects.cpp uses.
    Particles_CreateColour(I(args, 0), I(args, 3), C(args, 4), I(args, 5), F(args, 1), F(args, 2));
}
BUILTIN_FUNCTION(F_PartParticlesClear) { Particles_Clear(I(args, 0)); }
// The particle count is returned as a real.
BUILTIN_FUNCTION(F_PartParticlesCount) { result.setReal(Particles_Count(I(args, 0))); }

// ---- Emitters ----

BUILTIN_FUNCTION(F_PartEmitterCreate) { result.setReal(ParticleEmitter_Create(I(args, 0))); }
// Every emitter builtin after creation takes the system id first and the emitter id second.
BUILTIN_FUNCTION(F_PartEmitterDestroy) { ParticleEmitter_Destroy(I(args, 0), I(args, 1)); }
BUILTIN_FUNCTION(F_PartEmitterDestroyAll) { ParticleEmitter_DestroyAll(I(args, 0)); }
BUILTIN_FUNCTION(F_PartEmitterExists) { result.setReal(ParticleEmitter_Exists(I(args, 0), I(args, 1)) ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_PartEmitterClear) { ParticleEmitter_Clear(I(args, 0), I(args, 1)); }
BUILTIN_FUNCTION(F_PartEmitterRegion) {
    // Arguments 2 to 5 are the x range and then the y range; arguments 6 and 7 are the shape and
    // distribution codes.
    ParticleEmitter_Region(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                           I(args, 7));
}
// Burst and stream share one argument layout: system, emitter, type, count.
BUILTIN_FUNCTION(F_PartEmitterBurst) { ParticleEmitter_Burst(I(args, 0), I(args, 1), I(args, 2), I(args, 3)); }
BUILTIN_FUNCTION(F_PartEmitterStream) { ParticleEmitter_Stream(I(args, 0), I(args, 1), I(args, 2), I(args, 3)); }

// ---- Effects ----

BUILTIN_FUNCTION(F_EffectCreateBelow) {
    // Only the first argument differs between the two effect builtins, true here and false in the
    // next one; the script arguments kind, x, y, size and colour map across in order.
    Effect_Create(true, I(args, 0), F(args, 1), F(args, 2), I(args, 3), C(args, 4));
}
BUILTIN_FUNCTION(F_EffectCreateAbove) {
    Effect_Create(false, I(args, 0), F(args, 1), F(args, 2), I(args, 3), C(args, 4));
}
BUILTIN_FUNCTION(F_EffectClear) { Effect_Clear(); }

// One registration entry: the script name, the handler and the argument count, handed unchanged to
// Function_Register.
struct Registration {
    const char* name;
    BuiltinFunction fn;
    int32_t argc;
};

// Several names share one handler. Each color name has a colour twin, part_type_color goes to the
// three-colour setter, part_type_alpha goes to the three-alpha setter, and both spellings of
// part_particles_create_colour share a handler.
const Registration kRegistrations[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColorMix, 3},
    {"part_type_color_rgb", F_PartTypeColorRGB, 7},
    {"part_type_color_hsv", F_PartTypeColorHSV, 7},
    {"part_type_color1", F_PartTypeColor1, 2},
    {"part_type_color2", F_PartTypeColor2, 3},
    {"part_type_color3", F_PartTypeColor3, 4},
    {"part_type_color", F_PartTypeColor3, 4},
    {"part_type_colour_mix", F_PartTypeColorMix, 3},
    {"part_type_colour_rgb", F_PartTypeColorRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColorHSV, 7},
    {"part_type_colour1", F_PartTypeColor1, 2},
    {"part_type_colour2", F_PartTypeColor2, 3},
    {"part_type_colour3", F_PartTypeColor3, 4},
    {"part_type_colour", F_PartTypeColor3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},
    {"part_system_create_layer", F_PartSystemCreateLayer, 2},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};
// Adding or removing an entry stops compilation until this count of 64 is changed to match.
static_assert(sizeof kRegistrations / sizeof kRegistrations[0] == 64);

}  // namespace

void InitParticleFunctions() {
    // Entries are registered in table order, including the entries that share a handler.
    for (const Registration& r : kRegistrations) Function_Register(r.name, r.fn, r.argc);
}
