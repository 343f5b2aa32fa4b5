// Every kind of mistake in the sources stops the pack with the file, the key
// path and what is wrong; broken contract rules name the rule and the file.
#include <gtest/gtest.h>

#include <string>

#include "tests/gamepack/pack_fixture.h"

namespace gamepack_source_errors_test {

using namespace gamepack::src;
using gamepack_test::SourceDir;
using gamepack_test::TestLists;

// The unchanged fixture must pack under the general rules. Every case below changes one thing from
// this baseline.
TEST(SourceErrors, TheBaseGamePacks) {
    SourceDir src;
    PackedGame packed;
    std::string error;
    EXPECT_TRUE(src.Pack(&packed, &error)) << error;
}

TEST(SourceErrors, EachMistakeNamesFileKeyAndWhatIsWrong) {
    // The single '%' is where betaWith puts the instance list. "Back" is a background layer, which
    // the "not an instances layer" case needs.
    const std::string beta = R"({"width": 320, "height": 240,
        "layers": [{"name": "Instances", "kind": "instances", "depth": 0},
                   {"name": "Back", "kind": "background", "depth": 9}],
        "instances": [%]})";
    auto betaWith = [&beta](const std::string& instances) {
        std::string s = beta;
        s.replace(s.find('%'), 1, instances);
        return s;
    };
    struct Case {
        const char* file;
        std::string text;  // empty: the file is removed
        const char* message;
    };
    // Key paths use dots and [index], and "(file)" marks faults of the whole file. A repeat's
    // template cannot itself be a repeat: the nested case fails on the missing "object". Names
    // must appear in the .def lists, and a source file whose name is not listed is rejected too.
    const Case cases[] = {
        // Unknown keys, at any depth.
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "scale": 2})"),
         "rooms/Beta.json: instances[0].scale: unknown key"},
        {"game.json", R"({"name": "g", "options": {"show_cursor": true, "fullscreen": true}})",
         "game.json: options.fullscreen: unknown key"},
        {"objects.json", R"({"o_controller": {}, "o_figure": {"sprite": "spr_box", "parent": "o_controller"},
                             "o_marker": {}})",
         "objects.json: o_figure.parent: unknown key"},
        {"sprites/spr_box.json",
         R"({"width": 4, "height": 4, "art": {"shapes": [{"shape": "disc", "radius": 2, "colour": "#FFF000", "x": 1}]}})",
         "sprites/spr_box.json: art.shapes[0].x: unknown key"},
        {"sounds.json", R"({"snd_click": {"kind": "effect", "duration": 0.1, "chords": []},
                            "snd_theme": {"kind": "effect", "duration": 0.1}})",
         "sounds.json: snd_click.chords: unknown key"},
        // Values of the wrong kind or out of range.
        {"rooms/Beta.json", R"({"width": "320", "height": 240, "layers": []})",
         "rooms/Beta.json: width: expected an integer, found a string"},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1.5, "y": 2})"),
         "rooms/Beta.json: instances[0].x: expected an integer, found 1.5"},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "colour": "red"})"),
         "rooms/Beta.json: instances[0].colour: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"red\""},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "image_index": -1})"),
         "rooms/Beta.json: instances[0].image_index: expected an integer from 0 to 1000000, found -1"},
        {"objects.json", R"({"o_controller": {"visible": 1}, "o_figure": {}, "o_marker": {}})",
         "objects.json: o_controller.visible: expected a boolean, found an integer"},
        {"paths.json", R"({"pth_loop": {"precision": 9, "points": [[0, 0]]}})",
         "paths.json: pth_loop.precision: expected an integer from 0 to 8, found 9"},
        {"rooms/Beta.json",
         R"({"width": 320, "height": 240, "layers": [{"name": "Instances", "kind": "floor", "depth": 0}]})",
         "rooms/Beta.json: layers[0].kind: expected one of \"instances\", \"background\", \"assets\", \"tiles\", found "
         "\"floor\""},
        {"sprites/spr_anim.json",
         R"({"width": 8, "height": 4, "frames": 3, "art": {"shapes": [{"shape": "rect", "width": {"per_frame": [1, 2]}, "colour": "#00FF00"}]}})",
         "sprites/spr_anim.json: art.shapes[0].width.per_frame: expected an array of 3 elements, found 2"},
        // Missing required keys and missing sources.
        {"rooms/Beta.json", R"({"width": 320, "layers": []})",
         "rooms/Beta.json: height: missing (the key is required)"},
        {"sprites/spr_box.json", R"({"width": 4, "height": 4})",
         "sprites/spr_box.json: art: missing (the key is required)"},
        {"objects.json", R"({"o_controller": {}, "o_figure": {}})",
         "objects.json: o_marker: missing (every object of objects.def needs an entry)"},
        {"rooms/Beta.json", "", "rooms/Beta.json: (file): missing (every room of rooms.def needs a source)"},
        {"shaders/sh_b.fsh", "",
         "shaders/sh_b.fsh: (file): missing (every shader of shaders.def needs a .vsh and a .fsh file)"},
        // Names the identity lists do not know.
        {"rooms/Beta.json", betaWith(R"({"object": "o_ghost", "x": 1, "y": 2})"),
         "rooms/Beta.json: instances[0].object: unknown object \"o_ghost\""},
        {"rooms/Beta.json",
         R"({"width": 320, "height": 240, "layers": [{"name": "Floor", "kind": "instances", "depth": 0}]})",
         "rooms/Beta.json: layers[0].name: unknown layer \"Floor\" (not in layers.def)"},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "layer": "Figures"})"),
         "rooms/Beta.json: instances[0].layer: the room has no layer \"Figures\""},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "layer": "Back"})"),
         "rooms/Beta.json: instances[0].layer: the layer \"Back\" is not an instances layer"},
        {"objects.json", R"({"o_controller": {"sprite": "spr_none"}, "o_figure": {}, "o_marker": {}})",
         "objects.json: o_controller.sprite: unknown sprite \"spr_none\""},
        {"objects.json", R"({"o_controller": {}, "o_figure": {}, "o_marker": {}, "o_extra": {}})",
         "objects.json: o_extra: unknown object \"o_extra\" (not in objects.def)"},
        {"sounds.json", R"({"snd_click": {"kind": "effect", "duration": 0.1, "group": "sfx"},
                            "snd_theme": {"kind": "effect", "duration": 0.1}})",
         "sounds.json: snd_click.group: unknown audio group \"sfx\" (not in game.json audio_groups)"},
        {"sprites/spr_box.json", R"({"width": 4, "height": 4, "texture_group": "Big", "art": {"shapes": []}})",
         "sprites/spr_box.json: texture_group: unknown texture group \"Big\" (not in game.json texture_groups)"},
        {"rooms/Gamma.json", R"({})", "rooms/Gamma.json: (file): \"Gamma\" is not in rooms.def"},
        {"sprites/spr_old.json", R"({})", "sprites/spr_old.json: (file): \"spr_old\" is not in sprites.def"},
        {"shaders/sh_c.fsh", "void main() {}", "shaders/sh_c.fsh: (file): \"sh_c\" is not in shaders.def"},
        {"rooms/Beta.json", betaWith(R"({"object": "o_figure", "x": 1, "y": 2, "creation_code": 4})"),
         "rooms/Beta.json: instances[0].creation_code: no ROOMCODE(Beta, 4, Create) in the code lists"},
        // Recipes and sources of other kinds.
        {"sounds.json", R"({"snd_click": {"kind": "music", "chords": [["C4", "H2"]], "chord_seconds": 1},
                            "snd_theme": {"kind": "effect", "duration": 0.1}})",
         "sounds.json: snd_click.chords[0][1]: expected a note such as \"C4\", \"F#3\" or \"Bb2\", found \"H2\""},
        {"fonts.json", R"({"fnt_ui": {"file": "Arial.ttf", "size": 12}})",
         "fonts.json: fnt_ui.file: expected a DejaVu font file name such as \"DejaVuSans.ttf\", found \"Arial.ttf\""},
        {"sprites/spr_box.json", R"({"width": 4, "height": 4, "art": {"png": "a.png", "shapes": []}})",
         "sprites/spr_box.json: art: expected exactly one of \"png\" and \"shapes\""},
        {"sprites/spr_box.json", R"({"width": 4, "height": 4, "art": {"png": "../escape.png"}})",
         "sprites/spr_box.json: art.png: expected a PNG file name relative to the source's folder, found "
         "\"../escape.png\""},
        {"shaders/sh_a.vsh", "#version 120\nvoid main() {}\n",
         "shaders/sh_a.vsh: (file): remove the #version line (the engine puts \"#version 120\" in front)"},
        // Repeat blocks.
        {"rooms/Beta.json", betaWith(R"({"repeat": {"count": 0}, "template": {"object": "o_figure", "x": 1, "y": 2}})"),
         "rooms/Beta.json: instances[0].repeat.count: expected an integer from 1 to 100000, found 0"},
        {"rooms/Beta.json",
         betaWith(
             R"({"repeat": {"count": 2}, "template": {"repeat": {"count": 2}, "template": {"object": "o_figure", "x": 1, "y": 2}}})"),
         "rooms/Beta.json: instances[0].template.object: missing (the key is required)"},
        // The text itself.
        {"rooms/Beta.json", R"({"width": 320, "width": 330, "height": 240, "layers": []})",
         "rooms/Beta.json: width: repeated key"},
        {"rooms/Beta.json", "{\"width\": 320,\n \"height\": }",
         "rooms/Beta.json: (file): not valid JSON (line 2: unexpected character)"},
        {"game.json", "[]", "game.json: (file): expected an object, found an array"},
    };
    // Each case gets a fresh folder, so earlier cases leave nothing behind. An empty text means
    // the file is deleted instead of written.
    for (const Case& c : cases) {
        SourceDir src;
        if (c.text.empty())
            src.Remove(c.file);
        else
            src.Write(c.file, c.text);
        PackedGame packed;
        std::string error;
        EXPECT_FALSE(src.Pack(&packed, &error)) << c.message;
        // The comparison is exact, so any change to a message's wording breaks its case.
        EXPECT_EQ(error, c.message);
    }
}

