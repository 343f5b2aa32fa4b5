// The compatibility background scripts in a room under the harness: the
// colour layer made on demand, slot layers created, re-created and restacked
// behind and in front of the room's own layers, the colour read and set, and
// the start-up scripts.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "tests/game/library_a/library_a_support.h"

namespace game_compatibility_background_test {

using harness::GameHarness;
using library_a_test::Caller;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

double Num(const gs::Val& v) { return v.num().value(); }

struct Layer {
    const char* name;
    int32_t depth;
    int32_t type = 2;  // 1 background, 2 instances
};

// A room of the given layers (ids from 9001) besides the fixture's
// "Instances" layer at depth 0, with one instance to run the scripts on.
harness::HarnessOptions RoomOf(std::initializer_list<Layer> layers) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    int32_t id = 9001;
    for (const Layer& l : layers) {
        gamepack::RoomLayerDesc d;
        d.name = l.name;
        d.id = id++;
        d.type = l.type;
        d.depth = l.depth;
        d.bgColour = 0xFF00FF00;
        room.layers.push_back(d);
    }
    harness::PlaceInstance(room, obj::o_decologo, 10, 10, 1);
    harness::HarnessOptions o;
    o.room = harness::FixtureRoom{rm::Startup, room};
    return o;
}

class Compat {
public:
    explicit Compat(GameHarness& h) : h_(h), c_(library_a_test::Instance(h.FixtureId(1))) {}

    // __background_set_element with the slot, foreground flag and image, the
    // rest plain: visible, at (0, 0), tiled, scale 1, no motion, white, opaque.
    gs::Val Set(double slot, double foreground, double image = -1) {
        return c_.F.script(krl_Script___background_set_element, slot, 1, foreground, image, 0, 0, 1, 1, 1, 1, 0, 0, 0,
                           16777215, 1);
    }
    gs::Val Script(CompiledScriptFunction fn) { return c_.F.script(fn); }
    gs::Val Script(CompiledScriptFunction fn, const gs::Val& a) { return c_.F.script(fn, a); }

    gs::Val Id(const std::string& name) { return h_.Call("layer_get_id", {name.c_str()}); }
    bool Exists(const gs::Val& layer) { return Num(h_.Call("layer_exists", {layer})) > 0.5; }
    double Depth(const std::string& name) { return Num(h_.Call("layer_get_depth", {Id(name)})); }
    int LayerCount() { return static_cast<int>(Num(h_.Call("array_length_1d", {h_.Call("layer_get_all")}))); }

private:
    GameHarness& h_;
    Caller c_;
};

constexpr double kColourDepth = 2147483600;
double BackDepth(int s) { return 2147483500.0 - 100 * s; }
double FrontDepth(int s) { return -2147482000.0 - 100 * s; }

}  // namespace

TEST(LibraryCompatibility, StartUpScriptsSetTheirGlobals) {
    GameHarness h(RoomOf({}));
    ASSERT_TRUE(h.Started());
    EXPECT_EQ(h.Global(v::__part_syst), -1);
    EXPECT_EQ(h.Global(v::__argument_relative), 0);
    for (gs::GameVar list : {v::__part_type, v::__part_emit}) {
        const gs::Val a = h.Global(list);
        ASSERT_EQ(Num(h.Call("array_length_1d", {a})), 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], -1) << i;
    }
    EXPECT_EQ(Num(h.Call("layer_is_draw_depth_forced")), 1);
    EXPECT_EQ(Num(h.Call("layer_get_forced_depth")), 0);
    // The colour left black for the first room (no drawing has run yet).
    EXPECT_EQ(Num(h.Call("draw_get_colour")), 0);
}

