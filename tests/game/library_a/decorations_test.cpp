// The decorative objects and the blend toggles in a room of their own: what
// they draw, how their animations end, and the right click on a bridge.
#include <gmock/gmock.h>

#include "tests/game/library_a/library_a_support.h"

namespace game_decorations_test {

using harness::GameHarness;
using library_a_test::CallArgs;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

double Num(const gs::Val& v) { return v.num().value(); }

struct Placed {
    int32_t object;
    int32_t x, y;
};

harness::HarnessOptions RoomWith(std::initializer_list<Placed> placed) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    int32_t local = 1;
    for (const Placed& p : placed) harness::PlaceInstance(room, p.object, p.x, p.y, local++);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{rm::Startup, room};
    return o;
}

gs::Val Var(GameHarness& h, int32_t local, const char* name) {
    return h.Call("variable_instance_get", {h.FixtureId(local), name});
}

}  // namespace

TEST(LibraryDecorations, RippleLivesForOnePassOfItsAnimation) {
    const double frames = 6;  // spr_ripple, at two frames a step: three steps
    for (bool tester : {false, true}) {
        SCOPED_TRACE(tester ? "while the tester plays" : "in play");
        GameHarness h(tester ? RoomWith({{obj::o_ripple, 300, 300}, {obj::o_autoQA, 0, 0}})
                             : RoomWith({{obj::o_ripple, 300, 300}}));
        ASSERT_TRUE(h.Started());
        library_a_test::ControllerGlobals(h);
        // The ripple saw the tester at its creation; the tester itself (which
        // would start its run in the first puzzle room) is put to sleep.
        if (tester) h.Call("instance_deactivate_object", {obj::o_autoQA});
        ASSERT_EQ(Num(h.Call("sprite_get_number", {spr::spr_ripple})), frames);
        EXPECT_EQ(Num(Var(h, 1, "image_speed")), 2);
        EXPECT_EQ(Num(Var(h, 1, "visible")), tester ? 0 : 1);
        int steps = 0;
        while (h.Count(obj::o_ripple) > 0 && steps < 10) {
            h.Step(1);
            ++steps;
        }
        EXPECT_EQ(h.Count(obj::o_ripple), 0);
        EXPECT_EQ(steps, 3);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

TEST(LibraryDecorations, BridgeStopsOnItsLastFrame) {
    GameHarness h(RoomWith({{obj::o_bridgex, 100, 100}, {obj::o_bridgez, 100, 300}, {obj::o_bridgey, 100, 500}}));
    ASSERT_TRUE(h.Started());
    library_a_test::ControllerGlobals(h);
    const double last = Num(h.Call("sprite_get_number", {spr::spr_bridgex})) - 1;
    // A single-frame sprite: the end comes at once and rests on frame 0.
    h.Call("variable_instance_set", {h.FixtureId(3), "sprite_index", spr::spr_whitesquare});
    h.Step(60);  // 6 frames at 0.2 a step: 30 steps
    for (int32_t local : {1, 2}) {
        SCOPED_TRACE(local);
        EXPECT_EQ(Num(Var(h, local, "image_index")), last);
        EXPECT_EQ(Num(Var(h, local, "image_speed")), 0);
    }
    EXPECT_EQ(Num(Var(h, 3, "image_index")), 0);
    EXPECT_EQ(Num(Var(h, 3, "image_speed")), 0);
    h.Step(7);
    EXPECT_EQ(Num(Var(h, 1, "image_index")), last);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryDecorations, RightClickRemovesABridgeOnlyInDebugMode) {
    GameHarness h(RoomWith({{obj::o_bridgex, 200, 200}}));
    ASSERT_TRUE(h.Started());
    library_a_test::ControllerGlobals(h);
    h.Step(1);
    // The middle of the bridge's box, wherever its sprite's origin puts it.
    h.MouseTo(static_cast<int>((Num(Var(h, 1, "bbox_left")) + Num(Var(h, 1, "bbox_right"))) / 2),
              static_cast<int>((Num(Var(h, 1, "bbox_top")) + Num(Var(h, 1, "bbox_bottom"))) / 2));
    h.SetGlobal(v::debug, 0);
    h.Click(harness::mb::Right);
    EXPECT_EQ(h.Count(obj::o_bridgex), 1);
    h.SetGlobal(v::debug, 1);
    h.Click(harness::mb::Right);
    EXPECT_EQ(h.Count(obj::o_bridgex), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryDecorations, BandsAndCircleDraw) {
    GameHarness h(
        RoomWith({{obj::o_topbackground, 0, 100}, {obj::o_bottombackground, 0, 600}, {obj::o_circle, 640, 360}}));
    ASSERT_TRUE(h.Started());
    library_a_test::ControllerGlobals(h);
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    // The two black bands, 721 above the top one's y and 719 below the
    // bottom one's, each followed by the object's own sprite.
    EXPECT_THAT(CallArgs(h, "draw_rectangle"),
                ::testing::UnorderedElementsAre(ElementsAre(0, 100 - 721, 1280, 100, 0),
                                                ElementsAre(0, 600, 1280, 600 + 719, 0)));
    EXPECT_EQ(h.Calls().Count("draw_self"), 2);

    // The circle: a white disc of radius 100, then its (empty) label, outlined
    // in white eight times and written once in black, centred.
    EXPECT_THAT(CallArgs(h, "draw_circle_color"), ElementsAre(ElementsAre(640, 360, 100, 16777215, 16777215, 0)));
    EXPECT_THAT(CallArgs(h, "draw_set_halign"), ElementsAre(ElementsAre(k::fa_center)));
    const auto outline = h.Calls().Named("draw_text_ext_transformed_color");
    ASSERT_EQ(outline.size(), 8u);
    for (const auto& copy : outline) {
        EXPECT_EQ(copy.args[2].text, "");
        EXPECT_EQ(copy.args[8].real, 16777215);
    }
    const auto label = h.Calls().Named("draw_text_color");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].Num(0), 640);
    EXPECT_EQ(label[0].Num(1), 420);
    EXPECT_EQ(label[0].args[2].text, "");
    // Every band and disc between shader mode 0 and back to mode 1.
    EXPECT_EQ(h.Calls().Count("shader_set"), 6);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryDecorations, BlendTogglesAroundTheLayersBetweenThem) {
    // Only the start-of-frame toggle: blending goes off at its Draw and Draw
    // End and comes back on for the GUI.
    {
        GameHarness h(RoomWith({{obj::o_shader_startofframe, 0, 0}}));
        ASSERT_TRUE(h.Started());
        h.Step(1);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_THAT(CallArgs(h, "gpu_set_blendenable"), ElementsAre(ElementsAre(0), ElementsAre(0), ElementsAre(1)));
    }
    // Both: the background toggle turns blending back on at its own Draw and
    // Draw End.
    {
        GameHarness h(RoomWith({{obj::o_shader_startofframe, 0, 0}, {obj::o_shader_drawbg, 0, 0}}));
        ASSERT_TRUE(h.Started());
        h.Step(1);
        h.Calls().Clear();
        h.Step(1);
        const auto calls = CallArgs(h, "gpu_set_blendenable");
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls.back(), std::vector<double>{1});  // the GUI
        int on = 0;
        for (const auto& c : calls) on += c[0] == 1;
        EXPECT_EQ(on, 3);
    }
}

}  // namespace game_decorations_test
