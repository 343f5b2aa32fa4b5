// The palette, the parity test, the string join, the empty script, the
// background colour scripts and the shader scripts.
#include <gmock/gmock.h>

#include "tests/game/library_a/library_a_support.h"

namespace game_small_scripts_test {

using harness::GameHarness;
using library_a_test::CallArgs;
using library_a_test::Caller;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Reads the real out of a script's or builtin's value, for checks that compare with plain numbers.
double Num(const gs::Val& v) { return v.num().value(); }
}  // namespace

// The four colour scripts read `darkmode` on each call, and each light/dark pair simply trades
// places: background and main swap between 0 and 16777215, and so do the two subtle colours. The
// 0.6 and 0.5 cases pin the threshold, since 0.6 counts as dark and exactly 0.5 as light.
TEST(LibraryPalette, ColoursFollowDarkMode) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    struct Case {
        double darkmode;
        double background, main, subtlebg, subtlemain;
    } const cases[] = {
        {1, 0, 16777215, 4210752, 12632256},
        {0.6, 0, 16777215, 4210752, 12632256},  // true above 0.5
        {0.5, 16777215, 0, 12632256, 4210752},
        {0, 16777215, 0, 12632256, 4210752},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.darkmode);
        h.SetGlobal(v::darkmode, k.darkmode);  // a change shows at the next call
        EXPECT_EQ(c.F.script(krl_Script_cl_background), k.background);
        EXPECT_EQ(c.F.script(krl_Script_cl_main), k.main);
        EXPECT_EQ(c.F.script(krl_Script_cl_subtlebg), k.subtlebg);
        EXPECT_EQ(c.F.script(krl_Script_cl_subtlemain), k.subtlemain);
    }
}

// The parity cases show a tolerance: 2.00001 still counts as even but 2.0001 does not, and
// negatives follow the same rule, so -2 is even and -3 odd.
TEST(LibrarySmallScripts, EvenStringTogetherAndPragma) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    struct Case {
        double n;
        int even;
    } const cases[] = {{4, 1}, {0, 1}, {-2, 1}, {3, 0}, {-3, 0}, {2.5, 0}, {2.00001, 1}, {2.0001, 0}};
    for (const Case& k : cases) EXPECT_EQ(c.F.script(krl_Script_even, k.n), k.even) << k.n;

    // With no arguments the join gives an empty string rather than failing.
    EXPECT_STREQ(c.F.script(krl_Script_stringtogether).text(), "");
    // Whole reals print bare and 2.5 prints with two decimals, so the join converts each argument
    // with the engine's real-to-string rule before appending it.
    EXPECT_STREQ(c.F.script(krl_Script_stringtogether, 1, "a", 2.5).text(), "1a2.50");
    // The empty script returns a real 0, which is what a caller that uses its value gets.
    const gs::Val nothing = c.F.script(krl_Script_pragma, 5);
    EXPECT_EQ(Num(nothing), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

namespace {

// A room with a "Background" layer whose background is blended with
// 0x336699, and a layer "Other" with a white background.
harness::HarnessOptions BackgroundRoom() {
    // Both layers share type 1 and depth 1000 and differ only in name, id and colour, so a script
    // that reaches the wrong one shows up in the colours read back.
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    for (auto [name, id, colour] :
         {std::tuple{"Background", 9001, 0xFF336699u}, std::tuple{"Other", 9002, 0xFFFFFFFFu}}) {
        gamepack::RoomLayerDesc layer;
        layer.name = name;
        layer.id = id;
        layer.type = 1;
        layer.depth = 1000;
        layer.bgColour = colour;
        room.layers.push_back(layer);
    }
    // The instance gives the background scripts a self to run on.
    harness::PlaceInstance(room, obj::o_decologo, 10, 10, 1);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{rm::Startup, room};
    return o;
}

}  // namespace

TEST(LibraryBackgroundColour, GetAndSetByLayerName) {
    GameHarness h(BackgroundRoom());
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    const gs::Val initial = c.F.script(krl_Script_get_bg_color);
    // The first read is compared with the engine's own blend reader rather than a literal, so the
    // test does not depend on how `bgColour` bytes map to a blend colour.
    EXPECT_EQ(initial, h.Call("layer_background_get_blend", {h.Call("layer_background_get_id", {"Background"})}));

    c.F.script(krl_Script_set_bg_color, 255);
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color), 255);
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color, "Background"), 255);

    // Naming "Other" changes only that layer: the unnamed read below still finds 255 on
    // "Background", so the default name applies only when none is given.
    c.F.script(krl_Script_set_bg_color, 65280, "Other");
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color, "Other"), 65280);
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color), 255);

    // No such layer: what the blend reader gives for no element, and setting
    // changes nothing, without a message.
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color, "Nowhere"), h.Call("layer_background_get_blend", {-1}));
    // A missing layer leaves every existing colour as it was and logs no error.
    c.F.script(krl_Script_set_bg_color, 123, "Nowhere");
    EXPECT_EQ(c.F.script(krl_Script_get_bg_color), 255);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The mode picks the shader: 1 (within a small tolerance, as 1.000001 shows) gives sh_brightness,
