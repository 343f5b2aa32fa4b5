// The window's drawing rectangle, the window-room mappings through view
// ports and the GUI transform, on tables of cases.
#include <gtest/gtest.h>

#include "engine/foundation/game_header.h"
#include "engine/foundation/matrix4.h"
#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/draw_room.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "tests/engine_fixture.h"

namespace room_view_port_test {

namespace {

class ViewPortTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ViewPort_Init();
        savedFlags_ = Header_State().header.infoFlags;
        savedFormat2_ = Header_State().format2;
        Header_StateForLoad().format2 = false;
        room_.width = 640;
        room_.height = 480;
    }
    void TearDown() override {
        Room_SetCurrent(nullptr);
        ViewPort_Init();
        Header_StateForLoad().header.infoFlags = savedFlags_;
        Header_StateForLoad().format2 = savedFormat2_;
        {
            WindowMetrics m = Window_Metrics();
            m.device.width = m.device.height = 0;
            Window_SetMetrics(m);
        }
        {
            InputStepState step = IO_StepState();
            step.mouseX = step.mouseY = 0;
            IO_SetStepState(step);
        }
        EngineTest::TearDown();
    }
    // A window of w x h showing a surface of sw x sh; keep aspect as given.
    static void Frame(int32_t w, int32_t h, int32_t sw, int32_t sh, bool keepAspect) {
        {
            WindowMetrics m = Window_Metrics();
            m.device.width = w;
            m.device.height = h;
            Window_SetMetrics(m);
        }
        g_AppSurface.inUse = true;
        g_AppSurface.width = sw;
        g_AppSurface.height = sh;
        Header_StateForLoad().header.infoFlags = keepAspect ? 0x10u : 0u;
    }
    CRoom room_;
    uint32_t savedFlags_ = 0;
    bool savedFormat2_ = false;
};

TEST_F(ViewPortTest, DrawRectangleLetterboxesTheSurfaceWhenTheAspectIsKept) {
    struct Case {
        int32_t w, h;
        bool keep;
        int32_t expected[4];
    } cases[] = {
        {1280, 720, true, {160, 0, 1120, 720}},   // wider window: bars left and right
        {1280, 1024, true, {0, 32, 1280, 992}},   // taller window: bars above and below
        {1280, 720, false, {0, 0, 1280, 720}},    // stretched to the window
        {640, 480, true, {0, 0, 640, 480}},       // same aspect: no bars
    };
    for (const Case& c : cases) {
        Frame(c.w, c.h, 640, 480, c.keep);
        int32_t r[4] = {-1, -1, -1, -1};
        Window_GetDrawRect(&r[0], &r[1], &r[2], &r[3]);
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.expected, c.expected + 4))
            << c.w << "x" << c.h << " keep " << c.keep;
    }
}

TEST_F(ViewPortTest, WindowPointsMapToRoomPoints) {
    Room_SetCurrent(&room_);
    // Without views the room fills the letterboxed rectangle.
    Frame(1280, 720, 640, 480, true);
    float rx = 0, ry = 0;
    View_WindowToRoom(640, 360, &rx, &ry);
    EXPECT_EQ(rx, 320.0f);
    EXPECT_EQ(ry, 240.0f);

    // A view at (100, 50) of 320 x 240 in a port of 640 x 480.
    Frame(640, 480, 640, 480, false);
    room_.viewsEnabled = true;
    room_.views[0].visible = true;
    ViewPort_Set(0, -1, -1, 0, 0, 640, 480, 100, 50, 320, 240, 0);
    View_WindowToRoom(320, 240, &rx, &ry);
    EXPECT_EQ(rx, 260.0f);
    EXPECT_EQ(ry, 170.0f);
    EXPECT_EQ(ViewPort_FindAtWindow(320, 240), 0);

    // Overlapping views: the higher index wins.
    room_.views[3].visible = true;
    ViewPort_Set(3, -1, -1, 0, 0, 640, 480, 1000, 1000, 640, 480, 0);
    EXPECT_EQ(ViewPort_FindAtWindow(320, 240), 3);
    View_WindowToRoom(320, 240, &rx, &ry);
    EXPECT_EQ(rx, 1320.0f);

    // Room point back to port coordinates, and a turned view.
    struct Case {
        float angle, roomX, roomY;
        int32_t x, y;
    } cases[] = {
        {0.0f, 260.0f, 170.0f, 320, 240},
        {0.0f, 100.0f, 50.0f, 0, 0},
        {90.0f, 260.0f, 170.0f, 320, 240},  // the centre stays where it is
        {180.0f, 100.0f, 50.0f, 640, 480},  // the corner goes to the opposite corner
    };
    for (const Case& c : cases) {
        ViewPort_Set(0, -1, -1, 0, 0, 640, 480, 100, 50, 320, 240, c.angle);
        int32_t x = 0, y = 0;
        ViewPort_RoomToWindow(0, c.roomX, c.roomY, &x, &y);
        EXPECT_EQ(x, c.x) << "angle " << c.angle;
        EXPECT_EQ(y, c.y) << "angle " << c.angle;
    }
    // Slots out of range or not in use leave the point untouched.
    rx = ry = -7.0f;
    ViewPort_WindowToRoom(32, 10, 10, &rx, &ry);
    ViewPort_WindowToRoom(5, 10, 10, &rx, &ry);
    EXPECT_EQ(rx, -7.0f);
    int32_t x = 0, y = 0;
    ViewPort_RoomToWindow(-1, 10.4f, 10.6f, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 11);
}

