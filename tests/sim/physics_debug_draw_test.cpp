// Physics debug drawing through the vertex batch on the recording device.
#include <gtest/gtest.h>

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/sim/physics.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/instance/instance_fixture.h"

namespace {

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
        delete world_;
        Batch_Reset();
        RecordingDevice_Stop();
        InstanceTest::TearDown();
    }
    CPhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsDebugDrawTest, FlagsMapToTheLibraryBitsAndDrawThroughTheBatch) {
    struct Case {
        uint32_t script, library;
    } cases[] = {{1, 1}, {2, 2}, {4, 16}, {8, 4}, {16, 0}, {32, 0}, {64, 8}, {127, 31}};
    for (const Case& c : cases) EXPECT_EQ(Physics_DebugBits(c.script), c.library) << c.script;

    PhysicsShapeDesc box;
    box.kind = PhysicsShapeDesc::Box;
    box.halfWidth = box.halfHeight = 1.0f;
    CInstance* i = new CInstance(100001, 0, true, 50, 50);
    room_.InsertByDepth(i);
    ASSERT_EQ(world_->CreateBody(box, i, 0, 0), 0);

    world_->DrawDebug(16 | 32);
    EXPECT_EQ(Batch_VertexCount(), 0) << "bits with no library drawing draw nothing";
    world_->DrawDebug(1);
    EXPECT_EQ(Batch_VertexCount(), 6) << "a filled box is two triangles";
    Batch_Reset();
    world_->DrawObject(i->physicsObject);
    EXPECT_EQ(Batch_VertexCount(), 8) << "the box outline is four lines";
}

}  // namespace
