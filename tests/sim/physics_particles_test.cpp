// Physics particles through their builtins: the buffer export per flag
// combination, groups in the table's slots, region deletes and the step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/foundation/console.h"
#include "engine/room/room.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_particles.h"
#include "engine/sim/simulation.h"
#include "tests/capture_console.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_particles_test {

namespace {

// Drives the particle builtins the way a script would: each one is looked up by name and called
// with real arguments, and the test then checks the particle system on the current room's physics
// world. SetUp gives every test a fresh room that is made current, a new world at update speed 30
// and scale 0.1, a 256-byte growable buffer and a console that records its text. TearDown undoes
// all of these. The tests cover the buffer export for each flag combination, group slots with join
// and delete, and one integration step. Deletes only take effect at the next PhysicsWorldUpdate,
// so counts are read both before and after a step.
class PhysicsParticlesTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        int32_t id = -1;
        // Registers the physics builtins only when the lookup fails, so a run that already
        // registered them does not add them twice.
        if (!Function_Find("physics_world_create", &id)) InitPhysicsFunctions();
        Room_SetCurrent(&room);
        Room_CurrentInstances = &room;
        saved_ = MainConsole;
        MainConsole = &console_;
        // The builtins reach the particles through the current room's physicsWorld, so the world
        // must hang off this room; with scale 0.1 the 5 px radius used below is 0.5 world units.
        room.physicsWorld = new CPhysicsWorld(30, 0.1f);
        buffer_ = Buffer_New(256, BufferKind::Grow, 1);
    }
    void TearDown() override {
        Buffer_Free(buffer_);
        delete room.physicsWorld;
        room.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        MainConsole = saved_;
        InstanceTest::TearDown();
    }
    // Fails the test if the name is unknown or the argument count differs from the builtin's
    // declared count; each double is then wrapped as a real value and the builtin is called with
    // no self or other instance.
    double Call(const char* name, std::vector<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name;
        std::vector<ScriptValue> values;
        for (double v : args) values.push_back(ScriptValue::Real(v));
        ScriptValue result = ScriptValue::Undefined();
        fn(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        // Any result that is not a real, such as undefined from a builtin that returns nothing,
        // comes back as NaN, so it never equals an expected number.
        return result.is(ValueKind::Real) ? result.real : std::nan("");
    }
    // Reaches into the system to read fields the builtins do not expose; it is only valid while
    // the world made in SetUp exists.
    PhysicsParticleSystem& System() { return *room.physicsWorld->particles; }

    CRoom room;
    int32_t buffer_ = -1;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(PhysicsParticlesTest, GetDataWritesEachFlagsValuesPerParticleAndRewinds) {
    // Read back below, these arguments are flags 3, position (10, 20), velocity (1, 2), colour
    // 0x00332211, alpha 0.5 and category 7; the result is the new particle's index.
    EXPECT_EQ(Call("physics_particle_create", {3, 10, 20, 1, 2, 0x00332211, 0.5, 7}), 0.0);
    EXPECT_EQ(Call("physics_particle_create", {4, 30, 40, 0, 0, 0xFF, 1.0, -2}), 1.0);
    Buffer_Standard* b = Buffer_Get(buffer_);
    struct Case {
        uint32_t flags;
        int32_t bytesPerParticle;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {4, 8}, {8, 4}, {16, 4}, {2 | 16, 12}, {31, 28}};
    for (const Case& c : cases) {
        // Filling the buffer with 0xEE shows exactly where the export stopped, and seeking to 8
        // shows that writing starts at the current position rather than at the start.
        std::memset(b->data, 0xEE, static_cast<size_t>(b->size));
        b->Seek(BufferSeek::Start, 8);
        // The builtin answers -1 here, and it must put the buffer position back after writing.
        EXPECT_EQ(Call("physics_particle_get_data", {double(buffer_), double(c.flags)}), -1.0);
        EXPECT_EQ(b->position, 8) << "the position is put back";
        // The last byte of the two particles was written (no value here
        // ends in 0xEE), the next one was not.
        const int32_t end = 8 + 2 * c.bytesPerParticle;
        if (c.bytesPerParticle > 0) {
            EXPECT_NE(b->data[end - 1], 0xEE) << c.flags;
        }
        EXPECT_EQ(b->data[end], 0xEE) << "nothing past the two particles, flags " << c.flags;
    }
    // All five values of particle 0, in order.
    b->Seek(BufferSeek::Start, 0);
    // With flags 31 one particle takes 28 bytes, in the order flags, x, y, vx, vy, colour,
    // category.
    Call("physics_particle_get_data_particle", {0, double(buffer_), 31});
    const uint8_t* d = b->data;
    uint32_t u;
    float f[4];
    int32_t category;
    std::memcpy(&u, d, 4);
    EXPECT_EQ(u, 3u);
    std::memcpy(f, d + 4, 16);
    EXPECT_FLOAT_EQ(f[0], 10.0f);
    EXPECT_FLOAT_EQ(f[1], 20.0f);
    EXPECT_FLOAT_EQ(f[2], 1.0f);
    EXPECT_FLOAT_EQ(f[3], 2.0f);
    std::memcpy(&u, d + 20, 4);
    // The three low colour bytes come back in reverse order, and alpha 0.5 becomes 0.5 * 255 =
    // 127.5, truncated to 127 in the top byte.
    EXPECT_EQ(u, (127u << 24) | (0x11u << 16) | (0x22u << 8) | 0x33u);
    std::memcpy(&category, d + 24, 4);
    EXPECT_EQ(category, 7);

    // An index past the count writes nothing and keeps the position.
    std::memset(b->data, 0xEE, static_cast<size_t>(b->size));
    b->Seek(BufferSeek::Start, 4);
    // Index 2 is one past the last particle, because only indices 0 and 1 exist.
    Call("physics_particle_get_data_particle", {2, double(buffer_), 31});
    EXPECT_EQ(b->position, 4);
    EXPECT_EQ(b->data[4], 0xEE);
    console_.text.clear();
    // An index with no buffer behind it is reported as text on the console, so the captured text
    // is searched.
    Call("physics_particle_get_data", {999, 1});
    EXPECT_NE(console_.text.find("Illegal Buffer Index"), std::string::npos);
}

TEST_F(PhysicsParticlesTest, GroupsTakeTheFirstFreeSlotAndJoinKeepsThemContiguous) {
    // Each call makes one group from a box with half extents 0 at the given x, and returns the
    // slot the group took.
    auto group = [&](double x) {
        Call("physics_particle_group_begin", {0, 0, x, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0});
        Call("physics_particle_group_box", {0, 0});
        return Call("physics_particle_group_end", {});
    };
    Call("physics_particle_set_radius", {5});  // 0.5 world units: stride 0.75
    EXPECT_EQ(group(0), 0.0);
    EXPECT_NEAR(System().pending.halfWidth, 0.1f, 1e-6f) << "a half extent of 0 is one pixel";
    Call("physics_particle_group_begin", {0, 0, 100, 100, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0});
    Call("physics_particle_group_circle", {20});
    EXPECT_EQ(Call("physics_particle_group_end", {}), 1.0);
    const double n0 = Call("physics_particle_group_count", {0});
    const double n1 = Call("physics_particle_group_count", {1});
    EXPECT_EQ(n0, 1.0);
    // A circle of radius 20 px packed at a stride of 0.75 world units (7.5 px) holds well over
    // four particles.
    EXPECT_GT(n1, 4.0);
    Call("physics_particle_create", {0, 500, 500, 0, 0, 0, 1, 0});  // ungrouped, between nothing
    // Joins group 0 into group 1 while an ungrouped particle also exists; afterwards group 1 must
    // still be one unbroken run from first to first + count.
    Call("physics_particle_group_join", {1, 0});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0.0) << "slot 0 is empty";
    EXPECT_EQ(Call("physics_particle_group_count", {1}), n0 + n1);
    const PhysicsParticleGroup* g = System().Group(1);
    // Every particle in group 1's run must carry group 1, which catches a join that only changed
    // the counts.
    for (int32_t i = g->first; i < g->first + g->count; ++i) EXPECT_EQ(System().particles[i].group, 1);
    EXPECT_EQ(group(300), 0.0) << "the next group takes the emptied slot";
    // Group 1 now holds n0 particles at x 0 and n1 particles around x 100, so its centre is the
    // count-weighted mean 100 * n1 / (n0 + n1); for example, 1 and 9 give 90.
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {1}), 100.0 * n1 / (n0 + n1), 1e-2);
    // A slot that never held a group answers 0.
    EXPECT_EQ(Call("physics_particle_group_get_mass", {7}), 0.0);

    // Deleted particles leave at the next step; the deleted group's slot is
    // empty at once.
    const double all = Call("physics_particle_count", {});
    // This count includes group 1, the ungrouped particle and the new one-particle group in slot
    // 0.
    Call("physics_particle_group_delete", {1});
    EXPECT_EQ(Call("physics_particle_group_count", {1}), 0.0);
    EXPECT_EQ(Call("physics_particle_count", {}), all);
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    // Only two particles are left: the ungrouped one at (500, 500) and the single particle of the
    // group at (300, 0).
    EXPECT_EQ(Call("physics_particle_count", {}), 2.0);
    // A circle of radius 5 around (300, 0) covers the group's only particle but not the one at
    // (500, 500).
    Call("physics_particle_delete_region_circle", {300, 0, 5});
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    EXPECT_EQ(Call("physics_particle_count", {}), 1.0);
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0.0);
}

