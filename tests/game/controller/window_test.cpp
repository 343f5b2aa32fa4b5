// Window scale and zoom: the fitting and zoom scales for the window sizes
// the game meets, the alarm chain's stages in order with their timing, the
// resolution poll, compatible mode, the mask surfaces of Draw Begin, and
// the music switch and resolution poll carrying on across a room change
// asked for while the alarms run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"

namespace game_window_test {

using ctltest::Alarm;
using ctltest::Controller;
using ctltest::Num;
using ctltest::SetAlarm;
using gs::Val;
using harness::GameHarness;
using libtest::Script;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class ControllerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        ctrl = Controller(h);
        ASSERT_NE(ctrl, nullptr);
    }
    void Target(double w, double hgt) {
        libtest::SetInstanceVar(ctrl, v::targetwidth, w);
        libtest::SetInstanceVar(ctrl, v::targetheight, hgt);
    }
    // The step (counted from 1) at which each of the log's lines first
    // appears, running up to `steps` steps.
    std::vector<int> StepsOf(const std::vector<std::string>& lines, int steps) {
        std::vector<int> at(lines.size(), -1);
        for (int s = 1; s <= steps; ++s) {
            h.Step(1);
            for (size_t i = 0; i < lines.size(); ++i)
                if (at[i] < 0 && h.Calls().Count(lines[i]) > 0) at[i] = s;
        }
        return at;
    }

    GameHarness h;
    DVObjectBase* ctrl = nullptr;
};

TEST_F(ControllerWindow, ScalesForTheWindowSizesTheGameMeets) {
    struct Case {
        double w, hgt;
        double fitting, snapped;
        double zoom[3];  // for zoom 0, 0.5 and 1
    };
    const Case cases[] = {
        {1280, 720, 1, 1, {1, 1, 1}},
        {1920, 1080, 1.5, 1.5, {1, 1.25, 1.5}},
        {1366, 768, 768.0 / 720, 1.05, {1, 1, 1.05}},
        {1440, 900, 1.125, 1.1, {1, 1.05, 1.1}},
        {3840, 2160, 3, 3, {1, 2, 3}},
        {1000, 600, 0.78125, 0.75, {0.75, 0.75, 0.75}},
    };
    for (const Case& c : cases) {
        Target(c.w, c.hgt);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.hgt);
        EXPECT_NEAR(Num(Script(krl_Script_calculate_scale)), c.fitting, 1e-9);
        EXPECT_NEAR(Num(Script(krl_Script_calculate_scale, 1)), c.snapped, 1e-9);
        const double zooms[] = {0, 0.5, 1};
        for (int z = 0; z < 3; ++z)
            EXPECT_NEAR(Num(Script(krl_Script_calculate_zoomscale, zooms[z])), c.zoom[z], 1e-9) << zooms[z];
    }
    h.SetGlobal(v::compatiblescale, 1);
    Target(1920, 1080);
    EXPECT_EQ(Num(Script(krl_Script_calculate_scale)), 1);
}