TEST(LibraryCompatibility, ColourLayerIsMadeOnDemandAtTheBack) {
    GameHarness h(RoomOf({{"Hills", 300}, {"Clouds", -50}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);
    const int before = compat.LayerCount();
    EXPECT_EQ(Num(compat.Id("Compatibility_Colour")), -1);

    EXPECT_EQ(compat.Script(krl_Script___background_get_colour), 0);
    const gs::Val colour = compat.Id("Compatibility_Colour");
    ASSERT_NE(Num(colour), -1);
    EXPECT_EQ(compat.LayerCount(), before + 1);
    EXPECT_EQ(compat.Depth("Compatibility_Colour"), kColourDepth);
    const gs::Val element = compat.Script(krl_Script___background_get_colour_element)[0];
    EXPECT_EQ(compat.Script(krl_Script___background_get_colour_element)[1], colour);
    EXPECT_EQ(Num(h.Call("layer_background_get_visible", {element})), 0);
    EXPECT_EQ(Num(h.Call("layer_background_get_sprite", {element})), -1);
    EXPECT_EQ(Num(h.Call("layer_background_get_blend", {element})), 0);
    EXPECT_EQ(Num(h.Call("layer_background_get_alpha", {element})), 1);

    // Setting the colour and showing it go to the same element; nothing new.
    EXPECT_EQ(compat.Script(krl_Script___background_set_colour, 255), 255);
    EXPECT_EQ(compat.Script(krl_Script___background_get_colour), 255);
    EXPECT_EQ(compat.Script(krl_Script___background_set_showcolour, 1), 1);
    EXPECT_EQ(Num(h.Call("layer_background_get_visible", {element})), 1);
    EXPECT_EQ(compat.LayerCount(), before + 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryCompatibility, SlotsAreCreatedRecreatedAndRestacked) {
    GameHarness h(RoomOf({{"Hills", 300}, {"Clouds", -50}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);

    // The element takes every argument; the layer its place and motion.
    Caller c(library_a_test::Instance(h.FixtureId(1)));
    const gs::Val full = c.F.script(krl_Script___background_set_element, 2, 1, 0, spr::spr_whitesquare, 15, 25, 0, 1, 2,
                                    3, 1, 4, 5, 255, 0.5);
    const gs::Val e = full[0], l = full[1];
    EXPECT_STREQ(h.Call("layer_get_name", {l}).text(), "Compatibility_Background_2");
    EXPECT_EQ(Num(h.Call("layer_get_depth", {l})), BackDepth(2));
    EXPECT_EQ(Num(h.Call("layer_get_x", {l})), 15);
    EXPECT_EQ(Num(h.Call("layer_get_y", {l})), 25);
    EXPECT_EQ(Num(h.Call("layer_get_hspeed", {l})), 4);
    EXPECT_EQ(Num(h.Call("layer_get_vspeed", {l})), 5);
    EXPECT_EQ(Num(h.Call("layer_background_get_sprite", {e})), spr::spr_whitesquare);
    EXPECT_EQ(Num(h.Call("layer_background_get_visible", {e})), 1);
    EXPECT_EQ(Num(h.Call("layer_background_get_htiled", {e})), 0);
    EXPECT_EQ(Num(h.Call("layer_background_get_vtiled", {e})), 1);
    EXPECT_EQ(Num(h.Call("layer_background_get_xscale", {e})), 2);
    EXPECT_EQ(Num(h.Call("layer_background_get_yscale", {e})), 3);
    EXPECT_EQ(Num(h.Call("layer_background_get_stretch", {e})), 1);
    EXPECT_EQ(Num(h.Call("layer_background_get_blend", {e})), 255);
    EXPECT_EQ(Num(h.Call("layer_background_get_alpha", {e})), 0.5);

    // More slots, behind and in front, and the colour.
    const gs::Val back0 = compat.Set(0, 0)[1];
    const gs::Val front1 = compat.Set(1, 1)[1];
    compat.Script(krl_Script___background_get_colour);
    EXPECT_EQ(compat.Depth("Compatibility_Background_0"), BackDepth(0));
    EXPECT_EQ(compat.Depth("Compatibility_Foreground_1"), FrontDepth(1));
    EXPECT_EQ(compat.Depth("Compatibility_Colour"), kColourDepth);

    // Slot 2 again: a new layer and element; the old layer goes, the others
    // keep their ids at their slots' depths.
    const gs::Val again = compat.Set(2, 0);
    EXPECT_NE(Num(again[1]), Num(l));
    EXPECT_NE(Num(again[0]), Num(e));
    EXPECT_FALSE(compat.Exists(l));
    EXPECT_EQ(Num(compat.Id("Compatibility_Background_0")), Num(back0));
    EXPECT_EQ(Num(compat.Id("Compatibility_Foreground_1")), Num(front1));
    EXPECT_EQ(compat.Depth("Compatibility_Background_2"), BackDepth(2));

    // A background slot made a foreground slot: the background layer goes.
    compat.Set(0, 1);
    EXPECT_FALSE(compat.Exists(back0));
    EXPECT_EQ(Num(compat.Id("Compatibility_Background_0")), -1);
    EXPECT_EQ(compat.Depth("Compatibility_Foreground_0"), FrontDepth(0));
    EXPECT_EQ(compat.Depth("Hills"), 300);
    EXPECT_EQ(compat.Depth("Clouds"), -50);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryCompatibility, LayersFoundByTheirNames) {
    // A slot digit followed by more digits: only the first counts (slot 1).
    // Layers moved away from their slots' depths are put back.
    GameHarness h(RoomOf({{"Compatibility_Background_12", 40}, {"Compatibility_Foreground_3", 70}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);
    const gs::Val twelve = compat.Id("Compatibility_Background_12");
    compat.Set(5, 0);
    EXPECT_EQ(compat.Depth("Compatibility_Background_12"), BackDepth(1));
    EXPECT_EQ(compat.Depth("Compatibility_Foreground_3"), FrontDepth(3));
    compat.Set(1, 0);
    EXPECT_FALSE(compat.Exists(twelve));
    EXPECT_EQ(compat.Depth("Compatibility_Background_1"), BackDepth(1));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryCompatibility, TwoColourLayers) {
    GameHarness h(
        RoomOf({{"Hills", 300}, {"Compatibility_Colour", 100}, {"Far", 800}, {"Old Compatibility_Colour", 5}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);
    // Walk the room's list as the script does: an earlier colour layer gets
    // the greatest ordinary depth found before it, the last one the back.
    const gs::Val all = h.Call("layer_get_all");
    const int n = static_cast<int>(Num(h.Call("array_length_1d", {all})));
    double greatest = -1000000000;
    std::vector<std::pair<gs::Val, double>> expected;
    for (int i = 0; i < n; ++i) {
        const gs::Val layer = all[i];
        const std::string name = h.Call("layer_get_name", {layer}).text();
        if (name.find("Compatibility_Colour") != std::string::npos)
            expected.push_back({layer, greatest});
        else
            greatest = std::max(greatest, Num(h.Call("layer_get_depth", {layer})));
    }
    ASSERT_EQ(expected.size(), 2u);
    expected.back().second = kColourDepth;
    compat.Set(4, 0);
    for (const auto& [layer, depth] : expected) EXPECT_EQ(Num(h.Call("layer_get_depth", {layer})), depth);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryCompatibility, ColourLayerWithoutOrWithSeveralBackgrounds) {
    // An instances layer named as the colour layer holds no background: the
    // colour scripts find none, answer 0 and make nothing.
    {
        GameHarness h(RoomOf({{"Compatibility_Colour", 100}}));
        ASSERT_TRUE(h.Started());
        Compat compat(h);
        const int before = compat.LayerCount();
        const gs::Val info = compat.Script(krl_Script___background_get_colour_element);
        EXPECT_EQ(info[0], -1);
        EXPECT_EQ(info[1], -1);
        EXPECT_EQ(compat.Script(krl_Script___background_get_colour), 0);
        EXPECT_EQ(compat.Script(krl_Script___background_set_colour, 255), 0);
        EXPECT_EQ(compat.Script(krl_Script___background_set_showcolour, 1), 0);
        EXPECT_EQ(compat.LayerCount(), before);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
    // Several backgrounds: read and written through the last.
    {
        GameHarness h(RoomOf({{"Compatibility_Colour", 100, 1}}));
        ASSERT_TRUE(h.Started());
        Compat compat(h);
        const gs::Val layer = compat.Id("Compatibility_Colour");
        const gs::Val second = h.Call("layer_background_create", {layer, -1});
        h.Call("layer_background_blend", {second, 4210752});
        // The last background of the layer's element list wins.
        const gs::Val elements = h.Call("layer_get_all_elements", {layer});
        ASSERT_EQ(Num(h.Call("array_length_1d", {elements})), 2);
        const gs::Val last = elements[1], other = elements[0];
        const double otherBlend = Num(h.Call("layer_background_get_blend", {other}));
        const gs::Val info = compat.Script(krl_Script___background_get_colour_element);
        EXPECT_EQ(info[0], last);
        EXPECT_EQ(info[1], layer);
        EXPECT_EQ(compat.Script(krl_Script___background_get_colour), h.Call("layer_background_get_blend", {last}));
        compat.Script(krl_Script___background_set_colour, 255);
        EXPECT_EQ(Num(h.Call("layer_background_get_blend", {last})), 255);
        EXPECT_EQ(Num(h.Call("layer_background_get_blend", {other})), otherBlend);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// Mended: a slot outside 0 to 7 used to restack every layer and only then
// fail; now it fails with nothing moved or made.
TEST(LibraryCompatibility, ASlotOutsideTheTableChangesNothing) {
    for (double slot : {8.0, 9.0, -2.0, 12.0}) {
        SCOPED_TRACE(slot);
        GameHarness h(RoomOf({{"Compatibility_Background_0", 40}, {"Compatibility_Colour", 90, 1}, {"Hills", 300}}));
        ASSERT_TRUE(h.Started());
        Compat compat(h);
        const int before = compat.LayerCount();
        const gs::Val result = compat.Set(slot, 0);
        ASSERT_EQ(h.Errors().size(), 1u);
        EXPECT_THAT(h.Errors()[0], HasSubstr("out of"));
        EXPECT_EQ(result[0], -1);
        EXPECT_EQ(result[1], -1);
        EXPECT_EQ(compat.LayerCount(), before);
        EXPECT_EQ(compat.Depth("Compatibility_Background_0"), 40);
        EXPECT_EQ(compat.Depth("Compatibility_Colour"), 90);
    }
    // A slot-8 layer of the room makes slot 8 a slot like the others (not
    // restacked, but re-created).
    GameHarness h(RoomOf({{"Compatibility_Background_8", 40}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);
    const gs::Val eight = compat.Id("Compatibility_Background_8");
    compat.Set(8, 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
    EXPECT_FALSE(compat.Exists(eight));
    EXPECT_EQ(compat.Depth("Compatibility_Background_8"), BackDepth(8));
}

// Mended: room layers at the very ends of the depth range pushed the slots'
// depths past the 32-bit range, and the layers wrapped round to the other end.
TEST(LibraryCompatibility, DepthsStayInTheIntegerRange) {
    GameHarness h(RoomOf({{"Deepest", 2147483000}, {"Frontmost", -2147483600}}));
    ASSERT_TRUE(h.Started());
    Compat compat(h);
    compat.Set(0, 0);
    compat.Set(6, 0);
    compat.Set(1, 1);
    compat.Set(7, 1);
    compat.Script(krl_Script___background_get_colour);
    EXPECT_EQ(compat.Depth("Compatibility_Colour"), 2147483647);
    EXPECT_EQ(compat.Depth("Compatibility_Background_0"), 2147483547);
    EXPECT_EQ(compat.Depth("Compatibility_Background_6"), 2147482947);
    EXPECT_EQ(compat.Depth("Compatibility_Foreground_1"), -2147482848);
    EXPECT_EQ(compat.Depth("Compatibility_Foreground_7"), -2147483448);
    // Still in order: colour, background 0, background 7 ... foreground 0, 7.
    EXPECT_GT(compat.Depth("Compatibility_Colour"), compat.Depth("Compatibility_Background_0"));
    EXPECT_GT(compat.Depth("Compatibility_Background_6"), compat.Depth("Deepest") - 1000);
    EXPECT_GT(compat.Depth("Compatibility_Foreground_1"), compat.Depth("Compatibility_Foreground_7"));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// In one of the game's own rooms: the compatibility layers go behind its
// deepest layer and in front of its frontmost, and its own layers stay put.
TEST(LibraryCompatibility, InTheCheckerShadowRoom) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);  // the game controller fills the seeded list the puzzle draws from
    h.Goto(rm::CheckerShadow);
    h.Step(1);
    ASSERT_EQ(h.Room(), rm::CheckerShadow);
    Caller c(library_a_test::Global());
    const auto depth = [&](const char* name) {
        return Num(h.Call("layer_get_depth", {h.Call("layer_get_id", {name})}));
    };
    const char* own[] = {"Foreground_Blocker", "Instances",         "Background_Finish",
                         "Background_Radial",  "Background_Moving", "Background"};
    std::vector<double> before;
    for (const char* name : own) before.push_back(depth(name));

    const gs::Val back = c.F.script(krl_Script___background_set_element, 0, 1, 0, spr::spr_bg_moving, 0, 0, 1, 1, 1, 1,
                                    0, 0, 0, 16777215, 1);
    const gs::Val front =
        c.F.script(krl_Script___background_set_element, 3, 1, 1, -1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 16777215, 1);
    EXPECT_EQ(c.F.script(krl_Script___background_set_colour, 8421504), 8421504);
    EXPECT_EQ(c.F.script(krl_Script___background_get_colour), 8421504);

    EXPECT_EQ(Num(h.Call("layer_get_depth", {back[1]})), BackDepth(0));
    EXPECT_EQ(Num(h.Call("layer_get_depth", {front[1]})), FrontDepth(3));
    EXPECT_EQ(depth("Compatibility_Colour"), kColourDepth);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(depth(own[i]), before[i]) << own[i];
    EXPECT_GT(BackDepth(0), *std::max_element(before.begin(), before.end()));
    EXPECT_LT(FrontDepth(3), *std::min_element(before.begin(), before.end()));
    // The room draws with them for a few frames.
    h.Step(3);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_compatibility_background_test
