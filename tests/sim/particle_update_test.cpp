// Particle types and one step of a system: a table worked out independently
// (tests/sim/particle_reference.py) of the count, positions, colours and
// alphas after each of four steps with a fixed seed, then the rules of
// lives, colours, alphas, spawning, motion and the tables' slots.
#include <cmath>
#include <set>

#include "tests/sim/particle_fixture.h"

namespace sim_particle_update_test {

using namespace particle_test;

namespace {

// Steps one particle system at a time and checks the particles it holds: first a four-step table
// of count, type, position, colour and alpha under a fixed seed, then separate rules for how lives
// are drawn, colour modes, alpha fading, gravity and direction, step and death spawning, missing
// handles, destroyed types and slot reuse in the type and system tables. Each test makes types
// with the ParticleType_* setters, makes a system, seeds it with Particles_Create, calls
// ParticleSystem_Update and reads particles back by slot through the fixture's At. Some setters
// are reached instead through Call, with a builtin name and a list of doubles, and spawning
// refusals through the fixture's Logged counts.
class ParticleUpdateTest : public ParticleTest {};

// Type A: life 3..6, speed 1..3, direction 0..180, colour red 0..255, green
// 100, blue 50..150, alpha 1 to 0, on death 2 of B, each step one B with the
// chance 1 in 2. Type B: life 2, still, green. Three A at (100, 50), seed 42.
TEST_F(ParticleUpdateTest, FourStepsMatchTheWorkedTable) {
    // The handles a and b are what CParticle::type holds, so the kind letter in each row is
    // checked against them.
    const int32_t a = ParticleType_Create(), b = ParticleType_Create();
    ParticleType_SetLife(a, 3, 6);
    ParticleType_SetSpeed(a, 1, 3, 0, 0);
    ParticleType_SetDirection(a, 0, 180, 0, 0);
    ParticleType_SetColorRGB(a, 0, 255, 100, 100, 50, 150);
    // Alpha goes from 1 to 0 over each particle's own life. After one step the table's A alphas
    // 0.8, 0.75 and 0.6667 are 1 - 1/5, 1 - 1/4 and 1 - 1/3, so the three A drew lives 5, 4 and 3.
    ParticleType_SetAlpha2(a, 1, 0);
    ParticleType_SetDeath(a, 2, b);
    // A negative step number is a chance, here 1 in 2 per particle per step, rather than a count.
    ParticleType_SetStep(a, -2, b);
    ParticleType_SetLife(b, 2, 2);
    ParticleType_SetColor1(b, 0x00FF00);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, a, 3, 100, 50);