// and any other value gives sh_brightness_shapes. Each call resets, sets the shader, looks up
// "Position" on that same shader, and sets that uniform to the global brightness.
TEST(LibraryShaders, ShaderModeChoosesTheDrawingShader) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    h.SetGlobal(v::shaderssupported, 1);
    h.SetGlobal(v::brightness, 0.25);
    struct Case {
        double mode;
        int32_t shader;
    } const cases[] = {{1, sh::sh_brightness},
                       {0, sh::sh_brightness_shapes},
                       {2, sh::sh_brightness_shapes},
                       {-1, sh::sh_brightness_shapes},
                       {1.000001, sh::sh_brightness}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        h.Calls().Clear();
        c.F.script(krl_Script_shadermode, k.mode);
        EXPECT_THAT(h.Calls().Names(),
                    ElementsAre("shader_reset", "shader_set", "shader_get_uniform", "shader_set_uniform_f"));
        EXPECT_THAT(CallArgs(h, "shader_set"), ElementsAre(ElementsAre(k.shader)));
        const auto lookup = h.Calls().Named("shader_get_uniform");
        ASSERT_EQ(lookup.size(), 1u);
        EXPECT_EQ(lookup[0].args[0].real, k.shader);
        EXPECT_EQ(lookup[0].args[1].text, "Position");
        // The handle the caller keeps in `uniform`, and the brightness.
        EXPECT_THAT(CallArgs(h, "shader_set_uniform_f"), ElementsAre(ElementsAre(Num(c.F.me(v::uniform)), 0.25)));
    }

    // Without shader support nothing happens at all.
    h.SetGlobal(v::shaderssupported, 0);
    // With `shaderssupported` at 0 both shader scripts return before any builtin call.
    h.Calls().Clear();
    c.F.script(krl_Script_shadermode, 1);
    c.F.script(krl_Script_scr_applyclipshader);
    EXPECT_THAT(h.Calls().Names(), IsEmpty());
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The clip rectangle is centred on the instance's (clip_x, clip_y) and sized by the surface: 400 -
// 256/2 = 272 and 300 - 256/2 = 172 for the mask, and 400 - 128/2 = 336 and 300 - 64/2 = 268 for
// the other surface. The first argument (1 or absent) chooses sh_clip, 0 chooses sh_clip_outside,
// and a second argument replaces `clip_mask`.
TEST(LibraryShaders, ClipShaderChoiceMaskAndRectangle) {
    GameHarness h(library_a_test::OneInstance(obj::o_decologo));
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    h.SetGlobal(v::shaderssupported, 1);
    // The two surfaces have different sizes, so the rectangle shows which one the script measured.
    const gs::Val mask = h.Call("surface_create", {256, 256});
    const gs::Val other = h.Call("surface_create", {128, 64});
    h.SetGlobal(v::clip_mask, mask);
    c.F.me(v::clip_x) = 400;
    c.F.me(v::clip_y) = 300;

    struct Case {
        std::vector<gs::Val> args;
        int32_t shader;
        gs::Val surface;
        std::vector<double> rect;
    } const cases[] = {
        {{}, sh::sh_clip, mask, {272, 172, 256, 256}},
        {{1}, sh::sh_clip, mask, {272, 172, 256, 256}},
        {{0}, sh::sh_clip_outside, mask, {272, 172, 256, 256}},
        {{1, other}, sh::sh_clip, other, {336, 268, 128, 64}},
        {{0, other}, sh::sh_clip_outside, other, {336, 268, 128, 64}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.size());
        h.Calls().Clear();
        if (k.args.empty())
            c.F.script(krl_Script_scr_applyclipshader);
        else if (k.args.size() == 1)
            c.F.script(krl_Script_scr_applyclipshader, k.args[0]);
        else
            c.F.script(krl_Script_scr_applyclipshader, k.args[0], k.args[1]);
        EXPECT_THAT(CallArgs(h, "shader_set"), ElementsAre(ElementsAre(k.shader)));
        // Unlike the shader mode script, the clip script sets its shader with no reset first.
        EXPECT_EQ(h.Calls().Count("shader_reset"), 0);
        // The mask and the rectangle are looked up on sh_clip either way.
        const auto sampler = h.Calls().Named("shader_get_sampler_index");
        ASSERT_EQ(sampler.size(), 1u);
        EXPECT_EQ(sampler[0].args[0].real, sh::sh_clip);
        EXPECT_EQ(sampler[0].args[1].text, "u_mask");
        const auto uniform = h.Calls().Named("shader_get_uniform");
        ASSERT_EQ(uniform.size(), 1u);
        EXPECT_EQ(uniform[0].args[0].real, sh::sh_clip);
        EXPECT_EQ(uniform[0].args[1].text, "u_rect");
        EXPECT_THAT(CallArgs(h, "surface_get_texture"), ElementsAre(ElementsAre(Num(k.surface))));
        const auto set = CallArgs(h, "shader_set_uniform_f");
        ASSERT_EQ(set.size(), 1u);
        // The first argument is the uniform handle; the remaining four are the rectangle's x, y,
        // width and height.
        EXPECT_THAT(std::vector<double>(set[0].begin() + 1, set[0].end()), ::testing::ElementsAreArray(k.rect));
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_small_scripts_test