TEST_F(PhysicsParticlesTest, ParticlesFallWithTheWorldAndObeyTheirSettings) {
    room.physicsWorld->SetGravity(0.0f, 10.0f);
    Call("physics_particle_set_damping", {0});
    Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0});
    // World gravity of 10 acts on particles scaled by 0.5, giving 5 units per second squared.
    Call("physics_particle_set_gravity_scale", {0.5});
    PhysicsWorldUpdate(room.physicsWorld, 30, false);
    // One step of 1/30 s updates velocity before position: vy = 5/30, then y = vy / 30 = 5/900.
    EXPECT_NEAR(System().particles[0].vy, 5.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(System().particles[0].y, 5.0f / 900.0f, 1e-6f);
    // One particle already exists, so a maximum of 1 leaves no room and the next create answers
    // -1.
    Call("physics_particle_set_max_count", {1});
    EXPECT_EQ(Call("physics_particle_create", {0, 0, 0, 0, 0, 0, 1, 0}), -1.0);
    // Radii are given in pixels: 5 was 0.5 world units at scale 0.1, so 10 is 1 unit.
    Call("physics_particle_set_radius", {0});
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 10.0, 1e-4) << "a radius of nothing is refused";
    // Sets the flags of particle index 0, which the test reads back from the particle record.
    Call("physics_particle_set_category_flags", {0, 9});
    EXPECT_EQ(System().particles[0].flags, 9u);
}

}  // namespace

}  // namespace sim_physics_particles_test