    struct Row {
        int step;
        char kind;
        float x, y;
        uint32_t colour;
        float alpha;
    };
    // Within a step, rows follow slot order: surviving A first, then B. A step-spawned B stands
    // where its parent was before that pass moved it, so step 2's B sit at step 1's A positions. A
    // B lives through the pass that made it and dies in the next. The life-3 A dies in step 3 and
    // leaves its two B at its step-2 position (94.9222, 47.6343). The life-4 A does the same in
    // step 4.
    const Row rows[] = {
        {1, 'A', 99.6752f, 48.9958f, 0x8664DBu, 0.8000f},  {1, 'A', 102.2561f, 49.0199f, 0x856463u, 0.7500f},
        {1, 'A', 97.4611f, 48.8172f, 0x6F641Bu, 0.6667f},  {1, 'B', 100.0000f, 50.0000f, 0x00FF00u, 1.0000f},
        {1, 'B', 100.0000f, 50.0000f, 0x00FF00u, 1.0000f}, {2, 'A', 99.3503f, 47.9915f, 0x8664DBu, 0.6000f},
        {2, 'A', 104.5123f, 48.0397f, 0x856463u, 0.5000f}, {2, 'A', 94.9222f, 47.6343f, 0x6F641Bu, 0.3333f},
        {2, 'B', 99.6752f, 48.9958f, 0x00FF00u, 1.0000f},  {2, 'B', 102.2561f, 49.0199f, 0x00FF00u, 1.0000f},
        {2, 'B', 97.4611f, 48.8172f, 0x00FF00u, 1.0000f},  {3, 'A', 99.0255f, 46.9873f, 0x8664DBu, 0.4000f},
        {3, 'A', 106.7684f, 47.0596f, 0x856463u, 0.2500f}, {3, 'B', 99.3503f, 47.9915f, 0x00FF00u, 1.0000f},
        {3, 'B', 104.5123f, 48.0397f, 0x00FF00u, 1.0000f}, {3, 'B', 94.9222f, 47.6343f, 0x00FF00u, 1.0000f},
        {3, 'B', 94.9222f, 47.6343f, 0x00FF00u, 1.0000f},  {4, 'A', 98.7007f, 45.9830f, 0x8664DBu, 0.2000f},
        {4, 'B', 99.0255f, 46.9873f, 0x00FF00u, 1.0000f},  {4, 'B', 106.7684f, 47.0596f, 0x00FF00u, 1.0000f},
        {4, 'B', 106.7684f, 47.0596f, 0x00FF00u, 1.0000f},
    };
    // next runs over the whole flattened table, while i restarts at 0 for each step's slots.
    size_t next = 0;
    for (int step = 1; step <= 4; ++step) {
        ParticleSystem_Update(sys);
        int32_t expected = 0;
        // The expected count is counted from the table, so adding or removing a row for a step
        // changes the count check too.
        for (const Row& r : rows) expected += r.step == step ? 1 : 0;
        // ASSERT stops the test here so that At is never read past the particles the system
        // actually holds.
        ASSERT_EQ(Particles_Count(sys), expected) << "step " << step;
        for (int32_t i = 0; i < expected; ++i, ++next) {
            const Row& r = rows[next];
            const CParticle& p = At(sys, i);
            EXPECT_EQ(p.type, r.kind == 'A' ? a : b) << "step " << step << " particle " << i;
            // The table was computed independently, so positions only have to agree to 2e-3. The
            // float sums drift a little over four steps.
            EXPECT_NEAR(p.x, r.x, 2e-3) << "step " << step << " particle " << i;
            EXPECT_NEAR(p.y, r.y, 2e-3) << "step " << step << " particle " << i;
            // Colours must match exactly. Each A keeps the colour it drew at creation in every
            // row.
            EXPECT_EQ(p.colour, r.colour) << "step " << step << " particle " << i;
            EXPECT_NEAR(p.alpha, r.alpha, 1e-4) << "step " << step << " particle " << i;
        }
    }
    // Every draw came from the shared generator, in the same order.
    EXPECT_EQ(Random_Next(), 2902523800u);
}

// Lives are drawn from min up to, but not including, max. A life of 10..20 gives only 10..19,
// while min equal to max gives exactly that value.
TEST_F(ParticleUpdateTest, LivesAreTruncatedAndALifeOfZeroDiesInTheFirstPass) {
    const int32_t t = ParticleType_Create(), spark = ParticleType_Create();
    const int32_t sys = ParticleSystem_Create(-1, true);
    ParticleType_SetLife(t, 10, 20);
    // With 2000 draws over ten values, every integer from 10 to 19 is all but certain to appear,
    // so the set's size of 10 holds.
    Particles_Create(sys, t, 2000, 0, 0);
    std::set<int32_t> lives;
    for (int32_t i = 0; i < Particles_Count(sys); ++i) lives.insert(At(sys, i).life);
    EXPECT_EQ(*lives.begin(), 10);
    EXPECT_EQ(*lives.rbegin(), 19);
    EXPECT_EQ(lives.size(), 10u);
    // Clearing puts the next particle in slot 0 for At.
    Particles_Clear(sys);
    ParticleType_SetLife(t, 20, 20);
    Particles_Create(sys, t, 1, 0, 0);
    EXPECT_EQ(At(sys, 0).life, 20);

    // Life 0: the first pass ends it and makes its death particles then.
    Particles_Clear(sys);
    // A life of 0 is reached in the first update. Each of the three parents dies and leaves two
    // sparks at its position.
    ParticleType_SetLife(t, 0, 0);
    ParticleType_SetDeath(t, 2, spark);
    Particles_Create(sys, t, 3, 7, 8);
    ParticleSystem_Update(sys);
    // Three parents with 2 each give 6, and none of the parents remain.
    ASSERT_EQ(Particles_Count(sys), 6);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(At(sys, i).type, spark);
        EXPECT_EQ(At(sys, i).age, 1) << "aged in the pass that made it";
        EXPECT_EQ(At(sys, i).x, 7.0f);
    }
}