// Each Rule is filled in order: name, kind, rooms, objects, shaders, a layer name and a box. A
// null message means the rule must hold on the files as written.
TEST(SourceErrors, BrokenRulesNameTheRuleAndTheFile) {
    struct Case {
        Rule rule;
        const char* file;  // replaced before packing (nullptr: the base game)
        const char* text;
        const char* message;  // nullptr: the rule holds
    };
    // Worked case for "boxes apart": figures at (300, 100) and (320, 90) with box -10..10 by -5..5
    // span x 290..310 and 310..330, and y 95..105 and 85..95. Those boxes only touch at a corner,
    // yet they count as overlapping. In the passing case, steps of 21 and 11 leave a gap. The
    // sprite-box case passes with a step of 16 but fails with 15.
    const Case cases[] = {
        {{"frame counts", RuleKind::FrameCounts},
         "sprites/spr_anim.json",
         R"({"width": 8, "height": 4, "frames": 2, "art": {"shapes": []}})",
         "sprites/spr_anim.json: rule \"frame counts\": the sprite has 2 frames; sprites.def asks for at least 3"},
        {{"room codes bound", RuleKind::RoomCodesBound},
         "rooms/Alpha.json",
         R"({"width": 64, "height": 64, "creation_code": 0, "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
             "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1}]})",
         "rooms/Alpha.json: rule \"room codes bound\": nothing binds ROOMCODE(Alpha, 1, PreCreate) (code index 8)"},
        {{"room codes bound", RuleKind::RoomCodesBound}, nullptr, nullptr, nullptr},
        {{"controller", RuleKind::RoomHoldsObjects, {"Alpha", "Beta"}, {"o_figure"}}, nullptr, nullptr, nullptr},
        {{"controller", RuleKind::RoomHoldsObjects, {"Alpha", "Beta"}, {"o_figure", "o_controller"}},
         nullptr,
         nullptr,
         "rooms/Beta.json: rule \"controller\": the room places no o_controller"},
        {{"figure layer", RuleKind::RoomHasLayer, {}, {"o_figure"}, {}, "Figures"},
         nullptr,
         nullptr,
         "rooms/Beta.json: rule \"figure layer\": the room has no layer \"Figures\""},
        {{"figure layer", RuleKind::RoomHasLayer, {"Alpha"}, {}, {}, "Figures"}, nullptr, nullptr, nullptr},
        {{"uniforms", RuleKind::SharedUniformOrder, {}, {}, {"sh_a", "sh_b"}}, nullptr, nullptr, nullptr},
        {{"uniforms", RuleKind::SharedUniformOrder, {}, {}, {"sh_a", "sh_b"}},
         "shaders/sh_b.fsh",
         "uniform float u_other;\nuniform float u_time;\nvoid main() {}\n",
         "shaders/sh_b.vsh: rule \"uniforms\": the uniforms (kr_Matrices, u_other, u_time) differ from sh_a's "
         "(kr_Matrices, u_time)"},
        {{"apart", RuleKind::NoOverlap, {}, {"o_figure"}}, nullptr, nullptr, nullptr},
        {{"apart", RuleKind::NoOverlap, {"Alpha"}, {"o_figure", "o_marker"}},
         "rooms/Alpha.json",
         R"({"width": 640, "height": 480, "creation_code": 0,
             "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
             "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1},
                           {"object": "o_figure", "x": 100, "y": 100},
                           {"object": "o_marker", "x": 123, "y": 100, "scale_x": -2}]})",
         "rooms/Alpha.json: rule \"apart\": the hit boxes of instances[1] and instances[2] overlap"},
        {{"apart", RuleKind::NoOverlap, {"Alpha"}, {"o_figure"}},
         "rooms/Alpha.json",
         R"({"width": 640, "height": 480, "creation_code": 0,
             "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
             "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1},
                           {"repeat": {"count": 3, "step_x": 16}, "template": {"object": "o_figure", "x": 100, "y": 100}},
                           {"repeat": {"count": 2, "step_x": 15}, "template": {"object": "o_figure", "x": 300, "y": 100}}]})",
         "rooms/Alpha.json: rule \"apart\": the hit boxes of instances[2] (copy 0) and instances[2] (copy 1) overlap"},
        // A box given by the row is the code's hit box: it replaces the
        // sprite's, ignores the instance's scale, and counts its edges, so
        // boxes that only touch overlap.
        {{"boxes apart", RuleKind::NoOverlap, {"Alpha"}, {"o_figure"}, {}, {}, {-10, -5, 10, 5}},
         "rooms/Alpha.json",
         R"({"width": 640, "height": 480, "creation_code": 0,
             "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
             "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1},
                           {"repeat": {"count": 2, "step_x": 21}, "template": {"object": "o_figure", "x": 100, "y": 100, "scale_x": 4}},
                           {"repeat": {"count": 2, "columns": 1, "step_y": 11}, "template": {"object": "o_figure", "x": 300, "y": 100}}]})",
         nullptr},
        {{"boxes apart", RuleKind::NoOverlap, {"Alpha"}, {"o_figure"}, {}, {}, {-10, -5, 10, 5}},
         "rooms/Alpha.json",
         R"({"width": 640, "height": 480, "creation_code": 0,
             "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
             "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1},
                           {"object": "o_figure", "x": 100, "y": 100},
                           {"object": "o_figure", "x": 300, "y": 100},
                           {"object": "o_figure", "x": 320, "y": 90}]})",
         "rooms/Alpha.json: rule \"boxes apart\": the hit boxes of instances[2] and instances[3] overlap"},
        {{"bad row", RuleKind::RoomHoldsObjects, {"Gamma"}, {"o_figure"}},
         nullptr,
         nullptr,
         "tools/gamepack/sources/rules.cpp: rule \"bad row\": names the unknown room \"Gamma\""},
    };
    for (const Case& c : cases) {
        SourceDir src;
        if (c.file != nullptr) src.Write(c.file, c.text);
        PackedGame packed;
        std::string error;
        // The case's rule replaces GeneralRules entirely, so no other row can fail the pack.
        const bool ok = src.Pack(&packed, &error, {c.rule});
        if (c.message == nullptr) {
            // The "bad row" message points at rules.cpp, outside the folder, so Pack leaves that
            // path whole.
            EXPECT_TRUE(ok) << c.rule.name << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.message;
            EXPECT_EQ(error, c.message);
        }
    }
}

