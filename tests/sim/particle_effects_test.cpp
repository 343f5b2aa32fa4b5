// The ready-made effects: the two systems and 35 types they make, the
// particles each kind and size puts in, the speed factor above 30 steps a
// second, rain and snow across the room, and effect_clear.
#include "engine/foundation/timing.h"
#include "engine/room/room.h"
#include "engine/runner/main_loop.h"
#include "tests/sim/particle_fixture.h"

namespace sim_particle_effects_test {

using namespace particle_test;

namespace {

// Each test gets a current 400 by 300 room at speed 30 with the measured frame rate forced to 30;
// TearDown puts the saved rate back, sets the game clock's rate to 0 and unsets the current room
// before deleting it, so no test's speed settings reach the next one.
class ParticleEffectsTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        room_ = new CRoom();
        room_->width = 400;
        room_->height = 300;
        room_->speed = 30;
        Room_SetCurrent(room_);
        // The measured rate is global, so it is saved here and restored in TearDown.
        savedFps_ = g_FrameTiming.measuredFps;
        g_FrameTiming.measuredFps = 30;
    }
    void TearDown() override {
        g_FrameTiming.measuredFps = savedFps_;
        GameClock_SetFrameRate(0);
        Room_SetCurrent(nullptr);
        delete room_;
        ParticleTest::TearDown();
    }
    // The builtin takes its arguments as kind, x, y, size, colour; `below` picks between the two
    // systems, and an effect lands at (100, 100) unless a position is given.
    static void Effect(bool below, double kind, double size, double colour = 0xFF, double x = 100, double y = 100) {
        Call(below ? "effect_create_below" : "effect_create_above", {kind, x, y, size, colour});
    }
    CRoom* room_ = nullptr;
    int64_t savedFps_ = 0;
};

// Kind 12 lies past the twelve kinds that make particles, yet the first call still builds both
// systems at depths 100000 and -100000 and all 35 types, whose ids in a fresh table are 0 to
// kEffectTypeCount - 1.
TEST_F(ParticleEffectsTest, AnUnknownKindMakesTheSystemsAndTypesButNoParticles) {
    Effect(false, 12, 1);
    const int32_t below = Effect_SystemBelow(), above = Effect_SystemAbove();
    ASSERT_TRUE(ParticleSystem_Exists(below));
    ASSERT_TRUE(ParticleSystem_Exists(above));
    EXPECT_EQ(ParticleSystem_Get(below)->depth, 100000.0f);
    EXPECT_EQ(ParticleSystem_Get(above)->depth, -100000.0f);
    EXPECT_EQ(ParticleType_CountUsed(), 35);
    for (int32_t i = 0; i < kEffectTypeCount; ++i) EXPECT_EQ(Effect_Type(i), i);
    EXPECT_EQ(Particles_Count(below) + Particles_Count(above), 0);
    // A second effect makes nothing new.
    Effect(true, 1, 1);
    EXPECT_EQ(ParticleType_CountUsed(), 35);
    EXPECT_EQ(ParticleSystem_CountUsed(), 2);
    EXPECT_EQ(Particles_Count(below), 1);
}

TEST_F(ParticleEffectsTest, EachKindAndSizePutsItsParticlesInTheChosenSystem) {
    // Rows are kinds 0 to 11 and columns are sizes 0, 1 and 2; kind 3 grows from 75 to 150 to 250
    // particles, while several kinds make one particle at every size.
    const int32_t counts[12][3] = {
        {21, 21, 21}, {1, 1, 1}, {1, 1, 1}, {75, 150, 250}, {6, 11, 16}, {6, 11, 16},
        {1, 1, 1},    {1, 1, 1}, {1, 1, 1}, {1, 1, 1},      {2, 5, 9},   {1, 3, 7},
    };
    const double sizes[3] = {0, 1, 2};
    for (int kind = 0; kind < 12; ++kind) {
        for (int z = 0; z < 3; ++z) {
            // Clearing before each effect keeps the counts from adding up across iterations.
            Call("effect_clear");
            // Even kinds go to the lower system and odd kinds to the upper one, so both systems
            // are checked and the other must stay empty.
            Effect(kind % 2 == 0, kind, sizes[z]);
            const int32_t chosen = kind % 2 == 0 ? Effect_SystemBelow() : Effect_SystemAbove();
            const int32_t other = kind % 2 == 0 ? Effect_SystemAbove() : Effect_SystemBelow();
            EXPECT_EQ(Particles_Count(chosen), counts[kind][z]) << "kind " << kind << " size " << z;
            EXPECT_EQ(Particles_Count(other), 0);
        }
    }
    // Any size other than 0 and 2 is medium.
    Call("effect_clear");
    // Size 7 counts as medium, so kind 3 gives the same 150 particles as size 1.
    Effect(true, 3, 7);
    EXPECT_EQ(Particles_Count(Effect_SystemBelow()), 150);
}