TEST_F(ViewPortTest, ViewsEnabledWithNoVisibleViewKeepTheMappingSane) {
    Room_SetCurrent(&room_);
    Frame(640, 480, 640, 480, false);
    room_.viewsEnabled = true;
    Room_UpdateViews();
    // No port union: the scales stay 1 instead of tiny negative numbers.
    EXPECT_EQ(g_PortScaleX, 1.0f);
    EXPECT_EQ(g_PortScaleY, 1.0f);
    EXPECT_EQ(ViewPort_FindAtWindow(100, 100), -1);
    float rx = 0, ry = 0;
    View_WindowToRoom(100, 50, &rx, &ry);
    EXPECT_EQ(rx, 100.0f);
    EXPECT_EQ(ry, 50.0f);
    {
        InputStepState step = IO_StepState();
        step.mouseX = 30;
        step.mouseY = 40;
        IO_SetStepState(step);
    }
    EXPECT_EQ(View_DeviceRoomX(0), 30);
    EXPECT_EQ(View_DeviceRoomY(0), 40);
    EXPECT_EQ(View_DeviceRoomX(10), 0);
}

TEST_F(ViewPortTest, TwoViewsSideBySideScaleIntoAWideSurface) {
    Room_SetCurrent(&room_);
    Frame(1280, 480, 1280, 480, false);
    room_.viewsEnabled = true;
    for (int i = 0; i < 2; ++i) {
        RoomView& v = room_.views[i];
        v.visible = true;
        v.xport = 320 * i;
        v.yport = 0;
        v.wport = 320;
        v.hport = 240;
        v.wview = 320;
        v.hview = 240;
        v.object = -1;
    }
    Room_UpdateViews();
    EXPECT_EQ(g_PortScaleX, 2.0f);
    EXPECT_EQ(g_PortScaleY, 2.0f);
    EXPECT_TRUE(g_ViewPorts[0].inUse);
    EXPECT_TRUE(g_ViewPorts[1].inUse);
    EXPECT_EQ(g_ViewPortCount, 2);
    // The window point (700, 100) lies in the second view's drawn port
    // (640 .. 1280), 30 room pixels into it.
    EXPECT_EQ(ViewPort_FindAtWindow(700, 100), 1);
}

TEST_F(ViewPortTest, AFollowingViewMovesAtMostItsSpeedAndStaysInTheRoom) {
    Room_SetCurrent(&room_);
    room_.width = 2000;
    room_.viewsEnabled = true;
    RoomView& v = room_.views[0];
    v.visible = true;
    v.wview = 640;
    v.hview = 480;
    v.hborder = 32;
    v.vborder = 32;
    v.hspeed = 4;
    v.vspeed = -1;
    CInstance target(100001, -1, false, 1000.0f, 100.0f);
    Instance_AddToIdMap(&target);
    v.object = 100001;
    Room_UpdateViews();
    EXPECT_EQ(v.xview, 4.0f) << "limited to 4 per update";
    v.hspeed = -1;
    Room_UpdateViews();
    EXPECT_EQ(v.xview, 1000.0f + 32.0f - 640.0f) << "the target 32 from the right edge";
    target.x = 1990.0f;
    Room_UpdateViews();
    EXPECT_EQ(v.xview, 2000.0f - 640.0f) << "clamped to the room";
    Instance_RemoveFromIdMap(&target);
}

TEST_F(ViewPortTest, GuiTransformMapsTheWindowOntoTheGuiSize) {
    Frame(1280, 720, 640, 480, true);
    Gui_SetSize(320, 240);
    Matrix4 view, inverse;
    float t[4];
    GUI_BuildTransform(&view, &inverse, t);
    // The letterbox (160 .. 1120) holds 320 GUI pixels: scale 3.
    EXPECT_FLOAT_EQ(t[0], 3.0f);
    EXPECT_FLOAT_EQ(t[1], 3.0f);
    // Window to GUI through the inverse: the letterbox corner is GUI (0, 0).
    for (int i = 0; i < 16; ++i) g_WindowToGuiMatrix[i] = inverse.m[i];
    float gx = 0, gy = 0;
    Device_WindowToGui(160.0f, 0.0f, &gx, &gy);
    EXPECT_NEAR(gx, 0.0f, 1e-3f);
    EXPECT_NEAR(gy, 0.0f, 1e-3f);
    Device_WindowToGui(1120.0f, 720.0f, &gx, &gy);
    EXPECT_NEAR(gx, 320.0f, 1e-3f);
    EXPECT_NEAR(gy, 240.0f, 1e-3f);
    Touch_ResetGuiSettings();
    for (int i = 0; i < 16; ++i) g_WindowToGuiMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

}  // namespace room_view_port_test
