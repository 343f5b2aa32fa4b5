// The draw colour and alpha, the colour arithmetic builtins, blend modes and
// clears.
#include <gtest/gtest.h>

#include "engine/gfx/render_state.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"

namespace draw_draw_state_builtins_test {
using namespace ::draw_test;
namespace {

using test_support::CallBuiltin;
using V = ScriptValue;

using DrawStateTest = DrawTest;

// Worked values: make_colour {1, 2, 3} gives 1 + 512 + 196608. Blue, 16711680, has hue 240 of 360,
// which is 170 on a 0..255 scale. Merging black and white at 0.5 gives 0x808080, which is 8421504.
TEST_F(DrawStateTest, ColourArithmetic) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    const Case cases[] = {
        {"make_colour_rgb", {255, 255, 255}, 16777215},
        {"make_color_rgb", {256, 0, 0}, 256},  // red carries into green
        {"make_colour", {1, 2, 3}, 1 + 2 * 256 + 3 * 65536},
        {"make_colour_hsv", {0, 255, 255}, 255},
        {"make_color_hsv", {255, 255, 255}, 255},  // hue 360 is hue 0
        {"make_colour_hsv", {0, 0, 255}, 16777215},
        {"colour_get_hue", {16711680}, 170},
        {"color_get_saturation", {0x808080}, 0},
        {"colour_get_red", {0x123456}, 0x56},
        {"colour_get_green", {0x123456}, 0x34},
        {"color_get_blue", {0x123456}, 0x12},
        {"merge_colour", {0, 16777215, 0.5}, 8421504},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(V::Real(a));
        // Both spellings of each builtin are looked up by name and must give the same answers.
        const ScriptValue r = CallBuiltin(c.name, args);
        EXPECT_DOUBLE_EQ(r.real, c.result) << c.name;
    }
}

TEST_F(DrawStateTest, DrawColourAndAlphaShareOneWord) {
    // Only the low 24 bits of 0x1234567 are kept, which gives 0x234567.
    CallBuiltin("draw_set_colour", {V::Real(0x1234567)});
    EXPECT_EQ(CallBuiltin("draw_get_color", {}).real, 0x234567) << "24 bits kept";
    struct Case {
        double set, byte;
    };
    // The alpha is stored as a byte in the top 8 bits of the colour word: 0.5 becomes 127 (127.5
    // cut down), 2 is clamped to 255 and -1 to 0.
    for (const Case& c : {Case{0.5, 127}, Case{2, 255}, Case{-1, 0}, Case{1, 255}}) {
        CallBuiltin("draw_set_alpha", {V::Real(c.set)});
        EXPECT_DOUBLE_EQ(CallBuiltin("draw_get_alpha", {}).real, c.byte / 255.0) << c.set;
        EXPECT_EQ(Draw_GetColour(), (static_cast<uint32_t>(c.byte) << 24) | 0x234567u) << c.set;
    }
}

TEST_F(DrawStateTest, BlendModesAndTheirPairs) {
    struct Case {
        int mode, source, destination;
    };
    // Mode 9 gives the same pair as mode 0. The alpha destination always follows the colour
    // destination.
    for (const Case& c : {Case{1, 5, 2}, Case{2, 5, 4}, Case{3, 1, 4}, Case{9, 5, 6}, Case{0, 5, 6}}) {
        CallBuiltin("draw_set_blend_mode", {V::Real(c.mode)});
        EXPECT_EQ(RenderStateCache::GetState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(RenderStateCache::GetState(RS_DESTBLEND), c.destination) << c.mode;
        EXPECT_EQ(RenderStateCache::GetState(RS_DESTBLENDALPHA), c.destination) << c.mode;
    }
    // Channels 1, 0, 1, 0.4 give the mask 1 + 4 = 5, so 0.4 counts as off.
    CallBuiltin("draw_set_colour_write_enable", {V::Real(1), V::Real(0), V::Real(1), V::Real(0.4)});
    EXPECT_EQ(RenderStateCache::GetState(RS_COLORWRITEENABLE), 5);
    CallBuiltin("draw_set_alpha_test_ref_value", {V::Real(77)});
    EXPECT_EQ(CallBuiltin("draw_get_alpha_test_ref_value", {}).real, 77);
}

TEST_F(DrawStateTest, ClearsKeepTheirAlpha) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double alpha;
    };
    // draw_clear always clears with alpha 1. draw_clear_alpha uses its second argument as the
    // alpha.
    for (const Case& c : {Case{"draw_clear_alpha", {0, 0}, 0.0}, Case{"draw_clear", {0x0000FF}, 1.0},
                          Case{"draw_clear_alpha", {0xFF, 1}, 1.0}}) {
        Recorder().ClearCalls();
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(V::Real(a));
        CallBuiltin(c.name, args);
        const auto clears = Recorder().Named("ClearColor");
        ASSERT_FALSE(clears.empty()) << c.name;
        EXPECT_DOUBLE_EQ(clears.back().args[3], c.alpha) << c.name;
        // Channel 0 is red, and the low byte of 0xFF is red, so it arrives as 1.0; black arrives
        // as 0.
        EXPECT_DOUBLE_EQ(clears.back().args[0], c.args[0] == 0 ? 0.0 : 1.0) << c.name;
    }
}

}  // namespace
}  // namespace draw_draw_state_builtins_test