// Set through the builtin with 1 and 0, alpha2 holds their midpoint, 0.5. Over a life of 10 the
// alpha after step k is 1 - k/10, e.g. 0.7 after step 3.
TEST_F(ParticleUpdateTest, AlphaTwoFadesLinearlyToNothing) {
    const int32_t t = ParticleType_Create();
    Call("part_type_alpha2", {static_cast<double>(t), 1, 0});
    EXPECT_EQ(ParticleType_Get(t)->alpha2, 0.5f);
    ParticleType_SetLife(t, 10, 10);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, t, 1, 0, 0);
    EXPECT_EQ(At(sys, 0).alpha, 1.0f);
    for (int step = 1; step < 10; ++step) {
        ParticleSystem_Update(sys);
        EXPECT_NEAR(At(sys, 0).alpha, 1.0f - step / 10.0f, 1e-6) << step;
    }
    // The tenth update brings the age to the life of 10, and the particle is removed, so no alpha
    // of 0 is ever read.
    ParticleSystem_Update(sys);
    EXPECT_EQ(Particles_Count(sys), 0);
}

// The two-colour and three-colour modes recompute the colour from the age on every update, so a
// colour given at creation is overwritten. The single, rgb, hsv and mix modes keep it.
TEST_F(ParticleUpdateTest, AGivenColourStaysOnlyWhereTheModeDoesNotRecomputeIt) {
    struct Case {
        const char* setter;
        std::vector<double> colours;
        bool stays;
    } cases[] = {
        {"part_type_colour1", {0xFF}, true},
        {"part_type_colour2", {0xFF, 0xFF00}, false},
        {"part_type_colour3", {0xFF, 0xFF00, 0xFF0000}, false},
        {"part_type_colour_rgb", {0, 255, 0, 255, 0, 255}, true},
        {"part_type_colour_hsv", {0, 255, 0, 255, 0, 255}, true},
        {"part_type_colour_mix", {0xFF, 0xFF00}, true},
    };
    const int32_t sys = ParticleSystem_Create(-1, true);
    for (const Case& c : cases) {
        const int32_t t = ParticleType_Create();
        // The type handle comes first, then the setter's own colour arguments from the case.
        std::vector<double> args{static_cast<double>(t)};
        args.insert(args.end(), c.colours.begin(), c.colours.end());
        Call(c.setter, args);
        Particles_Clear(sys);
        // The arguments are system, x, y, type, colour and count. The given colour replaces the
        // type's at creation, which is why the first check holds for every mode.
        Call("part_particles_create_colour", {static_cast<double>(sys), 0, 0, static_cast<double>(t), 0x123456, 1});
        EXPECT_EQ(At(sys, 0).colour, 0x123456u) << c.setter;
        ParticleSystem_Update(sys);
        EXPECT_EQ(At(sys, 0).colour == 0x123456u, c.stays) << c.setter;
    }
}

// Two colours run from the first to the second over the whole life. Three colours spend half the
// life on each leg. Blue 0 to 0xC8 (200) in thirds of four steps gives 50, 100 and 150. The third
// colour adds green 0 to 200 over the second leg, so age 3 gives 200 | 100 << 8.
TEST_F(ParticleUpdateTest, TwoAndThreeColoursFollowTheAge) {
    const int32_t two = ParticleType_Create(), three = ParticleType_Create();
    ParticleType_SetColor2(two, 0x000000, 0x0000C8);
    ParticleType_SetColor3(three, 0x000000, 0x0000C8, 0x00C8C8);
    ParticleType_SetLife(two, 4, 4);
    ParticleType_SetLife(three, 4, 4);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, two, 1, 0, 0);
    Particles_Create(sys, three, 1, 0, 0);
    // Ages 1, 2, 3 of 4: two colours at 1/4, 2/4, 3/4 of the way; three
    // colours at 2/4 of the first leg, then the middle, then half the second.
    const uint32_t expected[3][2] = {{50, 100}, {100, 200}, {150, 200 | 100 << 8}};
    // Each pass through the loop is one update: ages 1, 2 and 3 of a life of 4.
    for (const auto& e : expected) {
        ParticleSystem_Update(sys);
        EXPECT_EQ(At(sys, 0).colour, e[0]);
        EXPECT_EQ(At(sys, 1).colour, e[1]);
    }
}

