// Particle emitters: bursts by chance, where the region shapes and the
// distributions put particles, streams (also on destroyed emitters) with
// their messages, and the emitter slots.
#include <cmath>

#include "tests/sim/particle_fixture.h"

namespace sim_particle_emitter_test {

using namespace particle_test;

namespace {

// Each test starts with one type, one system and that system's first emitter, which takes slot 0.
class ParticleEmitterTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        type_ = ParticleType_Create();
        sys_ = ParticleSystem_Create(-1, true);
        emitter_ = ParticleEmitter_Create(sys_);
    }
    // The fractions (0..1 across the 0..100 region) of every particle.
    std::vector<std::pair<float, float>> Fractions() const {
        std::vector<std::pair<float, float>> out;
        // Dividing by 100 only gives fractions for regions spanning 0 to 100 on both axes.
        for (int32_t i = 0; i < Particles_Count(sys_); ++i) out.emplace_back(At(sys_, i).x / 100, At(sys_, i).y / 100);
        return out;
    }
    int32_t type_ = -1, sys_ = -1, emitter_ = -1;
};

TEST_F(ParticleEmitterTest, ANegativeBurstMakesOneParticleByChance) {
    ParticleEmitter_Region(sys_, emitter_, 0, 10, 0, 10, ParticleRegion::Rectangle, ParticleDistribution::Linear);
    // A burst of -3 makes one particle on about a third of calls, so 3000 calls should land near
    // 1000; the bounds leave room for chance under the fixed seed.
    for (int i = 0; i < 3000; ++i) Call("part_emitter_burst", {double(sys_), double(emitter_), double(type_), -3});
    EXPECT_GT(Particles_Count(sys_), 880);
    EXPECT_LT(Particles_Count(sys_), 1120);
    Particles_Clear(sys_);
    // A positive number makes exactly that many particles.
    ParticleEmitter_Burst(sys_, emitter_, type_, 40);
    EXPECT_EQ(Particles_Count(sys_), 40);
}

TEST_F(ParticleEmitterTest, ALineRegionPutsEveryParticleOnItsDiagonal) {
    // The line runs from (0, 0) to (100, 50), so every point has y = x / 2; the Gaussian
    // distribution only moves points along the line.
    ParticleEmitter_Region(sys_, emitter_, 0, 100, 0, 50, ParticleRegion::Line, ParticleDistribution::Gaussian);
    ParticleEmitter_Burst(sys_, emitter_, type_, 500);
    for (int32_t i = 0; i < Particles_Count(sys_); ++i) {
        const CParticle& p = At(sys_, i);
        EXPECT_NEAR(p.y, p.x / 2, 1e-4);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 100.0f);
    }
    // A region given backwards runs backwards.
    Particles_Clear(sys_);
    // Both ranges are given high to low, and the points still lie on y = x / 2.
    ParticleEmitter_Region(sys_, emitter_, 100, 0, 50, 0, ParticleRegion::Line, ParticleDistribution::Linear);
    ParticleEmitter_Burst(sys_, emitter_, type_, 100);
    for (int32_t i = 0; i < Particles_Count(sys_); ++i) EXPECT_NEAR(At(sys_, i).y, At(sys_, i).x / 2, 1e-4);
}

