// Physics debug drawing through the vertex batch on the recording device.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <vector>

#include "engine/draw/primitive_2d.h"
#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/sim/physics.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/instance/instance_fixture.h"

namespace sim_physics_debug_draw_test {

namespace {

// Each test starts with one object type, a recording device of 640 x 480, the builtin textures and
// a triangle-list batch of up to 3000 vertices, emptied and flushed so vertex counts start at
// zero, and a fresh physics world in which one world unit shows as ten pixels.
class PhysicsDebugDrawTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        AddObject(0);
        Prepare();
        RecordingDevice_Start(640, 480);
        Texture_InitBuiltins();
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, sizeof(BatchVertex), 3000);
        Batch_Reset();
        Batch_Flush();
        world_ = new CPhysicsWorld(30, 0.1f);
    }
    void TearDown() override {
        // The world is deleted before the batch is reset and the device stopped, so nothing it
        // owns outlives the device.
        delete world_;
        Batch_Reset();
        RecordingDevice_Stop();
        InstanceTest::TearDown();
    }
    CPhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsDebugDrawTest, FlagsMapToTheLibraryBitsAndDrawThroughTheBatch) {
    // Script flag values against the library's debug-draw bits: 16 and 32 have no library bit, 4
    // and 8 swap places with 16 and 4, and 127 is the union of the rest, 1 + 2 + 16 + 4 + 8 = 31.
    struct Case {
        uint32_t script, library;
    } cases[] = {{1, 1}, {2, 2}, {4, 16}, {8, 4}, {16, 0}, {32, 0}, {64, 8}, {127, 31}};
    for (const Case& c : cases) EXPECT_EQ(Physics_DebugBits(c.script), c.library) << c.script;

    PhysicsShapeDesc box;
    box.kind = PhysicsShapeDesc::Box;
    box.halfWidth = box.halfHeight = 1.0f;
    CInstance* i = new CInstance(100001, 0, true, 50, 50);
    room_.InsertByDepth(i);
    // A body with the default density, drawn below as static, centred at (50, 50) pixels, that is
    // at (5, 5) world units.
    ASSERT_EQ(world_->CreateBody(box, i, 0, 0), 0);

    // Only bits that map to nothing are asked for, so the library is given no drawing to do.
    world_->DrawDebug(16 | 32);
    EXPECT_EQ(Batch_VertexCount(), 0) << "bits with no library drawing draw nothing";
    world_->DrawDebug(1);
    EXPECT_EQ(Batch_VertexCount(), 6) << "a filled box is two triangles";
    Batch_Reset();
    // Drawing one object outlines its shape with lines instead of filling it, and adds its joints'
    // lines after the outline.
    world_->DrawObject(i->physicsObject);
    EXPECT_EQ(Batch_VertexCount(), 8) << "the box outline is four lines";
}

TEST_F(PhysicsDebugDrawTest, TheLibrarysColoursAndOneBodysJointsReachTheBatch) {
    PhysicsShapeDesc box;
    box.kind = PhysicsShapeDesc::Box;
    box.halfWidth = box.halfHeight = 1.0f;
    CInstance* a = new CInstance(100001, 0, true, 50, 50);
    CInstance* b = new CInstance(100002, 0, true, 150, 50);
    room_.InsertByDepth(a);
    room_.InsertByDepth(b);
    ASSERT_EQ(world_->CreateBody(box, a, 0, 0), 0);
    // Only the second body gets a density, so the two are drawn in different colours.
    box.density = 1.0f;
    ASSERT_EQ(world_->CreateBody(box, b, 0, 0), 0);

    // Each component of the library's colour times 256, at most 255, red
    // lowest; the draw alpha is kept. The newest body first: awake dynamic
    // (0.9, 0.7, 0.7), then static (0.5, 0.9, 0.5).
    Draw_SetAlpha(0.25f);
    // Only the alpha byte is kept; the assertion below makes sure that it really differs from
    // fully opaque.
    const uint32_t alpha = Draw_GetColour() & 0xFF000000u;
    ASSERT_NE(alpha, 0xFF000000u);
    world_->DrawDebug(1);
    Draw_SetAlpha(1.0f);
    ASSERT_EQ(Batch_VertexCount(), 12);
    const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
    // 0.9 x 256 = 230.4, giving 0xE6 in the lowest byte, and 0.7 x 256 = 179.2, giving 0xB3 twice.
    EXPECT_EQ(v[0].colour, alpha | 0xB3B3E6u);
    EXPECT_EQ(v[6].colour, alpha | 0x80E680u);
    // Body b sits at 150 pixels with a half width of one world unit, ten pixels, so its first
    // corner is at 150 - 10 = 140.
    EXPECT_NEAR(v[0].x, 140.0f, 0.6f) << "world units shown in pixels";
    Batch_Reset();

    b2Body* ba = a->physicsObject->body.handle;
    b2Body* bb = b->physicsObject->body.handle;
    const b2Vec2 anchorA(6.0f, 5.0f), anchorB(14.0f, 5.0f);
    b2RevoluteJointDef rev;
    rev.Initialize(ba, bb, anchorA);
    b2PrismaticJointDef pri;
    pri.Initialize(ba, bb, anchorA, b2Vec2(1.0f, 0.0f));
    b2DistanceJointDef dis;
    dis.Initialize(ba, bb, anchorA, anchorB);
    b2PulleyJointDef pul;
    pul.Initialize(ba, bb, b2Vec2(5.0f, 0.0f), b2Vec2(15.0f, 0.0f), b2Vec2(5.0f, 5.0f), b2Vec2(15.0f, 5.0f), 1.0f);
    b2WeldJointDef weld;
    weld.Initialize(ba, bb, anchorA);
    struct Case {
        const char* kind;
        b2JointDef* def;
        // The joint's lines after the box's four: their end points, pixels.
        std::vector<float> lines;
    } cases[] = {
        {"revolute", &rev, {58, 48, 62, 52, 58, 52, 62, 48}},
        {"prismatic", &pri, {60, 50, 50, 50}},
        {"distance", &dis, {60, 50, 140, 50}},
        {"pulley", &pul, {50, 50, 50, 0, 50, 0, 150, 0}},
        {"weld", &weld, {}},
    };
    for (const Case& c : cases) {
        // Joints are made directly in the library world; each one is destroyed at the end of its
        // case, so body a has only one joint when it is drawn.
        b2Joint* j = world_->world->CreateJoint(c.def);
        Batch_Reset();
        world_->DrawObject(a->physicsObject);
        // Each pair of floats is one vertex, so the revolute's four pairs are two lines added to
        // the outline's 8 vertices.
        ASSERT_EQ(Batch_VertexCount(), 8 + static_cast<int>(c.lines.size() / 2)) << c.kind;
        // The lines are read as ColourVertex, and the box outline's 8 vertices are skipped.
        const auto* line = reinterpret_cast<const ColourVertex*>(Batch_Memory()) + 8;
        for (size_t k = 0; k < c.lines.size() / 2; ++k) {
            EXPECT_NEAR(line[k].x, c.lines[2 * k], 0.6f) << c.kind << " " << k;
            EXPECT_NEAR(line[k].y, c.lines[2 * k + 1], 0.6f) << c.kind << " " << k;
        }
        world_->world->DestroyJoint(j);
    }
}

}  // namespace

}  // namespace sim_physics_debug_draw_test