// part_type_clear puts back the colour mode and the first three colour slots (white) and the
// default life of 100. Colour slots 3 to 5 still hold the fourth to sixth rgb arguments, and the
// additive blend stays set.
TEST_F(ParticleUpdateTest, ClearingATypeKeepsItsLastThreeColourValuesAndItsBlend) {
    const int32_t t = ParticleType_Create();
    Call("part_type_blend", {static_cast<double>(t), 1});
    Call("part_type_colour_rgb", {static_cast<double>(t), 1, 2, 3, 4, 5, 6});
    Call("part_type_life", {static_cast<double>(t), 5, 6});
    Call("part_type_clear", {static_cast<double>(t)});
    const CParticleType& type = *ParticleType_Get(t);
    EXPECT_TRUE(type.additive);
    EXPECT_EQ(type.colourMode, 0);
    EXPECT_EQ(type.colour[0], 0xFFFFFFu);
    EXPECT_EQ(type.colour[2], 0xFFFFFFu);
    EXPECT_EQ(type.colour[3], 4u);
    EXPECT_EQ(type.colour[5], 6u);
    EXPECT_EQ(type.lifeMin, 100);
}

// The direction increment of 10 per step accumulates without a bound when no gravity acts. Once
// gravity turns the velocity, the direction is recomputed from the vector and stays in [0, 360).
TEST_F(ParticleUpdateTest, DirectionGrowsWithoutGravityAndWrapsWithIt) {
    const int32_t free = ParticleType_Create(), pulled = ParticleType_Create();
    for (int32_t t : {free, pulled}) {
        ParticleType_SetDirection(t, 0, 0, 10, 0);
        ParticleType_SetSpeed(t, 1, 1, 0, 0);
        ParticleType_SetLife(t, 1000, 1000);
    }
    ParticleType_SetGravity(pulled, 0.01f, 270);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, free, 1, 0, 0);
    Particles_Create(sys, pulled, 1, 0, 0);
    for (int step = 0; step < 37; ++step) {
        ParticleSystem_Update(sys);
        EXPECT_GE(At(sys, 1).direction, 0.0f);
        EXPECT_LT(At(sys, 1).direction, 360.0f);
    }
    // After 37 steps from 0 with +10 each the direction is 370, not 10: nothing wraps it.
    EXPECT_EQ(At(sys, 0).direction, 370.0f);
}

// Gravity is added to the velocity vector before the move. The direction, speed and position are
// then taken from the new vector.
TEST_F(ParticleUpdateTest, GravityTurnsTheVelocity) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetSpeed(t, 3, 3, 0, 0);
    ParticleType_SetGravity(t, 4, 270);
    ParticleType_SetLife(t, 10, 10);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, t, 1, 10, 10);
    ParticleSystem_Update(sys);
    // (3, 0) plus (0, 4) downwards: speed 5 towards 360 - 53.13 degrees.
    const CParticle& p = At(sys, 0);
    // The velocity (3, 0) plus 4 downward has length sqrt(9 + 16) = 5. The move uses the new
    // vector: x 10 + 3 = 13, y 10 + 4 = 14.
    EXPECT_NEAR(p.speed, 5.0f, 1e-5);
    EXPECT_NEAR(p.direction, 360.0f - 53.130102f, 1e-3);
    EXPECT_NEAR(p.x, 13.0f, 1e-4);
    EXPECT_NEAR(p.y, 14.0f, 1e-4);
    // xPrevious holds the position from before this update's move.
    EXPECT_EQ(p.xPrevious, 10.0f);
    float direction = 0, length = 0;
    // y grows downward. (0, 2) points straight down, giving 270 and length 2. (-1, -1), up and
    // left, gives 135.
    Particle_VectorToDirection(0, 2, &direction, &length);
    EXPECT_EQ(direction, 270.0f);
    EXPECT_EQ(length, 2.0f);
    Particle_VectorToDirection(-1, -1, &direction, &length);
    EXPECT_NEAR(direction, 135.0f, 1e-4);
}