// 5 steps to the correction, 2 to the camera, 5 to the surface, 2 to the
// poll; the camera shows the base area centred and moved by the offset.
TEST_F(ControllerWindow, TheChainRunsItsStagesInOrder) {
    h.Step(3);
    h.SetGlobal(v::camx, 10);
    h.SetGlobal(v::camy, -6);
    h.Calls().Clear();
    Script(krl_Script_overwrite_scale, 5);
    EXPECT_EQ(Alarm(ctrl, 7), 5);
    EXPECT_EQ(Alarm(ctrl, 8), -1);
    EXPECT_EQ(Alarm(ctrl, 9), -1);
    EXPECT_EQ(Alarm(ctrl, 10), -1);
    const std::vector<int> at = StepsOf({"window_set_size", "camera_set_view_size", "surface_resize"}, 14);
    EXPECT_EQ(at, (std::vector<int>{5, 7, 12}));
    EXPECT_THAT(h.Log(), HasSubstr("Corrected resolution to 1280x720\n"));
    const auto size = h.Calls().Named("camera_set_view_size");
    EXPECT_EQ(size.at(0).Num(1), 1280);
    EXPECT_EQ(size.at(0).Num(2), 720);
    const auto pos = h.Calls().Named("camera_set_view_pos");
    EXPECT_EQ(pos.at(0).Num(1), 10);
    EXPECT_EQ(pos.at(0).Num(2), -6);
    const auto resize = h.Calls().Named("surface_resize");
    EXPECT_EQ(resize.at(0).Num(1), 1280);
    EXPECT_EQ(resize.at(0).Num(2), 720);
    EXPECT_EQ(Num(h.Global(v::scale)), 1);
    EXPECT_EQ(Alarm(ctrl, 10), 10) << "the poll found nothing and waits 10 steps";
    const auto gui = h.Calls().Named("display_set_gui_maximize");
    ASSERT_FALSE(gui.empty());
    EXPECT_EQ(libtest::Args(gui.back()), (std::vector<double>{1, 1, 0, 0}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(ControllerWindow, OddSizesShiftTheGuiByHalfAPixel) {
    struct Case {
        double w, hgt, xo, yo;
    };
    for (const Case c : {Case{1281, 720, -0.5, 0}, Case{1280, 721, 0, -0.5}, Case{961, 541, -0.5, -0.5}}) {
        Target(c.w, c.hgt);
        h.Calls().Clear();
        Script(krl_Script_rescale_ui);
        EXPECT_EQ(libtest::Args(h.Calls().Named("display_set_gui_maximize").at(0)),
                  (std::vector<double>{1, 1, c.xo, c.yo}));
    }
}

TEST_F(ControllerWindow, APollThatFindsAChangeRestartsTheChain) {
    h.Step(1);
    h.Call("window_set_size", {1000, 600});
    h.Step(1);
    SetAlarm(ctrl, 10, 1);
    h.Step(1);
    EXPECT_THAT(h.Log(), HasSubstr("Resolution change detected: 1000x600 new, 1280x720old\n"));
    EXPECT_EQ(Alarm(ctrl, 7), 5);
    EXPECT_EQ(Alarm(ctrl, 10), -1);
}

TEST_F(ControllerWindow, CompatibleModeStopsTheChain) {
    h.SetGlobal(v::compatiblescale, 1);
    Script(krl_Script_overwrite_scale, 1);
    h.Step(2);
    for (const int a : {7, 8, 9, 10}) EXPECT_EQ(Alarm(ctrl, a), -1) << a;
    EXPECT_THAT(h.Log(), ::testing::Not(HasSubstr("Corrected resolution")));
    SetAlarm(ctrl, 10, 1);
    h.Step(2);
    EXPECT_EQ(Alarm(ctrl, 10), -1) << "detection ends";
}

TEST_F(ControllerWindow, FullscreenSwitchArmsTheCorrection) {
    h.Calls().Clear();
    libtest::ScriptOn(ctrl, krl_Script_toggle_fullscreen);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::fullscreen)), 1);
    EXPECT_EQ(Alarm(ctrl, 7), 15);
    EXPECT_EQ(h.Calls().Named("window_set_fullscreen").at(0).Num(0), 1);
}

// After the first Draw Begin the four masks exist at their sizes; a lost
// one comes back alone.
TEST_F(ControllerWindow, MaskSurfacesAreMadeOnceAndRemadeWhenLost) {
    ASSERT_EQ(Num(h.Global(v::shaderssupported)), 1);
    h.Step(1);
    struct Mask {
        gs::GameVar var;
        double size;
    };
    const Mask masks[] = {{v::clip_mask, 256}, {v::flashlight_mask, 1024}, {v::circle_surface, 256},
                          {v::circle_surface_dark, 256}};
    for (const Mask& m : masks) {
        const Val s = h.Global(m.var);
        ASSERT_EQ(Num(h.Call("surface_exists", {s})), 1) << m.var.slot;
        EXPECT_EQ(Num(h.Call("surface_get_width", {s})), m.size);
        EXPECT_EQ(Num(h.Call("surface_get_height", {s})), m.size);
    }
    const Val clip = h.Global(v::clip_mask);
    const Val ring = h.Global(v::circle_surface);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(h.Calls().Count("surface_create"), 0) << "present masks are left alone";
    h.Call("surface_free", {ring});
    h.Step(1);
    EXPECT_EQ(h.Calls().Count("surface_create"), 1);
    EXPECT_EQ(Num(h.Call("surface_exists", {h.Global(v::circle_surface)})), 1);
    EXPECT_EQ(Num(h.Global(v::clip_mask)), Num(clip));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A room change asked for in the step in which the controller's alarms
// fire: the music still switches and the poll still re-arms, and both go
// on in the new room.
TEST_F(ControllerWindow, MusicSwitchAndResolutionPollRunAcrossARoomChange) {
    h.Step(6);
    libtest::SetInstanceVar(ctrl, v::audionext, 9);
    SetAlarm(ctrl, 11, 1);
    SetAlarm(ctrl, 10, 1);
    h.Call("room_goto", {rm::LevelSelect});
    h.Step(1);
    EXPECT_EQ(h.Room(), rm::LevelSelect);
    ctrl = Controller(h);
    ASSERT_NE(ctrl, nullptr) << "the controller carries over";
    // The step that changed rooms ended before its alarms; they are not lost.
    EXPECT_EQ(Alarm(ctrl, 11), 1);
    EXPECT_EQ(Alarm(ctrl, 10), 1);
    h.Step(1);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::audioplay)), 9);
    EXPECT_EQ(Alarm(ctrl, 10), 10);
    // And later, from inside the room change's own alarm stage.
    libtest::SetInstanceVar(ctrl, v::audionext, 11);
    SetAlarm(ctrl, 11, 3);
    h.Call("room_goto", {rm::KeyMap});
    h.Step(1);
    EXPECT_EQ(h.Room(), rm::KeyMap);
    ctrl = Controller(h);
    h.Step(10);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::audioplay)), 11);
    EXPECT_GE(Alarm(ctrl, 10), 1) << "the poll keeps re-arming";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_window_test