TEST_F(ParticleEffectsTest, TheSpeedFactorKeepsEffectsAsLongInSeconds) {
    struct Case {
        bool layers;
        int32_t speed;  // the room speed, or the game clock's rate with layers
        int64_t fps;
        float factor;
    } cases[] = {
        {false, 30, 60, 1.0f},  {false, 60, 30, 1.0f},    {false, 60, 60, 0.5f}, {false, 60, 55, 0.5f},
        {false, 120, 60, 0.5f}, {true, 90, 90, 1.0f / 3}, {true, 30, 90, 1.0f},
    };
    for (const Case& c : cases) {
        // Both the room speed and the clock rate are set in every case; format2 decides which one
        // the factor reads.
        Header_StateForLoad().format2 = c.layers;
        room_->speed = c.speed;
        GameClock_SetFrameRate(c.speed);
        g_FrameTiming.measuredFps = c.fps;
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.factor) << c.layers << " " << c.speed << " " << c.fps;
    }
    // Mended: a game clock rate beyond the int range (room_speed sets one past
    // 2^32) was converted with undefined behaviour; the frame rate decides.
    Header_StateForLoad().format2 = true;
    GameClock_SetFrameRate(4294967297.0);
    g_FrameTiming.measuredFps = 90;
    EXPECT_FLOAT_EQ(Effect_SpeedFactor(), 1.0f / 3);
    // Turning layers off again makes the room speed of 60 govern the explosion below.
    Header_StateForLoad().format2 = false;

    // At 60 steps and 60 frames a second an explosion's first type lives 20
    // to 30 steps and starts at speed 1.
    room_->speed = 60;
    g_FrameTiming.measuredFps = 60;
    // Kind 0 at size 0 goes above, in green at (10, 20), and the first type gets the chosen
    // colour.
    Effect(false, 0, 0, 0x00FF00, 10, 20);
    const int32_t sys = Effect_SystemAbove();
    ASSERT_EQ(Particles_Count(sys), 21);
    // Indices 0 to 19 come from the explosion's first type; index 20 is the single particle of its
    // second type.
    for (int32_t i = 0; i < 20; ++i) {
        const CParticle& p = At(sys, i);
        EXPECT_GE(p.life, 20);
        EXPECT_LT(p.life, 30);
        EXPECT_EQ(p.speed, 1.0f);
        EXPECT_EQ(p.colour, 0x00FF00u);
        EXPECT_EQ(p.x, 10.0f);
    }
    EXPECT_EQ(At(sys, 20).life, 30);
    EXPECT_EQ(At(sys, 20).colour, 0u) << "the second type is black";
    // Type 0 is the explosion's first type, so this checks that type's size increment directly.
    EXPECT_FLOAT_EQ(ParticleType_Get(Effect_Type(0))->sizeIncrement, 0.025f);
}

TEST_F(ParticleEffectsTest, ASmallStarStartsAtItsMinimumSize) {
    // Five small stars under the fixed seed all start at exactly 0.4, so the small size takes no
    // random draw above its minimum.
    for (int i = 0; i < 5; ++i) Effect(false, 6, 0);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(At(Effect_SystemAbove(), i).size, 0.4f);
}

TEST_F(ParticleEffectsTest, RainAndSnowFallAcrossTheRoomWhateverThePosition) {
    // Rain at size 2 makes 9 particles; the position of -5000 is ignored and x spans 0 to 480, the
    // room's width of 400 plus a fifth, with y starting 10 to 30 above the top edge.
    Effect(true, 10, 2, 0xFF, -5000, -5000);
    const int32_t sys = Effect_SystemBelow();
    ASSERT_EQ(Particles_Count(sys), 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_GE(At(sys, i).x, 0.0f);
        EXPECT_LT(At(sys, i).x, 480.0f);
        EXPECT_GE(At(sys, i).y, -30.0f);
        EXPECT_LT(At(sys, i).y, -10.0f);
        // 60 is 300 / 5.
        EXPECT_EQ(At(sys, i).life, 60) << "a fifth of the room's height";
        EXPECT_EQ(At(sys, i).direction, 260.0f);
    }
    Call("effect_clear");
    // Snow at size 2 makes 7 particles over the same 480 width shifted 60 to the left, living 150
    // steps, half the room's height.
    Effect(true, 11, 2);
    ASSERT_EQ(Particles_Count(sys), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_GE(At(sys, i).x, -60.0f);
        EXPECT_LT(At(sys, i).x, 420.0f);
        EXPECT_EQ(At(sys, i).life, 150);
    }
}

TEST_F(ParticleEffectsTest, SmokeScattersAroundThePosition) {
    // Smoke at size 2 makes 16 particles, each within 30 of (200, 100) on both axes.
    Effect(true, 4, 2, 0xFF, 200, 100);
    const int32_t sys = Effect_SystemBelow();
    ASSERT_EQ(Particles_Count(sys), 16);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_GE(At(sys, i).x, 170.0f);
        EXPECT_LT(At(sys, i).x, 230.0f);
        EXPECT_GE(At(sys, i).y, 70.0f);
        EXPECT_LT(At(sys, i).y, 130.0f);
    }
}

TEST_F(ParticleEffectsTest, ClearingKeepsSystemsAndTypesAndDestroyedOnesAreMadeAgain) {
    Effect(true, 3, 1);
    Effect(false, 3, 1);
    Call("effect_clear");
    EXPECT_EQ(Particles_Count(Effect_SystemBelow()), 0);
    EXPECT_EQ(Particles_Count(Effect_SystemAbove()), 0);
    // Clearing empties both systems but leaves the 2 systems and 35 types in place.
    EXPECT_EQ(ParticleSystem_CountUsed(), 2);
    EXPECT_EQ(ParticleType_CountUsed(), 35);
    // A destroyed system is made again; destroyed types are not.
    ParticleSystem_Destroy(Effect_SystemBelow());
    // Type 13 is the type that kind 3 at medium size puts particles in.
    ParticleType_Destroy(Effect_Type(13));
    Effect(true, 1, 1);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemBelow()));
    // The effect rebuilt the system but did not refill the freed type slot, leaving 34.
    EXPECT_EQ(ParticleType_CountUsed(), 34);
    Effect(true, 3, 1);  // its medium firework type is gone: logged, nothing made
    EXPECT_EQ(Logged("part_particles_create :: particle type does not exist!"), 1);
    // Only freeing the whole type table makes new ones.
    ParticleType_FreeAll();
    Effect(true, 3, 1);
    EXPECT_EQ(ParticleType_CountUsed(), 35);
}

}  // namespace

}  // namespace sim_particle_effects_test