// -4 means a chance of 1 in 4. Of 4000 particles about 1000 spawn, and the bounds 850..1150 leave
// room for the random draws. The dier particles all reach life 1 in this update and are removed,
// so the deaths system holds only their children.
TEST_F(ParticleUpdateTest, NegativeStepAndDeathNumbersAreChances) {
    const int32_t stepper = ParticleType_Create(), dier = ParticleType_Create(), child = ParticleType_Create();
    ParticleType_SetLife(stepper, 100, 100);
    ParticleType_SetStep(stepper, -4, child);
    ParticleType_SetLife(dier, 1, 1);
    ParticleType_SetDeath(dier, -4, child);
    ParticleType_SetLife(child, 100, 100);
    const int32_t steps = ParticleSystem_Create(-1, true), deaths = ParticleSystem_Create(-1, true);
    Particles_Create(steps, stepper, 4000, 0, 0);
    Particles_Create(deaths, dier, 4000, 0, 0);
    ParticleSystem_Update(steps);
    ParticleSystem_Update(deaths);
    const int32_t stepChildren = Particles_Count(steps) - 4000;
    EXPECT_GT(stepChildren, 850);
    EXPECT_LT(stepChildren, 1150);
    EXPECT_GT(Particles_Count(deaths), 850);
    EXPECT_LT(Particles_Count(deaths), 1150);
}

// A step spawn of a particle's own type is refused and logged each time. Two particles over two
// updates give 4 messages and no growth.
TEST_F(ParticleUpdateTest, AStepSpawnOfTheSameTypeIsRefusedEachTimeButADeathSpawnIsNot) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, 3, 3);
    ParticleType_SetStep(t, 1, t);
    ParticleType_SetDeath(t, 1, t);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, t, 2, 0, 0);
    ParticleSystem_Update(sys);
    ParticleSystem_Update(sys);
    EXPECT_EQ(Particles_Count(sys), 2);
    EXPECT_EQ(Logged("Error: a particle cannot spawn another of the same type"), 4);
    // At life 3 both die. A death spawn of the same type is allowed, so the count stays 2, now
    // with new particles aged 1 by this pass.
    ParticleSystem_Update(sys);  // both die and each makes one of its own type
    EXPECT_EQ(Particles_Count(sys), 2);
    EXPECT_EQ(At(sys, 0).age, 1);
}

// Mended: spawning cycles used to keep a life pass adding particles faster
// than it finished them.
TEST_F(ParticleUpdateTest, SpawningCyclesEndTheirPass) {
    // From one particle, any count above 2 after a single update means particles spawned in that
    // pass were themselves processed within it. Returning at all shows that the pass ended.
    const int32_t a = ParticleType_Create(), b = ParticleType_Create();
    // A and B make each other every step.
    ParticleType_SetStep(a, 1, b);
    ParticleType_SetStep(b, 1, a);
    // C dies at once and leaves two of itself.
    const int32_t c = ParticleType_Create();
    ParticleType_SetLife(c, 1, 1);
    ParticleType_SetDeath(c, 2, c);
    const int32_t pair = ParticleSystem_Create(-1, true), split = ParticleSystem_Create(-1, true);
    Particles_Create(pair, a, 1, 0, 0);
    Particles_Create(split, c, 1, 0, 0);
    ParticleSystem_Update(pair);
    ParticleSystem_Update(split);
    // Each pass finishes; what it could not handle waits for the next one.
    for (int32_t sys : {pair, split}) {
        // More than 1000 particles after one update shows that spawning went on within the pass.
        // The upper bound is the limit the pass must stay within.
        EXPECT_GT(Particles_Count(sys), 1000);
        EXPECT_LE(Particles_Count(sys), 100002);
    }
}

