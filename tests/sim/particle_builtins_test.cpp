// The particle builtins as scripts call them (names, argument counts and
// the setters behind the colour aliases) and the particle actions, which
// drive one action system with slots of types and emitters.
#include "engine/builtins/action_builtins.h"
#include "engine/instance/instance.h"
#include "engine/script/current_event.h"
#include "tests/sim/particle_fixture.h"

namespace sim_particle_builtins_test {

using namespace particle_test;

namespace {

// Wraps a double as a script real, so argument lists for CallBuiltin can be written as plain
// numbers.
ScriptValue R(double d) { return ScriptValue::Real(d); }

class ParticleBuiltinsTest : public ParticleTest {};

// ASSERT_TRUE stops the test at the first name that is not found, so the entries after it go
// unchecked in that run.
TEST_F(ParticleBuiltinsTest, EveryNameIsRegisteredWithItsArgumentCount) {
    struct Entry {
        const char* name;
        int32_t argc;
    } entries[] = {
        {"part_type_create", 0},
        {"part_type_destroy", 1},
        {"part_type_exists", 1},
        {"part_type_clear", 1},
        {"part_type_shape", 2},
        {"part_type_sprite", 5},
        {"part_type_size", 5},
        {"part_type_scale", 3},
        {"part_type_life", 3},
        {"part_type_step", 3},
        {"part_type_death", 3},
        {"part_type_speed", 5},
        {"part_type_direction", 5},
        {"part_type_orientation", 6},
        {"part_type_gravity", 3},
        {"part_type_color_mix", 3},
        {"part_type_color_rgb", 7},
        {"part_type_color_hsv", 7},
        {"part_type_color1", 2},
        {"part_type_color2", 3},
        {"part_type_color3", 4},
        {"part_type_color", 4},
        {"part_type_colour_mix", 3},
        {"part_type_colour_rgb", 7},
        {"part_type_colour_hsv", 7},
        {"part_type_colour1", 2},
        {"part_type_colour2", 3},
        {"part_type_colour3", 4},
        {"part_type_colour", 4},
        {"part_type_alpha1", 2},
        {"part_type_alpha2", 3},
        {"part_type_alpha3", 4},
        {"part_type_alpha", 4},
        {"part_type_blend", 2},
        {"part_system_create", 0},
        {"part_system_destroy", 1},
        {"part_system_exists", 1},
        {"part_system_clear", 1},
        {"part_system_draw_order", 2},
        {"part_system_depth", 2},
        {"part_system_position", 3},
        {"part_system_automatic_update", 2},
        {"part_system_automatic_draw", 2},
        {"part_system_update", 1},
        {"part_system_drawit", 1},
        {"part_system_create_layer", 2},
        {"part_system_get_layer", 1},
        {"part_system_layer", 2},
        {"part_particles_create", 5},
        {"part_particles_create_color", 6},
        {"part_particles_create_colour", 6},
        {"part_particles_clear", 1},
        {"part_particles_count", 1},
        {"part_emitter_create", 1},
        {"part_emitter_destroy", 2},
        {"part_emitter_destroy_all", 1},
        {"part_emitter_exists", 2},
        {"part_emitter_clear", 2},
        {"part_emitter_region", 8},
        {"part_emitter_burst", 4},
        {"part_emitter_stream", 4},
        {"effect_create_below", 5},
        {"effect_create_above", 5},
        {"effect_clear", 0},
    };
    for (const Entry& e : entries) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(e.name, &id)) << e.name;
        EXPECT_EQ(Function_GetArgCount(id), e.argc) << e.name;
    }
}

// Each alias gets a fresh type, and all three must switch it to three-colour mode with the last
// argument stored as the third colour.
TEST_F(ParticleBuiltinsTest, ColourAliasesSetThreeColoursAndResultsAreNumbers) {
    for (const char* name : {"part_type_color", "part_type_colour", "part_type_color3"}) {
        const double t = Call("part_type_create");
        Call(name, {t, 1, 2, 3});
        EXPECT_EQ(ParticleType_Get(static_cast<int32_t>(t))->colourMode, ParticleColourMode::Three) << name;
        EXPECT_EQ(ParticleType_Get(static_cast<int32_t>(t))->colour[2], 3u) << name;
    }
    // Works on type 0 and reads alpha3 back, so the fourth argument must become the third alpha.
    Call("part_type_alpha", {0, 0.1, 0.2, 0.3});
    EXPECT_FLOAT_EQ(ParticleType_Get(0)->alpha3, 0.3f);
    const double sys = Call("part_system_create");
    EXPECT_EQ(Call("part_system_exists", {sys}), 1);
    // No type 9 is created in this test, so exists answers 0.
    EXPECT_EQ(Call("part_type_exists", {9}), 0);
    // Arguments are the system, x 10, y 20, type 0 and a count of 4, which the count and At checks
    // below read back.
    Call("part_particles_create", {sys, 10, 20, 0, 4});
    EXPECT_EQ(Call("part_particles_count", {sys}), 4);
    EXPECT_EQ(At(static_cast<int32_t>(sys), 0).x, 10.0f);
    EXPECT_EQ(Call("part_system_get_layer", {sys}), -1) << "rooms without layers";
    // Setters leave the result undefined.
    ScriptValue r = test_support::CallBuiltin("part_type_blend", {R(0), R(1)});
    EXPECT_TRUE(r.is(ValueKind::Undefined));
    Call("part_system_destroy", {sys});
    // Once the system is destroyed, the count for its old id answers 0.
    EXPECT_EQ(Call("part_particles_count", {sys}), 0);
}