TEST_F(ParticleEmitterTest, ShapesKeepParticlesInsideAndDistributionsPlaceThem) {
    struct Case {
        int32_t shape, distribution;
        // A fraction counts as near the border when it is more than 1/3 from the centre 0.5.
        double nearBorderMin, nearBorderMax;  // share with a coordinate within 1/6 of the box's edge
    } cases[] = {
        {ParticleRegion::Ellipse, ParticleDistribution::Gaussian, 0.0, 0.15},
        {ParticleRegion::Ellipse, ParticleDistribution::InverseGaussian, 0.6, 1.0},
        {ParticleRegion::Diamond, ParticleDistribution::Linear, 0.0, 1.0},
        {ParticleRegion::Rectangle, ParticleDistribution::InverseGaussian, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        Particles_Clear(sys_);
        ParticleEmitter_Region(sys_, emitter_, 0, 100, 0, 100, c.shape, c.distribution);
        ParticleEmitter_Burst(sys_, emitter_, type_, 2000);
        ASSERT_EQ(Particles_Count(sys_), 2000);
        int nearBorder = 0;
        for (const auto& [fx, fy] : Fractions()) {
            const float dx = std::fabs(fx - 0.5f), dy = std::fabs(fy - 0.5f);
            if (c.shape == ParticleRegion::Ellipse) {
                // The ellipse fills the box with radius 0.5 in fraction units, so its squared
                // distance from the centre is at most 0.25, give or take a float tolerance.
                EXPECT_LE(dx * dx + dy * dy, 0.25f + 1e-5f);
            } else if (c.shape == ParticleRegion::Diamond) {
                // The diamond's corners touch the middle of each side, so |dx| + |dy| is at most
                // 0.5.
                EXPECT_LE(dx + dy, 0.5f + 1e-5f);
            }
            EXPECT_TRUE(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1);
            nearBorder += dx > 1.0f / 3 || dy > 1.0f / 3 ? 1 : 0;
        }
        // Gaussian keeps at most 15% near the border, inverse Gaussian puts at least 60% there,
        // and the linear diamond is only checked for staying inside.
        EXPECT_GE(nearBorder / 2000.0, c.nearBorderMin) << c.shape << " " << c.distribution;
        EXPECT_LE(nearBorder / 2000.0, c.nearBorderMax) << c.shape << " " << c.distribution;
    }
    // An empty range draws nothing.
    Random_Seed(7);
    const uint32_t first = Random_Next();
    Random_Seed(7);
    EXPECT_EQ(Particle_RandomDistributed(ParticleDistribution::Gaussian, 3, 3), 3.0f);
    EXPECT_EQ(Random_Next(), first);
}

TEST_F(ParticleEmitterTest, StreamsBurstEveryStepAndTheirParticlesMoveFromTheNext) {
    ParticleType_SetSpeed(type_, 1, 1, 0, 0);
    // The region is the single point (10, 20), so every new particle starts at x = 10.
    ParticleEmitter_Region(sys_, emitter_, 10, 10, 20, 20, ParticleRegion::Rectangle, ParticleDistribution::Linear);
    ParticleEmitter_Stream(sys_, emitter_, type_, 2);
    // After the first update the 2 new particles have not moved yet.
    ParticleSystem_Update(sys_);
    ASSERT_EQ(Particles_Count(sys_), 2);
    EXPECT_EQ(At(sys_, 0).x, 10.0f);
    ParticleSystem_Update(sys_);
    ASSERT_EQ(Particles_Count(sys_), 4);
    // On the next update the older particles move by their speed of 1, and the 2 new ones start at
    // 10.
    EXPECT_EQ(At(sys_, 0).x, 11.0f);
    EXPECT_EQ(At(sys_, 3).x, 10.0f);
    // A destroyed emitter still takes a stream, but streams no more.
    ParticleEmitter_Destroy(sys_, emitter_);
    EXPECT_FALSE(ParticleEmitter_Exists(sys_, emitter_));
    ParticleEmitter_Stream(sys_, emitter_, type_, 5);
    // The stream number is still written into the destroyed slot.
    EXPECT_EQ(ParticleSystem_Get(sys_)->emitters[emitter_].streamNumber, 5);
    ParticleSystem_Update(sys_);
    // An update emits nothing from a destroyed emitter and logs nothing.
    EXPECT_EQ(Particles_Count(sys_), 4);
    EXPECT_TRUE(console_.text.empty());
    // An unknown system gives one system message; emitter 1, which was never made, and emitter -1
    // each give an emitter message.
    ParticleEmitter_Stream(sys_ + 1, 0, type_, 1);
    ParticleEmitter_Stream(sys_, 1, type_, 1);
    ParticleEmitter_Stream(sys_, -1, type_, 1);
    EXPECT_EQ(Logged("part_emitter_stream :: particle system does not exist!"), 1);
    EXPECT_EQ(Logged("part_emitter_stream :: specified emitter does not exist"), 2);
}

TEST_F(ParticleEmitterTest, SlotsAreReusedAndClearingTheSystemEmptiesThem) {
    EXPECT_EQ(ParticleEmitter_CountUsed(), 1);
    // New emitters take slots 1 and then 2 after the fixture's slot 0.
    EXPECT_EQ(ParticleEmitter_Create(sys_), 1);
    EXPECT_EQ(ParticleEmitter_Create(sys_), 2);
    ParticleEmitter_Destroy(sys_, 1);
    ParticleEmitter_Destroy(sys_, 1);  // once only
    // Slots 0 and 2 remain, so the second destroy changed nothing.
    EXPECT_EQ(ParticleEmitter_CountUsed(), 2);
    // The freed slot 1 is handed out again before any new slot.
    EXPECT_EQ(ParticleEmitter_Create(sys_), 1);
    // Creating on system -1 fails with -1.
    EXPECT_EQ(ParticleEmitter_Create(-1), -1);
    // Bursts from emitters that are not there do nothing.
    for (int32_t bad : {-1, 3, 9}) ParticleEmitter_Burst(sys_, bad, type_, 5);
    ParticleEmitter_Destroy(sys_, 2);
    ParticleEmitter_Burst(sys_, 2, type_, 5);
    EXPECT_EQ(Particles_Count(sys_), 0);
    ParticleEmitter_Region(sys_, 0, 1, 2, 3, 4, 1, 1);
    // Clearing zeroes the emitter's region and shape but leaves the slot in use.
    ParticleEmitter_Clear(sys_, 0);
    const CParticleEmitter& cleared = ParticleSystem_Get(sys_)->emitters[0];
    EXPECT_TRUE(cleared.exists);
    EXPECT_EQ(cleared.xMax, 0.0f);
    EXPECT_EQ(cleared.shape, 0);
    // part_system_clear leaves no emitter behind.
    Call("part_system_clear", {double(sys_)});
    EXPECT_EQ(ParticleEmitter_CountUsed(), 0);
    EXPECT_EQ(Call("part_emitter_exists", {double(sys_), 0}), 0);
    EXPECT_EQ(Call("part_emitter_create", {double(sys_)}), 0);
    Call("part_emitter_destroy_all", {double(sys_)});
    // Destroying all emitters brings the count back to zero.
    EXPECT_EQ(ParticleEmitter_CountUsed(), 0);
}

}  // namespace

}  // namespace sim_particle_emitter_test
