// Cameras: following a target, the visible area handed to the graphics
// core, the view cache and the manager's room start and end.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/instance/instance.h"
#include "engine/room/camera_manager.h"
#include "engine/room/room.h"
#include "tests/engine_fixture.h"

namespace room_camera_test {

namespace {

class CameraTest : public EngineTest {
protected:
    // The room is 2000 by 480 and set current, so following cameras are clamped to its size.
    // TearDown clears it before room_ is destroyed.
    void SetUp() override {
        EngineTest::SetUp();
        room_.width = 2000;
        room_.height = 480;
        Room_SetCurrent(&room_);
    }
    void TearDown() override {
        Room_SetCurrent(nullptr);
        EngineTest::TearDown();
    }
    // Cameras come from the manager. RebuildView runs after the fields are set so that the
    // matrices match the rectangle before a test reads them.
    CCamera* Make(float x, float y, float w, float h) {
        CCamera* c = Camera_Manager().CreateCamera();
        c->viewX = x;
        c->viewY = y;
        c->viewWidth = w;
        c->viewHeight = h;
        c->RebuildView();
        return c;
    }
    CRoom room_;
};

TEST_F(CameraTest, FollowingKeepsTheBorderMovesAtItsSpeedAndStaysInTheRoom) {
    // Target 100001 is at x 1000 and is put in the id map so that camera->target can find it.
    CInstance target(100001, -1, false, 1000.0f, 100.0f);
    Instance_AddToIdMap(&target);
    // Traces for width 640 and border 32: the target stays 32 from the right edge, giving 1000 +
    // 32 - 640 = 392. Speed 4 from 0 reaches only 4. A border of 320 gives 680. A 2400-wide view
    // is aligned to the room's right edge at -400.
    struct Case {
        const char* what;
        float startX, width, border, speed, targetX;
        uint32_t targetFlags;
        float expectedX;
    } cases[] = {
        {"border 32 from the right edge", 0, 640, 32, -1, 1000, 0, 1000 + 32 - 640},
        {"speed 4 per update", 0, 640, 32, 4, 1000, 0, 4},
        {"a border of half the width centres", 0, 640, 320, -1, 1000, 0, 1000 - 320},
        {"a view wider than the room ends at a negative x", 0, 2400, 32, -1, 1000, 0, 2000 - 2400},
        {"a deactivated target is not followed", 77, 640, 32, -1, 1000, InstanceFlag::Deactivated, 77},
        {"a target marked for destruction is not followed", 77, 640, 32, -1, 1000, InstanceFlag::Deleted, 77},
    };
    for (const Case& c : cases) {
        CCamera* camera = Make(c.startX, 0, c.width, 480);
        camera->borderX = c.border;
        camera->speedX = c.speed;
        camera->speedY = -1;
        camera->target = 100001;
        target.x = c.targetX;
        // Both flags are cleared before the case's own are added, so one case's flag does not
        // carry into the next.
        target.flags = (target.flags & ~(InstanceFlag::Deactivated | InstanceFlag::Deleted)) | c.targetFlags;
        camera->Update();
        EXPECT_FLOAT_EQ(camera->viewX, c.expectedX) << c.what;
        Camera_Manager().DestroyCamera(camera->id);
    }
    // The flags are cleared and the instance is unmapped before the stack target goes out of
    // scope.
    target.flags &= ~(InstanceFlag::Deactivated | InstanceFlag::Deleted);
    Instance_RemoveFromIdMap(&target);
}

TEST_F(CameraTest, AnObjectTargetWithNoInstanceLeavesTheCameraWhereItIs) {
    CCamera* camera = Make(50, 0, 640, 480);
    // No instance has id 12345, so Update finds no target and viewX stays at 50.
    camera->target = 12345;  // names no object
    camera->Update();
    EXPECT_EQ(camera->viewX, 50.0f);
}

// At angle 0 the view covers x 100 to 420 and y 50 to 290, with a tolerance of 1. A 90-degree turn
// keeps the centre (260, 170) and swaps the size to 240 by 320, giving 140, 10, 380, 330.
TEST_F(CameraTest, ApplyHandsTheViewRectangleToTheGraphicsCore) {
    struct Case {
        float angle;
        int32_t rect[4];
    } cases[] = {
        {0.0f, {99, 49, 421, 291}},
        // A quarter turn shows a 240 x 320 area around the same centre.
        {90.0f, {140, 10, 380, 330}},
    };
    for (const Case& c : cases) {
        CCamera* camera = Camera_Manager().CreateCamera();
        camera->viewX = 100;
        camera->viewY = 50;
        camera->viewWidth = 320;
        camera->viewHeight = 240;
        camera->angle = c.angle;
        // dirty is set so that Apply rebuilds the matrices; Apply clears it afterwards.
        camera->dirty = true;
        camera->Apply();
        EXPECT_FALSE(camera->dirty);
        int32_t r[4];
        Graphics_GetVisibleBounds(r);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 1) << "angle " << c.angle << " edge " << i;
        Camera_Manager().DestroyCamera(camera->id);
    }
    // A perspective projection reports the whole room.
    CCamera* camera = Make(100, 50, 320, 240);
    // After BuildPerspectiveView the camera is no longer 2D, and the bounds reported by Apply span
    // the whole 2000-wide room.
    camera->BuildPerspectiveView(260, 170);
    EXPECT_FALSE(camera->Is2D());
    camera->Apply();
    int32_t r[4];
    Graphics_GetVisibleBounds(r);
    EXPECT_LE(r[0], 0);
    EXPECT_GE(r[2], 2000);
}

TEST_F(CameraTest, TheViewCacheGivesTheSameMatricesForARectangleSeenBefore) {
    // The fixture's reset left the cache empty.
    CCamera* camera = Make(0, 0, 10, 10);
    // A different rectangle changes the translation entry m[12]. Asking again for the first
    // rectangle gives identical matrices and restores viewX, while the camera's id stays
    // non-negative.
    Camera_SetViewArea(camera, 10, 20, 300, 200, 0);
    const Matrix4 view = camera->view;
    Camera_SetViewArea(camera, 50, 60, 100, 100, 0);
    EXPECT_NE(camera->view.m[12], view.m[12]);
    Camera_SetViewArea(camera, 10, 20, 300, 200, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera->view.m[i], view.m[i]);
    EXPECT_EQ(camera->viewX, 10.0f);
    EXPECT_GE(camera->id, 0) << "the cached copy does not take the camera's id";
}

TEST_F(CameraTest, RoomEndDestroysOnlyUnkeptRoomCamerasAndTheActiveOneGoes) {
    // Only cameras that are room-made and not kept are destroyed by RoomEnd; script-made and kept
    // cameras survive. RoomStart creates the script instance and RoomEnd removes it along with the
    // active camera.
    CCamera* scriptMade = Camera_Manager().CreateCamera();
    CCamera* ordinary = Camera_Manager().CreateCamera();
    ordinary->roomMade = true;
    CCamera* kept = Camera_Manager().CreateCamera();
    kept->roomMade = true;
    kept->kept = true;
    const int32_t ordinaryId = ordinary->id, keptId = kept->id, scriptId = scriptMade->id;
    room_.views[0].camera = ordinaryId;
    Camera_Manager().RoomStart();
    ASSERT_NE(Camera_Manager().ScriptInstance(), nullptr);
    Camera_Manager().SetActiveCamera(ordinaryId);
    Camera_Manager().RoomEnd();
    EXPECT_EQ(Camera_Manager().ScriptInstance(), nullptr);
    EXPECT_EQ(Camera_Manager().GetActiveCamera(), nullptr);
    EXPECT_EQ(Camera_Manager().GetCamera(ordinaryId), nullptr);
    EXPECT_NE(Camera_Manager().GetCamera(keptId), nullptr);
    EXPECT_NE(Camera_Manager().GetCamera(scriptId), nullptr);
    // The freed slot's id goes to the next camera made.
    EXPECT_EQ(Camera_Manager().CreateCamera()->id, ordinaryId);
}

}  // namespace

}  // namespace room_camera_test