// Systems 5 and -1 do not exist and type 9 does not exist. Counts of 0 and -4 make nothing and log
// nothing.
TEST_F(ParticleUpdateTest, MissingSystemsAndTypesAreLoggedAndNothingIsMade) {
    const int32_t t = ParticleType_Create(), sys = ParticleSystem_Create(-1, true);
    Particles_Create(5, t, 3, 0, 0);
    Particles_CreateColour(-1, t, 0, 3, 0, 0);
    // Both calls log the same message, so Particles_CreateColour reports under the
    // part_particles_create name.
    EXPECT_EQ(Logged("part_particles_create :: particle system does not exist!"), 2);
    Particles_Create(sys, 9, 3, 0, 0);
    EXPECT_EQ(Logged("part_particles_create :: particle type does not exist!"), 1);
    Particles_Create(sys, t, 0, 0, 0);
    Particles_Create(sys, t, -4, 0, 0);
    EXPECT_EQ(Particles_Count(sys), 0);
    // A death type that names nothing logs at every death.
    ParticleType_SetLife(t, 1, 1);
    // Type 77 does not exist. Each of the three dying particles logs once, adding 3 to the earlier
    // 1 for a total of 4, and none leave a child.
    ParticleType_SetDeath(t, 1, 77);
    Particles_Create(sys, t, 3, 0, 0);
    ParticleSystem_Update(sys);
    EXPECT_EQ(Logged("part_particles_create :: particle type does not exist!"), 4);
    EXPECT_EQ(Particles_Count(sys), 0);
}

// A particle whose type is destroyed stays in the system: it ages toward its stored life but does
// not move.
TEST_F(ParticleUpdateTest, ParticlesOfADestroyedTypeAgeAndDieWithoutMoving) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, 3, 3);
    ParticleType_SetSpeed(t, 2, 2, 0, 0);
    const int32_t sys = ParticleSystem_Create(-1, true);
    Particles_Create(sys, t, 1, 5, 5);
    ParticleType_Destroy(t);
    ParticleSystem_Update(sys);
    EXPECT_EQ(At(sys, 0).x, 5.0f);
    EXPECT_EQ(At(sys, 0).age, 1);
    // A type made in the same slot takes the particle over.
    EXPECT_EQ(ParticleType_Create(), t);
    ParticleType_SetSpeed(t, 0, 0, 1, 0);
    ParticleSystem_Update(sys);
    // The particle keeps its own speed of 2. The new type's increment of 1 is added before the
    // move, so 5 + 3 = 8.
    EXPECT_EQ(At(sys, 0).x, 8.0f) << "its own speed 2 plus the new increment";
    // The third update reaches the life of 3, so the particle is removed.
    ParticleSystem_Update(sys);
    EXPECT_EQ(Particles_Count(sys), 0);
}

// Both tables reuse the lowest freed slot: t0's slot 0 is taken again, and the next new type gets
// 2. ParticleSystem_UpdateAll skips a system whose automatic update is off, so only s0's particle
// ages.
TEST_F(ParticleUpdateTest, TablesReuseTheFirstFreeSlotAndUpdateAllSkipsManualSystems) {
    const int32_t t0 = ParticleType_Create(), t1 = ParticleType_Create();
    ParticleType_Destroy(t0);
    EXPECT_FALSE(ParticleType_Exists(t0));
    EXPECT_EQ(ParticleType_Create(), t0);
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_CountUsed(), 3);
    const int32_t s0 = ParticleSystem_Create(-1, true), s1 = ParticleSystem_Create(-1, true);
    ParticleSystem_Destroy(s0);
    EXPECT_EQ(ParticleSystem_Create(-1, true), s0);
    EXPECT_EQ(ParticleSystem_CountUsed(), 2);
    ParticleType_SetLife(t1, 10, 10);
    Particles_Create(s0, t1, 1, 0, 0);
    Particles_Create(s1, t1, 1, 0, 0);
    ParticleSystem_SetAutomaticUpdate(s1, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(At(s0, 0).age, 1);
    EXPECT_EQ(At(s1, 0).age, 0);
    // Clearing gives the defaults back.
    ParticleSystem_SetDrawOrder(s1, false);
    ParticleSystem_SetPosition(s1, 3, 4);
    ParticleSystem_Clear(s1);
    const CParticleSystem& cleared = *ParticleSystem_Get(s1);
    EXPECT_TRUE(cleared.drawOldToNew);
    EXPECT_TRUE(cleared.automaticUpdate);
    EXPECT_EQ(cleared.x, 0.0f);
    EXPECT_EQ(cleared.particleCount, 0);
}

}  // namespace

}  // namespace sim_particle_update_test