// A layer the room starts hidden must lie under an opaque colour fill, so
// that hiding it changes no pixel: every way the fill can fail to cover it.
TEST(SourceErrors, AHiddenLayerLiesUnderAnOpaqueFill) {
    struct Case {
        const char* what;
        const char* layers;  // after the instances layer
        bool holds;
    };
    // A lower depth lies in front: the fill at 50 covers "Back" at 100, and at 150 it does not. A
    // colour without an alpha byte counts as opaque, while FE does not.
    const Case cases[] = {
        {"under an opaque fill",
         R"({"name": "Figures", "kind": "background", "depth": 50, "colour": "#202020"},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         true},
        {"shown, with nothing in front", R"({"name": "Back", "kind": "background", "depth": 100})", true},
        {"the fill translucent",
         R"({"name": "Figures", "kind": "background", "depth": 50, "colour": "#202020FE"},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         false},
        {"the fill behind it",
         R"({"name": "Figures", "kind": "background", "depth": 150, "colour": "#202020"},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         false},
        {"the fill's layer hidden",
         R"({"name": "Figures", "kind": "background", "depth": 50, "visible": false},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         false},
        {"the fill's element hidden",
         R"({"name": "Figures", "kind": "background", "depth": 50, "element_visible": false},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         false},
        {"a picture in front, not a fill",
         R"({"name": "Figures", "kind": "background", "depth": 50, "sprite": "spr_anim"},
            {"name": "Back", "kind": "background", "depth": 100, "visible": false})",
         false},
    };
    // The rule names only the layer "Back"; its room and object lists are empty.
    const Rule rule{"covered", RuleKind::HiddenUnderFill, {}, {}, {}, "Back"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceDir src;
        // Alpha is rewritten as the instances layer followed by each case's layers. The controller
        // keeps both of its codes.
        src.Write("rooms/Alpha.json", std::string(R"({"width": 640, "height": 480, "creation_code": 0,
                                  "layers": [{"name": "Instances", "kind": "instances", "depth": 0}, )") +
                                          c.layers + R"(],
                  "instances": [{"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1}]})");
        PackedGame packed;
        std::string error;
        const bool ok = src.Pack(&packed, &error, {rule});
        if (c.holds) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error,
                      "rooms/Alpha.json: rule \"covered\": the layer \"Back\" is hidden, but no visible opaque colour "
                      "fill lies in front of it");
        }
    }
}

TEST(SourceErrors, FixedIndicesAreCheckedBeforeAnySource) {
    SourceDir src;
    // game.json is no longer JSON, yet the expected error concerns the lists, so the lists must be
    // checked before any source is read.
    src.Write("game.json", "not even JSON");
    IdentityLists lists = TestLists();
    // Giving the second sprite index 5 breaks the rule that indices run 0, 1, 2 and so on.
    lists.sprites[1].index = 5;
    PackedGame packed;
    std::string error;
    // This calls PackSources directly, because SourceDir::Pack always passes a fresh TestLists().
    EXPECT_FALSE(PackSources(src.Dir(), lists, gamepack_test::GeneralRules(), &packed, &error));
    EXPECT_EQ(error,
              "tests/gamepack/identity/sprites.def: rule \"fixed indices\": SPRITE(5, spr_anim) stands at position 1; "
              "the list must be dense and ascending from 0");
}

}  // namespace gamepack_source_errors_test