// Registers the action builtins only when they are missing, destroys any action system left by an
// earlier test, clears the relative flag, and makes a self instance at (100, 50) whose place
// relative effects add to.
class ParticleActionTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        int32_t id = -1;
        if (!Function_Find("action_partsyst_create", &id)) InitActionFunctions();
        Act("action_partsyst_destroy");
        CurrentEvent.relative = 0;
        self_ = new CInstance(100001, -1, false, 100.0f, 50.0f);
    }
    void TearDown() override {
        delete self_;
        CurrentEvent.relative = 0;
        ParticleTest::TearDown();
    }
    // Like Call, but the result is freed and dropped, and a null argument pointer is passed when
    // there are no arguments; self_ is both self and other.
    void Act(const char* name, std::vector<double> args = {}) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(R(a));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self_, self_, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
        ScriptValue_Free(&result);
    }
    CInstance* self_ = nullptr;
};

TEST_F(ParticleActionTest, TheActionsBuildAndRunTheActionSystem) {
    Act("action_partsyst_create", {25});
    const int32_t sys = Action_ParticleSystem();
    ASSERT_TRUE(ParticleSystem_Exists(sys));
    EXPECT_EQ(ParticleSystem_Get(sys)->depth, 25.0f);

    // Slot 0 is an action slot, not a type id; Action_ParticleTypeSlot maps it to the created
    // type, read back here as shape 1, sizeMin 0.5 and increment 0.1.
    Act("action_parttype_create", {0, 1, -1, 0.5, 1, 0.1});
    const CParticleType* t = ParticleType_Get(Action_ParticleTypeSlot(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->shape, 1);
    EXPECT_EQ(t->sizeMin, 0.5f);
    EXPECT_FLOAT_EQ(t->sizeIncrement, 0.1f);
    // With start alpha 1 and end alpha 0 in the last two arguments, the middle alpha comes out as
    // 0.5.
    Act("action_parttype_color", {0, 1, 0xFF, 0xFF00, 1, 0});
    EXPECT_EQ(t->colourMode, ParticleColourMode::Two);
    EXPECT_EQ(t->alpha2, 0.5f);
    Act("action_parttype_colour", {0, 0, 0xFF, 0xFF00, 1, 1});
    EXPECT_EQ(t->colourMode, ParticleColourMode::Mix);
    Act("action_parttype_life", {0, 5, 10});
    EXPECT_EQ(t->lifeMax, 10);
    // The increment argument 0.25 is expected back as -0.25 in speedIncrement.
    Act("action_parttype_speed", {0, 1, 2, 0, 90, 0.25});
    EXPECT_EQ(t->speedIncrement, -0.25f);
    EXPECT_EQ(t->directionMax, 90.0f);
    Act("action_parttype_gravity", {0, 0.5, 270});
    EXPECT_EQ(t->gravityAmount, 0.5f);
    // Fills slot 1 so that the secondary action below has a type to point to.
    Act("action_parttype_create_old", {1, 4, 0.2, 0.3, 0xFF, 0xFF0000});
    // Slot 0 steps into slot 1 two at a time and dies into three; stepType holds the real type id
    // behind slot 1, not the slot number.
    Act("action_parttype_secondary", {0, 1, 2, 1, 3});
    EXPECT_EQ(t->stepType, Action_ParticleTypeSlot(1));
    EXPECT_EQ(t->stepNumber, 2);
    EXPECT_EQ(t->deathNumber, 3);

    // Emitter slot 0 gets an ellipse region spanning x 0 to 100 and y 0 to 50.
    Act("action_partemit_create", {0, ParticleRegion::Ellipse, 0, 100, 0, 50});
    const int32_t emitter = Action_ParticleEmitterSlot(0);
    ASSERT_TRUE(ParticleEmitter_Exists(sys, emitter));
    EXPECT_EQ(ParticleSystem_Get(sys)->emitters[emitter].xMax, 100.0f);
    Act("action_partemit_burst", {0, 1, 10});
    EXPECT_EQ(Particles_Count(sys), 10);
    // One update after the 10-particle burst adds the stream's 2, giving the 12 checked below.
    Act("action_partemit_stream", {0, 1, 2});
    ParticleSystem_UpdateAll();
    EXPECT_EQ(Particles_Count(sys), 12);
    Act("action_partemit_destroy", {0});
    EXPECT_FALSE(ParticleEmitter_Exists(sys, emitter));
    // Clearing empties the particles but keeps the system; only destroying it sets
    // Action_ParticleSystem back to -1.
    Act("action_partsyst_clear");
    EXPECT_EQ(Particles_Count(sys), 0);
    Act("action_partsyst_destroy");
    EXPECT_EQ(Action_ParticleSystem(), -1);
    EXPECT_FALSE(ParticleSystem_Exists(sys));
}

TEST_F(ParticleActionTest, TheEffectActionPlacesRelativeToSelfWhenAsked) {
    // The last argument 1 picks the system below; with relative off, the particle sits at the
    // given x of 5.
    Act("action_effect", {1, 5, 6, 1, 0xFF, 1});
    ASSERT_EQ(Particles_Count(Effect_SystemBelow()), 1);
    EXPECT_EQ(At(Effect_SystemBelow(), 0).x, 5.0f);
    // With relative on, the effect is offset by self's (100, 50): 5 becomes 105 and 6 becomes 56,
    // and the last argument 0 picks the system above.
    CurrentEvent.relative = 1;
    Act("action_effect", {1, 5, 6, 1, 0xFF, 0});
    ASSERT_EQ(Particles_Count(Effect_SystemAbove()), 1);
    EXPECT_EQ(At(Effect_SystemAbove(), 0).x, 105.0f);
    EXPECT_EQ(At(Effect_SystemAbove(), 0).y, 56.0f);
}

}  // namespace

}  // namespace sim_particle_builtins_test
